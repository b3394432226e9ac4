#include "features/planner/planner_module.h"

#include "core/core.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_screen.h"
#include "features/goal/goal_module.h"
#include "features/planner/planner.provider.h"
#include "features/planner/planner_reports_calendar.h"
#include "features/planner/ui/planner_hooks.h"
#include "features/review/ui/review_pages.h"
#include "features/todo/todo.sync.h"
#include "features/todo/todo_module.h"
#include "features/todo/ui/todo_hooks.h"
#include "features/todo/ui/todo_palette.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"

namespace quillory {

PlannerModule::PlannerModule(Core &core, FocusModule &focus, GoalModule &goal, TodoModule &todo)
    : _core(core), _focus(focus), _goal(goal), _todo(todo) {
    focus.whenScreenHooksMade([this](FocusScreenHooks &hooks) { addPlannerHooks(hooks, *this); });
    todo.whenScreenHooksMade([this](TodoScreenHooks &hooks) { addPlannerHooks(hooks, *this); });
}

PlannerModule::~PlannerModule() {
    delete _plannerProvider;
}

PlannerProvider &PlannerModule::plannerProvider() {
    if (!_plannerProvider)
        _plannerProvider = new PlannerProvider(_core.clock(), _core.preferences(), _core.sessionCleanup(), &_core);
    return *_plannerProvider;
}

ReportsDeps PlannerModule::reportsDeps() {
    if (!_reportsCalendar) _reportsCalendar = std::make_unique<PlannerReportsCalendar>(plannerProvider());
    ReportsDeps deps;
    deps.focus = &_focus;
    deps.todo = &_todo;
    deps.calendar = _reportsCalendar.get();
    deps.request = TodoSyncClient::apiTransport();
    deps.openReview = [this](QWidget *from, QString weekStart) -> QCoro::Task<void> {
        co_await openReviewScreen(from, TodoPalette::of(_core.themeProvider(), _core.localeProvider()), weekStart);
    };
    return deps;
}

}  // namespace quillory
