// The motion layers under the session's gestures: the closed-form spring,
// the velocity from event time stamps, the tap-or-drag arbiter with its axis
// lock and the reduced-motion choice.
#include <gtest/gtest.h>

#include <QDBusVariant>
#include <QObject>

#include "ui/drag_arbiter.h"
#include "ui/motion_prefs.h"
#include "ui/spring_simulation.h"
#include "ui/velocity_tracker.h"

namespace quillory::test {
namespace {

// Every case runs from 1 to 0 from rest, so going past the end shows as a negative position. The
// damping ratio is damping / (2 * sqrt(mass * stiffness)): 12 / (2 * sqrt(180)) is about 0.45 for
// the jelly case.
TEST(SpringSimulation, StartsWhereAskedAndSettlesAtTheEndForEveryDamping) {
    const struct {
        const char *what;
        SpringDescription spring;
        bool overshoots;
    } cases[] = {
        {"snap (ratio 0.78)", SpringDescription{1, 420, 31.970486389793948}, true},
        {"jelly (ratio 0.45)", SpringDescription{1, 180, 12}, true},
        {"critical", SpringDescription::withDampingRatio(1, 100, 1.0), false},
        {"overdamped", SpringDescription::withDampingRatio(1, 100, 2.0), false},
    };
    for (const auto &c : cases) {
        SpringSimulation sim(c.spring, 1.0, 0.0, 0.0, {1e-3, 1e-3, 1e-3});
        EXPECT_NEAR(sim.x(0), 1.0, 1e-9) << c.what;
        EXPECT_NEAR(sim.dx(0), 0.0, 1e-9) << c.what;
        EXPECT_TRUE(sim.isDone(5.0)) << c.what;
        // At 10 ms the spring has hardly left 1, so a check that reports done too early fails
        // here.
        EXPECT_FALSE(sim.isDone(0.01)) << c.what;
        double lowest = 1;
        // The 2 ms steps are fine enough to catch the dip below zero. By the overshoot formula
        // e^(-pi * r / sqrt(1 - r²)), ratio 0.78 dips to about -0.02 and ratio 0.45 to about -0.2,
        // both well past the -1e-3 limit.
        for (double t = 0; t < 2; t += 0.002) lowest = std::min(lowest, sim.x(t));
        // An equality, so it works both ways: the two underdamped springs must cross the end, and
        // the other two must not.
        EXPECT_EQ(lowest < -1e-3, c.overshoots) << c.what << " lowest " << lowest;
        // The derivative is the slope of the position.
        EXPECT_NEAR((sim.x(0.1001) - sim.x(0.0999)) / 0.0002, sim.dx(0.1), 1e-3) << c.what;
    }
    // 0.78 * 2 * sqrt(1 * 420) gives the 31.97 that the snap case spells out.
    EXPECT_NEAR(SpringDescription::withDampingRatio(1, 420, 0.78).damping, 31.970486389793948, 1e-9);
}

TEST(SpringSimulation, AnInitialVelocityCarriesOnAndTheSnapEndsExactly) {
    // The start velocity of 2000 points away from the end at 0, so the position first grows beyond
    // 100 before the spring pulls it back.
    SpringSimulation sim({1, 420, 31.970486389793948}, 100, 0, 2000, {0.5, 0.001, 10}, true);
    EXPECT_NEAR(sim.dx(0), 2000, 1e-6);
    EXPECT_GT(sim.x(0.02), 100);
    // The bound of 5 s ends the loop for a spring that never settles; the check on t then fails
    // and the test does not hang.
    double t = 0;
    while (!sim.isDone(t) && t < 5) t += 0.001;
    EXPECT_LT(t, 1.0);
    // Compared without a tolerance: once the simulation is done it has to return the end itself,
    // not a small remainder of the decay.
    EXPECT_EQ(sim.x(t), 0.0);
}

TEST(VelocityTracker, EstimatesFromTimeStampsAndForgetsAPause) {
    VelocityTracker tracker;
    EXPECT_FALSE(tracker.estimate().has_value());
    // Steps of 8 px and -4 px every 8 ms; the last sample is (80, -40) at 1080 ms.
    for (int i = 0; i <= 10; ++i) tracker.addPosition(1000 + i * 8, QPointF(i * 8.0, -i * 4.0));  // 1000, -500 px/s
    ASSERT_TRUE(tracker.estimate().has_value());
    EXPECT_NEAR(tracker.estimate()->x(), 1000, 1);
    EXPECT_NEAR(tracker.estimate()->y(), -500, 1);
    // The finger stopped for 100 ms before the last sample: no fling.
    tracker.addPosition(1180, QPointF(80, -40));
    // The estimate is read without asking for a value first, so after a pause the tracker must
    // still hold one, with zero speed, and not an empty result.
    EXPECT_NEAR(tracker.estimate()->x(), 0, 1e-9);
}

// The second position is shifted by (500, 300), so a callback that gets local and global
// coordinates mixed up gives visibly wrong numbers.
DragArbiter::Point at(double x, double y, qint64 ms) {
    return {QPointF(x, y), QPointF(x + 500, y + 300), ms};
}

TEST(DragArbiter, ATapADragAlongItsAxisAndADragAcrossIt) {
    DragArbiter arbiter(DragArbiter::Axis::Horizontal);
    // All callbacks write into one list, so the checks cover their order and number as well as
    // whether they ran.
    QStringList seen;
    QPointF startedAt;
    QPointF velocity;
    arbiter.onDown = [&](const DragArbiter::Point &) { seen << "down"; };
    arbiter.onTap = [&] { seen << "tap"; };
    arbiter.onDragStart = [&](const DragArbiter::Point &p) {
        seen << "start";
        startedAt = p.global;
    };
    arbiter.onDragUpdate = [&](const DragArbiter::Point &) { seen << "update"; };
    arbiter.onDragEnd = [&](QPointF v) {
        seen << "end";
        velocity = v;
    };
    arbiter.onDragCancel = [&] { seen << "cancel"; };

    arbiter.press(at(10, 10, 0));
    arbiter.move(at(20, 14, 10));  // within the slop
    arbiter.release(at(20, 14, 20));
    EXPECT_EQ(seen, QStringList({"down", "tap"}));

    seen.clear();
    arbiter.press(at(10, 10, 100));
    // 10 px every 10 ms is 1000 px/s. The first move is as short sideways as the one in the tap
    // above, which started no drag, yet five moves still have to give five updates.
    for (int i = 1; i <= 5; ++i) arbiter.move(at(10 + i * 10, 10, 100 + i * 10));
    arbiter.release(at(60, 10, 150));
    EXPECT_EQ(seen, QStringList({"down", "start", "update", "update", "update", "update", "update", "end"}));
    // The press at (10, 10) is (510, 310) in global coordinates; the drag reports that point, not
    // the one where the slop was passed.
    EXPECT_EQ(startedAt, QPointF(510, 310));  // where the pointer went down
    EXPECT_NEAR(velocity.x(), 1000, 1);

    seen.clear();
    arbiter.press(at(10, 10, 300));
    arbiter.move(at(12, 40, 310));  // vertical first: not ours
    // 50 px sideways, but the gesture was already given up to the vertical axis: it must not start
    // a drag now, and the release must not count as a tap.
    arbiter.move(at(60, 40, 320));
    arbiter.release(at(60, 40, 330));
    EXPECT_EQ(seen, QStringList({"down"}));

    seen.clear();
    arbiter.press(at(10, 10, 400));
    arbiter.move(at(40, 10, 410));
    // A cancel after the start replaces the end, so a listener never gets a velocity for a
    // broken-off drag.
    arbiter.cancel();
    EXPECT_EQ(seen, QStringList({"down", "start", "update", "cancel"}));
}

TEST(MotionPrefs, TheFixedAnswerWinsThenTheEnvironmentThenTheDesktop) {
    const auto desktop = [](QVariant v) { MotionPrefs::takeDesktopSetting(v); };
    // Packs the boolean in two layers of QDBusVariant, which the receiver has to unwrap. The value
    // says whether animations are on, so false means reduced motion.
    const auto wrapped = [](bool on) {
        return QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(on))));
    };
    QObject listener;
    int changes = 0;
    MotionPrefs::onChange(&listener, [&] { ++changes; });
    // The preferences are static and may hold a state from before. Clearing the override and
    // reporting animations as on gives a known start, and the count is reset after that.
    MotionPrefs::setOverride(std::nullopt);
    desktop(wrapped(true));
    changes = 0;

    desktop(wrapped(false));
    EXPECT_TRUE(MotionPrefs::reduceMotion());
    EXPECT_EQ(changes, 1);
    desktop(QVariant(QStringLiteral("false")));  // not a boolean: as it was
    desktop(wrapped(false));                     // no change, no news
    EXPECT_TRUE(MotionPrefs::reduceMotion());
    EXPECT_EQ(changes, 1);
    // The override turns the answer from true to false while the desktop still asks for less
    // motion, so this counts as a change.
    MotionPrefs::setOverride(false);
    EXPECT_FALSE(MotionPrefs::reduceMotion());
    EXPECT_EQ(changes, 2);
    MotionPrefs::setOverride(std::nullopt);
    // A plain boolean without the D-Bus wrapping is understood too.
    desktop(QVariant(true));
    EXPECT_FALSE(MotionPrefs::reduceMotion());

    // The desktop has animations on at this point, so a true answer can come only from the
    // environment. The variable is set in mid-test and must therefore be read on the call, not
    // once at the start.
    qputenv("QUILLORY_REDUCE_MOTION", "1");
    EXPECT_TRUE(MotionPrefs::reduceMotion());
    MotionPrefs::setOverride(false);
    EXPECT_FALSE(MotionPrefs::reduceMotion());
    qputenv("QUILLORY_REDUCE_MOTION", "0");
    MotionPrefs::setOverride(std::nullopt);
    EXPECT_FALSE(MotionPrefs::reduceMotion());
    // The variable belongs to the whole process; left set, it would decide the answer for tests
    // that run later.
    qunsetenv("QUILLORY_REDUCE_MOTION");
}

}  // namespace
}  // namespace quillory::test
