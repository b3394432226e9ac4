#pragma once

namespace quillory {

class FocusModule;

struct FocusScreenHooks;

// The focus screen's slots filled with the editor, the delete dialog and the
// label sheets; the goal's slots are the goal feature's to fill.
FocusScreenHooks focusSheetHooks();

}  // namespace quillory
