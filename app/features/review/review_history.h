#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "features/review/review.model.h"

namespace quillory {

// One calendar month of the history, in the user's calendar system.
struct ReviewMonthRow {
    QString first;
    QString last;
    qint64 seconds = 0;
    QString shortLabel;  // under its bar
    QString title;       // in the list
    bool operator==(const ReviewMonthRow &) const = default;
};

struct ReviewMonth {
    QString first;
    QString last;
};

// The user's calendar, as the planner keeps it.
struct ReviewCalendar {
    // The month holding the day.
    std::function<QCoro::Task<ReviewMonth>(QString day)> monthOf;
    // The short label of each month, by its first day.
    std::function<QCoro::Task<QHash<QString, QString>>(QStringList firstDays)> shortLabels;
    // The month's title, by its first day.
    std::function<QCoro::Task<QString>(QString firstDay)> title;
    // The title of the days [from, to], as the week bar shows it.
    std::function<QCoro::Task<QString>(QString from, QString to)> rangeTitle;
    // A day's long title, said from `reference` (today).
    std::function<QCoro::Task<QString>(QString day, QString reference)> longDay;
};

// The focus seconds of each day in [from, to], asked of the server.
using ReviewDaySeconds = std::function<QCoro::Task<QList<ReviewDay>>(QString from, QString to)>;

inline constexpr int kReviewHistoryWeeks = 26;
inline constexpr int kReviewHistoryMonths = 24;
// Under this width the month axis labels every second month.
inline constexpr int kReviewNarrowWidth = 600;

// The months up to the one holding `today`, oldest first, with their focus.
QCoro::Task<QList<ReviewMonthRow>> loadReviewMonths(ReviewCalendar calendar, ReviewDaySeconds daySeconds, QString today,
                                                    int count = kReviewHistoryMonths);
// "+12%" or "−100%" in the language's digits; none without a month before
// or when it rounds to 0.
std::optional<QString> reviewMonthChange(qint64 seconds, qint64 previous, const QString &language);
// A week with nothing to show is left out of the list.
bool reviewWeekListed(const ReviewHistoryWeek &week);
// A month is listed with focus, or as the first empty one after a month with some.
bool reviewMonthListed(const QList<ReviewMonthRow> &months, int index);
// Whether the month at `index` (oldest first) is labelled under its bar.
bool reviewMonthLabelled(int index, int count, bool narrow);
// The week's first and last day as abbreviated month and day, joined by " – ".
QString reviewWeekTitle(const ReviewHistoryWeek &week, const QString &language);
// A day as abbreviated month and day in the language; the day text itself
// when it cannot be formatted.
QString reviewShortDay(const QString &day, const QString &language);

}  // namespace quillory
