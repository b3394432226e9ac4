// The one pass decoding of a deck's card list: each reply gives what the
// whole tree and the store's reading of it give, and the full sync keeps a
// deck as it was when its card list cannot be read.
#include "features/decks/card_list_decoding.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app_context.h"
#include "features/decks/box_sync.service.h"
#include "services/database.service.h"
#include "services/sqlite/sqlite.h"
#include "services/stores/deck.store.h"
#include "support/app_test.h"
#include "support/http_fixture.h"

namespace quillory {

// Compares two ways to read a deck's card list: the one pass decoder, which fills rows while it
// reads, and the slower route that builds the whole tree and hands its list to
// card_fields::fromList. Each reply that decodes must give the same result both ways. The sync
// tests then run BoxSyncService against a local HTTP fixture and the database, and check that a
// bad list leaves the old cards and the old stamp, so that the next sync fetches the deck again.
// GoogleTest finds PrintTo through the namespace of CardFields and uses it to show rows that
// differ.
void PrintTo(const CardFields &c, std::ostream *os) {
    *os << "{ugid=" << c.ugid << " top=" << c.top << " bottom=" << c.bottom << " position=" << c.position
        << " failed=" << c.failedCounter << " lastSeen=" << c.lastSeen.value_or("(now)") << " carry=" << c.carryTemp
        << " removed=" << c.isRemoved << " colors=" << c.colors.value_or("(null)") << "}";
}

namespace {

using api_detail::CardListCards;
using api_detail::DecodeError;

// Fields other than the id keep their defaults, so this row also stands for a card whose other
// fields were missing, null or unreadable.
CardFields card(std::string ugid) {
    CardFields c;
    c.ugid = std::move(ugid);
    return c;
}

// Rows left unset mean that the list holds an item that is no object. Empty rows are something
// else: the reply had an empty card list or none at all, which still counts as decoded. In a case
// with an error the rows are not looked at.
struct DecodeCase {
    const char *name;
    std::string body;
    DecodeError error;
    // The rows, when the reply has a card list of objects only.
    std::optional<CardRows> rows;
    // The reply as decoded, its card list emptied (checked when given).
    const char *reply = nullptr;
    // The declared character set decides how the bytes are read: under ISO-8859-1 the single byte
    // e9 must arrive as the UTF-8 pair c3 a9, while a stray ff under UTF-8 makes the reply
    // unreadable.
    const char *contentType = "application/json; charset=utf-8";
};

// What the store's rules make of values of another kind: the number 7 as an id becomes the text 7,
// the text "3" becomes the position 3, and true becomes 1 in a counter but the word true in a text
// field. A count of 2.0 reads as 2, while 2.5 gives 0.
CardRows kindsRead() {
    CardFields c = card("7");
    // An object in a text field is kept as compact JSON with its keys in the order they were sent,
    // so text stays ahead of b.
    c.top = R"({"text":"Q","b":[1,2]})";
    c.bottom = "true";
    c.position = 3;
    c.failedCounter = 2;
    c.lastSeen = "1.5";
    c.carryTemp = 0;
    c.isRemoved = 1;
    c.colors = R"(["red",{"x":null}])";
    return {c};
}

// Two cases share these rows, one with the fields in another order. The second card has just an
// id, so a value carried over from the first card would show.
CardRows allFields() {
    CardFields c = card("c1");
    c.top = "top";
    c.bottom = "bottom";
    c.position = 4;
    c.failedCounter = 1;
    c.lastSeen = "2026-01-02T03:04:05";
    c.carryTemp = 1;
    c.colors = R"(["red","blue"])";
    return {c, card("c2")};
}

class CardListDecodingTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(CardListDecodingTest, GivesWhatTheTreeGives) {
    const DecodeCase &c = GetParam();
    const QByteArray body = QByteArray::fromStdString(c.body);
    Json reply = Json::object();
    CardListCards cards;
    // A row from an earlier use must be gone afterwards, on success and on failure. Starting from
    // empty rows would hide a decoder that merely appends.
    cards.rows = {card("left over")};
    EXPECT_EQ(api_detail::decodeCardListReply(body, c.contentType, reply, cards), c.error);
    // A failed decode hands out nothing, not even the cards read before the break: the rows are
    // empty and the caller's reply is as it was. There is no tree to compare then, so the test
    // ends here.
    if (c.error != DecodeError::None) {
        EXPECT_TRUE(cards.rows.empty());
        EXPECT_EQ(reply, Json::object()) << "untouched";
        return;
    }
    // True also for a reply without a card list, where no item could break the rule.
    EXPECT_EQ(cards.allObjects, c.rows.has_value());
    if (c.rows) EXPECT_EQ(cards.rows, *c.rows);
    if (c.reply) EXPECT_EQ(reply, Json::parse(c.reply));

    // The tree of the same bytes and the store's reading of its list.
    Json tree;
    // The checks below read from this tree, so a failure here has to stop the test.
    ASSERT_EQ(api_detail::decodeReplyBody(body, c.contentType, tree), DecodeError::None);
    const Json *list = nullptr;
    // Asking contains() first matters, because indexing a missing key of a tree that is not const
    // adds it as null, and the last comparison would then see a key the reply did not have. The
    // kind checks cover replies whose data is null or a list, or whose cardsList is an object.
    if (tree.contains("data") && tree["data"].is_object() && tree["data"].contains("cardsList") &&
        tree["data"]["cardsList"].is_array()) {
        list = &tree["data"]["cardsList"];
        // The two routes report a bad item differently: the decoder succeeds and clears
        // allObjects, while the store's reading throws.
        if (c.rows)
            EXPECT_EQ(card_fields::fromList(*list), cards.rows);
        else
            EXPECT_THROW(card_fields::fromList(*list), std::invalid_argument);
        // The decoder leaves an empty list where the cards were, so the tree gets one too. This
        // comes after the reading because list points into the tree.
        tree["data"]["cardsList"] = Json::array();
    }
    // Whatever surrounds the card list must survive unchanged, and a reply without one must come
    // out whole.
    EXPECT_EQ(reply, tree);
}

// Besides odd fields, the cases fix what happens on repeats and breaks. A repeated key takes its
// last value, so in the repeated field case the later null clears card_top and the later plain
// text clears the colors. A second list or a second data object replaces the rows already
// collected from the first. A body that breaks off after a complete list is still not JSON, so
// rows read by then are dropped. A card list counts when it sits directly in the top level data
// object; one nested deeper stays in the reply as ordinary content.
INSTANTIATE_TEST_SUITE_P(
    Replies, CardListDecodingTest,
    ::testing::Values(
        DecodeCase{"everyField",
                   R"({"data":{"cardsList":[{"card_ugid":"c1","box_ugid":"elsewhere","card_top":"top",
                       "card_bottom":"bottom","card_position":4,"test_failed_counter":1,
                       "last_seen":"2026-01-02T03:04:05","carry_temp":1,"is_removed":0,
                       "cardColor":["red","blue"]},{"card_ugid":"c2"}]},"message":"ok"})",
                   DecodeError::None, allFields(), R"({"data":{"cardsList":[]},"message":"ok"})"},
        DecodeCase{"fieldsInAnyOrder",
                   R"({"message":"ok","data":{"cardsList":[{"cardColor":["red","blue"],"carry_temp":1,
                       "last_seen":"2026-01-02T03:04:05","test_failed_counter":1,"card_position":4,
                       "card_bottom":"bottom","card_top":"top","card_ugid":"c1"},{"card_ugid":"c2"}]}})",
                   DecodeError::None, allFields()},
        DecodeCase{"unknownFieldsSkippedAndKeptAroundTheList",
                   R"({"data":{"total":2,"cardsList":[{"extra":{"deep":[1,{"a":"b"}]},"card_ugid":"c1",
                       "more":[[]],"note":"x"}],"after":{"k":[1]}},"meta":[{"x":1}]})",
                   DecodeError::None, CardRows{card("c1")},
                   R"({"data":{"total":2,"cardsList":[],"after":{"k":[1]}},"meta":[{"x":1}]})"},
        DecodeCase{"nullsReadAsMissing",
                   R"({"data":{"cardsList":[{"card_ugid":null,"card_top":null,"card_position":null,
                       "last_seen":null,"cardColor":null,"is_removed":null}]}})",
                   DecodeError::None, CardRows{card("")}},
        DecodeCase{"otherKindsReadByTheStoresRules",
                   R"({"data":{"cardsList":[{"card_ugid":7,"card_top":{"text":"Q","b":[1,2]},"card_bottom":true,
                       "card_position":"3","test_failed_counter":2.0,"last_seen":1.5,"carry_temp":2.5,
                       "is_removed":true,"cardColor":["red",{"x":null}]}]}})",
                   DecodeError::None, kindsRead()},
        DecodeCase{"numbersThatAreNoCount",
                   R"({"data":{"cardsList":[{"card_ugid":"n","card_position":[3],"test_failed_counter":{"a":1},
                       "carry_temp":"x","is_removed":1e300,"cardColor":[]},{"card_ugid":"m","cardColor":"red",
                       "card_position":-2,"carry_temp":18446744073709551615}]}})",
                   DecodeError::None,
                   [] {
                       // A negative position is kept as it is, while a color that is plain text
                       // and not a list leaves the colors unset.
                       CardFields m = card("m");
                       m.position = -2;
                       m.carryTemp = -1;  // the unsigned number's bits, as the tree's reading gives
                       // The first card gives a list, an object, a word and 1e300 where counts
                       // belong, and an empty color list. All of them read as if the field were
                       // missing, so the id alone is left.
                       return CardRows{card("n"), m};
                   }()},
        DecodeCase{"aRepeatedFieldTakesTheLastValue",
                   R"({"data":{"cardsList":[{"card_ugid":"a","card_top":"x","card_ugid":"b","cardColor":["r"],
                       "cardColor":"r","card_top":null}]}})",
                   DecodeError::None, CardRows{card("b")}},
        DecodeCase{"aRepeatedListReplacesTheFirst",
                   R"({"data":{"cardsList":[{"card_ugid":"a"}],"cardsList":[{"card_ugid":"b"}]}})", DecodeError::None,
                   CardRows{card("b")}},
        DecodeCase{"aRepeatedDataReplacesTheFirst",
                   R"({"data":{"cardsList":[{"card_ugid":"a"}]},"data":{"cardsList":[]}})", DecodeError::None,
                   CardRows{}},
        DecodeCase{"escapesAndUnicode",
                   R"({"data":{"cardsList":[{"card_ugid":"\u00e9\ud83d\ude00","card_top":"{\"text\":\"a\\nb\"}"}]}})",
                   DecodeError::None,
                   [] {
                       // The escape 00e9 becomes the bytes c3 a9, and the pair d83d de00 must be
                       // joined into one character of four bytes, not written as two halves.
                       CardFields c = card("\xc3\xa9\xf0\x9f\x98\x80");
                       // The field is text that happens to hold JSON, so one level of escaping is
                       // taken off and the inner backslash and n stay two characters.
                       c.top = R"({"text":"a\nb"})";
                       return CardRows{c};
                   }()},
        DecodeCase{"aDeclaredCharacterSet", "{\"data\":{\"cardsList\":[{\"card_ugid\":\"caf\xe9\"}]}}",
                   DecodeError::None, CardRows{card("caf\xc3\xa9")}, nullptr, "application/json; charset=ISO-8859-1"},
        DecodeCase{"anItemThatIsNoObject", R"({"data":{"cardsList":[{"card_ugid":"a"},[{"card_ugid":"b"}],3]}})",
                   DecodeError::None, std::nullopt, R"({"data":{"cardsList":[]}})"},
        DecodeCase{"noCardList", R"({"data":{"cards":[{"card_ugid":"a"}]}})", DecodeError::None, CardRows{},
                   R"({"data":{"cards":[{"card_ugid":"a"}]}})"},
        DecodeCase{"aCardListThatIsNoList", R"({"data":{"cardsList":{"card_ugid":"a"}}})", DecodeError::None,
                   CardRows{}, R"({"data":{"cardsList":{"card_ugid":"a"}}})"},
        DecodeCase{"aListDeeperDownIsNoCardList", R"({"x":{"data":{"cardsList":[{"card_ugid":"a"}]}},"data":[]})",
                   DecodeError::None, CardRows{}, R"({"x":{"data":{"cardsList":[{"card_ugid":"a"}]}},"data":[]})"},
        DecodeCase{"anErrorReply", R"({"error":"Box not found!","data":null})", DecodeError::None, CardRows{},
                   R"({"error":"Box not found!","data":null})"},
        DecodeCase{"truncatedInAList", R"({"data":{"cardsList":[{"card_ugid":"a"},{"card_ugid":"b"},{"card_)",
                   DecodeError::NotJson},
        DecodeCase{"truncatedAfterTheList", R"({"data":{"cardsList":[{"card_ugid":"a"}]})", DecodeError::NotJson},
        DecodeCase{"trailingBytes", R"({"data":{"cardsList":[{"card_ugid":"a"}]}} x)", DecodeError::NotJson},
        DecodeCase{"invalidUtf8InAText", "{\"data\":{\"cardsList\":[{\"card_ugid\":\"\xff\"}]}}", DecodeError::NotJson},
        DecodeCase{"empty", "", DecodeError::NotJson},
        DecodeCase{"notAnObject", R"([{"data":{"cardsList":[{"card_ugid":"a"}]}}])", DecodeError::NotObject}),
    [](const auto &info) { return std::string(info.param.name); });

// --- The full sync's deck step on a reply it cannot use ---------------------------

std::string cardListBody(int cards) {
    // The ids n0, n1 and so on never match the local c1 and c2, so the stored ids tell which list
    // won. The text in card_top is itself JSON, which puts escaped quotes into the body.
    Json list = Json::array();
    for (int i = 0; i < cards; ++i)
        list.push_back({{"card_ugid", "n" + std::to_string(i)},
                        {"card_top", R"({"text":"Question )" + std::to_string(i) + R"("})"},
                        {"card_position", 1}});
    return Json{{"data", {{"cardsList", list}}}}.dump();
}

// These bodies are served with status 200, so the sync has to notice the trouble in the content.
struct BadReplyCase {
    const char *name;
    std::string body;
};

// Starts with one deck, d1, that the server lists with the stamp new while the local row says old.
// That difference is what makes the sync ask for its cards.
class CardListSyncFixture : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        context();
        // The environment belongs to the whole process, so the old address is kept for TearDown to
        // put back.
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(_http.baseUrl()));
        _http.reply("GET", "/v1/box/list/all", 200,
                    R"({"data":[{"box_ugid":"d1","box_title":"D","box_image":"i","last_update":"new"}]})");
        test::await(decks().saveBoxes(Json::array({{{"box_ugid", "d1"}, {"box_image", "i"}, {"last_update", "old"}}})));
        // These two cards are what a reply that cannot be used must leave in place.
        test::await(decks().replaceCardsForBox("d1", Json::array({{{"card_ugid", "c1"}}, {{"card_ugid", "c2"}}})));
    }
    void TearDown() override {
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        AppTest::TearDown();
    }
    static DeckStore decks() { return DeckStore(DatabaseService::instance()); }
    static std::vector<std::string> localCards() {
        std::vector<std::string> ids;
        for (const Json &c : test::await(decks().getCardsForBox("d1"))) ids.push_back(c["card_ugid"]);
        return ids;
    }
    // Throws when there is no deck row, so a sync that lost the deck fails the test too.
    static std::string localStamp() { return test::await(decks().getBoxes()).at(0)["last_update"]; }

    test::HttpFixture _http;
    QByteArray _savedBase;
};

// The parameter is added here and not in the fixture, so the plain TEST_F further down can use the
// same starting state.
class CardListSyncTest : public CardListSyncFixture, public ::testing::WithParamInterface<BadReplyCase> {};

TEST_P(CardListSyncTest, KeepsTheDeckAndItsStampThenTakesAGoodList) {
    // Large bodies are decoded on a worker thread, small ones in place.
    _http.reply("GET", "/v1/card/list/d1", 200, GetParam().body);
    // Two replies for one path are served in turn: the first sync gets the bad body and the second
    // gets these three cards.
    _http.reply("GET", "/v1/card/list/d1", 200, cardListBody(3));
    BoxSyncService sync{decks(), context().api()};
    test::await(sync.syncAll({}));
    EXPECT_EQ(localCards(), (std::vector<std::string>{"c1", "c2"}));
    // The stamp must wait for the cards. If new were stored now, the next sync would take the deck
    // for up to date and leave the old cards in place.
    EXPECT_EQ(localStamp(), "old");

    test::await(sync.syncAll({}));
    // The good list replaces the cards and is not added to them: c1 and c2 are gone.
    EXPECT_EQ(localCards(), (std::vector<std::string>{"n0", "n1", "n2"}));
    EXPECT_EQ(localStamp(), "new");
}

// The cut at 60 bytes falls inside the first card. The large body is roughly 490,000 bytes, so the
// cut at 300,000 comes after more than 3,000 whole cards, none of which may be stored. The
// inserted number becomes the first item of an otherwise good list. The body without a card list
// is valid JSON and decodes without an error, so the sync must tell a missing list from an empty
// one, or it would delete the deck's cards.
INSTANTIATE_TEST_SUITE_P(
    Replies, CardListSyncTest,
    ::testing::Values(BadReplyCase{"truncated", cardListBody(3).substr(0, 60)},
                      BadReplyCase{"largeAndTruncated", cardListBody(6000).substr(0, 300'000)},
                      BadReplyCase{"largeWithAnItemThatIsNoObject",
                                   cardListBody(6000).insert(std::string(R"({"data":{"cardsList":[)").size(), "1,")},
                      BadReplyCase{"noCardList", R"({"data":{"cards":[]}})"},
                      BadReplyCase{"notJson", "<html>busy</html>"}),
    [](const auto &info) { return std::string(info.param.name); });

// A deck whose row is stored as the server lists it (but for the stamp that
// waits for its cards) is written once, with its cards; one that changed is
// written first with its old stamp too.
TEST_F(CardListSyncFixture, OnlyChangedDeckRowsAreWrittenAheadOfTheCards) {
    // D is the stored title, so the first round changes just the stamp; E makes the row itself
    // differ.
    for (const char *title : {"D", "E"}) {
        SCOPED_TRACE(title);
        // Replies are served in turn, so those from SetUp and from the previous round have to go
        // first.
        _http.clear();
        const Json listed = {{"id", 1}, {"box_ugid", "d1"}, {"box_title", "D"}, {"box_image", "i"}};
        Json stored = listed;
        stored["last_update"] = "old";
        // Also puts the stamp back to old in the second round, after the first one has stored new.
        // Without that the deck would look up to date.
        test::await(decks().saveBoxes(Json::array({stored})));
        Json served = listed;
        served["box_title"] = title;
        served["last_update"] = "new";
        _http.reply("GET", "/v1/box/list/all", 200, Json{{"data", Json::array({served})}}.dump());
        _http.reply("GET", "/v1/card/list/d1", 200, cardListBody(2));
        int rowWrites = 0;
        // The hook serves as a counter here: it sees the SQL text and returns 0, which lets the
        // statement run. It is set after the row above is saved, so that write is not counted.
        context().database().setFaultHook([&rowWrites](std::string_view sql) {
            if (sql.starts_with("INSERT OR REPLACE INTO box")) ++rowWrites;
            return 0;
        });
        BoxSyncService sync{decks(), context().api()};
        test::await(sync.syncAll({}));
        // The hook refers to a local counter, so it is taken off before the round ends.
        context().database().setFaultHook({});
        // For D the row is written once, together with its cards and the new stamp. For E the new
        // title goes in first under the old stamp, then the row again with the cards, so a failure
        // in between would still leave the deck due for the next sync. Comparing with a
        // std::string compares the characters and not the pointers.
        EXPECT_EQ(rowWrites, title == std::string("D") ? 1 : 2);
        EXPECT_EQ(localStamp(), "new");
        EXPECT_EQ(test::await(decks().getBoxes()).at(0)["box_title"], title);
        EXPECT_EQ(localCards(), (std::vector<std::string>{"n0", "n1"}));
    }
}

}  // namespace
}  // namespace quillory
