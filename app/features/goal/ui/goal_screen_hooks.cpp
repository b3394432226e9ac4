#include "features/goal/ui/goal_screen_hooks.h"

#include "app_context.h"
#include "features/focus/ui/focus_screen.h"
#include "features/goal/daily_goal.service.h"
#include "features/goal/ui/focus_goal_bar.h"
#include "features/goal/ui/goal_editor_sheet.h"
#include "utils/async.h"

namespace quillory {

void addGoalScreenHooks(FocusScreenHooks &hooks) {
    hooks.goalBar = [](AppContext &app, QWidget *parent) -> QWidget * { return makeFocusGoalBar(app, parent); };
    hooks.editGoal = [](QWidget *context, AppContext &app) {
        detach(showGoalEditor(context, app), context, "Goal: editor");
    };
    hooks.goalStreak = [](AppContext &app) { return app.dailyGoalService().streak().current; };
}

}  // namespace quillory
