#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <functional>
#include <optional>

#include "utils/clock_fwd.h"

class QMimeData;
class QMouseEvent;
class QWidget;

namespace quillory {

enum class PointerKind { Mouse, Trackpad, Touch, Stylus, InvertedStylus, Unknown };

// The kind of pointer a mouse event came from.
PointerKind pointerKindOf(const QMouseEvent *event);

// The pointer kind that started the latest drag of either source.
std::optional<PointerKind> lastDragPointerKind();

// Makes a widget a drag source that starts by the kind of pointer: every kind
// once the pointer has moved beyond a slop (4 px for a mouse, the touch slop
// for the rest). `PointerAdaptiveDraggable` waits for a 300 ms hold on touch
// and pen instead.
class AdaptiveDraggable : public QObject {
    Q_OBJECT
public:
    static constexpr qreal kMouseSlop = 4;
    static constexpr qreal kTouchSlop = 18;
    static constexpr int kHoldMs = 300;

    // The hold is timed on `clock`.
    explicit AdaptiveDraggable(QWidget *child, Clock &clock = systemClock());
    ~AdaptiveDraggable() override;

    // What is dragged; called when a drag starts.
    std::function<QMimeData *()> data;
    QPixmap feedback;
    // At most this many drags at once; 0 disables dragging, absent means no limit.
    std::optional<int> maxSimultaneousDrags;
    // Asked at every pointer down; false leaves the pointer to other gestures.
    std::function<bool()> mayStart;
    std::function<void()> onDragStarted;
    std::function<void(bool dropped)> onDragEnd;
    std::function<void()> onDraggableCanceled;
    // Runs the drag from `origin` (child coordinates) and tells whether it
    // was dropped; the default runs a QDrag.
    std::function<bool(QPoint origin)> runDrag;

    // The gesture, fed by the child's mouse and tablet events (public for tests).
    void pointerDown(PointerKind kind, QPointF position);
    void pointerMove(QPointF position);
    void pointerUp();

    bool isPending() const { return _pending; }
    int activeDrags() const { return _activeDrags; }

protected:
    // Whether this kind waits for a hold instead of the slop.
    virtual bool holdsFor(PointerKind kind) const;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start();
    void holdEnded();
    void armHold();
    void cancelHold();

    QPointer<QWidget> _child;
    QPointer<Clock> _clock;
    std::optional<ClockTimerId> _hold;  // the hold still running
    bool _pending = false;
    bool _holding = false;
    PointerKind _kind = PointerKind::Unknown;
    QPointF _down;
    int _activeDrags = 0;
};

class PointerAdaptiveDraggable : public AdaptiveDraggable {
    Q_OBJECT
public:
    using AdaptiveDraggable::AdaptiveDraggable;

protected:
    bool holdsFor(PointerKind kind) const override {
        return kind != PointerKind::Mouse && kind != PointerKind::Trackpad;
    }
};

}  // namespace quillory
