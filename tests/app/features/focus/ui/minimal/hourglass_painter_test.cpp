/*
 * Draws the hourglass into plain images and checks what appears, when the kept bitmaps are built
 * again and how the grains behave. A painted frame normally goes through HgStaticCache, which
 * holds the resting sand and the still images, with the stream and grains drawn live on top; a
 * turning glass skips the cache. The fixture's paint takes that whole path, while layer calls a
 * single drawing step of HgDraw directly. The art loads in the background and the cache, masks and
 * grain lists are shared by the whole process, so the fixture waits for the art and clears the
 * caches before a test. The layout and grain tests need no art and use no fixture.
 */
#include "features/focus/ui/minimal/hourglass_painter.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <limits>
#include <set>

#include "features/focus/ui/minimal/hourglass_art.h"
#include "features/focus/ui/minimal/hourglass_grains.h"
#include "features/focus/ui/minimal/hourglass_layers.h"
#include "features/focus/ui/minimal/hourglass_model.h"
#include "features/focus/ui/minimal/pomodoro_minimal.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

constexpr QSize kFace(704, 634);

// The start of the stream is set relative to tMs, so another tMs moves the start with it. A test
// that wants an older stream changes tMs on the finished frame instead.
HgFrame flowingAt(double progress, double tMs = 1'000'000) {
    HgFrame f;
    f.progress = progress;
    f.tMs = tMs;
    f.flowing = true;
    f.flowStartMs = tMs - 30'000;
    f.flowStopMs = std::numeric_limits<double>::infinity();
    return f;
}

// The first progress whose upper sand is thin enough for a mask.
double thinProgress() {
    // Returns -1 when no step of 0.0005 from 0.9 upwards fits, so callers assert a positive result
    // before they use it.
    for (double p = 0.9; p < 1; p += 0.0005)
        if (const HgStatePtr s = hgSandState(p); s->top() && s->topCrater < 40) return p;
    return -1;
}

// Starts fully transparent, which is what lets isEmpty tell an untouched image from a drawn one.
QImage blank(QSize size = kFace) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Looks at alpha alone: a single pixel with any opacity counts as drawn, whatever its colour.
bool isEmpty(const QImage &image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y))) return false;
    return true;
}

class HourglassPainterTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Retained before the wait is asserted, because TearDown runs and releases even when SetUp
        // fails.
        HourglassArt::retain();
        ASSERT_TRUE(waitUntil([] { return HourglassArt::current() != nullptr; }, std::chrono::seconds(30)));
        // Bitmaps and masks left by an earlier test would change the rebuild counts and the mask
        // states that the tests start from.
        hgClearCaches();
    }
    void TearDown() override {
        HourglassArt::release();
        if (!HourglassArt::current()) hgClearCaches();
        AppTest::TearDown();
    }
    // Dereferences the current art, so it may only be called while the art is held and loaded.
    const HourglassArt &art() const { return *HourglassArt::current(); }
    HgStaticCache &cache() { return HgStaticCache::instance(); }
    // Paints at a device ratio of 1 through the shared cache, so the order of calls within a test
    // matters: an earlier frame decides whether this one rebuilds.
    HourglassPainter::Painted paint(const HgFrame &f, QImage *out = nullptr) {
        QImage image = blank();
        QPainter p(&image);
        const auto painted = HourglassPainter::paint(p, QRectF(QPointF(0, 0), kFace), f, 1);
        p.end();
        if (out) *out = image;
        return painted;
    }
    // One layer of `draw` on a face-sized image.
    QImage layer(const std::function<void(QPainter &, const HgDraw &)> &draw, bool papercraft = false,
                 QSize size = kFace) {
        // The image starts transparent and nothing but the one step is drawn, so two results can
        // be compared pixel by pixel.
        QImage image = blank(size);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const HgLayout layout(size);
        // Moves the painter into the glass's own units, in which the drawing steps work.
        layout.apply(p);
        draw(p, HgDraw(art(), layout, papercraft));
        p.end();
        return image;
    }
};

TEST_F(HourglassPainterTest, TheBitmapsFollowTheSandByDevicePixelsAndTime) {
    const HgLayout layout(kFace);
    // Device pixels the sand levels move per unit of progress.
    const double perProgress = kHgChamberDepth * layout.scale;
    // With animations a pixel of movement waits until 100 ms have passed since the last build,
    // while three pixels do not wait. Without animations half a pixel is enough after 1 ms, and a
    // tenth is not enough even after a second.
    const struct {
        const char *what;
        bool noAnimation;
        double movedPx, laterMs;
        bool rebuilt;
    } cases[] = {
        {"a tenth of a pixel, long after", false, 0.1, 1000, false},
        {"a pixel, too soon", false, 1, 50, false},
        {"a pixel, 100 ms on", false, 1, 100, true},
        {"three pixels, at once", false, 3, 10, true},
        {"a tenth of a pixel without animations", true, 0.1, 1000, false},
        {"half a pixel without animations, at once", true, 0.5, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        cache().clear();
        HgFrame f = flowingAt(0.4);
        f.noAnimation = c.noAnimation;
        cache().update(art(), layout, f, 1);
        // Read after the first update, which has to build, so that the difference shows only what
        // the second one did.
        const int rebuilds = cache().rebuilds();
        f.progress += c.movedPx / perProgress;
        f.tMs += c.laterMs;
        cache().update(art(), layout, f, 1);
        EXPECT_EQ(cache().rebuilds() - rebuilds, c.rebuilt ? 1 : 0);
        // A cache that was not rebuilt still holds the earlier state, whose progress lags behind
        // the frame's.
        EXPECT_EQ(cache().state()->progress == f.progress, c.rebuilt);
    }
}

TEST_F(HourglassPainterTest, ASizeRatioThemeOrArtRebuildsTheStillImages) {
    // The copied image has the same pixels but its own data, so the art differs in identity and
    // not in looks.
    HourglassArt other = art();
    other.sandLitImage = other.sandLitImage.copy();  // a new art of the same pictures
    const HgLayout face(kFace), narrow(QSizeF(390, 844));
    const struct {
        const char *what;
        const HourglassArt *art;
        const HgLayout *layout;
        double ratio;
        bool papercraft;
        bool still;
    } cases[] = {
        {"the same", &art(), &face, 1, false, false},     {"another size", &art(), &narrow, 1, false, true},
        {"another ratio", &art(), &face, 2, false, true}, {"paper", &art(), &face, 1, true, true},
        {"another art", &other, &face, 1, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from an empty cache keeps the cases independent: the first update always builds
        // for the plain face, and the second differs from it in one respect.
        cache().clear();
        cache().update(art(), face, flowingAt(0.4), 1);
        const int stills = cache().stillBuilds();
        HgFrame f = flowingAt(0.4);
        f.papercraft = c.papercraft;
        cache().update(*c.art, *c.layout, f, c.ratio);
        EXPECT_EQ(cache().stillBuilds() - stills, c.still ? 1 : 0);
        // The bitmaps cover the box snapped out to device pixels.
        const QRectF box = c.layout->box;
        // Snapping outwards keeps the bitmap from being resampled between pixels. At a ratio of 2
        // a top of 10.5 is allowed, since it is device pixel 21.
        const QRectF rect = *cache().rect();
        EXPECT_LE(rect.left(), box.left());
        EXPECT_GE(rect.right(), box.right());
        EXPECT_EQ(cache().under().size(), (rect.size() * c.ratio).toSize());
        EXPECT_DOUBLE_EQ(rect.top() * c.ratio, std::floor(rect.top() * c.ratio));
    }
}

TEST_F(HourglassPainterTest, AThinUpperSandIsOpaqueUntilItsMaskArrivesWhichForcesARebuild) {
    const double thin = thinProgress();
    ASSERT_GT(thin, 0);
    const HgLayout layout(kFace);
    HgFrame f = flowingAt(thin);
    cache().update(art(), layout, f, 1);
    // QImage shares its pixels until one side writes, so this copy keeps the opaque picture when
    // the cache is painted again.
    const QImage opaque = cache().under();
    const int rebuilds = cache().rebuilds();
    // The update does not wait for the mask: it draws the sand opaque at once and leaves the
    // request pending.
    EXPECT_FALSE(HgThinMasks::instance().installedKey().has_value());
    EXPECT_TRUE(HgThinMasks::instance().pendingKey().has_value());

    // The revision goes up by one when a mask is installed, which tells a view that a repaint is
    // worthwhile.
    const int maskRevision = hgMaskRevision().value();
    ASSERT_TRUE(waitUntil([] { return HgThinMasks::instance().installedKey().has_value(); }));
    EXPECT_EQ(hgMaskRevision().value(), maskRevision + 1);
    // Neither moved nor later: the new mask alone rebuilds.
    cache().update(art(), layout, f, 1);
    EXPECT_EQ(cache().rebuilds(), rebuilds + 1);
    EXPECT_NE(cache().under(), opaque);
    // A third update with the same mask leaves the count alone, so an arrival costs one rebuild
    // and not one per frame.
    cache().update(art(), layout, f, 1);
    EXPECT_EQ(cache().rebuilds(), rebuilds + 1);

    // A newer request wins over one still on its way.
    HgThinMasks &masks = HgThinMasks::instance();
    // Two requests follow each other without a wait between them, 0.001 of progress or about 2000
    // keys apart.
    masks.maskFor(*hgSandState(thin + 0.002));
    masks.maskFor(*hgSandState(thin + 0.003));
    // Masks carry the same key as the sand states: progress times two million, rounded.
    const int newest = int(std::llround((thin + 0.003) * 2'000'000));
    EXPECT_EQ(masks.pendingKey(), newest);
    ASSERT_TRUE(waitUntil([&] { return masks.installedKey() == newest; }));
    // Gives the older request time to finish as well; arriving late, it must not replace the newer
    // mask.
    settleStartedWork();
    EXPECT_EQ(masks.installedKey(), newest);

    // A full upper chamber needs none.
    EXPECT_FALSE(masks.maskFor(*hgSandState(0.2)).has_value());
    // A clear drops the mask, and a mask on its way is not installed.
    masks.maskFor(*hgSandState(thin + 0.004));
    // Cleared while the last request is still pending, so this covers both the installed mask and
    // the one that would have followed it.
    hgClearCaches();
    settleStartedWork();
    EXPECT_FALSE(masks.installedKey().has_value());
}

TEST_F(HourglassPainterTest, ACraterOfFortyUnitsOrMoreIsDrawnOpaqueEvenWithAMask) {
    const double thin = thinProgress();
    ASSERT_GT(thin, 0);
    const HgStatePtr thinState = hgSandState(thin);
    const HgTopBody *body = thinState->top();
    ASSERT_NE(body, nullptr);
    // A half-transparent mask over the whole upper chamber.
    HgMask mask{QImage(64, 64, QImage::Format_ARGB32_Premultiplied), QRectF(0, 0, 796, 840)};
    mask.image.fill(QColor(0, 0, 0, 128));

    // Steps back towards fuller chambers until the crater is at least 40. At 0.5 it is about 313 -
    // 80 = 233 already, so the loop normally ends at once.
    double deep = 0.5;
    while (hgSandState(deep)->topCrater < 40 && deep > 0.05) deep -= 0.05;
    const HgStatePtr deepState = hgSandState(deep);
    ASSERT_GE(deepState->topCrater, 40);
    // The mask is passed on the left and left out on the right; equal pictures show that it was
    // ignored.
    EXPECT_EQ(layer([&](QPainter &p, const HgDraw &d) { d.sand(p, *deepState, 1, &mask); }),
              layer([&](QPainter &p, const HgDraw &d) { d.sand(p, *deepState); }));
    const QImage masked = layer([&](QPainter &p, const HgDraw &d) { d.sand(p, *thinState, 1, &mask); });
    const QImage opaque = layer([&](QPainter &p, const HgDraw &d) { d.sand(p, *thinState); });
    EXPECT_NE(masked, opaque);
    // Through the mask the upper sand keeps about half its opacity.
    const HgLayout layout(kFace);
    // A point on the axis 30 units below the rim, about 6 or 7 pixels at this scale.
    const QPoint inTop = QPointF(layout.width / 2, layout.artTop + (body->rimY + 30) * layout.scale).toPoint();
    // The crater may reach below that point, so the opacity is compared only where the plain
    // drawing is solid sand.
    if (qAlpha(opaque.pixel(inTop)) == 255) EXPECT_NEAR(qAlpha(masked.pixel(inTop)), 128, 8);
}

TEST_F(HourglassPainterTest, TheWarmGlowGrowsWithTheFirstFivePercentOfSand) {
    const auto glow = [&](double progress) {
        return layer([&](QPainter &p, const HgDraw &d) { d.floorWarm(p, *hgSandState(progress), 1); });
    };
    EXPECT_TRUE(isEmpty(glow(0)));
    EXPECT_TRUE(isEmpty(layer([&](QPainter &p, const HgDraw &d) { d.floorWarm(p, *hgSandState(0.5), 1); }, true)))
        << "none on paper";
    const QImage full = glow(0.05);
    EXPECT_FALSE(isEmpty(full));
    // The strength stops growing at 0.05, so much later progress gives exactly the same picture.
    EXPECT_EQ(glow(0.6), full);
    // With a scale of about 0.219 and the art's top near 115.5, this is roughly pixel (352, 481)
    // on the axis.
    const QPoint middle = QPointF(kFace.width() / 2.0, HgLayout(kFace).artTop + 1669 * HgLayout(kFace).scale).toPoint();
    EXPECT_LT(qAlpha(glow(0.02).pixel(middle)), qAlpha(full.pixel(middle)));
}

TEST_F(HourglassPainterTest, TheStreamRunsFromTheNeckFallsAwayAfterTheStopAndStandsStillWithoutAnimations) {
    const HgStatePtr state = hgSandState(0.4);
    const auto stream = [&](const HgFrame &f) {
        return layer([&](QPainter &p, const HgDraw &d) { d.stream(p, *state, f); });
    };
    HgFrame f = flowingAt(0.4);
    EXPECT_FALSE(isEmpty(stream(f)));
    HgFrame later = f;
    later.tMs += 500;
    EXPECT_NE(stream(later), stream(f)) << "the texture runs down";
    // The colours down the middle of the stream, below the neck, on a canvas
    // where the stream is some pixels wide.
    const QSize tall(1200, 3000);
    const HgLayout layout(tall);
    const auto wide = [&](const HgFrame &frame) {
        return layer([&](QPainter &p, const HgDraw &d) { d.stream(p, *state, frame); }, false, tall);
    };
    const auto colours = [&](const QImage &image) {
        std::set<QRgb> seen;
        const int x = int(layout.width / 2);
        // Forty readings, from 900 to 1290 in steps of ten, along the middle column. The set keeps
        // the different colours only.
        for (double y = 900; y < 1300; y += 10) seen.insert(image.pixel(x, int(layout.artTop + y * layout.scale)));
        return seen.size();
    };
    EXPECT_GT(colours(wide(f)), 3);
    f.noAnimation = true;
    // A single colour also means that the column is covered without a gap over the whole stretch.
    EXPECT_EQ(colours(wide(f)), 1) << "one colour without animations";

    HgFrame before = flowingAt(0.4);
    // The stream starts one millisecond after the frame's time, so nothing has left the neck yet.
    before.flowStartMs = before.tMs + 1;
    EXPECT_TRUE(isEmpty(stream(before)));
    // Stopped two seconds ago: the tail has fallen past the pile.
    HgFrame stopped = flowingAt(0.4);
    stopped.flowing = false;
    stopped.flowStopMs = stopped.tMs - 2000;
    EXPECT_TRUE(isEmpty(stream(stopped)));
    // After 100 ms the tail is still on its way down, so a stop does not cut the stream off at
    // once.
    stopped.flowStopMs = stopped.tMs - 100;
    EXPECT_FALSE(isEmpty(stream(stopped)));
}

TEST_F(HourglassPainterTest, TheLiveLayersStayFourSecondsAfterTheStopAndAFlipBypassesTheCache) {
    // The end is exclusive: at 3900 ms the layers are still live, at 4000 ms they are not. While
    // the sand flows the stop time stays infinite and sinceStopMs is not used.
    const struct {
        bool flowing;
        double sinceStopMs;
        bool live;
    } cases[] = {{true, 0, true}, {false, 100, true}, {false, 3900, true}, {false, 4000, false}, {false, 60000, false}};
    for (const auto &c : cases) {
        HgFrame f = flowingAt(0.4);
        f.flowing = c.flowing;
        if (!c.flowing) f.flowStopMs = f.tMs - c.sinceStopMs;
        const auto painted = paint(f);
        EXPECT_TRUE(painted.drawn);
        EXPECT_EQ(painted.live, c.live) << c.sinceStopMs;
    }

    cache().clear();
    paint(flowingAt(1));
    const int rebuilds = cache().rebuilds();
    // The sand and the clock have both moved far enough to force a rebuild in an ordinary frame,
    // so an unchanged count shows that the turn really goes round the cache.
    HgFrame turning = flowingAt(0.2, 2'000'000);
    turning.flip = 0.5;
    QImage image;
    const auto painted = paint(turning, &image);
    EXPECT_TRUE(painted.flip);
    EXPECT_FALSE(isEmpty(image));
    EXPECT_EQ(cache().rebuilds(), rebuilds);
    // The cache still holds the state from before the turn, with the sand at progress 1.
    EXPECT_DOUBLE_EQ(cache().state()->progress, 1);
    // The first frame after the turn takes the new sand.
    turning.flip.reset();
    paint(turning);
    EXPECT_EQ(cache().rebuilds(), rebuilds + 1);
    EXPECT_DOUBLE_EQ(cache().state()->progress, 0.2);
}

TEST_F(HourglassPainterTest, NothingIsDrawnWithoutArtOrOnAnEmptyCanvas) {
    QImage image = blank(QSize(10, 10));
    QPainter p(&image);
    // A canvas with no width or no height is refused before anything is drawn, even with the art
    // loaded.
    EXPECT_FALSE(HourglassPainter::paint(p, QRectF(0, 0, 0, 10), flowingAt(0.4), 1).drawn);
    EXPECT_FALSE(HourglassPainter::paint(p, QRectF(0, 0, 10, 0), flowingAt(0.4), 1).drawn);
    p.end();
    EXPECT_TRUE(isEmpty(image));
    // Gives up the fixture's hold, which leaves no current art. It is retained again below so that
    // the release in TearDown has its counterpart.
    HourglassArt::release();
    EXPECT_FALSE(paint(flowingAt(0.4)).drawn);
    HourglassArt::retain();
    ASSERT_TRUE(waitUntil([] { return HourglassArt::current() != nullptr; }, std::chrono::seconds(30)));
}

TEST(HourglassLayout, PlacesTheGlassAndShrinksItOnlyWhereATurnWouldNotFit) {
    const HgLayout face(kFace);
    // The glass's 1649 units take 57% of the height: 361.38 of 634 pixels, a scale of about 0.219.
    EXPECT_NEAR(face.scale * 1649, 0.57 * 634, 1e-9);
    EXPECT_NEAR(face.pt, 634.0 / 844, 1e-12);
    // The middle of the glass, at 832.5 units, sits at 47% of the height, near pixel 298.
    EXPECT_NEAR(face.artTop + 832.5 * face.scale, 0.47 * 634, 1e-9);
    EXPECT_NEAR(face.box.center().x(), 352 + (397.8 - 397.8) * face.scale, 1);
    // Lying on its side the glass is about 361 pixels long, well within a width of 704, so no
    // angle shrinks it.
    for (const double angle : {0.0, 0.7, M_PI / 2, M_PI}) EXPECT_DOUBLE_EQ(face.turnScale(angle), 1) << angle;
    const HgLayout column(QSizeF(200, 844));
    EXPECT_LT(column.turnScale(M_PI / 2), 1);
    // At a right angle the whole length must fit across the column, while at 0.1 radians the glass
    // is still nearly upright and gives up less of its size.
    EXPECT_LT(column.turnScale(M_PI / 2), column.turnScale(0.1));
    // Thirty halvings find the level that holds all the sand, at any angle.
    for (const double angle : {0.0, 0.5, M_PI / 2, 2.5, M_PI}) {
        const double level = HgDraw::settleLevel(angle);
        // The level is checked by putting it back: the area kept at that angle has to match the
        // full sand within one percent.
        EXPECT_NEAR(hgSettleArea(std::cos(angle), std::sin(angle), level), hgFullArea(), hgFullArea() * 0.01) << angle;
    }
}

TEST(HourglassGrains, AreAPureFunctionOfTheFrameAndOnlyBounceOnAPile) {
    const HgStatePtr pile = hgSandState(0.4), empty = hgSandState(0);
    ASSERT_NE(pile->pile(), nullptr);
    ASSERT_EQ(empty->pile(), nullptr);
    // The grain lists are shared and the next collection overwrites them, so the values are copied
    // out for comparing.
    const auto snapshot = [] {
        std::vector<double> all;
        for (const HgSprites &list : hgGrainLists()) {
            // Only the first count sprites are valid, at three numbers each, so the rest of the
            // buffer must not be read.
            all.insert(all.end(), list.xys.begin(), list.xys.begin() + 3 * list.count);
            for (int i = 0; i < list.count; ++i) all.push_back(list.colors[i]);
            // A marker after each list makes a grain that moves from one list to another count as
            // a difference.
            all.push_back(-1);
        }
        return all;
    };
    const HgFrame f = flowingAt(0.4);
    const int n = hgCollectGrains(*pile, f, 3.4, false);
    EXPECT_GT(n, 1000);
    const auto first = snapshot();
    hgCollectGrains(*pile, flowingAt(0.4, f.tMs + 500), 3.4, false);
    EXPECT_NE(snapshot(), first);
    EXPECT_EQ(hgCollectGrains(*pile, f, 3.4, false), n);
    EXPECT_EQ(snapshot(), first) << "the same frame, the same grains";

    HgFrame early = f;
    // One millisecond before the stream starts; gone below is one past the 4.2 seconds that grains
    // last after a stop.
    early.flowStartMs = f.tMs + 1;
    HgFrame gone = f;
    gone.flowing = false;
    gone.flowStopMs = f.tMs - 4201;
    HgFrame lingering = gone;
    lingering.flowStopMs = f.tMs - 3000;
    hgCollectGrains(*pile, early, 3.4, false);
    // Falling and bouncing grains need a stream, but the third list may still hold sparkles on the
    // pile. The loop below therefore checks their colour and not their number.
    EXPECT_EQ(hgGrainLists()[0].count + hgGrainLists()[1].count, 0) << "no grain before the stream";
    for (int i = 0; i < hgGrainLists()[2].count; ++i) EXPECT_EQ(hgGrainLists()[2].colors[i], 0xF2FFF7E2u);
    EXPECT_EQ(hgCollectGrains(*pile, gone, 3.4, false), 0) << "4.2 s after it";
    EXPECT_GT(hgCollectGrains(*pile, lingering, 3.4, false), 0) << "bouncers still rolling";

    // Without a pile grains land on the floor and vanish, and nothing sparkles.
    EXPECT_GT(hgCollectGrains(*empty, f, 3.4, false), 0);
    for (const HgSprites &list : hgGrainLists())
        for (int i = 0; i < list.count; ++i) {
            // The second number of a sprite is its y, which grows downwards, so no grain may be
            // found below the floor.
            EXPECT_LE(list.xys[3 * i + 1], kHgFloorY + 0.01);
            EXPECT_NE(list.colors[i], 0xF2FFF7E2u) << "a sparkle";
        }
    hgCollectGrains(*pile, f, 3.4, false);
    int sparkles = 0;
    // Adds one for each sprite that has the sparkle's colour; the list may hold other grains too.
    for (int i = 0; i < hgGrainLists()[2].count; ++i) sparkles += hgGrainLists()[2].colors[i] == 0xF2FFF7E2u;
    EXPECT_GT(sparkles, 0);
    EXPECT_LE(sparkles, 34);

    // Slots repeat every 8192 grains.
    const HgGrains &g = HgGrains::tables();
    // Of 8192 slots between 2500 and 3400 bounce, which is roughly 31 to 41 percent.
    EXPECT_GT(std::count(g.bounce.begin(), g.bounce.end(), 1), 2500);
    EXPECT_LT(std::count(g.bounce.begin(), g.bounce.end(), 1), 3400);
}

TEST_F(HourglassPainterTest, GrainsAreDrawnOnlyWithAnimationsOn) {
    const HgStatePtr state = hgSandState(0.4);
    HgFrame f = flowingAt(0.4);
    const QImage moving = layer([&](QPainter &p, const HgDraw &d) { d.grains(p, *state, f); });
    EXPECT_FALSE(isEmpty(moving));
    f.noAnimation = true;
    EXPECT_TRUE(isEmpty(layer([&](QPainter &p, const HgDraw &d) { d.grains(p, *state, f); })));
    // The moving step joins the stream and the grains; with animations off it must equal the
    // stream alone, pixel for pixel.
    const QImage still = layer([&](QPainter &p, const HgDraw &d) { d.moving(p, *state, f); });
    EXPECT_EQ(still, layer([&](QPainter &p, const HgDraw &d) { d.stream(p, *state, f); }));
}

}  // namespace
}  // namespace quillory::test
