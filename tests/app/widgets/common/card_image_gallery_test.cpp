// The picture grid's tile rule, its tiles' loads and the full-screen viewer's
// paging, zoom lock and keys.
#include "widgets/common/card_image_gallery.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <cmath>
#include <limits>

#include "support/app_test.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

QByteArray pngOf(int w, int h, QColor colour = Qt::red) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A loader that answers at once and counts its calls per reference; a
// reference starting with "missing" has no picture.
struct CountingLoader {
    std::shared_ptr<QHash<QString, int>> calls = std::make_shared<QHash<QString, int>>();
    CardImageLoader loader() const {
        auto counts = calls;
        return [counts](QString reference) -> QCoro::Task<QByteArray> {
            ++(*counts)[reference];
            if (reference.startsWith(QLatin1String("missing"))) co_return QByteArray();
            co_return pngOf(40, 30);
        };
    }
};

TEST(CardImageGridLayout, TileSizeFollowsTheWidth) {
    const qreal unbounded = std::numeric_limits<qreal>::quiet_NaN();
    const struct {
        int n;
        qreal width, maxTile, minTile;
        int columns, tile;
    } cases[] = {
        {3, 300, 140, 72, 3, 96},                                     // one row fits above the minimum
        {3, 200, 140, 72, 2, 97},                                     // 62.7 < 72: two columns
        {2, 120, 140, 72, 2, 57},                                     // below the minimum, but two columns at most
        {3, unbounded, 140, 72, 3, 140},                              // n tiles of the maximum in one row
        {3, -1, 90, 60, 3, 90},          {4, 1000, 140, 72, 4, 140},  // capped at the maximum
        {0, 300, 140, 72, 0, 0},         {1, 2, 140, 72, 1, 2},      {5, 4, 140, 72, 2, 0},  // no room at all
    };
    for (const auto &c : cases) {
        const auto layout = CardImageGrid::layoutFor(c.n, c.width, c.maxTile, c.minTile, 6);
        EXPECT_EQ(layout.columns, c.columns) << c.n << " in " << c.width;
        EXPECT_EQ(layout.tileSize, c.tile) << c.n << " in " << c.width;
    }
}

class CardImageViews : public AppTest {};

TEST_F(CardImageViews, GridWrapsCentresAndLoadsEachTileOnce) {
    CountingLoader counting;
    CardImageGridOptions options;
    options.loader = counting.loader();
    CardImageGrid grid({"a", "b", "missing-c"}, options);
    grid.resize(200, grid.heightForWidth(200));
    grid.show();
    ASSERT_TRUE(waitUntil([&] {
        for (auto *tile : grid.tiles())
            if (tile->isLoading()) return false;
        return true;
    }));
    EXPECT_EQ(grid.tileSize(), 97);
    EXPECT_EQ(grid.heightForWidth(200), 97 + 6 + 97);
    const auto tiles = grid.tiles();
    EXPECT_EQ(tiles[0]->geometry(), QRect(0, 0, 97, 97));
    EXPECT_EQ(tiles[1]->geometry(), QRect(103, 0, 97, 97));
    EXPECT_EQ(tiles[2]->geometry(), QRect(52, 103, 97, 97));  // second row, centred
    EXPECT_EQ(tiles[2]->objectName(), "card-image-tile-2");
    EXPECT_FALSE(tiles[0]->isBroken());
    EXPECT_TRUE(tiles[2]->isBroken());
    // Decoded at twice the side, not at full size.
    EXPECT_EQ(tiles[0]->decodeWidth(), int(std::lround(97 * 2 * tiles[0]->devicePixelRatioF())));

    // Same references: the loads stay; a new reference loads anew.
    grid.setImages({"a", "b", "d"});
    settleStartedWork();
    EXPECT_EQ(counting.calls->value("a"), 1);
    EXPECT_EQ(counting.calls->value("b"), 1);
    EXPECT_EQ(counting.calls->value("d"), 1);
}

TEST_F(CardImageViews, ReadyBytesShowBeforeTheLoadCompletes) {
    CardImageGridOptions options;
    auto gate = std::make_shared<AsyncEvent>();
    options.loader = [gate](QString) -> QCoro::Task<QByteArray> {
        if (!gate->isFired()) co_await waitForSignal(gate.get(), &AsyncEvent::fired, nullptr, std::chrono::seconds(5));
        co_return QByteArray();
    };
    const QByteArray ready = pngOf(10, 10);
    options.readyBytes = [ready](const QString &ref) { return ref == "a" ? ready : QByteArray(); };
    CardImageGrid grid({"a", "b"}, options);
    grid.resize(300, 150);
    grid.show();
    EXPECT_EQ(grid.tiles()[0]->bytes(), ready);
    EXPECT_TRUE(grid.tiles()[0]->isLoading());
    EXPECT_FALSE(grid.tiles()[0]->isBroken());
    gate->fire();
    ASSERT_TRUE(waitUntil([&] { return !grid.tiles()[1]->isLoading(); }));
    // A load that brings nothing leaves the ready picture in place.
    EXPECT_FALSE(grid.tiles()[0]->isBroken());
    EXPECT_TRUE(grid.tiles()[1]->isBroken());
}

TEST_F(CardImageViews, ViewerPagesByButtonsAndKeysInBothDirections) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget host;
        host.resize(800, 600);
        host.setLayoutDirection(direction);
        host.show();
        CountingLoader counting;
        CardImageViewer *viewer = CardImageViewer::open(&host, {"p1", "p2", "p3"}, counting.loader(), 1);
        ASSERT_NE(viewer, nullptr);
        QPointer<CardImageViewer> alive(viewer);
        EXPECT_EQ(viewer->index(), 1);
        auto *previous = viewer->findChild<QAbstractButton *>("card-image-viewer-previous");
        auto *next = viewer->findChild<QAbstractButton *>("card-image-viewer-next");
        ASSERT_TRUE(previous && next);
        EXPECT_TRUE(previous->isVisible() && next->isVisible());

        // Right arrow: next in a left-to-right language, previous in a
        // right-to-left one. Held keys (auto-repeat) count.
        const int rightStep = direction == Qt::LeftToRight ? 1 : -1;
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(viewer, &repeat);
        ASSERT_TRUE(waitUntil([&] { return viewer->index() == 1 + rightStep; }));
        EXPECT_EQ(previous->isVisible(), viewer->index() > 0);
        EXPECT_EQ(next->isVisible(), viewer->index() < 2);
        // Buttons always mean index − 1 and + 1.
        const int before = viewer->index();
        (before == 0 ? next : previous)->click();
        ASSERT_TRUE(waitUntil([&] { return viewer->index() != before; }));
        EXPECT_EQ(viewer->index(), 1);

        // Zoomed above 1.01 the pager does not follow a drag; buttons still page.
        ASSERT_TRUE(waitUntil([&] { return viewer->page(1) && viewer->page(1)->hasPicture(); }));
        viewer->setZoom(1, 2.0);
        EXPECT_TRUE(viewer->isZoomed());
        QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(400, 300));
        QTest::mouseMove(viewer, QPoint(100, 300));
        QTest::mouseRelease(viewer, Qt::LeftButton, {}, QPoint(100, 300));
        settleStartedWork();
        EXPECT_EQ(viewer->index(), 1);
        next->click();
        ASSERT_TRUE(waitUntil([&] { return viewer->index() == 2; }));
        EXPECT_FALSE(viewer->isZoomed());
        previous->click();
        ASSERT_TRUE(waitUntil([&] { return viewer->index() == 1; }));
        EXPECT_DOUBLE_EQ(viewer->currentScale(), 1.0);  // page 2 comes back unzoomed
        // One load per reference for the whole opening.
        for (const char *ref : {"p1", "p2", "p3"}) EXPECT_LE(counting.calls->value(ref), 1) << ref;

        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(viewer, &escape);
        settleStartedWork();
        EXPECT_TRUE(alive.isNull());
    }
}

TEST_F(CardImageViews, ViewerWithOnePictureHasNoArrowsAndIgnoresKeys) {
    QWidget host;
    host.resize(600, 400);
    host.show();
    CountingLoader counting;
    CardImageViewer *viewer = CardImageViewer::open(&host, {"missing-only"}, counting.loader());
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->findChild<QAbstractButton *>("card-image-viewer-previous")->isVisible());
    EXPECT_FALSE(viewer->findChild<QAbstractButton *>("card-image-viewer-next")->isVisible());
    QTest::keyClick(viewer, Qt::Key_Right);
    QTest::keyClick(viewer, Qt::Key_Left);
    settleStartedWork();
    EXPECT_EQ(viewer->index(), 0);
    ASSERT_TRUE(waitUntil([&] { return !viewer->page(0)->isLoading(); }));
    EXPECT_FALSE(viewer->page(0)->hasPicture());
    viewer->close();
}

}  // namespace
}  // namespace quillory::test
