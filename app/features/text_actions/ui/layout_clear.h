#pragma once

class QLayout;

namespace quillory {

// Empties `layout` for a rebuild: its widgets leave the tree at once (so
// nothing finds them any more) and are deleted on a later turn of the loop.
void clearLayoutNow(QLayout *layout);

}  // namespace quillory
