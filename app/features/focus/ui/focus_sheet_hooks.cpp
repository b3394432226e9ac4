/*
 * Fills the focus screen's hooks with the sheets and dialogs that do the work, so the screen calls
 * them through plain function slots. The lambdas capture nothing and get the widget and the module
 * as arguments.
 */
#include "features/focus/ui/focus_sheet_hooks.h"

#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_delete.h"
#include "features/focus/ui/focus_editor_sheet.h"
#include "features/focus/ui/focus_label_picker.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_timer_manager.h"
#include "features/focus/ui/focus_week_card.h"
#include "utils/async.h"

namespace quillory {

FocusScreenHooks focusSheetHooks() {
    FocusScreenHooks hooks;
    hooks.editTimer = [](QWidget *context, FocusModule &app, std::optional<FocusTimer> timer) -> QCoro::Task<bool> {
        const auto result = co_await showFocusEditor(context, app, std::move(timer));
        // True means the editor was closed by saving; every other result reads as false.
        co_return result == FocusEditorResult::saved;
    };
    hooks.deleteTimer = [](QWidget *context, FocusModule &app, FocusTimer timer) -> QCoro::Task<void> {
        co_await deleteFocusTimerAsking(context, app.focusProvider(), FocusPalette::of(app), std::move(timer));
    };
    hooks.manageTimers = [](QWidget *context, FocusModule &app) {
        // The slot returns nothing to await, so the manager's task is detached, with the screen's
        // widget as its context and a name for the task.
        detach(showFocusTimerManager(context, app), context, "Focus: timers");
    };
    hooks.manageLabels = [](QWidget *context, FocusModule &app) {
        detach(showFocusLabelManager(context, app), context, "Labels: manager");
    };
    hooks.askLabel = [](QWidget *context, FocusModule &app, FocusUnfiled unfiled,
                        QString timerName) -> QCoro::Task<void> {
        // Both values are the coroutine's own parameters, so moving them on costs the caller
        // nothing.
        co_await askFocusLabel(context, app, std::move(unfiled), std::move(timerName));
    };
    hooks.weekCard = [](FocusModule &app, QWidget *parent) { return focusWeekCardRow(app, parent); };
    return hooks;
}

}  // namespace quillory
