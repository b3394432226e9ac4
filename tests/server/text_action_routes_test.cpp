// The text actions' stand-in paths: what each answer is made of, the AI
// quota they charge and saving cards into a deck.
#include <gtest/gtest.h>

#include "server_fixture.h"

namespace qserver::test {
namespace {

class TextActionRoutesTest : public ServerTest {
protected:
    void adjust(ServerOptions &o) override { o.ai = {0, weekly, 0}; }
    std::string newDeck(const SignedIn &who) {
        return call(who, "POST", "/v1/box",
                    {{"boxTitle", "Cells"}, {"boxImage", "biology"}, {"boxTheme", "biology"}})["data"]["box_ugid"];
    }
    std::int64_t weekly = 10;
};

TEST_F(TextActionRoutesTest, AnswersAreMadeFromTheText) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const std::string text = "Cells divide. Mitosis has phases! Why? DNA copies first.\nThen it splits. Done here.";
    const auto card = call(ada, "POST", "/v1/text-actions/card",
                           {{"text", text},
                            {"targetLanguage", "de"},
                            {"locale", "fr"},
                            {"theme", "biology"},
                            {"mode", "minimal"}})["data"]["card"];
    EXPECT_EQ(card["front"], "Cells divide.");
    EXPECT_EQ(card["back"], "[stand-in answer, fr, biology] in short: Cells divide.");

    const auto cards = call(ada, "POST", "/v1/text-actions/cards", {{"text", text}, {"locale", "en"}})["data"]["cards"];
    ASSERT_EQ(cards.size(), 5u) << "one card per sentence, at most five";
    EXPECT_EQ(cards[1]["front"], "Mitosis has phases!");
    EXPECT_EQ(cards[4]["front"], "Then it splits.");
    const auto translated =
        call(ada, "POST", "/v1/text-actions/translate", {{"text", "Hallo"}, {"targetLanguage", "pt"}});
    EXPECT_EQ(translated["data"]["translation"], "[stand-in translation into pt] Hallo");
    const auto explained =
        call(ada, "POST", "/v1/text-actions/explain", {{"text", "One. Two."}, {"locale", "de"}, {"length", "long"}});
    EXPECT_EQ(explained["data"]["explanation"], "[stand-in explanation, de] The text makes 2 points. It begins: One.");
    EXPECT_EQ(explained["data"]["example"], "[stand-in example] For instance: Two.");

    // Texts with nothing to work on, or no text at all.
    for (const char *path : {"card", "cards", "translate", "explain"}) {
        call(ada, "POST", std::string("/v1/text-actions/") + path, {{"text", "  12 + 3 = 15 ... "}}, 422);
        call(ada, "POST", std::string("/v1/text-actions/") + path, {{"locale", "en"}}, 400);
    }
    // Other scripts have letters too.
    call(ada, "POST", "/v1/text-actions/translate", {{"text", "مرحبا"}});
}

TEST_F(TextActionRoutesTest, TheAiPathsShareTheQuota) {
    weekly = 3;
    restart();
    const SignedIn ada = signInWithGoogle("ada@example.com");
    call(ada, "POST", "/v1/text-actions/card", {{"text", "One."}});
    call(ada, "POST", "/v1/text-actions/translate", {{"text", "One."}});
    call(ada, "POST", "/v1/text-actions/explain", {{"text", "One."}});
    const auto refused = call(ada, "POST", "/v1/text-actions/cards", {{"text", "One."}}, 429);
    EXPECT_EQ(refused["message"], "RATE_LIMIT_EXCEEDED");
    EXPECT_EQ(refused["data"]["period"], "week");
    EXPECT_TRUE(refused["data"]["resetsAt"].is_string());
    // A refused text is not charged, and saving costs nothing.
    call(ada, "POST", "/v1/text-actions/explain", {{"text", "..."}}, 422);
    call(ada, "POST", "/v1/text-actions/save",
         {{"boxUgid", newDeck(ada)}, {"cards", {{{"front", "a"}, {"back", "b"}}}}});
}

TEST_F(TextActionRoutesTest, SavedCardsLandInTheDeck) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const SignedIn bob = signInWithGoogle("bob@example.com", "Bob");
    const std::string deck = newDeck(ada);
    const auto saved =
        call(ada, "POST", "/v1/text-actions/save",
             {{"boxUgid", deck},
              {"cards", {{{"front", " Cell "}, {"back", "Unit of life"}}, {{"front", "DNA"}, {"back", "Code"}}}}});
    EXPECT_EQ(saved["data"]["saved"], 2);
    const auto list = call(ada, "GET", "/v1/card/list/" + deck)["data"]["cardsList"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["card_top"], "Cell");
    EXPECT_EQ(list[1]["card_bottom"], "Code");

    const nlohmann::json one = {{{"front", "a"}, {"back", "b"}}};
    nlohmann::json thirtyOne = nlohmann::json::array();
    for (int i = 0; i < 31; ++i) thirtyOne.push_back({{"front", "a"}, {"back", "b"}});
    const struct {
        const char *what;
        const SignedIn *who;
        nlohmann::json body;
        int status;
    } refusals[] = {
        {"unknown deck", &ada, {{"boxUgid", "nope"}, {"cards", one}}, 404},
        {"another account's deck", &bob, {{"boxUgid", deck}, {"cards", one}}, 403},
        {"31 cards", &ada, {{"boxUgid", deck}, {"cards", thirtyOne}}, 400},
        {"a side over 5000",
         &ada,
         {{"boxUgid", deck}, {"cards", {{{"front", std::string(5001, 'x')}, {"back", "b"}}}}},
         400},
        {"an empty side", &ada, {{"boxUgid", deck}, {"cards", {{{"front", " "}, {"back", "b"}}}}}, 400},
        {"no cards", &ada, {{"boxUgid", deck}, {"cards", nlohmann::json::array()}}, 400},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.what);
        call(*r.who, "POST", "/v1/text-actions/save", r.body, r.status);
    }
    EXPECT_EQ(call(ada, "GET", "/v1/card/list/" + deck)["data"]["cardsList"].size(), 2u) << "nothing refused was kept";
    // Exactly 5000 characters (not bytes) pass.
    std::string accented;
    for (int i = 0; i < 5000; ++i) accented += "é";
    call(ada, "POST", "/v1/text-actions/save", {{"boxUgid", deck}, {"cards", {{{"front", accented}, {"back", "b"}}}}});
}

}  // namespace
}  // namespace qserver::test
