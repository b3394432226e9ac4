#include "idp.h"
#include "server_fixture.h"

using namespace qserver;
using namespace qserver::test;

namespace {

class DevIdpTest : public ServerTest {
protected:
    const std::string redirect = "http://127.0.0.1:53682/cb";

    std::string authorizePath(const std::string &redirectUri, const std::string &challenge,
                              const std::string &method = "S256") {
        std::string path =
            "/dev-idp/authorize?response_type=code&client_id=" + server->services().options.googleClientId +
            "&redirect_uri=" + httplib::detail::encode_query_param(redirectUri) + "&state=xyz";
        if (!challenge.empty()) path += "&code_challenge=" + challenge + "&code_challenge_method=" + method;
        return path;
    }

    std::string codeFor(const std::string &email) {
        const auto page = client->Get(authorizePath(redirect, challengeOf(kVerifier)));
        return queryParam(submitForm(page->body, email, "Ada"), "code");
    }

    httplib::Result redeem(const std::string &code, const std::string &verifier,
                           const std::string &redirectUri = "http://127.0.0.1:53682/cb") {
        return client->Post("/dev-idp/token",
                            "grant_type=authorization_code&client_id=" + server->services().options.googleClientId +
                                "&code=" + code + "&redirect_uri=" + httplib::detail::encode_query_param(redirectUri) +
                                "&code_verifier=" + verifier,
                            "application/x-www-form-urlencoded");
    }
};

TEST_F(DevIdpTest, PkceCodeGivesAnIdTokenForTheNamedAccount) {
    const auto res = redeem(codeFor("ada@example.org"), kVerifier);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
    const auto body = json(res);
    EXPECT_EQ(body["token_type"], "Bearer");
    const auto claims = verifyIdToken(server->services(), body["id_token"], server->services().options.googleClientId);
    ASSERT_TRUE(claims);
    EXPECT_EQ((*claims)["email"], "ada@example.org");
    EXPECT_EQ((*claims)["name"], "Ada");
}

TEST_F(DevIdpTest, CodesFailWithTheWrongVerifierOnReuseAndElsewhere) {
    const std::string code = codeFor("ada@example.org");
    const auto wrong = redeem(code, std::string(43, 'a'));
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 400);
    EXPECT_EQ(json(wrong)["error"], "invalid_grant");
    // The failed attempt spent the code: the right verifier no longer helps.
    EXPECT_EQ(redeem(code, kVerifier)->status, 400);

    const std::string once = codeFor("ada@example.org");
    EXPECT_EQ(redeem(once, kVerifier)->status, 200);
    const auto reused = redeem(once, kVerifier);
    EXPECT_EQ(reused->status, 400);
    EXPECT_EQ(json(reused)["error"], "invalid_grant");

    EXPECT_EQ(redeem(codeFor("ada@example.org"), "")->status, 400);
    EXPECT_EQ(redeem(codeFor("ada@example.org"), kVerifier, "http://127.0.0.1:9/other")->status, 400);

    const std::string late = codeFor("ada@example.org");
    now += 301;
    EXPECT_EQ(redeem(late, kVerifier)->status, 400);
}

TEST_F(DevIdpTest, AuthorizeRefusesUnsafeRequestsWithoutRedirecting) {
    const std::string challenge = challengeOf(kVerifier);
    struct Case {
        const char *what;
        std::string path;
    } cases[] = {
        {"https elsewhere", authorizePath("https://evil.example/cb", challenge)},
        {"http elsewhere", authorizePath("http://evil.example:80/cb", challenge)},
        {"loopback look-alike", authorizePath("http://127.0.0.1.evil.example/cb", challenge)},
        {"user info", authorizePath("http://127.0.0.1@evil.example/cb", challenge)},
        {"fragment", authorizePath("http://127.0.0.1:5000/cb#x", challenge)},
        {"no PKCE", authorizePath("http://127.0.0.1:5000/cb", "")},
        {"plain PKCE", authorizePath("http://127.0.0.1:5000/cb", challenge, "plain")},
        {"unknown client",
         "/dev-idp/authorize?response_type=code&client_id=someone&redirect_uri=http%3A%2F%2F127.0.0.1%2Fcb"
         "&code_challenge=" +
             challenge + "&code_challenge_method=S256"},
    };
    for (const auto &c : cases) {
        const auto res = client->Get(c.path);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, 400) << c.what;
        EXPECT_FALSE(res->has_header("Location")) << c.what;
        EXPECT_EQ(res->body.find("name=\"request\""), std::string::npos) << c.what;
    }
    for (const char *ok : {"http://127.0.0.1:5000/cb", "http://localhost:5000/", "http://[::1]:5000/cb?x=1"})
        EXPECT_EQ(client->Get(authorizePath(ok, challenge))->status, 200) << ok;
}

TEST_F(DevIdpTest, TheFormIsSpentOnceAndCancelReportsAccessDenied) {
    const auto page = client->Get(authorizePath(redirect, challengeOf(kVerifier)));
    const std::string cancelled = submitForm(page->body, "ada@example.org", "Ada", "cancel");
    EXPECT_EQ(queryParam(cancelled, "error"), "access_denied");
    EXPECT_EQ(queryParam(cancelled, "state"), "xyz");
    EXPECT_TRUE(queryParam(cancelled, "code").empty());
    EXPECT_TRUE(submitForm(page->body, "ada@example.org", "Ada").empty());
}

TEST(LoopbackRedirect, Forms) {
    EXPECT_TRUE(isLoopbackRedirect("http://127.0.0.1/cb"));
    EXPECT_TRUE(isLoopbackRedirect("http://127.0.0.1:65535"));
    EXPECT_FALSE(isLoopbackRedirect("http://127.0.0.1:65536/"));
    EXPECT_FALSE(isLoopbackRedirect("http://127.0.0.1:/"));
    EXPECT_FALSE(isLoopbackRedirect("HTTP://example.com/"));
    EXPECT_FALSE(isLoopbackRedirect("http://[::1]x/"));
}

}  // namespace
