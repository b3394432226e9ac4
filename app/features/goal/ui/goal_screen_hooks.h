#pragma once

namespace quillory {

struct FocusScreenHooks;

// Fills the focus screen's goal slots: the goal bar, the goal editor and the
// streak its tiles show.
void addGoalScreenHooks(FocusScreenHooks &hooks);

}  // namespace quillory
