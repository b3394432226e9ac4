/*
 * Links the focus screen's goal slots to the goal module through three callbacks.
 */
#include "features/goal/ui/goal_screen_hooks.h"

#include "core/core.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_screen.h"
#include "features/goal/daily_goal.service.h"
#include "features/goal/goal_module.h"
#include "features/goal/ui/focus_goal_bar.h"
#include "features/goal/ui/goal_editor_sheet.h"
#include "utils/async.h"

namespace quillory {

// The callbacks keep `goal` by reference, so the module must outlive the hooks.
void addGoalScreenHooks(FocusScreenHooks &hooks, GoalModule &goal) {
    hooks.goalBar = [&goal](FocusModule &, QWidget *parent) -> QWidget * { return makeFocusGoalBar(goal, parent); };
    hooks.editGoal = [&goal](QWidget *context, FocusModule &) {
        detach(showGoalEditor(context, goal), context, "Goal: editor");
    };
    // Read at each call, so the streak shown is not fixed at setup.
    hooks.goalStreak = [&goal](FocusModule &) { return goal.dailyGoalService().streak().current; };
}

}  // namespace quillory
