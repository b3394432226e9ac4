/*
 * Drives the focus screens through a Navigator window and checks them against the state of the
 * shared FocusProvider. Most tests create a timer, push a page, let started work settle and then
 * step the manual clock, so waits counted on that clock take no real time. The provider's state
 * reaches the pages through its signals and its ticker, which runs only while a page on show owns
 * it. Painting, confetti and the cheer's show run on real time instead, so tests of those poll
 * with waitUntil. Animation curves and ring sizes are checked as plain functions without a window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTime>

#include "app/features/focus/focus_provider_access.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_engine.h"
#include "features/focus/ui/focus_calm_ring.h"
#include "features/focus/ui/focus_celebration.h"
#include "features/focus/ui/focus_clock_text.h"
#include "features/focus/ui/focus_permission_dialog.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_ticker.h"
#include "features/focus/ui/focus_timer_face.h"
#include "features/focus/ui/focus_top_bar_timer.h"
#include "features/focus/ui/minimal/pomodoro_minimal.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "support/app_test.h"
#include "support/focus_ui_test.h"
#include "support/manual_clock.h"
#include "ui/animation_controller.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

class FocusScreensTest : public FocusUiTest {
protected:
    // Returns a snapshot taken at creation. Its id stays good, but a later state has to be read
    // again through timerById. The default of 1500 s is what the clocks below show as "25:00".
    FocusTimer create(FocusKind kind = FocusKind::pomodoro, bool start = true, qint64 focusSeconds = 1500) {
        FocusNewTimer options;
        options.kind = kind;
        options.settings.focusSeconds = focusSeconds;
        options.start = start;
        return *await(focus->createTimer(QStringLiteral("Study"), options));
    }
    // Hides the base's window and fixes its second argument to false. A test that needs true has
    // to call FocusUiTest::window by its full name, as the permission test does.
    Navigator &window(QSize size = {1100, 780}) { return FocusUiTest::window(size, false); }
    void settle() { settleStartedWork(std::chrono::milliseconds(200)); }
};

// ---- Hooks ------------------------------------------------------------------------

TEST_F(FocusScreensTest, TheScreenOpensWhatItsContextsHooksGive) {
    // This context's week card is a stand-in; a context made after it keeps
    // the app's own.
    context().focusScreenHooks().weekCard = [](FocusModule &, QWidget *parent) -> QWidget * {
        auto *card = new QLabel(QStringLiteral("stand-in"), parent);
        card->setObjectName(QStringLiteral("standInWeekCard"));
        return card;
    };
    Navigator &n = window();
    auto *screen = new FocusScreen(context());
    n.push(screen);
    settle();
    EXPECT_NE(screen->findChild<QLabel *>(QStringLiteral("standInWeekCard")), nullptr);

    AppContext other(clock());
    const FocusScreenHooks &appHooks = other.focusScreenHooks();
    ASSERT_TRUE(appHooks.weekCard && appHooks.editTimer && appHooks.goalBar && appHooks.askLabel);
    EXPECT_NE(appHooks.weekCard.target_type(), context().focusScreenHooks().weekCard.target_type());
}

// ---- Ticker ownership -------------------------------------------------------------

TEST_F(FocusScreensTest, TickerOwnersFollowWhatIsOnShow) {
    const FocusTimer t = create();
    Navigator &n = window();
    auto *screen = new FocusScreen(context());
    n.push(screen);
    settle();
    // The wide screen and its face both own the ticker; both count as screens.
    ASSERT_TRUE(screen->wide());
    ASSERT_NE(screen->face(), nullptr);
    EXPECT_EQ(FocusProviderTestAccess::tickerOwnerCount(*focus), 2);
    EXPECT_TRUE(focus->focusScreenVisible());
    EXPECT_TRUE(FocusProviderTestAccess::tickerArmed(*focus));

    // Another page over the screen detaches both.
    n.push(new QWidget);
    settle();
    // The timer is still running here. The ticker follows the pages on show and not the timer's
    // state, so it is disarmed as soon as its last owner detaches.
    EXPECT_EQ(FocusProviderTestAccess::tickerOwnerCount(*focus), 0);
    EXPECT_FALSE(focus->focusScreenVisible());
    EXPECT_FALSE(FocusProviderTestAccess::tickerArmed(*focus));
    n.pop();
    settle();
    EXPECT_EQ(FocusProviderTestAccess::tickerOwnerCount(*focus), 2);

    // Narrow: opening the timer pushes its face, which alone owns the ticker.
    n.resize(500, 780);
    settle();
    ASSERT_FALSE(screen->wide());
    EXPECT_EQ(FocusProviderTestAccess::tickerOwnerCount(*focus), 1);  // the face of the wide layout is gone
    screen->openTimer(t.timerUgid);
    settle();
    auto *faceScreen = qobject_cast<QWidget *>(n.currentRoute()->page());
    ASSERT_EQ(faceScreen->objectName(), "focusFaceScreen");
    EXPECT_EQ(FocusProviderTestAccess::tickerOwnerCount(*focus), 1);
    // The cast is unchecked and rests on the object name asserted above, which ends the test
    // before this line if another page is on top.
    EXPECT_TRUE(static_cast<FocusFaceScreen *>(faceScreen)->face()->ticker()->attached());
    EXPECT_FALSE(screen->ticker()->attached());
    EXPECT_TRUE(focus->focusScreenVisible());

    // The last screen goes: no focus screen is visible.
    n.pop();
    // The pop took off the face, and this takes off the list screen under it, which leaves the
    // navigator empty.
    n.removeRoute(n.currentRoute());
    settle();
    EXPECT_EQ(n.depth(), 0);
    EXPECT_EQ(FocusProviderTestAccess::tickerOwnerCount(*focus), 0);
    EXPECT_FALSE(focus->focusScreenVisible());
}

TEST_F(FocusScreensTest, ARunningTimerTicksOnTheSecondAndAnIdleScreenSleeps) {
    Navigator &n = window();
    const FocusTimer idle = create(FocusKind::pomodoro, false);
    auto *screen = new FocusScreen(context());
    n.push(screen);
    settle();
    int wakeUps = 0;
    // Counts how often anything arms the manual clock, which is how a needless wake-up shows
    // itself while no timer runs.
    clock().onArm([&](qint64) { ++wakeUps; });
    clock().advance(10'000);
    // A ticker going once a second would arm about ten times in these 10 s. The bound of five
    // catches that and still leaves room for a few one-off timers.
    EXPECT_LE(wakeUps, 5);
    EXPECT_FALSE(FocusProviderTestAccess::tickerArmed(*focus));
    ASSERT_EQ(screen->tiles().size(), 1);
    EXPECT_FALSE(screen->tiles()[0]->ring()->breathing());

    await(focus->toggle(idle.timerUgid));
    settle();
    ASSERT_TRUE(FocusProviderTestAccess::tickerArmed(*focus));
    // Asked again after each step: a rebuild of the list may replace a tile.
    const auto tile = [&]() -> FocusTimerTile * {
        const QList<FocusTimerTile *> tiles = screen->tiles();
        return tiles.size() == 1 ? tiles[0] : nullptr;
    };
    ASSERT_NE(tile(), nullptr);
    EXPECT_EQ(tile()->clock()->text(), "25:00");
    clock().advance(1000);
    // Ticks land on whole seconds of the clock, so every text that follows the ticker changes at
    // the same moment.
    EXPECT_EQ(focus->clock().value() % 1000, 0);
    ASSERT_NE(tile(), nullptr);
    EXPECT_EQ(tile()->clock()->text(), "24:59");
    clock().advance(60'000);
    ASSERT_NE(tile(), nullptr);
    // 1500 s less the 1 s and the 60 s stepped so far leaves 1439 s, which is 23:59.
    EXPECT_EQ(tile()->clock()->text(), "23:59");
    EXPECT_EQ(tile()->statusText(), "Focus · 1/4");
}

TEST_F(FocusScreensTest, APausedRingIsPaintedOnceAndABreathingOneRepaints) {
    auto *parent = new QWidget;
    std::unique_ptr<QWidget> owner(parent);
    auto *ring = new FocusCalmRing(200, parent);
    // Breathing takes three things together: this flag, a running state and motion not being
    // reduced. The test takes away the state first and the motion last, with the flag left on
    // throughout.
    ring->setBreathe(true);
    ring->setRing(FocusState::paused, Qt::red, Qt::gray);
    parent->show();
    settle();
    const int painted = ring->paintCount();
    EXPECT_GE(painted, 1);
    EXPECT_FALSE(ring->breathing());
    settleStartedWork(std::chrono::milliseconds(300));
    EXPECT_EQ(ring->paintCount(), painted);

    ring->setRing(FocusState::running, Qt::red, Qt::gray);
    EXPECT_TRUE(ring->breathing());
    // More than two further paints are asked for, because the change of state may cause a repaint
    // by itself and would prove no animation.
    EXPECT_TRUE(waitUntil([&] { return ring->paintCount() > painted + 2; }));
    ring->setRing(FocusState::paused, Qt::red, Qt::gray);
    EXPECT_FALSE(ring->breathing());
    MotionPrefs::setOverride(true);
    // The ring is set again after the override, so that it decides on breathing with reduced
    // motion in force.
    ring->setRing(FocusState::running, Qt::red, Qt::gray);
    EXPECT_FALSE(ring->breathing());
}

TEST(FocusCalmRingPainter, StrokeAndRadiusFollowTheSize) {
    const struct {
        qreal size, width, radius;
    } cases[] = {{12, 1.5, 1.5}, {250, 2.0, 119}, {500, 3.0, 241}, {9, 1.5, 0}};
    // The expected radii fit half the size less three stroke widths: 250 gives 125 − 6 = 119 and
    // 500 gives 250 − 9 = 241. At size 9 that comes to 4.5 − 4.5 = 0, and the max keeps anything
    // smaller from going negative.
    for (const auto &c : cases) {
        const qreal w = FocusCalmRingPainter::strokeWidth(c.size);
        EXPECT_DOUBLE_EQ(w, c.width) << c.size;
        EXPECT_DOUBLE_EQ(std::max<qreal>(0, FocusCalmRingPainter::radius({c.size, c.size}, w)), c.radius) << c.size;
    }
    // A painter is still unless told otherwise and then has the middle strength 0.5, here with
    // breath at 0.3. A breathing one has strength 0 at breath 0 and full strength at 0.5, so
    // breath is a position in the cycle and not the strength itself.
    FocusCalmRingPainter still;
    still.breath = 0.3;
    EXPECT_DOUBLE_EQ(still.strength(), 0.5);
    FocusCalmRingPainter breathing = still;
    breathing.still = false;
    breathing.breath = 0.5;
    EXPECT_DOUBLE_EQ(breathing.strength(), 1.0);
    breathing.breath = 0;
    EXPECT_DOUBLE_EQ(breathing.strength(), 0.0);
}

// ---- The face -----------------------------------------------------------------------

class FocusFaceTest : public FocusScreensTest {
protected:
    // Puts a face for the timer on top of a fresh window and remembers it in the fixture, so tests
    // can go on using the member. The callback handed to the face only counts its calls.
    FocusTimerFace *showFace(const FocusTimer &t) {
        Navigator &n = window({900, 760});
        face = new FocusTimerFace(context(), t.timerUgid, [this] { ++gone; });
        n.push(face);
        settle();
        return face;
    }
    FocusTimerFace *face = nullptr;
    // Calls of the callback given to the face. One is expected when the face's own timer is
    // deleted, and none for later changes to other timers.
    int gone = 0;
};

TEST_F(FocusFaceTest, TheMinimalViewTakesOverAfterFiveQuietSeconds) {
    const FocusTimer t = create();
    showFace(t);
    EXPECT_FALSE(face->minimalShown());
    // Stops one millisecond short of the limit, so that the next single step proves the wait is
    // exactly 5 s.
    clock().advance(4'999);
    EXPECT_FALSE(face->minimalShown());
    clock().advance(1);
    EXPECT_TRUE(face->minimalShown());

    // A poke brings the face back and restarts the 5 s.
    face->poke();
    EXPECT_FALSE(face->minimalShown());
    clock().advance(3'000);
    face->poke();
    clock().advance(3'000);
    // This is 6 s after the first poke but only 3 s after the second. Had the second poke not
    // restarted the wait, the minimal view would have come up during the last step. The 2 s that
    // follow complete the new 5 s.
    EXPECT_FALSE(face->minimalShown());
    clock().advance(2'000);
    EXPECT_TRUE(face->minimalShown());

    // Pausing hides it at once; a paused face never shows it.
    await(focus->toggle(t.timerUgid));
    EXPECT_FALSE(face->minimalShown());
    // Hiding the view is not enough: a reveal left pending would bring it up over the paused face.
    // The poke below must not arm one either while the timer is paused.
    EXPECT_FALSE(face->revealPending());
    clock().advance(10'000);
    EXPECT_FALSE(face->minimalShown());
    face->poke();
    EXPECT_FALSE(face->revealPending());
}

TEST_F(FocusFaceTest, APermissionQuestionOverTheFaceTakesItsOwnClicksAndKeys) {
    const FocusTimer t = create();
    Navigator &n = FocusUiTest::window({900, 760}, true);
    face = new FocusTimerFace(context(), t.timerUgid, [this] { ++gone; });
    n.push(face);
    settle();
    for (const char *answer : {"permission-ask-no", "permission-ask-yes"}) {
        SCOPED_TRACE(answer);
        // Shared and not a plain local, because the detached coroutine holds its own copy and may
        // still write to it after a failed assertion has ended the test body.
        auto done = std::make_shared<bool>(false);
        // The lambda captures nothing and takes all it needs as parameters. Parameters are copied
        // into the coroutine's frame, while captures would stay in the closure object, which can
        // be gone when the coroutine resumes.
        auto ask = [](QWidget *over, AppContext *app, std::shared_ptr<bool> d) -> QCoro::Task<void> {
            co_await askFocusPermission(over, *app, FocusPermission::notifications);
            *d = true;
        };
        // Started without waiting for it, since it ends only when the question is answered, and
        // the answer is clicked further down.
        detach(ask(face, &context(), done), nullptr, "ask");
        QPushButton *button = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (button = n.findChild<QPushButton *>(QLatin1String(answer))) != nullptr; }));
        settle();
        // The face takes the focus while the question shows, as a face shown
        // late does; the question keeps the keys all the same.
        face->setFocus();
        settle();
        const bool minimal = face->minimalShown();
        const FocusState state = focus->timerById(t.timerUgid)->state;
        // Input goes to the window and not to the button, so that Qt itself decides which widget
        // receives it. A Space that reached the face would toggle the timer, and the state noted
        // above would no longer match.
        QTest::keyClick(n.windowHandle(), Qt::Key_Space);
        QTest::mouseClick(n.windowHandle(), Qt::LeftButton, {}, button->mapTo(&n, button->rect().center()));
        ASSERT_TRUE(waitUntil([&] { return *done; }));
        settle();
        EXPECT_EQ(focus->timerById(t.timerUgid)->state, state);
        EXPECT_EQ(face->minimalShown(), minimal);
    }
}

TEST_F(FocusFaceTest, SwipesMoveBetweenTheMinimalViews) {
    const FocusTimer t = create();
    showFace(t);
    clock().advance(5'000);
    ASSERT_TRUE(face->minimalShown());
    ASSERT_EQ(face->minimalView()->views().size(), 2);
    const struct {
        Qt::LayoutDirection direction;
        FocusMinimalView from;
        qreal distance, velocity;
        bool moves;
    } cases[] = {
        {Qt::LeftToRight, FocusMinimalView::hourglass, -60, 0, true},
        {Qt::LeftToRight, FocusMinimalView::hourglass, -40, -500, true},
        {Qt::LeftToRight, FocusMinimalView::hourglass, -40, -300, false},
        {Qt::LeftToRight, FocusMinimalView::hourglass, 60, 0, false},
        {Qt::RightToLeft, FocusMinimalView::timer, -60, 0, true},
        {Qt::RightToLeft, FocusMinimalView::hourglass, -60, 0, false},
    };
    // A swipe counts when it is long enough or fast enough: 60 at no speed moves, 40 moves at
    // speed 500 but not at 300. A negative distance goes forward from the hourglass to the timer
    // in left-to-right and backward in right-to-left, and a swipe past either end changes nothing.
    for (const auto &c : cases) {
        // The chosen view lives in a store reached through instance(), so it carries over from one
        // case to the next and has to be set before each swipe.
        await(FocusMinimalViewStore::instance().set(c.from));
        face->setLayoutDirection(c.direction);
        EXPECT_EQ(face->swipeEnded(c.distance, c.velocity), c.moves) << c.distance << " " << c.velocity;
        const FocusMinimalView expected =
            c.moves ? (c.from == FocusMinimalView::hourglass ? FocusMinimalView::timer : FocusMinimalView::hourglass)
                    : c.from;
        EXPECT_EQ(face->minimalView()->shownView(), expected);
    }
}

TEST_F(FocusFaceTest, TheFaceCountsDownAndSpaceToggles) {
    const FocusTimer t = create(FocusKind::countdown, false, 600);
    showFace(t);
    auto *clockText = face->findChild<FocusClockText *>("focusFaceClock");
    ASSERT_NE(clockText, nullptr);
    EXPECT_EQ(clockText->text(), "10:00");
    EXPECT_EQ(face->findChild<QLabel *>("focusFaceSubtitle")->text(), "10 min");
    auto *stop = face->findChild<QWidget *>("focus-stop-" + t.timerUgid);
    EXPECT_FALSE(stop->isEnabled());

    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Sent straight to the face, so the result does not depend on which widget or window has the
    // keyboard focus. sendEvent delivers at once and does not take ownership, which is why the
    // event can live on the stack.
    QCoreApplication::sendEvent(face, &space);
    settle();
    EXPECT_EQ(focus->timerById(t.timerUgid)->state, FocusState::running);
    EXPECT_TRUE(stop->isEnabled());
    clock().advance(61'000);
    // 600 s less 61 s leaves 539 s, which is 08:59.
    EXPECT_EQ(clockText->text(), "08:59");
    // The ring fits the window: min(0.78 W, 0.48 H, (H − 332) / 1.22) within 150..340.
    EXPECT_DOUBLE_EQ(FocusTimerFace::ringSizeFor({900, 700}, *focus->timerById(t.timerUgid)), (700.0 - 332) / 1.22);
    // At 900 × 700 the three limits are 702, 336 and about 301.6, so the last one decides. With no
    // height the smallest limit is negative, and the lower bound of 150 takes over.
    EXPECT_DOUBLE_EQ(FocusTimerFace::ringSizeFor({100, 0}, t), 150);

    await(focus->deleteTimer(t.timerUgid));
    settle();
    EXPECT_EQ(gone, 1);
    // Another change to the list of timers must not make the face report its deleted timer a
    // second time.
    await(focus->createTimer(QStringLiteral("Other")));
    settle();
    EXPECT_EQ(gone, 1);
}

// Builds a session by hand, without running or storing a round. The planned time is 1500 s
// whatever elapsed says, and the stars expected below follow the elapsed time.
FocusSession sessionOf(const FocusTimer &t, const char *id, FocusPhase phase, qint64 elapsed, bool completed = true,
                       FocusKind kind = FocusKind::pomodoro) {
    FocusSession s;
    s.sessionUgid = QString::fromLatin1(id);
    s.timerUgid = t.timerUgid;
    s.kind = kind;
    s.phase = phase;
    s.elapsedSeconds = elapsed;
    s.plannedSeconds = 1500;
    s.completed = completed;
    return s;
}

TEST_F(FocusFaceTest, CheersJoinWhatArrivesWithinEightyMilliseconds) {
    const FocusTimer t = create();
    showFace(t);
    FocusTimer other = t;
    // A copy that differs only in its id and is not known to the provider, which is enough for a
    // session the face has to ignore.
    other.timerUgid = QStringLiteral("timer-other");
    struct Case {
        const char *name;
        QList<FocusSession> sessions;
        QList<FocusGoalReached> goals;
        std::optional<FocusCelebration> cheer;
    };
    const char *a = "s-a", *b = "s-b", *c = "s-c", *d = "s-d", *e = "s-e", *f = "s-f", *g = "s-g";
    // A completed focus session earns one star for each full minute: 1500 s give 25, 600 s give 10
    // and 30 s give none. Two sessions of 1500 s therefore make 50, and one together with a goal
    // worth 15 makes 40. The id s-e is the only one filed twice, on purpose.
    const std::vector<Case> cases = {
        {"two rounds sum their stars",
         {sessionOf(t, a, FocusPhase::focus, 1500), sessionOf(t, b, FocusPhase::focus, 1500)},
         {},
         FocusCelebration{FocusCheer::round, 50}},
        {"a goal turns it into the goal cheer",
         {sessionOf(t, c, FocusPhase::focus, 1500)},
         {{"2026-12-15", 3600, QString(), 15}},
         FocusCelebration{FocusCheer::goal, 40}},
        {"a goal of another timer is ignored",
         {sessionOf(t, d, FocusPhase::focus, 600)},
         {{"2026-12-15", 3600, QStringLiteral("timer-other"), 15}},
         FocusCelebration{FocusCheer::round, 10}},
        {"the same session counts once",
         {sessionOf(t, e, FocusPhase::focus, 600), sessionOf(t, e, FocusPhase::focus, 600)},
         {},
         FocusCelebration{FocusCheer::round, 10}},
        {"a 30-second round cheers without stars",
         {sessionOf(t, f, FocusPhase::focus, 30)},
         {},
         FocusCelebration{FocusCheer::round, 0}},
        {"a stopped round, a break and another timer never cheer",
         {sessionOf(t, g, FocusPhase::focus, 600, false), sessionOf(t, "s-break", FocusPhase::shortBreak, 300),
          sessionOf(other, "s-other", FocusPhase::focus, 1500)},
         {},
         std::nullopt},
        {"a goal cheers without a session",
         {},
         {{"2026-12-15", 3600, QString(), 15}},
         FocusCelebration{FocusCheer::goal, 15}},
    };
    for (const Case &k : cases) {
        // A fresh face per case: a cheer stays on show for 1.9 s.
        auto *fresh = new FocusTimerFace(context(), t.timerUgid, {});
        nav->push(fresh);
        settle();
        // The provider's signals are emitted directly, which gives exact control over what arrives
        // and when, and leaves the timer itself untouched.
        for (const FocusSession &s : k.sessions) Q_EMIT focus->sessionFiled(s);
        clock().advance(40);
        for (const FocusGoalReached &goal : k.goals) Q_EMIT focus->goalReached(goal);
        // The 80 ms run from the first arrival. Sessions came 40 ms ago, so 40 more are enough. In
        // a case without sessions the goal has only just opened the wait, which then needs the
        // full 80.
        clock().advance(k.sessions.isEmpty() ? 80 : 40);
        EXPECT_EQ(fresh->celebration()->current(), k.cheer) << k.name;
        // No second cheer: the show is not started again.
        int replays = 0;
        if (AnimationController *show = fresh->celebration()->show())
            QObject::connect(show, &AnimationController::valueChanged, fresh, [&replays](qreal v) {
                // A show that starts again passes through 0, so a value of 0 after this point
                // means a second cheer.
                if (v == 0) ++replays;
            });
        clock().advance(200);
        EXPECT_EQ(replays, 0) << k.name;
        if (!k.cheer) EXPECT_FALSE(fresh->celebration()->current()) << k.name;
        nav->pop();
        settle();
    }
}

TEST_F(FocusFaceTest, ACompletedCycleCheersBig) {
    // With a single round before the long break, the first round already completes the cycle, so
    // it gives the cycle cheer and not the round one. Its 60 s are worth the one star expected
    // below.
    FocusNewTimer options;
    options.settings.roundsBeforeLongBreak = 1;
    options.settings.focusSeconds = 60;
    options.start = true;
    const FocusTimer t = *await(focus->createTimer(QStringLiteral("Cycle"), options));
    showFace(t);
    // The cheer's show runs on real time, and stepping the clock through the
    // round's end can outlast it on a loaded machine: note what comes on show.
    struct ChipWatch : QObject {
        FocusCelebrationOverlay *overlay = nullptr;
        std::optional<FocusCelebration> shown;
        bool eventFilter(QObject *, QEvent *e) override {
            // Keeps the first cheer only. It is read while the chip is being shown, so the overlay
            // must have set its current cheer before it shows the chip.
            if (e->type() == QEvent::Show && !shown) shown = overlay->current();
            return false;
        }
    } watch;
    // Set before the filter is installed, because eventFilter uses the pointer without checking
    // it.
    watch.overlay = face->celebration();
    face->celebration()->chip()->installEventFilter(&watch);
    // The focus round ends by itself and the long break begins.
    clock().advance(61'000);
    settle();
    ASSERT_EQ(focus->timerById(t.timerUgid)->phase, FocusPhase::longBreak);
    // The session is filed after its store write, which a loaded machine can
    // finish after the settle: step the clock until the cheer comes on.
    EXPECT_TRUE(waitUntil(
        [&] {
            // The face joins arrivals on the manual clock, so real waiting alone would never bring
            // the cheer on. Each poll moves that clock by 20 ms, while the limit of 20 s is real
            // time.
            clock().advance(20);
            return watch.shown.has_value();
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(watch.shown, (FocusCelebration{FocusCheer::cycle, 1}));
    face->celebration()->chip()->removeEventFilter(&watch);
}

// ---- Celebration ----------------------------------------------------------------

TEST_F(FocusScreensTest, CelebrationsPlayTheirConfettiAndChip) {
    QWidget host;
    host.resize(600, 700);
    auto *overlay = new FocusCelebrationOverlay(FocusPalette::make(false, false, "en"), &host);
    overlay->setGeometry(host.rect());
    host.show();

    overlay->play({FocusCheer::round, 0});
    FocusConfettiView *confetti = overlay->confetti();
    EXPECT_EQ(confetti->settings().particles, 8);
    EXPECT_EQ(confetti->emissionMs(), 350);
    EXPECT_EQ(confetti->liveParticles(), 8);
    EXPECT_TRUE(confetti->frameTimerActive());
    EXPECT_TRUE(overlay->chip()->liveLabel().isEmpty());
    EXPECT_EQ(overlay->chip()->objectName(), "focus-cheer-round");
    // Once the emission is over the particles fall out of sight, and the
    // frame timer stops with the last one.
    EXPECT_TRUE(waitUntil([&] { return !confetti->frameTimerActive(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(confetti->emitting());
    EXPECT_EQ(confetti->liveParticles(), 0);

    overlay->play({FocusCheer::goal, 3});
    // A second play reuses the same confetti view with new settings, so the pointer taken above
    // stays good.
    EXPECT_EQ(confetti->settings().particles, 20);
    EXPECT_EQ(confetti->emissionMs(), 900);
    EXPECT_EQ(confetti->settings().colors.first(), QColor("#FBBF24"));
    EXPECT_EQ(overlay->chip()->liveLabel(), "Today's goal: done!. 3 stars earned");
    EXPECT_EQ(overlay->current(), (FocusCelebration{FocusCheer::goal, 3}));
    EXPECT_EQ((FocusCelebration{FocusCheer::cycle, 2}).toString(), "FocusCelebration(cycle, +2)");

    // Clears the goal's particles and its frame timer first. Otherwise the checks below could not
    // tell leftovers from confetti started by the next cheer.
    confetti->stop();
    MotionPrefs::setOverride(true);
    overlay->play({FocusCheer::cycle, 1});
    EXPECT_EQ(confetti->liveParticles(), 0);
    EXPECT_FALSE(confetti->frameTimerActive());
    // With reduced motion there is no confetti, but the cheer still comes on and ends by itself.
    EXPECT_TRUE(waitUntil([&] { return !overlay->current(); }, std::chrono::seconds(10)));
    EXPECT_FALSE(overlay->chip()->isVisible());
}

TEST(FocusCelebrationMotion, TheChipFadesRisesAndGrows) {
    const struct {
        qreal v, opacity, scale;
    } cases[] = {{0, 0, 0.85}, {0.06, 0.5, 0.925}, {0.12, 1, 1}, {0.5, 1, 1}, {0.875, 0.5, 1}, {1, 0, 1}};
    // The chip comes in over the first 0.12 of the show: half-way, at 0.06, opacity is 0.5 and
    // scale 0.925, midway between 0.85 and 1. On the way out only the opacity falls, from full to
    // 0.5 at 0.875 and 0 at the end. With the flag true, scale stays at 1 and rise at 0.
    for (const auto &c : cases) {
        EXPECT_NEAR(FocusCelebrationOverlay::chipOpacity(c.v), c.opacity, 1e-9) << c.v;
        EXPECT_NEAR(FocusCelebrationOverlay::chipScale(c.v, false), c.scale, 1e-9) << c.v;
        EXPECT_EQ(FocusCelebrationOverlay::chipScale(c.v, true), 1);
        EXPECT_EQ(FocusCelebrationOverlay::chipRise(c.v, true), 0);
    }
    EXPECT_NEAR(FocusCelebrationOverlay::chipRise(1, false), 140, 1e-9);
}

// ---- The top-bar chip and the screen's main road ------------------------------------

TEST_F(FocusScreensTest, TheChipShowsTheFirstActiveTimerAndOpensTheScreen) {
    Navigator &n = window();
    auto *home = new QWidget;
    auto *chip = new FocusTopBarTimer(context(), home);
    n.push(home);
    settle();
    EXPECT_FALSE(chip->activeShown());
    EXPECT_EQ(chip->findChild<QWidget *>("focus-top-bar-idle")->toolTip(), "Focus");

    // Idle: the pill opens the focus screen with nothing selected.
    chip->open();
    settle();
    auto *screen = dynamic_cast<FocusScreen *>(n.currentRoute()->page());
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(chip->ticker()->attached());  // covered by the screen

    // Quick start: a fun pomodoro that runs at once and is selected.
    await(screen->quickStart());
    settle();
    ASSERT_EQ(focus->timers().size(), 1);
    const FocusTimer started = focus->timers().first();
    EXPECT_EQ(started.state, FocusState::running);
    EXPECT_TRUE(started.emoji.has_value());
    EXPECT_EQ(screen->selectedId(), started.timerUgid);
    EXPECT_EQ(screen->face()->objectName(), "face-" + started.timerUgid);

    n.pop();
    settle();
    EXPECT_TRUE(chip->activeShown());
    EXPECT_TRUE(chip->ticker()->attached());
    // Starts a second timer and pauses it, so the chip has a running and a paused one to choose
    // from.
    const FocusTimer paused = create(FocusKind::countdown, true);
    await(focus->pause(paused.timerUgid));
    settle();
    // Running timers come first; pausing the first moves the chip to the other.
    EXPECT_EQ(chip->clock()->text(), "25:00");
    chip->toggle();
    settle();
    EXPECT_EQ(focus->timerById(started.timerUgid)->state, FocusState::paused);
    // Both timers are paused now, and the stop still reaches the quick-started one. Once that is
    // idle, the countdown is the only active timer left, and the next stop brings back the idle
    // pill.
    chip->stop();
    settle();
    EXPECT_EQ(focus->timerById(started.timerUgid)->state, FocusState::idle);
    EXPECT_TRUE(chip->activeShown());  // the paused countdown
    EXPECT_EQ(chip->clock()->text(), "25:00");
    chip->stop();
    settle();
    EXPECT_FALSE(chip->activeShown());
}

// The chip's zones are reached by Tab and act on Enter, Return or Space as
// a tap on them does: the idle pill and the clock open the screen, the two
// buttons pause or resume and stop.
TEST_F(FocusScreensTest, TheKeyboardReachesEachZoneOfTheChipAndActivatesIt) {
    Navigator &n = window();
    n.window()->activateWindow();
    // Qt reports a focus widget only for the active window, so without this wait the focus checks
    // below could fail by chance.
    ASSERT_TRUE(QTest::qWaitForWindowActive(n.window()));
    auto *home = new QWidget;
    auto *chip = new FocusTopBarTimer(context(), home);
    chip->setGeometry(10, 10, 240, 44);
    n.push(home);
    settle();
    // Looks the zone up by name on each use, so no pointer is kept across a change between the
    // idle and the active chip.
    const auto zone = [&](const char *name) { return chip->findChild<QWidget *>(QString::fromLatin1(name)); };
    // Idle: one zone, the pill.
    home->setFocus();
    QTest::keyClick(home, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), zone("focus-top-bar-idle"));
    QTest::keyClick(zone("focus-top-bar-idle"), Qt::Key_Space);
    settle();
    auto *screen = dynamic_cast<FocusScreen *>(n.currentRoute()->page());
    ASSERT_NE(screen, nullptr) << "the idle pill opens the screen";
    await(screen->quickStart());
    const QString id = focus->timers().first().timerUgid;
    n.pop();
    settle();
    ASSERT_TRUE(chip->activeShown());

    // Running: clock, pause or resume, stop, in that order.
    home->setFocus();
    QTest::keyClick(home, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), zone("focus-top-bar-clock"));
    QTest::keyClick(zone("focus-top-bar-clock"), Qt::Key_Return);
    settle();
    auto *opened = dynamic_cast<FocusScreen *>(n.currentRoute()->page());
    ASSERT_NE(opened, nullptr) << "the clock opens the screen";
    EXPECT_EQ(opened->selectedId(), id);
    n.pop();
    settle();
    zone("focus-top-bar-clock")->setFocus();
    QTest::keyClick(zone("focus-top-bar-clock"), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), zone("focusTopBarToggle"));
    QTest::keyClick(zone("focusTopBarToggle"), Qt::Key_Return);
    settle();
    EXPECT_EQ(focus->timerById(id)->state, FocusState::paused);
    // The keypad's Enter is a different key code from Return and needs its own check. The timer
    // was just paused, so this press resumes it.
    QTest::keyClick(zone("focusTopBarToggle"), Qt::Key_Enter, Qt::KeypadModifier);
    settle();
    EXPECT_EQ(focus->timerById(id)->state, FocusState::running);
    QTest::keyClick(zone("focusTopBarToggle"), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), zone("focusTopBarStop"));
    QTest::keyClick(zone("focusTopBarStop"), Qt::Key_Space);
    settle();
    EXPECT_EQ(focus->timerById(id)->state, FocusState::idle);
}

// A tap on a tile's play button starts or pauses its timer and nothing
// else: the tile's long press (which opens the editor) is not started by it.
TEST_F(FocusScreensTest, ATapOnATilesPlayButtonTogglesItsTimerAndOpensNoEditor) {
    int edits = 0;
    // Takes the place of the app's editor and only counts how often it is asked for. Returning
    // false ends the request without a dialog.
    context().focusScreenHooks().editTimer = [&edits](QWidget *, FocusModule &,
                                                      std::optional<FocusTimer>) -> QCoro::Task<bool> {
        ++edits;
        co_return false;
    };
    const FocusTimer t = create(FocusKind::pomodoro, false);
    Navigator &n = window();
    auto *screen = new FocusScreen(context());
    n.push(screen);
    settle();
    ASSERT_EQ(screen->tiles().size(), 1);
    auto *play = screen->tiles().first()->findChild<QWidget *>(QStringLiteral("focusPlayButton"));
    ASSERT_NE(play, nullptr);
    // The idle timer is started by the first click and paused by the second, so one loop covers
    // both directions of the button.
    for (const FocusState expected : {FocusState::running, FocusState::paused}) {
        QTest::mouseClick(play, Qt::LeftButton, {}, play->rect().center());
        // Past the long press's half second.
        test::waitUntil([] { return false; }, std::chrono::milliseconds(700));
        EXPECT_EQ(focus->timerById(t.timerUgid)->state, expected);
        EXPECT_EQ(edits, 0);
    }
}

TEST_F(FocusScreensTest, WideAndNarrowLayoutsAndTheSelection) {
    const struct {
        QSizeF size;
        bool wide;
    } sizes[] = {{{1000, 560}, false}, {{900, 700}, true}, {{620, 900}, false}, {{1100, 780}, true}};
    // Both sides count: 1000 × 560 is too low and 620 × 900 too narrow, while 900 × 700 is wide
    // enough in both.
    for (const auto &s : sizes) EXPECT_EQ(FocusScreen::isWideSize(s.size), s.wide) << s.size.width();

    const FocusTimer first = create(FocusKind::pomodoro, false);
    const FocusTimer second = create(FocusKind::countdown, true);
    Navigator &n = window();
    // Wide: the id only preselects.
    openFocusScreen(&n, context(), first.timerUgid);
    settle();
    EXPECT_EQ(n.depth(), 1);
    auto *screen = static_cast<FocusScreen *>(n.currentRoute()->page());
    // The second timer is the running one, so this shows that an id passed in wins over the
    // running timer.
    EXPECT_EQ(screen->selectedId(), first.timerUgid);
    n.removeRoute(n.currentRoute());
    settle();

    // Nothing chosen: the running one; once it is deleted, the first.
    openFocusScreen(&n, context());
    settle();
    screen = static_cast<FocusScreen *>(n.currentRoute()->page());
    EXPECT_EQ(screen->selectedId(), second.timerUgid);
    await(focus->deleteTimer(second.timerUgid));
    settle();
    // The selected timer was deleted while the screen was open, so both the selection and the face
    // beside the list have to move to the one that is left.
    EXPECT_EQ(screen->selectedId(), first.timerUgid);
    EXPECT_EQ(screen->face()->timerUgid(), first.timerUgid);
    n.removeRoute(n.currentRoute());
    settle();

    // Narrow with an id: the list, then the face.
    n.resize(500, 800);
    // The window is made narrow before the call, since the size at opening decides whether the id
    // only selects or also pushes the face.
    openFocusScreen(&n, context(), first.timerUgid);
    settle();
    EXPECT_EQ(n.depth(), 2);
    EXPECT_EQ(n.currentRoute()->page()->objectName(), "focusFaceScreen");
    // The face closes itself when its timer is deleted.
    await(focus->deleteTimer(first.timerUgid));
    settle();
    // Only the face's page went. The list under it stays open, though it has no timers left.
    EXPECT_EQ(n.depth(), 1);
}

}  // namespace
}  // namespace quillory::test
