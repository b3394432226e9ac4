#include "features/goal/ui/island/island_surface.h"

#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <optional>

#include "features/goal/island/island_look.h"

namespace quillory::test {
namespace {

QImage islandCanvasImage(int w = 200, int h = 120) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The smallest rectangle of pixels with any coverage.
QRect islandCoverage(const QImage &image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) box = box.united(QRect(x, y, 1, 1));
    return box;
}

TEST(IslandSurfaceState, OpacityIsClampedAndRestoredWithTheBlendMode) {
    QImage image = islandCanvasImage();
    QPainter painter(&image);
    IslandSurface g(painter);
    EXPECT_EQ(g.alpha(), 1);
    EXPECT_EQ(g.blend, QPainter::CompositionMode_SourceOver);
    g.setAlpha(1.7);
    EXPECT_EQ(g.alpha(), 1);
    g.setAlpha(-0.2);
    EXPECT_EQ(g.alpha(), 0);
    g.setAlpha(0.8);

    g.save();
    g.setAlpha(0.3);
    g.blend = QPainter::CompositionMode_Plus;
    g.translate(50, 0);
    g.save();
    g.blend = QPainter::CompositionMode_SourceAtop;
    g.restore();
    EXPECT_EQ(g.blend, QPainter::CompositionMode_Plus);
    EXPECT_EQ(g.alpha(), 0.3);
    g.restore();
    EXPECT_EQ(g.alpha(), 0.8);
    EXPECT_EQ(g.blend, QPainter::CompositionMode_SourceOver);
    EXPECT_EQ(g.canvas().worldTransform(), QTransform());  // the painter's state came back too
    EXPECT_EQ(g.depth(), 0);
}

TEST(IslandSurfaceFills, TheSurfaceOpacityScalesColoursAndShaders) {
    QImage image = islandCanvasImage();
    {
        QPainter painter(&image);
        IslandSurface g(painter);
        g.setAlpha(0.4);
        g.fillRect(QRectF(0, 0, 50, 50), QColor::fromRgbF(1, 0, 0, 0.5));
        QLinearGradient opaque(0, 0, 100, 0);
        opaque.setColorAt(0, Qt::blue);
        opaque.setColorAt(1, Qt::blue);
        g.fillRect(QRectF(100, 0, 50, 50), opaque);
        g.setAlpha(1);
        g.fillRect(QRectF(0, 60, 20, 20));  // neither: black
    }
    EXPECT_NEAR(qAlpha(image.pixel(25, 25)), 0.2 * 255, 1.5);
    EXPECT_NEAR(qAlpha(image.pixel(125, 25)), 0.4 * 255, 1.5);
    EXPECT_EQ(image.pixel(10, 70), qRgba(0, 0, 0, 255));
}

TEST(IslandSurfaceFills, EllipseBoundsFollowTheRotation) {
    struct Case {
        double rot;
        QRect covers;
    };
    for (const Case &c :
         {Case{0, QRect(QPoint(70, 40), QPoint(129, 59))}, Case{M_PI / 2, QRect(QPoint(90, 20), QPoint(109, 79))}}) {
        QImage image = islandCanvasImage(200, 120);
        {
            QPainter painter(&image);
            IslandSurface g(painter);
            g.fillEllipse(100, 50, 30, 10, QColor(Qt::white), c.rot);
            EXPECT_EQ(g.depth(), 0);
        }
        const QRect box = islandCoverage(image);
        EXPECT_NEAR(box.left(), c.covers.left(), 1) << c.rot;
        EXPECT_NEAR(box.right(), c.covers.right(), 1) << c.rot;
        EXPECT_NEAR(box.top(), c.covers.top(), 1) << c.rot;
        EXPECT_NEAR(box.bottom(), c.covers.bottom(), 1) << c.rot;
    }
}

TEST(IslandSurfaceImages, NothingAtOpacityZeroAndGlowsKeepTheirOpacity) {
    QImage sprite(8, 8, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::white);
    QImage image = islandCanvasImage();
    {
        QPainter painter(&image);
        IslandSurface g(painter);
        g.setAlpha(0);
        g.image(sprite, QRectF(0, 0, 8, 8), QRectF(0, 0, 40, 40));
        g.imageAt(sprite, 0, 0, 40, 40);
        g.setAlpha(0.9);
        g.glow(sprite, 20, 20, 20, 0.003);
        EXPECT_EQ(g.alpha(), 0.9);
        EXPECT_TRUE(islandCoverage(image).isNull());
        g.glow(sprite, 100, 60, 10, 0.5);
        EXPECT_EQ(g.alpha(), 0.5);
    }
    EXPECT_NEAR(qAlpha(image.pixel(100, 60)), 128, 2);
    EXPECT_EQ(islandCoverage(image), QRect(90, 50, 20, 20));
}

// Whether any pixel of the image is only partly covered.
bool hasSoftEdges(const QImage &image, const QRect &area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int a = qAlpha(image.pixel(x, y));
            if (a > 0 && a < 255) return true;
        }
    return false;
}

TEST(IslandSurfaceImages, HardImageEdgesLeaveFillsAndStrokesSmooth) {
    QImage sprite(8, 8, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::white);
    for (const bool smooth : {true, false}) {
        QImage image = islandCanvasImage();
        {
            QPainter painter(&image);
            IslandSurface g(painter);
            g.smoothImageEdges = smooth;
            g.scale(0.5, 0.5);
            g.imageAt(sprite, 20.6, 20.6, 40.7, 40.7);
            g.fillRect(QRectF(200.5, 20.5, 40, 40), QColor(Qt::white));
            g.strokeLine(QPointF(100.5, 150.5), QPointF(300.5, 190.5), QColor(Qt::white), 3);
        }
        const QRect drawnImage(8, 8, 26, 26), filled(98, 8, 26, 26), stroked(48, 72, 104, 26);
        EXPECT_EQ(hasSoftEdges(image, drawnImage), smooth);
        EXPECT_FALSE(islandCoverage(image.copy(drawnImage)).isNull());
        EXPECT_TRUE(hasSoftEdges(image, filled)) << smooth;
        EXPECT_TRUE(hasSoftEdges(image, stroked)) << smooth;
    }
}

TEST(IslandSurfaceImages, APixelImageLandsOnTheNearestDevicePixelAtItsOwnSize) {
    QImage sprite(8, 8, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::white);
    // On a canvas of twice the density the device pixel is half a unit.
    QImage image = islandCanvasImage(200, 120);
    image.setDevicePixelRatio(2);
    {
        QPainter painter(&image);
        IslandSurface g(painter);
        g.scale(0.7, 0.7);
        g.setAlpha(0.5);
        g.pixelImageAt(sprite, 30.2, 20.1);  // device (42.28, 28.14)
    }
    EXPECT_EQ(islandCoverage(image), QRect(42, 28, 8, 8));
    EXPECT_NEAR(qAlpha(image.pixel(45, 31)), 128, 1);
}

// A picture recorded at the frame's scale is copied to the nearest device
// pixel; one drawn larger or smaller than its pixels is resampled as before.
TEST(IslandSurfaceImages, APictureAtTheDeviceScaleIsCopiedAndAnyOtherResampled) {
    QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.fillRect(QRect(0, 0, 20, 30), Qt::red);
        p.fillRect(QRect(20, 0, 20, 30), QColor(0, 0, 255, 128));
    }
    struct Case {
        const char *name;
        double scale;  // units to device pixels
        double x, y, w, h;
        bool copied;
    };
    for (const Case c :
         {Case{"at scale, off the pixel grid", 0.5, 20.7, 13.2, 80, 60, true},
          Case{"a pixel short of its size", 1, 10.4, 8.6, 39.4, 29.6, true},
          Case{"twice its size", 1, 10, 8, 80, 60, false}, Case{"a third smaller", 0.5, 20, 16, 53, 40, false}}) {
        SCOPED_TRACE(c.name);
        QImage drawn = islandCanvasImage(), expected = islandCanvasImage();
        {
            QPainter painter(&drawn);
            IslandSurface g(painter);
            g.scale(c.scale, c.scale);
            g.imageAtDeviceScale(picture, c.x, c.y, c.w, c.h);
        }
        {
            QPainter painter(&expected);
            IslandSurface g(painter);
            g.scale(c.scale, c.scale);
            if (c.copied)
                g.pixelImageAt(picture, c.x, c.y);
            else
                g.imageAt(picture, c.x, c.y, c.w, c.h);
        }
        EXPECT_EQ(drawn, expected);
        if (c.copied) EXPECT_EQ(islandCoverage(drawn).size(), picture.size()) << "not a pixel filtered away or added";
    }
}

TEST(IslandSurfaceImages, SmallImagesInALayerLookAsQtDrawsThem) {
    // Inside a layer small images are blended by the surface itself; they
    // must come out as Qt draws them: every pixel covered as Qt covers it,
    // the colours within rounding, alone and over each other.
    QImage sprite(32, 24, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    {
        QPainter p(&sprite);
        QRadialGradient glow(QPointF(14, 12), 13);
        glow.setColorAt(0, QColor(255, 240, 200, 255));
        glow.setColorAt(0.4, QColor(90, 200, 255, 160));
        glow.setColorAt(1, QColor(255, 60, 20, 0));
        p.fillRect(sprite.rect(), glow);
        p.fillRect(QRectF(20, 3, 5, 6), QColor(40, 255, 90, 230));
    }
    struct Case {
        QPainter::CompositionMode mode;
        double alpha, scale;
        QRectF first, second;  // in units under the scale
        bool clipped;
        bool mirrored = false;  // left to right about x = 100 under the scale
    };
    const auto plus = QPainter::CompositionMode_Plus, over = QPainter::CompositionMode_SourceOver;
    const Case cases[] = {
        {plus, 1, 1, {10.3, 8.6, 12.5, 9.4}, {15.5, 11.5, 12, 9}, false},  // centres on the edges
        {plus, 0.37, 0.573, {20.1, 15.9, 22, 20}, {26.6, 19.3, 24.4, 17.1}, false},
        {over, 1, 0.573, {20.1, 15.9, 22, 20}, {26.6, 19.3, 24.4, 17.1}, false},
        {over, 0.61, 2, {3.2, 4.1, 7.3, 6.6}, {5.9, 5.5, 8, 8}, false},
        {plus, 0.8, 1, {-4.4, -3.2, 14, 10}, {190.5, 112.5, 14, 10}, true},  // over the layer's edges
        {over, 0.61, 0.573, {20.1, 15.9, 22, 20}, {96.6, 19.3, 24.4, 17.1}, false, true},
        {plus, 1, 1, {10.3, 8.6, 12.5, 9.4}, {-4.5, 11.5, 12, 9}, true, true},
        // Long rows, most of their pixels resampled several at a time.
        {over, 0.61, 1, {30.3, 20.6, 40.2, 6.1}, {60.6, 40.3, 36.4, 6.8}, false},
        {plus, 0.8, 1, {30.3, 20.6, 40.2, 6.1}, {160.6, 40.3, 36.4, 6.8}, false, true},
        // Tiny glows, one to five pixels across: rows shorter than one step
        // of four, and columns whose sources lie past the image's edges.
        {plus, 0.8, 1, {50.3, 30.6, 1.4, 2.1}, {80.7, 60.2, 5.3, 4.6}, false},
        {over, 0.45, 1, {50.6, 30.2, 3.2, 3.2}, {80.2, 60.7, 2.6, 2.6}, false, true},
        {plus, 1, 3.7, {-0.2, 12.1, 0.9, 0.8}, {20.4, 10.3, 1.1, 1.2}, true},
    };
    for (const Case &c : cases) {
        QImage mine = islandCanvasImage(), qt = islandCanvasImage();
        {
            QPainter painter(&mine);
            IslandSurface g(painter);
            g.smoothImageEdges = false;
            g.saveLayer(1);
            g.scale(c.scale, c.scale);
            if (c.mirrored) {
                g.translate(100, 0);
                g.scale(-1, 1);
            }
            g.blend = c.mode;
            g.setAlpha(c.alpha);
            g.imageAt(sprite, c.first.x(), c.first.y(), c.first.width(), c.first.height());
            g.image(sprite, QRectF(2, 1, 28, 22), c.second);
            g.restore();
        }
        {
            QPainter p(&qt);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.scale(c.scale, c.scale);
            if (c.mirrored) {
                p.translate(100, 0);
                p.scale(-1, 1);
            }
            p.setCompositionMode(c.mode);
            p.setOpacity(c.alpha);
            p.drawImage(c.first, sprite, QRectF(sprite.rect()));
            p.drawImage(c.second, sprite, QRectF(2, 1, 28, 22));
        }
        int worst = 0;
        for (int y = 0; y < mine.height(); ++y)
            for (int x = 0; x < mine.width(); ++x) {
                const QRgb a = mine.pixel(x, y), b = qt.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        // Qt weighs its samples in sixteenths when it shrinks an image by
        // more than half, so a few levels apart there.
        EXPECT_LE(worst, 6) << c.first.x() << " " << c.alpha;
        int coveredApart = 0;
        for (int y = 0; y < mine.height(); ++y)
            for (int x = 0; x < mine.width(); ++x)
                coveredApart += (qAlpha(mine.pixel(x, y)) > 0) != (qAlpha(qt.pixel(x, y)) > 0);
        EXPECT_EQ(coveredApart, 0) << c.first.x() << " " << c.alpha;
        EXPECT_FALSE(islandCoverage(mine).isNull());
    }
}

// A soft light with a clear ring, an opaque block wider than a run needs
// and clear gaps inside its rows.
QImage islandTestLight(int size = 64) {
    QImage light(size, size, QImage::Format_ARGB32_Premultiplied);
    light.fill(Qt::transparent);
    QPainter p(&light);
    QRadialGradient glow(QPointF(size / 2.0, size / 2.0), size * 0.45);
    glow.setColorAt(0, QColor(255, 236, 190, 255));
    glow.setColorAt(0.5, QColor(120, 200, 255, 140));
    glow.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(light.rect(), glow);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(8, size / 2, size - 16, 3), QColor(30, 160, 90));
    p.fillRect(QRect(size / 2 - 6, 0, 12, size), Qt::transparent);
    return light;
}

int islandWorstChannel(const QImage &a, const QImage &b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

TEST(IslandSurfaceImages, AGrownSmallImageKeepsItsEdgeColumnsAsQtDrawsThem) {
    // Grown, the device columns past the centres of an image's first and
    // last columns show those columns alone: each in a colour of its own
    // here, so that a column taken from its neighbour shows.
    QImage tiny(4, 3, QImage::Format_ARGB32_Premultiplied);
    const QRgb colours[] = {qRgba(255, 0, 0, 255), qRgba(0, 200, 0, 200), qRgba(0, 0, 180, 180),
                            qRgba(240, 240, 0, 255)};
    for (int y = 0; y < tiny.height(); ++y)
        for (int x = 0; x < tiny.width(); ++x) tiny.setPixel(x, y, colours[x]);
    struct Case {
        QPainter::CompositionMode mode;
        double alpha;
        QRectF src, dst;
        bool mirrored;
    };
    const auto plus = QPainter::CompositionMode_Plus, over = QPainter::CompositionMode_SourceOver;
    const Case cases[] = {
        {over, 1, {0, 0, 4, 3}, {10.3, 8.6, 15.1, 11.3}, false},
        {plus, 0.7, {0, 0, 4, 3}, {30.6, 8.2, 13.7, 9.1}, true},
        {over, 0.55, {1, 0, 2, 3}, {50.2, 8.4, 9.6, 7.7}, false},  // two columns of four
        {plus, 1, {0, 0, 4, 3}, {70.5, 8.5, 3.5, 6}, false},       // fewer pixels than a step of four
    };
    for (const Case &c : cases) {
        QImage mine = islandCanvasImage(), qt = islandCanvasImage();
        const QRectF dst = c.mirrored ? QRectF(200 - c.dst.right(), c.dst.y(), c.dst.width(), c.dst.height()) : c.dst;
        {
            QPainter painter(&mine);
            IslandSurface g(painter);
            g.smoothImageEdges = false;
            g.saveLayer(1);
            if (c.mirrored) {
                g.translate(200, 0);
                g.scale(-1, 1);
            }
            g.blend = c.mode;
            g.setAlpha(c.alpha);
            g.image(tiny, c.src, dst);
            g.restore();
        }
        {
            QPainter p(&qt);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            if (c.mirrored) {
                p.translate(200, 0);
                p.scale(-1, 1);
            }
            p.setCompositionMode(c.mode);
            p.setOpacity(c.alpha);
            p.drawImage(dst, tiny, c.src);
        }
        EXPECT_LE(islandWorstChannel(mine, qt), 1) << c.dst.x();
        EXPECT_FALSE(islandCoverage(mine).isNull());
    }
}

TEST(IslandSurfaceImages, LargeImagesInALayerAreResampledOnceAndBlendedAtWholePixels) {
    // Drawn larger than a few hundred pixels, an image is resampled once to
    // its whole-pixel size and blended there: as Qt draws that resampled
    // picture at the nearest pixel, however often and wherever it is drawn.
    const QImage light = islandTestLight();
    struct Case {
        QPainter::CompositionMode mode;
        double alpha, scale;
        QRectF at;     // in units under the scale
        QPoint pixel;  // where it lands
        QSize size;    // and its size in pixels
    };
    const auto plus = QPainter::CompositionMode_Plus, over = QPainter::CompositionMode_SourceOver;
    const Case cases[] = {
        {plus, 1, 1, {20.3, 10.6, 50.4, 40.3}, {20, 11}, {50, 40}},
        {plus, 0.37, 0.573, {60.1, 15.9, 90, 88}, {34, 9}, {52, 50}},
        {over, 1, 0.573, {60.1, 15.9, 90, 88}, {34, 9}, {52, 50}},
        {over, 0.61, 2, {3.2, 4.1, 40.3, 33.6}, {6, 8}, {81, 67}},
        {plus, 0.8, 1, {-20.4, 90.5, 64, 64}, {-20, 91}, {64, 64}},  // over the layer's edges
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at.x());
        IslandScaledImages scaled;
        QImage mine = islandCanvasImage(), qt = islandCanvasImage();
        {
            QPainter painter(&mine);
            painter.fillRect(mine.rect(), QColor(20, 30, 60, 200));
            IslandSurface g(painter);
            g.smoothImageEdges = false;
            g.scaledImages = &scaled;
            g.saveLayer(1);
            g.fillRect(QRectF(0, 0, 400, 400), QColor(40, 60, 90, 120));
            g.scale(c.scale, c.scale);
            g.blend = c.mode;
            g.setAlpha(c.alpha);
            g.imageAt(light, c.at.x(), c.at.y(), c.at.width(), c.at.height());
            g.restore();
        }
        ASSERT_EQ(scaled.count(), 1);
        {
            QImage resampled(c.size, QImage::Format_ARGB32_Premultiplied);
            resampled.fill(Qt::transparent);
            QPainter r(&resampled);
            r.setRenderHint(QPainter::SmoothPixmapTransform, true);
            r.setCompositionMode(QPainter::CompositionMode_Source);
            r.drawImage(QRectF(QPointF(0, 0), QSizeF(c.size)), light);
            r.end();
            QImage layer = islandCanvasImage();
            QPainter l(&layer);
            l.fillRect(QRectF(0, 0, 400, 400), QColor(40, 60, 90, 120));
            l.setCompositionMode(c.mode);
            l.setOpacity(c.alpha);
            l.drawImage(c.pixel, resampled);
            l.end();
            QPainter p(&qt);
            p.fillRect(qt.rect(), QColor(20, 30, 60, 200));
            p.drawImage(0, 0, layer);
        }
        EXPECT_LE(islandWorstChannel(mine, qt), 2);  // Qt rounds its blends a level apart at times
        // Drawn again a fraction of a pixel away at the same whole size, it
        // is not resampled again.
        {
            QPainter painter(&mine);
            IslandSurface g(painter);
            g.smoothImageEdges = false;
            g.scaledImages = &scaled;
            g.saveLayer(1);
            g.scale(c.scale, c.scale);
            g.imageAt(light, c.at.x() + 0.2 / c.scale, c.at.y(), c.at.width(), c.at.height());
            g.restore();
        }
        EXPECT_EQ(scaled.count(), 1);
    }
}

TEST(IslandSurfaceImages, AnImageBlendedByItsRunsLooksAsOneBlendedWhole) {
    // The runs skip clear stretches and copy opaque ones; every pixel must
    // come out as a plain blend of the whole image puts it.
    const QImage light = islandTestLight(80);
    for (const auto mode : {QPainter::CompositionMode_SourceOver, QPainter::CompositionMode_Plus})
        for (const double alpha : {1.0, 0.45}) {
            SCOPED_TRACE(alpha);
            IslandScaledImages runs;
            QImage whole = islandCanvasImage(), byRuns = islandCanvasImage();
            for (QImage *image : {&whole, &byRuns}) {
                QPainter painter(image);
                painter.fillRect(image->rect(), QColor(60, 20, 30, 160));
                IslandSurface g(painter);
                g.smoothImageEdges = false;
                g.scaledImages = image == &byRuns ? &runs : nullptr;
                g.saveLayer(1);
                g.blend = mode;
                g.setAlpha(alpha);
                g.pixelImageAt(light, 30.4, 20.6);
                g.pixelImageAt(light, 150.2, -30);  // cut by the layer's edges
                g.restore();
            }
            EXPECT_EQ(byRuns, whole);
            EXPECT_EQ(runs.count(), 1);
        }
    const IslandPixelRuns runs = IslandPixelRuns::of(light);
    ASSERT_EQ(runs.rowStart.size(), size_t(light.height()) + 1);
    EXPECT_TRUE(std::any_of(runs.runs.begin(), runs.runs.end(), [](const auto &r) { return r.opaque; }));
    EXPECT_EQ(runs.rowStart[1], 0) << "the clear top row has no run";
}

// Small solid rectangles in a layer are filled by the surface by their area:
// where Qt puts them, in their colour, turned as Qt turns them, within a few
// levels of Qt's at any pixel and with the same cover in all.
TEST(IslandSurfaceFills, SmallRectanglesInALayerLookAsQtFillsThem) {
    struct Case {
        const char *name;
        QPainter::CompositionMode mode;
        double alpha, scale, degrees;
        QRectF rect;
        QColor colour;
        int worst;  // levels apart at any pixel
    };
    const auto plus = QPainter::CompositionMode_Plus, over = QPainter::CompositionMode_SourceOver;
    const Case cases[] = {
        {"square to the pixels", over, 1, 0.573, 0, {40.3, 30.7, 9.1, 8.2}, QColor(120, 70, 30), 2},
        {"thinner than a pixel", over, 0.8, 0.573, 0, {40.3, 30.7, 9.1, 1}, QColor(200, 160, 90), 2},
        {"added", plus, 0.6, 1, 0, {20.5, 20.25, 5.5, 4}, QColor(255, 200, 120, 200), 2},
        {"turned", over, 1, 0.573, 23, {60.2, 10.4, 5.2, 4.6}, QColor(120, 70, 30), 8},
        {"turned the other way", over, 0.7, 1, -70, {30, 60, 6, 3}, QColor(90, 50, 20, 230), 8},
        {"over the layer's edge", over, 1, 1, 0, {-2.6, 50.5, 6, 5}, QColor(20, 200, 90), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage ground = islandCanvasImage(), mine = ground, qt = ground;
        ground.fill(QColor(30, 40, 90, 200));
        for (QImage *image : {&mine, &qt}) {
            *image = ground;
            QPainter painter(image);
            IslandSurface g(painter);
            g.smoothImageEdges = image == &qt;  // smooth edges leave fills to Qt
            g.saveLayer(1);
            g.scale(c.scale, c.scale);
            g.translate(c.rect.center().x(), c.rect.center().y());
            g.rotate(c.degrees * M_PI / 180);
            g.translate(-c.rect.center().x(), -c.rect.center().y());
            g.blend = c.mode;
            g.setAlpha(c.alpha);
            g.fillRect(c.rect, c.colour);
            g.restore();
        }
        EXPECT_LE(islandWorstChannel(mine, qt), c.worst);
        // How far the fill moved the pixels from the ground: its cover.
        const auto moved = [&](const QImage &image) {
            long sum = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    sum += std::abs(qGreen(image.pixel(x, y)) - qGreen(ground.pixel(x, y)));
            return sum;
        };
        EXPECT_GT(moved(qt), 0);
        EXPECT_NEAR(double(moved(mine)), double(moved(qt)), 0.05 * double(moved(qt)));
    }
}

TEST(IslandSurfaceFills, ATurnedRectangleIsTheFillOfItsOwnSaveTranslateAndRotate) {
    // Inside a layer (filled here), outside one (left to Qt), and one too
    // large to fill here: the same pixels as the steps it stands for, and
    // the painter's transform and the opacity as they were.
    struct Case {
        const char *name;
        bool layer;
        QRectF rect;
    };
    for (const Case &c : {Case{"a plank in a layer", true, {-2.6, -2.2, 5.2, 4.6}},
                          Case{"a plank on the canvas", false, {-2.6, -2.2, 5.2, 4.6}},
                          Case{"too large for the layer's own fill", true, {-40, -20, 80, 40}}}) {
        SCOPED_TRACE(c.name);
        QImage ground = islandCanvasImage();
        ground.fill(QColor(30, 40, 90, 200));
        QImage turned = ground, stepped = ground;
        for (QImage *image : {&turned, &stepped}) {
            QPainter painter(image);
            IslandSurface g(painter);
            g.smoothImageEdges = false;
            if (c.layer) g.saveLayer(1);
            g.scale(0.573, 0.573);
            g.setAlpha(0.7);
            const QTransform before = g.canvas().worldTransform();
            for (int i = 0; i < 5; ++i) {
                const QPointF at(60 + 41.3 * i, 70.2 + 3.1 * i);
                const double angle = -0.4 + 0.21 * i;
                if (image == &turned) {
                    g.fillTurnedRect(at, angle, c.rect, QColor(120, 70, 30));
                } else {
                    g.save();
                    g.translate(at.x(), at.y());
                    g.rotate(angle);
                    g.fillRect(c.rect, QColor(120, 70, 30));
                    g.restore();
                }
            }
            EXPECT_EQ(g.canvas().worldTransform(), before);
            EXPECT_DOUBLE_EQ(g.alpha(), 0.7);
            if (c.layer) g.restore();
        }
        EXPECT_NE(turned, ground);
        EXPECT_EQ(turned, stepped);
    }
}

// A pattern scrolled through a still shape: the cover's row j shows the
// tile's row `row + j`, wrapping, two rows mixed at a fraction, the shape's
// edge pixels at their coverage, and nothing past the layer's edges.
TEST(IslandSurfaceImages, ATileScrollsThroughACoverage) {
    QImage mask(8, 4, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    for (int y = 0; y < 4; ++y) {
        for (int x = 1; x < 7; ++x) mask.setPixel(x, y, 0xffffffffu);
        mask.setPixel(0, y, qRgba(128, 128, 128, 128));
    }
    const IslandCoverage cover = IslandCoverage::of(mask);
    ASSERT_EQ(cover.height(), 4);
    EXPECT_EQ(cover.rowStart[1] - cover.rowStart[0], 2) << "the edge pixel and the inside";
    QImage tile(8, 3, QImage::Format_ARGB32_Premultiplied);
    const QRgb rows[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x) tile.setPixel(x, y, rows[y]);
    auto draw = [&](double row, QPoint at, QPainter::CompositionMode mode = QPainter::CompositionMode_Plus) {
        QImage image = islandCanvasImage(20, 20);
        QPainter painter(&image);
        IslandSurface g(painter);
        g.smoothImageEdges = false;
        g.saveLayer(1);
        g.blend = mode;
        g.tileRows(tile, row, 1, cover, at);
        g.restore();
        painter.end();
        return image;
    };
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 &&
               std::abs(qBlue(a) - qBlue(b)) <= 1 && std::abs(qAlpha(a) - qAlpha(b)) <= 1;
    };
    struct Case {
        const char *name;
        double row;
        QPoint pixel;  // in the cover
        QRgb expected;
    };
    for (const Case &c :
         {Case{"first row", 1, {3, 0}, rows[1]}, Case{"next row", 1, {3, 1}, rows[2]},
          Case{"wrapped", 1, {3, 2}, rows[0]}, Case{"before the first", -1, {3, 0}, rows[2]},
          Case{"half way", 0.5, {3, 0}, qRgb(128, 128, 0)}, Case{"the edge", 1, {0, 0}, qRgba(0, 128, 0, 128)},
          Case{"outside", 1, {7, 0}, qRgba(0, 0, 0, 0)}}) {
        const QImage image = draw(c.row, QPoint(5, 5));
        const QRgb got = image.pixel(QPoint(5, 5) + c.pixel);
        EXPECT_TRUE(near(got, c.expected)) << c.name << ": " << std::hex << got;
    }
    EXPECT_TRUE(near(draw(1, QPoint(5, 5), QPainter::CompositionMode_SourceOver).pixel(8, 5), rows[1]));
    // Cut by the layer: what lands inside is drawn, nothing else.
    const QImage cut = draw(0, QPoint(-3, 18));
    EXPECT_EQ(islandCoverage(cut), QRect(0, 18, 4, 2));
}

// The device pixel for pictures kept at a scale: only where the painter
// maps units to device pixels at that scale, unturned, in a layer.
TEST(IslandSurfaceImages, AWideCoverageShowsTheMixOfTwoTileRowsAsQtAddsIt) {
    // Rows longer than a step of eight, between two of the tile's rows, over
    // pixels already there: each pixel the two rows' mix, added as Qt adds
    // a picture of that mix at the same opacity.
    constexpr int kWide = 21;
    QImage mask(kWide, 2, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::white);
    const IslandCoverage cover = IslandCoverage::of(mask);
    QImage tile(kWide, 2, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < kWide; ++x) {
        tile.setPixel(x, 0, qPremultiply(qRgba(12 * x, 200 - 9 * x, 90, 230)));
        tile.setPixel(x, 1, qPremultiply(qRgba(250 - 11 * x, 7 * x, 30 + 5 * x, 250)));
    }
    QImage ground = islandCanvasImage(30, 6);
    ground.fill(QColor(70, 40, 120, 200));
    for (const double row : {0.25, 0.7}) {
        QImage mine = islandCanvasImage(30, 6);
        {
            QPainter painter(&mine);
            IslandSurface g(painter);
            g.smoothImageEdges = false;
            g.saveLayer(1);
            g.fillRect(QRectF(0, 0, 30, 6), ground.pixelColor(0, 0));
            g.blend = QPainter::CompositionMode_Plus;
            g.setAlpha(0.6);
            g.tileRows(tile, row, 0, cover, QPoint(4, 2));
            g.restore();
        }
        const uint w = uint(std::lround(row * 256));
        QImage mix(kWide, 1, QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < kWide; ++x) {
            const QRgb a = reinterpret_cast<const QRgb *>(tile.constScanLine(0))[x];
            const QRgb b = reinterpret_cast<const QRgb *>(tile.constScanLine(1))[x];
            const auto m = [&](int (*channel)(QRgb)) { return int((channel(a) * (256 - w) + channel(b) * w) >> 8); };
            reinterpret_cast<QRgb *>(mix.scanLine(0))[x] = qRgba(m(qRed), m(qGreen), m(qBlue), m(qAlpha));
        }
        QImage qt = ground;
        {
            QPainter p(&qt);
            p.setCompositionMode(QPainter::CompositionMode_Plus);
            p.setOpacity(0.6);
            p.drawImage(QPoint(4, 2), mix);
            p.drawImage(QPoint(4, 3), mix);
        }
        EXPECT_LE(islandWorstChannel(mine, qt), 1) << row;
        EXPECT_NE(mine, ground) << row;
    }
}

TEST(IslandSurfaceImages, AnAlignedPixelOnlyAtTheScaleInALayer) {
    struct Case {
        const char *name;
        double scale, rotate, wanted;
        bool layer, hard;
        std::optional<QPoint> expected;
    };
    for (const Case &c : {Case{"at the scale", 0.5, 0, 0.5, true, true, QPoint(15, 10)},
                          Case{"a little off, within a pixel", 0.5004, 0, 0.5, true, true, QPoint(15, 10)},
                          Case{"another scale", 0.6, 0, 0.5, true, true, std::nullopt},
                          Case{"turned", 0.5, 0.3, 0.5, true, true, std::nullopt},
                          Case{"outside a layer", 0.5, 0, 0.5, false, true, std::nullopt},
                          Case{"smooth edges", 0.5, 0, 0.5, true, false, std::nullopt}}) {
        QImage image = islandCanvasImage();
        QPainter painter(&image);
        IslandSurface g(painter);
        g.smoothImageEdges = !c.hard;
        if (c.layer) g.saveLayer(1);
        g.scale(c.scale, c.scale);
        g.rotate(c.rotate);
        EXPECT_EQ(g.alignedPixel(QPointF(30.6, 19.4), c.wanted, 200), c.expected) << c.name;
    }
}

TEST(IslandScaledImages, StayWithinTheirBoundAndAreKeyedByImageSourceAndSize) {
    const qsizetype one = 64 * 64 * 4;
    const qsizetype bound = 3 * one + 12000;  // three and their runs, not four
    IslandScaledImages cache(bound);
    QImage a = islandTestLight(), b = islandTestLight(32);
    const QRectF whole(0, 0, 64, 64);
    const auto *first = cache.get(a, whole, QSize(64, 64));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->image.size(), QSize(64, 64));
    EXPECT_EQ(cache.get(a, whole, QSize(64, 64)), first);
    EXPECT_NE(cache.get(a, whole, QSize(63, 64)), first);
    EXPECT_NE(cache.get(a, QRectF(0, 0, 32, 64), QSize(64, 64)), first);
    EXPECT_EQ(cache.count(), 3);
    cache.get(b, QRectF(0, 0, 32, 32), QSize(64, 64));  // the least recently used goes
    EXPECT_EQ(cache.count(), 3);
    EXPECT_LE(cache.bytes(), bound);
    EXPECT_EQ(cache.get(a, whole, QSize(200, 200)), nullptr) << "past half the bound";
    // A changed image is a new one: nothing of the old is shown for it.
    a.setPixel(0, 0, 0xffff0000);
    const auto *changed = cache.get(a, whole, QSize(64, 64));
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->image.pixel(0, 0) >> 24, 0xffu);
    // The runs of a picture drawn at its own size hold no copy of it, so a
    // large one leaves the resampled ones in place.
    const QImage large = islandTestLight(240);
    const qsizetype before = cache.bytes();
    ASSERT_NE(cache.runsOf(large), nullptr);
    EXPECT_EQ(cache.runsOf(large), cache.runsOf(large));
    EXPECT_LT(cache.bytes() - before, large.sizeInBytes() / 8);
    EXPECT_NE(cache.get(a, whole, QSize(64, 64)), nullptr);
    cache.clear();
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.bytes(), 0);
}

TEST(IslandSurfaceLayers, AKeptBufferServesTheNextLayerAndLooksTheSame) {
    QImage buffer;
    const uchar *bits = nullptr;
    QImage plain = islandCanvasImage();
    auto draw = [](IslandSurface &g) {
        g.saveLayer(0.8);
        g.fillCircle(60, 50, 30, QColor(200, 90, 40, 200));
        g.saveLayer(1, QPainter::CompositionMode_DestinationIn);  // a nested layer has its own
        g.fillRect(QRectF(40, 0, 100, 120), QColor(Qt::white));
        g.restore();
        g.restore();
    };
    {
        QPainter painter(&plain);
        IslandSurface g(painter);
        draw(g);
    }
    for (int frame = 0; frame < 3; ++frame) {
        QImage image = islandCanvasImage();
        {
            QPainter painter(&image);
            IslandSurface g(painter);
            g.layerBuffer = &buffer;
            draw(g);
        }
        EXPECT_EQ(image, plain) << frame;
        ASSERT_EQ(buffer.size(), image.size());
        if (frame > 0) EXPECT_EQ(buffer.constBits(), bits) << "kept, not made again";
        bits = buffer.constBits();
    }
}

TEST(IslandSurfaceLayers, ALayerIsCompositedOnceWithItsOpacity) {
    QImage image = islandCanvasImage();
    {
        QPainter painter(&image);
        IslandSurface g(painter);
        g.translate(10, 0);
        g.saveLayer(0.5);
        // Two overlapping opaque squares inside the layer: 0.5 where they
        // overlap too, not 0.75 as two half-opaque fills would give.
        g.fillRect(QRectF(0, 0, 40, 40), QColor(Qt::red));
        g.fillRect(QRectF(20, 0, 40, 40), QColor(Qt::red));
        EXPECT_EQ(qAlpha(image.pixel(40, 20)), 0);  // nothing reaches the canvas before the restore
        g.restore();
        EXPECT_EQ(g.depth(), 0);
    }
    EXPECT_NEAR(qAlpha(image.pixel(20, 20)), 128, 1);
    EXPECT_NEAR(qAlpha(image.pixel(40, 20)), 128, 1);
    EXPECT_EQ(qAlpha(image.pixel(5, 20)), 0);  // under the translation
    EXPECT_EQ(islandCoverage(image), QRect(10, 0, 60, 40));
}

TEST(IslandSurfaceLayers, BlendModesOfLayersAndFills) {
    QImage image = islandCanvasImage();
    {
        QPainter painter(&image);
        IslandSurface g(painter);
        g.fillRect(QRectF(0, 0, 100, 100), QColor(Qt::white));
        // A mask layer kept only where it covers.
        g.saveLayer(1, QPainter::CompositionMode_DestinationIn);
        g.fillRect(QRectF(0, 0, 50, 100), QColor(Qt::black));
        g.restore();
        // Source-atop tints only what is there.
        g.blend = QPainter::CompositionMode_SourceAtop;
        g.fillRect(QRectF(0, 0, 200, 50), QColor(Qt::blue));
        // Plus adds up.
        g.blend = QPainter::CompositionMode_Plus;
        g.fillRect(QRectF(0, 60, 20, 20), QColor::fromRgb(255, 0, 0, 255));
    }
    EXPECT_EQ(qAlpha(image.pixel(75, 75)), 0);                  // masked away
    EXPECT_EQ(image.pixel(25, 25), qRgba(0, 0, 255, 255));      // tinted
    EXPECT_EQ(qAlpha(image.pixel(150, 25)), 0);                 // nothing to tint there
    EXPECT_EQ(image.pixel(10, 70), qRgba(255, 255, 255, 255));  // white plus red stays white
}

TEST(IslandRecording, RecordsIntoAnImageOfCeilSize) {
    struct Case {
        double w, h;
        QSize size;
    };
    for (const Case &c : {Case{0.2, 10.4, {1, 11}}, Case{0, 0, {1, 1}}, Case{16, 9, {16, 9}}}) {
        bool drew = false;
        const QImage image = islandRecord([&](IslandSurface &) { drew = true; }, c.w, c.h);
        EXPECT_EQ(image.size(), c.size);
        EXPECT_TRUE(drew);
    }
    const QImage dot = islandRecord([](IslandSurface &g) { g.fillRect(QRectF(1, 1, 2, 2), QColor(Qt::green)); }, 4, 4);
    EXPECT_EQ(dot.pixel(0, 0), qRgba(0, 0, 0, 0));
    EXPECT_EQ(dot.pixel(2, 2), qRgba(0, 255, 0, 255));
}

TEST(IslandRecording, RgbaTakesTheLowBitsAndClampsTheOpacity) {
    const QColor c = islandRgba(300, 0, 0, 2);
    EXPECT_EQ(c.red(), 44);
    EXPECT_EQ(c.alphaF(), 1.0f);
    EXPECT_EQ(islandRgba(1, 2, 3, -1).alphaF(), 0.0f);
}

TEST(IslandRecording, CatmullOfTwoPointsStaysOnTheirSegment) {
    const QList<QPointF> curve = islandCatmull({{0, 0}, {100, 50}});
    ASSERT_EQ(curve.size(), 41);
    EXPECT_EQ(curve.first(), QPointF(0, 0));
    EXPECT_EQ(curve.last(), QPointF(100, 50));
    EXPECT_NEAR(curve[20].x(), 50, 1e-9);
    EXPECT_NEAR(curve[20].y(), 25, 1e-9);
    // Not evenly spaced: t = 0.25 lies at 0.5t + 1.5t² − t³ of the way.
    const double t = 0.25, f = 0.5 * t + 1.5 * t * t - t * t * t;
    EXPECT_NEAR(curve[10].x(), 100 * f, 1e-9);
    EXPECT_NEAR(curve[10].y(), 50 * f, 1e-9);
    const QList<QPointF> three = islandCatmull({{0, 0}, {10, 10}, {20, 0}});
    EXPECT_EQ(three[20], QPointF(10, 10));  // passes through the middle point
}

}  // namespace
}  // namespace quillory::test
