/*
 * Clears the started flag and completes without waiting for anything.
 */
#include "features/focus/focus_dnd.h"

namespace quillory {

QCoro::Task<void> FocusDnd::end() {
    _started = false;
    co_return;
}

}  // namespace quillory
