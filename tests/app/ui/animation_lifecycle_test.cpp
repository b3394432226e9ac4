/*
 * Drives animation controllers, the app's lifecycle states and the idle loops through time that
 * the tests mostly move by hand. A ManualClock handed to driveAnimations holds the animation
 * frames, and each advance then plays out the runs and timers that fall within it, so values and
 * statuses can be checked at exact moments. The frames are shared through one AnimationFrames
 * instance and the lifecycle is a single object too, so what a test changes there has to be given
 * back before the next one starts.
 */
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QWidget>

#include "support/animation_frames.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "ui/animation_controller.h"
#include "ui/idle_pausable_loops.h"
#include "utils/app_lifecycle.h"

namespace quillory {
namespace {

using Status = AnimationController::Status;

TEST(AnimationController, RunsForwardAndBackWithStatusAndJumpsWhenSet) {
    // The controller's pace refers to this clock rather than holding a copy, so the clock is
    // declared first: locals go in reverse order, and it outlives the controller.
    test::ManualClock clock;
    test::driveAnimations(clock);
    AnimationController c(40, AnimationClock(clock));
    QSignalSpy status(&c, &AnimationController::statusChanged);
    c.forward();
    EXPECT_EQ(c.status(), Status::Forward);
    clock.advance(40);
    EXPECT_EQ(c.status(), Status::Completed);
    EXPECT_DOUBLE_EQ(c.value(), 1.0);
    c.reverse();
    clock.advance(40);
    EXPECT_EQ(c.status(), Status::Dismissed);
    EXPECT_DOUBLE_EQ(c.value(), 0.0);
    c.setValue(0.25);
    EXPECT_DOUBLE_EQ(c.value(), 0.25);
    EXPECT_FALSE(c.isAnimating());
    // The run takes the 30 ms given here, not the controller's own 40, and must land on 0.75
    // itself, whatever the curve does on the way.
    c.animateTo(0.75, 30, Curves::easeOutCubic());
    clock.advance(30);
    EXPECT_FALSE(c.isAnimating());
    EXPECT_DOUBLE_EQ(c.value(), 0.75);
}

// Durations are at the pace of the controller's animation clock; at any pace
// a run still ends as an animation, after the call that started it.
TEST(AnimationController, RunsAtThePaceOfItsAnimationClock) {
    test::ManualClock clock;
    test::driveAnimations(clock);
    // At a scale of 0.5 the 100 ms run takes 50: still going forward after 40, completed 10 later.
    // duration() keeps the unscaled 100.
    AnimationController half(100, AnimationClock(clock, 0.5));
    half.forward();
    clock.advance(40);
    EXPECT_EQ(half.status(), Status::Forward);
    clock.advance(10);
    EXPECT_EQ(half.status(), Status::Completed);
    EXPECT_EQ(half.duration(), 100);

    // A scale of 0 leaves no time to run, yet forward() must return with the status still Forward.
    // Completion comes with the next advance, so a caller that connects right after the call
    // doesn't miss it.
    AnimationController still(100, AnimationClock(clock, 0));
    still.forward();
    EXPECT_EQ(still.status(), Status::Forward);
    clock.advance(1);
    EXPECT_EQ(still.status(), Status::Completed);

    AnimationController real(100);
    EXPECT_EQ(&real.pace().clock(), &systemClock());
    EXPECT_DOUBLE_EQ(real.pace().scale(), 1.0);
}

TEST(AnimationController, RepeatKeepsRunningUntilStopped) {
    test::ManualClock clock;
    test::driveAnimations(clock);
    AnimationController c(20, AnimationClock(clock));
    c.repeat(true);
    EXPECT_EQ(c.status(), Status::Forward);
    clock.advance(20);
    EXPECT_EQ(c.status(), Status::Reverse);
    clock.advance(20);
    EXPECT_EQ(c.status(), Status::Forward);
    c.stop();
    const qreal frozen = c.value();
    clock.advance(40);
    EXPECT_DOUBLE_EQ(c.value(), frozen);

    // One that stands at its end heads back rather than sitting there.
    AnimationController full(20, AnimationClock(clock));
    full.setValue(1.0);
    full.repeat(true);
    EXPECT_EQ(full.status(), Status::Reverse);
    // At an even pace 12 of the 20 ms take the value from 1 down to 0.4. The other 8 finish the
    // leg, and the loop turns forward.
    clock.advance(12);
    EXPECT_LT(full.value(), 0.5);
    clock.advance(8);
    EXPECT_EQ(full.status(), Status::Forward);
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
    // The lifecycle object is shared by the tests, so it is put in a known state before anything
    // is recorded.
    life.moveTo(AppLifecycleState::Resumed);
    QList<AppLifecycleState> seen;
    auto conn = QObject::connect(&life, &AppLifecycle::stateChanged, [&](AppLifecycleState s) { seen << s; });
    life.moveTo(AppLifecycleState::Paused);
    life.moveTo(AppLifecycleState::Resumed);
    // The lambda writes to the local list by reference, so the connection must end before the list
    // does.
    QObject::disconnect(conn);
    using S = AppLifecycleState;
    // The state it starts from isn't reported, and Paused, where the two moves meet, comes once.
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
    // The window is a local, so it is let go before it is destroyed, and Resumed is restored for
    // the tests that follow.
    life.watchWindow(nullptr);
    life.moveTo(AppLifecycleState::Resumed);
}

TEST(IdlePausableLoops, LoopsRestWhileIdleAndStartOnReturn) {
    test::ManualClock clock;
    test::driveAnimations(clock);
    IdleActivity gate;
    IdlePausableLoops loops(nullptr, gate);
    AnimationController resting(50), freezing(50);
    int restingStarts = 0, freezingStarts = 0;

    // The gate closes before the loop is registered, so registering only sets the rest value and
    // the start function has to wait.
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
    // 16 of the 50 ms is about a third of a cycle, well past 0.1, so the freeze below happens in
    // mid-run.
    clock.advance(16);
    EXPECT_GT(freezing.value(), 0.1);

    gate.setActive(false);
    EXPECT_FALSE(freezing.isAnimating());  // frozen where it stood
    clock.advance(300);
    EXPECT_FALSE(resting.isAnimating());
    EXPECT_DOUBLE_EQ(resting.value(), 0.5);  // eased to its rest value

    // A cancelled loop is forgotten by the gate: when it opens again, only the resting one gets
    // its second start.
    loops.cancelIdleLoop(&freezing);
    gate.setActive(true);
    EXPECT_EQ(freezingStarts, 1);
    EXPECT_EQ(restingStarts, 2);
}

// Held by a manual clock, an animation moves by what the clock advances and
// by nothing else; given back, it runs on real time again.
TEST(AnimationFrames, AHeldAnimationMovesWithTheManualClockAlone) {
    test::ManualClock clock;
    test::driveAnimations(clock);
    AnimationController c(160);
    c.forward();
    // 50 ms of real time would take a free 160 ms run to about 0.3, so a value still at 0 shows
    // that the frames are held.
    test::settleStartedWork(std::chrono::milliseconds(50));
    EXPECT_DOUBLE_EQ(c.value(), 0.0) << "real time moves nothing";
    clock.advance(80);
    // Frames come in steps, so the value may be a little off the half. A step of 16 ms is 0.1 of
    // this run, just inside the tolerance.
    EXPECT_NEAR(c.value(), 0.5, 0.11);
    EXPECT_EQ(c.status(), Status::Forward);
    clock.advance(80);
    EXPECT_EQ(c.status(), Status::Completed);
    EXPECT_DOUBLE_EQ(c.value(), 1.0);

    c.reverse();
    // The reverse run begins while the frames are held and must finish after they are released,
    // without being started again.
    test::AnimationFrames::instance().release();
    ASSERT_TRUE(test::waitUntil([&] { return c.status() == Status::Dismissed; }));
}

// A clock that goes gives the frames back, so the next test's animations end.
TEST(AnimationFrames, AClockThatGoesGivesTheFramesBack) {
    {
        test::ManualClock clock;
        test::driveAnimations(clock);
        EXPECT_TRUE(test::AnimationFrames::instance().stepped());
    }
    EXPECT_FALSE(test::AnimationFrames::instance().stepped());
    AnimationController c(40);
    c.forward();
    ASSERT_TRUE(test::waitUntil([&] { return c.status() == Status::Completed; }));
}

// A chain of fades, each started when the last ends, and a timer on the clock
// between them all come out in one advance; a long advance takes few frames.
TEST(AnimationFrames, OneAdvanceRunsAChainOfFadesAndTheClocksTimers) {
    test::ManualClock clock;
    test::driveAnimations(clock);
    AnimationController first(100);
    AnimationController second(100);
    QObject::connect(&first, &AnimationController::statusChanged, &second, [&](Status s) {
        if (s == Status::Completed) clock.callLater(50, [&] { second.forward(); });
    });
    first.forward();
    // The chain needs 100 + 50 + 100 = 250 ms, so 400 covers it only if the timer and the second
    // fade, both set up during the advance, are played within it.
    clock.advance(400);
    EXPECT_EQ(first.status(), Status::Completed);
    EXPECT_EQ(second.status(), Status::Completed);

    AnimationController spinner(100);
    spinner.repeat();
    // The spinner never ends, so it is running through the whole day. However few frames that
    // takes, the frame time must still move by exactly 86,400,000 ms.
    const qint64 before = test::AnimationFrames::instance().now();
    clock.advance(24 * 3600 * 1000);
    EXPECT_EQ(test::AnimationFrames::instance().now() - before, 24 * 3600 * 1000);
    EXPECT_TRUE(spinner.isAnimating());
    spinner.stop();
}

// The animations step at once where a test would wait for them.
TEST(AnimationFrames, StepAnimationsEndsAFadeWithoutWaitingAndGivesTheFramesBack) {
    AnimationController c(1000);
    QElapsedTimer real;
    real.start();
    c.forward();
    test::stepAnimations(std::chrono::milliseconds(1000));
    EXPECT_EQ(c.status(), Status::Completed);
    // Waiting out the fade would take at least 1000 ms of real time, so staying under 900 proves
    // it was stepped.
    EXPECT_LT(real.elapsed(), 900);
    EXPECT_FALSE(test::AnimationFrames::instance().stepped());
}

}  // namespace
}  // namespace quillory
