/*
 * Chooses the service and legal addresses from the environment, the preferences or a fallback.
 * Candidates pass through credentialAddressRefusal(), whose empty answer means accepted; a refused
 * one is logged and the next source is used.
 */
#include "config/api_config.h"

#include <QDebug>
#include <QHash>
#include <QHostAddress>
#include <QUrl>

#include "config/preference_reader.h"

namespace quillory {

QString credentialAddressRefusal(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty()) return QStringLiteral("not an address with a host");
    if (!url.userInfo().isEmpty()) return QStringLiteral("it carries user info");
    if (url.hasFragment()) return QStringLiteral("it carries a fragment");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return {};
    if (scheme != QLatin1String("http")) return QStringLiteral("only https or http is accepted");
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return {};
    const QHostAddress address(host);
    if (!address.isNull() && address.isLoopback()) return {};
    return QStringLiteral("plain http is accepted only to a loopback host");
}

bool isAcceptableApiBaseUrl(const QUrl &url) {
    return credentialAddressRefusal(url).isEmpty() && !url.hasQuery();
}

namespace {

QString normalised(QString value) {
    value = value.trimmed();
    while (value.endsWith(QLatin1Char('/'))) value.chop(1);
    return value;
}

// Says once per source and value why it was refused.
void warnRefused(const QString &source, const QString &value, const QString &why) {
    // Holds the last refused value per source, so repeated reads of one bad setting log a single
    // line.
    static QHash<QString, QString> warned;
    if (warned.value(source) == value) return;
    warned.insert(source, value);
    qWarning().noquote() << "[Config] ignoring the address from" << source << "(" + why + "):" << value;
}

bool acceptableBase(const QString &value, const char *source) {
    // Empty means the source is not set, so it is passed over without a warning.
    if (value.isEmpty()) return false;
    const QUrl url(value, QUrl::StrictMode);
    QString why = credentialAddressRefusal(url);
    if (why.isEmpty() && url.hasQuery()) why = QStringLiteral("a base address carries no query");
    if (why.isEmpty()) return true;
    warnRefused(QString::fromLatin1(source), value, why);
    return false;
}

}  // namespace

QString apiBaseUrl(const PreferenceReader &prefs) {
    const QString fromEnv = normalised(qEnvironmentVariable("QUILLORY_API_BASE_URL"));
    if (acceptableBase(fromEnv, "QUILLORY_API_BASE_URL")) return fromEnv;
    const QString fromPrefs = normalised(prefs.getString(QLatin1String(kApiBaseUrlPreference)));
    if (acceptableBase(fromPrefs, kApiBaseUrlPreference)) return fromPrefs;
    return QString::fromLatin1(kDefaultApiBaseUrl);
}

// Looser than the base address check: a query is allowed, and trailing slashes stay as stored.
QString checkedAddressPreference(const PreferenceReader &prefs, const char *key, const QString &fallback) {
    const QString stored = prefs.getString(QString::fromLatin1(key)).trimmed();
    if (stored.isEmpty()) return fallback;
    const QString why = credentialAddressRefusal(QUrl(stored, QUrl::StrictMode));
    if (why.isEmpty()) return stored;
    warnRefused(QString::fromLatin1(key), stored, why);
    return fallback;
}

QString legalBaseUrl(const PreferenceReader &prefs) {
    // The fallback is computed before the call, so a refused service address can be logged even
    // when the legal preference is used.
    return checkedAddressPreference(prefs, kLegalBaseUrlPreference, apiBaseUrl(prefs));
}

}  // namespace quillory
