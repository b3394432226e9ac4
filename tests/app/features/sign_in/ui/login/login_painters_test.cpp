/*
 * Draws the login painters onto transparent off-screen images and checks them twice over: through
 * the geometry they report, and through the pixels they leave. Painters are built as plain values
 * with fixed progress numbers, so a test asks for a moment of the animation directly and needs no
 * widget, clock or event loop. The render helper turns a painter into an image, and the alpha sum
 * tells whether and how strongly it drew. Expected positions are worked out from the area's size
 * and the scale, often 1.4, so that a length left unscaled shows up.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "features/sign_in/ui/login/particle_flow.painter.h"
#include "features/sign_in/ui/login/single_graph.painter.h"
#include "features/sign_in/ui/login/wave_to_pie.painter.h"

namespace quillory {
namespace {

constexpr qreal kPi = std::numbers::pi_v<qreal>;
// The numbers of a hop act as start, end and relative height: {0.2, 0.5, 0.6} peaks at progress
// 0.35, at 0.6 of the full height. Each hop starts where the one before ends, so the ball has no
// gap to rest in.
const QList<BounceData> kMath{{0, 0.2, 1.0}, {0.2, 0.5, 0.6}, {0.5, 0.85, 0.3}, {0.85, 1.0, 0.15}};
const QColor kGreen(0xFF4CAF50);
const std::array<QColor, 4> kFour{QColor(0xFF9F7DFF), QColor(0xFF00BCD4), QColor(0xFFFF9800), QColor(0xFF4CAF50)};

// Works for any type with a matching paint(). The image takes the rounded size while the painter
// gets the exact one, so fractional sizes still reach its geometry unrounded.
template <typename Painter>
QImage render(const Painter &painter, QSizeF size) {
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without the fill the alpha checks would read
    // leftovers.
    image.fill(Qt::transparent);
    QPainter p(&image);
    painter.paint(p, size);
    return image;
}

// Zero means that each pixel is fully transparent. The sum also follows opacity in proportion,
// which the half-strength comparison of the particle flow relies on.
qint64 alphaSum(const QImage &image) {
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += qAlpha(image.pixel(x, y));
    return sum;
}

void expectNear(QPointF actual, QPointF expected, const char *what) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
}

// --- the memory graph ---

TEST(SingleGraphPainter, NothingAtProgressZero) {
    // The negative value checks that progress below the range draws nothing either, rather than
    // running the curves backwards.
    for (qreal progress : {0.0, -0.5}) {
        const SingleGraphPainter graph(progress, kMath, kGreen, 1.0);
        EXPECT_EQ(alphaSum(render(graph, {180, 35})), 0) << progress;
    }
}

TEST(SingleGraphPainter, FinishedGraphShowsEverythingWithTheBallAtTheEnd) {
    // At scale 1.4 the area is 252 by 49, so the ball ends at (252, 41.65): the right edge, on the
    // base line at 0.85 of the height.
    const QSizeF size(180 * 1.4, 35 * 1.4);
    const SingleGraphPainter graph(1.0, kMath, kGreen, 1.4);
    expectNear(graph.ballCentre(size), QPointF(size.width(), 0.85 * size.height()), "ball");
    // Every hop traced in full, 17 points each.
    EXPECT_EQ(graph.tracePoints(size).size(), 4 * 17);
    expectNear(graph.tracePoints(size).last(), QPointF(size.width(), 0.85 * size.height()), "trace end");
    // 102 is 40 % of the full alpha of 255, the most a dot reaches.
    for (const BounceData &hop : kMath) EXPECT_EQ(SingleGraphPainter::hopDotAlpha(hop, 1.0), 102);
}

TEST(SingleGraphPainter, ArrowHeadFadesInOverTheLastStretch) {
    // Without hops the ball stays at the left, leaving the arrow head alone.
    const QSizeF size(180, 35);
    // Reads one pixel inside the arrow head: 3 columns from the right edge and 2 rows above the
    // base line, row int(29.75) - 2 = 27.
    auto arrowAlpha = [&](qreal progress) {
        const QImage image = render(SingleGraphPainter(progress, {}, kGreen, 1), size);
        const QRgb arrow = image.pixel(177, int(0.85 * 35) - 2);
        // White has equal red and blue, whereas kGreen has 0x4C against 0x50. A fully transparent
        // pixel passes trivially, so the alpha checks below have to show that something was drawn.
        EXPECT_EQ(qRed(arrow), qBlue(arrow)) << "white";
        return qAlpha(arrow);
    };
    EXPECT_EQ(arrowAlpha(0.95), 0);
    // The fade spans 0.95 to 1.0, so 0.96 is 0.01 / 0.05 = 0.2 of the way. At a full alpha near 64
    // one step of rounding is about 0.016, hence the tolerance on the ratio.
    const int partly = arrowAlpha(0.96), fully = arrowAlpha(1.0);
    EXPECT_GT(fully, 30);
    EXPECT_LE(fully, 64);  // 25 % white at most
    EXPECT_NEAR(double(partly) / fully, 0.2, 0.06);
}

TEST(SingleGraphPainter, BallFollowsTheHopsAndRestsOnTheirBoundaries) {
    const QSizeF size(180, 35);
    // The base line is at 29.75 and a full hop rises 26.25, up to 3.5. The ball's x is progress
    // times width; the second peak is (0.35 * 180, 29.75 - 0.6 * 26.25) = (63, 14).
    const qreal y0 = 0.85 * 35, top = 0.75 * 35;
    struct Case {
        qreal progress;
        QPointF ball;
    };
    for (const Case &c : {Case{0.1, {18, y0 - top}},         // peak of the first (full) hop
                          Case{0.2, {36, y0}},               // boundary of hops 1 and 2
                          Case{0.35, {63, y0 - 0.6 * top}},  // peak of the second
                          Case{0.5, {90, y0}}, Case{0.85, {153, y0}}}) {
        expectNear(SingleGraphPainter(c.progress, kMath, kGreen, 1).ballCentre(size), c.ball, "ball");
    }
    // Past hops that leave a gap, the ball rests where the last one ended.
    const QList<BounceData> gap{{0, 0.4, 1.0}, {0.6, 1.0, 0.5}};
    expectNear(SingleGraphPainter(0.5, gap, kGreen, 1).ballCentre(size), QPointF(0.4 * 180, y0), "gap");
}

TEST(SingleGraphPainter, TraceGrowsInSixteenthsOfAHopAndDotsFadeIn) {
    const QSizeF size(180, 35);
    // Progress 0.001 is 0.08 sixteenths into the first hop, so its starting point alone is on the
    // trace.
    struct Case {
        qreal progress;
        int points;
    };
    // Half of hop 1: j = 0..8; all of hop 1 plus a quarter of hop 2: 17 + 5.
    for (const Case &c : {Case{0.1, 9}, Case{0.2 + 0.3 / 4, 17 + 5}, Case{0.001, 1}})
        EXPECT_EQ(SingleGraphPainter(c.progress, kMath, kGreen, 1).tracePoints(size).size(), c.points) << c.progress;
    // -1 stands for a dot whose hop has not begun, 0 for one that has just begun and is still
    // invisible. The fade runs on overall progress, not on the hop's length: 1/16 after the start
    // it is half of 102.
    EXPECT_EQ(SingleGraphPainter::hopDotAlpha(kMath[1], 0.1), -1);
    EXPECT_EQ(SingleGraphPainter::hopDotAlpha(kMath[1], 0.2), 0);
    EXPECT_EQ(SingleGraphPainter::hopDotAlpha(kMath[1], 0.2 + 1.0 / 16), 51);
    EXPECT_EQ(SingleGraphPainter::hopDotAlpha(kMath[1], 0.5), 102);
}

TEST(LoginPainters, RepaintOnlyWhenTheirAnimatedValuesMove) {
    const SingleGraphPainter g(0.5, kMath, kGreen, 1);
    // Hops, colour and scale all differ here, yet equal progress means no repaint. The painters
    // below follow the same rule for colours and scale.
    EXPECT_FALSE(SingleGraphPainter(0.5, {}, Qt::red, 2).shouldRepaint(g));
    EXPECT_TRUE(SingleGraphPainter(0.6, kMath, kGreen, 1).shouldRepaint(g));

    const WaveToPiePainter w(0.1, 0.2, 0.3, kFour, 1);
    EXPECT_FALSE(WaveToPiePainter(0.1, 0.2, 0.3, {}, 2).shouldRepaint(w));
    // Each of these changes a single value, so leaving one out of the comparison fails its own
    // line.
    EXPECT_TRUE(WaveToPiePainter(0.15, 0.2, 0.3, kFour, 1).shouldRepaint(w));
    EXPECT_TRUE(WaveToPiePainter(0.1, 0.25, 0.3, kFour, 1).shouldRepaint(w));
    EXPECT_TRUE(WaveToPiePainter(0.1, 0.2, 0.35, kFour, 1).shouldRepaint(w));

    const ParticleFlowPainter f(0.1, 0.8, kFour, 1);
    EXPECT_FALSE(ParticleFlowPainter(0.1, 0.8, {}, 2).shouldRepaint(f));
    EXPECT_TRUE(ParticleFlowPainter(0.2, 0.8, kFour, 1).shouldRepaint(f));
    EXPECT_TRUE(ParticleFlowPainter(0.1, 0.9, kFour, 1).shouldRepaint(f));
}

// --- waves into a ring chart ---

qreal waveSwing(const WaveToPiePainter &painter, int index, QSizeF size) {
    // Largest distance of a sample from mid-height. Samples can fall on either side of a crest, so
    // the result may stay slightly under the true amplitude.
    qreal swing = 0;
    for (const QPointF &p : painter.wavePoints(index, size))
        swing = std::max(swing, std::abs(p.y() - size.height() / 2));
    return swing;
}

TEST(WaveToPiePainter, MorphTradesTheWavesForTheChart) {
    const qreal s = 1.4;
    const QSizeF size(300 * s, 100 * s);
    // With morph m the fade is 1 - m, the length (0.8 - 0.4m) of the width, the radius 35 * s * m
    // and the swing 60 * s * (1 - m). For m = 0.5 at s = 1.4 that gives length 252, radius 24.5
    // and swing 42.
    struct Case {
        qreal morph, fade, chart, length, radius, swing0;
    };
    // Wave 0 has amplitude factor 2 on 30 s; its samples get within 2 % of the crest.
    for (const Case &c :
         {Case{0, 1, 0, 0.8 * size.width(), 0, 60 * s}, Case{0.5, 0.5, 0.5, 0.6 * size.width(), 17.5 * s, 30 * s},
          Case{1, 0, 1, 0.4 * size.width(), 35 * s, 0}}) {
        const WaveToPiePainter painter(0, c.morph, 0, kFour, s);
        EXPECT_NEAR(painter.waveFade(), c.fade, 1e-9) << c.morph;
        EXPECT_NEAR(painter.chartStrength(), c.chart, 1e-9) << c.morph;
        EXPECT_NEAR(painter.waveLength(size), c.length, 1e-9) << c.morph;
        EXPECT_NEAR(painter.ringRadius(), c.radius, 1e-9) << c.morph;
        // The added 1e-9 keeps a tolerance for the flattened wave, where 2 % of zero would demand
        // an exact match.
        EXPECT_NEAR(waveSwing(painter, 0, size), c.swing0, 0.02 * c.swing0 + 1e-9) << c.morph;
        const QList<QPointF> points = painter.wavePoints(0, size);
        EXPECT_NEAR(points.first().x(), size.width() / 2 - c.length / 2, 1e-9);
        // Samples stay 2 pixels apart although the scale is 1.4: the spacing does not grow with
        // it.
        EXPECT_NEAR(points[1].x() - points[0].x(), 2, 1e-9);
        EXPECT_LE(points.last().x(), size.width() / 2 + c.length / 2 + 1e-9);
    }
    // Wave only: nothing in the chart's corners of the area once flattened away.
    const QImage chartOnly = render(WaveToPiePainter(0, 1, 0, kFour, s), size);
    EXPECT_EQ(qAlpha(chartOnly.pixel(5, 5)), 0);
    // x = 63 lies within the full waves, 42 to 378, but outside the flattened length of 126 to 294
    // and the ring's radius of 49 around 210. Ink here would mean a wave that was not faded out.
    EXPECT_EQ(qAlpha(chartOnly.pixel(int(size.width() * 0.15), int(size.height() / 2))), 0);
    const QImage wavesOnly = render(WaveToPiePainter(0, 0, 0, kFour, s), size);
    EXPECT_GT(qAlpha(wavesOnly.pixel(int(size.width() * 0.1) + 1, int(size.height() / 2))), 0);
}

TEST(WaveToPiePainter, SlicesStartUpAndTurnClockwise) {
    const QSizeF size(300, 100);
    const QPointF c(150, 50);
    const WaveToPiePainter still(0, 1, 0, kFour, 1);
    // A slice is a start angle and a span. The last one ends at 1.5 pi, a full turn after the
    // first one's start at -pi / 2, so the slices close the ring.
    EXPECT_NEAR(still.sliceAngles(0).first, -kPi / 2, 1e-12);
    EXPECT_NEAR(still.sliceAngles(3).first + still.sliceAngles(3).second, 1.5 * kPi, 1e-12);
    // Samples at three quarters of the outer radius, 26.25 pixels from the centre. The image's y
    // axis points down, so growing angles run clockwise.
    auto probe = [&](const WaveToPiePainter &painter, qreal angle) {
        const QImage image = render(painter, size);
        return image.pixel((c + 0.75 * 35 * QPointF(std::cos(angle), std::sin(angle))).toPoint());
    };
    // The purple first slice is just clockwise of twelve o'clock; a quarter
    // turn later it is just clockwise of three o'clock, where cyan was.
    const qreal justPastTop = -kPi / 2 + 0.3;
    const qreal justPastRight = 0.3;
    EXPECT_GT(qRed(probe(still, justPastTop)), 100);
    EXPECT_LT(qRed(probe(still, justPastRight + kPi / 2)), 100);  // orange-free, cyan or green area
    const WaveToPiePainter turned(0, 1, 0.25, kFour, 1);
    EXPECT_GT(qRed(probe(turned, justPastRight)), 100);
    // Red above 100 admits purple (0x9F) and orange (0xFF) but not cyan or green; blue above 150
    // then rules out orange, which has none.
    EXPECT_GT(qBlue(probe(turned, justPastRight)), 150);
}

// --- particles into the card ---

TEST(ParticleFlowPainter, NothingUntilTheSourcesAreHalfIn) {
    for (qreal sources : {0.0, 0.3, 0.5}) {
        const ParticleFlowPainter flow(0.3, sources, kFour, 1);
        EXPECT_EQ(flow.flowStrength(), 0) << sources;
        EXPECT_EQ(alphaSum(render(flow, {300, 160})), 0) << sources;
    }
    // The strength is twice the part of the source progress beyond 0.5: (0.75 - 0.5) * 2 = 0.5.
    EXPECT_NEAR(ParticleFlowPainter(0.3, 0.75, kFour, 1).flowStrength(), 0.5, 1e-12);
    EXPECT_NEAR(ParticleFlowPainter(0.3, 1.0, kFour, 1).flowStrength(), 1, 1e-12);
    // Half strength: about half the ink of the full flow.
    const qreal half = double(alphaSum(render(ParticleFlowPainter(0.3, 0.75, kFour, 1), {300, 160})));
    const qreal full = double(alphaSum(render(ParticleFlowPainter(0.3, 1.0, kFour, 1), {300, 160})));
    EXPECT_NEAR(half / full, 0.5, 0.08);
}

TEST(ParticleFlowPainter, SourcesParticlesAndTrails) {
    const qreal s = 1.4;
    const QSizeF size(300 * s, 160 * s);
    const ParticleFlowPainter flow(0.3, 1, kFour, s);
    const QPointF c(150 * s, 80 * s);
    expectNear(flow.sourcePosition(0, size), c + QPointF(-90 * s, -45 * s), "source 0");
    expectNear(flow.sourcePosition(3, size), c + QPointF(90 * s, 45 * s), "source 3");
    // Upper trails bow right, lower ones left.
    expectNear(flow.trailControl(1, size), (flow.sourcePosition(1, size) + c) / 2 + QPointF(20 * s, 0), "trail 1");
    // A control point is the middle between source and centre, moved 20 scaled pixels sideways.
    expectNear(flow.trailControl(2, size), (flow.sourcePosition(2, size) + c) / 2 + QPointF(-20 * s, 0), "trail 2");
    // Five evenly spaced particles, each crossing twice per cycle.
    struct Case {
        qreal value;
        int j;
        qreal t;
    };
    // Progress is the fraction of 2 * value + j / 5. For value 0.45 and j = 4 that is 0.9 + 0.8 =
    // 1.7, which wraps to 0.7.
    for (const Case &k : {Case{0, 0, 0}, Case{0, 3, 0.6}, Case{0.25, 0, 0.5}, Case{0.5, 2, 0.4}, Case{0.45, 4, 0.7}})
        EXPECT_NEAR(ParticleFlowPainter(k.value, 1, kFour, 1).particleProgress(k.j), k.t, 1e-9)
            << k.value << " " << k.j;
}

}  // namespace
}  // namespace quillory
