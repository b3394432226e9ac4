/*
 * Checks the hourglass drawing in two layers: the pure functions that compute sand pixels as raw
 * four-byte buffers, and the HourglassArt holder that loads and shares the finished images. The
 * pixel tests recompute the expected wall radius, sand colour or alpha and compare it with the
 * buffers pixel by pixel. The HourglassArt tests drive static retain and release calls and wait
 * for the load to end. Its counters and revision outlive a single test, so each lifecycle test
 * takes their values first and checks the differences. The last test calls load directly, with
 * folders it fills itself.
 */
#include "features/focus/ui/minimal/hourglass_art.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "app/features/focus/focus_test_support.h"
#include "features/focus/ui/minimal/hourglass_model.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

// Ties go to the even neighbour, so 2.5 becomes 2 while 3.5 becomes 4, and 254.5 stays at 254. NaN
// must come out as 0, and infinity is held at 255.
TEST(HourglassBytes, RoundToTheEvenNeighbourAndClampToAByte) {
    const struct {
        double in;
        int out;
    } cases[] = {
        {2.5, 2},
        {3.5, 4},
        {2.49, 2},
        {2.51, 3},
        {-1, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {0, 0},
        {254.5, 254},
        {255, 255},
        {300, 255},
        {std::numeric_limits<double>::infinity(), 255},
    };
    for (const auto &c : cases) EXPECT_EQ(_u8(c.in), c.out) << c.in;
}

// Alpha is the fourth byte of a pixel: in a mask 10 wide, row 2, column 3 is at (2 * 10 + 3) * 4 +
// 3 = 95. A position outside the mask records a failure and gives -1, which no real alpha equals,
// so a wrong index is not read.
int maskAlpha(const QByteArray &mask, int width, int row, int column) {
    const qsizetype at = (qsizetype(row) * width + column) * 4 + 3;
    EXPECT_TRUE(column >= 0 && column < width && at < mask.size()) << "column " << column << " row " << row;
    return at >= 0 && at < mask.size() ? uchar(mask[at]) : -1;
}

TEST(HourglassThinMask, IsTheSandASideViewCrossesWithItsFunnelHollowedOut) {
    // Rows just above the neck, wider than the chamber there.
    // From just outside the wall of the first row to past the axis.
    const int top = 780, height = 56;
    // The radius is taken at top + 0.5, the middle of the pixel row. Stepping two more columns
    // left makes sure that row 0 begins with columns outside the wall.
    const int left = int(kHgAxisX - hgRIn(top + 0.5)) - 2;
    // The column that holds the axis is int(kHgAxisX) - left, so the added 8 keeps it in the mask
    // with seven more columns beyond it.
    const int width = int(kHgAxisX) - left + 8;
    const QByteArray solid = hgThinMask(left, top, width, height, 1000);
    ASSERT_EQ(solid.size(), width * height * 4);
    // A crater above every row leaves no hollow, however high.
    EXPECT_EQ(hgThinMask(left, top, width, height, 60), solid);
    // At 0 the funnel does reach these rows. The loop below allows it to lower the alpha but not
    // to raise it, and needs at least one pixel to be lower.
    const QByteArray hollow = hgThinMask(left, top, width, height, 0);

    bool thinner = false;
    // Wall and distance are both measured at pixel centres, hence the 0.5 on row and column. A
    // centre exactly on the wall (dx equal to c) counts as outside and must be clear; just inside,
    // the solid mask must already have some alpha.
    for (int i = 0; i < height; ++i) {
        const double c = hgRIn(top + i + 0.5);
        for (int j = 0; j < width; ++j) {
            const double dx = std::abs(left + j + 0.5 - kHgAxisX);
            const qsizetype at = (qsizetype(i) * width + j) * 4;
            EXPECT_EQ(solid[at] | solid[at + 1] | solid[at + 2], 0) << "black";
            if (dx >= c) {
                EXPECT_EQ(maskAlpha(solid, width, i, j), 0) << "on or outside the wall at row " << i;
                continue;
            }
            EXPECT_GT(maskAlpha(solid, width, i, j), 0);
            EXPECT_LE(maskAlpha(hollow, width, i, j), maskAlpha(solid, width, i, j));
            thinner |= maskAlpha(hollow, width, i, j) < maskAlpha(solid, width, i, j);
        }
    }
    EXPECT_TRUE(thinner) << "the funnel thins the sand in the middle";
    // Deeper through the middle than at the edge.
    // The edge: the first column with sand in it.
    int edge = 0;
    while (edge < width && maskAlpha(solid, width, 0, edge) == 0) ++edge;
    EXPECT_GT(maskAlpha(solid, width, 0, int(kHgAxisX) - left), maskAlpha(solid, width, 0, edge));
    // A mask without columns is an empty array, not an error.
    EXPECT_TRUE(hgThinMask(left, top, 0, height, 0).isEmpty());
}

// Every byte is set to the grey first, then each fourth one to 255, which leaves an opaque tile
// with equal red, green and blue.
QByteArray uniformTile(int width, int height, uchar grey) {
    QByteArray tile(qsizetype(width) * height * 4, char(grey));
    for (qsizetype i = 3; i < tile.size(); i += 4) tile[i] = char(255);
    return tile;
}

// Takes the row before the column, the other way round from QImage::pixel. There is no bounds
// check, so the buffer must be a full art buffer with rows of kHgArtWidth pixels.
QRgb pixelOf(const QByteArray &buffer, int y, int x) {
    const auto *p = reinterpret_cast<const uchar *>(buffer.constData()) + (qsizetype(y) * kHgArtWidth + x) * 4;
    return qRgba(p[0], p[1], p[2], p[3]);
}

// Goes through the same hgSandRGB and _u8 as named above, so expected colours can be compared
// exactly, without a tolerance.
QRgb sandAt(double brightness) {
    std::array<double, 3> rgb{};
    hgSandRGB(rgb, brightness);
    return qRgba(_u8(rgb[0]), _u8(rgb[1]), _u8(rgb[2]), 255);
}

TEST(HourglassMaterials, ShadeTheTileInsideTheGlassAndLeaveTheRestClear) {
    const HgMaterials m = hgBuildMaterials(uniformTile(2, 2, 128), 2);
    ASSERT_TRUE(m.error.isEmpty()) << m.error.toStdString();
    // Four bytes for each pixel of a 796 by 1666 picture: 796 * 1666 * 4 = 5,304,544. These
    // asserts also guard the unchecked reads in pixelOf below.
    ASSERT_EQ(m.lit.size(), 5'304'544);
    ASSERT_EQ(m.flat.size(), 5'304'544);
    // A mid-grey tile: brightness just above 1, and no glints.
    const double e = (384 / 765.0 - 0.5) * 1.6 * 1.75;
    // The three channels sum to 3 * 128 = 384 out of 765, so e is about 0.0055 and the brightness
    // about 1.0055. The flat sand has the same colour at both heights, as no light or shadow is
    // applied to it.
    EXPECT_EQ(pixelOf(m.flat, 400, 398), sandAt(e + 1));
    EXPECT_EQ(pixelOf(m.flat, 1200, 300), sandAt(e + 1));
    for (const auto &[y, x] : std::vector<std::pair<int, int>>{{400, 0}, {400, 795}, {10, 398}, {1640, 398}}) {
        EXPECT_EQ(qAlpha(pixelOf(m.flat, y, x)), 0) << y << ", " << x;
        EXPECT_EQ(qAlpha(pixelOf(m.lit, y, x)), 0) << y << ", " << x;
    }
    // Light comes from the left; the neck is in shadow.
    const int r = int(hgRIn(400.5) * 0.5);
    // Both points lie half the inner radius from column 398, so they differ in side but not in
    // distance from the middle.
    EXPECT_GT(qRed(pixelOf(m.lit, 400, 398 - r)), qRed(pixelOf(m.lit, 400, 398 + r)));
    EXPECT_GT(qRed(pixelOf(m.lit, 400, 398)), qRed(pixelOf(m.lit, 832, 398)));

    // A bright tile glints: some grains move towards a warm white.
    const HgMaterials bright = hgBuildMaterials(uniformTile(2, 2, 230), 2);
    // Here the sum is 3 * 230 = 690, which gives eb of about 1.125 and a brightness of about
    // 2.125.
    const double eb = (690 / 765.0 - 0.5) * 1.6 * 1.75;
    const QRgb base = sandAt(eb + 1);
    int glints = 0;
    // The tile is uniform, so a pixel that differs from the base colour counts as a glint. The
    // square must lie wholly inside the glass: a clear pixel would also differ and then fail the
    // alpha check.
    for (int y = 300; y < 500; ++y)
        for (int x = 300; x < 500; ++x) {
            const QRgb px = pixelOf(bright.flat, y, x);
            if (px == base) continue;
            ++glints;
            EXPECT_GE(qRed(px), qRed(base));
            EXPECT_EQ(qAlpha(px), 255);
        }
    EXPECT_GT(glints, 100);
}

// Only the bytes and the width are passed, so the rows have to follow from the size. A width of 8
// needs a square of 8 * 8 * 4 = 256 bytes; the first case has 128 and the second 224. A refusal
// sets the error and leaves both buffers empty.
TEST(HourglassMaterials, RefuseATileTooSmallForItsWidth) {
    const struct {
        const char *what;
        QByteArray tile;
        int width;
    } cases[] = {
        {"wider than tall", uniformTile(8, 4, 128), 8},
        {"a row short", uniformTile(8, 8, 128).left(8 * 7 * 4), 8},
        {"no width", uniformTile(8, 8, 128), 0},
        {"a negative width", uniformTile(8, 8, 128), -8},
        {"no bytes", QByteArray(), 4},
    };
    for (const auto &c : cases) {
        const HgMaterials m = hgBuildMaterials(c.tile, c.width);
        EXPECT_FALSE(m.error.isEmpty()) << c.what;
        EXPECT_TRUE(m.lit.isEmpty() && m.flat.isEmpty()) << c.what;
    }
}

// The holder count and the current art are shared by the whole process, so each test has to start
// with no load, no holder and no art. A fatal failure in SetUp keeps the test body from running on
// someone else's state.
class HourglassArtTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Another test's load may still be under way.
        ASSERT_TRUE(waitUntil([] { return !HourglassArt::loading(); }, std::chrono::seconds(30)));
        ASSERT_EQ(HourglassArt::holders(), 0);
        ASSERT_EQ(HourglassArt::current(), nullptr);
    }
    // A test that stops at a failed assert may still hold the art. Its holds are given back here,
    // or the next SetUp would find holders left over.
    void TearDown() override {
        while (HourglassArt::holders() > 0) HourglassArt::release();
        AppTest::TearDown();
    }
};

TEST_F(HourglassArtTest, TwoHoldsShareOneLoadAndTheLastReleaseDisposesEveryImageOnce) {
    const int loads = HourglassArt::loadsStarted(), disposed = HourglassArt::imagesDisposed();
    const int revision = HourglassArt::revision().value();
    HourglassArt::retain();
    HourglassArt::retain();
    // The second hold joins the load that the first one started. The revision moves once, when the
    // art arrives, not once per holder.
    EXPECT_EQ(HourglassArt::loadsStarted(), loads + 1);
    EXPECT_TRUE(HourglassArt::loading());
    EXPECT_EQ(HourglassArt::current(), nullptr) << "none until the load ends";
    ASSERT_TRUE(waitUntil([] { return HourglassArt::current() != nullptr; }, std::chrono::seconds(30)));
    EXPECT_EQ(HourglassArt::revision().value(), revision + 1);

    // The reference, and those in the table below, point into the shared art, so they may be used
    // only while a hold remains.
    const HourglassArt &art = *HourglassArt::current();
    const struct {
        const char *name;
        const QImage &image;
        QSize size;
    } images[] = {
        {"glass", art.glassImage, {796, 1666}},        {"lines", art.glassLinesImage, {796, 1666}},
        {"lit", art.sandLitImage, {796, 1666}},        {"flat", art.sandFlatImage, {796, 1666}},
        {"tinted", art.glassTintedImage, {796, 1666}}, {"reflection", art.reflectionImage, {796, 230}},
        {"sprite", art.spriteImage, {4, 4}},
    };
    for (const auto &i : images) EXPECT_EQ(i.image.size(), i.size) << i.name;
    EXPECT_EQ(art.spriteImage.pixel(1, 2), 0xFFFFFFFFu);
    EXPECT_EQ(qAlpha(art.spriteImage.pixel(0, 2)), 0);
    EXPECT_EQ(qAlpha(art.spriteImage.pixel(3, 3)), 0);
    // The sand is opaque inside the glass and clear beside it.
    EXPECT_EQ(qAlpha(art.sandLitImage.pixel(398, 400)), 255);
    EXPECT_EQ(qAlpha(art.sandLitImage.pixel(2, 400)), 0);
    // The reflection's top row is the last glass row it takes (1656, just
    // above 1657), fading downwards.
    int glassRow = 0, top = 0, bottom = 0;
    for (int x = 0; x < 796; ++x) {
        glassRow += qAlpha(art.glassImage.pixel(x, 1656));
        top += qAlpha(art.reflectionImage.pixel(x, 0));
        bottom += qAlpha(art.reflectionImage.pixel(x, 229));
    }
    // The sums run over 796 columns, so the tolerance is 2 percent plus an average of one alpha
    // step per column.
    EXPECT_NEAR(top, glassRow, glassRow * 0.02 + 796);
    // The added 1 matters when top is below 4: the division then gives 0, and a fully clear bottom
    // row still passes.
    EXPECT_LT(bottom, top / 4 + 1);

    HourglassArt::release();
    EXPECT_NE(HourglassArt::current(), nullptr) << "one holder remains";
    HourglassArt::release();
    EXPECT_EQ(HourglassArt::current(), nullptr);
    // One for each of the seven images in the table. The extra release below must neither take the
    // count under zero nor dispose them again.
    EXPECT_EQ(HourglassArt::imagesDisposed(), disposed + 7);
    HourglassArt::release();
    EXPECT_EQ(HourglassArt::holders(), 0) << "releasing more often than retaining";
    EXPECT_EQ(HourglassArt::imagesDisposed(), disposed + 7);
}

TEST_F(HourglassArtTest, AnArtThatArrivesAfterTheLastReleaseIsDisposedAndALaterHoldLoadsAgain) {
    const int loads = HourglassArt::loadsStarted(), disposed = HourglassArt::imagesDisposed();
    const int revision = HourglassArt::revision().value();
    HourglassArt::retain();
    HourglassArt::release();
    EXPECT_FALSE(HourglassArt::loading()) << "the load is forgotten";
    // The forgotten load still runs to its end. Its seven images are then disposed without
    // becoming current, so the revision stays where it was.
    ASSERT_TRUE(waitUntil([&] { return HourglassArt::imagesDisposed() == disposed + 7; }, std::chrono::seconds(30)));
    EXPECT_EQ(HourglassArt::current(), nullptr);
    EXPECT_EQ(HourglassArt::revision().value(), revision);

    HourglassArt::retain();
    // One load for the dropped hold and one for this hold: the late art is not kept for reuse.
    EXPECT_EQ(HourglassArt::loadsStarted(), loads + 2);
    ASSERT_TRUE(waitUntil([] { return HourglassArt::current() != nullptr; }, std::chrono::seconds(30)));
    EXPECT_EQ(HourglassArt::revision().value(), revision + 1);
    HourglassArt::release();
    EXPECT_EQ(HourglassArt::imagesDisposed(), disposed + 14);
}

// The art folder with the shipped glass pictures and a tile of our own.
void writeFolder(const QString &dir, const std::optional<QSize> &tile) {
    // QFile::copy does not overwrite, so the folder must not hold these pictures yet; each caller
    // passes a new temporary one.
    for (const char *name : {"hg_glass", "hg_glass_lines"}) {
        const QString from = QStringLiteral(":/hourglass/%1.webp").arg(QLatin1String(name));
        ASSERT_TRUE(QFile::copy(from, QDir(dir).filePath(QLatin1String(name) + QStringLiteral(".webp")))) << name;
    }
    // Without a size the folder has no sand_tile.webp, which is the missing-picture case.
    if (!tile) return;
    QImage image(*tile, QImage::Format_RGBA8888);
    image.fill(QColor(128, 110, 90));
    QImageWriter writer(QDir(dir).filePath(QStringLiteral("sand_tile.webp")), "webp");
    writer.setQuality(100);
    ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();
}

TEST_F(HourglassArtTest, ALoadWithABadTileOrAMissingPictureEndsWithoutArtAndSaysWhy) {
    const struct {
        const char *what;
        std::optional<QSize> tile;
        const char *reason;
    } cases[] = {
        {"wider than tall", QSize(16, 8), "wider than tall"},
        {"no tile", std::nullopt, "sand_tile"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        writeFolder(dir.path(), c.tile);
        // Capturing has to begin before the load, which must log exactly one line with its reason.
        // The 16 by 8 tile fails because a square of its width would need 16 rows.
        LogCapture log;
        const std::unique_ptr<HourglassArt> art = await(HourglassArt::load(dir.path()));
        EXPECT_EQ(art, nullptr);
        const QStringList lines = log.starting(QStringLiteral("[Hourglass] art failed: "));
        ASSERT_EQ(lines.size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String(c.reason))) << lines[0].toStdString();
    }
    // A tall tile is fine: only its first square is sampled.
    QTemporaryDir dir;
    writeFolder(dir.path(), QSize(8, 12));
    const std::unique_ptr<HourglassArt> art = await(HourglassArt::load(dir.path()));
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->sandFlatImage.size(), QSize(796, 1666));
}

}  // namespace
}  // namespace quillory::test
