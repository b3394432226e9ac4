#pragma once

class QLabel;
class QWidget;

namespace quillory {

class OverlayEntry;
class OverlayHost;

// Shows `box` (styled by the caller) as a dialog that a tap outside does not
// close, for work the user waits on: `icon` centred over `title` and
// `message`.
OverlayEntry *showWaitDialog(OverlayHost &host, QWidget *box, QWidget *icon, QLabel *title, QLabel *message);

}  // namespace quillory
