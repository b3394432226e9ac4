#pragma once

class QWidget;

namespace quillory {

// Lays a picture of the widget as it looks now over it and fades that out
// over `ms`, so whatever is rebuilt underneath meanwhile (a chip newly
// picked, a card's new colours) changes its look smoothly. Clicks pass
// through; a widget not shown yet, or already fading, is left alone.
void crossFade(QWidget *widget, int ms = 200);

}  // namespace quillory
