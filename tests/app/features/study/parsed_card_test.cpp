/*
 * Checks how a card record, whose two sides are strings containing JSON, becomes a parsed card,
 * and how a record is flipped. The decoder settles what counts as a side, the parser draws texts,
 * images and options from those sides, and the flip works on the raw record without parsing it.
 * Broken input is expected to give empty or default values, so no case here expects an exception.
 */
#include "features/study/parsed_card.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

using nlohmann::ordered_json;

// Builds a record with one or both sides. A discarded value leaves its key out altogether, whereas
// null would be stored as a present but empty value.
ordered_json card(ordered_json top, ordered_json bottom) {
    ordered_json record = {{"card_ugid", "c1"}};
    if (!top.is_discarded()) record["card_top"] = std::move(top);
    if (!bottom.is_discarded()) record["card_bottom"] = std::move(bottom);
    return record;
}

const ordered_json kMissing = ordered_json(ordered_json::value_t::discarded);

// A C++ string literal becomes a JSON string value and is not parsed, so these cases hold text
// that the decoder must parse itself. An actual object is refused although its content would do,
// while the text "{}" is enough for a side.
TEST(ParsedCardDecode, OnlyAStringHoldingAJsonObjectIsASide) {
    const struct {
        ordered_json value;
        bool isSide;
    } cases[] = {
        {"", false},
        {"not json", false},
        {R"(["a"])", false},
        {R"("a string")", false},
        {"42", false},
        {R"({"text":"a")", false},
        {42, false},
        {nullptr, false},
        {ordered_json::object({{"text", "already an object"}}), false},
        {R"({})", true},
        {R"({"text":"a"})", true},
    };
    for (const auto &c : cases) EXPECT_EQ(ParsedCard::decode(c.value).has_value(), c.isSide) << c.value.dump();
    EXPECT_TRUE(ParsedCard::decodeText(R"({"text":"a"})").has_value());
}

// The plain case shows the rule for pictures: a filled images list wins over image (f1, not f0),
// and an empty list falls back to image (b0). Multiple choice needs a non-empty options array on
// the back; one option is enough, and options on the front do not count.
TEST(ParsedCardFromCard, ReadsBothSidesAndTellsMultipleChoice) {
    const struct {
        const char *name;
        ordered_json record;
        const char *frontText;
        QStringList frontImages;
        const char *backText;
        QStringList backImages;
        bool mcq;
    } cases[] = {
        {"plain",
         card(R"({"text":"Q","image":"f0","images":["f1"]})", R"({"text":"A","image":"b0","images":[]})"),
         "Q",
         {"f1"},
         "A",
         {"b0"},
         false},
        {"no back", card(R"({"text":"Q"})", kMissing), "Q", {}, "", {}, false},
        {"empty and broken", card("", "{oops"), "", {}, "", {}, false},
        {"text not a string", card(R"({"text":42})", R"({"text":null})"), "42", {}, "", {}, false},
        {"empty options", card(R"({"text":"Q"})", R"({"text":"A","options":[]})"), "Q", {}, "A", {}, false},
        {"one option", card(R"({"text":"Q"})", R"({"text":"A","options":["x"]})"), "Q", {}, "A", {}, true},
        {"options on the front", card(R"({"text":"Q","options":["x"]})", R"({"text":"A"})"), "Q", {}, "A", {}, false},
        {"options not an array", card(R"({"text":"Q"})", R"({"options":"x"})"), "Q", {}, "", {}, false},
        {"sides not strings", card(ordered_json::object({{"text", "Q"}}), 5), "", {}, "", {}, false},
    };
    for (const auto &c : cases) {
        const ParsedCard parsed = ParsedCard::fromCard(c.record);
        EXPECT_EQ(parsed.frontText, c.frontText) << c.name;
        EXPECT_EQ(parsed.frontImages, c.frontImages) << c.name;
        EXPECT_EQ(parsed.backText, c.backText) << c.name;
        EXPECT_EQ(parsed.backImages, c.backImages) << c.name;
        EXPECT_EQ(parsed.isMcq(), c.mcq) << c.name;
    }
    // A record that is not even an object must parse to an ordinary empty card.
    EXPECT_FALSE(ParsedCard::fromCard(ordered_json::array()).isMcq());
}

// The right option is counted from 1. With two options, 3 and 0 are out of range, and "2", 2.5 and
// null are not whole numbers, so each falls back to 1. Options that are not strings are kept as
// their JSON text, so positions do not shift and 4 still means "d".
TEST(ParsedCardOptions, ReadsOptionsAndTheRightOneLeniently) {
    const struct {
        const char *back;
        QStringList options;
        int correct;
    } cases[] = {
        {R"({"options":["a","b","c"],"correct_option":2})", {"a", "b", "c"}, 2},
        {R"({"options":["a"]})", {"a"}, 1},
        {R"({"options":["a","b"],"correct_option":"2"})", {"a", "b"}, 1},
        {R"({"options":["a","b"],"correct_option":2.5})", {"a", "b"}, 1},
        {R"({"options":["a","b"],"correct_option":null})", {"a", "b"}, 1},
        {R"({"options":["a","b"],"correct_option":3})", {"a", "b"}, 1},
        {R"({"options":["a","b"],"correct_option":0})", {"a", "b"}, 1},
        {R"({"options":[1,null,{"k":"v"},"d"],"correct_option":4})", {"1", "null", R"({"k":"v"})", "d"}, 4},
    };
    for (const auto &c : cases) {
        const ParsedCard parsed = ParsedCard::fromCard(card(R"({"text":"Q"})", c.back));
        ASSERT_TRUE(parsed.isMcq()) << c.back;
        EXPECT_EQ(parsed.options(), c.options) << c.back;
        EXPECT_EQ(parsed.correctOption(), c.correct) << c.back;
    }
}

TEST(FlipCardRecord, SwapsTheSidesAndKeepsEverythingElse) {
    const ordered_json server = ordered_json::parse(
        R"({"card_ugid":"c1","card_top":"T","card_bottom":"B","card_position":3,"cardColor":["red"],"x":null})");
    const ordered_json flipped = flipCardRecord(server);
    ordered_json expected = server;
    expected["card_top"] = "B";
    expected["card_bottom"] = "T";
    expected["server_card_top"] = "T";
    expected["server_card_bottom"] = "B";
    // Comparing the dumps also compares key order, which ordered_json preserves: the swapped sides
    // stay in place and the two server keys come last.
    EXPECT_EQ(flipped.dump(), expected.dump());
    EXPECT_EQ(serverCardTop(flipped), "T");
    EXPECT_EQ(serverCardBottom(flipped), "B");
    // On a record that was never flipped, the server's sides are simply the card's own, so callers
    // need not know which kind they hold.
    EXPECT_EQ(serverCardTop(server), "T");
    EXPECT_EQ(serverCardBottom(server), "B");
}

}  // namespace
}  // namespace quillory
