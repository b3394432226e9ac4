#pragma once

#include <QString>

#include "features/review/ui/review_screen.h"
#include "features/review/ui/week_plan_window.h"

namespace quillory {

class PlannerModule;
struct PlannerSettings;

// The review's opening arguments in the user's calendar: its own client over
// the silent REST call, months and days from the planner's calendar, past
// focus from the focus controller, the home screen's reminder.
ReviewScreenArgs plannerReviewArgs(PlannerModule &app, const PlannerSettings &settings, const TodoPalette &palette,
                                   const QString &language, const QString &today, const QString &weekStart);
// The week plan's, from the same.
WeekPlanArgs plannerWeekPlanArgs(PlannerModule &app, ReviewApi api, const PlannerSettings &settings,
                                 const TodoPalette &palette, const QString &language, const QString &today,
                                 const QString &weekStart, int goalDays);

}  // namespace quillory
