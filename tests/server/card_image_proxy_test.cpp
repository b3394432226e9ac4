// The picture proxy of the stand-in: the bytes with their type, base64 on
// request, and nothing of another deck, account or an unknown reference.
#include <gtest/gtest.h>

#include "server_fixture.h"

namespace qserver::test {
namespace card_image_proxy {

// Signature and text make 14 bytes, which the base64 check at the end of the test relies on.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "pixels";

class CardImageProxyTest : public ServerTest {
protected:
    std::string newDeck(const SignedIn &who) {
        return call(who, "POST", "/v1/box",
                    {{"boxTitle", "Deck"}, {"boxImage", "math"}, {"boxTheme", "math"}})["data"]["box_ugid"];
    }
    std::string upload(const SignedIn &who, const std::string &deck, const std::string &bytes) {
        // Sent without a telling name or type, so the image type that the proxy later answers with
        // has to come from the bytes.
        const httplib::MultipartFormDataItems items = {{"file", bytes, "p.bin", "application/octet-stream"}};
        auto res = client->Post("/v1/card/upload-image/" + deck, credentials(who), items);
        EXPECT_EQ(res->status, 200);
        return json(res)["message"];
    }
};

TEST_F(CardImageProxyTest, GivesTheBytesOfTheAccountsOwnDeckOnly) {
    const SignedIn ada = signInWithGoogle("ada@example.com");
    const SignedIn bob = signInWithGoogle("bob@example.com", "Bob");
    // Three decks are needed: the one that holds the pictures, a second one of the same account,
    // and one of another account. A 404 can then be pinned on the deck or on the account.
    const std::string deck = newDeck(ada), other = newDeck(ada), bobs = newDeck(bob);
    const std::string png = upload(ada, deck, kPng), jpeg = upload(ada, deck, kJpeg);
    EXPECT_EQ(png.find("error"), std::string::npos);

    auto get = [&](const SignedIn &who, const std::string &ref, const std::string &box) {
        return client->Get("/v1/card/image-proxy/" + ref + "/" + box + "?timestamp=1", credentials(who));
    };
    auto res = get(ada, png, deck);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->body, kPng);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(get(ada, jpeg, deck)->get_header_value("Content-Type"), "image/jpeg");

    EXPECT_EQ(get(ada, png, other)->status, 404);  // another deck
    EXPECT_EQ(get(bob, png, deck)->status, 404);   // another account
    // Bob's own deck does not help him: the picture has to belong to the deck that is named.
    EXPECT_EQ(get(bob, png, bobs)->status, 404);
    EXPECT_EQ(get(ada, "unknown", deck)->status, 404);
    // Without credentials the exact status is left open; what counts is an error that does not
    // carry the picture.
    const auto anonymous = client->Get("/v1/card/image-proxy/" + png + "/" + deck);  // no credentials
    EXPECT_GE(anonymous->status, 400);
    EXPECT_NE(anonymous->body, kPng);

    // Set on the running service without a restart, so the option takes effect with the next
    // request. It comes last because the checks above expect raw bytes.
    server->services().options.imageProxyBase64 = true;
    res = get(ada, png, deck);
    ASSERT_EQ(res->status, 200);
    const auto body = json(res);
    // The 14 bytes of kPng fill four groups of three and leave two over, which gives 20 characters
    // with one '=' at the end.
    EXPECT_EQ(body["data"], "iVBORw0KGgpwaXhlbHM=");
}

}  // namespace card_image_proxy
}  // namespace qserver::test
