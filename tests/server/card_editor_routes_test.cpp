// The card editor's stand-in paths: the AI answer and picture, and the
// picture upload.
#include <gtest/gtest.h>

#include "file_store.h"
#include "server_fixture.h"
#include "store.h"

namespace qserver::test {
namespace card_editor_routes {

// Runs the service with an AI allowance small enough to use up in one test, and holds the switch
// for slow pictures. The switch is read in adjust, so a test that flips it has to restart the
// service before it counts.
class CardEditorRoutesTest : public ServerTest {
protected:
    void adjust(ServerOptions &o) override {
        // The first number is the allowance per day: three requests pass, and the fourth is
        // refused with limit 3. A test that signs in once therefore has room for three successful
        // AI calls; the one on data URIs uses all three.
        o.ai = {3, 0, 0};
        o.aiImageSlow = slowPictures;
    }
    std::string newDeck(const SignedIn &who) {
        return call(who, "POST", "/v1/box",
                    {{"boxTitle", "Deck"}, {"boxImage", "math"}, {"boxTheme", "math"}})["data"]["box_ugid"];
    }
    // The name and type say JPEG whatever the bytes are, so a PNG or a GIF can be told apart by
    // its content alone. The raw result is returned because the refusals are checked by status.
    httplib::Result upload(const SignedIn &who, const std::string &deck, const std::string &bytes) {
        const httplib::MultipartFormDataItems items = {{"file", bytes, "picture.jpg", "image/jpeg"}};
        return client->Post("/v1/card/upload-image/" + deck, credentials(who), items);
    }
    bool slowPictures = false;
};

// Here the eight signature bytes are real and the text after them is no picture data. An upload of
// it still passes, so the service judges by the head and does not decode the picture.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "rest";

TEST_F(CardEditorRoutesTest, AnswersFromTheQuestionAndPictures) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const auto answer = call(ada, "POST", "/v1/card/ai", {{"question", "Capital of France"}, {"theme", "geo"}});
    EXPECT_EQ(answer["data"]["back"], "[stand-in answer] Capital of France");
    EXPECT_FALSE(answer["data"].contains("front"));
    // Only an empty question gets a proposed front.
    const auto fromPictures =
        call(ada, "POST", "/v1/card/ai",
             {{"question", ""}, {"frontImages", nlohmann::json::array()}, {"backImages", {"ref1", "ref2"}}});
    // The count covers both sides: no front pictures and two back ones make 2. The words "a card"
    // take the place of the empty question.
    EXPECT_EQ(fromPictures["data"]["back"], "[stand-in answer] a card (2 pictures)");
    EXPECT_EQ(fromPictures["data"]["front"], "[stand-in question] about 2 pictures");
    // With neither a question nor pictures there is nothing to answer.
    call(ada, "POST", "/v1/card/ai", {{"theme", "geo"}}, 400);
}

TEST_F(CardEditorRoutesTest, PicturesAreDataUrisDrawnFromTheQuestion) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    auto picture = [&](const std::string &q) {
        return call(ada, "POST", "/v1/card/ai", {{"question", q}, {"type", "image"}})["data"]["imageUrl"]
            .get<std::string>();
    };
    const std::string cat = picture("cat");
    // Searching backwards from position 0 makes this a prefix test. The letters after the comma
    // are the PNG signature in base64, so the payload is checked as well as its label.
    ASSERT_EQ(cat.rfind("data:image/png;base64,iVBORw0KGgo", 0), 0u) << cat.substr(0, 40);
    EXPECT_EQ(picture("cat"), cat);
    EXPECT_NE(picture("dog"), cat);
}

TEST_F(CardEditorRoutesTest, EachRequestCostsOneUnit) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    for (int i = 0; i < 3; ++i) call(ada, "POST", "/v1/card/ai", {{"question", "q"}});
    // Three answers have used up the day, and it is a picture that is refused: both kinds draw on
    // the same allowance.
    const auto refused = call(ada, "POST", "/v1/card/ai", {{"question", "q"}, {"type", "image"}}, 429);
    EXPECT_EQ(refused["message"], "RATE_LIMIT_EXCEEDED");
    EXPECT_EQ(refused["data"]["period"], "day");
    EXPECT_EQ(refused["data"]["limit"], 3);
}

TEST_F(CardEditorRoutesTest, SlowPicturesFailWithTheirCode) {
    slowPictures = true;
    // Starts the service again with the new switch; sign-in comes after it, so the session belongs
    // to the running service.
    restart();
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const auto slow = call(ada, "POST", "/v1/card/ai", {{"question", "q"}, {"type", "image"}}, 504);
    EXPECT_EQ(slow["data"]["code"], "IMAGE_TOO_SLOW");
    // Answers are not pictures: they still come.
    call(ada, "POST", "/v1/card/ai", {{"question", "q"}});
}

TEST_F(CardEditorRoutesTest, UploadKeepsJpegAndPngByContent) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const std::string deck = newDeck(ada);
    std::vector<std::string> references;
    for (const std::string &bytes : {kJpeg, kPng}) {
        const auto res = upload(ada, deck, bytes);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        const std::string reference = json(res)["message"];
        EXPECT_EQ(reference.find("error"), std::string::npos);
        // The reference in the reply is also the id under which the file store keeps the bytes for
        // this account.
        EXPECT_EQ(server->services().files->read(ada.ugid, reference), bytes);
        references.push_back(reference);
    }
    EXPECT_NE(references[0], references[1]);
    // Kept across a restart: the clean-up of unfinished uploads leaves them.
    restart();
    EXPECT_EQ(server->services().files->read(ada.ugid, references[0]), kJpeg);
}

TEST_F(CardEditorRoutesTest, UploadRefusals) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const SignedIn bob = signInWithGoogle("bob@example.com", "Bob");
    const std::string deck = newDeck(ada);
    struct Case {
        const SignedIn *who;
        std::string deck;
        std::string bytes;
        int status;
    };
    // One thing is wrong in each case. The large file is 8 bytes over 10 MiB and starts as a JPEG,
    // so size alone can refuse it. Another account's deck and a missing deck give the same 404.
    const std::vector<Case> cases = {
        {&ada, deck, "GIF89a not taken", 400},
        {&ada, deck, "", 400},
        {&ada, deck, kJpeg + std::string(10 * 1024 * 1024, 'x'), 413},
        {&bob, deck, kJpeg, 404},
        {&ada, "no-such-deck", kJpeg, 404},
    };
    for (const Case &c : cases) {
        const auto res = upload(*c.who, c.deck, c.bytes);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << c.bytes.substr(0, 10) << " " << c.deck;
    }
    // No refused upload may leave a record behind, not even the one that was stopped for its size.
    EXPECT_FALSE(server->services().store->queryOne("SELECT 1 FROM card_images"));
}

}  // namespace card_editor_routes
}  // namespace qserver::test
