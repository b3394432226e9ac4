#pragma once

namespace quillory {

struct FocusScreenHooks;

// The focus screen's slots filled with the editor, the delete dialog and the
// label sheets.
FocusScreenHooks focusSheetHooks();

}  // namespace quillory
