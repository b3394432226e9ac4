#include "features/sign_in/ui/login/animated_branding.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <vector>

#include "l10n/texts/shared_texts.h"
#include "support/animation_frames.h"
#include "support/app_test.h"
#include "support/manual_clock.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;

class AnimatedBrandingTest : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        SharedTexts::setCurrentLocale(QStringLiteral("en"));
    }
    // The 4.6 s sequence at a tenth of its time, on the test's clock: the
    // steps wait on it and the fades' frames follow it.
    AnimationClock fast() {
        test::driveAnimations(clock());
        return AnimationClock(clock(), 0.1);
    }
    struct Sample {
        int phase;
        AnimatedBranding::Layers layers;
    };
    // Samples the strip every 8 ms of the clock until it rests.
    std::vector<Sample> play(AnimatedBranding &strip) {
        std::vector<Sample> samples;
        QCoreApplication::processEvents();  // the start, posted on show
        for (qint64 spent = 0; spent <= 5000; spent += 8) {
            samples.push_back({strip.phase(), strip.layers()});
            if (strip.phase() == 4) break;
            clock().advance(8);
        }
        return samples;
    }
};

TEST_F(AnimatedBrandingTest, NameSlidesOutThenGivesWayToTheMotto) {
    const qreal scale = 1.2;
    const qreal travel = 85 * scale;
    AnimatedBranding strip(QStringLiteral("LexendDeca"), 0ms, 10, scale, fast());
    strip.resize(600, strip.sizeHint().height());
    EXPECT_EQ(strip.height(), 60);
    strip.show();
    const std::vector<Sample> samples = play(strip);
    ASSERT_EQ(samples.back().phase, 4);

    int lastPhase = 0;
    qreal lastReveal = 0, lastX = 0;
    bool sawName = false;
    for (const Sample &s : samples) {
        const auto &l = s.layers;
        ASSERT_GE(s.phase, lastPhase) << "phases only move forward";
        if (s.phase != lastPhase) lastReveal = s.phase == 2 ? 1 : 0;
        // The name only while the logo slides right and back.
        EXPECT_EQ(l.nameShown, s.phase == 1 || s.phase == 2) << s.phase;
        EXPECT_EQ(l.mottoShown, s.phase >= 2) << s.phase;
        EXPECT_GE(l.logoOpacity, 0);
        EXPECT_LE(l.logoOpacity, 1);
        switch (s.phase) {
            case 0:
                EXPECT_EQ(l.logoX, 0);
                break;
            case 1:  // wiped in from the left while the logo goes right
                sawName = sawName || l.nameReveal > 0;
                EXPECT_GE(l.nameReveal, lastReveal);
                EXPECT_GE(l.logoX, lastX - 1e-9);
                EXPECT_LE(l.logoX, travel + 1e-9);
                EXPECT_DOUBLE_EQ(l.logoOpacity, 1);
                break;
            case 2:  // wiped out from the right while the logo goes left
                EXPECT_LE(l.nameReveal, lastReveal);
                EXPECT_LE(l.logoX, travel + 1e-9);
                EXPECT_GE(l.logoX, -travel - 1e-9);
                break;
            default:  // from phase 3 on: the motto alone, the logo gone at the left
                EXPECT_EQ(l.nameReveal, 0);
                EXPECT_DOUBLE_EQ(l.logoOpacity, 0);
                EXPECT_NEAR(l.logoX, -travel, 1e-9);
                EXPECT_DOUBLE_EQ(l.mottoOpacity, 1);
        }
        lastPhase = s.phase;
        lastReveal = l.nameReveal;
        lastX = l.logoX;
    }
    EXPECT_TRUE(sawName);

    // At rest: the motto alone, risen; the logo gone at the left.
    const auto &end = samples.back().layers;
    EXPECT_FALSE(end.nameShown);
    EXPECT_DOUBLE_EQ(end.logoOpacity, 0);
    EXPECT_NEAR(end.logoX, -travel, 1e-9);
    EXPECT_DOUBLE_EQ(end.mottoOpacity, 1);
    EXPECT_NEAR(end.mottoShift, 10, 1e-9);
}

// The steps wait on the test's clock; the fades play at a tenth of their time.
TEST_F(AnimatedBrandingTest, WaitsForItsStartDelayAndLeavesNoStepBehindWhenRemoved) {
    auto *strip = new AnimatedBranding(QStringLiteral("LexendDeca"), 2000ms, 0, 1.0, fast());
    strip->resize(400, 50);
    strip->show();
    ASSERT_TRUE(test::waitUntil([&] { return clock().pendingTimers() == 1; })) << "the start delay is armed";
    clock().advance(199);  // the 2 s delay at a tenth
    EXPECT_EQ(strip->phase(), 0);
    EXPECT_EQ(strip->layers().logoOpacity, 0);
    clock().advance(1);
    clock().advance(70);  // the logo's fade
    ASSERT_EQ(strip->phase(), 1);
    // Between phases the next step waits on the clock; removing the strip
    // takes it along, so nothing runs for a strip that is gone.
    ASSERT_EQ(clock().pendingTimers(), 1);
    delete strip;
    EXPECT_EQ(clock().pendingTimers(), 0);
    clock().advance(10'000);
}

}  // namespace
}  // namespace quillory
