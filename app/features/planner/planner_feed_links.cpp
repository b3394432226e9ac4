/*
 * Builds the links that add the user's feed to a calendar service. Each feed address first passes
 * through `checked`, which refuses what isOpenableFeedAddress does not allow. The Google and
 * Outlook links then wrap it as a query value of an https page made by `page`, while the Apple
 * link is the feed address itself.
 */
#include "features/planner/planner_feed_links.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrlQuery>

namespace quillory::planner {

namespace {

bool isLoopbackHost(const QString &host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::optional<QUrl> checked(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    // Strict mode makes malformed text an invalid URL instead of repairing it.
    const QUrl url(*text, QUrl::StrictMode);
    if (!isOpenableFeedAddress(url)) return std::nullopt;
    return url;
}

// Encodes reserved characters too, so a feed address cannot split the outer query: "?y=1" becomes
// "%3Fy%3D1".
QString component(const QString &value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QUrl page(const QString &host, const QString &path, const QList<std::pair<QString, QString>> &items) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // The host may carry a port, as in "localhost:8443", which setHost would not take.
    url.setAuthority(host);
    url.setPath(path);
    QUrlQuery query;
    for (const auto &[key, value] : items) query.addQueryItem(key, component(value));
    url.setQuery(query);
    return url;
}

}  // namespace

QString checkedHost(const QString &host, const QString &fallback) {
    // No slash, "@" or space can match, so a host setting cannot bring its own path or user part.
    // A single character passes; "-a" gives the fallback.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]{1,5})?$"));
    const QString trimmed = host.trimmed();
    return plain.match(trimmed).hasMatch() ? trimmed : fallback;
}

bool isOpenableFeedAddress(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("webcal") || scheme == QLatin1String("webcals"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

std::optional<QUrl> googleCalendarLink(const CalendarFeed &feed, const QString &host) {
    // The url stands in only when webcalUrl is absent. A webcalUrl that is present but refused
    // gives no link.
    const auto webcal = checked(feed.webcalUrl ? feed.webcalUrl : feed.url);
    if (!webcal) return std::nullopt;
    // The address is already encoded and gets encoded once more as a value, so its "%20" becomes
    // "%2520" and one decoding restores it.
    return page(checkedHost(host, QString::fromLatin1(kDefaultGoogleCalendarHost)), QStringLiteral("/calendar/render"),
                {{QStringLiteral("cid"), webcal->toString(QUrl::FullyEncoded)}});
}

std::optional<QUrl> appleCalendarLink(const CalendarFeed &feed) {
    return checked(feed.webcalUrl ? feed.webcalUrl : feed.url);
}

std::optional<QUrl> outlookLink(const CalendarFeed &feed, const QString &host) {
    const auto https = checked(feed.url);
    if (!https) return std::nullopt;
    return page(checkedHost(host, QString::fromLatin1(kDefaultOutlookHost)), QStringLiteral("/calendar/0/addfromweb"),
                {{QStringLiteral("url"), https->toString(QUrl::FullyEncoded)},
                 {QStringLiteral("name"), QStringLiteral("Quillory")}});
}

// The port, user part and query are left out as well.
QString addressForLog(const QUrl &url) {
    return url.scheme() + QStringLiteral("://") + url.host();
}

}  // namespace quillory::planner
