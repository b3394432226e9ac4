// Deck, card and library-deck rows: conversions in both directions and the
// atomic replace and delete operations.
#include <QDateTime>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include "app/services/database_fixture.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using nlohmann::ordered_json;

// Saves JSON objects through the deck store, looks at the raw column with SQL and reads the object
// back, since the stored form and the returned form can differ. The tables of cases cover one
// field at a time, and the single tests after them cover what concerns whole rows: identity,
// order, replacement and deletion. For the atomic operations a chosen SQL statement is made to
// fail, and the earlier rows must still be there afterwards. Every test starts from the shared
// database fixture and goes through the same store for decks, cards and cached library decks.
struct DeckCase {
    const char *name;
    ordered_json fields;  // merged into a deck with box_ugid "b1"
    const char *column;
    QVariant storedValue;  // invalid = NULL
    // The JSON key is kept apart from the column because the two can differ: the column box_status
    // is read back as boxStatus.
    const char *key;
    ordered_json readValue;
};

class DeckConversionTest : public DatabaseTest, public ::testing::WithParamInterface<DeckCase> {};

TEST_P(DeckConversionTest, StoresAndReadsBack) {
    const DeckCase &c = GetParam();
    ordered_json deck = {{"id", 1}, {"box_ugid", "b1"}};
    // The case's fields win over the defaults, which lets idAsText replace the id 1 with the text
    // "99".
    deck.update(c.fields);
    await(decks().saveBoxes(ordered_json::array({deck})));
    // No WHERE is needed, as the save above put in the only deck.
    const QVariant value = stored(std::string("SELECT ") + c.column + " FROM box");
    EXPECT_EQ(value, c.storedValue);
    const auto boxes = await(decks().getBoxes());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0][c.key], c.readValue);
}

// Counts accept whole numbers in any spelling: "12" gives 12 and 2.0 gives 2. A fraction is not
// rounded, so 2.5 gives 0, as do words and null. Missing JSON fields are stored as the text of an
// empty object or list, while a missing folder is stored as NULL. Objects keep the order of their
// keys, so z stays ahead of a.
INSTANTIATE_TEST_SUITE_P(
    Rules, DeckConversionTest,
    ::testing::Values(
        DeckCase{
            "countAsText", {{"total_cards_count", "12"}}, "total_cards_count", qlonglong(12), "total_cards_count", 12},
        DeckCase{"countAsWholeReal",
                 {{"total_cards_count", 2.0}},
                 "total_cards_count",
                 qlonglong(2),
                 "total_cards_count",
                 2},
        DeckCase{
            "countAsFraction", {{"total_cards_count", 2.5}}, "total_cards_count", qlonglong(0), "total_cards_count", 0},
        DeckCase{"countAsWord",
                 {{"position_one_cards_count", "many"}},
                 "position_one_cards_count",
                 qlonglong(0),
                 "position_one_cards_count",
                 0},
        DeckCase{"countNull",
                 {{"position_one_cards_count", nullptr}},
                 "position_one_cards_count",
                 qlonglong(0),
                 "position_one_cards_count",
                 0},
        DeckCase{"titleAsNumber", {{"box_title", 42}}, "box_title", QString("42"), "box_title", "42"},
        DeckCase{"titleMissing", ordered_json::object(), "box_title", QString(""), "box_title", ""},
        DeckCase{"statusMissing", ordered_json::object(), "box_status", QString("{}"), "boxStatus",
                 ordered_json::object()},
        DeckCase{"statusGiven",
                 {{"boxStatus", {{"z", 1}, {"a", 2}}}},
                 "box_status",
                 QString(R"({"z":1,"a":2})"),
                 "boxStatus",
                 ordered_json({{"z", 1}, {"a", 2}})},
        DeckCase{"positionsMissing", ordered_json::object(), "test_positions", QString("[]"), "test_positions",
                 ordered_json::array()},
        DeckCase{"sectionsKeepOrder",
                 {{"sections", {{"b", 1}, {"a", 2}}}},
                 "sections",
                 QString(R"({"b":1,"a":2})"),
                 "sections",
                 ordered_json({{"b", 1}, {"a", 2}})},
        DeckCase{"folderMissing", ordered_json::object(), "folder_ugid", QVariant(), "folder_ugid", nullptr},
        DeckCase{"folderGiven", {{"folder_ugid", "f1"}}, "folder_ugid", QString("f1"), "folder_ugid", "f1"},
        DeckCase{"idAsText", {{"id", "99"}}, "id", qlonglong(99), "id", 99}),
    [](const auto &info) { return std::string(info.param.name); });

using DeckTest = DatabaseTest;

TEST_F(DeckTest, DecksWithoutIdInOneSaveAreAllKept) {
    // Two decks have no id and the third has one that is not a number. If all of them fell back to
    // the same id, each insert would replace the row before it and one deck would be left.
    await(decks().saveBoxes(
        ordered_json::array({{{"box_ugid", "a"}}, {{"box_ugid", "b"}}, {{"id", "x"}, {"box_ugid", "c"}}})));
    const auto boxes = await(decks().getBoxes());
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[0]["id"], boxes[1]["id"]);
    // Still one row per deck ugid: saving a deck again replaces it.
    await(decks().saveBoxes(ordered_json::array({{{"box_ugid", "a"}, {"box_title", "renamed"}}})));
    // The renamed deck is saved without an id too, so it is the ugid "a" that makes it replace its
    // row: three decks before, three after.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM box").toInt(), 3);
    EXPECT_EQ(stored("SELECT box_title FROM box WHERE box_ugid = 'a'").toString(), "renamed");
}

TEST_F(DeckTest, StoredJsonThatDoesNotDecodeReadsAsItsFallback) {
    await(decks().saveBoxes(ordered_json::array({{{"id", 1}, {"box_ugid", "b1"}}})));
    // Each column is spoiled in a different way: text that is not JSON, NULL, and a number. The
    // first two read as the empty value of their own kind, an object for sections and a list for
    // positions.
    await(db().database())->execute("UPDATE box SET sections = 'not json', test_positions = NULL, box_status = 7");
    const auto deck = await(decks().getBoxes()).at(0);
    EXPECT_EQ(deck["sections"], ordered_json::object());
    EXPECT_EQ(deck["test_positions"], ordered_json::array());
    EXPECT_EQ(deck["boxStatus"], 7) << "a stored value that is not text comes back unchanged";
}

TEST_F(DeckTest, ReadKeysComeInTheirFixedOrder) {
    // With only a ugid given, the result still has every key, as absent fields are filled with
    // their fallbacks or null.
    await(decks().saveBoxes(ordered_json::array({{{"box_ugid", "b1"}}})));
    const ordered_json deck = await(decks().getBoxes()).at(0);
    std::vector<std::string> keys;
    for (const auto &item : deck.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "box_ugid", "ugid", "box_title", "box_theme", "box_image",
                                              "time_created", "time_last_finish", "last_update", "test_time_interval",
                                              "position_one_cards_count", "total_cards_count", "test_positions",
                                              "sections", "boxStatus", "folder_ugid"}));
}

TEST_F(DeckTest, UpdateKeepsIdentityAndFolder) {
    await(decks().saveBoxes(ordered_json::array(
        {{{"id", 5}, {"box_ugid", "b1"}, {"ugid", "u"}, {"time_created", "t0"}, {"folder_ugid", "f1"}}})));
    // The row is found by its box_ugid. The id 9 in the argument is not taken over, and the fields
    // left out, such as the folder, keep their values instead of being reset. Counts are converted
    // as on a save, so "3" becomes 3.
    await(decks().updateBox({{"id", 9}, {"box_ugid", "b1"}, {"box_title", "New"}, {"total_cards_count", "3"}}));
    const auto deck = await(decks().getBoxes()).at(0);
    EXPECT_EQ(deck["id"], 5);
    EXPECT_EQ(deck["ugid"], "u");
    EXPECT_EQ(deck["time_created"], "t0");
    EXPECT_EQ(deck["folder_ugid"], "f1");
    EXPECT_EQ(deck["box_title"], "New");
    EXPECT_EQ(deck["total_cards_count"], 3);
}

TEST_F(DeckTest, ArchivedDecksAreReplacedWholeOrNotAtAll) {
    await(decks().replaceArchivedBoxes(ordered_json::array({{{"id", 1}, {"box_ugid", "old"}}})));
    // The failure hits the insert, after the point where the old rows have to be cleared. Only a
    // rollback brings "old" back, so this shows that clearing and inserting share a transaction.
    failNext("INSERT OR REPLACE INTO archived_box", sqlite::kConstraint);
    EXPECT_THROW(await(decks().replaceArchivedBoxes(ordered_json::array({{{"id", 2}, {"box_ugid", "new"}}}))),
                 DatabaseException);
    auto archived = await(decks().getArchivedBoxes());
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_EQ(archived[0]["box_ugid"], "old");
    // The same call now succeeds, as the injected failure applied to one statement only, and "old"
    // is gone rather than kept beside "new".
    await(decks().replaceArchivedBoxes(ordered_json::array({{{"id", 2}, {"box_ugid", "new"}}})));
    archived = await(decks().getArchivedBoxes());
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_EQ(archived[0]["box_ugid"], "new");
}

TEST_F(DeckTest, DeletingADeckTakesItsCardsInOneTransaction) {
    await(decks().saveBoxes(ordered_json::array({{{"id", 1}, {"box_ugid", "b1"}}})));
    await(decks().saveCards("b1", ordered_json::array({{{"card_ugid", "c1"}}})));
    // The cards go first and the deck row second. With the deck's delete failing, the card must
    // still be counted, or a deck would be left without its cards.
    expectOneTransaction(
        "DELETE FROM box", [] { return decks().deleteBox("b1"); }, "SELECT COUNT(*) FROM card WHERE box_ugid = 'b1'");
    await(decks().deleteBox("b1"));
    EXPECT_TRUE(await(decks().getBoxes()).empty());
    EXPECT_TRUE(await(decks().getCardsForBox("b1")).empty());
}

TEST_F(DeckTest, ArchivedReaderNeverThrows) {
    await(db().database())->execute("DROP TABLE archived_box");
    EXPECT_TRUE(await(decks().getArchivedBoxes()).empty());
    // The count of cards falls back in the same manner, giving 0 when its table is missing.
    await(db().database())->execute("DROP TABLE card");
    EXPECT_EQ(await(decks().countCardsWithPositionGreaterThanOne()), 0);
}

// --- Cards ---------------------------------------------------------------------

struct CardCase {
    const char *name;
    ordered_json fields;  // merged into {"card_ugid": "c1"}
    const char *column;
    // An invalid QVariant stands for NULL here as well.
    QVariant storedValue;
    // As with decks, the key can differ from the column: card_color is read back as cardColor.
    const char *key;
    ordered_json readValue;
};

class CardConversionTest : public DatabaseTest, public ::testing::WithParamInterface<CardCase> {};

TEST_P(CardConversionTest, StoresAndReadsBack) {
    const CardCase &c = GetParam();
    ordered_json card = {{"card_ugid", "c1"}};
    card.update(c.fields);
    // The deck's ugid is passed beside the cards, not in them. It wins over a box_ugid inside a
    // card, so "elsewhere" is stored as b1.
    await(decks().saveCards("b1", ordered_json::array({card})));
    EXPECT_EQ(stored(std::string("SELECT ") + c.column + " FROM card"), c.storedValue);
    EXPECT_EQ(await(decks().getCardsForBox("b1")).at(0)[c.key], c.readValue);
}

// An empty colour list and a value that is not a list are both stored as NULL, and NULL reads back
// as an empty list, so callers get a list in each case. A flag given as true is stored and
// returned as the number 1, not as a boolean.
INSTANTIATE_TEST_SUITE_P(
    Rules, CardConversionTest,
    ::testing::Values(
        CardCase{"colorsEmpty",
                 {{"cardColor", ordered_json::array()}},
                 "card_color",
                 QVariant(),
                 "cardColor",
                 ordered_json::array()},
        CardCase{"colorsGiven",
                 {{"cardColor", {"red", "blue"}}},
                 "card_color",
                 QString(R"(["red","blue"])"),
                 "cardColor",
                 ordered_json({"red", "blue"})},
        CardCase{
            "colorsNotAList", {{"cardColor", "red"}}, "card_color", QVariant(), "cardColor", ordered_json::array()},
        CardCase{"positionAsText", {{"card_position", "3"}}, "card_position", qlonglong(3), "card_position", 3},
        CardCase{"removedAsBool", {{"is_removed", true}}, "is_removed", qlonglong(1), "is_removed", 1},
        CardCase{"deckFromTheCall", {{"box_ugid", "elsewhere"}}, "box_ugid", QString("b1"), "box_ugid", "b1"},
        CardCase{"lastSeenGiven",
                 {{"last_seen", "2024-01-01T00:00:00"}},
                 "last_seen",
                 QString("2024-01-01T00:00:00"),
                 "last_seen",
                 "2024-01-01T00:00:00"}),
    [](const auto &info) { return std::string(info.param.name); });

using CardTest = DatabaseTest;

TEST_F(CardTest, StoredColorsThatAreNotAListOfNamesReadAsEmpty) {
    await(decks().saveCards("b1", ordered_json::array({{{"card_ugid", "c1"}}})));
    // The four values fail at different points: a list whose items are not text, text that is not
    // JSON, JSON that is not a list, and empty text.
    for (const char *bad : {"[1,2]", "oops", "{}", ""}) {
        await(db().database())->execute("UPDATE card SET card_color = ?", {QString(bad)});
        EXPECT_EQ(await(decks().getCardsForBox("b1")).at(0)["cardColor"], ordered_json::array()) << bad;
    }
}

TEST_F(CardTest, WriteTimesAreTheClocksTimeInLocalIsoText) {
    clock().jump(86'400'000 + 1234);  // the stamp follows the store's clock, not the machine's
    // The given last_update of "1999" must be overwritten by the stamp. last_seen is left out here
    // and so is stamped too, whereas a given last_seen is kept, as the case lastSeenGiven shows.
    await(decks().saveCards("b1", ordered_json::array({{{"card_ugid", "c1"}, {"last_update", "1999"}}})));
    const auto card = await(decks().getCardsForBox("b1")).at(0);
    for (const char *key : {"last_seen", "last_update"}) {
        const QString text = QString::fromStdString(card[key].get<std::string>());
        // The pattern allows exactly three digits of milliseconds and no zone suffix, so the text
        // is read as local time in the comparison below.
        EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)").match(text).hasMatch())
            << text.toStdString();
        EXPECT_EQ(QDateTime::fromString(text, Qt::ISODateWithMs), QDateTime::fromMSecsSinceEpoch(clock().nowMs()))
            << key;
    }
}

TEST_F(CardTest, ReplaceTouchesOnlyThatDeckAndIsAtomic) {
    await(decks().saveCards("b1", ordered_json::array({{{"card_ugid", "a1"}}, {{"card_ugid", "a2"}}})));
    await(decks().saveCards("b2", ordered_json::array({{{"card_ugid", "other"}}})));

    // A failure part way leaves the old cards in place.
    auto inserts = std::make_shared<int>(0);
    context().database().setFaultHook([inserts](std::string_view sql) {
        // The count rises only for card inserts, because && stops at the first false part. The
        // first insert, n1, passes and the second, n2, fails with a constraint error, so the
        // replacement breaks off after the old cards were removed and one new card was written.
        return sql.starts_with("INSERT OR REPLACE INTO card") && ++*inserts == 2 ? int(sqlite::kConstraint) : 0;
    });
    const ordered_json replacement =
        ordered_json::array({{{"card_ugid", "n1"}, {"card_position", 2}}, {{"card_ugid", "n2"}, {"card_position", 1}}});
    EXPECT_THROW(await(decks().replaceCardsForBox("b1", replacement)), DatabaseException);
    EXPECT_EQ(await(decks().getCardsForBox("b1")).size(), 2u);
    // The hook stays in place until it is cleared, so it is taken out before the replacement is
    // tried again.
    context().database().setFaultHook({});

    await(decks().replaceCardsForBox("b1", replacement));
    const auto cards = await(decks().getCardsForBox("b1"));
    ASSERT_EQ(cards.size(), 2u);
    // n2 was given second but has position 1, so it comes ahead of n1 with position 2.
    EXPECT_EQ(cards[0]["card_ugid"], "n2") << "ordered by position";

    // An empty list is a valid replacement and leaves the deck without cards, while b2 keeps its
    // own.
    await(decks().replaceCardsForBox("b1", ordered_json::array()));
    EXPECT_TRUE(await(decks().getCardsForBox("b1")).empty());
    EXPECT_EQ(await(decks().getCardsForBox("b2")).size(), 1u);
}

TEST_F(CardTest, ColorAndContentUpdates) {
    await(decks().saveCards("b1", ordered_json::array({{{"card_ugid", "c1"}, {"card_position", 2}},
                                                       {{"card_ugid", "c2"}, {"card_position", 1}}})));
    await(decks().updateCardColor("c1", {"green"}));
    EXPECT_EQ(stored("SELECT card_color FROM card WHERE card_ugid = 'c1'").toString(), R"(["green"])");
    // An empty list of colours is written as NULL, not as the text "[]", the same as on a save.
    await(decks().updateCardColor("c1", {}));
    EXPECT_FALSE(stored("SELECT card_color FROM card WHERE card_ugid = 'c1'").isValid());
    await(decks().updateCardContent("c1", "front", "back"));
    EXPECT_EQ(stored("SELECT card_top || '/' || card_bottom FROM card WHERE card_ugid = 'c1'").toString(),
              "front/back");
    // Only c1, at position 2, counts; c2 at position 1 is not greater than one. Deleting c1
    // therefore brings the count down to 0.
    EXPECT_EQ(await(decks().countCardsWithPositionGreaterThanOne()), 1);
    await(decks().deleteCard("c1"));
    EXPECT_EQ(await(decks().countCardsWithPositionGreaterThanOne()), 0);
}

TEST_F(CardTest, MalformedListsAreRefusedBeforeAnyWrite) {
    await(decks().saveCards("b1", ordered_json::array({{{"card_ugid", "c1"}}})));
    // An object is not treated as an empty list. If it were, the replacement would remove the
    // deck's cards, and the size check at the end would find none.
    EXPECT_THROW(await(decks().replaceCardsForBox("b1", ordered_json::object())), std::invalid_argument);
    EXPECT_THROW(await(decks().saveBoxes(ordered_json::array({"not a deck"}))), std::invalid_argument);
    EXPECT_EQ(await(decks().getCardsForBox("b1")).size(), 1u);
}

TEST_F(CardTest, LibraryDecksCache) {
    await(db().ensureCategoriesTableExists());
    // Nothing cached reads as nullopt, which a caller can tell from a cached list that happens to
    // be empty.
    EXPECT_EQ(await(decks().getSharedBoxes("en", "Science", "Physics")), std::nullopt);
    await(decks().saveSharedBoxes("en", "Science", "Physics", ordered_json::array({{{"title", "v1"}}})));
    // Language, category and subject together pick the entry, so the second save replaces v1
    // instead of adding a row, and the same subject under "de" is still not cached.
    await(decks().saveSharedBoxes("en", "Science", "Physics", ordered_json::array({{{"title", "v2"}}})));
    EXPECT_EQ(stored("SELECT COUNT(*) FROM shared_boxes").toInt(), 1);
    EXPECT_EQ(await(decks().getSharedBoxes("en", "Science", "Physics")), ordered_json::array({{{"title", "v2"}}}));
    EXPECT_EQ(await(decks().getSharedBoxes("de", "Science", "Physics")), std::nullopt);
}

}  // namespace
}  // namespace quillory::test
