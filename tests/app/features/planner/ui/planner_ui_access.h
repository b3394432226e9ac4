/*
 * Static functions hand their arguments unchanged to private static steps of the planner's
 * widgets, which have to befriend these structs by name. Nothing is stored, so calls need no
 * order.
 */
#pragma once

#include "features/planner/ui/planner_settings_sheet.h"
#include "features/planner/ui/planner_views_day.h"
#include "support/test_access.h"

namespace quillory {

// The planner parts' private steps, for their tests.
struct PlannerSubscriptionsSectionTestAccess {
    static QString nextColor(const QString &color) { return PlannerSubscriptionsSection::_nextColor(color); }
};

struct PlannerLeftoversTestAccess {
    static void anotherDay(const PlannerCtx &ctx, const PlannerPickDay &pickDay, const TodoItem &task) {
        PlannerLeftovers::_anotherDay(ctx, pickDay, task);
    }
};

}  // namespace quillory
