// The deck record's readings: the validity rule, progress, colour modes, the
// lenient integer, categories and the saved order.
#include <gtest/gtest.h>

#include "features/decks/box_order.service.h"
#include "models/deck.model.h"
#include "services/preferences.h"
#include "support/app_test.h"
#include "utils/field_box_theme_utils.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

// Only the JSON integer type and integer text count. 12.0 gives 0 because it is stored as a float,
// "12.5" is not cut to 12, and true is not taken as 1.
TEST(DeckRecord, SafeParseIntTakesIntegersAndIntegerTextsOnly) {
    const std::vector<std::pair<Json, qint64>> cases = {
        {"12", 12}, {"12.5", 0}, {12.5, 0}, {nullptr, 0}, {12, 12}, {"-3", -3}, {"x", 0}, {true, 0}, {12.0, 0},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(FieldBoxThemeUtils::safeParseInt(value), expected) << value.dump();
}

// A card in section_2 weighs 1, in section_3 2, in section_4 3 and in section_5 4, out of 5 per
// card. In the mixed row that is 1 + 2 + 3 + 4 = 10 over 7 * 5 = 35; the three cards in
// section_one add nothing but still count in the total. A total of 0 gives 0 instead of a division
// by zero.
TEST(DeckRecord, ProgressWeighsPositionsTwoToFiveOverFivePerCard) {
    struct Case {
        Json sections;
        qint64 total;
        double screen;  // the deck screen's reading
        double list;    // the list tiles' reading
    };
    const std::vector<Case> cases = {
        {{{"section_2", 10}}, 10, 20, 20},
        {{{"section_6", 10}}, 10, 0, 0},  // long-term memory weighs nothing
        {{{"section_5", 10}}, 10, 80, 80},
        {{{"section_one", 3}, {"section_2", 1}, {"section_3", 1}, {"section_4", 1}, {"section_5", 1}},
         7,
         100.0 * 10 / 35,
         100.0 * 10 / 35},
        {{{"section_2", 10}}, 0, 0, 0},
        {nullptr, 5, 0, 0},
        {{{"section_3", "4"}}, 4, 40, 0},  // a count sent as text: only the screen reads it
        {{{"section_2", 2.5}}, 5, 0, 10},  // a decimal count: only the lists read it
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(FieldBoxThemeUtils::calculateProgress(c.sections, c.total), c.screen) << c.sections.dump();
        Json d = {{"total_cards_count", c.total}};
        // Null sections are left out of the deck altogether, so the list reading meets a missing
        // key while the screen reading above is handed the null itself.
        if (!c.sections.is_null()) d["sections"] = c.sections;
        EXPECT_DOUBLE_EQ(deck::listProgress(d), c.list) << c.sections.dump();
    }
    EXPECT_EQ(deck::listProgress(Json{{"sections", {{"section_2", 1}}}}), 0);  // no total
}

// The level picks a mode word, and the word then picks the glow, with a second set of colours for
// the anime look. "Update", a missing level, a null status and a level that is not text all end in
// blue.
TEST(DeckRecord, ModesAndGlowColoursFollowTheLevel) {
    const std::vector<std::tuple<Json, const char *, QRgb, QRgb>> cases = {
        {{{"mainButtonLevel", "Continue"}}, "purple", 0xFF9C27B0, 0xFF9370DB},
        {{{"mainButtonLevel", "Study"}}, "green", 0xFF4CAF50, 0xFFFF69B4},
        {{{"mainButtonLevel", "Start"}}, "yellow", 0xFFFFC107, 0xFFFFB6C1},
        {{{"mainButtonLevel", "Update"}}, "blue", 0xFF2196F3, 0xFF9370DB},
        {Json::object(), "blue", 0xFF2196F3, 0xFF9370DB},
        {nullptr, "blue", 0xFF2196F3, 0xFF9370DB},
        {{{"mainButtonLevel", 3}}, "blue", 0xFF2196F3, 0xFF9370DB},
    };
    for (const auto &[status, mode, plain, anime] : cases) {
        // The mode just computed is fed into the colour lookup, so a wrong mode shows up as wrong
        // colours too.
        const QString m = FieldBoxThemeUtils::getCurrentThemeMode(status);
        EXPECT_EQ(m, QLatin1String(mode)) << status.dump();
        EXPECT_EQ(FieldBoxThemeUtils::getThemeGlowColor(m, false).rgba(), plain) << mode;
        EXPECT_EQ(FieldBoxThemeUtils::getThemeGlowColor(m, true).rgba(), anime) << mode;
    }
}

// Takes the record by value, so the caller's copy stays untouched and one base record can serve
// many variants. A key that is absent is added.
Json with(Json d, const char *key, Json value) {
    d[key] = std::move(value);
    return d;
}

// Title, picture and id must each have a text that is not empty. A number as id passes, since 7
// reads as "7"; a JSON value that is no object is simply invalid.
TEST(DeckRecord, ValidDecksHaveTitlePictureAndId) {
    const Json full = {{"box_ugid", "b"}, {"box_title", "T"}, {"box_image", "math"}};
    const std::vector<std::pair<Json, bool>> cases = {
        {full, true},
        {with(full, "box_image", ""), false},
        {with(full, "box_title", nullptr), false},
        {Json{{"box_title", "T"}, {"box_image", "math"}}, false},
        {with(full, "box_ugid", 7), true},  // the text form counts
        {Json("deck"), false},
    };
    for (const auto &[d, valid] : cases) EXPECT_EQ(deck::isValid(d), valid) << d.dump();
    // The middle entry has an empty picture and drops out. The two equal decks both stay, so
    // filtering does not remove duplicates.
    EXPECT_EQ(deck::validOnly(Json::array({full, cases[1].first, full})).size(), 2u);
    // Input that is not an array gives an empty array, not null, so the result can be iterated as
    // it is.
    EXPECT_EQ(deck::validOnly(Json::object()), Json::array());
}

// Archive and All are present even without decks. A subject is listed once however many decks
// share it: math occurs twice here.
TEST(DeckRecord, CategoriesStartWithArchiveAndAllThenSubjectsInOrder) {
    const Json decks = Json::array({{{"box_theme", "math"}}, {{"box_theme", "music"}}, {{"box_theme", "math"}}});
    EXPECT_EQ(deck::categoriesOf(decks), (QStringList{"Archive", "All", "math", "music"}));
    EXPECT_EQ(deck::categoriesOf(Json::array()), (QStringList{"Archive", "All"}));
}

class BoxOrderTest : public AppTest {
protected:
    // Builds decks from id and creation time. An empty id leaves the key out, which is how a deck
    // without an id is made.
    static Json decks(std::initializer_list<std::pair<const char *, const char *>> idAndTime) {
        Json out = Json::array();
        for (const auto &[id, time] : idAndTime) {
            Json d = {{"time_created", time}};
            if (*id) d["box_ugid"] = id;
            out.push_back(d);
        }
        return out;
    }
    // Reduces a list to its ids so that orders can be compared; a deck without an id shows up as
    // an empty string.
    static QStringList ids(const Json &list) {
        QStringList out;
        for (const Json &d : list) out.append(deck::boxUgid(d));
        return out;
    }
};

// A deck whose id is not in the saved order counts as new and goes on top. With the order A, B, A
// the later place of A wins, giving B, A. Among new decks the time decides, and an empty time
// sorts last: B (March), A (January), C, and then the saved D. An empty order is a case of its
// own: the list stays as it came, without sorting by time.
TEST_F(BoxOrderTest, NewDecksComeFirstNewestFirstThenTheSavedOrder) {
    struct Case {
        const char *name;
        Json decks;
        QStringList order;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"new deck on top", decks({{"A", "1"}, {"B", "2"}, {"C", "3"}}), {"B", "A"}, {"C", "B", "A"}},
        {"empty order keeps the list", decks({{"A", "1"}, {"B", "2"}}), {}, {"A", "B"}},
        {"unknown ids ignored", decks({{"A", "1"}, {"B", "2"}}), {"X", "B", "Y", "A"}, {"B", "A"}},
        {"no id is new", decks({{"A", "1"}, {"", "2"}, {"C", "0"}}), {"A"}, {"", "C", "A"}},
        {"a repeated id keeps its last place", decks({{"A", "1"}, {"B", "2"}}), {"A", "B", "A"}, {"B", "A"}},
        {"new decks newest first",
         decks({{"A", "2026-01-01"}, {"B", "2026-03-01"}, {"C", ""}, {"D", "x"}}),
         {"D"},
         {"B", "A", "C", "D"}},
    };
    for (const Case &c : cases) EXPECT_EQ(ids(BoxOrderService::applyOrder(c.decks, c.order)), c.expected) << c.name;
}

TEST_F(BoxOrderTest, SavedOrderRoundTripsAndBadTextReadsAsNone) {
    Preferences &prefs = preferences();
    BoxOrderService orders(prefs);
    EXPECT_TRUE(orders.getOrder().isEmpty());
    ASSERT_TRUE(orders.saveOrder({"b", "a"}));
    // The order is stored as a compact JSON array of ids, and this pins that text, since a changed
    // format would leave orders already saved unreadable.
    EXPECT_EQ(prefs.getString("custom_box_order"), "[\"b\",\"a\"]");
    EXPECT_EQ(orders.getOrder(), (QStringList{"b", "a"}));
    // c is the oldest deck but still comes first, because it is missing from the saved order b, a.
    EXPECT_EQ(ids(orders.arrange(decks({{"a", "1"}, {"b", "2"}, {"c", "0"}}))), (QStringList{"c", "b", "a"}));
    // An empty array, broken JSON, an object and empty text all read as no saved order.
    for (const char *text : {"[]", "not json", "{\"a\":1}", ""}) {
        prefs.setString("custom_box_order", text);
        EXPECT_TRUE(orders.getOrder().isEmpty()) << text;
    }
    // One bad entry does not spoil the rest: the number is skipped and the texts keep their order.
    prefs.setString("custom_box_order", "[\"a\", 3, \"b\"]");
    EXPECT_EQ(orders.getOrder(), (QStringList{"a", "b"}));
    prefs.remove("custom_box_order");
    // With nothing saved, arrange sorts newest first by time (2, 1, 0). This differs from
    // applyOrder with an empty order, which keeps the list as given.
    EXPECT_EQ(ids(orders.arrange(decks({{"a", "1"}, {"b", "2"}, {"c", "0"}}))), (QStringList{"b", "a", "c"}));
}

}  // namespace
}  // namespace quillory::test
