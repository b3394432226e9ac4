#pragma once

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "channels/calendar_messages.h"
#include "channels/method_channel.h"

namespace quillory {
class BinaryMessenger;
}

namespace quillory::runner {

// The runner's end of "quillory/calendar": month limits and day labels in the
// planner's calendar systems, on ICU. Days cross the channel as Gregorian day
// texts; every computation is at noon UTC of the day.
class PlannerCalendarChannel {
public:
    // The calendar ids the planner may use, with their ICU calendar names.
    static const QList<std::pair<QString, QString>> &identifiers();

    explicit PlannerCalendarChannel(BinaryMessenger &messenger);
    ~PlannerCalendarChannel();
    PlannerCalendarChannel(const PlannerCalendarChannel &) = delete;
    PlannerCalendarChannel &operator=(const PlannerCalendarChannel &) = delete;

    void attach();
    MethodResult handle(const MethodCall &call);

    // Days since 1970-01-01 of a day text, or nothing when it is not a day
    // (also for years beyond ±9999 after month and day roll over).
    static std::optional<qint64> epochDay(const QString &text);
    static QString iso(qint64 epochDay);

    QStringList supported() const;
    CalendarNames names(const CalendarNamesCall &call) const;
    // Nothing when the day is not a day.
    std::optional<CalendarMonth> monthRange(const CalendarMonthCall &call) const;
    CalendarDescription describe(const CalendarDescribeCall &call);

    int cachedFormatters() const { return int(_formatters.size()); }

    // A date pattern of ICU's with the fields its data cannot name for this
    // language and calendar written in a form a reader knows.
    static QString readablePattern(const QString &pattern, const QString &locale, const QString &calendar);
    // A formatted date in the language's own punctuation.
    static QString readableText(const QString &text, const QString &locale);

private:
    icu::SimpleDateFormat &formatter(const QString &locale, const QString &calendar, const QString &skeleton);
    QString format(const QString &locale, const QString &calendar, const QString &skeleton, double instantMs);

    BinaryMessenger &_messenger;
    std::unique_ptr<icu::TimeZone> _utc;
    QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> _formatters;
    bool _attached = false;
};

}  // namespace quillory::runner
