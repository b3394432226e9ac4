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
    const Pose fromA{-0.06, -0.03, 1.0}, toA{0.07, 0.04, 1.08};
    EXPECT_TRUE(near(MinimalBackdropPainter::lightPose(0, 0.0), fromA));
    EXPECT_TRUE(near(MinimalBackdropPainter::lightPose(0, 26.0), toA));
    EXPECT_TRUE(near(MinimalBackdropPainter::lightPose(0, 52.0), fromA));
    const Pose halfway = MinimalBackdropPainter::lightPose(0, 13.0);
    EXPECT_NEAR(halfway.dx, 0.005, 1e-9);
    EXPECT_TRUE(near(MinimalBackdropPainter::lightPose(1, 34.0), Pose{-0.07, -0.04, 0.95}));
    EXPECT_TRUE(near(MinimalBackdropPainter::lightPose(1, std::nullopt), Pose{0, 0, 1}));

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
    const int made = cache.imagesMade();
    backdrop(0, 2, {300, 500});
    EXPECT_EQ(cache.imagesMade(), made) << "drawn again, not made again";
    backdrop(0, 3, {320, 500});
    EXPECT_EQ(cache.imagesMade(), made + 2);
    EXPECT_EQ(cache.size(), 2) << "the old size's images are gone";
    backdrop(0.5, 3, {320, 500});
    EXPECT_EQ(cache.imagesMade(), made + 4) << "the break palette's two lights";
    // Half scale, padded by three blurs each side.
    const QRectF box = MinimalBackdropPainter::lightBox(0, QSizeF(320, 500));
    const double blur = 28 * std::min(320 / 390.0, 500 / 844.0);
    const auto [image, drawn] = cache.light(QSizeF(320, 500), box, QColor(1, 2, 3), blur);
    EXPECT_EQ(drawn, box.adjusted(-3 * blur, -3 * blur, 3 * blur, 3 * blur));
    EXPECT_EQ(image.size(), QSize(int(std::ceil(drawn.width() / 2)), int(std::ceil(drawn.height() / 2))));
}

TEST(OrganicRingStrands, WobblesAroundHalfItsSizeAndBlendsToTheBreakColour) {
    double sum = 0;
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
    EXPECT_NEAR(half.red(), (0x8C + 0x7E) / 2.0, 1);

    // Still: the pose of t = 40 whatever the clock.
    EXPECT_EQ(ring(0, 3, true), ring(0, 40, false));
    EXPECT_NE(ring(0, 3, false), ring(0, 40, false));
    EXPECT_NE(ring(0, 40, false), ring(1, 40, false));
}

}  // namespace
}  // namespace quillory::test
