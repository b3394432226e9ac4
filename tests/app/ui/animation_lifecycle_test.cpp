#include <QSignalSpy>
#include <QWidget>

#include "support/app_test.h"
#include "ui/animation_controller.h"
#include "ui/idle_pausable_loops.h"
#include "utils/app_lifecycle.h"

namespace quillory {
namespace {

using Status = AnimationController::Status;

TEST(AnimationController, RunsForwardAndBackWithStatusAndJumpsWhenSet) {
    AnimationController c(40);
    QSignalSpy status(&c, &AnimationController::statusChanged);
    c.forward();
    EXPECT_EQ(c.status(), Status::Forward);
    ASSERT_TRUE(test::waitUntil([&] { return c.status() == Status::Completed; }));
    EXPECT_DOUBLE_EQ(c.value(), 1.0);
    c.reverse();
    ASSERT_TRUE(test::waitUntil([&] { return c.status() == Status::Dismissed; }));
    EXPECT_DOUBLE_EQ(c.value(), 0.0);
    c.setValue(0.25);
    EXPECT_DOUBLE_EQ(c.value(), 0.25);
    EXPECT_FALSE(c.isAnimating());
    c.animateTo(0.75, 30, Curves::easeOutCubic());
    ASSERT_TRUE(test::waitUntil([&] { return !c.isAnimating(); }));
    EXPECT_DOUBLE_EQ(c.value(), 0.75);
}

TEST(AnimationController, RepeatKeepsRunningUntilStopped) {
    AnimationController c(20);
    c.repeat(true);
    ASSERT_TRUE(test::waitUntil([&] { return c.status() == Status::Reverse; }));
    ASSERT_TRUE(test::waitUntil([&] { return c.status() == Status::Forward; }));
    c.stop();
    const qreal frozen = c.value();
    test::waitUntil([] { return false; }, std::chrono::milliseconds(40));
    EXPECT_DOUBLE_EQ(c.value(), frozen);

    // One that stands at its end heads back rather than sitting there.
    AnimationController full(20);
    full.setValue(1.0);
    full.repeat(true);
    EXPECT_EQ(full.status(), Status::Reverse);
    ASSERT_TRUE(test::waitUntil([&] { return full.value() < 0.5; }));
    ASSERT_TRUE(test::waitUntil([&] { return full.status() == Status::Forward; }));
}

TEST(Curves, EndPointsAndShape) {
    for (const QEasingCurve &curve : {Curves::easeIn(), Curves::easeOut(), Curves::easeInOut(), Curves::easeOutCubic(),
                                      Curves::fastOutSlowIn(), Curves::elasticOut(), Curves::bounceOut()}) {
        EXPECT_NEAR(curve.valueForProgress(0), 0, 1e-6);
        EXPECT_NEAR(curve.valueForProgress(1), 1, 1e-6);
    }
    EXPECT_GT(Curves::easeOut().valueForProgress(0.5), 0.5);
    EXPECT_LT(Curves::easeIn().valueForProgress(0.5), 0.5);
    EXPECT_GT(Curves::easeOutBack().valueForProgress(0.7), 1.0);  // overshoots
}

TEST(AppLifecycle, MovesPassThroughEveryStateBetween) {
    AppLifecycle &life = AppLifecycle::instance();
    life.moveTo(AppLifecycleState::Resumed);
    QList<AppLifecycleState> seen;
    auto conn = QObject::connect(&life, &AppLifecycle::stateChanged, [&](AppLifecycleState s) { seen << s; });
    life.moveTo(AppLifecycleState::Paused);
    life.moveTo(AppLifecycleState::Resumed);
    QObject::disconnect(conn);
    using S = AppLifecycleState;
    EXPECT_EQ(seen, (QList<S>{S::Inactive, S::Hidden, S::Paused, S::Hidden, S::Inactive, S::Resumed}));
}

TEST(AppLifecycle, FollowsTheWatchedWindow) {
    AppLifecycle &life = AppLifecycle::instance();
    QWidget window;
    life.watchWindow(&window);
    window.show();
    window.close();
    EXPECT_EQ(life.state(), AppLifecycleState::Paused);
    window.show();
    EXPECT_NE(life.state(), AppLifecycleState::Paused);
    life.watchWindow(nullptr);
    life.moveTo(AppLifecycleState::Resumed);
}

TEST(IdlePausableLoops, LoopsRestWhileIdleAndStartOnReturn) {
    IdleActivity gate;
    IdlePausableLoops loops(nullptr, gate);
    AnimationController resting(50), freezing(50);
    int restingStarts = 0, freezingStarts = 0;

    gate.setActive(false);
    loops.idleLoop(
        &resting,
        [&] {
            ++restingStarts;
            resting.repeat();
        },
        0.5);
    EXPECT_DOUBLE_EQ(resting.value(), 0.5);  // shown at rest at once
    EXPECT_EQ(restingStarts, 0);

    gate.setActive(true);
    EXPECT_EQ(restingStarts, 1);
    loops.idleLoop(&freezing, [&] {
        ++freezingStarts;
        freezing.repeat();
    });
    EXPECT_EQ(freezingStarts, 1);  // gate open: starts now
    ASSERT_TRUE(test::waitUntil([&] { return freezing.value() > 0.1; }));

    gate.setActive(false);
    EXPECT_FALSE(freezing.isAnimating());  // frozen where it stood
    ASSERT_TRUE(test::waitUntil([&] { return !resting.isAnimating(); }));
    EXPECT_DOUBLE_EQ(resting.value(), 0.5);  // eased to its rest value

    loops.cancelIdleLoop(&freezing);
    gate.setActive(true);
    EXPECT_EQ(freezingStarts, 1);
    EXPECT_EQ(restingStarts, 2);
}

}  // namespace
}  // namespace quillory
