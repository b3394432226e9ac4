// The tutor's and the stories' stand-in paths: threads and their turns, the
// replies made from the question and the card, the PDF conversations, the
// stories woven from the cards sent, and the saved stories, per account and
// kept across a restart.
#include <gtest/gtest.h>

#include <fstream>

#include "server_fixture.h"

namespace qserver::test {
namespace {

// Fixture for the tests below. The server takes its limits from adjust, so a test that needs
// another allowance changes daily and then calls restart(), as the quota test does.
class TutorStoryRoutesTest : public ServerTest {
protected:
    void adjust(ServerOptions &o) override {
        o.ai = {daily, 100, 1000};
        // Kept in the test's own directory, where the bookmark test reads it back line by line.
        o.requestLogFile = (dir.path() / "requests.jsonl").string();
    }
    // Makes a deck for the account and gives the id that the story and bookmark requests send as
    // boxUgid. The one theme argument fills both boxImage and boxTheme.
    std::string newDeck(const SignedIn &who, const char *theme = "french") {
        return call(who, "POST", "/v1/box",
                    {{"boxTitle", "Mots"}, {"boxImage", theme}, {"boxTheme", theme}})["data"]["box_ugid"];
    }
    std::int64_t daily = 50;
};

// Sends the same card body several times, so only the server's own count of the thread's turns can
// change the number in the reply.
TEST_F(TutorStoryRoutesTest, AChatQuotesTheCardAndKeepsItsThread) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const std::string thread = call(ada, "POST", "/v1/aitutor/thread", nlohmann::json::object())["data"]["threadId"];
    ASSERT_FALSE(thread.empty());
    // The front is itself JSON inside a raw string, so its two backslashes are a JSON escape for
    // one. The reply must quote the decoded text field, with a single backslash before pi, and not
    // the surrounding JSON. The back is plain text and is quoted as it stands.
    const nlohmann::json card = {{"message", "Why?"},    {"cardFront", R"({"text":"Area $\\pi r^2$","images":[]})"},
                                 {"cardBack", "Circle"}, {"boxTheme", "math"},
                                 {"threadId", thread},   {"locale", "en"}};
    const auto first = call(ada, "POST", "/v1/aitutor/chat", card)["data"];
    EXPECT_EQ(first["threadId"], thread);
    const std::string reply = first["reply"];
    for (const char *part : {"Stand-in tutor", "question 1 of this thread", "\"Why?\"", "- Front: Area $\\pi r^2$",
                             "- Back: Circle", "$\\pi r^2$", "---SUGGESTIONS---\n1. ", "\n---END---"})
        EXPECT_NE(reply.find(part), std::string::npos) << part << " in\n" << reply;
    EXPECT_GT(first["tokensUsed"].get<int>(), 10);
    const auto second = call(ada, "POST", "/v1/aitutor/chat", card)["data"];
    EXPECT_NE(second["reply"].get<std::string>().find("question 2 of this thread"), std::string::npos);

    // An unknown thread, or another account's, gets a new one named in the reply.
    const SignedIn bob = signInWithGoogle("bob@example.com", "Bob");
    // Bob sends Ada's thread id. He must get a different thread whose count starts at 1, and Ada's
    // next question must still be number 3, which shows that his turn was not added to hers.
    nlohmann::json stolen = card;
    stolen["locale"] = "ar";
    const auto other = call(bob, "POST", "/v1/aitutor/chat", stolen)["data"];
    EXPECT_NE(other["threadId"], thread);
    EXPECT_NE(other["reply"].get<std::string>().find("السؤال 1"), std::string::npos) << "framed in Arabic";
    restart();
    EXPECT_NE(call(ada, "POST", "/v1/aitutor/chat", card)["data"]["reply"].get<std::string>().find("question 3"),
              std::string::npos)
        << "turns survive a restart";

    // In turn: no message at all, a message of spaces only, and a message that is a number. Each
    // is refused with 400, even the first, whose thread exists.
    for (const nlohmann::json &bad :
         {nlohmann::json{{"threadId", thread}}, nlohmann::json{{"message", "  "}}, nlohmann::json{{"message", 5}}})
        call(ada, "POST", "/v1/aitutor/chat", bad, 400);
}

// With one request allowed per day, the first chat passes and the second gets 429. Generating a
// story is then refused as well, so both draw on the same allowance, while making the deck for it
// still works.
TEST_F(TutorStoryRoutesTest, AUsedUpDayRefusesWithTheQuota) {
    daily = 1;
    // The options were filled with the earlier value of daily when the server started, so the new
    // value counts only after this restart. Signing in comes afterwards.
    restart();
    const SignedIn ada = signInWithGoogle("ada@example.com");
    call(ada, "POST", "/v1/aitutor/chat", {{"message", "One"}});
    const auto refused = call(ada, "POST", "/v1/aitutor/chat", {{"message", "Two"}}, 429);
    EXPECT_EQ(refused["message"], "RATE_LIMIT_EXCEEDED");
    EXPECT_EQ(refused["data"]["period"], "day");
    call(ada, "POST", "/v1/talkme/generate",
         {{"boxUgid", newDeck(ada)}, {"cards", nlohmann::json::array()}, {"difficulty", 5}}, 429);
}

// The file id holds a slash on purpose. It goes as it is in the JSON body but as %2F in the path,
// and the server must match the two without taking the slash for a path separator.
TEST_F(TutorStoryRoutesTest, APdfConversationIsKeptPerFile) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const auto reply = call(ada, "POST", "/v1/aitutor/chat",
                            {{"fileUgid", "f/1"},
                             {"pageNumber", 3},
                             {"pdfPage", "JVBERi0="},
                             {"message", "Sum?"},
                             {"locale", "en"}})["data"];
    EXPECT_NE(reply["reply"].get<std::string>().find("page 3"), std::string::npos);
    const auto history = call(ada, "GET", "/v1/aitutor/pdf-chat/f%2F1")["data"]["messages"];
    // One chat leaves two entries, the question and then the answer.
    ASSERT_EQ(history.size(), 2u);
    // Compares the whole object, so an extra member in the stored question, such as the page data
    // sent with it, would fail here.
    EXPECT_EQ(history[0], nlohmann::json({{"role", "user"}, {"content", "Sum?"}, {"page_number", 3}}));
    EXPECT_EQ(history[1]["role"], "model");
    const SignedIn bob = signInWithGoogle("bob@example.com", "Bob");
    // The same file id under another account gives an empty list with no error, so conversations
    // are kept by account and file together.
    EXPECT_TRUE(call(bob, "GET", "/v1/aitutor/pdf-chat/f%2F1")["data"]["messages"].empty());
    call(ada, "DELETE", "/v1/aitutor/pdf-chat/f%2F1");
    EXPECT_TRUE(call(ada, "GET", "/v1/aitutor/pdf-chat/f%2F1")["data"]["messages"].empty());
    // The page number must be a JSON number: 3 was accepted above, the string "3" is not.
    call(ada, "POST", "/v1/aitutor/chat", {{"fileUgid", "f"}, {"pageNumber", "3"}, {"message", "x"}}, 400);
}

TEST_F(TutorStoryRoutesTest, AStoryWeavesEveryFrontIntoTheLocalesFrame) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const std::string deck = newDeck(ada);
    // The second front carries markup of its own, to check that only the server's <w> marks reach
    // the story.
    const nlohmann::json cards = {{{"front", "chat"}, {"back", "cat"}, {"failCount", 3}, {"position", 1}},
                                  {{"front", "a<b>"}, {"back", "tag"}, {"failCount", 1}, {"position", 2}}};
    const auto story =
        call(ada, "POST", "/v1/talkme/generate",
             {{"boxUgid", deck}, {"locale", "fr"}, {"cards", cards}, {"difficulty", 7}})["data"]["result"];
    const std::string text = story["story"];
    EXPECT_NE(text.find("<w>chat</w>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<b>"), std::string::npos) << "a front cannot add marks";
    EXPECT_NE(text.find("ville"), std::string::npos) << "a French frame";
    // Two cards were sent, so at difficulty 7 the other two entries are words the story added.
    // Cards come first, with card set to true, and the added words follow with false.
    ASSERT_EQ(story["words"].size(), 4u);
    EXPECT_EQ(story["words"][0], nlohmann::json({{"word", "chat"}, {"meaning", "cat"}, {"card", true}}));
    EXPECT_EQ(story["words"][3]["card"], false) << "two hard words of its own";
    EXPECT_TRUE(story.contains("title"));
    const auto easy =
        call(ada, "POST", "/v1/talkme/generate",
             {{"boxUgid", deck}, {"locale", "ar"}, {"cards", cards}, {"difficulty", 1}})["data"]["result"];
    // The title depends on difficulty: present at 7 above, absent at 1 here.
    EXPECT_FALSE(easy.contains("title"));
    // size() counts bytes, and Arabic letters take two each in UTF-8, so the easy story gets 200
    // bytes of slack over the French one.
    EXPECT_LT(easy["story"].get<std::string>().size(), text.size() + 200) << "sanity";

    nlohmann::json tooMany = nlohmann::json::array();
    // 31 cards are one step into refusal; the rest of that request is valid, so the 400 can come
    // only from the count.
    for (int i = 0; i < 31; ++i) tooMany.push_back({{"front", "x"}, {"back", "y"}});
    const SignedIn bob = signInWithGoogle("bob@example.com", "Bob");
    // Each row breaks one thing in an otherwise valid request: too many cards, a difficulty of 0
    // or 10, a fractional difficulty, or a deck of another account, which answers 404. The rows
    // point at ada and bob, so both must be declared before the table.
    const struct {
        const SignedIn *who;
        nlohmann::json body;
        int status;
    } refusals[] = {
        {&ada, {{"boxUgid", deck}, {"cards", tooMany}, {"difficulty", 5}}, 400},
        {&ada, {{"boxUgid", deck}, {"cards", cards}, {"difficulty", 0}}, 400},
        {&ada, {{"boxUgid", deck}, {"cards", cards}, {"difficulty", 10}}, 400},
        {&ada, {{"boxUgid", deck}, {"cards", cards}, {"difficulty", 5.5}}, 400},
        {&bob, {{"boxUgid", deck}, {"cards", cards}, {"difficulty", 5}}, 404},
    };
    for (const auto &r : refusals) call(*r.who, "POST", "/v1/talkme/generate", r.body, r.status);
}

TEST_F(TutorStoryRoutesTest, SavedStoriesAreKeptAsSentNewestFirst) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const std::string deck = newDeck(ada);
    const auto save = [&](const char *title) {
        return call(ada, "POST", "/v1/talkme/bookmark",
                    {{"boxUgid", deck},
                     {"storyTitle", title},
                     {"resultType", "story"},
                     {"storyData", {{"story", title}, {"words", nlohmann::json::array()}}},
                     {"difficulty", 7}})["data"]["bookmarkUgid"]
            .get<std::string>();
    };
    const std::string first = save("one");
    // Moves the fixture's time on so that the two bookmarks differ in age; saved at the same
    // moment, they would have no newest first.
    now += 1;
    const std::string second = save("two");
    // The list is read only after a restart, so it has to come from what was stored.
    restart();
    auto list = call(ada, "GET", "/v1/talkme/bookmarks/" + deck)["data"]["bookmarks"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["bookmarkUgid"], second);
    EXPECT_EQ(list[1]["storyData"]["story"], "one");
    EXPECT_EQ(list[1]["difficulty"], 7);
    const SignedIn bob = signInWithGoogle("bob@example.com", "Bob");
    EXPECT_TRUE(call(bob, "GET", "/v1/talkme/bookmarks/" + deck)["data"]["bookmarks"].empty());
    // Bob's delete must fail without removing anything. Ada's delete of the same id then succeeds
    // once, and repeating it gives 404.
    call(bob, "DELETE", "/v1/talkme/bookmark/" + first, nullptr, 404);
    call(ada, "DELETE", "/v1/talkme/bookmark/" + first);
    call(ada, "DELETE", "/v1/talkme/bookmark/" + first, nullptr, 404);
    EXPECT_EQ(call(ada, "GET", "/v1/talkme/bookmarks/" + deck)["data"]["bookmarks"].size(), 1u);

    // The request log keeps the body's members in the order sent.
    const std::string sent = R"({"boxUgid":")" + deck +
                             R"(","storyTitle":"t","resultType":"story","storyData":{"story":"s"},"difficulty":3})";
    // The body goes out as raw text because nlohmann::json sorts object keys, which would lose the
    // order under test before the request was sent.
    ASSERT_EQ(client->Post("/v1/talkme/bookmark", credentials(ada), sent, "application/json")->status, 200);
    std::ifstream log(dir.path() / "requests.jsonl");
    std::string line, saved;
    // Keeps the last matching line, which is the raw request just sent. The closing quote in the
    // search text leaves out the list and delete paths, which go on after "bookmark".
    while (std::getline(log, line))
        if (line.find("/v1/talkme/bookmark\"") != std::string::npos) saved = line;
    EXPECT_LT(saved.find("\"boxUgid\""), saved.find("\"storyTitle\"")) << saved;
    // Sorted keys would put resultType before storyTitle, and difficulty before storyData, so this
    // check and the next fail if the log reorders the body.
    EXPECT_LT(saved.find("\"storyTitle\""), saved.find("\"resultType\"")) << saved;
    EXPECT_LT(saved.find("\"storyData\""), saved.find("\"difficulty\"")) << saved;
}

}  // namespace
}  // namespace qserver::test
