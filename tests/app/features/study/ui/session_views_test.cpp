// The session's views on their own: the swipe card's rules and gesture
// under synthetic, time-stamped pointer events, the star's flight, the
// jelly button, the answer panel's rules and the toolbar's pieces.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <numbers>

#include "app/features/study/ui/study_ui_access.h"
#include "features/study/ui/failed_counter_badge.h"
#include "features/study/ui/flying_star_widget.h"
#include "features/study/ui/panel_drag_handler.h"
#include "features/study/ui/paper_lines_painter.h"
#include "features/study/ui/study_view_builder.h"
#include "features/study/ui/swipe_card.h"
#include "features/study/ui/test_view_builder.h"
#include "features/study/ui/toolbar_builder.h"
#include "l10n/texts/shared_texts.h"
#include "support/app_test.h"
#include "ui/motion_prefs.h"

namespace quillory::test {
namespace {

TEST(SwipeCardRules, ThresholdDecisionRubberBandAndFlyOut) {
    // The expected values fit a quarter of the width kept between 80 and 160: 200 gives 50, raised
    // to 80; 480 gives 120; 1000 gives 250, lowered to 160.
    EXPECT_EQ(SwipeCard::commitThreshold(200), 80);
    EXPECT_EQ(SwipeCard::commitThreshold(300), 80);
    EXPECT_EQ(SwipeCard::commitThreshold(1000), 160);
    EXPECT_EQ(SwipeCard::commitThreshold(480), 120);

    // The release is judged by where the card is heading: the offset plus 0.15 times the velocity.
    // At width 300 the result must go beyond 80 on either side, so 30 with a velocity of 400 gives
    // 90 and commits right. No value means that the card snaps back.
    const struct {
        double width, velocity, offset;
        std::optional<bool> decision;
    } decisions[] = {
        {300, 0, 100, true},                                    // a slow release past the threshold
        {300, 0, 80, std::nullopt},                             // exactly at it: snap back
        {300, 0, -81, false},         {300, -1000, 30, false},  // a flick back past the centre: 30 - 150
        {300, 400, 30, true},                                   // a flick forward: 30 + 60
        {1000, 0, 160, std::nullopt},
    };
    for (const auto &d : decisions) {
        EXPECT_EQ(SwipeCard::decide(d.width, d.velocity, d.offset), d.decision)
            << d.width << " " << d.velocity << " " << d.offset;
    }

    EXPECT_EQ(SwipeCard::rubberBand(0), 0);
    // The band fits 80 * (1 - 1 / (raw * 0.55 / 80 + 1)). For 1000 the inner term is 6.875, so the
    // result is 80 * (1 - 1 / 7.875), about 69.84. It nears 80 but does not reach it, and the sign
    // of the pull is kept.
    EXPECT_NEAR(SwipeCard::rubberBand(1000), 69.84, 0.01);
    EXPECT_NEAR(SwipeCard::rubberBand(-1000), -69.84, 0.01);
    EXPECT_LT(SwipeCard::rubberBand(1e9), 80);
    EXPECT_DOUBLE_EQ(SwipeCard::rubberBandSlope(0), 0.55);
    // The way back from shown to raw offset is what lets a card be caught in mid-spring without a
    // jump. It is exact only below the cap: -700 gives about 0.83 of the limit, still under 0.95.
    for (double raw : {1.0, 50.0, 300.0, -700.0})
        EXPECT_NEAR(SwipeCard::rubberBandInverse(SwipeCard::rubberBand(raw)), raw, 1e-6) << raw;
    EXPECT_EQ(SwipeCard::rubberBandInverse(0), 0);
    // 79.9 is 0.99875 of the limit and is taken as 0.95, so the result is 0.95 / 0.05 = 19 times
    // 80 / 0.55, about 2764. Without a cap the inverse would grow without bound close to 80.
    EXPECT_NEAR(SwipeCard::rubberBandInverse(79.9), 19 * 80 / 0.55, 1e-6);  // capped at 0.95
    // The slope is the derivative of the band.
    EXPECT_NEAR((SwipeCard::rubberBand(200.001) - SwipeCard::rubberBand(199.999)) / 0.002,
                SwipeCard::rubberBandSlope(200), 1e-6);

    // A slow release takes 260. At a velocity of 5000 the time depends on the first argument: 160
    // for 200, 240 for 400 and 300 for 500. A velocity pointing away from the target counts as
    // slow, since dividing by it would make no sensible time.
    EXPECT_EQ(SwipeCard::flyOutDuration(400, 250), 260);
    EXPECT_EQ(SwipeCard::flyOutDuration(500, 5000), 300);
    EXPECT_EQ(SwipeCard::flyOutDuration(200, 5000), 160);
    EXPECT_EQ(SwipeCard::flyOutDuration(400, 5000), 240);
    EXPECT_EQ(SwipeCard::flyOutDuration(400, -2000), 260);  // away from the target

    // A width of zero gives no progress. Otherwise it is the distance as a share of the threshold:
    // 40 of 80 is 0.5, and -200 loses its sign and stops at 1.
    EXPECT_EQ(SwipeCard::dragProgress(0, 50), 0);
    EXPECT_DOUBLE_EQ(SwipeCard::dragProgress(300, 40), 0.5);
    EXPECT_DOUBLE_EQ(SwipeCard::dragProgress(300, -200), 1);
}

TEST(SwipeCardRules, TheClickSoundsOnceEachTimeTheThresholdIsCrossedOutward) {
    bool armed = true;
    int clicks = 0;
    // The first 1.0 clicks and disarms. The dip to 0.9 is too small to arm it again, so the 1.0
    // after it is silent. 0.84 is low enough, and the last 1.0 gives the second click. This gap
    // keeps a finger trembling at the threshold from clicking over and over.
    for (double p : {0.5, 0.99, 1.0, 1.0, 0.9, 1.0, 0.84, 0.95, 1.0}) {
        bool click = false;
        // The armed state is handed in and returned, so the rule itself keeps nothing between
        // calls. The click comes back through the pointer, which is set to false before each step.
        armed = SwipeCard::nextHapticArmed(armed, p, &click);
        clicks += click;
    }
    EXPECT_EQ(clicks, 2);
}

TEST(SwipeCardRules, ThePerspectiveNarrowsTheFarEdge) {
    EXPECT_TRUE(SwipeCard::perspectiveY(0, QPointF(150, 200)).isIdentity());
    const QTransform t = SwipeCard::perspectiveY(std::numbers::pi / 4, QPointF(150, 200));
    const QPointF left = t.map(QPointF(0, 0)), right = t.map(QPointF(300, 0));
    EXPECT_NEAR(t.map(QPointF(150, 200)).x(), 150, 1e-9);           // the centre stays
    // A plain turn by 45 degrees would bring both edges in alike, from 150 to about 106 px from
    // the centre. Only perspective can make the two distances differ.
    EXPECT_GT(std::abs((right.x() - 150) - (150 - left.x())), 10);  // one edge further away than the other
    EXPECT_NE(left.y(), right.y());
}

// Holds one card of 300 by 400 px and records what its callbacks report. At that width the commit
// threshold is 80 px and the flight ends 420 px out, the numbers used throughout these tests.
// Motion is forced on, so the system's own setting cannot change the outcome.
class SwipeCardTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        MotionPrefs::setOverride(false);
    }
    void TearDown() override {
        // The card goes before the base class is taken down, and while the controller and the
        // fields its callbacks write to still exist.
        card.reset();
        MotionPrefs::setOverride(std::nullopt);
        AppTest::TearDown();
    }
    // May be called again within a test. The new card is built on the same controller before the
    // old one is destroyed, and the recorded lists are kept, so a test that goes on with a second
    // card clears them itself.
    SwipeCard &make(bool enabled = true) {
        front = new QWidget;
        SwipeCard::Config config;
        config.front = front;
        // The back is passed as a factory, not as a widget, so that it need not be built for a
        // card nobody touches. The counter shows when, and how often, that happens.
        config.back = [this] {
            ++backsBuilt;
            return new QWidget;
        };
        config.controller = &controller;
        config.enabled = enabled;
        config.progress = [this](double p) { progress = p; };
        config.onCommit = [this](bool right, QPointF at) {
            commits << right;
            starAt = at;
        };
        config.onCompleted = [this](bool right) { completed << right; };
        config.onFlip = [this](bool flipped) { flips << flipped; };
        card = std::make_unique<SwipeCard>(std::move(config));
        card->resize(300, 400);
        card->show();
        return *card;
    }
    // The timestamps are set by hand, so the speed of a gesture is the one written in the test,
    // however slowly the test runs. As in Qt's own events, a move names no button but reports the
    // left one as held, and a release reports none held.
    void mouse(QEvent::Type type, QPointF local, qint64 ms) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, local, card->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        e.setTimestamp(ulong(ms));
        QApplication::sendEvent(card.get(), &e);
    }
    // A drag from (150, y) by dx in steps of 10 ms.
    void drag(double y, double dx, int steps, qint64 from = 1000, bool release = true) {
        // The release carries the same time as the last move, so the drag ends at full speed.
        // Moving 200 px in 10 steps, for example, makes 2000 px per second.
        mouse(QEvent::MouseButtonPress, QPointF(150, y), from);
        for (int i = 1; i <= steps; ++i) mouse(QEvent::MouseMove, QPointF(150 + dx * i / steps, y), from + i * 10);
        if (release) mouse(QEvent::MouseButtonRelease, QPointF(150 + dx, y), from + steps * 10);
    }

    SwipeCardController controller;
    std::unique_ptr<SwipeCard> card;
    QPointer<QWidget> front;
    int backsBuilt = 0;
    double progress = 0;
    QList<bool> commits, completed, flips;
    QPointF starAt;
};

TEST_F(SwipeCardTest, ASlowDragPastTheThresholdCommitsBeforeAnyMotionAndFliesOut) {
    make();
    EXPECT_EQ(backsBuilt, 0);
    // 100 px over 500 ms and a rest at the end: no fling, past 80.
    mouse(QEvent::MouseButtonPress, QPointF(150, 100), 1000);
    EXPECT_EQ(backsBuilt, 1);  // the first touch mounts the back
    // 10 px every 50 ms is 200 px per second. The release comes 200 ms after the last move, so the
    // commit has to come from the distance alone.
    for (int i = 1; i <= 10; ++i) mouse(QEvent::MouseMove, QPointF(150 + i * 10, 100), 1000 + i * 50);
    EXPECT_TRUE(card->isDragging());
    EXPECT_DOUBLE_EQ(card->offsetX(), 100);
    EXPECT_DOUBLE_EQ(progress, 1);
    // The moves to 80, 90 and 100 px all have full progress, yet only the first of them clicks.
    EXPECT_EQ(card->hapticClicks(), 1);
    EXPECT_TRUE(card->grabbedUpperHalf());
    controller.swipe(false);  // during the drag: nothing
    EXPECT_TRUE(commits.isEmpty());
    mouse(QEvent::MouseButtonRelease, QPointF(250, 100), 1700);
    ASSERT_EQ(commits, QList<bool>{true});
    EXPECT_DOUBLE_EQ(card->offsetX(), 100);  // told before it moves
    // The point is reported in global coordinates, the kind that showStar() takes.
    EXPECT_EQ(starAt, QPointF(card->mapToGlobal(QPointF(260, 160))));
    // Commit and completion are two separate reports: the answer is known at release, the end of
    // the flight only later.
    EXPECT_TRUE(completed.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !completed.isEmpty(); }));
    EXPECT_EQ(completed, QList<bool>{true});
    EXPECT_DOUBLE_EQ(card->offsetX(), 420);  // 1.4 widths

    // Committed is final: taps, swipes and drags do nothing.
    controller.swipe(false);
    card->flip();
    drag(100, -200, 5, 3000);
    EXPECT_EQ(commits.size(), 1);
    EXPECT_TRUE(flips.isEmpty());
}

TEST_F(SwipeCardTest, AFlickBackCommitsLeftAndAShortDragSnapsBackAndCanBeCaughtWithoutAJump) {
    make();
    // 30 px right, then a fast flick back: projected far to the left.
    mouse(QEvent::MouseButtonPress, QPointF(150, 300), 1000);
    mouse(QEvent::MouseMove, QPointF(250, 300), 1100);
    // The moves come at 1110, 1120, 1130 and 1135 ms, which is 2000 px per second to the left. The
    // projection is 30 - 300 = -270, so the card goes left although it still lies to the right of
    // the centre.
    for (int x : {230, 210, 190, 180}) mouse(QEvent::MouseMove, QPointF(x, 300), 1110 + (230 - x) / 2);
    EXPECT_DOUBLE_EQ(card->offsetX(), 30);
    mouse(QEvent::MouseButtonRelease, QPointF(180, 300), 1140);
    ASSERT_EQ(commits, QList<bool>{false});
    ASSERT_TRUE(waitUntil([&] { return !completed.isEmpty(); }));
    EXPECT_DOUBLE_EQ(card->offsetX(), -420);

    commits.clear();
    completed.clear();
    make();
    // 60 px and 300 px down on the lower half, slowly: under the threshold.
    mouse(QEvent::MouseButtonPress, QPointF(150, 300), 1000);
    for (int i = 1; i <= 3; ++i) mouse(QEvent::MouseMove, QPointF(150 + i * 10, 300), 1000 + i * 60);
    for (int i = 1; i <= 3; ++i) mouse(QEvent::MouseMove, QPointF(180 + i * 10, 300 + i * 100), 1180 + i * 60);
    // The vertical pull goes through the rubber band: 300 px of finger travel move the card by
    // about 54 px.
    EXPECT_NEAR(card->offsetY(), SwipeCard::rubberBand(300), 1e-9);
    EXPECT_FALSE(card->grabbedUpperHalf());
    // The last moves run at 10 px per 60 ms, about 167 px per second, which would add 25 px and
    // carry 60 to 85, past the threshold. The test counts on the 140 ms of rest before the release
    // to take that speed away.
    mouse(QEvent::MouseButtonRelease, QPointF(210, 600), 1500);
    EXPECT_TRUE(commits.isEmpty());
    // The catch has to happen in the middle of the spring: after it has clearly begun, but before
    // the card is back at rest.
    ASSERT_TRUE(waitUntil([&] { return card->offsetX() < 40 && card->offsetX() > 5; }));
    // Caught on the upper half while it springs back: it goes on from where
    // it is shown, keeping its tilt side.
    const double x0 = card->offsetX(), y0 = card->offsetY();
    // This press is on the upper half, while the card was first grabbed on the lower one. The tilt
    // side must stay as it was, or the card would flip its lean under the finger.
    mouse(QEvent::MouseButtonPress, QPointF(150, 50), 5000);
    mouse(QEvent::MouseMove, QPointF(175, 50), 5010);
    EXPECT_TRUE(card->isDragging());
    EXPECT_NEAR(card->offsetX(), x0 + 25, 1e-9);
    // The finger has not moved up or down, so the height must not change. That holds only if the
    // shown offset is turned back into a raw one before the band is applied again.
    EXPECT_NEAR(card->offsetY(), y0, 1e-9);
    EXPECT_FALSE(card->grabbedUpperHalf());
    // The card was caught below 40 px and moved by 25, so it lies under 65, short of the 80
    // needed. The long rest before the release leaves no fling either.
    mouse(QEvent::MouseButtonRelease, QPointF(175, 50), 5300);
    ASSERT_TRUE(waitUntil([&] { return card->offsetX() == 0 && card->offsetY() == 0; }));
    EXPECT_TRUE(commits.isEmpty());
}

TEST_F(SwipeCardTest, TapsTurnTheCardAndTheControllerSwipesWithoutDrift) {
    make();
    mouse(QEvent::MouseButtonPress, QPointF(150, 200), 1000);
    // A release 2 px across and 1 px down from the press still counts as a tap and not as a drag.
    mouse(QEvent::MouseButtonRelease, QPointF(152, 201), 1080);
    controller.flip();
    EXPECT_EQ(flips, QList<bool>({true, false}));
    // Turned twice but built once: the back is kept after its first use.
    EXPECT_EQ(backsBuilt, 1);
    controller.swipe(true);
    EXPECT_EQ(commits, QList<bool>{true});
    // Read right after the swipe has started and compared at the end, so any rise or fall during
    // the flight would show.
    const double y = card->offsetY();
    ASSERT_TRUE(waitUntil([&] { return !completed.isEmpty(); }));
    EXPECT_EQ(card->offsetY(), y);
}

TEST_F(SwipeCardTest, ReducedMotionJumpsAndADisabledCardIgnoresEverything) {
    MotionPrefs::setOverride(true);
    make();
    card->flip();
    EXPECT_EQ(card->flipValue(), 1);
    controller.swipe(false);
    EXPECT_EQ(commits, QList<bool>{false});
    // The completion arrives within the call to swipe(), so there is no waiting here. The card is
    // already at its end, 1.4 times 300 px to the left.
    EXPECT_EQ(completed, QList<bool>{false});  // at once
    EXPECT_EQ(card->offsetX(), -420);

    commits.clear();
    completed.clear();
    flips.clear();
    backsBuilt = 0;
    // The drag that follows covers 200 px at speed, more than enough to commit an enabled card. A
    // disabled one must not even build its back at the touch.
    make(false);
    drag(200, 200, 10);
    controller.swipe(true);
    controller.flip();
    EXPECT_TRUE(commits.isEmpty());
    EXPECT_TRUE(flips.isEmpty());
    EXPECT_EQ(card->offsetX(), 0);
    EXPECT_EQ(backsBuilt, 0);
}

TEST_F(SwipeCardTest, ACardWithoutASizeReportsTheOrigin) {
    MotionPrefs::setOverride(true);
    make();
    // With no width to measure by, the flight falls back on 400 px instead of staying where it is,
    // so the card still leaves.
    card->resize(0, 0);
    controller.swipe(true);
    EXPECT_EQ(starAt, QPointF());
    EXPECT_EQ(card->offsetX(), 560);  // 1.4 × 400
}

TEST(StarFlight, RisesTurnsAndFadesAlongItsTable) {
    const QPointF start(100, 300);
    const struct {
        double t;
        double opacity;
    } points[] = {{0, 0}, {0.2, 1}, {0.7, 1}, {1, 0}};
    for (const auto &p : points) {
        EXPECT_NEAR(FlyingStarWidget::frameAt(p.t, true, start).opacity, p.opacity, 1e-9) << p.t;
    }
    const StarFrame first = FlyingStarWidget::frameAt(0, false, start);
    // The star is 30 px across and centred on its start, so its top left corner lies 15 px less
    // each way: 100 and 300 become 85 and 285.
    EXPECT_EQ(first.topLeft, QPointF(85, 285));
    EXPECT_DOUBLE_EQ(first.scale, 0.5);
    EXPECT_DOUBLE_EQ(first.rotation, 0);
    const StarFrame right = FlyingStarWidget::frameAt(1, true, start);
    // Over its flight the star drifts 8 px to the side of the answer and rises 80 px; the further
    // 15 px are again half its size.
    EXPECT_NEAR(right.topLeft.x(), 100 + 8 - 15, 1e-9);
    EXPECT_NEAR(right.topLeft.y(), 300 - 80 - 15, 1e-9);
    EXPECT_NEAR(right.rotation, std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(right.scale, 0.7, 1e-9);
    const StarFrame wrong = FlyingStarWidget::frameAt(1, false, start);
    EXPECT_NEAR(wrong.topLeft.x(), 100 - 8 - 15, 1e-9);        // drifts left
    EXPECT_NEAR(wrong.rotation, -std::numbers::pi / 2, 1e-9);  // turns anticlockwise
    double largest = 0;
    // The scale starts at 0.5, swells to about 1.1 and ends at 0.7. The peak is looked for in
    // steps of 0.001, hence the wider tolerance.
    for (double t = 0; t <= 1; t += 0.001) largest = std::max(largest, FlyingStarWidget::frameAt(t, true, start).scale);
    EXPECT_NEAR(largest, 1.1, 0.01);
    // The rounded star is closed and symmetric about its vertical axis.
    const QPainterPath star = RoundedStarPainter::starPath(QSizeF(30, 30));
    EXPECT_NEAR(star.boundingRect().center().x(), 15, 1e-6);
    EXPECT_LE(star.boundingRect().width(), 30);
}

TEST(StarFlight, TwoStarsFlyAtOnceAndEachLeavesAfterItsFlight) {
    FlyingStarOverlay overlay(new QWidget);  // it owns what it covers
    overlay.resize(300, 500);
    overlay.show();
    // showStar() takes global points and keeps them relative to the overlay, so (150, 250) comes
    // back as the second star's start.
    overlay.showStar(true, overlay.mapToGlobal(QPointF(100, 200)));
    overlay.showStar(false, overlay.mapToGlobal(QPointF(150, 250)));
    ASSERT_EQ(overlay.stars().size(), 2);
    EXPECT_NE(overlay.stars()[0]->id(), overlay.stars()[1]->id());
    EXPECT_EQ(overlay.stars()[1]->startPosition(), QPointF(150, 250));
    EXPECT_TRUE(waitUntil([&] { return overlay.stars().isEmpty(); }));
    // Ids go on counting after the stars have left, so a later star cannot get the id of an
    // earlier one.
    EXPECT_EQ(overlay.nextId(), 2);
}

TEST(JellyButtonTest, SquashGlowAndSpreadAndTheActionBeforeTheWobble) {
    EXPECT_EQ(JellyButton::squash(1), QPointF(1.22, 0.72));
    EXPECT_EQ(JellyButton::squash(0), QPointF(1, 1));
    // Between its limits the glow is 24 + 18p and the spread 2 + 4p: at -0.5 they give 15 and 0.
    // The glow is held between 10 and 42 and the spread between 0 and 6. Values below zero do
    // occur, since the wobble swings past rest.
    const struct {
        double p, glow, spread;
    } values[] = {{0, 24, 2}, {1, 42, 6}, {-0.5, 15, 0}, {-1, 10, 0}, {2, 42, 6}};
    for (const auto &v : values) {
        EXPECT_DOUBLE_EQ(JellyButton::glow(v.p), v.glow) << v.p;
        EXPECT_DOUBLE_EQ(JellyButton::spread(v.p), v.spread) << v.p;
    }
    // -1 marks that the action has not run. The lambda holds the pointer by reference, so it can
    // be set after the button has been built.
    double pressAtTap = -1;
    JellyButton *button = nullptr;
    JellyButton owned(SessionIcon::check, QColor(0x2F, 0xD0, 0x80), [&] { pressAtTap = button->press(); });
    button = &owned;
    owned.show();
    owned.setPress(1);
    JellyButtonTestAccess::onTap(owned);
    EXPECT_EQ(pressAtTap, 1);  // the action comes first
    // The lowest value is gathered at every poll, because the overshoot is gone by the time the
    // button is at rest.
    double lowest = 1;
    EXPECT_TRUE(waitUntil([&] {
        lowest = std::min(lowest, owned.press());
        return owned.press() == 0;
    }));
    EXPECT_LT(lowest, 0);  // the wobble overshoots past rest

    // Pressed and slid off: back without the action.
    pressAtTap = -1;
    // The press lands inside the button and the move, sent with the left button still held, takes
    // the pointer well outside before the release.
    QTest::mousePress(&owned, Qt::LeftButton, {}, QPoint(32, 32));
    QMouseEvent away(QEvent::MouseMove, QPointF(200, 200), owned.mapToGlobal(QPointF(200, 200)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&owned, &away);
    QTest::mouseRelease(&owned, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(pressAtTap, -1);
}

TEST(AnswerPanelRules, SettleQuestionHeightAndRevealTab) {
    // Upward in value means closing: faster than 700 goes to 1, and so does any rest above 0.9.
    // Faster than 700 the other way goes to the open position, but a panel already opened further
    // stays put, as 0.1 does with 0.2. At exactly 700 the speed does not count.
    const struct {
        double velocity, value, open, target;
    } settles[] = {
        {701, 0.3, 0.2, 1},      {0, 0.5, 0.2, 0.5},    {0, 0.95, 0.2, 1},     {0, 0.9, 0.2, 0.9},
        {-701, 0.7, 0.2, 0.2},   {-701, 0.1, 0.2, 0.1}, {-700, 0.7, 0.2, 0.7}, {700, 0.7, 0.2, 0.7},
        {-701, 0.15, 0.5, 0.15}, {-701, 0.7, 0.5, 0.5},
    };
    for (const auto &s : settles)
        EXPECT_DOUBLE_EQ(PanelDragHandler::settleTarget(s.velocity, s.value, s.open), s.target)
            << s.velocity << " " << s.value;
    EXPECT_DOUBLE_EQ(StudyViewBuilder::questionHeight(1, 500), 500);
    EXPECT_DOUBLE_EQ(StudyViewBuilder::questionHeight(0.5, 500), 500);
    EXPECT_NEAR(StudyViewBuilder::questionHeight(0.2, 500), 0.52 * 500, 1e-9);
    // However far the panel is opened, the question keeps some room: 150 px here, not zero.
    EXPECT_DOUBLE_EQ(StudyViewBuilder::questionHeight(0, 500), 150);
    EXPECT_TRUE(StudyViewBuilder::revealVisible(0.81));
    EXPECT_FALSE(StudyViewBuilder::revealVisible(0.8));
    EXPECT_DOUBLE_EQ(StudyViewBuilder::panelTop(0.2, 500), 200);
    // The finger went from 100 to 200, a fifth of the height of 500, so 0.2 becomes 0.4. With a
    // height of zero the starting value is returned instead of dividing by it.
    EXPECT_DOUBLE_EQ(PanelDragHandler::dragValue(0.2, 100, 200, 500), 0.4);
    EXPECT_DOUBLE_EQ(PanelDragHandler::dragValue(0.2, 100, 200, 0), 0.2);
}

// The tutor button's label is the catalogue's, shown on wide windows only.
TEST(SessionPieces, TheTutorLabelSpeaksTheInterfaceLanguage) {
    // 601 is the narrowest width that shows the label. At 600 the button is still there, but its
    // label is empty.
    const struct {
        const char *lang;
        int width;
        const char *label;
    } cases[] = {{"en", 601, "AI Tutor"}, {"ar", 601, "المعلّم الذكي"}, {"ar", 600, ""}};
    for (const auto &c : cases) {
        // The locale is set before the toolbar is built, as the label is read at that point. It is
        // shared by the whole program, so it is cleared after the loop.
        SharedTexts::setCurrentLocale(QString::fromLatin1(c.lang));
        QWidget page;
        StudyToolbar::Args args;
        args.deckTheme = QStringLiteral("english");
        args.onAiTutor = [] {};
        args.cardCount = 4;
        args.windowWidth = c.width;
        QWidget *row = StudyToolbar::buildToolbar(args, &page);
        QWidget *tutor = row->findChild<QWidget *>(QStringLiteral("aiTutorButton"));
        ASSERT_NE(tutor, nullptr) << c.lang;
        EXPECT_EQ(tutor->property("label").toString(), QString::fromUtf8(c.label)) << c.lang << " " << c.width;
    }
    SharedTexts::clearCurrentLocale();
}

TEST(SessionPieces, PaperLinesBadgeChipTutorAndOptions) {
    EXPECT_TRUE(PaperLinesPainter::lines(QSizeF(300, 28)).isEmpty());
    const auto lines = PaperLinesPainter::lines(QSizeF(300, 85));
    ASSERT_EQ(lines.size(), 3);
    // Lines lie 28 px apart, at 28, 56 and 84, and only above the lower edge: a height of 28 has
    // none and 85 just fits the third. They run from 56 to 16 px short of the right edge.
    EXPECT_EQ(lines[2], QLineF(56, 84, 284, 84));

    // Both edges of each band are checked: nothing up to 3 misses, amber from 4 to 6, red from 7.
    // Without a colour the badge also takes up no space.
    const struct {
        int count;
        std::optional<QColor> colour;
    } badges[] = {
        {3, std::nullopt}, {4, QColor(0xFF, 0xA0, 0x00)}, {6, QColor(0xFF, 0xA0, 0x00)}, {7, QColor(0xF4, 0x43, 0x36)}};
    for (const auto &b : badges) EXPECT_EQ(FailedCounterBadge::colorFor(b.count), b.colour) << b.count;
    EXPECT_EQ(FailedCounterBadge(3).size(), QSize(0, 0));
    EXPECT_EQ(FailedCounterBadge::tips().size(), 10);
    EXPECT_EQ(FailedCounterBadge::tipMessage(5, "Break it into smaller chunks"),
              "You've missed this card 5 times\nTip: Break it into smaller chunks");

    EXPECT_EQ(StudyToolbar::chipColor(false, true), QColor(0x3B, 0x82, 0xF6));
    EXPECT_EQ(StudyToolbar::chipColor(false, false), QColor(0x4E, 0xCD, 0xC4));
    EXPECT_FALSE(StudyToolbar::isWide(600));
    EXPECT_TRUE(StudyToolbar::isWide(601));
    // 150 characters are still short; the 151st makes the text long.
    EXPECT_FALSE(TestViewBuilder::isLongText(QString(150, QLatin1Char('a'))));
    EXPECT_TRUE(TestViewBuilder::isLongText(QString(151, QLatin1Char('a'))));

    using S = McqOptionTile::State;
    // The tile index counts from zero and the correct option from one, so with 2 correct the tile
    // at index 1 is the right one. Comparing them directly would mark the tile after it. Until
    // something is selected, no tile gives the answer away.
    const struct {
        int index;
        std::optional<int> selected;
        int correct;
        S state;
    } options[] = {{0, std::nullopt, 2, S::unanswered},
                   {1, 1, 2, S::chosenRight},
                   {0, 0, 2, S::chosenWrong},
                   {1, 0, 2, S::rightNotChosen},
                   {2, 0, 2, S::other}};
    for (const auto &o : options)
        EXPECT_EQ(McqOptionTile::stateFor(o.index, o.selected, o.correct), o.state) << o.index;
}

}  // namespace
}  // namespace quillory::test
