/*
 * Turns mouse events on a child widget into a drag. A press records its position and pointer kind,
 * moves are measured from that point, and start() runs the drag once the slop is passed. When
 * holdsFor() answers true, a timer decides instead and holdEnded() starts the drag. start()
 * returns only when the drag is over, and calls the callbacks around it.
 */
#include "widgets/common/adaptive_draggable.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTimer>
#include <QWidget>
#include <cmath>

#include "ui/haptics.h"
#include "utils/clock.h"

namespace quillory {

namespace {

// Set when a drag starts and kept after it ends; empty until the first one.
std::optional<PointerKind> g_lastKind;

}  // namespace

PointerKind pointerKindOf(const QMouseEvent *event) {
    const QPointingDevice *device = event->pointingDevice();
    if (!device) return PointerKind::Mouse;
    switch (device->type()) {
        case QInputDevice::DeviceType::Mouse:
            return PointerKind::Mouse;
        case QInputDevice::DeviceType::TouchPad:
            return PointerKind::Trackpad;
        case QInputDevice::DeviceType::TouchScreen:
            return PointerKind::Touch;
        case QInputDevice::DeviceType::Stylus:
        case QInputDevice::DeviceType::Airbrush:
            // The eraser end reports the same device type as the tip, so the pointer type has to
            // tell them apart.
            return device->pointerType() == QPointingDevice::PointerType::Eraser ? PointerKind::InvertedStylus
                                                                                 : PointerKind::Stylus;
        default:
            return PointerKind::Unknown;
    }
}

std::optional<PointerKind> lastDragPointerKind() {
    return g_lastKind;
}

AdaptiveDraggable::AdaptiveDraggable(QWidget *child, Clock &clock) : QObject(child), _child(child), _clock(&clock) {
    child->installEventFilter(this);
}

AdaptiveDraggable::~AdaptiveDraggable() {
    cancelHold();
}

void AdaptiveDraggable::armHold() {
    cancelHold();
    if (!_clock) return;
    // Cancelled before this goes, so `this` is alive when it fires.
    _hold = _clock->callLater(kHoldMs, [this] {
        // An empty `_hold` tells pointerMove() that the wait is over, and keeps cancelHold() from
        // cancelling a timer that has fired.
        _hold.reset();
        holdEnded();
    });
}

void AdaptiveDraggable::cancelHold() {
    if (_hold && _clock) _clock->cancel(*_hold);
    _hold.reset();
}

bool AdaptiveDraggable::holdsFor(PointerKind) const {
    return false;
}

void AdaptiveDraggable::pointerDown(PointerKind kind, QPointF position) {
    // A new press drops what the last one left, even when the checks below refuse it.
    _pending = false;
    cancelHold();
    // With a maximum of 1, a press during a running drag is ignored; an unset maximum means no
    // limit.
    if (maxSimultaneousDrags && _activeDrags >= *maxSimultaneousDrags) return;
    if (mayStart && !mayStart()) return;
    _pending = true;
    _kind = kind;
    _down = position;
    _holding = holdsFor(kind);
    if (_holding) armHold();
}

void AdaptiveDraggable::pointerMove(QPointF position) {
    if (!_pending) return;
    const QPointF d = position - _down;
    const qreal distance = std::hypot(d.x(), d.y());
    if (_holding) {
        // Moving before the hold ends gives the pointer back (to scrolling).
        if (_hold && distance > kTouchSlop) {
            cancelHold();
            _pending = false;
        }
        // In hold mode distance never starts a drag; movement within the slop is tolerated while
        // the timer runs.
        return;
    }
    const qreal slop = _kind == PointerKind::Mouse ? kMouseSlop : kTouchSlop;
    if (distance > slop) start();
}

void AdaptiveDraggable::pointerUp() {
    cancelHold();
    _pending = false;
}

void AdaptiveDraggable::holdEnded() {
    if (_pending) start();
}

void AdaptiveDraggable::start() {
    // Cleared first, because exec() below runs its own event loop, and a move delivered meanwhile
    // must not start a second drag.
    _pending = false;
    g_lastKind = _kind;
    if (_holding) Haptics::selectionClick();
    ++_activeDrags;
    if (onDragStarted) onDragStarted();
    // The origin is where the press began, not where the slop was passed, so the picture does not
    // jump by that distance.
    const QPoint origin = _down.toPoint();
    bool dropped = false;
    if (runDrag) {
        dropped = runDrag(origin);
    } else if (_child) {
        auto *drag = new QDrag(_child);
        // The drag takes ownership of the mime data, so `data` must return a new object on each
        // call.
        drag->setMimeData(data ? data() : new QMimeData());
        const QPixmap pixmap = feedback.isNull() ? _child->grab() : feedback;
        drag->setPixmap(pixmap);
        drag->setHotSpot(origin);  // the feedback keeps the pointer's offset in the child
        dropped = drag->exec(Qt::CopyAction | Qt::MoveAction) != Qt::IgnoreAction;
    }
    --_activeDrags;
    if (onDragEnd) onDragEnd(dropped);
    // onDragEnd runs for both outcomes; a drag that no target took calls onDraggableCanceled after
    // it.
    if (!dropped && onDraggableCanceled) onDraggableCanceled();
}

bool AdaptiveDraggable::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _child) {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto *e = static_cast<QMouseEvent *>(event);
                if (e->button() == Qt::LeftButton) pointerDown(pointerKindOf(e), e->position());
                break;
            }
            case QEvent::MouseMove: {
                auto *e = static_cast<QMouseEvent *>(event);
                // A move event has no button of its own, so the set of held buttons is tested
                // instead of button().
                if (e->buttons() & Qt::LeftButton) pointerMove(e->position());
                break;
            }
            case QEvent::MouseButtonRelease:
                pointerUp();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillory
