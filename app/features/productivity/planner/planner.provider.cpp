/*
 * Derives planner settings purely from the language code and the locale's first day; nothing is
 * cached, so a changed language takes effect on the next call.
 */
#include "features/productivity/planner/planner.provider.h"

#include "app_context.h"
#include "features/productivity/planner/planner_week.h"

namespace quillory {

PlannerProvider::PlannerProvider(AppContext &context, QObject *parent) : QObject(parent), _context(context) {}

QCoro::Task<void> PlannerProvider::ensureLoaded() {
    co_return;
}

PlannerSettings PlannerProvider::settingsFor(const QString &languageCode, int localeFirstDay) const {
    return {planner::defaultWeekStart(languageCode, localeFirstDay)};
}

}  // namespace quillory
