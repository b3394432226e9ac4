/*
 * Checks the numbers behind the hourglass without a window or a painter: the glass profile, the
 * sand levels for a given progress, the shapes built from them and the small colour, noise and
 * area routines. Most of it goes through hgSandState, which turns a progress into a state that
 * builds its pile and upper body on request. Those states come from one memo shared by the tests,
 * so the memo test asks for enough new states to push out whatever was there before. Vertical
 * positions grow downwards, while the levels of a state are heights above the neck or the floor.
 */
#include "features/focus/ui/minimal/hourglass_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillory {
namespace {

TEST(HourglassModel, TheProfileIsClosedAtBothEndsAndOpenAtTheNeck) {
    EXPECT_EQ(hgROut(0), 0);
    EXPECT_EQ(hgROut(7.9), 0);
    EXPECT_EQ(hgROut(1660), 0);
    EXPECT_DOUBLE_EQ(hgROut(300), hgROut(kHgHeight - 300));
    // Half way between two radii of the profile the result is their mean: (70.8 + 94.1) / 2 =
    // 82.45.
    EXPECT_NEAR(hgROut(11), 70.8 * 0.5 + 94.1 * 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(hgRIn(kHgNeckY), 4);
    EXPECT_EQ(hgRIn(kHgChamberTop), 0);
    EXPECT_EQ(hgRIn(kHgFloorY), 0);
    EXPECT_GT(hgRIn(400), 300);
    // The sign tells the chambers apart: 400 lies above the neck, 1200 below it.
    EXPECT_LT(hgSinPhi(400), 0);
    EXPECT_GT(hgSinPhi(1200), 0);
    EXPECT_NEAR(hgVT(), 5.0746e7, 0.0005e7);
}

TEST(HourglassModel, SandStatesFollowTheFigures) {
    // The crater is the rim less the funnel's depth, so at progress 1 a rim of 0 gives -80. A
    // pileRim of -1 marks a figure that is not compared.
    const struct {
        double progress;
        double topRim, topCrater, pilePeak, pileRim, tolerance;
        bool top, pile;
    } cases[] = {
        {0, 392.73, 392.73, 0, 0, 0.01, true, false},
        {0.5, 313.2, 313.2 - 80, 228.5, -1, 0.5, true, true},
        {1, 0, -80, 320, 148, 1.5, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.progress);
        const HgStatePtr s = hgSandState(c.progress);
        EXPECT_DOUBLE_EQ(s->progress, c.progress);
        // At one half the rim is only known to lie between the crater and 313.2, which is checked
        // after the loop.
        if (c.progress < 0.5 || c.progress == 1) EXPECT_NEAR(s->topRim, c.topRim, c.tolerance);
        EXPECT_NEAR(s->topCrater, c.topCrater, c.tolerance);
        EXPECT_NEAR(s->pilePeak, c.pilePeak, c.tolerance);
        if (c.pileRim >= 0) EXPECT_NEAR(s->pileRim, c.pileRim, c.tolerance);
        EXPECT_EQ(s->top() != nullptr, c.top);
        EXPECT_EQ(s->pile() != nullptr, c.pile);
        EXPECT_EQ(s->anySand(), c.top || c.pile);
        // vBW is a position, not a height: the floor less the height of the pile's rim.
        EXPECT_DOUBLE_EQ(s->vBW(), kHgFloorY - s->pileRim);
    }
    // Half way the funnel is at its full depth and the rim sits on the cone.
    const HgStatePtr half = hgSandState(0.5);
    EXPECT_LE(half->topRim, 313.2 + 0.5);
    EXPECT_GT(half->topRim, half->topCrater);
    // With nothing below, grains land on the floor wherever they fall.
    for (const double x : {0.0, kHgAxisX, 900.0}) EXPECT_DOUBLE_EQ(hgLandAt(hgSandState(0)->pile(), x), kHgFloorY);
}

TEST(HourglassModel, ShapesAreBuiltOnceAndHoldTheSand) {
    const HgStatePtr s = hgSandState(0.5);
    const HgPile *pile = s->pile();
    ASSERT_NE(pile, nullptr);
    EXPECT_EQ(s->pile(), pile);
    // The outline is a flat list of x and y in turn, so 146 numbers are 73 points. Index 0 is the
    // leftmost x and index 144 the rightmost.
    ASSERT_EQ(pile->outline.size(), 146u);
    ASSERT_EQ(pile->rimFront.size(), 146u);
    EXPECT_NEAR(pile->outline[0], kHgAxisX - pile->radius, 1e-9);
    EXPECT_NEAR(pile->outline[144], kHgAxisX + pile->radius, 1e-9);
    EXPECT_GE(pile->radius, 1.5);
    EXPECT_LT(pile->peakY, pile->rimY);
    EXPECT_NEAR(pile->peakY, kHgFloorY - s->pilePeak, 40);
    // A grain at the axis lands on the peak; one far outside on the edge.
    EXPECT_NEAR(hgLandAt(pile, kHgAxisX), hgInterpY(pile->outline, kHgAxisX) + 0.6, 1e-9);
    // Left of the outline the landing height is held at the first point's y, found at index 1,
    // plus the same 0.6 as on the pile.
    EXPECT_DOUBLE_EQ(hgLandAt(pile, -1000), pile->outline[1] + 0.6);

    const HgTopBody *top = s->top();
    ASSERT_NE(top, nullptr);
    EXPECT_DOUBLE_EQ(top->rimY, kHgNeckY - s->topRim);
    EXPECT_DOUBLE_EQ(top->rimRadius, hgRIn(top->rimY));

    // One point is 5 above the floor, one 2 above the neck and one in the corner outside the
    // glass. inSand and outSand must give opposite answers for them.
    const QPointF inPile(kHgAxisX, kHgFloorY - 5), inTop(kHgAxisX, kHgNeckY - 2), air(5, 5);
    EXPECT_TRUE(s->inSand().contains(inPile));
    EXPECT_TRUE(s->inSand().contains(inTop));
    EXPECT_FALSE(s->inSand().contains(air));
    // With odd-even filling the sand shapes become holes in the surrounding area, whichever way
    // their outlines run.
    EXPECT_EQ(s->outSand().fillRule(), Qt::OddEvenFill);
    EXPECT_TRUE(s->outSand().contains(air));
    EXPECT_FALSE(s->outSand().contains(inPile));
    // Comparing addresses shows that the path is kept in the state and not built again for a
    // second call.
    EXPECT_EQ(&s->inSand(), &s->inSand());

    EXPECT_TRUE(hgChamberClip().contains(QPointF(kHgAxisX, 400)));
    EXPECT_FALSE(hgChamberClip().contains(QPointF(10, 400)));
    EXPECT_FALSE(hgGlassOutline().isEmpty());
}

TEST(HourglassModel, ProgressIsClampedAndKeyedInStepsOfOneTwoMillionth) {
    // These compare pointers, so equality means the memo handed out the very same state.
    EXPECT_EQ(hgSandState(-0.4), hgSandState(0));
    EXPECT_EQ(hgSandState(1.7), hgSandState(1));
    // At two million steps 0.3 has key 600000. Adding 1e-7 gives 600000.2, which rounds to the
    // same key; adding 1e-6 gives 600002, another state.
    EXPECT_EQ(hgSandState(0.3), hgSandState(0.3 + 1e-7));
    EXPECT_NE(hgSandState(0.3), hgSandState(0.3 + 1e-6));
    // A damaged record's progress reads as the start, not as an undefined key.
    EXPECT_EQ(hgSandState(std::numeric_limits<double>::quiet_NaN()), hgSandState(0));
}

TEST(HourglassModel, TheMemoKeepsTheEightStatesAskedForLast) {
    // An hour of sand in 0.2 px steps: the memo never grows past eight.
    const double step = 1.0 / 2'000'000 * 20;
    double p = 0.05;
    int most = 0;
    for (int i = 0; i < 2000; ++i, p += step) {
        hgSandState(p);
        most = std::max(most, hgStateCacheSize());
    }
    EXPECT_EQ(most, 8);
    // The newest eight are kept; asking again for one keeps it in.
    const HgStatePtr recent = hgSandState(p - 3 * step);
    EXPECT_EQ(hgSandState(p - 3 * step), recent);
    // Seven new states fill the other seven places. The one asked for again just before survives
    // only because that request made it the newest.
    for (int i = 0; i < 7; ++i) hgSandState(p + i * step);
    EXPECT_EQ(hgSandState(p - 3 * step), recent);
    // A holder keeps its state after the memo let it go.
    const HgStatePtr old = hgSandState(0.05);
    // Eight others push the first state out. As old still holds it, its memory cannot be reused,
    // and a different pointer proves a rebuild with equal values.
    for (int i = 1; i <= 8; ++i) hgSandState(0.05 + i * step);
    EXPECT_EQ(hgStateCacheSize(), 8);
    EXPECT_NE(hgSandState(0.05), old);
    EXPECT_DOUBLE_EQ(hgSandState(0.05)->pilePeak, old->pilePeak);
}

TEST(HourglassModel, SandColourRampWritesIntoTheCallersArray) {
    // Brightness is held between 0 and 2.4, so -1 gives the colour of 0 and 3 that of 2.4. At 1
    // the ramp passes through the albedo.
    const struct {
        double brightness;
        double r, g, b;
    } cases[] = {
        {-1, 30, 9, 1}, {0, 30, 9, 1}, {0.45, 128, 61, 13}, {1, 210, 136, 50}, {2.4, 255, 244, 212}, {3, 255, 244, 212},
    };
    std::array<double, 3> out{};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.brightness);
        std::array<double, 3> &back = hgSandRGB(out, c.brightness);
        EXPECT_EQ(&back, &out);
        EXPECT_NEAR(out[0], c.r, 1e-9);
        EXPECT_NEAR(out[1], c.g, 1e-9);
        EXPECT_NEAR(out[2], c.b, 1e-9);
    }
    EXPECT_EQ(hgAlbedo(), (std::array<double, 3>{210, 136, 50}));
    for (const quint32 argb : hgBucketArgb()) EXPECT_EQ(argb >> 24, 0xFFu);
    hgSandRGB(out, 0.72);
    // The first bucket is the ramp at 0.72, each channel rounded and packed as red, green, blue
    // below an opaque alpha.
    EXPECT_EQ(hgBucketArgb()[0] & 0xFFFFFF, (quint32(std::lround(out[0])) << 16) | (quint32(std::lround(out[1])) << 8) |
                                                quint32(std::lround(out[2])));
}

TEST(HourglassModel, SmallRoutinesKeepToTheirRanges) {
    EXPECT_EQ(hgSmoothstep(0, 1, -1), 0);
    EXPECT_EQ(hgSmoothstep(0, 1, 2), 1);
    EXPECT_DOUBLE_EQ(hgSmoothstep(0, 2, 1), 0.5);
    for (double x = -20; x < 20; x += 0.37) {
        const double n = hgNoise1(x);
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 1);
    }
    // Two points almost on top of each other must still give the first one's y, not a value spoilt
    // by the tiny gap.
    const std::vector<double> flat = {5, 10, 5.0000001, 20};
    EXPECT_EQ(hgInterpY(flat, 5), 10);
    const std::vector<double> line = {0, 0, 10, 10, 20, 40};
    // 15 is half way from 10 to 20, so y is 10 + 0.5 × 30 = 25. Past the end the last y holds, and
    // a NaN reads as 0.
    EXPECT_DOUBLE_EQ(hgInterpY(line, 15), 25);
    EXPECT_DOUBLE_EQ(hgInterpY(line, 99), 40);
    EXPECT_EQ(hgInterpY(line, std::nan("")), 0);

    const auto stops = hgConeStops(0.1);
    ASSERT_EQ(stops.size(), 75u);
    EXPECT_EQ(stops.front().first, 0);
    EXPECT_EQ(stops.back().first, 1);
    // The first and last colours meet when the stops are laid round a cone, so any difference
    // would show as a seam.
    EXPECT_EQ(stops.front().second, stops.back().second);
    for (size_t i = 1; i < stops.size(); ++i) {
        EXPECT_GE(stops[i].first, stops[i - 1].first);
        EXPECT_GE(stops[i].second, 0);
        EXPECT_LE(stops[i].second, 255);
    }

    // A line that keeps everything, nothing, and the right half.
    const double whole = hgSettleArea(0, 0, 0);
    // With a zero direction no point differs from another: level 0 keeps the whole and level 1
    // nothing. Opposite directions keep half each, since the glass is symmetrical.
    EXPECT_GT(whole, hgFullArea());
    EXPECT_EQ(hgSettleArea(0, 0, 1), 0);
    EXPECT_NEAR(hgSettleArea(0, 1, 0), whole / 2, whole * 0.001);
    EXPECT_NEAR(hgSettleArea(0, -1, 0), whole / 2, whole * 0.001);
}

}  // namespace
}  // namespace quillory
