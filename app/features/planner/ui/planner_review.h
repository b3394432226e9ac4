#pragma once

#include <QString>

#include "features/review/ui/review_screen.h"

namespace quillory {

class FocusProvider;
class PlannerProvider;
struct PlannerSettings;

// The review's opening arguments in the user's calendar: its own client over
// the silent REST call, months from the planner's calendar, past focus from
// the focus controller.
ReviewScreenArgs plannerReviewArgs(PlannerProvider &planner, FocusProvider *focus, const PlannerSettings &settings,
                                   const TodoPalette &palette, const QString &language, const QString &today,
                                   const QString &weekStart);

}  // namespace quillory
