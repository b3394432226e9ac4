/*
 * Drives draggables through bare pointerDown, pointerMove and pointerUp calls, without real input
 * events, and counts the drags that start. The plain kind starts once the pointer has moved beyond
 * a slop that depends on its kind; the pointer-adaptive kind makes touch and stylus wait out a
 * hold first, timed here by a manual clock.
 */
#include "widgets/common/adaptive_draggable.h"

#include <QWidget>

#include "support/app_test.h"
#include "support/manual_clock.h"

namespace quillory {
namespace {

struct Harness {
    QWidget child;
    int started = 0;
    template <typename T>
    T *make(Clock &clock = Clock::system()) {
        auto *d = new T(&child, clock);
        // Stands in for the real drag and returns at once, so a started drag is already over when
        // pointerMove returns. The callback below captures this, so a Harness must not be moved or
        // copied after make.
        d->runDrag = [](QPoint) { return true; };
        d->onDragStarted = [this] { ++started; };
        return d;
    }
};

TEST(AdaptiveDraggable, SlopDependsOnThePointerKind) {
    struct Case {
        PointerKind kind;
        qreal distance;
        bool starts;
    };
    // The slop itself is still within bounds: a mouse at 4.0 or a touch at 18.0 does not start,
    // and a mouse at 4.1 does.
    const Case cases[] = {
        {PointerKind::Mouse, 4.0, false},    {PointerKind::Mouse, 4.1, true},   {PointerKind::Trackpad, 10.0, false},
        {PointerKind::Trackpad, 18.5, true}, {PointerKind::Touch, 18.0, false}, {PointerKind::Stylus, 19.0, true},
    };
    for (const Case &c : cases) {
        Harness h;
        auto *d = h.make<AdaptiveDraggable>();
        d->pointerDown(c.kind, QPointF(10, 10));
        d->pointerMove(QPointF(10 + c.distance, 10));
        EXPECT_EQ(h.started, c.starts ? 1 : 0) << int(c.kind) << " " << c.distance;
        if (c.starts) {
            // The last kind is kept outside any single draggable and survives from row to row, so
            // it says something only after a drag has started.
            EXPECT_EQ(lastDragPointerKind(), c.kind);
        }
    }
}

TEST(AdaptiveDraggable, ZeroLimitOrARefusingTestLeavesThePointerAlone) {
    Harness h;
    auto *d = h.make<AdaptiveDraggable>();
    d->maxSimultaneousDrags = 0;
    d->pointerDown(PointerKind::Mouse, {});
    // 50 is beyond every slop in the table above, so only the limit, or later the refusing test,
    // can hold the drag back.
    d->pointerMove(QPointF(50, 0));
    d->maxSimultaneousDrags.reset();
    d->mayStart = [] { return false; };
    d->pointerDown(PointerKind::Mouse, {});
    d->pointerMove(QPointF(50, 0));
    EXPECT_EQ(h.started, 0);
    d->mayStart = [] { return true; };
    d->pointerDown(PointerKind::Mouse, {});
    d->pointerMove(QPointF(50, 0));
    EXPECT_EQ(h.started, 1);
}

TEST(PointerAdaptiveDraggable, TouchStartsAfterAHoldAndAnEarlyMoveGivesItBack) {
    test::ManualClock clock;
    Harness h;
    auto *d = h.make<PointerAdaptiveDraggable>(clock);
    d->pointerDown(PointerKind::Touch, QPointF(0, 0));
    d->pointerMove(QPointF(30, 0));  // moved far before the hold ended: a scroll
    // Goes past the whole hold time to show that the early move cancelled the hold and did not
    // merely delay it.
    clock.advance(AdaptiveDraggable::kHoldMs + 50);
    EXPECT_EQ(h.started, 0);

    d->pointerDown(PointerKind::Touch, QPointF(0, 0));
    d->pointerMove(QPointF(5, 0));  // within the slop
    clock.advance(AdaptiveDraggable::kHoldMs - 1);
    EXPECT_EQ(h.started, 0) << "still holding";
    clock.advance(1);
    EXPECT_EQ(h.started, 1);
    EXPECT_EQ(lastDragPointerKind(), PointerKind::Touch);

    // Lifting before the hold ends starts nothing.
    d->pointerDown(PointerKind::Stylus, QPointF(0, 0));
    d->pointerUp();
    clock.advance(AdaptiveDraggable::kHoldMs);
    EXPECT_EQ(h.started, 1);

    // A mouse does not wait: the slop alone decides, and the kind follows.
    d->pointerDown(PointerKind::Mouse, QPointF(0, 0));
    // The same 5 that stayed within the touch slop exceeds the mouse's 4, and the drag starts
    // without the clock moving. The count is 2 because it includes the touch drag above.
    d->pointerMove(QPointF(5, 0));
    EXPECT_EQ(h.started, 2);
    EXPECT_EQ(lastDragPointerKind(), PointerKind::Mouse);
}

}  // namespace
}  // namespace quillory
