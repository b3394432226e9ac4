/*
 * Covers the small pure functions that prepare a study session: the night check, the card index
 * kept after a reload, the request path, and the flipping and ordering of the loaded cards. The
 * order tests feed the result of one load into the next as the previous order, as a session would,
 * and compare only card ids. Without a previous order a load counts as the first one.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimeZone>

#include "features/study/api_handler.h"
#include "features/study/api_utils.h"
#include "features/study/card_order.h"

namespace quillory {
namespace {

using nlohmann::ordered_json;

// Puts the id into both sides, with Q- on the front and A- on the back, so a test can tell from
// the text which side is on top.
ordered_json plainCard(const char *id) {
    return {{"card_ugid", id},
            {"card_top", std::string(R"({"text":"Q-)") + id + "\"}"},
            {"card_bottom", std::string(R"({"text":"A-)") + id + "\"}"}};
}
// The options on the back make this a multiple choice card, the kind that must not be flipped.
ordered_json mcqCard(const char *id) {
    return {{"card_ugid", id}, {"card_top", R"({"text":"Q"})"}, {"card_bottom", R"({"text":"","options":["a","b"]})"}};
}

QStringList idsOf(const ordered_json &cards) {
    QStringList ids;
    for (const auto &card : cards) ids << QString::fromStdString(card["card_ugid"].get<std::string>());
    return ids;
}

// The start of each period is included and its end is not: 20:00 is already night and 8:00 is
// already day.
TEST(ApiUtils, NightRunsFromEightInTheEveningToEightInTheMorning) {
    const struct {
        int hour, minute;
        bool night;
    } cases[] = {{7, 59, true}, {8, 0, false}, {19, 59, false}, {20, 0, true}, {0, 0, true}, {12, 30, false}};
    for (const auto &c : cases) {
        const QDateTime local(QDate(2026, 3, 14), QTime(c.hour, c.minute));
        EXPECT_EQ(ApiUtils::isNightTime(local), c.night) << c.hour << ":" << c.minute;
    }
}

TEST(ApiHandler, KeepsTheIndexUnlessTheListShrankPastIt) {
    // An index is changed only when the list got shorter and the index no longer fits. With 5
    // cards cut to 4, index 2 stays while 4 becomes 3; with no cards left the result is 0, not -1.
    const struct {
        int current, oldCount, newCount, expected;
    } cases[] = {
        {3, 5, 5, 3}, {3, 5, 8, 3},  // same or longer: as given
        {2, 5, 4, 2},                // shorter, still inside
        {4, 5, 4, 3},                // shorter, past the end: the last card
        {0, 3, 0, 0},                // nothing left
        {0, 0, 6, 0},                // first load
    };
    for (const auto &c : cases)
        EXPECT_EQ(ApiHandler::cardIndexFor(c.current, c.oldCount, c.newCount), c.expected)
            << c.current << " " << c.oldCount << " " << c.newCount;
    EXPECT_EQ(ApiHandler::pathFor("d1", "Study"), "/v1/test/study/d1");
    EXPECT_EQ(ApiHandler::pathFor("d1", "Start"), "/v1/test/start/d1");
    EXPECT_EQ(ApiHandler::pathFor("d1", "Continue"), "/v1/test/start/d1");
}

TEST(PrepareCards, FlipsAllButMultipleChoiceAtEveryLoad) {
    const ordered_json cards = {plainCard("a"), mcqCard("m"), plainCard("b")};
    // Runs once as a first load and once as a reload with a known order, since flipping must
    // happen in both.
    for (const std::optional<QStringList> &previous :
         {std::optional<QStringList>(), std::optional(QStringList{"b", "m", "a"})}) {
        const ordered_json ordered = prepareCards(cards, true, previous, false);
        for (const auto &card : ordered) {
            const bool mcq = card["card_ugid"] == "m";
            // Only a flip adds this key, so its presence tells whether the card was turned.
            EXPECT_EQ(card.contains("server_card_top"), !mcq) << card.dump();
            if (!mcq) {
                EXPECT_TRUE(card["card_top"].get<std::string>().find("A-") != std::string::npos);
            }
        }
    }
    const ordered_json unflipped = prepareCards(cards, false, std::nullopt, false);
    EXPECT_EQ(unflipped.dump(), cards.dump());
}

TEST(PrepareCards, ShufflesTheFirstLoadOnlyAndKeepsTheOrderOnReloads) {
    ordered_json cards = ordered_json::array();
    QStringList sent;
    for (const char *id : {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8"}) {
        cards.push_back(plainCard(id));
        sent << id;
    }
    // The fixed seed makes the shuffle repeatable; with a random one, the check for a changed
    // order could fail by chance.
    QRandomGenerator random(7);
    const QStringList first = idsOf(prepareCards(cards, false, std::nullopt, true, &random));
    EXPECT_NE(first, sent);
    QStringList sorted = first;
    // Sorting brings the ids back to the order sent, which proves that the shuffle neither lost
    // nor doubled a card.
    sorted.sort();
    EXPECT_EQ(sorted, sent);

    // A reload keeps that order, drops what is gone and puts new cards last,
    // in the order the server sent them, even with shuffle on.
    ordered_json reloaded = ordered_json::array();
    for (const auto &card : cards)
        if (card["card_ugid"] != "c3") reloaded.push_back(card);
    // One new card goes to the front and one to the end, so it shows that both move behind the
    // known cards and keep their own order, n2 before n1.
    reloaded.insert(reloaded.begin(), plainCard("n2"));
    reloaded.push_back(plainCard("n1"));
    QStringList expected = first;
    expected.removeAll("c3");
    expected << "n2"
             << "n1";
    EXPECT_EQ(idsOf(prepareCards(reloaded, false, first, true, &random)), expected);

    // An id listed twice takes its later place.
    EXPECT_EQ(
        idsOf(prepareCards(ordered_json{plainCard("x"), plainCard("y")}, false, QStringList{"x", "y", "x"}, false)),
        QStringList({"y", "x"}));
}

}  // namespace
}  // namespace quillory
