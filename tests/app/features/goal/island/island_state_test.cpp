/*
 * Checks how an ordered list of part records becomes an island state, and where each part is then
 * shown. The derive tests read a prefix of the list, its length given by the count, and compare
 * the resulting fields. The target tests carry on from there: geometry comes from the same data, a
 * layout from geometry and state, and a part's index then gives a point and a layer name. Indices
 * are positions in the parts list, so reordering a test's JSON shifts its expected numbers.
 */
#include "features/goal/island/island_state.h"

#include <gtest/gtest.h>

#include "app/features/goal/island/island_fixture.h"
#include "features/goal/island/island_layout.h"
#include "features/goal/island/island_model.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

// The fixture's art and tree with the given parts.
std::shared_ptr<const IslandData> islandWithParts(const Json &parts) {
    // Only the parts are swapped, so islet, fall and stream places still come from the fixture.
    Json doc = islandFixtureJson();
    doc["parts"] = parts;
    return islandFixtureData(doc);
}

TEST(IslandStateDerive, NoPartsGiveTheDefaults) {
    const IslandState st = IslandState::derive(islandFixtureData(), 0);
    EXPECT_EQ(st.count, 0);
    EXPECT_EQ(st.trunkStage, 0);
    // -1 stands for no pond, since 0 is a valid part index.
    EXPECT_EQ(st.pondIndex, -1);
    EXPECT_EQ(st.growScale, 0.5);
    EXPECT_TRUE(st.items.isEmpty());
    EXPECT_TRUE(st.latest.isEmpty());
    // Every islet has its key before any deco arrives, whereas bridges start at stage 0 for A and
    // B only.
    EXPECT_EQ(st.isletDecos.keys(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(st.bridges, (QMap<QString, int>{{"A", 0}, {"B", 0}}));
    EXPECT_EQ(st.falls.size(), 4);
}

TEST(IslandStateDerive, MoreThanThereAreDerivesAllAndKeepsTheCount) {
    const IslandState st = IslandState::derive(islandFixtureData(), 40);
    // The count stays as passed, even though the list ends well before 40.
    EXPECT_EQ(st.count, 40);
    EXPECT_EQ(st.trunkStage, 1);
    EXPECT_EQ(st.pads.size(), 1);
    EXPECT_EQ(st.items.size(), 2);
    EXPECT_EQ(st.stars.size(), 1);
    EXPECT_EQ(st.grow, 1);
    // The value is the index of the newest grow part, not its "n".
    EXPECT_EQ(st.latest.value("grow"), 4);
    EXPECT_DOUBLE_EQ(st.growScale, 0.55);
}

// The last part wins even when its value is lower: grow goes 2, then 1, and ends at 1. Birds are
// the exception, as both stay listed while flock holds only the newer 2.
TEST(IslandStateDerive, LaterPartsOverwriteEarlierOnes) {
    const auto data = islandWithParts(Json::parse(R"([
        {"k": "grow", "n": 2}, {"k": "grow", "n": 1},
        {"k": "bridge", "id": "A", "stage": 1}, {"k": "bridge", "id": "A", "stage": 2},
        {"k": "trunk", "stage": 3}, {"k": "trunk"},
        {"k": "bird", "flock": 4}, {"k": "bird", "flock": 2},
        {"k": "fall", "id": "F1", "level": 3}, {"k": "fall", "id": "F1", "level": 1},
        {"k": "isletdeco", "id": "C", "t": 0.5}, {"k": "pond"}, {"k": "aurora"}
    ])"));
    const IslandState st = IslandState::derive(data, 100);
    EXPECT_EQ(st.grow, 1);
    EXPECT_DOUBLE_EQ(st.growScale, 0.55);
    EXPECT_EQ(st.bridges.value("A"), 2);
    EXPECT_EQ(st.bridges.value("B"), 0);
    // Bridges are tracked by kind plus id. The two grows take indices 0 and 1, so the second A
    // bridge is 3.
    EXPECT_EQ(st.latest.value("bridgeA"), 3);
    EXPECT_EQ(st.trunkStage, 0);  // a trunk without a stage resets it
    EXPECT_EQ(st.birds.size(), 2);
    EXPECT_EQ(st.flock, 2);
    EXPECT_EQ(st.falls.value("F1"), 1);
    EXPECT_EQ(st.isletDecos.value("C").size(), 1);
    EXPECT_EQ(st.pondIndex, 11);
}

TEST(IslandStateDerive, MalformedIdsFail) {
    for (const char *part :
         {R"({"k": "isletdeco", "t": 0.5})", R"({"k": "isletdeco", "id": "D"})", R"({"k": "stream", "stage": 1})",
          R"({"k": "fall", "id": 3, "level": 1})", R"({"k": "islet"})", R"({"k": "bridge", "stage": 1})"}) {
        // Building the data has to accept the bad part, because the error is expected from derive
        // alone.
        const auto data = islandWithParts(Json::array({Json::parse(part)}));
        EXPECT_THROW(IslandState::derive(data, 1), IslandAssetError) << part;
        EXPECT_NO_THROW(IslandState::derive(data, 0)) << part;  // only the parts shown are read
    }
}

TEST(IslandStateLayers, EachKindHasItsPicture) {
    struct Case {
        const char *kind;
        const char *layer;
    };
    // An unknown kind falls back to "island". These names differ from the layers of
    // islandTargetOf, where a star is in "sky" rather than "dyn".
    for (const Case &c : {Case{"moon", "moon"}, Case{"islet", "islet"}, Case{"isletdeco", "islet"}, Case{"star", "dyn"},
                          Case{"firefly", "dyn"}, Case{"debris", "dyn"}, Case{"stone", "dyn"}, Case{"bridge", "dyn"},
                          Case{"fall", "dyn"}, Case{"mist", "dyn"}, Case{"aurora", "island"}, Case{"pad", "island"},
                          Case{"stream", "island"}, Case{"whatever", "island"}})
        EXPECT_EQ(partLayer(IslandPart(Json{{"k", c.kind}})), c.layer) << c.kind;
}

TEST(IslandStateTargets, EachKindLandsWhereItShows) {
    const auto data = islandWithParts(Json::parse(R"([
        {"k": "star", "x": 123, "y": 45},
        {"k": "moon", "level": 1},
        {"k": "aurora"},
        {"k": "milky"},
        {"k": "islet", "id": "A"},
        {"k": "isletdeco", "id": "B", "t": 0.4, "v": "flora3"},
        {"k": "isletdeco", "id": "C", "t": 0.4, "v": "flora3"},
        {"k": "stone", "n": 2},
        {"k": "bridge", "id": "B", "stage": 1},
        {"k": "fall", "id": "F3", "level": 1},
        {"k": "fall", "id": "F1", "level": 2},
        {"k": "fall", "id": "F2", "level": 0},
        {"k": "mist", "level": 1},
        {"k": "stream", "id": "S2", "stage": 1},
        {"k": "stream", "id": "S1", "stage": 0},
        {"k": "tuft", "u": 0, "w": 0, "v": "flora3"},
        {"k": "milkyway"}
    ])"));
    const IslandGeometry g(data);
    // 17 covers the whole list, indices 0 to 16.
    const IslandState st = IslandState::derive(data, 17);
    const IslandLayout layout = IslandLayout::build(g, st);
    // Of three falls only F1 gets a layout place: F3 lands by an islet and F2 has level 0. Stream
    // S1 at stage 0 is left out likewise. The asserts guard the [0] lookups below.
    ASSERT_EQ(layout.falls.size(), 1);
    ASSERT_EQ(layout.streams.size(), 1);
    const PlacedItem &tuft = layout.items.first();

    struct Case {
        int index;
        QPointF point;
        const char *layer;
    };
    // Points that depend on the layout are computed from it, the rest are fixed. Islet B's point
    // (251, 478) recurs: the bridge aims 12 below the midpoint between its anchor and that point,
    // and fall F3 lands 60 below it, at 538. Index 99 is past the list and gets the same (960,
    // 500) as an unknown kind.
    const QList<Case> cases{
        {0, {123, 45}, "sky"},
        {1, {1655, 148}, "sky"},
        {2, {430, 230}, "sky"},
        {3, {1420, 150}, "sky"},
        {4, {1643, 648}, "islet"},
        {5, {251, 478}, "islet"},
        {6, {960, 500}, "island"},  // islet C sits on no islet
        {7, {1367, 832}, "island"},
        {8, {(layout.bridgeB.x() + 251) / 2, (layout.bridgeB.y() + 478) / 2 + 12}, "island"},
        {9, {251, 538}, "islet"},
        {10, {layout.falls[0].x, layout.falls[0].top + 60}, "island"},
        {11, {960, 540}, "island"},  // a fall with no place
        {12, {layout.falls[0].x, 916}, "island"},
        {13, IslandGeometry::polyPoint(layout.streams[0].points), "island"},
        {14, {960, 500}, "island"},  // a stream with no place, and no target
        {15, {tuft.x, tuft.y - 0.4 * tuft.size}, "island"},
        {16, {960, 500}, "island"},
        {99, {960, 500}, "island"},
    };
    for (const Case &c : cases) {
        const IslandTarget t = islandTargetOf(g, c.index, layout);
        EXPECT_NEAR(t.point.x(), c.point.x(), 1e-9) << c.index;
        EXPECT_NEAR(t.point.y(), c.point.y(), 1e-9) << c.index;
        EXPECT_EQ(t.layer, c.layer) << c.index;
    }
}

TEST(IslandStateTargets, AFallWithoutPlacesLandsMidIsland) {
    const auto data = islandWithParts(Json::parse(R"([{"k": "mist", "level": 1}])"));
    const IslandGeometry g(data);
    const IslandLayout layout = IslandLayout::build(g, IslandState::derive(data, 1));
    // With no fall to follow, mist takes x = 960 but keeps its usual height of 916.
    EXPECT_EQ(islandTargetOf(g, 0, layout).point, QPointF(960, 916));
}

}  // namespace
}  // namespace quillory::test
