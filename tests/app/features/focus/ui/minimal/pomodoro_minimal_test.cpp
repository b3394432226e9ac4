/*
 * Drives the controller behind a pomodoro's minimal view through focus, break, pause, swipe and
 * dispose, and checks its layer values, glass frames and decoration pace. The fixture owns what
 * the controller depends on: a manual clock, hand-stepped frames, an idle gate and a flag that
 * says whether the art is there. A test switches the minimal flag on, creates a timer, builds a
 * controller on it and then lets simulated time pass, which moves clock, frames and focus clock
 * together. The default view and the app lifecycle are process-wide, so they are put back around
 * each test.
 */
#include "features/focus/ui/minimal/pomodoro_minimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_engine.h"
#include "features/focus/ui/minimal/hourglass_art.h"
#include "services/preferences.h"
#include "support/focus_ui_test.h"
#include "support/manual_clock.h"
#include "support/manual_frames.h"
#include "ui/animation_controller.h"
#include "utils/app_lifecycle.h"
#include "utils/idle_gate.h"

namespace quillory::test {
namespace {

// A controller on the manual clock, hand-moved frames and its own idle gate.
class PomodoroMinimalTest : public FocusUiTest {
protected:
    // The stored default view and the lifecycle state outlive a single test, so both are reset
    // before anything reads them. The gate takes the manual clock from the base fixture, which
    // therefore has to be set up first.
    void SetUp() override {
        FocusUiTest::SetUp();
        FocusMinimalViewStore::instance().onLogout();
        AppLifecycle::instance().moveTo(AppLifecycleState::Resumed);
        idle = std::make_unique<IdleGate>(std::chrono::seconds(5), nullptr, clock());
        frames = std::make_unique<ManualFrames>();
    }
    // The controller goes first, because its seams refer to the idle gate and call into the
    // frames. Only then are those two released and the shared singletons restored.
    void TearDown() override {
        controller.reset();
        frames.reset();
        idle.reset();
        AppLifecycle::instance().moveTo(AppLifecycleState::Resumed);
        FocusMinimalViewStore::instance().onLogout();
        FocusUiTest::TearDown();
    }

    // With a view given, the timer is read again from the provider after the change, since the
    // copy returned by the creation was taken before the view was set.
    FocusTimer create(FocusKind kind = FocusKind::pomodoro, bool start = true,
                      std::optional<QString> view = std::nullopt) {
        FocusNewTimer options;
        options.kind = kind;
        options.settings.focusSeconds = 1500;
        options.start = start;
        FocusTimer t = *await(focus->createTimer(QStringLiteral("Study"), options));
        if (view) {
            await(focus->setTimerMinimalView(t.timerUgid, view));
            t = *focus->timerById(t.timerUgid);
        }
        return t;
    }

    // Replaces the controller held by the fixture, so a reference from an earlier call dangles
    // afterwards. The new controller is built before the old one is destroyed, so for a moment
    // both exist. The art callback reads the flag at each call instead of capturing its value.
    PomodoroMinimalController &make(const FocusTimer &t) {
        MinimalSeams seams{clock(),
                           *idle,
                           AppLifecycle::instance(),
                           FocusMinimalViewStore::instance(),
                           [this] { return frames->us(); },
                           [this] { return art; }};
        controller = std::make_unique<PomodoroMinimalController>(*focus, minimal, t.timerUgid, seams);
        return *controller;
    }

    // Moves the animations, the clock and the focus clock on together, one
    // 16 ms frame at a time; the focus clock ticks on whole seconds.
    void play(qint64 ms) {
        // Time moves in whole frames, so a length that is no multiple of 16 is rounded up: 100 ms
        // takes 7 steps and really lasts 112 ms, 1000 ms takes 63 steps and lasts 1008 ms.
        for (qint64 done = 0; done < ms; done += 16) {
            clock().advance(16);
            frames->step(16);
            // Runs after the frame step, so a frame that lands on a new second is still computed
            // with the old focus-clock value. A tick from 1999 to 2015 ms sets the focus clock to
            // 2000.
            if (clock().nowMs() / 1000 != focus->clock().value() / 1000)
                focus->clock().setValue(clock().nowMs() / 1000 * 1000);
        }
    }

    BoolNotifier minimal;
    bool art = true;
    std::unique_ptr<IdleGate> idle;
    std::unique_ptr<ManualFrames> frames;
    std::unique_ptr<PomodoroMinimalController> controller;
};

// These kinds have no minimal view even with the flag on: the digits stay fully visible, every
// other layer stays at 0 and neither frames nor decoration run.
TEST_F(PomodoroMinimalTest, CountdownsAndStopwatchesAreNeverActive) {
    for (const FocusKind kind : {FocusKind::countdown, FocusKind::stopwatch}) {
        SCOPED_TRACE(int(kind));
        minimal.setValue(true);
        auto &c = make(create(kind));
        play(800);
        EXPECT_FALSE(c.active());
        EXPECT_EQ(c.backdrop()->value(), 0);
        EXPECT_EQ(c.hourglass()->value(), 0);
        EXPECT_EQ(c.ring()->value(), 0);
        EXPECT_EQ(c.dots()->value(), 0);
        EXPECT_EQ(c.digits()->value(), 1);
        EXPECT_FALSE(c.swipe(true));
        EXPECT_FALSE(c.swipe(false));
        EXPECT_FALSE(c.framesRunning());
        EXPECT_EQ(c.decoPeriodMs(), 0);
        minimal.setValue(false);
    }
}

TEST_F(PomodoroMinimalTest, TheFirstStreamLooksEstablishedAndTheClockStartsAtAThousandSeconds) {
    minimal.setValue(true);
    auto &c = make(create());
    const HgFrame f = c.hourglassFrame();
    EXPECT_EQ(f.tMs, 1'000'000);
    EXPECT_TRUE(f.flowing);
    // The stream is dated 30 s before the first frame, so it is already at full length when first
    // drawn instead of just beginning to fall.
    EXPECT_EQ(f.flowStartMs, 1'000'000 - 30'000);
    // An infinite stop time means that no end of the stream is known yet.
    EXPECT_TRUE(std::isinf(f.flowStopMs));
    EXPECT_FALSE(f.flip.has_value());
    EXPECT_TRUE(c.framesRunning());
    play(1000);
    // The local clock ran with the frames.
    EXPECT_NEAR(c.hourglassFrame().tMs, 1'001'000, 20);
    // A focus-clock tick only moves the interpolation's base; the next frame
    // brings the sand to the engine's progress at that time.
    play(16);
    // The extra frame above matters here: after a tick the shown progress is brought up to date
    // only by the next frame, and the tolerance leaves no room for a stale one.
    EXPECT_NEAR(c.hourglassFrame().progress, FocusEngine::progress(*c.timer(), c.nowMs()), 1e-9);
    EXPECT_GT(c.hourglassFrame().progress, 0);
}

TEST_F(PomodoroMinimalTest, ABreakShowsTheTimerViewOnly) {
    minimal.setValue(true);
    const FocusTimer t = create();
    auto &c = make(t);
    play(700);
    ASSERT_EQ(c.dots()->value(), 1);
    EXPECT_EQ(c.pageDots(), (MinimalPageDots{2, 0}));
    EXPECT_EQ(c.shownView(), FocusMinimalView::hourglass);

    // Skipping the focus phase puts the timer into a break. The chosen view stays the hourglass,
    // while the view actually shown falls back to the timer.
    await(focus->skip(t.timerUgid));
    ASSERT_NE(c.timer()->phase, FocusPhase::focus);
    play(1500);
    EXPECT_EQ(c.views(), QList<FocusMinimalView>{FocusMinimalView::timer});
    EXPECT_EQ(c.chosenView(), FocusMinimalView::hourglass);
    EXPECT_EQ(c.shownView(), FocusMinimalView::timer);
    EXPECT_EQ(c.dots()->value(), 0);
    EXPECT_EQ(c.pageDots(), (MinimalPageDots{2, 0}));  // kept while the dots hide
    EXPECT_FALSE(c.swipe(true));
    EXPECT_FALSE(c.swipe(false));
    EXPECT_EQ(c.hourglassFrame().progress, 1);
    EXPECT_EQ(c.breakMix()->value(), 1);
    EXPECT_EQ(c.hourglass()->value(), 0);
    EXPECT_EQ(c.digits()->value(), 1);
    EXPECT_EQ(c.ring()->value(), 1);
}

TEST_F(PomodoroMinimalTest, ANewFocusRoundWaitsForTheFadeInThenFlipsAndStreams) {
    minimal.setValue(true);
    const FocusTimer t = create();
    auto &c = make(t);
    play(700);
    await(focus->skip(t.timerUgid));
    play(1500);
    ASSERT_EQ(c.hourglass()->value(), 0);
    await(focus->skip(t.timerUgid));
    // The skip may leave the new round waiting instead of running, and the glass needs a running
    // focus phase, so it is started by hand in that case.
    if (focus->timerById(t.timerUgid)->state != FocusState::running) await(focus->start(t.timerUgid));
    ASSERT_EQ(c.timer()->phase, FocusPhase::focus);

    // Fading in: the sand waits upside down, nothing flows.
    play(300);
    EXPECT_GT(c.hourglass()->value(), 0);
    EXPECT_LT(c.hourglass()->value(), 1);
    EXPECT_EQ(c.hourglassFrame().progress, 1);
    EXPECT_FALSE(c.hourglassFrame().flip.has_value());
    EXPECT_FALSE(c.hourglassFrame().flowing);

    // Faded in: the glass turns over 2.4 s, eased.
    while (c.hourglass()->value() < 1) play(16);
    // The flip begins on a frame after the fade has ended, so one more frame is played before it
    // is looked for.
    play(16);
    ASSERT_TRUE(c.hourglassFrame().flip.has_value());
    // The flip is already one frame old at this point, so its start is taken as 16 ms before the
    // current frame time.
    const double flipStartMs = c.hourglassFrame().tMs - 16;
    play(1200);
    // Around 1216 of 2400 ms have passed, close to the middle of the turn, where the eased value
    // is about a half.
    EXPECT_NEAR(*c.hourglassFrame().flip, 0.5, 0.05);
    EXPECT_EQ(c.hourglassFrame().progress, 1);
    EXPECT_TRUE(c.framesRunning());
    while (c.hourglassFrame().flip) play(16);

    // Then the stream starts at once and the sand follows the engine again.
    const HgFrame after = c.hourglassFrame();
    EXPECT_TRUE(after.flowing);
    EXPECT_EQ(after.flowStartMs, after.tMs);
    EXPECT_NEAR(after.tMs - flipStartMs, 2400, 40);
    EXPECT_LT(after.progress, 0.01);
}

TEST_F(PomodoroMinimalTest, WithoutAnimationsNothingTicksAndTheGlassIsRedrawnOncePerSecond) {
    minimal.setValue(true);
    const FocusTimer t = create();
    auto &c = make(t);
    // The second argument turns animations off and the third says that the view is enabled, as the
    // pacing cases below pass them.
    c.setEnvironment(false, true, true);
    // Every layer is at its target at once.
    EXPECT_EQ(c.backdrop()->value(), 1);
    EXPECT_EQ(c.hourglass()->value(), 1);
    EXPECT_EQ(c.digits()->value(), 0);
    EXPECT_FALSE(c.framesRunning());
    EXPECT_EQ(c.decoPeriodMs(), 0);

    // The art's load, which ends with a repaint of its own, is done first.
    ASSERT_TRUE(waitUntil([] { return !HourglassArt::loading(); }, std::chrono::seconds(30)));
    int repaints = 0;
    QObject::connect(&c, &PomodoroMinimalController::hourglassRepaint, [&] { ++repaints; });
    play(3000);
    // 3000 ms is 188 steps or 3008 ms, which crosses three whole seconds, and each focus-clock
    // tick brings one repaint.
    EXPECT_EQ(repaints, 3);
    EXPECT_FALSE(c.framesRunning());
    EXPECT_EQ(c.decoPeriodMs(), 0);

    // A new round never flips.
    await(focus->skip(t.timerUgid));
    // Two skips lead from focus through the break into the next focus round, the change that makes
    // the glass flip when animations are on.
    await(focus->skip(t.timerUgid));
    if (focus->timerById(t.timerUgid)->state != FocusState::running) await(focus->start(t.timerUgid));
    play(100);
    EXPECT_FALSE(c.hourglassFrame().flip.has_value());
    EXPECT_TRUE(c.hourglassFrame().flowing);

    // The controller holds no timer of its own on the clock: letting it go
    // cancels none (the focus controller's own timers come and go apart).
    const int pending = clock().pendingTimers();
    c.dispose();
    EXPECT_EQ(clock().pendingTimers(), pending) << "no decoration timer";
}

TEST_F(PomodoroMinimalTest, PacingFollowsWhatMovesAndWhatShows) {
    const struct {
        const char *name;
        FocusMinimalView view;
        bool running, userIdle, hidden, enabled, reduced;
        bool frames;
        int decoMs;
    } cases[] = {
        {"sand flows", FocusMinimalView::hourglass, true, false, false, true, false, true, 0},
        {"timer view, user active", FocusMinimalView::timer, true, false, false, true, false, false, 33},
        {"timer view, user idle", FocusMinimalView::timer, true, true, false, true, false, false, 66},
        {"paused hourglass at rest", FocusMinimalView::hourglass, false, false, false, true, false, false, 33},
        {"window hidden", FocusMinimalView::hourglass, true, false, true, true, false, false, 0},
        {"route covered", FocusMinimalView::hourglass, true, false, false, false, false, false, 0},
        {"animations off", FocusMinimalView::timer, true, false, false, true, true, false, 0},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        // The created timer has no view of its own, so this default decides which view the
        // controller shows.
        await(FocusMinimalViewStore::instance().set(k.view));
        minimal.setValue(true);
        const FocusTimer t = create();
        auto &c = make(t);
        c.setEnvironment(false, k.reduced, k.enabled);
        if (!k.running) {
            await(focus->pause(t.timerUgid));
            // The frames go on after a pause until the falling sand has settled, so the resting
            // pace can be seen only after this time.
            play(4100);  // the last grains land
        }
        if (k.userIdle) {
            // The gate closes after the first whole check window without
            // input: 5 to 10 s after the last one.
            idle->poke();
            // Only the clock moves here, without frames, which is enough for the gate to close.
            clock().advance(10'000);
            ASSERT_FALSE(idle->active());
        }
        if (k.hidden) AppLifecycle::instance().moveTo(AppLifecycleState::Hidden);
        play(100);
        EXPECT_EQ(c.framesRunning(), k.frames);
        EXPECT_EQ(c.decoPeriodMs(), k.decoMs);
        if (k.decoMs) {
            const double before = c.decoClock();
            // The 8 ms on top make sure that three periods fit into whole frames: 33 * 3 + 8 = 107
            // ms becomes 112 ms, above the 99 ms asked for, and 206 ms becomes 208 ms, above 198
            // ms.
            play(k.decoMs * 3 + 8);
            EXPECT_GE(c.decoClock() - before, k.decoMs * 3 / 1000.0 - 1e-9);
        }
        // The controller is dropped before the lifecycle, the gate and the flag are put back, so
        // it does not react to the reset and the next case starts from a clean state.
        controller.reset();
        AppLifecycle::instance().moveTo(AppLifecycleState::Resumed);
        idle->poke();
        minimal.setValue(false);
    }
}

TEST_F(PomodoroMinimalTest, AtRestNothingIsLeftRunning) {
    minimal.setValue(true);
    const FocusTimer t = create();
    auto &c = make(t);
    play(700);
    await(focus->pause(t.timerUgid));
    // Leaving the minimal view while paused has to end the decoration as well, which would
    // otherwise go on at a paused hourglass.
    minimal.setValue(false);
    play(5000);
    EXPECT_EQ(c.backdrop()->value(), 0);
    EXPECT_FALSE(c.framesRunning());
    EXPECT_EQ(c.decoPeriodMs(), 0);
}

TEST_F(PomodoroMinimalTest, ChoosingWritesToTheTimerWhenItHasItsOwnView) {
    minimal.setValue(true);
    // Without a view of its own the choice becomes the default.
    const FocusTimer plain = create();
    auto &c = make(plain);
    // True moves on from the hourglass to the timer view and false moves back. At either end the
    // swipe is refused and returns false.
    EXPECT_TRUE(c.swipe(true));
    settleStartedWork();
    EXPECT_EQ(FocusMinimalViewStore::instance().view(), FocusMinimalView::timer);
    EXPECT_EQ(preferences().getString(FocusMinimalViewStore::kKey), "timer");
    EXPECT_FALSE(focus->timerById(plain.timerUgid)->minimalView.has_value());
    EXPECT_FALSE(c.swipe(true)) << "the last view";
    EXPECT_EQ(c.shownView(), FocusMinimalView::timer);

    // With one, the timer keeps the choice and the default stays.
    const FocusTimer own = create(FocusKind::pomodoro, true, QStringLiteral("timer"));
    // This destroys the controller behind the first reference, which must not be used from here
    // on.
    auto &d = make(own);
    EXPECT_EQ(d.chosenView(), FocusMinimalView::timer);
    EXPECT_TRUE(d.swipe(false));
    settleStartedWork();
    EXPECT_EQ(focus->timerById(own.timerUgid)->minimalView, QStringLiteral("hourglass"));
    EXPECT_EQ(d.chosenView(), FocusMinimalView::hourglass);
    EXPECT_EQ(d.pageDots(), (MinimalPageDots{2, 0}));
    // Still the default written by the first half of the test, so the swipe on this timer did not
    // reach the store.
    EXPECT_EQ(FocusMinimalViewStore::instance().view(), FocusMinimalView::timer);

    // Choosing what is chosen, or after dispose, writes nothing.
    const FocusTimer before = *focus->timerById(own.timerUgid);
    d.choose(FocusMinimalView::hourglass);
    d.dispose();
    d.dispose();
    d.choose(FocusMinimalView::timer);
    EXPECT_FALSE(d.swipe(true));
    settleStartedWork();
    // Compares the whole timer, so a write to any field covered by its equality would show, not
    // just one to the view.
    EXPECT_EQ(*focus->timerById(own.timerUgid), before);
}

// The holder count is shared by the process, so it is compared with its value before the
// controller existed. A second dispose must not release the art twice.
TEST_F(PomodoroMinimalTest, TheArtIsHeldOnceForTheControllersLife) {
    const int before = HourglassArt::holders();
    minimal.setValue(true);
    auto &c = make(create());
    EXPECT_EQ(HourglassArt::holders(), before + 1);
    c.choose(FocusMinimalView::timer);
    settleStartedWork();
    EXPECT_EQ(HourglassArt::holders(), before + 1);
    c.dispose();
    EXPECT_EQ(HourglassArt::holders(), before);
    c.dispose();
    EXPECT_EQ(HourglassArt::holders(), before);
}

TEST_F(PomodoroMinimalTest, WithoutArtTheHourglassViewKeepsDigitsAndRing) {
    // Set before the controller is built, so it never sees the art as ready.
    art = false;
    minimal.setValue(true);
    auto &c = make(create());
    play(800);
    EXPECT_TRUE(c.showsHourglass());
    EXPECT_EQ(c.hourglass()->value(), 0);
    EXPECT_EQ(c.digits()->value(), 1);
    EXPECT_EQ(c.ring()->value(), 1);
    EXPECT_FALSE(c.framesRunning());
    // The hourglass is still the chosen view, but with no sand to draw the decoration runs at the
    // pace of the timer view with an active user.
    EXPECT_EQ(c.decoPeriodMs(), 33);
}

}  // namespace
}  // namespace quillory::test
