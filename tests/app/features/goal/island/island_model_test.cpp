/*
 * Checks the arithmetic under the island scene: line lookups, sprite sizes and lights, the mapping
 * from asset pixels and meadow units to the scene, the fixed tables, the number helpers and the
 * two looks. The static helpers are called on small literal inputs, while the tests that need
 * island data build an IslandGeometry from the shared fixture. The layout is computed from these
 * same rules, so a change to a number here also moves what the layout places. Exact comparison is
 * used where the result comes out exactly, and a tolerance or DOUBLE_EQ elsewhere.
 */
#include "features/goal/island/island_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/features/goal/island/island_fixture.h"
#include "features/goal/island/island_look.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

TEST(IslandGeometryLines, ContourAtTakesTheNearestRowAndTheEarlierOnATie) {
    const IslandRows rows{{10, 1}, {20, 2}, {40, 4}};
    // 15 is 5 away from both 10 and 20, so the earlier row wins. An x past the end takes the last
    // row, and an empty line has no nearest row and throws.
    EXPECT_EQ(IslandGeometry::contourAt(rows, 15), 1);
    EXPECT_EQ(IslandGeometry::contourAt(rows, 16), 2);
    EXPECT_EQ(IslandGeometry::contourAt(rows, 100), 4);
    EXPECT_THROW(IslandGeometry::contourAt({}, 5), IslandAssetError);
}

TEST(IslandGeometryLines, PolyPointIsTheMiddleBySegments) {
    EXPECT_EQ(IslandGeometry::polyPoint({{0, 0}, {10, 4}}), QPointF(5, 2));
    // Five points make four segments, so the middle is the third point itself, whatever the
    // lengths.
    EXPECT_EQ(IslandGeometry::polyPoint({{0, 0}, {1, 1}, {7, 3}, {9, 9}, {20, 0}}), QPointF(7, 3));
    // Four points: halfway along the middle segment, not by length.
    EXPECT_EQ(IslandGeometry::polyPoint({{0, 0}, {1, 0}, {3, 0}, {100, 0}}), QPointF(2, 0));
    const IslandRows rows{{0, 0}, {10, 0}, {10, 10}};
    // Two segments × 0.75 = 1.5, which is halfway along the second. For t = 1.5 the product is 3,
    // two whole lengths along that last segment: 0 + 2 × 10 = 20.
    EXPECT_EQ(IslandGeometry::polyPointRaw(rows, 0.75), QPointF(10, 5));
    EXPECT_EQ(IslandGeometry::polyPointRaw(rows, 1.5), QPointF(10, 20));  // extrapolates the last segment
}

TEST(IslandGeometrySprites, HeightsComeFromTheTableOrTheFamilyDefault) {
    struct Case {
        const char *name;
        double height;
    };
    // Heights depend on the name alone: flora9 and grass7 have no sprite in the fixture and still
    // get an answer.
    for (const Case &c : {Case{"lanternA4", 33}, Case{"lanternA5", 44}, Case{"lanternB5", 60}, Case{"flora3", 46},
                          Case{"flora9", 33}, Case{"grass7", 24}, Case{"boulder2", 30}, Case{"crystal0", 33}})
        EXPECT_EQ(IslandGeometry::spriteH(c.name), c.height) << c.name;
}

TEST(IslandGeometrySprites, SpriteRefsAndLights) {
    const IslandGeometry g(islandFixtureData());
    EXPECT_EQ(g.spriteRef("lanternA4").first, "lanternA");
    // Three ways to fail: a known family without that sprite, an unknown family, and a family name
    // without a number.
    EXPECT_THROW(g.spriteRef("lanternA9"), IslandAssetError);
    EXPECT_THROW(g.spriteRef("tree1"), IslandAssetError);
    EXPECT_THROW(g.spriteRef("lanternA"), IslandAssetError);
    // Light (8, 6), foot (5, 33), frame 33 high: drawn 66 high, k = 2.
    EXPECT_EQ(g.lightOf("lanternA4", false, 100, 200, 66), QPointF(106, 146));
    EXPECT_EQ(g.lightOf("lanternA4", true, 100, 200, 66), QPointF(94, 146));
    // A sprite without a light is a normal case and gives no value, unlike an unknown name, which
    // throws.
    EXPECT_EQ(g.lightOf("lanternA0", false, 100, 200, 66), std::nullopt);
}

TEST(IslandGeometryScene, MapsAssetPixelsAndMeadowUnits) {
    Json doc = islandFixtureJson();
    // Must be changed before the data is parsed. The scale is 1040 / 520 = 2, so the meadow radii
    // double, while the trunk scale comes from the tree's own pixels and stays 1.
    doc["man"]["island"]["w"] = 520;  // two scene units per asset pixel
    const IslandGeometry g(islandFixtureData(doc));
    EXPECT_EQ(g.scale(), 2);
    EXPECT_EQ(g.rx(), 800);
    EXPECT_EQ(g.ry(), 300);
    EXPECT_EQ(g.trunkScale(), 1);  // 300 / (380 − 80)
    EXPECT_EQ(g.ipx(520, 400, 0.5), QPointF(960, 540));
    // 10 pixels × scale 2 × growth 0.5 moves the point by 10 on both axes.
    EXPECT_EQ(g.ipx(530, 390, 0.5), QPointF(970, 530));
    EXPECT_EQ(g.uw(1, -1, 0.5), QPointF(1360, 390));
    EXPECT_EQ(IslandGeometry::haloY(0.5), 740);
}

TEST(IslandGeometryScene, GrowScaleRunsFromStageOneToTheLast) {
    const IslandGeometry g(islandFixtureData());
    EXPECT_DOUBLE_EQ(g.growScale(1), 0.42);
    // Stage 2 of 3 is halfway from the first to the last, hence the 0.5; the result is about
    // 0.742.
    EXPECT_DOUBLE_EQ(g.growScale(2), 0.42 + 0.58 * std::pow(0.5, 0.85));
    EXPECT_EQ(g.growScale(3), 1.0);
}

TEST(IslandGeometryScene, IsletsFromTheirTablesAndArt) {
    const IslandGeometry g(islandFixtureData());
    // islet A: art islet_m 410 wide drawn 205 wide; surface x 10..400, middle row (200, 30, 50).
    const IsletSurface s = g.isletSurface("A");
    EXPECT_EQ(s.scale, 0.5);
    // The middle of the surface from x 10 to 400. The row nearest to 205 is the one at 200, and
    // midY is halfway between its 30 and 50.
    EXPECT_EQ(s.midX, 205);
    EXPECT_EQ(s.midY, 40);
    EXPECT_EQ(s.spec->art, "islet_m");
    // The rim uses the third number of the end rows, 60 and 70, measured from the islet's middle
    // and lifted by 1. At t = 0 that gives (902.5, 509).
    EXPECT_EQ(g.isletRimPoint("A", {1000, 500}, 0), QPointF(1000 + (10 - 205) * 0.5, 500 + (60 - 40) * 0.5 - 1));
    EXPECT_EQ(g.isletRimPoint("A", {1000, 500}, 1), QPointF(1000 + (400 - 205) * 0.5, 500 + (70 - 40) * 0.5 - 1));
    EXPECT_EQ(g.isletTip("A", {1000, 500}), QPointF(1000, 500 + (290 - 40) * 0.5));
    EXPECT_THROW(g.isletSurface("C"), IslandAssetError);
}

TEST(IslandGeometryScene, BlossomSlotsInterleaveTheClumps) {
    const IslandGeometry g(islandFixtureData());
    QStringList order;
    for (const IslandGeometry::BlossomSlot &s : g.blossoms()) order.append(s.clump + QString::number(s.x));
    // L has two slots, a three, b one: firsts, then seconds, then a's third.
    EXPECT_EQ(order, (QStringList{"L190", "a130", "b255", "L210", "a150", "a140"}));
}

TEST(IslandGeometryTables, IsletFallAndStoneTables) {
    ASSERT_TRUE(isletSpecOf("B"));
    EXPECT_EQ(isletSpecOf("B")->x, 251);
    EXPECT_EQ(isletSpecOf("A")->bobPeriod, 8.3);
    EXPECT_EQ(isletSpecOf("C"), nullptr);
    // The list starts with a width of 0, so a level can be used directly as the index.
    EXPECT_EQ(fallSpecOf("F1")->widths, (QList<double>{0, 12, 17, 22}));
    EXPECT_EQ(fallSpecOf("F3")->islet, "B");
    // F3 hangs from islet B and has no place of its own on the island, so code that reads at has
    // to check for it.
    EXPECT_FALSE(fallSpecOf("F3")->at);
    EXPECT_EQ(fallSpecOf("F4")->rim, 0.72);
    ASSERT_EQ(stoneSpecs().size(), 3);
    EXPECT_EQ(stoneSpecs()[1].y, 832);
}

TEST(IslandNumbers, Mulberry32IsTheSameSequenceEveryRun) {
    Mulberry32 a(9);
    Mulberry32 b(9);
    // Fixed values for seed 9. If they change, whatever is drawn from this generator changes its
    // look.
    EXPECT_DOUBLE_EQ(a(), 0.19872891809791327);
    EXPECT_DOUBLE_EQ(a(), 0.8512107962742448);
    EXPECT_DOUBLE_EQ(a(), 0.1417661067098379);
    // a has already given three numbers, so b has to catch up before the two can be compared in
    // step.
    for (int i = 0; i < 3; ++i) b();
    for (int i = 0; i < 1000; ++i) {
        const double v = a();
        ASSERT_EQ(v, b());
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
    }
}

TEST(IslandNumbers, SineHashEasingAndClamps) {
    // A tolerance, because the last digits of a sine can differ between maths libraries.
    EXPECT_NEAR(sineHash(0), 0.819311730145273, 1e-9);
    EXPECT_EQ(sineHash(17), sineHash(17));
    EXPECT_DOUBLE_EQ(easeInOut(0.25), 0.0625);
    EXPECT_DOUBLE_EQ(easeInOut(0.75), 0.9375);
    EXPECT_DOUBLE_EQ(easeInOut(1.5), 1.5);  // not clamped
    EXPECT_DOUBLE_EQ(easeOut(0.5), 0.875);
    EXPECT_DOUBLE_EQ(lerpD(2, 6, 0.25), 3);
    EXPECT_EQ(clampD(-1), 0);
    EXPECT_EQ(clampD(3), 1);
    // NaN comes through the clamp unchanged, so a caller cannot count on a result between 0 and 1
    // for bad input.
    EXPECT_TRUE(std::isnan(clampD(std::numeric_limits<double>::quiet_NaN())));
}

TEST(IslandNumbers, StableSortKeepsEqualsInOrder) {
    QList<std::pair<int, char>> list{{1, 'a'}, {0, 'b'}, {1, 'c'}, {0, 'd'}};
    // The comparison says when x belongs after y, the reverse of std::stable_sort: the
    // greater-than here gives rising order. Passing a usual less-than would turn the list round.
    stableSort(list, [](const auto &x, const auto &y) { return x.first > y.first; });
    EXPECT_EQ(list, (QList<std::pair<int, char>>{{0, 'b'}, {0, 'd'}, {1, 'a'}, {1, 'c'}}));
}

TEST(IslandLooks, ForThemeIsCaseSensitive) {
    // Addresses are compared, so forTheme must hand out the one shared look and not a copy.
    // Whatever is not exactly "papercraft" gets the night look, even with a capital or a trailing
    // space.
    EXPECT_EQ(&IslandLook::forTheme("papercraft"), &IslandLook::day());
    for (const char *other : {"Papercraft", "", "dark", "papercraft "})
        EXPECT_EQ(&IslandLook::forTheme(other), &IslandLook::night()) << other;
}

TEST(IslandLooks, TheTwoLooksDifferWhereDayAndNightDo) {
    const IslandLook &day = IslandLook::day();
    const IslandLook &night = IslandLook::night();
    EXPECT_EQ(day.folder, "assets/island/day/");
    EXPECT_EQ(night.folder, "assets/island/night/");
    EXPECT_EQ(day.skyParallax, 0.03);
    // These fields are optional, so false means that the look has no such effect, not that its
    // value is 0.
    EXPECT_FALSE(night.skyParallax);
    EXPECT_FALSE(day.earthshine);
    EXPECT_FALSE(day.islandTint);
    ASSERT_TRUE(night.islandTint);
    EXPECT_NEAR(night.islandTint->alphaF(), 0.2, 1e-6);
    EXPECT_FALSE(night.fallEdge);
    EXPECT_EQ(day.lightBlend, QPainter::CompositionMode_SourceOver);
    // Plus adds light to what is already painted, whereas by day the light is painted over it in
    // the normal way.
    EXPECT_EQ(night.lightBlend, QPainter::CompositionMode_Plus);
    EXPECT_EQ(day.rootStrokes.size(), 3);
    EXPECT_EQ(night.moonHaloRgb[3].b, 230);
    EXPECT_TRUE(day.isDay);
    EXPECT_FALSE(night.butterflies);
}

TEST(IslandLooks, RgbClampsTheOpacityAndWrapsChannels) {
    EXPECT_EQ(IslandLook::rgb({10, 20, 30}, 1.4).alphaF(), 1.0f);
    EXPECT_EQ(IslandLook::rgb({10, 20, 30}, -0.2).alphaF(), 0.0f);
    // Channels wrap at 256 instead of stopping at 255: 300 - 256 = 44, and 256 becomes 0. Only the
    // opacity is clamped.
    const QColor wrapped = IslandLook::rgb({300, 256, 255}, 0.5);
    EXPECT_EQ(wrapped.red(), 44);
    EXPECT_EQ(wrapped.green(), 0);
    EXPECT_EQ(wrapped.blue(), 255);
}

}  // namespace
}  // namespace quillory::test
