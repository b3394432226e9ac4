// The home layout's reader, its rows and its two edits.
#include "features/dashboard/home_layout.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

using K = HomeWidgetKind;

// A layout written as "kind:L/S:on/off" words, e.g. "places:S:1".
QString describe(const HomeLayout &layout) {
    // Slot order is kept, so comparing one string covers order, size and visibility together, and
    // a failed check prints the whole layout.
    QStringList words;
    for (const HomeSlot &s : layout.slotList())
        words << homeWidgetKindName(s.kind) + (s.large ? ":L" : ":S") + (s.on ? ":1" : ":0");
    return words.join(QLatin1Char(' '));
}

// This parse throws on bad text, so a slip in a case's JSON fails the test and cannot pass for a
// layout that falls back to the default.
Json parse(const char *text) {
    return Json::parse(text);
}

// Written out by hand and not taken from defaults(), so a change to the default layout shows up
// here. Seven kinds are on and the four hidden ones come last. The pieces join into one string, so
// the space at the end of a piece matters.
const char *const kDefault =
    "places:S:1 goalIsland:L:1 pomodoro:S:1 todos:S:1 focusWeek:L:1 leaderboard:L:1 analytics:L:1 readyDecks:L:0 "
    "lastDeck:S:0 recentNotes:L:0 weeklyReview:L:0";

// The expected text uses the words of describe(). The name becomes part of the test's name, so it
// must be unique and hold no spaces or punctuation.
struct ReadCase {
    const char *name;
    const char *json;
    const char *expected;
};

class HomeLayoutReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(HomeLayoutReadTest, ReadsRepairsAndMigrates) {
    EXPECT_EQ(describe(HomeLayout::fromJson(parse(GetParam().json))).toStdString(), GetParam().expected);
}

// Earlier default A: ten kinds in its order, the island last.
#define EARLIER_A_ITEMS                                                                                        \
    R"({"id":"places","size":"large"},{"id":"todos"},{"id":"focusWeek"},{"id":"leaderboard","size":"large"},)" \
    R"({"id":"readyDecks","size":"large"},{"id":"analytics","size":"large"},{"id":"pomodoro","on":false},)"    \
    R"({"id":"lastDeck","on":false},{"id":"recentNotes","size":"large","on":false},)"                          \
    R"({"id":"weeklyReview","size":"large","on":false})"

// A list with no usable item gives the default, not an empty page. Below version 2, or without a
// version, dailyGoal turns into the island: a visible one passes on its size, a hidden one gives
// the default large island that is on. An island item in the same list stops that. The two earlier
// default lists become today's default when they come from version 1 or without a version; the
// same slots at version 3 count as the user's choice and stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, HomeLayoutReadTest,
    ::testing::Values(
        ReadCase{"Null", "null", kDefault}, ReadCase{"Text", R"("layout")", kDefault},
        ReadCase{"List", R"([{"id":"todos"}])", kDefault}, ReadCase{"NoItems", R"({"v":3,"items":{}})", kDefault},
        ReadCase{"EmptyItems", R"({"v":3,"items":[]})", kDefault},
        ReadCase{"OnlyUnknown", R"({"v":3,"items":[{"id":"weather"},{"id":7},"places"]})", kDefault},
        ReadCase{"OneKindTheRestHidden", R"({"v":3,"items":[{"id":"todos"}]})",
                 "todos:S:1 places:S:0 goalIsland:L:0 pomodoro:S:0 focusWeek:L:0 leaderboard:L:0 analytics:L:0 "
                 "readyDecks:L:0 lastDeck:S:0 recentNotes:L:0 weeklyReview:L:0"},
        ReadCase{"FirstOfTwoWins", R"({"v":3,"items":[{"id":"todos","size":"large"},{"id":"todos","on":false}]})",
                 "todos:L:1 places:S:0 goalIsland:L:0 pomodoro:S:0 focusWeek:L:0 leaderboard:L:0 analytics:L:0 "
                 "readyDecks:L:0 lastDeck:S:0 recentNotes:L:0 weeklyReview:L:0"},
        ReadCase{"LegacyDailyGoalBecomesTheIsland",
                 R"({"v":1,"items":[{"id":"places","size":"small"},{"id":"dailyGoal","size":"small"}]})",
                 "places:S:1 goalIsland:S:1 pomodoro:S:0 todos:S:0 focusWeek:L:0 leaderboard:L:0 analytics:L:0 "
                 "readyDecks:L:0 lastDeck:S:0 recentNotes:L:0 weeklyReview:L:0"},
        ReadCase{"LegacyHiddenDailyGoalGivesTheDefaultIsland",
                 R"({"v":1,"items":[{"id":"places"},{"id":"dailyGoal","size":"small","on":false}]})",
                 "places:S:1 goalIsland:L:1 pomodoro:S:0 todos:S:0 focusWeek:L:0 leaderboard:L:0 analytics:L:0 "
                 "readyDecks:L:0 lastDeck:S:0 recentNotes:L:0 weeklyReview:L:0"},
        ReadCase{"VersionTwoSkipsDailyGoal", R"({"v":2,"items":[{"id":"places"},{"id":"dailyGoal"}]})",
                 "places:S:1 goalIsland:L:0 pomodoro:S:0 todos:S:0 focusWeek:L:0 leaderboard:L:0 analytics:L:0 "
                 "readyDecks:L:0 lastDeck:S:0 recentNotes:L:0 weeklyReview:L:0"},
        ReadCase{"AnIslandItemEndsLegacy",
                 R"({"items":[{"id":"goalIsland","on":false},{"id":"dailyGoal"},{"id":"places"}]})",
                 "goalIsland:S:0 places:S:1 pomodoro:S:0 todos:S:0 focusWeek:L:0 leaderboard:L:0 analytics:L:0 "
                 "readyDecks:L:0 lastDeck:S:0 recentNotes:L:0 weeklyReview:L:0"},
        ReadCase{"EarlierDefaultAFromVersionOne", "{\"v\":1,\"items\":[" EARLIER_A_ITEMS "]}", kDefault},
        ReadCase{"EarlierDefaultBWithoutVersion",
                 R"({"items":[{"id":"places","size":"large"},{"id":"todos"},{"id":"focusWeek"},)"
                 R"({"id":"goalIsland","size":"large"},{"id":"leaderboard","size":"large"},)"
                 R"({"id":"readyDecks","size":"large"},{"id":"analytics","size":"large"},)"
                 R"({"id":"pomodoro","on":false},{"id":"lastDeck","on":false},)"
                 R"({"id":"recentNotes","size":"large","on":false},{"id":"weeklyReview","size":"large","on":false}]})",
                 kDefault},
        ReadCase{"EarlierDefaultAKeptAtVersionThree",
                 "{\"v\":3,\"items\":[" EARLIER_A_ITEMS ",{\"id\":\"goalIsland\",\"size\":\"large\"}]}",
                 "places:L:1 todos:S:1 focusWeek:S:1 leaderboard:L:1 readyDecks:L:1 analytics:L:1 pomodoro:S:0 "
                 "lastDeck:S:0 recentNotes:L:0 weeklyReview:L:0 goalIsland:L:1"}),
    [](const auto &info) { return std::string(info.param.name); });

// Hidden slots are left out first, then a large slot takes a row of its own and two small
// neighbours share one.
TEST(HomeLayoutTest, RowsPairSmallSlotsAcrossHiddenOnes) {
    // A plus sign joins the slots of one row and a space parts the rows, so the text shows the
    // grouping as well as the order.
    const auto names = [](const HomeLayout &layout) {
        QStringList rows;
        for (const auto &row : layout.rows()) {
            QStringList kinds;
            for (const HomeSlot &s : row) kinds << homeWidgetKindName(s.kind);
            rows << kinds.join(QLatin1Char('+'));
        }
        return rows.join(QLatin1Char(' ')).toStdString();
    };
    // Places is small but stays alone, because the next visible slot is the large island. The four
    // hidden kinds at the end give no row.
    EXPECT_EQ(names(HomeLayout::defaults()), "places goalIsland pomodoro+todos focusWeek leaderboard analytics");
    // With three small slots the first two pair up from the front and the odd one is left alone.
    EXPECT_EQ(names(HomeLayout({{K::todos, false, true}, {K::places, false, true}, {K::pomodoro, false, true}})),
              "todos+places pomodoro");
    EXPECT_EQ(names(HomeLayout({{K::todos, false, true}, {K::places, true, true}, {K::pomodoro, false, true}})),
              "todos places pomodoro");
    // The same large slot, now hidden, no longer stands between the two small ones.
    EXPECT_EQ(names(HomeLayout({{K::todos, false, true}, {K::places, true, false}, {K::pomodoro, false, true}})),
              "todos+pomodoro");
}

TEST(HomeLayoutTest, MoveCountsTheTargetBeforeTheRemovalAndReplaceKeepsTheOrder) {
    // The constructor takes the slots as given and does not add the missing kinds, which keeps the
    // expected orders short. The layout is const, so each edit below starts from the same order.
    const HomeLayout three({{K::places, false, true}, {K::todos, false, true}, {K::pomodoro, false, true}});
    const auto order = [](const HomeLayout &layout) {
        QStringList kinds;
        for (const HomeSlot &s : layout.slotList()) kinds << homeWidgetKindName(s.kind);
        return kinds.join(QLatin1Char(' ')).toStdString();
    };
    // The target is a gap in the list before the removal: 3 is the end of three slots, and taking
    // out slot 0 first turns it into index 2.
    EXPECT_EQ(order(three.move(0, 3)), "todos pomodoro places");
    EXPECT_EQ(order(three.move(2, 0)), "pomodoro places todos");
    // A move to its own place leaves the order as it was.
    EXPECT_EQ(order(three.move(1, 1)), "places todos pomodoro");
    const HomeLayout replaced = three.replace(three.slotOf(K::todos)->copyWith(true, false));
    EXPECT_EQ(describe(replaced).toStdString(), "places:S:1 todos:L:0 pomodoro:S:1");
    // Kinds and order are the same in both, so equality must look at size and visibility too.
    EXPECT_FALSE(replaced == three);
}

// The first check compares text, because comparing parsed values would not notice a changed key
// order.
TEST(HomeLayoutTest, WritesVersionThreeInKeyOrderAndReadsItBackEqual) {
    EXPECT_TRUE(HomeLayout::defaults().toJson().dump().starts_with(
        R"({"v":3,"items":[{"id":"places","size":"small","on":true},)"));
    // Slot 10, the last of eleven, goes to the front, and the island and lastDeck both get a size
    // and a visibility that are not their defaults. A field lost in writing would then read back
    // as something else.
    const HomeLayout edited =
        HomeLayout::defaults().move(10, 0).replace({K::goalIsland, false, false}).replace({K::lastDeck, true, true});
    // The third layout was read from version 1 with an old dailyGoal item. It must be written as a
    // version 3 island, or the next reading would migrate it again or drop it.
    for (const HomeLayout &layout :
         {HomeLayout::defaults(), edited, HomeLayout::fromJson(parse(R"({"v":1,"items":[{"id":"dailyGoal"}]})"))})
        EXPECT_EQ(describe(HomeLayout::fromJson(layout.toJson())), describe(layout));
    EXPECT_EQ(homeWidgetKindDebugText(K::focusWeek), QStringLiteral("HomeWidgetKind.focusWeek"));
}

}  // namespace
}  // namespace quillory
