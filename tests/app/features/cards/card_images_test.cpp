#include "features/cards/card_images.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

using nlohmann::ordered_json;

ordered_json parsed(const char *text) {
    return ordered_json::parse(text);
}

TEST(CardSideImages, ImagesWinOverImageWhichIsOnlyAFallback) {
    const struct {
        const char *side;
        QStringList expected;
    } cases[] = {
        {R"({"text":"a","image":"r0","images":["r1","r2"]})", {"r1", "r2"}},
        {R"({"image":"r0","images":[]})", {"r0"}},
        {R"({"image":"r0","images":["",null]})", {"r0"}},
        {R"({"images":["r1",5,null,""]})", {"r1", "5"}},
        {R"({"image":""})", {}},
        {R"({"image":null,"images":null})", {}},
        {R"({"image":7})", {"7"}},
        {R"({"images":"r1"})", {}},
        {R"({"text":"only"})", {}},
        {R"(["r1"])", {}},
        {R"("r1")", {}},
        {"null", {}},
    };
    for (const auto &c : cases) EXPECT_EQ(cardSideImages(parsed(c.side)), c.expected) << c.side;
}

TEST(CardSideText, TakesTextInItsTextForm) {
    const struct {
        const char *side;
        const char *expected;
    } cases[] = {
        {R"({"text":"Q"})", "Q"}, {R"({"text":42})", "42"}, {R"({"text":null})", ""},
        {R"({"image":"r"})", ""}, {R"(["text"])", ""},      {"null", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(cardSideText(parsed(c.side)), c.expected) << c.side;
}

TEST(CardSideJson, WritesSidesByteForByteInTheirKeyOrder) {
    const struct {
        const char *text;
        QStringList images;
        const char *base;  // nullptr: no base
        const char *expected;
    } cases[] = {
        {"Q", {"r1", "r2"}, nullptr, R"({"text":"Q","image":"r1","images":["r1","r2"]})"},
        {"Q", {}, nullptr, R"({"text":"Q","image":null,"images":[]})"},
        // An edited multiple-choice back keeps its options where they were.
        {"Q",
         {},
         R"({"text":"old","options":["a","b"],"correct_option":2})",
         R"({"text":"Q","options":["a","b"],"correct_option":2,"image":null,"images":[]})"},
        // Keys the base already has keep their places; unknown keys survive.
        {"Q",
         {"n1"},
         R"({"zeta":1,"images":["o1","o2"],"text":"old","image":"o1","alpha":{"b":1,"a":2}})",
         R"({"zeta":1,"images":["n1"],"text":"Q","image":"n1","alpha":{"b":1,"a":2}})"},
        // A base that is not an object is no base.
        {"Q", {"r"}, R"(["x"])", R"({"text":"Q","image":"r","images":["r"]})"},
        {"ق ∑", {}, nullptr, R"({"text":"ق ∑","image":null,"images":[]})"},
    };
    for (const auto &c : cases) {
        const ordered_json base = c.base ? parsed(c.base) : ordered_json(nullptr);
        EXPECT_EQ(encodeCardSide(cardSideJson(QString::fromUtf8(c.text), c.images, base)),
                  QString::fromUtf8(c.expected))
            << c.expected;
    }
}

TEST(CardSideJson, RoundTripsThroughTheReaders) {
    const ordered_json side = cardSideJson("text", {"a", "b"});
    const ordered_json again = ordered_json::parse(encodeCardSide(side).toStdString());
    EXPECT_EQ(cardSideImages(again), QStringList({"a", "b"}));
    EXPECT_EQ(cardSideText(again), "text");
}

}  // namespace
}  // namespace quillory
