#pragma once

class QLayout;

namespace quillory {

// Empties a layout whose widgets may be inside their own signal: they go
// hidden and nameless now (children too, so lookups by name skip them), and
// are deleted once the event loop is back.
void retireLayout(QLayout *layout);

}  // namespace quillory
