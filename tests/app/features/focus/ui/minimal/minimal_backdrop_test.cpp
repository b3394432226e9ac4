/*
 * Draws the minimal view's backdrop and ring into off-screen images and compares pixels, and
 * checks the numbers behind their motion directly. The painters take mix and clock as plain
 * arguments, with mix 0 for the focus palette and 1 for the break palette, so time is stepped by
 * hand. The cache tests feed one MinimalBackdropCache a changing input and hold its picture
 * against painted(), a fresh drawing from the same input. The blurred lights sit in a cache shared
 * through instance(), so the number of images made is read first and compared afterwards.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "features/focus/ui/minimal/pomodoro_minimal.h"

namespace quillory::test {
namespace {

QImage backdrop(double mix, double clock, QSize size = {390, 844}, bool paper = false, bool still = false) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    QPainter p(&image);
    MinimalBackdropPainter(mix, clock, paper, still).paint(p, size);
    return image;
}

QImage ring(double mix, double clock, bool still) {
    QImage image(180, 180, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    OrganicRingPainter(mix, clock, false, still, 150).paint(p, image.size());
    return image;
}

TEST(MinimalBackdrop, DrawsNothingOnAnEmptyCanvas) {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    QPainter p(&image);
    // A zero width and a zero height are tried separately, as either one alone must leave the
    // magenta ground untouched.
    MinimalBackdropPainter(0, 10, false, false).paint(p, QSizeF(0, 20));
    MinimalBackdropPainter(0, 10, false, false).paint(p, QSizeF(20, 0));
    OrganicRingPainter(0, 10, false, false, 150).paint(p, QSizeF(0, 20));
    p.end();
    EXPECT_EQ(image.pixel(10, 10), QColor(Qt::magenta).rgba());
}

TEST(MinimalBackdrop, CrossFadesTheFocusAndTheBreakPalettes) {
    for (const bool paper : {false, true}) {
        SCOPED_TRACE(paper ? "paper" : "dark");
        const QImage focus = backdrop(0, 10, {390, 844}, paper), rest = backdrop(1, 10, {390, 844}, paper);
        const QImage half = backdrop(0.5, 10, {390, 844}, paper);
        EXPECT_NE(focus, rest);
        // The top edge shows the gradient's first colour under faint lights.
        const QColor top = MinimalBackdropPainter::twin(false, paper).colors.front();
        EXPECT_LE(std::abs(QColor(focus.pixel(195, 0)).blue() - top.blue()), 24);
        for (const QPoint at : {QPoint(195, 5), QPoint(20, 420), QPoint(195, 800)}) {
            const QColor a = focus.pixel(at), b = rest.pixel(at), m = half.pixel(at);
            EXPECT_EQ(qAlpha(focus.pixel(at)), 255);
            // Each channel of the half picture must lie between its two ends, whichever palette is
            // brighter there. The 2 levels of slack allow for rounding: ends of 10 and 50 accept 8
            // to 52.
            for (const auto &[ca, cb, cm] :
                 {std::tuple{a.red(), b.red(), m.red()}, std::tuple{a.green(), b.green(), m.green()},
                  std::tuple{a.blue(), b.blue(), m.blue()}}) {
                EXPECT_GE(cm, std::min(ca, cb) - 2);
                EXPECT_LE(cm, std::max(ca, cb) + 2);
            }
        }
    }
}

TEST(MinimalBackdrop, TheLightsGlideThereAndBackAndTheGlowBreathes) {
    using Pose = MinimalBackdropPainter::Pose;
    const auto near = [](Pose a, Pose b) {
        return std::abs(a.dx - b.dx) < 1e-9 && std::abs(a.dy - b.dy) < 1e-9 && std::abs(a.scale - b.scale) < 1e-9;
    };
    // Light 0 goes from fromA to toA in 26 seconds and is back at 52. At 13 it is midway, so dx is
    // (-0.06 + 0.07) / 2 = 0.005. Light 1 has a period of its own and is at its far pose at 34.
    // Without a clock a light rests unshifted at scale 1.
    const Pose fromA{-0.06, -0.03, 1.0}, toA{0.07, 0.04, 1.08};
    EXPECT_TRUE(near(MinimalBackdropPainter::lightPose(0, 0.0), fromA));
    EXPECT_TRUE(near(MinimalBackdropPainter::lightPose(0, 26.0), toA));
    EXPECT_TRUE(near(MinimalBackdropPainter::lightPose(0, 52.0), fromA));
    const Pose halfway = MinimalBackdropPainter::lightPose(0, 13.0);
    EXPECT_NEAR(halfway.dx, 0.005, 1e-9);
    EXPECT_TRUE(near(MinimalBackdropPainter::lightPose(1, 34.0), Pose{-0.07, -0.04, 0.95}));
    EXPECT_TRUE(near(MinimalBackdropPainter::lightPose(1, std::nullopt), Pose{0, 0, 1}));

    // The glow rises for 3 seconds and falls for 3: the first value goes from 0.94 to 1.05, the
    // second from 0.6 to 1. Without a clock both are 1.
    const auto [s0, k0] = MinimalBackdropPainter::glowAt(0.0);
    const auto [s3, k3] = MinimalBackdropPainter::glowAt(3.0);
    EXPECT_NEAR(k0, 0.6, 1e-9);
    EXPECT_NEAR(s0, 0.94, 1e-9);
    EXPECT_NEAR(k3, 1, 1e-9);
    EXPECT_NEAR(s3, 1.05, 1e-9);
    EXPECT_NEAR(MinimalBackdropPainter::glowAt(6.0).second, 0.6, 1e-9);
    EXPECT_EQ(MinimalBackdropPainter::glowAt(std::nullopt), std::make_pair(1.0, 1.0));

    // With animations off nothing moves, whatever the clock says.
    EXPECT_EQ(backdrop(0, 3, {390, 844}, false, true), backdrop(0, 17, {390, 844}, false, true));
    EXPECT_NE(backdrop(0, 3), backdrop(0, 17));
}

TEST(MinimalBackdrop, MakesItsBlurredLightsOncePerColourAndSize) {
    MinimalLightCache &cache = MinimalLightCache::instance();
    backdrop(0, 1, {300, 500});  // a size of its own
    // Earlier tests may already have filled the shared cache, so the checks below count from this
    // reading.
    const int made = cache.imagesMade();
    backdrop(0, 2, {300, 500});
    EXPECT_EQ(cache.imagesMade(), made) << "drawn again, not made again";
    backdrop(0, 3, {320, 500});
    EXPECT_EQ(cache.imagesMade(), made + 2);
    EXPECT_EQ(cache.size(), 2) << "the old size's images are gone";
    // A mix between 0 and 1 needs the lights of both palettes. The focus pair of this size is
    // still cached, so two images are added, not four.
    backdrop(0.5, 3, {320, 500});
    EXPECT_EQ(cache.imagesMade(), made + 4) << "the break palette's two lights";
    // Half scale, padded by three blurs each side.
    const QRectF box = MinimalBackdropPainter::lightBox(0, QSizeF(320, 500));
    // The blur shrinks with the tighter side: 320 / 390 is about 0.82 and 500 / 844 about 0.59, so
    // it is 28 * 0.59, about 16.6. The padding is then nearly 50 on each side.
    const double blur = 28 * std::min(320 / 390.0, 500 / 844.0);
    const auto [image, drawn] = cache.light(QSizeF(320, 500), box, QColor(1, 2, 3), blur);
    EXPECT_EQ(drawn, box.adjusted(-3 * blur, -3 * blur, 3 * blur, 3 * blur));
    EXPECT_EQ(image.size(), QSize(int(std::ceil(drawn.width() / 2)), int(std::ceil(drawn.height() / 2))));
}

TEST(OrganicRingStrands, WobblesAroundHalfItsSizeAndBlendsToTheBreakColour) {
    double sum = 0;
    // The 160 angles are spread evenly over one turn. Single radii may stray by 4 percent, about
    // 5.7, but their mean must stay within 0.5, so the wobble cannot shift the ring's overall
    // size.
    for (int j = 0; j < 160; ++j) {
        const double r = OrganicRingPainter::radiusAt(0, 0, 2 * M_PI * j / 160, 12.5);
        EXPECT_NEAR(r, 141.4, 141.4 * 0.04);
        sum += r;
    }
    EXPECT_NEAR(sum / 160, 141.4, 0.5);
    EXPECT_NE(OrganicRingPainter::radiusAt(0, 0, 1, 0), OrganicRingPainter::radiusAt(0, 0, 1, 5));
    EXPECT_NE(OrganicRingPainter::radiusAt(0, 0, 1, 5), OrganicRingPainter::radiusAt(0.7, 0.3, 1, 5));

    EXPECT_EQ(OrganicRingPainter::colorAt(false, 0).rgba(), 0xFF8CB8FAu);
    EXPECT_EQ(OrganicRingPainter::colorAt(false, 1).rgba(), 0xFF7EEAC0u);
    EXPECT_EQ(OrganicRingPainter::colorAt(true, 0).rgba(), 0xFF2563EBu);
    EXPECT_EQ(OrganicRingPainter::colorAt(true, 1).rgba(), 0xFF109669u);
    const QColor half = OrganicRingPainter::colorAt(false, 0.5);
    // The middle of 0x8C (140) and 0x7E (126) is 133, give or take one level for rounding.
    EXPECT_NEAR(half.red(), (0x8C + 0x7E) / 2.0, 1);

    // Still: the pose of t = 40 whatever the clock.
    EXPECT_EQ(ring(0, 3, true), ring(0, 40, false));
    EXPECT_NE(ring(0, 3, false), ring(0, 40, false));
    EXPECT_NE(ring(0, 40, false), ring(1, 40, false));
}

}  // namespace
}  // namespace quillory::test

namespace quillory::test {
namespace {

// The largest difference of one colour channel between two pictures.
int largestDifference(const QImage &a, const QImage &b) {
    // Alpha is left out, and the loops run over the bounds of a, so b must be at least as large.
    // Equal colours give 0.
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max(
                {most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

QImage painted(const MinimalBackdropCache::Input &in) {
    // The image is sized in device pixels, while the painter works in logical ones: 200 by 300 at
    // ratio 2 makes a 400 by 600 image. The ratio must be set before the painter opens, and the
    // ground and the antialiasing hint count too, since the tests expect exact equality with the
    // cache's picture.
    QImage image((QSizeF(in.size) * in.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(in.ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    MinimalBackdropPainter(in.mix, in.clock, in.papercraft, in.noAnimation).paint(p, QSizeF(in.size));
    return image;
}

// Over a minute of decoration ticks the cached picture draws a fraction of
// the frames, each change inside what it reports, and never strays from the
// exact picture by more than a few colour levels.
TEST(MinimalBackdropCache, FollowsTheClockByStepsThatDoNotShow) {
    struct Case {
        const char *name;
        double mix, ratio;
        bool paper;
    };
    for (const Case &c : {Case{"dark focus", 0, 1, false}, Case{"paper break", 1, 1, true},
                          Case{"dark break at ratio 2", 1, 2, false}}) {
        SCOPED_TRACE(c.name);
        MinimalBackdropCache cache;
        MinimalBackdropCache::Input in{QSize(200, 300), c.ratio, c.mix, 100, c.paper, false};
        EXPECT_EQ(cache.update(in), QRect(0, 0, 200, 300));
        EXPECT_EQ(cache.image(), painted(in)) << "the first picture is the painter's own";
        EXPECT_TRUE(cache.update(in).isEmpty());

        const QRect glow = MinimalBackdropPainter::glowBounds(QSizeF(in.size)).toAlignedRect();
        int ticks = 0, drawn = 0, worst = 0;
        // The clock runs from 100 to 160 in steps of 0.033, about 1,800 ticks, so the limit below
        // allows some 600 redraws. The first tick repeats the input already drawn and changes
        // nothing.
        for (; in.clock < 160; in.clock += 0.033, ++ticks) {
            const QImage before = cache.image().copy();
            const QRect changed = cache.update(in);
            if (changed.isEmpty()) {
                EXPECT_EQ(cache.image(), before);
                continue;
            }
            ++drawn;
            EXPECT_TRUE(changed == QRect(0, 0, 200, 300) || changed == (glow & QRect(0, 0, 200, 300)));
            if (changed != QRect(0, 0, 200, 300)) {
                // Outside the glow's box nothing moved.
                QImage outside = cache.image().copy(), was = before;
                // Blacking out the reported rectangle in both copies leaves just the pixels
                // outside it to differ. Painting on was detaches it, so before keeps its content.
                QPainter(&outside).fillRect(changed, Qt::black);
                QPainter(&was).fillRect(changed, Qt::black);
                EXPECT_EQ(outside, was);
            }
            // The exact picture is painted for comparison on redrawn ticks whose number divides by
            // 7, so this full paint runs on at most about one tick in seven.
            if (ticks % 7 == 0) worst = std::max(worst, largestDifference(cache.image(), painted(in)));
        }
        EXPECT_LT(drawn, ticks / 3);
        EXPECT_LE(worst, 3) << "a small canvas, where the lights are steepest";
    }
}

TEST(MinimalBackdropCache, StillOrResizedOrBetweenPhases) {
    MinimalBackdropCache cache;
    MinimalBackdropCache::Input in{QSize(120, 200), 1, 0, 10, false, true};
    cache.update(in);
    in.clock = 40;
    EXPECT_TRUE(cache.update(in).isEmpty()) << "with animations off nothing moves";

    // The clock has not moved since the last update; switching animations back on is enough to
    // call for a whole redraw.
    in.noAnimation = false;
    EXPECT_EQ(cache.update(in), QRect(0, 0, 120, 200));
    in.mix = 0.4;  // a break coming in: drawn whole each time
    EXPECT_EQ(cache.update(in), QRect(0, 0, 120, 200));
    EXPECT_EQ(cache.image(), painted(in));
    in.size = QSize(140, 200);
    EXPECT_EQ(cache.update(in), QRect(0, 0, 140, 200));
    EXPECT_EQ(cache.image(), painted(in));
    // A default QSize is invalid, -1 by -1. The cache must then report no change and also drop the
    // picture it held.
    in.size = QSize();
    EXPECT_TRUE(cache.update(in).isEmpty());
    EXPECT_TRUE(cache.image().isNull());
}

}  // namespace
}  // namespace quillory::test
