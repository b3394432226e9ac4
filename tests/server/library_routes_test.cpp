/*
 * Drives the shared library's paths over HTTP and checks both the replies and what ends up stored.
 * The fixture writes a small catalogue to disk and names it in the server's options, so the route
 * tests read decks whose content is known here. Listing and detail tests only read; the download
 * test follows a deck from the catalogue into an account, through the replies and the store
 * itself. One test calls the library code on a bare store without a server, and the last runs the
 * service as a child process so that it can be killed halfway through a copy.
 */
#include <httplib.h>

#include <fstream>
#include <thread>

#include "library.h"
#include "server_child.h"
#include "server_fixture.h"
#include "store.h"

using namespace qserver;
using namespace qserver::test;

namespace {

// Categories out of alphabetical order; sides given as objects and as text.
const char *const kLibrarySeed = R"json({"library": [
  {"language": "en", "categories": [
    {"name": "Sciences", "subjects": [{"name": "Math", "decks": [
      {"box_ugid": "lib-math", "box_title": "Algebra", "box_theme": "math", "download_number": 7,
       "library_note_from_admin": "Learn these first.",
       "cards": [{"card_top": {"text": "\\(x^2\\)", "image": "iVBORw0KGgo="}, "card_bottom": "squared"},
                 {"card_top": "plain", "card_bottom": {"text": "back"}}]},
      {"box_ugid": "lib-big", "box_title": "Big", "box_theme": "math", "card_count": 12},
      {"box_ugid": "lib-refused", "box_title": "Refused", "box_theme": "math", "card_count": 3,
       "download_status": 403}]}]},
    {"name": "Languages", "subjects": [{"name": "Spanish 101", "decks": []}, {"name": "فارسی", "decks": []}]},
    {"name": "Arts", "subjects": []}]}]})json";

class LibraryRoutesTest : public ServerTest {
protected:
    void adjust(ServerOptions &options) override {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the options name it.
        std::ofstream(dir.path() / "seed.json") << kLibrarySeed;
        options.seedFile = (dir.path() / "seed.json").string();
    }
};

// Covers two rules of the category tree: subjects and categories keep the seed's order, and a
// language the catalogue lacks gives an empty object rather than an error.
TEST_F(LibraryRoutesTest, TheTreeKeepsTheCatalogueOrderAndAnUnknownLanguageHasNone) {
    const SignedIn ada = signInWithGoogle("ada@example.org");
    // The reply's text, not a parsed object: the order is what is tested.
    const auto res = client->Get("/v1/box/shared/library/category/list/en", credentials(ada));
    // A failed connection gives an empty result, and reading its body below would be invalid, so
    // the test stops here.
    ASSERT_TRUE(res);
    // A parsed nlohmann::json object sorts its keys, which would turn the seed's Sciences,
    // Languages, Arts into Arts, Languages, Sciences and hide a wrong order. The match is on exact
    // text, so the reply must also be compact and carry the Persian name unescaped. Arts has no
    // subjects and still appears, with an empty list.
    EXPECT_NE(res->body.find(R"("data":{"Sciences":["Math"],"Languages":["Spanish 101","فارسی"],"Arts":[]})"),
              std::string::npos)
        << res->body;
    EXPECT_EQ(call(ada, "GET", "/v1/box/shared/library/category/list/de")["data"], nlohmann::json::object());
}

TEST_F(LibraryRoutesTest, ASubjectListsItsDecksUpToTheLimitAndAnUnknownSubjectNone) {
    const SignedIn ada = signInWithGoogle("ada@example.org");
    // The last segment is the limit: Math has three decks, and 2 cuts off lib-refused.
    const auto decks = call(ada, "GET", "/v1/box/shared/list/en/Sciences/Math/2")["data"];
    ASSERT_EQ(decks.size(), 2u);
    // The seed gives lib-math no card_count, so cards_number 2 is the length of its cards list.
    // Comparing the whole object also fails on an extra or missing field.
    EXPECT_EQ(decks[0], (nlohmann::json{{"box_ugid", "lib-math"},
                                        {"box_title", "Algebra"},
                                        {"box_theme", "math"},
                                        {"cards_number", 2},
                                        {"download_number", 7}}));
    // lib-big is the opposite case: it lists no cards, and its number comes from card_count.
    EXPECT_EQ(decks[1]["cards_number"], 12);
    // Segments arrive percent-encoded.
    EXPECT_EQ(call(ada, "GET", "/v1/box/shared/list/en/Languages/Spanish%20101/200")["data"], nlohmann::json::array());
    // A subject without decks, as above, and a subject that does not exist give the same empty
    // list.
    EXPECT_EQ(call(ada, "GET", "/v1/box/shared/list/en/Languages/Nothing/200")["data"], nlohmann::json::array());
}

TEST_F(LibraryRoutesTest, DetailsGiveTheInfoAndTheLastTenCardsAsText) {
    const SignedIn ada = signInWithGoogle("ada@example.org");
    const auto data = call(ada, "GET", "/v1/box/shared/library/item/info/lib-math")["data"];
    const auto info = data["libraryBoxItemInfo"][0];
    EXPECT_EQ(info["box_title"], "Algebra");
    // The details give the download number as text, while the deck list gives the same 7 as a
    // number.
    EXPECT_EQ(info["download_number_in_library"], "7");
    EXPECT_EQ(info["library_note_from_admin"], "Learn these first.");
    const auto samples = data["cardsNumberandSampleCArds"];
    EXPECT_EQ(samples["totalCards"], 2);
    ASSERT_EQ(samples["lastTenCards"].size(), 2u);
    // A side the seed gives as an object arrives as JSON text inside a string, so it is parsed a
    // second time. A side given as plain text, like the second card's top, arrives unchanged.
    const auto front = nlohmann::json::parse(samples["lastTenCards"][0]["card_top"].get<std::string>());
    EXPECT_EQ(front["text"], "\\(x^2\\)");
    EXPECT_EQ(samples["lastTenCards"][1]["card_top"], "plain");

    const auto big = call(ada, "GET", "/v1/box/shared/library/item/info/lib-big")["data"]["cardsNumberandSampleCArds"];
    // Twelve cards are generated from card_count. The last ten are cards 3 to 12, and they stay in
    // deck order instead of running from the newest back.
    ASSERT_EQ(big["lastTenCards"].size(), 10u);
    EXPECT_EQ(nlohmann::json::parse(big["lastTenCards"][0]["card_top"].get<std::string>())["text"], "Card 3");
    EXPECT_EQ(nlohmann::json::parse(big["lastTenCards"][9]["card_top"].get<std::string>())["text"], "Card 12");
    call(ada, "GET", "/v1/box/shared/library/item/info/nope", nullptr, 404);
}

// Follows one download from the reply to the account's deck list, the stored cards and the
// library's counter, then checks the three requests that must not add a deck: a resend, an unknown
// deck and a refused one.
TEST_F(LibraryRoutesTest, ADownloadCopiesTheDeckIntoTheAccountAndCountsIt) {
    const SignedIn ada = signInWithGoogle("ada@example.org");
    const auto reply = call(ada, "POST", "/v1/box/shared/library/download", {{"boxUgid", "lib-math"}});
    EXPECT_EQ(reply["status"], 200);
    // The reply names the new deck, and this id is used below to find its cards.
    const std::string boxUgid = reply["data"]["box_ugid"];
    const auto mine = call(ada, "GET", "/v1/box/list/all")["data"];
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0]["box_ugid"], boxUgid);
    EXPECT_EQ(mine[0]["box_title"], "Algebra");
    EXPECT_EQ(mine[0]["box_theme"], "math");
    // The server runs in this process, so the test can query its store directly for columns that
    // the replies above do not show.
    Store &store = *server->services().store;
    const auto cards = store.query(
        "SELECT card_top, card_bottom, card_position, test_failed_counter FROM deck_cards WHERE box_ugid = ? "
        "ORDER BY seq",
        {boxUgid});
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(asText(cards[1][0]), "plain");
    // A side given as an object is stored as compact JSON text, while a plain one is stored as it
    // is.
    EXPECT_EQ(asText(cards[1][1]), R"({"text":"back"})");
    // A copied card starts fresh: position 1 and no failed tests, whatever its place in the deck.
    for (const auto &card : cards) {
        EXPECT_EQ(asInt(card[2]), 1);
        EXPECT_EQ(asInt(card[3]), 0);
    }
    // The seed starts the counter at 7, and the one download makes it 8.
    EXPECT_EQ(
        call(
            ada, "GET",
            "/v1/box/shared/library/item/info/lib-math")["data"]["libraryBoxItemInfo"][0]["download_number_in_library"],
        "8");

    // A resend with the same key (its reply was lost) gets the first answer, no second deck.
    auto headers = credentials(ada);
    // The key goes into the headers both posts share, which is what makes the second a resend and
    // not a new request.
    headers.emplace("Idempotency-Key", "add-1");
    const auto first =
        client->Post("/v1/box/shared/library/download", headers, R"({"boxUgid": "lib-big"})", "application/json");
    const auto again =
        client->Post("/v1/box/shared/library/download", headers, R"({"boxUgid": "lib-big"})", "application/json");
    ASSERT_TRUE(first && again);
    EXPECT_EQ(json(first)["data"]["box_ugid"], json(again)["data"]["box_ugid"]);
    // One deck from lib-math and one from lib-big; a resend handled as new would make it three.
    EXPECT_EQ(call(ada, "GET", "/v1/box/list/all")["data"].size(), 2u);

    call(ada, "POST", "/v1/box/shared/library/download", {{"boxUgid", "nope"}}, 404);
    // A refused deck answers with its status and copies nothing.
    EXPECT_EQ(call(ada, "POST", "/v1/box/shared/library/download", {{"boxUgid", "lib-refused"}})["status"], 403);
    EXPECT_EQ(call(ada, "GET", "/v1/box/list/all")["data"].size(), 2u);
}

// Loading the built-in catalogue fills an empty store and leaves a filled one alone; a malformed
// catalogue is refused with an exception.
TEST(LibraryCatalogueTest, TheBuiltInCatalogueLoadsIntoAnEmptyStoreOnly) {
    TempDir dir;
    {
        // The inner block closes this store before the second one is opened.
        Store store(dir.path() / "db");
        library::loadBuiltInIfEmpty(store);
        const auto languages = store.query("SELECT DISTINCT language FROM library_categories ORDER BY language");
        ASSERT_EQ(languages.size(), 4u);
        EXPECT_GT(asInt(store.queryOne("SELECT COUNT(*) FROM library_cards")->at(0)), 100);
        // Removing the French decks leaves the rest of the catalogue in place, so the store does
        // not count as empty. If the second load filled gaps, the count below would no longer be
        // 0.
        store.exec("DELETE FROM library_decks WHERE language = 'fr'");
        library::loadBuiltInIfEmpty(store);
        EXPECT_EQ(asInt(store.queryOne("SELECT COUNT(*) FROM library_decks WHERE language = 'fr'")->at(0)), 0)
            << "a catalogue in place is kept";
    }
    Store store(dir.path() / "bad");
    // The catalogue is passed as the bare list, without the "library" wrapper of a seed file. Its
    // categories are an object where a list is expected.
    EXPECT_THROW(library::replace(store, nlohmann::json::parse(R"([{"language": "en", "categories": {}}])")),
                 std::runtime_error);
}

// The service killed in the middle of a copy keeps the deck whole or not at all.
TEST_F(LibraryRoutesTest, AKillDuringACopyLeavesTheDeckWholeOrAbsent) {
    // The in-process server cannot be killed on its own, so it is dropped and a child process
    // takes its place.
    server.reset();
    std::ofstream(dir.path() / "big.json")
        << R"({"library": [{"language": "en", "categories": [{"name": "C", "subjects": [{"name": "S", "decks": [)"
        << R"({"box_ugid": "lib-huge", "box_title": "Huge", "box_theme": "math", "card_count": 3000}]}]}]}]})";
    // Both starts use these arguments, so the second opens the data the first left behind. The
    // pause is added for the first start only; with it the later download would be held too.
    const std::vector<std::string> args = {"--data-dir", (dir.path() / "data").string(), "--seed",
                                           (dir.path() / "big.json").string()};
    auto child = std::make_unique<ServerChild>([&] {
        auto a = args;
        // The pause is ten minutes, well beyond the two-minute limit of the wait below, so the
        // copy is still open when the kill comes.
        a.insert(a.end(), {"--library-copy-pause-ms", "600000"});
        return a;
    }());
    ASSERT_GT(child->port(), 0) << child->output();
    client = std::make_unique<httplib::Client>("127.0.0.1", child->port());
    const SignedIn ada = signInWithGoogle("ada@example.org");
    // The post does not return while the copy is held, so it runs on its own thread with its own
    // client. The port is captured by value because child is replaced later. The reply is ignored,
    // as the process dies before giving one.
    std::thread copy([&, port = child->port()] {
        httplib::Client other("127.0.0.1", port);
        other.Post("/v1/box/shared/library/download", credentials(ada), R"({"boxUgid": "lib-huge"})",
                   "application/json");
    });
    // Waits for the service to say it holds the copy open (a guard, not a measure).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // The pause comes after 1500 of 3000 cards, so a copy not made as one unit would leave half a
    // deck to find.
    while (child->output().find("library: copy of lib-huge paused after 1500 cards") == std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << child->output();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The kill must come before the join: it breaks the connection, which lets the post and its
    // thread end.
    child->kill();
    copy.join();

    child = std::make_unique<ServerChild>(args);
    ASSERT_GT(child->port(), 0) << child->output();
    client = std::make_unique<httplib::Client>("127.0.0.1", child->port());
    const SignedIn again = signInWithGoogle("ada@example.org");
    EXPECT_EQ(call(again, "GET", "/v1/box/list/all")["data"].size(), 0u) << "no half deck";
    // The interrupted try must not block a new one: the same download now gives one deck with all
    // 3000 cards.
    const auto reply = call(again, "POST", "/v1/box/shared/library/download", {{"boxUgid", "lib-huge"}});
    const auto mine = call(again, "GET", "/v1/box/list/all")["data"];
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0]["box_ugid"], reply["data"]["box_ugid"]);
    EXPECT_EQ(mine[0]["total_cards_count"], 3000) << mine[0].dump();
}

}  // namespace
