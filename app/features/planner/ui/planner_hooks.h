#pragma once

#include <QCoro/QCoroTask>

#include "features/todo/ui/todo_hooks.h"

namespace quillory {

class Core;
class PlannerModule;
class PlannerProvider;
struct FocusScreenHooks;

// The first weekday (0 = Sunday) of the planner's settings for the app's
// language; the language's own once the planner is gone.
QCoro::Task<int> plannerWeekStart(PlannerModule &planner);
// The planner's calendar system and month grid as the todo editor's picker.
TodoDayPicker plannerDayPicker(PlannerProvider &planner);

// The slots the planner fills in the views below it: the focus week's first
// day, the todo editor's day picker and the lists the todo page wants.
void addPlannerHooks(FocusScreenHooks &focus, PlannerModule &planner);
void addPlannerHooks(TodoScreenHooks &todo, PlannerModule &planner);

}  // namespace quillory
