// The one motion switch as the animated views see it: each way of turning
// motion off (a fixed answer, the desktop's enable-animations, the
// QUILLORY_REDUCE_MOTION override) stills the swipe card, the focus
// celebration, the calm ring and the login modules alike.
#include <gtest/gtest.h>

#include <QDBusVariant>
#include <chrono>
#include <functional>
#include <memory>

#include "features/focus/ui/focus_calm_ring.h"
#include "features/focus/ui/focus_celebration.h"
#include "features/sign_in/ui/login/spaced_repetition_animation.h"
#include "features/study/ui/swipe_card.h"
#include "support/app_test.h"
#include "ui/animation_controller.h"
#include "ui/motion_prefs.h"
#include "utils/clock.h"

namespace quillory::test {
namespace {

using namespace std::chrono_literals;

// The portal hands the value wrapped twice.
QVariant portalValue(bool enableAnimations) {
    return QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(enableAnimations))));
}

class MotionSwitch : public AppTest {
protected:
    void TearDown() override {
        qunsetenv("QUILLORY_REDUCE_MOTION");
        MotionPrefs::takeDesktopSetting(portalValue(true));
        MotionPrefs::setOverride(std::nullopt);
        AppTest::TearDown();
    }

    struct Way {
        const char *what;
        std::function<void()> turnOff;
    };
    // Each starts from "no fixed answer", as the app runs.
    static std::vector<Way> ways() {
        return {
            {"animations on", [] {}},
            {"fixed answer", [] { MotionPrefs::setOverride(true); }},
            {"desktop animations off", [] { MotionPrefs::takeDesktopSetting(portalValue(false)); }},
            {"QUILLORY_REDUCE_MOTION=1", [] { qputenv("QUILLORY_REDUCE_MOTION", "1"); }},
        };
    }
    void reset() {
        qunsetenv("QUILLORY_REDUCE_MOTION");
        MotionPrefs::takeDesktopSetting(portalValue(true));
        MotionPrefs::setOverride(std::nullopt);
    }
};

TEST_F(MotionSwitch, EveryWayOffStillsTheSwipeCardAndTheCelebration) {
    for (const Way &way : ways()) {
        SCOPED_TRACE(way.what);
        reset();
        way.turnOff();
        const bool still = std::string(way.what) != "animations on";
        EXPECT_EQ(MotionPrefs::reduceMotion(), still);

        // The swipe card flies out over time, or lands at once.
        SwipeCardController controller;
        QList<bool> completed;
        SwipeCard::Config config;
        config.front = new QWidget;
        config.back = [] { return new QWidget; };
        config.controller = &controller;
        config.onCompleted = [&](bool right) { completed << right; };
        auto card = std::make_unique<SwipeCard>(std::move(config));
        card->resize(300, 400);
        card->show();
        card->flip();
        EXPECT_EQ(card->flipValue() == 1, still);
        controller.swipe(true);
        EXPECT_EQ(completed.isEmpty(), !still);
        if (still) EXPECT_EQ(card->offsetX(), 420);

        // The celebration throws confetti, or shows its chip alone.
        QWidget host;
        host.resize(600, 700);
        auto *overlay = new FocusCelebrationOverlay(FocusPalette::make(false, false, "en"), &host);
        overlay->setGeometry(host.rect());
        host.show();
        overlay->play({FocusCheer::round, 0});
        EXPECT_EQ(overlay->confetti()->liveParticles() == 0, still);
        EXPECT_EQ(overlay->confetti()->frameTimerActive(), !still);
        EXPECT_TRUE(overlay->chip()->isVisible());
        overlay->confetti()->stop();

        // The running ring breathes, or stands.
        auto *ring = new FocusCalmRing(200, &host);
        ring->setBreathe(true);
        ring->setRing(FocusState::running, Qt::red, Qt::gray);
        EXPECT_EQ(ring->breathing(), !still);
    }
}

TEST_F(MotionSwitch, TurningMotionOffWhileRunningStopsTheBreathAndBackOnResumesIt) {
    reset();
    QWidget host;
    auto *ring = new FocusCalmRing(200, &host);
    ring->setBreathe(true);
    ring->setRing(FocusState::running, Qt::red, Qt::gray);
    host.show();
    ASSERT_TRUE(ring->breathing());
    MotionPrefs::takeDesktopSetting(portalValue(false));
    EXPECT_FALSE(ring->breathing());
    MotionPrefs::takeDesktopSetting(portalValue(true));
    EXPECT_TRUE(ring->breathing());
}

TEST_F(MotionSwitch, AStillLoginModuleShowsItsLastPictureAtOnce) {
    reset();
    MotionPrefs::setOverride(true);
    SpacedRepetitionAnimation module(2000ms, QStringLiteral("Lexend Deca"), 1.0);
    module.resize(module.sizeHint());
    module.show();
    // No start delay, fade or title to wait for, and nothing left pending.
    ASSERT_TRUE(waitUntil([&] { return module.hasStarted(); }, 1s));
    EXPECT_EQ(module.fadeInController().status(), AnimationController::Status::Completed);
    EXPECT_EQ(module.titleController().status(), AnimationController::Status::Completed);
    ASSERT_TRUE(waitUntil([&] { return module.pendingStepCount() == 0; }, 1s));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(module.graphController(i).value(), 1) << i;
}

}  // namespace
}  // namespace quillory::test
