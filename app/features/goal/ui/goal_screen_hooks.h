#pragma once

namespace quillory {

class GoalModule;
struct FocusScreenHooks;

// Fills the focus screen's goal slots: the goal bar, the goal editor and the
// streak its tiles show.
void addGoalScreenHooks(FocusScreenHooks &hooks, GoalModule &goal);

}  // namespace quillory
