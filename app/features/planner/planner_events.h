#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory {

using Json = nlohmann::ordered_json;

// One event of a subscribed calendar: all-day with days, or timed.
struct CalendarEvent {
    QString subUgid;
    QString title;
    bool allDay = false;
    std::optional<QString> startDate;
    std::optional<QString> endDate;  // the day after the last, exclusive
    std::optional<qint64> startMs;
    bool floating = false;  // a wall-clock time written as UTC

    static std::optional<CalendarEvent> fromJson(const Json &value);
    bool operator==(const CalendarEvent &) const = default;
};

// One subscription.
struct OutsideCalendar {
    static constexpr const char *kDefaultColor = "#8EA2CC";

    QString subUgid;
    QString name;
    QString color = QString::fromLatin1(kDefaultColor);
    QString urlHost;
    bool isEnabled = false;
    std::optional<QString> lastStatus;

    static std::optional<OutsideCalendar> fromJson(const Json &value);
    OutsideCalendar copyWith(std::optional<QString> color = std::nullopt,
                             std::optional<bool> isEnabled = std::nullopt) const;
    bool operator==(const OutsideCalendar &) const = default;
};

// The outgoing link of the user's dated tasks.
struct CalendarFeed {
    bool enabled = false;
    std::optional<QString> url;
    std::optional<QString> webcalUrl;

    static const CalendarFeed &disabled();
    static CalendarFeed fromJson(const Json &value);
    bool operator==(const CalendarFeed &) const = default;
};

// The events of one span of days and the calendars they come from.
struct PlannerEvents {
    QList<CalendarEvent> events;
    QHash<QString, OutsideCalendar> calendars;
    bool operator==(const PlannerEvents &) const = default;
};

struct PlannerSubscriptions {
    QList<OutsideCalendar> calendars;
    int max = 10;
};

}  // namespace quillory
