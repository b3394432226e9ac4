#include "features/planner/planner_module.h"

#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_screen.h"
#include "features/goal/goal_module.h"
#include "features/planner/planner.provider.h"
#include "features/planner/planner_reports_calendar.h"
#include "features/planner/ui/planner_hooks.h"
#include "features/planner/ui/planner_review.h"
#include "features/review/ui/review_history_sheet.h"
#include "features/review/ui/review_screen.h"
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
    // Null if no one asked for the provider, which delete accepts. `_reportsCalendar` is destroyed
    // after this body and still refers to the provider, so its destructor must not use it.
    delete _plannerProvider;
}

PlannerProvider &PlannerModule::plannerProvider() {
    if (!_plannerProvider)
        _plannerProvider = new PlannerProvider(_core.clock(), _core.preferences(), _core.sessionCleanup(), &_core);
    return *_plannerProvider;
}

ReportsDeps PlannerModule::reportsDeps() {
    if (!_reportsCalendar) _reportsCalendar = std::make_unique<PlannerReportsCalendar>(plannerProvider());
    // The pointers in here are borrowed and the two callbacks hold `this`, so the result must not
    // be used after the module is gone.
    ReportsDeps deps;
    deps.focus = &_focus;
    deps.todo = &_todo;
    deps.calendar = _reportsCalendar.get();
    deps.request = TodoSyncClient::apiTransport();
    deps.openReview = [this](QWidget *from, QString weekStart) { return _openReview(from, std::move(weekStart)); };
    deps.openHistory = [this](QWidget *from, QString thisWeek) { return _openHistory(from, std::move(thisWeek)); };
    return deps;
}

QCoro::Task<void> PlannerModule::_openReview(QPointer<QWidget> from, QString weekStart) {
    PlannerProvider &planner = plannerProvider();
    co_await planner.ensureLoaded();
    const QString language = _core.localeProvider().languageCode();
    const PlannerSettings settings = planner.settingsFor(language, days::localeFirstDay(language));
    // Read after the wait, so a load that runs past midnight still gives the new day.
    const QString today = days::todayIso(_core.clock());
    ReviewScreenArgs args = plannerReviewArgs(
        *this, settings, TodoPalette::of(_core.themeProvider(), _core.localeProvider()), language, today, weekStart);
    // The widget may have been destroyed during the wait; the QPointer is then null and no screen
    // opens.
    if (!from) co_return;
    co_await ReviewScreen::route(from, std::move(args));
}

QCoro::Task<std::optional<QString>> PlannerModule::_openHistory(QPointer<QWidget> from, QString thisWeek) {
    PlannerProvider &planner = plannerProvider();
    co_await planner.ensureLoaded();
    const QString language = _core.localeProvider().languageCode();
    const PlannerSettings settings = planner.settingsFor(language, days::localeFirstDay(language));
    const QString today = days::todayIso(_core.clock());
    const TodoPalette palette = TodoPalette::of(_core.themeProvider(), _core.localeProvider());
    // Built only to take its request, calendar and day seconds, so the history runs on the same
    // sources as a review opened directly.
    const ReviewScreenArgs review = plannerReviewArgs(*this, settings, palette, language, today, thisWeek);
    if (!from) co_return std::nullopt;
    ReviewHistoryArgs args{ReviewApi(review.request), thisWeek,         std::nullopt, today, language, palette,
                           review.calendar,           review.daySeconds};
    co_return co_await ReviewHistorySheet::show(from, std::move(args));
}

}  // namespace quillory
