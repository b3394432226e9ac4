#include "features/planner/planner_module.h"

#include "core/core.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_screen.h"
#include "features/goal/goal_module.h"
#include "features/planner/planner.provider.h"
#include "features/planner/ui/planner_hooks.h"
#include "features/todo/todo_module.h"
#include "features/todo/ui/todo_hooks.h"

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

}  // namespace quillory
