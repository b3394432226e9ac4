/*
 * Drives the deck, card and test routes over HTTP and compares replies with a seeded set of decks.
 * Most checks change something through one route and read it back through a list route, so they
 * cover stored state as well as the reply. Two accounts are signed in to show that one cannot
 * reach the other's decks. A second fixture configures deliberate failures instead of a seed.
 */
#include <httplib.h>

#include <fstream>

#include "faults.h"
#include "server_fixture.h"

using namespace qserver;
using namespace qserver::test;

namespace {

// A due deck with four cards: three at test positions, one archived at 6.
const char *const kSeed = R"json({"accounts": [
  {"email": "ada@example.com",
   "decks": [
     {"box_ugid": "d-test", "box_title": "Verbs", "box_image": "spanish", "box_theme": "spanish",
      "test_positions": [1, 2, 5],
      "cards": [{"card_ugid": "c1", "card_top": "{\"text\":\"q1\"}", "card_position": 1},
                {"card_ugid": "c2", "card_top": "{\"text\":\"q2\"}", "card_position": 2, "test_failed_counter": 2},
                {"card_ugid": "c5", "card_top": "{\"text\":\"q5\"}", "card_position": 5},
                {"card_ugid": "c6", "card_position": 6}]},
     {"box_ugid": "d-upd", "box_title": "Answered", "box_image": "math", "box_theme": "math", "card_count": 2,
      "open_test": [{"card_ugid": "d-upd-card-1", "answer": "know"}, "d-upd-card-2"]}]},
  {"email": "bob@example.com",
   "decks": [{"box_ugid": "d-bob", "box_title": "Bob's", "box_image": "music", "box_theme": "music",
              "cards": [{"card_ugid": "b1", "card_position": 1}]}]}]})json";

class TestRoutesTest : public ServerTest {
protected:
    // Runs inside start() before the server is made, so the seed file is complete when the server
    // gets its path.
    void adjust(ServerOptions &options) override {
        std::ofstream(dir.path() / "seed.json") << kSeed;
        options.seedFile = (dir.path() / "seed.json").string();
    }
    void SetUp() override {
        // The base has to go first, since signing in needs the running service and its client.
        ServerTest::SetUp();
        ada = signInWithGoogle("ada@example.com");
        bob = signInWithGoogle("bob@example.com", "Bob");
    }

    // Gives the label of the deck's main button, which the tests use to follow the state of a
    // test; empty when the deck is not listed.
    std::string level(const std::string &boxUgid = "d-test") {
        // The reply is kept in a variable because, before C++23, a loop straight over
        // call(...)["data"] would walk a destroyed temporary.
        const auto list = call(ada, "GET", "/v1/box/list/all");
        for (const auto &d : list["data"])
            if (d["box_ugid"] == boxUgid) return d["boxStatus"]["mainButtonLevel"];
        return {};
    }
    // Looks only in d-test and gives null for a card that is not there, which the deletion check
    // relies on.
    nlohmann::json card(const std::string &ugid) {
        const auto list = call(ada, "GET", "/v1/card/list/d-test");
        for (const auto &c : list["data"]["cardsList"])
            if (c["card_ugid"] == ugid) return c;
        return nullptr;
    }
    static std::vector<std::string> ugids(const nlohmann::json &cards) {
        std::vector<std::string> out;
        for (const auto &c : cards) out.push_back(c["card_ugid"]);
        return out;
    }
    // op is the last part of the path, "know" or "dontknow". The answer is always Ada's and for
    // d-test.
    nlohmann::json answer(const std::string &op, const std::string &cardUgid, int expected = 200) {
        return call(ada, "PUT", "/v1/test/card/" + op,
                    {{"boxUgid", "d-test"}, {"cardUgid", cardUgid}, {"isNight", false}}, expected);
    }

    SignedIn ada, bob;
};

TEST_F(TestRoutesTest, ATestOpensAnswersAndFinishesWithItsReport) {
    // Studying opens nothing.
    EXPECT_EQ(ugids(call(ada, "GET", "/v1/test/study/d-test")["data"]),
              (std::vector<std::string>{"c1", "c2", "c5", "c6"}));
    EXPECT_EQ(level(), "Start");
    answer("know", "c1", 404);  // no test open yet

    const auto opened = call(ada, "GET", "/v1/test/start/d-test")["data"];
    // The deck tests positions 1, 2 and 5, so c6 at 6 is left out, although studying listed it.
    EXPECT_EQ(ugids(opened), (std::vector<std::string>{"c1", "c2", "c5"}));
    EXPECT_EQ(level(), "Start");                                                         // open, nothing answered
    EXPECT_EQ(ugids(call(ada, "GET", "/v1/test/start/d-test")["data"]), ugids(opened));  // the same test

    answer("dontknow", "c2");
    answer("know", "c2");  // a repeat changes nothing
    // c6 belongs to the deck but not to the open test.
    answer("know", "c6", 404);
    EXPECT_EQ(level(), "Continue");
    // Starting again resumes the open test with the cards still unanswered, so c2 is gone.
    EXPECT_EQ(ugids(call(ada, "GET", "/v1/test/start/d-test")["data"]), (std::vector<std::string>{"c1", "c5"}));
    answer("know", "c1");
    answer("know", "c5");
    // With the last card answered the test waits to be finished, and starting it again gives no
    // cards.
    EXPECT_EQ(level(), "Update");
    EXPECT_EQ(call(ada, "GET", "/v1/test/start/d-test")["data"], nlohmann::json::array());

    const auto report = call(ada, "PUT", "/v1/test/finish", {{"boxUgid", "d-test"}})["data"];
    // Three cards were answered, and one of them, c2, goes back to position 1.
    EXPECT_EQ(report, nlohmann::json::parse(R"([{"countCarryTempOne": 3, "countPositionOne": 1},
                                                {"updateCount": 0}])"));
    // A known card moves up one position: c1 from 1 to 2, c5 from 5 to 6. The missed c2 falls from
    // 2 to 1 and its failure counter rises from 2 to 3. c6 was not tested and stays.
    EXPECT_EQ(card("c1")["card_position"], 2);
    EXPECT_EQ(card("c2")["card_position"], 1);
    EXPECT_EQ(card("c2")["test_failed_counter"], 3);
    EXPECT_EQ(card("c5")["card_position"], 6);
    EXPECT_EQ(card("c6")["card_position"], 6);
    EXPECT_EQ(level(), "Study");  // finished just now
    EXPECT_EQ(call(ada, "GET", "/v1/test/start/d-test")["data"], nlohmann::json::array());

    // A second finish finds nothing open.
    EXPECT_EQ(call(ada, "PUT", "/v1/test/finish", {{"boxUgid", "d-test"}})["data"],
              nlohmann::json::parse(R"([{"countCarryTempOne": 0, "countPositionOne": 0, "alreadyFinished": true}])"));
    // The finish time must also show in the deck list, where an empty string means no finish.
    bool finishedNow = false;
    const auto list = call(ada, "GET", "/v1/box/list/all");
    for (const auto &d : list["data"])
        if (d["box_ugid"] == "d-test") finishedNow = !d["time_last_finish"].get<std::string>().empty();
    EXPECT_TRUE(finishedNow);
}

TEST_F(TestRoutesTest, CardsAreCreatedUpdatedInPartsAndDeleted) {
    // The escape and the double space would change if the service parsed this text and wrote it
    // out again.
    const std::string top = "{\"text\": \"caf\\u00e9\",  \"image\":null}";  // kept byte for byte
    const auto created =
        call(ada, "POST", "/v1/card",
             {{"cardTop", top}, {"cardBottom", "{\"text\":\"b\"}"}, {"boxUgid", "d-test"}, {"cardUgid", ""}});
    // The request sent an empty cardUgid, so the service chose this id.
    const std::string ugid = created["data"]["card_ugid"];
    ASSERT_FALSE(ugid.empty());
    auto fresh = card(ugid);
    EXPECT_EQ(fresh["card_top"], top);
    EXPECT_EQ(fresh["card_position"], 1);
    EXPECT_EQ(fresh["test_failed_counter"], 0);
    EXPECT_EQ(fresh["cardColor"], nlohmann::json::array());

    // Colours go in as a string that holds a JSON array and come back as a real array.
    call(ada, "PUT", "/v1/card",
         {{"cardUgid", ugid}, {"boxUgid", "d-test"}, {"cardColor", "[\"#FF0000\",\"#00ff00\"]"}});
    EXPECT_EQ(card(ugid)["cardColor"], nlohmann::json::parse(R"(["#FF0000", "#00ff00"])"));
    call(ada, "PUT", "/v1/card", {{"cardUgid", ugid}, {"cardBottom", "{\"text\":\"B2\"}"}});
    EXPECT_EQ(card(ugid)["card_bottom"], "{\"text\":\"B2\"}");
    EXPECT_EQ(card(ugid)["card_top"], top);
    EXPECT_EQ(card(ugid)["cardColor"].size(), 2u);  // absent: kept
    // In turn: five colours, a colour that is not in hex form, text that is not JSON, and JSON
    // that is not an array.
    for (const char *bad :
         {"[\"#FF0000\",\"#FF0000\",\"#FF0000\",\"#FF0000\",\"#FF0000\"]", "[\"red\"]", "not json", "{\"a\":1}"})
        call(ada, "PUT", "/v1/card", {{"cardUgid", ugid}, {"cardColor", bad}}, 400);
    // An empty array clears the colours, while leaving the field out keeps them.
    call(ada, "PUT", "/v1/card", {{"cardUgid", ugid}, {"cardColor", "[]"}});
    EXPECT_EQ(card(ugid)["cardColor"], nlohmann::json::array());

    // Another account's deck or card.
    EXPECT_EQ(
        call(bob, "POST", "/v1/card", {{"cardTop", "x"}, {"cardBottom", "y"}, {"boxUgid", "d-test"}}, 404)["message"],
        "Box not found!");
    // Bob names a card that exists and still gets 404, the same status as for a missing one.
    call(bob, "PUT", "/v1/card", {{"cardUgid", ugid}, {"boxUgid", "d-test"}, {"cardTop", "x"}}, 404);
    call(bob, "DELETE", "/v1/card", {{"cardUgid", ugid}}, 404);

    call(ada, "DELETE", "/v1/card", {{"cardUgid", ugid}});
    EXPECT_TRUE(card(ugid).is_null());
    EXPECT_EQ(call(ada, "DELETE", "/v1/card", {{"cardUgid", ugid}}, 404)["message"], "Card doesn't exist");
    // An empty id is a bad request, not a card that could not be found.
    call(ada, "DELETE", "/v1/card", {{"cardUgid", ""}}, 400);
}

TEST_F(TestRoutesTest, AnotherAccountsDeckIsNotFound) {
    for (const char *path : {"/v1/test/study/d-test", "/v1/test/start/d-test"})
        EXPECT_EQ(call(bob, "GET", path, nullptr, 404)["message"], "Box not found!") << path;
    // Ada's test is open before Bob tries, so his 404s cannot come from there being no open test.
    call(ada, "GET", "/v1/test/start/d-test");
    call(bob, "PUT", "/v1/test/card/know", {{"boxUgid", "d-test"}, {"cardUgid", "c1"}}, 404);
    call(bob, "PUT", "/v1/test/finish", {{"boxUgid", "d-test"}}, 404);
    // Had Bob's answer counted, the label would be "Continue", as it is after a first answer.
    EXPECT_EQ(level(), "Start");
}

TEST_F(TestRoutesTest, ASeededOpenTestKeepsItsAnswers) {
    EXPECT_EQ(level("d-upd"), "Continue");
    // The seed marks the first card as known and lists the second without an answer, so one card
    // is left.
    EXPECT_EQ(ugids(call(ada, "GET", "/v1/test/start/d-upd")["data"]), std::vector<std::string>{"d-upd-card-2"});
    call(ada, "PUT", "/v1/test/card/dontknow", {{"boxUgid", "d-upd"}, {"cardUgid", "d-upd-card-2"}});
    EXPECT_EQ(level("d-upd"), "Update");
    const auto report = call(ada, "PUT", "/v1/test/finish", {{"boxUgid", "d-upd"}})["data"];
    // Both cards count, the one answered in the seed and the one answered here; only the second
    // was missed.
    EXPECT_EQ(report[0]["countCarryTempOne"], 2);
    EXPECT_EQ(report[0]["countPositionOne"], 1);
}

class FaultOutcomesTest : public ServerTest {
protected:
    // The parsed rules are dereferenced directly, so each text must be a valid rule. The star lets
    // the second rule cover the "know" path used below.
    void adjust(ServerOptions &options) override {
        options.failures = {*parseFaultRule("PUT /v1/test/finish badjson"),
                            *parseFaultRule("PUT /v1/test/card/* error200")};
    }
};

// The requests carry no credentials and an empty object, so the replies come from the fault rules
// and not from a real test.
TEST_F(FaultOutcomesTest, BadJsonAndError200AnswerWithStatus200) {
    const auto bad = client->Put("/v1/test/finish", "{}", "application/json");
    // ASSERT stops here when there is no reply, because the next lines dereference it.
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 200);
    // The body does not parse, which json() reports as a discarded value and not as an exception.
    EXPECT_TRUE(json(bad).is_discarded());
    const auto error = client->Put("/v1/test/card/know", "{}", "application/json");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status, 200);
    // The status says success and only the body tells of the error, so a caller that checks just
    // the status would miss it.
    EXPECT_TRUE(json(error).contains("error"));
}

}  // namespace
