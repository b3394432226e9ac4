/*
 * Decides whether a pointer's press becomes a tap or a drag along one axis, and reports it through
 * optional callbacks. handleMouse translates mouse events into press, move and release; a press
 * opens the Possible state, a move beyond the slop settles it as Dragging or Rejected, and release
 * or cancel returns to Idle.
 */
#include "ui/drag_arbiter.h"

#include <QMouseEvent>
#include <cmath>

namespace quillory {

void DragArbiter::press(const Point &at, VelocityTracker::Kind kind) {
    // A drag still open is cancelled first, so its listener is told before a new one can begin.
    if (_state == State::Dragging) cancel();
    _state = State::Possible;
    _downGlobal = at.global;
    _tracker = VelocityTracker(kind);
    if (at.timestampMs) _tracker.addPosition(*at.timestampMs, at.global);
    if (onDown) onDown(at);
}

void DragArbiter::move(const Point &at) {
    if (at.timestampMs && _state != State::Idle) _tracker.addPosition(*at.timestampMs, at.global);
    if (_state == State::Possible) {
        const QPointF d = at.global - _downGlobal;
        const double along = _axis == Axis::Horizontal ? std::abs(d.x()) : std::abs(d.y());
        const double across = _axis == Axis::Horizontal ? std::abs(d.y()) : std::abs(d.x());
        // A tie goes to the drag: on the horizontal axis, equal distances beyond kSlop start it,
        // while a larger vertical one rejects it until the next press.
        if (along > kSlop && along >= across) {
            _state = State::Dragging;
            // The drag starts where the pointer went down, so it follows
            // the finger without losing the slop.
            Point start = at;
            start.local = at.local - d;
            start.global = _downGlobal;
            if (onDragStart) onDragStart(start);
        } else if (across > kSlop) {
            _state = State::Rejected;
            return;
        } else {
            return;
        }
    }
    // The move that starts a drag also falls through to here: pressed at x 100 and now at 130, the
    // start reports 100 and this update 130.
    if (_state == State::Dragging && onDragUpdate) onDragUpdate(at);
}

void DragArbiter::release(const Point &at) {
    const State was = _state;
    if (was == State::Dragging) move(at);
    // Idle before the callbacks, so one that starts a new press is not overwritten.
    _state = State::Idle;
    if (was == State::Possible) {
        if (onTap) onTap();
    } else if (was == State::Dragging) {
        const QPointF velocity = _tracker.estimate().value_or(QPointF(0, 0));
        if (onDragEnd) onDragEnd(velocity);
    }
}

void DragArbiter::cancel() {
    const State was = _state;
    _state = State::Idle;
    if (was == State::Dragging && onDragCancel) onDragCancel();
}

bool DragArbiter::handleMouse(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton && event->type() != QEvent::MouseMove) return false;
    // A timestamp of 0 counts as none, and such an event adds no sample to the velocity.
    const qint64 stamp = qint64(event->timestamp());
    Point at{event->position(), event->globalPosition(), stamp ? std::optional<qint64>(stamp) : std::nullopt};
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto *device = event->pointingDevice();
            const bool mouse = device && device->type() == QInputDevice::DeviceType::Mouse &&
                               event->source() == Qt::MouseEventNotSynthesized;
            press(at, mouse ? VelocityTracker::Kind::Mouse : VelocityTracker::Kind::Touch);
            return true;
        }
        case QEvent::MouseMove:
            if (!(event->buttons() & Qt::LeftButton) || _state == State::Idle) return false;
            move(at);
            return true;
        case QEvent::MouseButtonRelease:
            if (_state == State::Idle) return false;
            release(at);
            return true;
        default:
            return false;
    }
}

}  // namespace quillory
