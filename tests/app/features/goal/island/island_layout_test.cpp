/*
 * Lays out small lists of parts and compares the placed items, tree, water and rock with positions
 * worked out by hand. IslandLaidOut runs the whole chain: document to IslandData, data to geometry
 * and state, and both into IslandLayout::build. The expected values repeat the arithmetic with the
 * fixture's numbers instead of calling the layout's own helpers, apart from a few such as sineHash
 * and lightOf. Part order matters throughout, because targets are looked up by part index and
 * phases and jitter are hashed from it.
 */
#include "features/goal/island/island_layout.h"

#include <gtest/gtest.h>

#include "app/features/goal/island/island_fixture.h"
#include "features/goal/island/island_model.h"
#include "features/goal/island/island_state.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

// The fixture (one scene unit per asset pixel, meadow 400 × 150, tree base
// (200, 380) with trunk scale 1) with the given parts, laid out in full.
struct IslandLaidOut {
    // The document is taken by value, so the caller's copy keeps its own parts. The order of the
    // steps is fixed: geometry needs the data, and build needs geometry and state. Deriving with
    // the full part count places every part given.
    explicit IslandLaidOut(const Json &parts, Json doc = islandFixtureJson()) {
        doc["parts"] = parts;
        data = islandFixtureData(doc);
        geometry = std::make_unique<IslandGeometry>(data);
        state = IslandState::derive(data, int(parts.size()));
        layout = IslandLayout::build(*geometry, state);
    }
    // ground(u, w) at growth scale 0.5
    static QPointF ground(double u, double w) { return {960 + u * 400 * 0.5, 540 + w * 150 * 0.5}; }

    std::shared_ptr<const IslandData> data;
    std::unique_ptr<IslandGeometry> geometry;
    IslandState state;
    IslandLayout layout;
};

TEST(IslandLayoutBuild, AnEmptyStatePlacesOnlyTheTreeOriginAndBridgeEnds) {
    const IslandLaidOut s(Json::array());
    const IslandLayout &l = s.layout;
    EXPECT_TRUE(l.items.isEmpty() && l.glows.isEmpty() && l.pools.isEmpty() && l.crystals.isEmpty());
    EXPECT_TRUE(l.blossoms.isEmpty() && l.falls.isEmpty() && l.streams.isEmpty() && l.perched.isEmpty());
    EXPECT_TRUE(l.targets.isEmpty() && l.lobes.isEmpty() && l.rootsPlaces.isEmpty() && l.debrisPlaces.isEmpty());
    EXPECT_FALSE(l.pond);
    // The tree's origin is set even without a trunk, here (964, 526.5); the scale and stage of 0
    // are what say that nothing has grown.
    EXPECT_EQ(QPointF(l.tree.x, l.tree.y), IslandLaidOut::ground(0.02, -0.18));
    EXPECT_EQ(l.tree.scale, 0);
    EXPECT_EQ(l.tree.stage, 0);
    EXPECT_FALSE(l.tree.leader);
    EXPECT_EQ(l.bridgeA, IslandLaidOut::ground(0.985, 0.1));
    EXPECT_EQ(l.bridgeB, IslandLaidOut::ground(-0.985, -0.18));
}

TEST(IslandLayoutBuild, SpriteHeightsFollowDepthAndGrowth) {
    const IslandLaidOut s(Json::parse(R"([
        {"k": "tuft", "u": 0, "w": -1, "v": "flora3"},
        {"k": "tuft", "u": 0, "w": 1, "v": "flora3", "s": 0},
        {"k": "bush", "u": 0.5, "w": 1, "v": "flora3", "s": 2, "f": true},
        {"k": "hang", "ix": 520, "iy": 500, "v": "flora3"},
        {"k": "face", "ix": 600, "iy": 450, "s": 1, "v": "flora3", "f": "yes"}
    ])"));
    const QList<PlacedItem> &items = s.layout.items;
    ASSERT_EQ(items.size(), 5);
    // flora3 stands 46 high; e = 0.9 at growth 0.5.
    EXPECT_DOUBLE_EQ(items[0].size, 46 * 0.86 * 0.9);
    // An s of 0 counts as not given for a tuft, so the sprite keeps its full size. The hang part
    // below is different: there a missing s means size 0.
    EXPECT_DOUBLE_EQ(items[1].size, 46 * 1.0 * 0.9);
    EXPECT_DOUBLE_EQ(items[2].size, 2 * 46 * 1.0 * 0.9);
    EXPECT_TRUE(items[2].flip);
    EXPECT_EQ(items[3].size, 0);  // a hang part without s
    EXPECT_TRUE(items[3].hanging);
    // Hang and face parts are given in asset pixels, not meadow units: y = 540 + (500 - 400) × 0.5
    // = 590.
    EXPECT_EQ(QPointF(items[3].x, items[3].y), QPointF(960, 590));
    EXPECT_DOUBLE_EQ(items[4].size, 30 * 0.875);
    EXPECT_FALSE(items[4].flip);  // only the value true mirrors
    // Targets are keyed by part index and aim at 0.4 of the sprite's height above its foot.
    EXPECT_EQ(s.layout.targets.value(1), QPointF(items[1].x, items[1].y - 0.4 * items[1].size));
    // Crystals on hang and face parts: below a hanging one, above otherwise.
    ASSERT_EQ(s.layout.crystals.size(), 2);
    EXPECT_DOUBLE_EQ(s.layout.crystals[1].y, items[4].y - 0.45 * items[4].size);
    EXPECT_DOUBLE_EQ(s.layout.crystals[1].size, items[4].size * 0.95);
    EXPECT_TRUE(s.layout.crystals[0].hanging);
}

TEST(IslandLayoutBuild, LanternsGlowAtTheirLight) {
    const IslandLaidOut s(Json::parse(R"([
        {"k": "lantern", "u": -0.3, "w": 0.5, "v": "lanternA4", "f": true},
        {"k": "lantern", "u": 0.3, "w": 0.5, "v": "lanternA0"}
    ])"));
    const IslandLayout &l = s.layout;
    ASSERT_EQ(l.glows.size(), 2);
    const PlacedItem &lit = l.items[0];
    // At w = 0.5 the depth factor is 0.86 + 0.07 × 1.5 = 0.965, so the lantern is 33 × 0.965 × 0.9
    // = 28.6605 high.
    EXPECT_DOUBLE_EQ(lit.size, 33 * (0.86 + 0.07 * 1.5) * 0.9);
    // Can be dereferenced because lanternA4 has a light in the fixture. The flip has to be passed
    // on, or the light would land on the wrong side of the foot.
    const QPointF light = *s.geometry->lightOf("lanternA4", true, lit.x, lit.y, lit.size);
    EXPECT_EQ(QPointF(l.glows[0].x, l.glows[0].y), light);
    EXPECT_DOUBLE_EQ(l.glows[0].radius, 0.25 * lit.size + 30);
    EXPECT_FALSE(l.glows[0].small);
    // Without a light the glow sits 0.7 of the way up.
    const PlacedItem &dark = l.items[1];
    EXPECT_DOUBLE_EQ(l.glows[1].y, dark.y - 0.7 * dark.size);
    EXPECT_DOUBLE_EQ(l.pools[1].rx, 0.4 * dark.size + 46);
    // The phase is hashed from the part's index, which is 0 here.
    EXPECT_EQ(l.glows[0].phase, sineHash(0) * kIslandTau);
}

TEST(IslandLayoutBuild, PathLampsAtOnePointKeepTheirOwnPhases) {
    const IslandLaidOut s(Json::parse(R"([
        {"k": "path", "path": "main", "u": 0.1, "w": 0.3},
        {"k": "path", "path": "main", "u": 0.1, "w": 0.3}
    ])"));
    const IslandLayout &l = s.layout;
    ASSERT_EQ(l.items.size(), 2);
    EXPECT_EQ(l.items[0].k, "path");
    EXPECT_EQ(QPointF(l.items[0].x, l.items[0].y), QPointF(l.items[1].x, l.items[1].y));
    EXPECT_EQ(l.targets.value(0), l.targets.value(1));
    // Position cannot tell these two apart, so a phase hashed from it would make the lamps flicker
    // in step.
    EXPECT_NE(l.glows[0].phase, l.glows[1].phase);
    EXPECT_TRUE(l.glows[1].small);
}

TEST(IslandLayoutTree, TheLeaderRidesUntilAPadTouchesIt) {
    const IslandLaidOut riding(Json::parse(R"([{"k": "trunk", "stage": 1}])"));
    const TreePlace &t = riding.layout.tree;
    const QPointF T = IslandLaidOut::ground(0.02, -0.18);
    // The fixture's trunk is 380 - 80 = 300 pixels high, which gives the trunk scale of 1.
    const double J = 0.42;  // trunk scale 1 × growScale(1)
    EXPECT_EQ(t.stage, 1);
    EXPECT_DOUBLE_EQ(t.scale, J);
    ASSERT_TRUE(t.leader);
    // Stage 1 reaches 0.3: the path point at t ≤ 0.27 is the foot (200, 380).
    EXPECT_DOUBLE_EQ(t.leader->dx, 0);
    // The offset takes the leader's bottom at y 300 down to the path point at y 380, plus 7: 87
    // asset pixels.
    EXPECT_DOUBLE_EQ(t.leader->dy, 380 - 300 + 7);
    EXPECT_DOUBLE_EQ(t.leader->scale, 0.8);
    EXPECT_EQ(t.clumps, QStringList{"L"});
    // The target lies 30 asset pixels above the foot, scaled with the tree: 30 × 0.42 = 12.6 scene
    // units.
    EXPECT_EQ(riding.layout.targets.value(0), QPointF(T.x(), T.y() - 30 * J));

    // Clump a is in L's adj list, so this pad touches the leader. From then on L has no offset and
    // its full scale.
    const IslandLaidOut settled(Json::parse(R"([{"k": "trunk", "stage": 3}, {"k": "pad", "clump": "a"}])"));
    const TreePlace &u = settled.layout.tree;
    ASSERT_TRUE(u.leader);
    EXPECT_EQ(u.leader->dx, 0);
    EXPECT_EQ(u.leader->dy, 0);
    EXPECT_EQ(u.leader->scale, 1);
    EXPECT_EQ(u.clumps, (QStringList{"L", "a"}));
    // The pad lands on its clump's centre (140, 175); J = 1 at the last stage.
    EXPECT_EQ(settled.layout.targets.value(1), QPointF(T.x() - 60, T.y() - 205));
}

TEST(IslandLayoutTree, BirdsWithoutAPerch) {
    const QPointF T = IslandLaidOut::ground(0.02, -0.18);
    const IslandLaidOut noTrunk(Json::parse(R"([{"k": "bird", "flock": 3}])"));
    EXPECT_EQ(noTrunk.layout.targets.value(0), QPointF(T.x(), T.y() - 30));
    EXPECT_TRUE(noTrunk.layout.perched.isEmpty());
    // A trunk whose only clump is the riding leader: nothing to perch on.
    const IslandLaidOut bare(Json::parse(R"([{"k": "trunk", "stage": 2}, {"k": "bird", "flock": 3}])"));
    EXPECT_EQ(bare.layout.targets.value(1), QPointF(T.x(), T.y() - 60));
    EXPECT_TRUE(bare.layout.perched.isEmpty());
}

TEST(IslandLayoutTree, BirdsSpreadOverTheFirstTwelveShownClumps) {
    Json doc = islandFixtureJson();
    Json clumps = Json::array();
    // With an empty adj no pad can touch L, so it goes on riding. Its perch at y 90 would sort
    // before the others if it counted.
    clumps.push_back({{"key", "L"}, {"perch", {200, 90}}, {"adj", Json::array()}});
    Json parts = Json::array({{{"k", "trunk"}, {"stage", 3}}});
    // Listed highest perch first, so the sort by perch y has work to do.
    for (int j = 12; j >= 0; --j) {
        const std::string key = "k" + std::to_string(j);
        clumps.push_back({{"key", key}, {"perch", {100 + 10 * j, 100 + j}}, {"adj", Json::array()}});
        parts.push_back({{"k", "pad"}, {"clump", key}});
    }
    for (int q = 0; q < 5; ++q) parts.push_back({{"k", "bird"}, {"flock", 2}});
    doc["man"]["bonsai"]["clumps"] = clumps;
    const IslandLaidOut s(parts, doc);
    ASSERT_EQ(s.layout.perched.size(), 5);
    const QPointF T = IslandLaidOut::ground(0.02, -0.18);
    // Part 0 is the trunk and parts 1 to 13 are the pads, so the birds begin at 14. The hashes
    // below take this part index, not the bird's own number q.
    const int firstBird = 14;
    // Bird q takes the sorted clump q × 5 mod 12: 0, 5, 10, then 15 - 12 = 3 and 20 - 12 = 8.
    // There are 13 clumps, so if the last were not cut off the fourth bird would land on 15 - 13 =
    // 2 instead.
    const QList<int> shownClump{0, 5, 10, 3, 8};
    for (int q = 0; q < 5; ++q) {
        const int c = shownClump[q];  // clump kc has perch y 100 + c
        const int i = firstBird + q;
        const Perched &p = s.layout.perched[q];
        // The bird sits 2 below the perch, and the tree base (200, 380) is taken off to get from
        // asset pixels to the scene. For q = 1 that is 105 + 2 - 380 + 526.5 = 253.5.
        EXPECT_DOUBLE_EQ(p.y, (100 + c + 2 - 380) + T.y()) << q;
        // The hash shifts a bird by up to 15 to either side, so birds sharing a clump need not sit
        // on one spot.
        EXPECT_DOUBLE_EQ(p.x, (100 + 10 * c + (sineHash(i * 5) - 0.5) * 30 - 200) + T.x()) << q;
        EXPECT_DOUBLE_EQ(p.scale, 0.9);
        EXPECT_EQ(p.flip, sineHash(i) > 0.5);
        EXPECT_EQ(s.layout.targets.value(i), QPointF(p.x, p.y));
    }
}

TEST(IslandLayoutTree, BlossomLevelsRevealTheirLastThreeSlots) {
    const IslandLaidOut s(Json::parse(R"([
        {"k": "trunk", "stage": 3}, {"k": "pad", "clump": "a"}, {"k": "pad", "clump": "b"},
        {"k": "blossom", "n": 1}, {"k": "blossom", "n": 2}
    ])"));
    const QList<Blossom> &b = s.layout.blossoms;
    ASSERT_EQ(b.size(), 6);
    // A level is worth three slots, so n = 2 shows six. The first three are already open and carry
    // -1; the last three open with part 4, the newer blossom part.
    for (int j = 0; j < 6; ++j) EXPECT_EQ(b[j].revealIndex, j >= 3 ? 4 : -1) << j;
    EXPECT_EQ(s.layout.targets.value(4), QPointF(b.last().x, b.last().y));
    // Part 3 is overtaken by the higher level, so it has no target of its own.
    EXPECT_FALSE(s.layout.targets.contains(3));
    // The first slot is L's (190, 100).
    const QPointF T = IslandLaidOut::ground(0.02, -0.18);
    EXPECT_EQ(QPointF(b[0].x, b[0].y), QPointF(T.x() - 10, T.y() - 280));

    // A clump not on the tree shows no blossom: b's slot is skipped.
    const IslandLaidOut partial(Json::parse(R"([
        {"k": "trunk", "stage": 3}, {"k": "pad", "clump": "a"}, {"k": "blossom", "n": 2}
    ])"));
    // The six slots in order are L, a, b, L, a, a. Without b's pad the third one drops out and no
    // later slot moves up to fill the gap.
    EXPECT_EQ(partial.layout.blossoms.size(), 5);
}

TEST(IslandLayoutWater, StreamsFallsAndPond) {
    const IslandLaidOut s(Json::parse(R"([
        {"k": "stream", "id": "S1", "stage": 1}, {"k": "stream", "id": "S2", "stage": 2},
        {"k": "fall", "id": "F1", "level": 2}, {"k": "pond"}
    ])"));
    const IslandLayout &l = s.layout;
    ASSERT_EQ(l.streams.size(), 2);
    const StreamPlace &young = l.streams[0];
    EXPECT_EQ(young.id, "S1");
    EXPECT_FALSE(young.full);
    // A stage 1 stream stops after three points, short of the rim; the grown one has five and ends
    // at its mouth.
    ASSERT_EQ(young.points.size(), 3);
    EXPECT_EQ(young.points[0], IslandLaidOut::ground(-0.1, -0.05));
    // S1's mouth: a = 520 − 0.4 × 400 = 360, rim row x 300 → y 540.
    const QPointF mouth(960 + (360 - 520) * 0.5, 540 + (538 - 400) * 0.5);
    EXPECT_FALSE(young.points.contains(mouth));
    const StreamPlace &grown = l.streams[1];
    EXPECT_TRUE(grown.full);
    ASSERT_EQ(grown.points.size(), 5);
    // S2's mouth: a = 520 + 0.46 × 400 = 704, rim row x 740 → y 540.
    EXPECT_EQ(grown.points.last(), QPointF(960 + (704 - 520) * 0.5, 540 + (538 - 400) * 0.5));

    ASSERT_EQ(l.falls.size(), 1);
    EXPECT_EQ(l.falls[0].id, "F1");
    // The fall starts at S1's mouth even though the stream drawn here does not reach it yet.
    EXPECT_EQ(QPointF(l.falls[0].x, l.falls[0].top), mouth);
    // 17 is F1's width at level 2, and at growth 0.5 the factor is 0.85, so the fall is 14.45
    // wide.
    EXPECT_DOUBLE_EQ(l.falls[0].width, 17 * (0.3 * 0.5 + 0.7));
    EXPECT_EQ(l.falls[0].bottom, 748);
    ASSERT_TRUE(l.pond);
    EXPECT_EQ(QPointF(l.pond->x, l.pond->y), IslandLaidOut::ground(0.3, -0.02));
    EXPECT_DOUBLE_EQ(l.pond->rx, 400 * 0.075 * 0.5 + 6);
    EXPECT_EQ(l.targets.value(3), IslandLaidOut::ground(0.3, -0.02));
}

TEST(IslandLayoutUnderside, LobesRootsDebrisAndFireflies) {
    const IslandLaidOut s(Json::parse(R"([
        {"k": "lobe", "ix": 300, "s": 0.5},
        {"k": "roots", "ix": 730, "n": 4, "s": 1},
        {"k": "debris", "dx": -100, "dy": 200, "s": 0.5, "v": "c1"},
        {"k": "firefly", "u": 0.2, "w": 0.4, "h": 30, "n": 5}
    ])"));
    const IslandLayout &l = s.layout;
    // Within 0.42 × 0.5 × 352 ≈ 73.9 of x 300 lies only the contour row (300, 450).
    ASSERT_EQ(l.lobes.size(), 1);
    EXPECT_DOUBLE_EQ(l.lobes[0].x, 960 + (300 - 520) * 0.5);
    // The lobe is pushed up into the rock by 0.34 of its height: 0.5 × 323 × 0.34 = 54.91, which
    // puts y at 540 - 2.455.
    EXPECT_DOUBLE_EQ(l.lobes[0].y, 540 + (450 - 0.5 * 323 * 0.34 - 400) * 0.5);
    EXPECT_DOUBLE_EQ(l.lobes[0].size, 0.5 * 352 * 0.5);
    ASSERT_EQ(l.rootsPlaces.size(), 1);
    // x 730 is nearest to the rim row at 740 with y 540, and roots start 3 above it, at 537. The
    // target then lies 15 below the start, in scene units.
    EXPECT_EQ(QPointF(l.rootsPlaces[0].x, l.rootsPlaces[0].y), QPointF(960 + 105, 540 + (537 - 400) * 0.5));
    EXPECT_EQ(l.targets.value(1), QPointF(960 + 105, 540 + 68.5 + 15));
    ASSERT_EQ(l.debrisPlaces.size(), 1);
    // dx and dy are offsets from the scene centre and shrink with the growth: -100 and 200 become
    // -50 and 100.
    EXPECT_EQ(QPointF(l.debrisPlaces[0].x, l.debrisPlaces[0].y), QPointF(910, 640));
    EXPECT_DOUBLE_EQ(l.debrisPlaces[0].size, 0.5 * 170 * 0.8);
    ASSERT_EQ(l.fireflies.size(), 1);
    EXPECT_EQ(l.fireflies[0].n, 5);
    // The height h is not scaled by growth: ground(0.2, 0.4) is (1000, 570), so the swarm hovers
    // at (1000, 540).
    EXPECT_EQ(QPointF(l.fireflies[0].x, l.fireflies[0].y), IslandLaidOut::ground(0.2, 0.4) - QPointF(0, 30));
}

TEST(IslandLayoutBuild, MalformedPartsFailTheBuild) {
    // In order: a tuft without a sprite, a sprite the fixture lacks, a stage past the third, a pad
    // without a clump, a pad on an unknown clump, and a fall level above 3.
    for (const char *parts : {R"([{"k": "tuft", "u": 0, "w": 0}])", R"([{"k": "tuft", "v": "flora8"}])",
                              R"([{"k": "trunk", "stage": 4}])", R"([{"k": "trunk", "stage": 1}, {"k": "pad"}])",
                              R"([{"k": "trunk", "stage": 1}, {"k": "pad", "clump": "zz"}])",
                              R"([{"k": "fall", "id": "F2", "level": 4}])"}) {
        Json doc = islandFixtureJson();
        doc["parts"] = Json::parse(parts);
        // Parsing and the geometry stand outside the expectation, so bad parts must get through
        // both and fail only when state or layout is made. Asking for 9 parts is more than the
        // lists hold.
        const auto data = islandFixtureData(doc);
        const IslandGeometry g(data);
        EXPECT_THROW(IslandLayout::build(g, IslandState::derive(data, 9)), IslandAssetError) << parts;
    }
}

}  // namespace
}  // namespace quillory::test
