/*
 * Tests decks, cards, folders and the request log over HTTP, then the seeding and the time helpers
 * directly. Before each start the fixture writes the seed and names the log file, so ids such as
 * d-due exist from the first request. Checks mostly change something through one route and read it
 * back through the lists. The clock does not move in these tests, so whether a deck is due follows
 * from the seeded times and intervals alone.
 */
#include <httplib.h>

#include <fstream>
#include <sstream>

#include "decks.h"
#include "seed.h"
#include "server_fixture.h"
#include "store.h"

using namespace qserver;
using namespace qserver::test;

namespace {

// Two seeded accounts; the clock stands at kStart (2026-05-28T20:26:40Z).
const char *const kSeed = R"json({"accounts": [
  {"email": "Ada@Example.com",
   "folders": [{"folder_ugid": "f-lang", "folder_name": "Languages", "folder_color": "#10b981"}],
   "decks": [
     {"box_ugid": "d-due", "box_title": "Verbs", "box_image": "spanish", "box_theme": "spanish",
      "time_created": "2026-01-02T03:04:05Z", "test_time_interval": "12.0", "folder_ugid": "f-lang",
      "cards": [{"card_ugid": "c0", "card_top": "{\"text\":\"q0\"}", "card_position": 0},
                {"card_ugid": "c1", "card_top": "{\"text\":\"q1\"}", "card_position": 1, "cardColor": ["red"]},
                {"card_ugid": "c2", "card_position": 2},
                {"card_ugid": "c6", "card_position": 6}]},
     {"box_ugid": "d-fresh", "box_title": "Capitals", "box_image": "geography", "box_theme": "geography",
      "time_last_finish": "2026-05-28T19:00:00Z", "test_time_interval": 24, "card_count": 3},
     {"box_ugid": "d-empty", "box_title": "Nothing yet", "box_image": "", "box_theme": "math"},
     {"box_ugid": "d-old", "box_title": "Old", "box_image": "history", "box_theme": "history", "archived": true,
      "level": "Update", "last_update": "stamp-as-given", "card_count": 1}]},
  {"email": "bob@example.com",
   "decks": [{"box_ugid": "d-bob", "box_title": "Bob's", "box_image": "music", "box_theme": "music"}]}]})json";

class DeckRoutesTest : public ServerTest {
protected:
    void adjust(ServerOptions &options) override {
        // Written before the service starts, as the seed is read from this path. The temporary
        // stream closes with the statement, which puts the text on disk.
        std::ofstream(dir.path() / "seed.json") << kSeed;
        options.seedFile = (dir.path() / "seed.json").string();
        options.requestLogFile = (dir.path() / "requests.jsonl").string();
    }

    // Success replies also say so in their message.
    nlohmann::json call(const SignedIn &who, const std::string &method, const std::string &path,
                        const nlohmann::json &body = nullptr, int expected = 200) {
        // The qualified name calls the base version, which this one hides; without it the function
        // would call itself. Replies without a message pass unchecked, since not every test reply
        // has to be an object.
        const auto reply = ServerTest::call(who, method, path, body, expected);
        if (reply.is_object() && reply.contains("message") && expected < 400) {
            const std::string message = reply["message"];
            EXPECT_NE(message.find("success"), std::string::npos) << message;
            EXPECT_EQ(message.find("error"), std::string::npos) << message;
        }
        return reply;
    }
    // Gives null when the deck is not in the list, so a test can ask for absence with is_null.
    nlohmann::json deck(const nlohmann::json &list, const std::string &boxUgid) {
        for (const auto &d : list)
            if (d["box_ugid"] == boxUgid) return d;
        return nullptr;
    }
    nlohmann::json all(const SignedIn &who) { return call(who, "GET", "/v1/box/list/all")["data"]; }
    // Reads the list of active decks, so an archived or deleted deck gives an empty text and not
    // its stamp.
    std::string stamp(const SignedIn &who, const std::string &boxUgid) {
        const auto d = deck(all(who), boxUgid);
        return d.is_null() ? std::string() : d["last_update"].get<std::string>();
    }
};

TEST_F(DeckRoutesTest, SeededDecksCarryCountsLevelsAndTheirValuesAsGiven) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const auto list = all(ada);
    ASSERT_EQ(list.size(), 3u);  // the archived one is listed apart
    EXPECT_EQ(list[0]["box_ugid"], "d-due");

    const auto due = deck(list, "d-due");
    EXPECT_EQ(due["total_cards_count"], 4);  // the reserve card counts in the total only
    EXPECT_EQ(due["position_one_cards_count"], 1);
    // The seeded cards stand at positions 0, 1, 2 and 6. The sections add up to three, one less
    // than the total, because position 0 belongs to none of them.
    EXPECT_EQ(due["sections"], nlohmann::json({{"section_one", 1},
                                               {"section_2", 1},
                                               {"section_3", 0},
                                               {"section_4", 0},
                                               {"section_5", 0},
                                               {"section_6", 1}}));
    EXPECT_EQ(due["boxStatus"]["mainButtonLevel"], "Start");  // never tested, has cards
    // The seed gives this interval as text and the next deck's as a number; each comes back in the
    // form it was given.
    EXPECT_EQ(due["test_time_interval"], "12.0");
    EXPECT_EQ(due["time_created"], "2026-01-02T03:04:05Z");
    EXPECT_EQ(due["folder_ugid"], "f-lang");
    // The seed has no last_update for this deck, so the service makes one, and it has to be a
    // readable UTC time.
    const std::string stampText = due["last_update"];
    EXPECT_EQ(stampText.back(), 'Z');
    EXPECT_TRUE(decks::parseIsoTime(stampText).has_value());

    // Finished 1 h 26 min ago with a 24 h interval: not due.
    EXPECT_EQ(deck(list, "d-fresh")["boxStatus"]["mainButtonLevel"], "Study");
    // No cards are listed in the seed for this deck; card_count alone has three of them made.
    EXPECT_EQ(deck(list, "d-fresh")["total_cards_count"], 3);
    const auto empty = deck(list, "d-empty");
    EXPECT_EQ(empty["box_image"], "");
    EXPECT_EQ(empty["boxStatus"]["mainButtonLevel"], "Study");  // nothing to test
    EXPECT_TRUE(empty["folder_ugid"].is_null());
    EXPECT_EQ(empty["time_created"].get<std::string>().back(), 'Z');

    const auto archived = call(ada, "GET", "/v1/box/list/archived")["data"];
    ASSERT_EQ(archived.size(), 1u);
    // The level given in the seed wins over the computed one: by the rule for d-due, a deck with a
    // card and no finished test would be "Start".
    EXPECT_EQ(archived[0]["boxStatus"]["mainButtonLevel"], "Update");
    EXPECT_EQ(archived[0]["last_update"], "stamp-as-given");

    // The card list includes the reserve card, so c1 is at index 1. Its card_top is JSON kept as
    // text and must not come back parsed.
    const auto cards = call(ada, "GET", "/v1/card/list/d-due")["data"]["cardsList"];
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cards[1]["card_top"], "{\"text\":\"q1\"}");
    EXPECT_EQ(cards[1]["cardColor"], nlohmann::json::array({"red"}));
    EXPECT_EQ(cards[1]["box_ugid"], "d-due");

    const auto one = call(ada, "GET", "/v1/box/d-fresh")["data"];
    // This route uses other key names than the lists do: boxTitle here, box_title there.
    EXPECT_EQ(one["boxInfo"]["boxTitle"], "Capitals");
    EXPECT_EQ(one["boxInfo"]["timeLastFinish"], "2026-05-28T19:00:00Z");
    EXPECT_EQ(one["boxStatus"]["mainButtonLevel"], "Study");
    EXPECT_EQ(one["boxTestTimeInterval"], 24);
}

TEST_F(DeckRoutesTest, ForeignAndUnknownIdsAreNotFound) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const SignedIn bob = signInWithGoogle("bob@example.com");
    ASSERT_EQ(all(bob).size(), 1u);
    for (const std::string path :
         {"/v1/box/d-due", "/v1/card/list/d-due", "/v1/box/balance/d-due", "/v1/test/start/d-due", "/v1/box/nope"})
        call(bob, "GET", path, nullptr, 404);
    const nlohmann::json body = {{"boxUgid", "d-due"}};
    call(bob, "DELETE", "/v1/box", body, 404);
    call(bob, "PUT", "/v1/box/archive", body, 404);
    call(bob, "PUT", "/v1/box/subtract-time", body, 404);
    call(bob, "PUT", "/v1/folder/box/d-due/move", {{"folderUgid", nullptr}}, 404);
    call(bob, "PUT", "/v1/folder/f-lang", {{"folderName", "Mine"}}, 404);
    // Here the deck is Ada's own and the folder is unknown, so the target of a move is checked as
    // well as the deck.
    call(ada, "PUT", "/v1/folder/box/d-due/move", {{"folderUgid", "f-nope"}}, 404);
    // Still three active decks: Bob's delete and archive have changed nothing.
    EXPECT_EQ(all(ada).size(), 3u);
}

TEST_F(DeckRoutesTest, EveryChangeMovesTheStampAndArchiveAndDeleteDoWhatTheySay) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    std::string last = stamp(ada, "d-fresh");
    // Compares with the stamp of the previous step and then moves on to the new one, so every
    // change must give a fresh stamp. The clock stands still meanwhile, so its time alone cannot
    // make the difference. The local `now` is a stamp and hides the fixture's clock.
    const auto changes = [&](const std::string &what) {
        const std::string now = stamp(ada, "d-fresh");
        EXPECT_NE(now, last) << what;
        last = now;
    };
    call(ada, "PUT", "/v1/box",
         {{"boxUgid", "d-fresh"}, {"boxTitle", "Cities"}, {"boxImage", "x"}, {"boxTheme", "music"}});
    changes("edit");
    const auto edited = deck(all(ada), "d-fresh");
    EXPECT_EQ(edited["box_title"], "Cities");
    EXPECT_EQ(edited["box_theme"], "geography");  // the subject never changes

    call(ada, "POST", "/v1/box/change-test-interval", {{"boxUgid", "d-fresh"}, {"testTimeInterval", 1}});
    changes("interval");
    EXPECT_EQ(deck(all(ada), "d-fresh")["boxStatus"]["mainButtonLevel"], "Start");  // 1 h after the finish
    // Sets the deck back to not due. Starting a test then succeeds with an empty list instead of
    // an error.
    call(ada, "POST", "/v1/box/change-test-interval", {{"boxUgid", "d-fresh"}, {"testTimeInterval", 24}});
    changes("interval back");
    EXPECT_EQ(call(ada, "GET", "/v1/test/start/d-fresh")["data"], nlohmann::json::array());
    // The interval stays at 24 hours, yet the deck becomes due; the same start request now returns
    // its three cards.
    call(ada, "PUT", "/v1/box/subtract-time", {{"boxUgid", "d-fresh"}});
    changes("subtract time");
    EXPECT_EQ(deck(all(ada), "d-fresh")["boxStatus"]["mainButtonLevel"], "Start");
    EXPECT_EQ(call(ada, "GET", "/v1/test/start/d-fresh")["data"].size(), 3u);

    // 15 is what a deck answers with when no balance has been set.
    EXPECT_EQ(call(ada, "GET", "/v1/box/balance/d-fresh")["data"]["balance_cards"], 15);
    call(ada, "PUT", "/v1/box/balance", {{"boxUgid", "d-fresh"}, {"balanceCards", 7}});
    changes("balance");
    EXPECT_EQ(call(ada, "GET", "/v1/box/balance/d-fresh")["data"]["balance_cards"], 7);
    // The number has to be a JSON number; the same digit as text is refused.
    call(ada, "PUT", "/v1/box/balance", {{"boxUgid", "d-fresh"}, {"balanceCards", "7"}}, 400);

    call(ada, "PUT", "/v1/folder/box/d-fresh/move", {{"folderUgid", "f-lang"}});
    changes("move");

    // The stamp is not compared here, as an archived deck is missing from the list it is read
    // from. It is checked after the way back.
    call(ada, "PUT", "/v1/box/archive", {{"boxUgid", "d-fresh"}});
    EXPECT_TRUE(deck(all(ada), "d-fresh").is_null());
    EXPECT_FALSE(deck(call(ada, "GET", "/v1/box/list/archived")["data"], "d-fresh").is_null());
    call(ada, "PUT", "/v1/box/unarchive", {{"boxUgid", "d-fresh"}});
    changes("archive and back");

    call(ada, "DELETE", "/v1/box", {{"boxUgid", "d-fresh"}});
    EXPECT_TRUE(deck(all(ada), "d-fresh").is_null());
    call(ada, "GET", "/v1/card/list/d-fresh", nullptr, 404);
    // Looks in the table itself, since the 404 above would also hide cards that were left behind.
    EXPECT_FALSE(server->services().store->queryOne("SELECT 1 FROM deck_cards WHERE box_ugid = 'd-fresh'"));

    const auto created =
        call(ada, "POST", "/v1/box", {{"boxTitle", "New"}, {"boxImage", "math"}, {"boxTheme", "math"}});
    const auto made = created["data"];
    EXPECT_EQ(made["box_theme"], "math");
    EXPECT_EQ(made["total_cards_count"], 0);
    EXPECT_EQ(made["boxStatus"]["mainButtonLevel"], "Study");
    // The creation time is the test clock's, without a fraction of a second.
    EXPECT_EQ(made["time_created"], "2026-05-28T20:26:40Z");
    // A new deck goes to the end of the list.
    EXPECT_EQ(all(ada).back()["box_ugid"], made["box_ugid"]);
    call(ada, "POST", "/v1/box", {{"boxImage", "math"}, {"boxTheme", "math"}}, 400);
    const std::size_t decks = all(ada).size();
    // Everything but the length of the picture is valid, so that alone can cause the refusal. The
    // number of decks is taken before it to show that nothing was created.
    call(ada, "POST", "/v1/box", {{"boxTitle", "Big"}, {"boxImage", std::string(900'000, 'p')}, {"boxTheme", "math"}},
         400);
    EXPECT_EQ(all(ada).size(), decks) << "a picture beyond any name or address is refused";
}

TEST_F(DeckRoutesTest, FoldersCountTheirDecksAndLetThemGoWhenDeleted) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    auto folders = call(ada, "GET", "/v1/folder")["data"]["folders"];
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0]["folder_color"], "#10b981");
    EXPECT_EQ(folders[0]["boxes_count"], 1);

    const std::string made =
        call(ada, "POST", "/v1/folder", {{"folderName", "Work"}, {"folderColor", "#112233"}})["data"]["folder_ugid"];
    // A colour name is refused; the colours that pass here are '#' with six hex digits.
    call(ada, "POST", "/v1/folder", {{"folderName", "Bad"}, {"folderColor", "red"}}, 400);
    call(ada, "PUT", "/v1/folder/" + made, {{"folderName", "Job"}, {"folderColor", "#445566"}});
    call(ada, "PUT", "/v1/folder/box/d-empty/move", {{"folderUgid", made}});
    // A null folder takes the deck out of its folder. Languages thus falls from one deck to none,
    // while Job gains d-empty.
    call(ada, "PUT", "/v1/folder/box/d-due/move", {{"folderUgid", nullptr}});
    folders = call(ada, "GET", "/v1/folder")["data"]["folders"];
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0]["boxes_count"], 0);
    EXPECT_EQ(folders[1]["folder_name"], "Job");
    EXPECT_EQ(folders[1]["boxes_count"], 1);
    EXPECT_EQ(folders[1]["time_created"], "2026-05-28T20:26:40Z");

    // Taken before the folder goes: its decks stay but lose their folder, which is a change to
    // them and has to move their stamp.
    const std::string before = stamp(ada, "d-empty");
    call(ada, "DELETE", "/v1/folder/" + made);
    // The second delete finds nothing, so deleting is not silently repeatable.
    call(ada, "DELETE", "/v1/folder/" + made, nullptr, 404);
    EXPECT_TRUE(deck(all(ada), "d-empty")["folder_ugid"].is_null());
    EXPECT_NE(stamp(ada, "d-empty"), before);
}

TEST_F(DeckRoutesTest, IdsTravelAsOneEncodedSegment) {
    // A space, '?', '#' and '%' would each end or alter the path if sent as they are. Encoded once
    // they must be decoded once: "%25e" is "%e" in the id, and a second decoding would spoil it.
    const std::string odd = "a b?c#d%e";
    // Seeds the running service directly and before sign-in; the account is found by its email.
    applySeed(
        server->services(),
        {{"accounts",
          {{{"email", "ada@example.com"}, {"decks", {{{"box_ugid", odd}, {"box_title", "T"}, {"card_count", 2}}}}}}}});
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const std::string encoded = "a%20b%3Fc%23d%25e";
    EXPECT_EQ(call(ada, "GET", "/v1/card/list/" + encoded)["data"]["cardsList"].size(), 2u);
    EXPECT_EQ(call(ada, "GET", "/v1/box/" + encoded)["data"]["boxInfo"]["boxUgid"], odd);
}

TEST_F(DeckRoutesTest, RequestLogHoldsMethodPathAndBodyButNoHeaders) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    call(ada, "GET", "/v1/box/list/all");
    call(ada, "PUT", "/v1/box/archive", {{"boxUgid", "d-due"}});
    call(ada, "GET", "/v1/box/nope", nullptr, 404);

    // Read while the service is still running, so each line has to be on disk by the time its
    // request is answered.
    std::ifstream in(dir.path() / "requests.jsonl");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find(ada.token), std::string::npos);
    EXPECT_EQ(text.str().find("Bearer"), std::string::npos);
    std::vector<nlohmann::json> lines;
    std::string line;
    while (std::getline(text, line)) lines.push_back(nlohmann::json::parse(line));
    // Sign-in may have written lines of its own, so the three requests are counted from the end.
    ASSERT_GE(lines.size(), 3u);
    const auto n = lines.size();
    // A request without a body is logged with null, one with JSON as the parsed value and not as
    // text.
    EXPECT_EQ(lines[n - 3], nlohmann::json({{"method", "GET"}, {"path", "/v1/box/list/all"}, {"body", nullptr}}));
    EXPECT_EQ(lines[n - 2],
              nlohmann::json({{"method", "PUT"}, {"path", "/v1/box/archive"}, {"body", {{"boxUgid", "d-due"}}}}));
    // Requests that fail are logged too.
    EXPECT_EQ(lines[n - 1]["path"], "/v1/box/nope");
}

// Works on the services without HTTP. The first seed gives deck x to Ada; the same id under
// another account has to throw instead of moving or replacing her deck. The others fail on an
// email without '@', decks that are no array, and a file that does not exist.
TEST(DeckSeed, RefusesDecksOfAnotherAccountAndBadShapes) {
    TempDir dir;
    ServerOptions options;
    options.dataDir = dir.path().string();
    Server server(options);
    Services &s = server.services();
    applySeed(s, {{"accounts", {{{"email", "ada@example.com"}, {"decks", {{{"box_ugid", "x"}}}}}}}});
    EXPECT_THROW(applySeed(s, {{"accounts", {{{"email", "bob@example.com"}, {"decks", {{{"box_ugid", "x"}}}}}}}}),
                 std::runtime_error);
    EXPECT_THROW(applySeed(s, {{"accounts", {{{"email", "nobody"}}}}}), std::runtime_error);
    EXPECT_THROW(applySeed(s, {{"accounts", {{{"email", "a@b.c"}, {"decks", "none"}}}}}), std::runtime_error);
    EXPECT_THROW(applySeedFile(s, (dir.path() / "missing.json").string()), std::runtime_error);
    // Seeding again replaces the deck and its cards.
    applySeed(s, {{"accounts", {{{"email", "ada@example.com"}, {"decks", {{{"box_ugid", "x"}, {"card_count", 2}}}}}}}});
    applySeed(s, {{"accounts", {{{"email", "ada@example.com"}, {"decks", {{{"box_ugid", "x"}, {"card_count", 1}}}}}}}});
    // Counts the cards of all decks. With 2 cards seeded and then 1, a sum of 3 would mean that
    // the old ones were left.
    EXPECT_EQ(asInt(s.store->queryOne("SELECT COUNT(*) FROM deck_cards")->at(0)), 1);
}

TEST(DeckTimes, IsoTextsReadAndWritten) {
    EXPECT_EQ(decks::isoUtcMillis(1'780'000'000'123), "2026-05-28T20:26:40.123Z");
    // Reading gives whole seconds, so the .123 that the writer puts out is dropped on the way
    // back.
    EXPECT_EQ(decks::parseIsoTime("2026-05-28T20:26:40.123Z"), 1'780'000'000);
    // The offset is taken off: 22:26:40 at +02:00 is 20:26:40 UTC. The text in the next check
    // names no zone and is read as UTC.
    EXPECT_EQ(decks::parseIsoTime("2026-05-28T22:26:40+02:00"), 1'780'000'000);
    EXPECT_EQ(decks::parseIsoTime("2026-05-28 20:26:40"), 1'780'000'000);
    EXPECT_FALSE(decks::parseIsoTime("yesterday"));
    EXPECT_FALSE(decks::parseIsoTime(""));
    // Text and numbers are both accepted. Zero or null would give no usable interval, so both
    // become 24 hours.
    EXPECT_EQ(decks::intervalHours("12.0"), 12);
    EXPECT_EQ(decks::intervalHours(0), 24);
    EXPECT_EQ(decks::intervalHours(nullptr), 24);
}

}  // namespace
