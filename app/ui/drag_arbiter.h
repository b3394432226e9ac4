#pragma once

#include <QPointF>
#include <QtGlobal>
#include <functional>
#include <optional>

#include "ui/velocity_tracker.h"

class QEvent;
class QMouseEvent;

namespace quillory {

// One pointer on a widget: a press is a tap until it travels more than the
// slop; then it becomes a drag along the arbiter's axis, or, when it moved
// along the other axis first, nothing (another gesture owns it).
class DragArbiter {
public:
    enum class Axis { Horizontal, Vertical };

    struct Point {
        QPointF local;
        QPointF global;
        std::optional<qint64> timestampMs;
    };

    explicit DragArbiter(Axis axis) : _axis(axis) {}

    std::function<void(const Point &)> onDown;
    std::function<void()> onTap;
    std::function<void(const Point &)> onDragStart;
    std::function<void(const Point &)> onDragUpdate;
    // The release velocity along both axes, px/s (0 without samples).
    std::function<void(QPointF velocity)> onDragEnd;
    std::function<void()> onDragCancel;

    static constexpr double kSlop = 18.0;

    void press(const Point &at, VelocityTracker::Kind kind = VelocityTracker::Kind::Touch);
    void move(const Point &at);
    void release(const Point &at);
    // The pointer was lost (the widget hid, a grab moved elsewhere).
    void cancel();

    // Feeds the arbiter from a mouse press, move or release; true when used.
    bool handleMouse(QMouseEvent *event);

    bool isDragging() const { return _state == State::Dragging; }
    bool isTracking() const { return _state != State::Idle; }

private:
    enum class State { Idle, Possible, Dragging, Rejected };
    State _state = State::Idle;
    Axis _axis;
    QPointF _downGlobal;
    VelocityTracker _tracker;
};

}  // namespace quillory
