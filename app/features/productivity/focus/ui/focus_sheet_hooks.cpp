/*
 * Fills the table of callbacks through which the focus screen opens its sheets and builds its goal
 * widgets. Hooks that return a task let the caller wait until the sheet is done, while the manager
 * and goal editor hooks start their coroutine detached and return at once.
 */
#include "features/productivity/focus/ui/focus_sheet_hooks.h"

#include "app_context.h"
#include "features/productivity/focus/ui/focus_delete.h"
#include "features/productivity/focus/ui/focus_editor_sheet.h"
#include "features/productivity/focus/ui/focus_label_picker.h"
#include "features/productivity/focus/ui/focus_screen.h"
#include "features/productivity/focus/ui/focus_timer_manager.h"
#include "features/productivity/focus/ui/focus_week_card.h"
#include "features/productivity/goal/ui/focus_goal_bar.h"
#include "features/productivity/goal/ui/goal_editor_sheet.h"
#include "utils/async.h"

namespace quillory {

FocusScreenHooks focusSheetHooks() {
    FocusScreenHooks hooks;
    // The coroutine lambdas capture nothing, so no closure has to outlive a suspension; the timer
    // comes in by value and lives in the coroutine's own frame.
    hooks.editTimer = [](QWidget *context, std::optional<FocusTimer> timer) -> QCoro::Task<bool> {
        const auto result = co_await showFocusEditor(context, std::move(timer));
        // Any result other than `saved` reads as false.
        co_return result == FocusEditorResult::saved;
    };
    hooks.deleteTimer = [](QWidget *context, FocusTimer timer) -> QCoro::Task<void> {
        // The palette is looked up on each call, so it follows the context that is current then.
        co_await deleteFocusTimerAsking(context, FocusPalette::of(AppContext::current()), std::move(timer));
    };
    hooks.manageTimers = [](QWidget *context) { detach(showFocusTimerManager(context), context, "Focus: timers"); };
    hooks.manageLabels = [](QWidget *context) { detach(showFocusLabelManager(context), context, "Labels: manager"); };
    hooks.askLabel = [](QWidget *context, FocusUnfiled unfiled, QString timerName) -> QCoro::Task<void> {
        co_await askFocusLabel(context, std::move(unfiled), std::move(timerName));
    };
    hooks.weekCard = [](QWidget *parent) { return focusWeekCardRow(AppContext::current(), parent); };
    hooks.goalBar = [](AppContext &app, QWidget *parent) -> QWidget * { return makeFocusGoalBar(app, parent); };
    hooks.editGoal = [](QWidget *context, AppContext &app) {
        detach(showGoalEditor(context, app), context, "Goal: editor");
    };
    return hooks;
}

}  // namespace quillory
