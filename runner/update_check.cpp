/*
 * Asks a server for the latest version, compares it with the running one and words the outcome for
 * the user. check() suspends while the network answers and reports failures through its Result,
 * which message() then turns into text.
 */
#include "update_check.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVersionNumber>

#include "l10n/current_text.h"
#include "l10n/texts/menu_bar_texts.h"
#include "utils/async.h"

namespace quillory::runner {

UpdateCheck::UpdateCheck(QString baseUrl, QString currentVersion, QObject *parent)
    : QObject(parent), _baseUrl(std::move(baseUrl)), _current(std::move(currentVersion)) {}

bool UpdateCheck::isNewer(const QString &latest, const QString &current) {
    const QVersionNumber a = QVersionNumber::fromString(latest);
    const QVersionNumber b = QVersionNumber::fromString(current);
    // Text that does not start with a number never counts as newer. Segments compare as numbers,
    // so 1.10.0 beats 1.9.2.
    if (a.isNull()) return false;
    return QVersionNumber::compare(a, b) > 0;
}

QCoro::Task<UpdateCheck::Result> UpdateCheck::check() {
    QString base = _baseUrl;
    while (base.endsWith(u'/')) base.chop(1);
    QNetworkRequest request(QUrl(base + QStringLiteral("/v1/version")));
    // A transfer stalled this long is aborted by Qt and ends as a reply error, before the longer
    // limit on the wait below.
    request.setTransferTimeout(15000);
    ReplyPtr reply(_network.get(request));
    co_await waitForReply(reply.get(), this, std::chrono::milliseconds(20000));
    Result result;
    if (reply->error() != QNetworkReply::NoError) co_return result;
    // Malformed JSON gives an empty object, which the string check below turns away.
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    const QJsonValue version = body.value(QStringLiteral("version"));
    if (!version.isString()) co_return result;
    // Set only once a version string is in hand, so a reply without one is reported as a failed
    // check.
    result.reached = true;
    result.latest = version.toString();
    result.newer = isNewer(result.latest, _current);
    co_return result;
}

QString UpdateCheck::menuTitle() {
    return currentText(&MenuBarTexts::updateCheckMenu, "Check for Updates…");
}

QString UpdateCheck::message(const Result &result, const QString &current) {
    if (!result.reached)
        return currentText(&MenuBarTexts::updateCheckFailed, "Could not check for updates. Try again later.");
    if (result.newer)
        return currentText(&MenuBarTexts::updateCheckAvailable, "Quillory {latest} is available (you have {current}).",
                           result.latest, current);
    return currentText(&MenuBarTexts::updateCheckUpToDate, "Quillory {current} is the newest version.", current);
}

}  // namespace quillory::runner
