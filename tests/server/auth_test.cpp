/*
 * Checks how sessions are opened and refused: the exchange of a Google id token, the bearer token
 * and device id sent with later requests, the Apple web sign-in and a restart on the same data.
 * Tests get working credentials from the fixture, then spoil one part or move the shared clock and
 * compare the status and message. Where a route cannot produce the state wanted, the test writes
 * to the store or signs a token with the service's own keys. The web tests go through link, form
 * and callback page before the final exchange, as each step supplies what the next one sends.
 */
#include <regex>

#include "idp.h"
#include "jwt.h"
#include "server_fixture.h"
#include "store.h"

using namespace qserver;
using namespace qserver::test;

namespace {

class AuthTest : public ServerTest {};

TEST_F(AuthTest, GoogleSignInGivesATokenThatOpensTheSession) {
    const SignedIn who = signInWithGoogle("ada@example.org", "Ada");
    ASSERT_FALSE(who.token.empty());
    EXPECT_FALSE(who.ugid.empty());
    // The device id is the service's own, not the stable id the app sent.
    EXPECT_EQ(who.deviceId.size(), 32u);
    EXPECT_NE(who.deviceId, "4d1a5b0e6c0c7d0a8f0e3a6c2f7b9d11");

    const auto status = client->Get("/v1/authentication/find-status", credentials(who));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status, 200);
    EXPECT_EQ(status->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(json(status)["data"]["tokenIsValid"], true);
    EXPECT_EQ(json(status)["data"]["active"], true);

    const auto info = client->Get("/v1/authentication/user-info", credentials(who));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->status, 200);
    const auto data = json(info)["data"];
    EXPECT_EQ(data["email"], "ada@example.org");
    EXPECT_EQ(data["username"], "Ada");
    EXPECT_TRUE(data["location"].is_string());

    // The same person signing in again is the same account on a new device.
    const SignedIn again = signInWithGoogle("ADA@example.org", "Ada");
    // The address differs from the first one in letter case alone and still leads to the same
    // account, while the device id is new with each sign-in.
    EXPECT_EQ(again.ugid, who.ugid);
    EXPECT_NE(again.deviceId, who.deviceId);
}

TEST_F(AuthTest, CredentialRefusals) {
    // The second account supplies a device id that is live but belongs to someone else.
    const SignedIn who = signInWithGoogle("ada@example.org");
    const SignedIn other = signInWithGoogle("bob@example.org");
    // Change a character that carries signature bits on every token, and one
    // that carries only the last, unused bits.
    std::string forged = who.token;
    char &mid = forged[forged.size() - 5];
    // Swapping between two letters guarantees a change: a fixed letter would leave the token as it
    // was whenever that letter already stood there.
    mid = mid == 'A' ? 'B' : 'A';
    std::string padded = who.token;
    padded.back() = padded.back() == 'A' ? 'B' : 'A';
    // A token signed with a key of our own choosing, as an attacker would.
    const std::string foreignKey =
        jwt::sign({{"ugid", who.ugid}, {"device_id", who.deviceId}, {"exp", kStart + 999}}, "not the service key");

    // The foreign token names a real account and device and has not expired, so its key is the one
    // thing wrong with it. The table also fixes the order of the checks: a missing or bad token is
    // reported even when the device id is good, and the device is judged only after the token
    // passes.
    struct Case {
        const char *what;
        httplib::Headers headers;
        const char *message;
    } cases[] = {
        {"no authorization", {{"Cache-Control", "deviceid=" + who.deviceId}}, "No token provided!"},
        {"the app's null token",
         {{"Authorization", "Bearer null"}, {"Cache-Control", "deviceid=null"}},
         "No token provided!"},
        {"not a bearer", {{"Authorization", "Basic abc"}}, "No token provided!"},
        {"garbage", {{"Authorization", "Bearer abc.def"}}, "Provided token is not correct!"},
        {"changed signature",
         {{"Authorization", "Bearer " + forged}, {"Cache-Control", "deviceid=" + who.deviceId}},
         "Provided token is not correct!"},
        {"changed unused bits",
         {{"Authorization", "Bearer " + padded}, {"Cache-Control", "deviceid=" + who.deviceId}},
         "Provided token is not correct!"},
        {"foreign key",
         {{"Authorization", "Bearer " + foreignKey}, {"Cache-Control", "deviceid=" + who.deviceId}},
         "Provided token is not correct!"},
        {"no device header", {{"Authorization", "Bearer " + who.token}}, "Device is not active!"},
        {"another account's device",
         {{"Authorization", "Bearer " + who.token}, {"Cache-Control", "deviceid=" + other.deviceId}},
         "Device is not active!"},
    };
    for (const auto &c : cases) {
        // Two routes from different areas must answer alike, so a route that skips the shared
        // check shows up here.
        for (const char *path : {"/v1/authentication/user-info", "/v1/gamification/user/stars"}) {
            const auto res = client->Get(path, c.headers);
            ASSERT_TRUE(res) << c.what;
            EXPECT_EQ(res->status, 400) << c.what << " " << path;
            EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
            EXPECT_EQ(json(res)["message"], c.message) << c.what << " " << path;
        }
    }
    // The device header may sit among other Cache-Control directives.
    const auto mixed = client->Get(
        "/v1/authentication/user-info",
        {{"Authorization", "Bearer " + who.token}, {"Cache-Control", "no-cache, DeviceId=" + who.deviceId}});
    // Neither the directive before it nor the capitals in DeviceId keep the id from being found.
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->status, 200);
}

TEST_F(AuthTest, AnExpiredTokenIsRefused) {
    const SignedIn who = signInWithGoogle("ada@example.org");
    // The service reads its time from now, so a whole lifetime passes without waiting. With a
    // lifetime of L seconds the token works at L - 1 and is refused at exactly L.
    now += server->services().options.tokenLifetimeSeconds - 1;
    EXPECT_EQ(client->Get("/v1/authentication/user-info", credentials(who))->status, 200);
    now += 1;
    // Even find-status, which tolerates an inactive device, refuses an expired token.
    const auto res = client->Get("/v1/authentication/find-status", credentials(who));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(json(res)["message"], "Provided token is not correct!");
}

TEST_F(AuthTest, FindStatusReportsAnInactiveDeviceWithoutRefusing) {
    const SignedIn who = signInWithGoogle("ada@example.org");
    // Set in the store directly, which leaves the token untouched and makes the device flag the
    // only difference. find-status reports that flag with 200, while user-info turns it into a
    // refusal.
    server->services().store->exec("UPDATE devices SET active = 0 WHERE device_id = ?", {who.deviceId});
    const auto status = client->Get("/v1/authentication/find-status", credentials(who));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->status, 200);
    EXPECT_EQ(json(status)["data"]["tokenIsValid"], true);
    EXPECT_EQ(json(status)["data"]["active"], false);
    const auto info = client->Get("/v1/authentication/user-info", credentials(who));
    EXPECT_EQ(info->status, 400);
    EXPECT_EQ(json(info)["message"], "Device is not active!");
}

TEST_F(AuthTest, GoogleExchangeAcceptsOnlyThisProvidersCurrentTokensForTheApp) {
    Services &s = server->services();
    const std::string good = googleIdToken("ada@example.org");
    // The tokens below reuse the subject of a genuine one, so an unknown person cannot be the
    // cause of a refusal.
    const std::string sub = tokenClaims(good)["sub"];
    // Right key and issuer, but meant for the web client instead of the Google one.
    const std::string wrongAudience = issueIdToken(s, sub, "ada@example.org", "Ada", s.options.webClientId, "");
    const std::string wrongIssuer = jwt::sign(
        {{"iss", "elsewhere"}, {"sub", sub}, {"aud", s.options.googleClientId}, {"exp", kStart + 60}}, s.idpKey);
    // Issuer and audience are right here; the key is the one for sessions, which must not vouch
    // for an identity.
    const std::string sessionKeyed = jwt::sign(
        {{"iss", kIdpIssuer}, {"sub", sub}, {"aud", s.options.googleClientId}, {"exp", kStart + 60}}, s.sessionKey);

    // 401 is for a token that was read and refused, 400 for a request that carries no token to
    // read. The text null is valid JSON but not an object, so it belongs to the second kind.
    struct Case {
        const char *what;
        std::string body;
        int status;
    } cases[] = {
        {"other audience", nlohmann::json{{"token", wrongAudience}}.dump(), 401},
        {"other issuer", nlohmann::json{{"token", wrongIssuer}}.dump(), 401},
        {"other key", nlohmann::json{{"token", sessionKeyed}}.dump(), 401},
        {"no token", "{}", 400},
        {"not json", "token=abc", 400},
        {"null body", "null", 400},
    };
    // Must run before the clock moves below: the tokens signed here last 60 seconds, and once
    // expired they would give 401 whatever else was wrong with them.
    for (const auto &c : cases) {
        const auto res = client->Post("/v1/authentication/oauth2/mobile/google", c.body, "application/json");
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
        EXPECT_TRUE(json(res)["message"].is_string()) << c.what;
        EXPECT_FALSE(json(res).contains("data")) << c.what;
    }
    now += 3600;  // the id token's lifetime
    const auto expired = client->Post("/v1/authentication/oauth2/mobile/google", nlohmann::json{{"token", good}}.dump(),
                                      "application/json");
    EXPECT_EQ(expired->status, 401);
}

// The web sign-in as the app's web view runs it.
class WebSignInTest : public ServerTest {
protected:
    // Follows generate-link to the callback page; gives that page.
    httplib::Result reachCallback(const std::string &email, const std::string &action = "allow") {
        // The steps are to ask for a link, open its page, send the form with the address and the
        // action, then fetch the address the form redirects to. The name is fixed as Grace, which
        // the sign-in test expects back. A cancelled form leads to the callback too, so the last
        // reply is returned unjudged.
        const auto link = client->Post("/v1/authentication/oauth2/mobile/apple/generate-link",
                                       {{"Accept", "application/json"}}, "", "application/json");
        EXPECT_EQ(link->status, 200);
        const std::string url = json(link)["data"]["url"];
        // rfind with position 0 tests for a prefix: the link must point at this service.
        EXPECT_EQ(url.rfind(server->baseUrl() + "/", 0), 0u) << url;
        // The client is already bound to the service's host, so it takes the path and query
        // without the host part.
        const auto page = client->Get(pathAndQuery(url));
        EXPECT_EQ(page->status, 200);
        const std::string location = submitForm(page->body, email, "Grace", action);
        EXPECT_NE(location.find("/api/auth/apple/callback"), std::string::npos) << location;
        return client->Get(pathAndQuery(location));
    }

    // Takes the JSON out of the page element that carries the sign-in data. Gives null when the
    // page has no such element, and a discarded value, which is neither null nor an object, when
    // the text is not JSON; tests can therefore tell absent data from broken data.
    static nlohmann::json authData(const std::string &page) {
        std::smatch match;
        if (!std::regex_search(page, match, std::regex("id=\"apple-auth-data\"[^>]*>([^<]*)<"))) return nullptr;
        std::string text = match[1];
        // The ampersand has to come last. An escaped text such as &amp;quot; then ends as &quot;,
        // as it was meant; in the other order it would become a bare quote and break the JSON.
        text = std::regex_replace(text, std::regex("&quot;"), "\"");
        text = std::regex_replace(text, std::regex("&amp;"), "&");
        return nlohmann::json::parse(text, nullptr, false);
    }

    // Sends the body as given, so tests can leave out or alter single fields; the headers stay the
    // same for each call.
    httplib::Result authenticate(const nlohmann::json &body) {
        return client->Post("/v1/authentication/oauth2/apple/authenticate-link",
                            {{"Origin", "com.corvanecore.quillory"}, {"Cache-Control", "deviceid=stable"}}, body.dump(),
                            "application/json");
    }
};

TEST_F(WebSignInTest, CallbackPageCarriesDataThatSignsIn) {
    const auto callback = reachCallback("grace@example.org");
    ASSERT_TRUE(callback);
    EXPECT_EQ(callback->status, 200);
    EXPECT_NE(callback->get_header_value("Content-Type").find("text/html"), std::string::npos);
    const auto data = authData(callback->body);
    ASSERT_TRUE(data.is_object()) << callback->body;
    ASSERT_TRUE(data["code"].is_string());
    ASSERT_TRUE(data["id_token"].is_string());

    const auto res = authenticate({{"code", data["code"]}, {"id_token", data["id_token"]}, {"state", data["state"]}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
    const auto reply = json(res);
    // Success carries data and no message, the reverse of a refused exchange.
    EXPECT_FALSE(reply.contains("message"));
    const std::string token = reply["data"]["token"];
    EXPECT_EQ(reply["data"]["user"]["email"], "grace@example.org");
    EXPECT_EQ(reply["data"]["user"]["username"], "Grace");
    // The device id and account id are read from the token's claims to build the credentials for
    // an ordinary request.
    const auto claims = tokenClaims(token);
    const SignedIn who{token, claims["device_id"], claims["ugid"]};
    EXPECT_EQ(client->Get("/v1/authentication/user-info", credentials(who))->status, 200);

    // The link code works once.
    const auto again = authenticate({{"code", data["code"]}, {"id_token", data["id_token"]}, {"state", nullptr}});
    EXPECT_EQ(again->status, 401);
    EXPECT_TRUE(json(again)["message"].is_string());
}

// Two complete sign-ins give two live codes. Pairing the second code with the first id token shows
// that both must belong to the same person, not just be valid each on its own.
TEST_F(WebSignInTest, RefusalsOfTheExchange) {
    const auto first = authData(reachCallback("grace@example.org")->body);
    const auto second = authData(reachCallback("other@example.org")->body);
    struct Case {
        const char *what;
        nlohmann::json body;
        int status;
    } cases[] = {
        {"code of another sign-in", {{"code", second["code"]}, {"id_token", first["id_token"]}}, 401},
        {"made-up code", {{"code", "abc"}, {"id_token", first["id_token"]}}, 401},
        {"missing id token", {{"code", first["code"]}}, 400},
        {"tampered id token", {{"code", first["code"]}, {"id_token", first["id_token"].get<std::string>() + "x"}}, 401},
    };
    for (const auto &c : cases) {
        const auto res = authenticate(c.body);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
        EXPECT_TRUE(json(res)["message"].is_string()) << c.what;
    }
}

TEST_F(WebSignInTest, AnIdentityWithoutEmailAndNoAccountAsksToReconnect) {
    Services &s = server->services();
    // The code is stored by hand for the same subject as the token, so the pair agrees and the
    // exchange gets as far as looking for an account. With no account and no address to create one
    // from, the reply is 400 with advice instead of 401.
    s.store->exec("INSERT INTO link_codes (code, subject, expires_at) VALUES ('c1', 'unknown-sub', ?)", {kStart + 60});
    const std::string idToken = issueIdToken(s, "unknown-sub", "", "", s.options.webClientId, "");
    const auto res = authenticate({{"code", "c1"}, {"id_token", idToken}, {"state", nullptr}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_NE(json(res)["message"].get<std::string>().find("remove app from Apple ID settings"), std::string::npos);
}

TEST_F(WebSignInTest, CallbackWithoutAValidStateOrWhenCancelledCarriesNoData) {
    const auto cancelled = reachCallback("grace@example.org", "cancel");
    ASSERT_TRUE(cancelled);
    // null here means that the data element is missing altogether; data that failed to parse would
    // not pass.
    EXPECT_TRUE(authData(cancelled->body).is_null());
    EXPECT_EQ(cancelled->body.find("apple-auth-success"), std::string::npos);

    const auto forged = client->Get("/api/auth/apple/callback?code=abc&state=made-up");
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 400);
    EXPECT_TRUE(authData(forged->body).is_null());
}

// A token from before the restart is accepted only if the signing key was kept, and the name and
// the unchanged ugid show that the account was kept as well.
TEST_F(AuthTest, RestartWithTheSameDataKeepsAccountsAndTheSigningKey) {
    const SignedIn who = signInWithGoogle("ada@example.org", "Ada");
    restart();
    const auto info = client->Get("/v1/authentication/user-info", credentials(who));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->status, 200);
    EXPECT_EQ(json(info)["data"]["username"], "Ada");
    EXPECT_EQ(signInWithGoogle("ada@example.org").ugid, who.ugid);
    const auto perms = std::filesystem::status(dir.path() / "session.key").permissions();
    // The mask limits the comparison to the nine read, write and execute bits. The key file must
    // be readable and writable by its owner and closed to group and others.
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
