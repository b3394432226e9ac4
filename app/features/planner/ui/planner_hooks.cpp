#include "features/planner/ui/planner_hooks.h"

#include <QPointer>

#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_screen.h"
#include "features/planner/planner.provider.h"
#include "features/planner/planner_module.h"
#include "features/planner/ui/planner_parts.h"
#include "providers/locale.provider.h"
#include "utils/async.h"

namespace quillory {

namespace {

QCoro::Task<std::optional<QString>> pickPlannerDay(QPointer<PlannerProvider> planner, QWidget *context,
                                                   TodoPalette palette, QString language, QString today,
                                                   std::optional<QString> due) {
    // The provider may have gone between making the picker and opening it.
    if (!planner) co_return std::nullopt;
    const auto choice = co_await showPlannerDatePicker(context, *planner, std::move(palette), std::move(language),
                                                       std::move(today), std::move(due));
    if (!choice) co_return std::nullopt;
    co_return choice->day;
}

}  // namespace

QCoro::Task<int> plannerWeekStart(PlannerModule &module) {
    const QString language = module.core().localeProvider().languageCode();
    const int firstDay = days::localeFirstDay(language);
    PlannerProvider &planner = module.plannerProvider();
    // The plain reference cannot tell whether the provider went away during the wait below; this
    // pointer can. Language and first day are read beforehand, so the fallback needs nothing from
    // the module.
    QPointer<PlannerProvider> alive(&planner);
    co_await planner.ensureLoaded();
    if (!alive) co_return days::defaultWeekStart(language, firstDay);
    co_return alive->settingsFor(language, firstDay).weekStart;
}

TodoDayPicker plannerDayPicker(PlannerProvider &planner) {
    QPointer<PlannerProvider> alive(&planner);
    TodoDayPicker picker;
    picker.jalali = [alive](const QString &language, int weekStart) {
        if (!alive) return false;
        // The caller needs a plain bool at once, so the load is started but not awaited; the
        // answer comes from the settings the provider holds at that moment.
        detach(alive->ensureLoaded(), alive.data(), "[Todo] planner settings");
        return alive->settingsFor(language, weekStart).calendar == QLatin1String("persian");
    };
    // The coroutine takes its own copies: the picker may go before it ends.
    picker.pick = [alive](QWidget *context, TodoPalette palette, QString language, QString today,
                          std::optional<QString> due) {
        return pickPlannerDay(alive, context, std::move(palette), std::move(language), std::move(today),
                              std::move(due));
    };
    return picker;
}

void addPlannerHooks(FocusScreenHooks &focus, PlannerModule &planner) {
    focus.weekStart = [&planner](FocusModule &) { return plannerWeekStart(planner); };
}

void addPlannerHooks(TodoScreenHooks &todo, PlannerModule &planner) {
    // The provider is looked up when the slot is called, not when it is filled.
    todo.dayPicker = [&planner](Core &) { return plannerDayPicker(planner.plannerProvider()); };
    todo.pageOpened = [&planner](Core &) { planner.plannerProvider().requestLists(); };
}

}  // namespace quillory
