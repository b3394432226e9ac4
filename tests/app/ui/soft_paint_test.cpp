/*
 * Paints blurred discs, strokes and fills into transparent images and compares single pixels or
 * the total alpha with values worked out from the Gaussian. The disc is checked twice, first as a
 * bare profile function and then as drawn. Further tests draw through a scaled painter and on a
 * high-density image, where the shapes must keep their logical place. The last one compares an
 * outline built from points with Qt's own stroker.
 */
#include "ui/soft_paint.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace quillory {
namespace {

QImage blank(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without the fill the alpha checks would read leftovers.
    image.fill(Qt::transparent);
    return image;
}

// The total ink in an image: a blur moves alpha around but should hardly change this sum.
qint64 alphaSum(const QImage &image) {
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += qAlpha(image.pixel(x, y));
    return sum;
}

TEST(SoftPaint, DiscProfileMatchesTheBlurredDisc) {
    struct Case {
        // k is the disc's radius and u the distance from its centre, both in units of the blur's
        // sigma: radius 10 with sigma 5 is k = 2. The last case, a disc without size, has to give
        // exactly 0.
        qreal k, u, expected, tolerance;
    };
    // Centre of a blurred disc: 1 - e^(-k²/2); a wide disc's edge is half
    // strength; far outside nothing is left; deep inside everything.
    for (const Case &c : {Case{1, 0, 1 - std::exp(-0.5), 1e-4}, Case{2.5, 0, 1 - std::exp(-3.125), 1e-4},
                          Case{40, 40, 0.5, 0.01}, Case{2, 9, 0, 1e-6}, Case{20, 5, 1, 1e-6}, Case{0, 0, 0, 0}}) {
        EXPECT_NEAR(soft::blurredDiscProfile(c.k, c.u), c.expected, c.tolerance) << "k " << c.k << " u " << c.u;
    }
    // Falling off steadily from the centre.
    qreal last = 1;
    for (qreal u = 0; u < 6; u += 0.25) {
        const qreal v = soft::blurredDiscProfile(1.5, u);
        // The margin of 1e-9 allows for rounding. Since last starts at 1, the first step also
        // checks that the profile does not exceed full strength.
        EXPECT_LE(v, last + 1e-9);
        last = v;
    }
}

TEST(SoftPaint, BlurredDiscIsSoftAndCentred) {
    QImage image = blank(100, 100);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&image);
        soft::drawBlurredDisc(p, QPointF(50, 50), 10, QColor(255, 0, 0), 5);
    }
    const int centre = qAlpha(image.pixel(50, 50));
    // Radius 10 and sigma 5 give 1 - e^(-2), about 0.865, so an alpha near 220.
    EXPECT_NEAR(centre, 255 * (1 - std::exp(-2.0)), 6);
    // Soft edge: half strength near the rim, light glow beyond it, nothing far out.
    EXPECT_GT(qAlpha(image.pixel(50, 62)), 40);
    EXPECT_LT(qAlpha(image.pixel(50, 62)), centre);
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
    // Pixels are sampled at their middle: 35.5 and 64.5 are both 14.5 from the centre at 50, so 64
    // and not 65 is the mirror of 35.
    EXPECT_EQ(qAlpha(image.pixel(35, 50)), qAlpha(image.pixel(64, 50)));
    EXPECT_EQ(qGreen(image.pixel(50, 50)), 0);
}

TEST(SoftPaint, LayerBlurSpreadsAStrokeButKeepsItsInk) {
    QPainterPath path(QPointF(20, 50));
    path.lineTo(180, 50);
    const QPen pen(QColor(0, 0, 255), 6);
    QImage sharp = blank(200, 100);
    {
        QPainter p(&sharp);
        p.setRenderHint(QPainter::Antialiasing);
        p.strokePath(path, pen);
    }
    QImage soft = blank(200, 100);
    {
        QPainter p(&soft);
        p.setRenderHint(QPainter::Antialiasing);
        soft::drawBlurredStroke(p, path, pen, 4);
    }
    // About the same amount of colour, spread out past the line's edge.
    EXPECT_NEAR(double(alphaSum(soft)) / double(alphaSum(sharp)), 1.0, 0.15);
    // A 6-wide line blurred with sigma 4: about 0.55 of full strength on the
    // line, 0.18 at 6.5 px from it, little at 10.5 px.
    EXPECT_NEAR(qAlpha(soft.pixel(100, 50)), 139, 20);
    // The line covers y from 47 to 53, so this pixel is clear in the sharp image; any alpha there
    // in the other one comes from the blur.
    EXPECT_EQ(qAlpha(sharp.pixel(100, 56)), 0);
    // The middle of this pixel is 56.5, so 6.5 px from the line: 0.18 * 255 is about 46.
    EXPECT_NEAR(qAlpha(soft.pixel(100, 56)), 46, 15);
    EXPECT_LT(qAlpha(soft.pixel(100, 60)), 15);
    EXPECT_EQ(qAlpha(soft.pixel(100, 90)), 0);
    EXPECT_GT(qBlue(soft.pixel(100, 50)), 0);
    EXPECT_EQ(qRed(soft.pixel(100, 50)), 0);
}

TEST(SoftPaint, LayerFollowsThePainterTransform) {
    QPainterPath square;
    square.addRect(0, 0, 10, 10);
    QImage image = blank(100, 100);
    {
        QPainter p(&image);
        p.translate(40, 40);
        // The square from 0 to 10 lands on 40 to 60 in the image: doubled first, then moved by 40.
        p.scale(2, 2);
        soft::drawBlurredFill(p, square, QColor(0, 255, 0), 1);
    }
    EXPECT_GT(qAlpha(image.pixel(50, 50)), 200);  // the middle of the scaled square
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 0);
    EXPECT_EQ(qAlpha(image.pixel(80, 80)), 0);
}

TEST(SoftPaint, HighDensityTargetsKeepTheLogicalGeometry) {
    QPainterPath square;
    square.addRect(40, 40, 20, 20);
    for (qreal dpr : {1.0, 2.0}) {
        QImage image = blank(int(100 * dpr), int(100 * dpr));
        // Set before the painter opens, which takes its scale from the image. At a ratio of 2, 200
        // pixels then stand for 100 logical units.
        image.setDevicePixelRatio(dpr);
        {
            QPainter p(&image);
            soft::drawBlurredFill(p, square, QColor(0, 255, 0), 2);
            soft::drawBlurredDisc(p, QPointF(20, 80), 6, QColor(255, 0, 0), 2);
        }
        // Takes logical coordinates, so the same checks serve both densities: (50, 50) reads pixel
        // (100, 100) at ratio 2.
        auto at = [&](qreal x, qreal y) { return image.pixel(int(x * dpr), int(y * dpr)); };
        EXPECT_GT(qAlpha(at(50, 50)), 240) << dpr;
        // Nearly 10 units outside the square's edge at 40, almost five sigmas, where the alpha
        // rounds to 0.
        EXPECT_EQ(qAlpha(at(30, 50)), 0) << dpr;
        EXPECT_EQ(qAlpha(at(70, 50)), 0) << dpr;
        EXPECT_GT(qRed(at(20, 80)), 200) << dpr;
        EXPECT_EQ(qAlpha(at(20, 95)), 0) << dpr;
    }
}

TEST(SoftPaint, StrokeOutlineCoversWhatTheStrokerCovers) {
    // A smooth wave, as the login waves are, stroked both ways.
    QList<QPointF> points;
    // 81 points, 2 px apart, over one and a half periods; the wave ends at x = 180, back on the
    // middle line at y = 50.
    for (int x = 0; x <= 160; x += 2)
        points.append(QPointF(20 + x, 50 + 25 * std::sin(3 * std::numbers::pi * x / 160.0)));
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    QImage stroked = blank(200, 100), filled = blank(200, 100);
    {
        QPainter p(&stroked);
        p.setRenderHint(QPainter::Antialiasing);
        // Round caps and joins, because the outline under test has round ends.
        p.strokePath(path, QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    {
        QPainter p(&filled);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(soft::strokeOutline(points, 6), Qt::white);
    }
    qint64 differing = 0;
    // Counts pixels whose alpha differs by more than a quarter of the range; smaller differences
    // are expected along antialiased edges.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            differing += std::abs(qAlpha(stroked.pixel(x, y)) - qAlpha(filled.pixel(x, y))) > 64;
    // Alpha sum / 255 is the stroke's area in fully covered pixels, so at most 2 % of that area
    // may differ.
    EXPECT_LT(double(differing), 0.02 * double(alphaSum(stroked)) / 255);
    // Round ends reach half the width past the last point.
    EXPECT_GT(qAlpha(filled.pixel(182, int(points.last().y()))), 100);
    // The cap ends at 180 + 3 = 183, so pixel 182 is still covered and 185 is clear.
    EXPECT_EQ(qAlpha(filled.pixel(185, int(points.last().y()))), 0);
    EXPECT_TRUE(soft::strokeOutline({}, 6).isEmpty());
    // A single point has no direction but still gives a dot of radius 3, and (7, 5) is 2 px from
    // its middle.
    EXPECT_TRUE(soft::strokeOutline({QPointF(5, 5)}, 6).contains(QPointF(7, 5)));
}

}  // namespace
}  // namespace quillory
