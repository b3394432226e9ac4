#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "features/focus/focus_stats.h"

namespace quillory {

class SharedTexts;

// The spans the reports show, in the user's planner calendar.
enum class ReportsPeriod { week, month, year };

// One bar of the growth chart: its days (both included) and axis text.
struct ReportsBucket {
    QString from, to;
    QString label;
    bool operator==(const ReportsBucket &) const = default;
};

// One shown span and the span it is compared with.
struct ReportsRange {
    QString from, to;
    QString title;
    QList<ReportsBucket> buckets;
    QString prevFrom, prevTo;
    bool holds(const QString &day) const { return from <= day && day <= to; }
    bool operator==(const ReportsRange &) const = default;
};

// The calendar the spans are cut in, as the planner keeps it.
struct ReportsCalendarSettings {
    QString calendar = QStringLiteral("gregory");
    int shift = 0;
    int weekStart = 1;  // 0 = Sunday
};

struct ReportsMonth {
    QString first, last;
    bool operator==(const ReportsMonth &) const = default;
};

struct ReportsTextRequest {
    QString calendar;
    QString locale;
    int shift = 0;
    std::optional<QString> monthOf, rangeFrom, rangeTo;
    QStringList shortOf, monthShortOf;
};

struct ReportsTexts {
    std::optional<QString> monthTitle, rangeTitle;
    QHash<QString, QString> shortText;   // a day of shortOf → its text
    QHash<QString, QString> monthShort;  // a day of monthShortOf → its month's short name
};

// What the reports ask of the user's calendar; the planner answers it.
class ReportsCalendar {
public:
    virtual ~ReportsCalendar() = default;
    virtual QCoro::Task<ReportsCalendarSettings> settings(QString language) = 0;
    virtual QCoro::Task<ReportsMonth> monthOf(QString day, QString calendar, int shift) = 0;
    virtual QCoro::Task<ReportsTexts> describe(ReportsTextRequest request) = 0;
};

// The span of `period` that holds `anchor`, its chart's buckets and its
// comparison span, cut to the elapsed days when it holds `today`.
QCoro::Task<ReportsRange> reportsRangeFor(ReportsCalendar &calendar, QString language, ReportsPeriod period,
                                          QString anchor, QString today);
// The comparison span's end cut to as many days as have passed of a span
// that holds today; a past span is compared whole.
QString reportsSameSpan(const ReportsRange &range, const QString &today);
// The anchor one span before (−1) or after (+1), capped at today.
QCoro::Task<QString> reportsStepAnchor(ReportsCalendar &calendar, QString language, ReportsPeriod period,
                                       ReportsRange range, int direction, QString today);

// The focus seconds of each bucket's days.
QList<qint64> bucketSeconds(const QList<FocusStatsDay> &days, const QList<ReportsBucket> &buckets);
// The change in percent, rounded half away from zero; none without a
// previous total or when it rounds to 0.
std::optional<qint64> percentChange(qint64 current, qint64 previous);
// A focus duration where a few seconds count as a minute.
QString reportsDuration(const SharedTexts &texts, qint64 seconds);
// The days a total is averaged over: from the span's start to today or its
// end, whichever is earlier, both counted, at least 1.
int reportsAverageDays(const ReportsRange &range, const QString &today);
// An integer in the language's number format.
QString reportsNumber(qint64 value, const QString &language);
// "+12%" or "−40%" (a real minus sign) in the language's digits.
QString reportsPercent(qint64 percent, const QString &language);
// A value rounded half away from zero.
qint64 reportsRound(double value);

}  // namespace quillory
