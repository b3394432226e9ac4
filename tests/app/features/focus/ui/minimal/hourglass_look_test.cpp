// The hourglass and the minimal backdrop as a user sees them, in English and
// Arabic: a pomodoro's face in the hourglass view, the timer view and a
// break on real screens; the flowing, nearly empty, paused, turning and
// papercraft glass and the picker's previews drawn by their painters.
// Pictures are written as hourglass-<state>-<lang>.png when
// QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <limits>

#include "app/features/focus/ui/minimal/minimal_look_support.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_timer_face.h"
#include "features/focus/ui/minimal/hourglass_art.h"
#include "features/focus/ui/minimal/hourglass_painter.h"
#include "features/focus/ui/minimal/minimal_view_preview.h"
#include "features/focus/ui/minimal/pomodoro_minimal.h"
#include "support/animation_frames.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "ui/animation_controller.h"

namespace quillory::test {
namespace {

// The first test gets its art through the face on screen; the painter tests have no such face and
// take their own hold with holdArt, which _holds remembers for the teardown.
class HourglassLook : public MinimalLookTest {
protected:
    void TearDown() override {
        // Released only when holdArt retained it, so that the two calls stay paired.
        if (_holds) HourglassArt::release();
        MinimalLookTest::TearDown();
        // Asked after the base teardown, and the drawing caches are dropped only once no art is
        // left.
        if (!HourglassArt::current()) hgClearCaches();
    }
    // A second call does not retain again. The flag is set before the wait, so a load that runs
    // past thirty seconds returns false but is still released in TearDown.
    bool holdArt() {
        if (!_holds) HourglassArt::retain();
        _holds = true;
        return waitUntil([] { return HourglassArt::current() != nullptr; }, std::chrono::seconds(30));
    }
    QString name(const char *state) const { return QStringLiteral("hourglass-") + state + QLatin1Char('-') + lang; }

    // The backdrop and the glass of one frame on the wide face of the
    // 1100 × 780 window.
    static QImage scene(const HgFrame &f, double breakMix = 0, QSize size = {704, 634}) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        // The backdrop takes its clock in seconds, the glass in milliseconds: 1,000,000 ms becomes
        // 1000 s.
        MinimalBackdropPainter(breakMix, f.tMs / 1000, f.papercraft, f.noAnimation).paint(p, size);
        HourglassPainter::paint(p, QRectF(QPointF(0, 0), size), f, 1);
        return image;
    }
    // A fixed clock makes the picture repeatable. The stream began thirty seconds ago and has an
    // infinite stop time, so it counts as never stopped.
    static HgFrame flowing(double progress) {
        HgFrame f;
        f.progress = progress;
        f.tMs = 1'000'000;
        f.flowing = true;
        f.flowStartMs = f.tMs - 30'000;
        f.flowStopMs = std::numeric_limits<double>::infinity();
        return f;
    }

private:
    bool _holds = false;
};

TEST_P(HourglassLook, TheFaceInTheHourglassViewTheTimerViewAndABreak) {
    FocusTimerFace *face = minimalFace(pomodoro());
    ASSERT_NE(face, nullptr);
    PomodoroMinimalController *c = face->minimalView();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(waitUntil([] { return HourglassArt::current() != nullptr; }, std::chrono::seconds(30)));
    stepAnimations(std::chrono::milliseconds(1600));  // the slowest fade
    EXPECT_EQ(c->shownView(), FocusMinimalView::hourglass);
    EXPECT_EQ(c->hourglass()->value(), 1);
    settleStartedWork(std::chrono::milliseconds(500));
    EXPECT_TRUE(looksDrawn(*nav, name("flowing-face"), {{"pomodoroMinimalScene", {600, 450}}}));

    // The steps build on one another: the timer view chosen here is still expected after the skip
    // below, where the break is looked for on the ring.
    c->choose(FocusMinimalView::timer);
    stepAnimations(std::chrono::milliseconds(1600));  // the slowest fade
    EXPECT_EQ(c->ring()->value(), 1);
    settleStartedWork(std::chrono::milliseconds(500));
    EXPECT_TRUE(looksDrawn(*nav, name("timer-view"), {{"organicRing", {150, 150}}}));

    await(focus->skip(c->timer()->timerUgid));
    stepAnimations(std::chrono::milliseconds(1600));  // the slowest fade
    EXPECT_NE(c->timer()->phase, FocusPhase::focus);
    EXPECT_EQ(c->breakMix()->value(), 1);
    settleStartedWork(std::chrono::milliseconds(500));
    EXPECT_TRUE(looksDrawn(*nav, name("break-view"), {{"organicRing", {150, 150}}}));
}

TEST_P(HourglassLook, TheGlassFlowingNearlyEmptyPausedTurningAndOnPaper) {
    ASSERT_TRUE(holdArt());
    const QImage flow = scene(flowing(0.4));
    EXPECT_TRUE(isDrawn(flow, name("flowing")));

    // The first state whose upper sand is thin enough for a mask.
    double thin = 0.9;
    while (thin < 1 && !(hgSandState(thin)->top() && hgSandState(thin)->topCrater < 40)) thin += 0.0005;
    ASSERT_LT(thin, 1);
    // This picture is thrown away: drawing it only requests the mask, which arrives later. The
    // same progress is drawn again once the mask is installed.
    scene(flowing(thin));
    ASSERT_TRUE(waitUntil([] { return HgThinMasks::instance().installedKey().has_value(); }));
    EXPECT_TRUE(isDrawn(scene(flowing(thin)), name("nearly-empty")));

    HgFrame paused = flowing(0.55);
    paused.flowing = false;
    // Ten seconds after the stop the tail of the stream has long fallen, so only resting sand is
    // pictured.
    paused.flowStopMs = paused.tMs - 10'000;
    EXPECT_TRUE(isDrawn(scene(paused), name("paused")));

    // Progress 1 puts the sand in the lower chamber before the glass is shown half way through its
    // turn.
    HgFrame turning = flowing(1);
    turning.flip = 0.5;
    EXPECT_TRUE(isDrawn(scene(turning), name("flip-half")));

    HgFrame paper = flowing(0.4);
    paper.papercraft = true;
    EXPECT_TRUE(isDrawn(scene(paper), name("papercraft")));
}

TEST_P(HourglassLook, ThePreviewsOfBothThemes) {
    QImage sheet(4 * 160, 140, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::gray);
    QPainter p(&sheet);
    int x = 0;
    for (const bool paper : {false, true})
        for (const FocusMinimalView view : {FocusMinimalView::hourglass, FocusMinimalView::timer}) {
            FocusMinimalViewPreview preview(view, paper);
            preview.setLayoutDirection(ar() ? Qt::RightToLeft : Qt::LeftToRight);
            preview.resize(144, 120);
            // Each cell is 160 wide: 8 of margin, 144 of preview and 8 again. Down the sheet it is
            // 10, 120 and 10, which makes 140.
            preview.render(&p, QPoint(x + 8, 10));
            x += 160;
        }
    // The painter has to let go of the sheet before its pixels are read.
    p.end();
    EXPECT_TRUE(isDrawn(sheet, name("previews")));
}

INSTANTIATE_TEST_SUITE_P(Languages, HourglassLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
