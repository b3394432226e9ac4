#pragma once

#include <QString>
#include <QUrl>
#include <optional>

#include "features/planner/planner_events.h"

namespace quillory::planner {

// The web hosts of the two calendar services that add a calendar by its
// address; preferences, so another host can stand in.
inline constexpr const char *kGoogleCalendarHostPreference = "planner_google_calendar_host";
inline constexpr const char *kOutlookHostPreference = "planner_outlook_host";
inline constexpr const char *kDefaultGoogleCalendarHost = "calendar.google.com";
inline constexpr const char *kDefaultOutlookHost = "outlook.live.com";

struct FeedHosts {
    QString google = QString::fromLatin1(kDefaultGoogleCalendarHost);
    QString outlook = QString::fromLatin1(kDefaultOutlookHost);
};

// A plain host name (letters, digits, dots, dashes; an optional port), else
// the fallback.
QString checkedHost(const QString &host, const QString &fallback);

// Whether an address the server sent may go to the system's opener: https,
// webcal or webcals anywhere, http only to a loopback host; nothing else
// (no file:, no scripts, no other schemes).
bool isOpenableFeedAddress(const QUrl &url);

// The service's page that adds the feed, or none when the feed's address
// may not be opened. Query values are percent-encoded as one component.
std::optional<QUrl> googleCalendarLink(const CalendarFeed &feed, const QString &host);
std::optional<QUrl> appleCalendarLink(const CalendarFeed &feed);
std::optional<QUrl> outlookLink(const CalendarFeed &feed, const QString &host);

// What a log line may name of an address: its scheme and host, never the
// private path.
QString addressForLog(const QUrl &url);

}  // namespace quillory::planner
