#pragma once

class QLayout;
class QWidget;

namespace quillory {

// Empties a layout whose widgets may be inside their own signal: they go
// hidden and nameless now (children too, so lookups by name skip them), and
// are deleted once the event loop is back.
void retireLayout(QLayout *layout);
// The same for one widget: out of its layout and hidden now, deleted later.
void retireWidget(QWidget *widget);

}  // namespace quillory
