/*
 * Builds request paths around an encoded id and reads success from a reply's wording.
 */
#include "services/api_paths.h"

#include <QUrl>

namespace quillory::api_paths {

// The id "a/b" becomes "a%2Fb"; prefix and suffix are inserted as they are, so their slashes stay
// separators.
QString withId(const char *prefix, const QString &id, const char *suffix) {
    return QString::fromLatin1(prefix) + QString::fromLatin1(QUrl::toPercentEncoding(id)) + QString::fromLatin1(suffix);
}

bool saysSuccess(const Json &reply) {
    const auto message = api_detail::textOf(reply, "message");
    if (message && message->contains(QLatin1String("success"), Qt::CaseInsensitive)) return true;
    const auto status = api_detail::textOf(reply, "status");
    return status && *status == QLatin1String("success");
}

}  // namespace quillory::api_paths
