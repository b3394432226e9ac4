#pragma once

#include <QPointer>
#include <QWidget>

namespace quillory::test {

// Holds the painting of a shown window for a long step of the manual clock:
// every timer still fires and the event loop still runs after each, the
// window stays shown, but the frames of each tick that nobody looks at are
// not drawn (a 25-minute step of a one-second face would draw 1,500). The
// window is drawn again, once, when the hold ends.
class PaintingHeld {
public:
    explicit PaintingHeld(QWidget &window) : _window(&window), _was(window.updatesEnabled()) {
        window.setUpdatesEnabled(false);
    }
    ~PaintingHeld() {
        if (_window) _window->setUpdatesEnabled(_was);
    }
    PaintingHeld(const PaintingHeld &) = delete;
    PaintingHeld &operator=(const PaintingHeld &) = delete;

private:
    QPointer<QWidget> _window;
    bool _was;
};

}  // namespace quillory::test
