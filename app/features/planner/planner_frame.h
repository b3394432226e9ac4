#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "features/planner/planner_calendar_client.h"
#include "features/planner/planner_settings.h"

namespace quillory {

// What one screenful of the day, week or month view needs before it draws:
// the shown days, the month grid, the calendar texts and the title.
struct PlannerFrame {
    PlannerView view = PlannerView::week;
    QString anchor;
    QStringList week;                    // the 7 days holding the anchor, from the week start
    std::optional<CalendarMonth> month;  // month view only
    QList<QStringList> rows;             // the month grid in weeks; empty unless month view
    QString from;
    QString to;
    CalendarText text;
    QString title;  // "" when the calendar gave none

    // False only for the grid days of the neighbouring months.
    bool inMonth(const QString &day) const;
    // Every shown day, from `from` to `to`.
    QStringList days() const;
    bool operator==(const PlannerFrame &) const = default;
};

// The days of a frame and the request for its texts, before they are known.
struct PlannerLayoutStep {
    PlannerFrame frame;
    CalendarRequest request;
};
PlannerLayoutStep _layout(PlannerView view, const QString &anchor, const QString &today,
                          const PlannerSettings &settings, const QString &language,
                          const std::optional<CalendarMonth> &month);

QCoro::Task<PlannerFrame> buildPlannerFrame(PlannerCalendar &calendar, QString anchor, QString language,
                                            PlannerSettings settings, QString today, PlannerView view);
// The same frame from the calendar caches alone; none while something is
// not cached yet. Never waits.
std::optional<PlannerFrame> peekPlannerFrame(const PlannerCalendar &calendar, const QString &anchor,
                                             const QString &language, const PlannerSettings &settings,
                                             const QString &today, PlannerView view);
// The anchor n steps of the view away. Months count only the sign of n, and
// stepping into the current month lands on today.
QCoro::Task<QString> plannerStep(PlannerCalendar &calendar, QString anchor, int n, PlannerSettings settings,
                                 QString today, PlannerView view);
// The request behind `plannerShortDay`, for a cache peek.
CalendarRequest plannerShortDayRequest(const QString &day, const PlannerSettings &settings, const QString &language);
// Day and short month in the chosen calendar; the day key when none came.
QCoro::Task<QString> plannerShortDay(PlannerCalendar &calendar, QString day, PlannerSettings settings,
                                     QString language);
// The cached short text of a day, or none; never waits.
std::optional<QString> peekPlannerShortDay(const PlannerCalendar &calendar, const QString &day,
                                           const PlannerSettings &settings, const QString &language);

}  // namespace quillory
