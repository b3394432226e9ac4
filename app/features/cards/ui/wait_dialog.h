#pragma once

class QLabel;
class QWidget;

namespace quillory {

class OverlayEntry;

// Shows `box` (styled by the caller) over `context`'s window as a dialog that
// a tap outside does not close, for work the user waits on: `icon` centred
// over `title` and `message`. The entry closes it when the work ends; null
// when there is no window to show it in.
OverlayEntry *showWaitDialog(QWidget *context, QWidget *box, QWidget *icon, QLabel *title, QLabel *message);

}  // namespace quillory
