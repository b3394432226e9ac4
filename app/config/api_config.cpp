#include "config/api_config.h"

#include <QDebug>
#include <QHostAddress>
#include <QUrl>

#include "services/preferences.h"

namespace quillory {

bool isAcceptableApiBaseUrl(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

namespace {

QString normalised(QString value) {
    value = value.trimmed();
    while (value.endsWith(QLatin1Char('/'))) value.chop(1);
    return value;
}

bool acceptable(const QString &value, const char *source) {
    if (value.isEmpty()) return false;
    if (isAcceptableApiBaseUrl(QUrl(value, QUrl::StrictMode))) return true;
    static QString warned;
    if (warned != value) {
        warned = value;
        qWarning().noquote() << "[Api] ignoring base URL from" << source
                             << "(only https, or http to a loopback host, is accepted):" << value;
    }
    return false;
}

}  // namespace

QString apiBaseUrl() {
    const QString fromEnv = normalised(qEnvironmentVariable("QUILLORY_API_BASE_URL"));
    if (acceptable(fromEnv, "QUILLORY_API_BASE_URL")) return fromEnv;
    const QString fromPrefs = normalised(Preferences::instance().getString(QLatin1String(kApiBaseUrlPreference)));
    if (acceptable(fromPrefs, "preferences")) return fromPrefs;
    return QString::fromLatin1(kDefaultApiBaseUrl);
}

}  // namespace quillory
