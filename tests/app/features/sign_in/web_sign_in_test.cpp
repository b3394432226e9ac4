/*
 * Drives the browser sign-in end to end against a real server process, and separately checks the
 * two pure helpers that guard it: the test for a callback address and the parser of the callback
 * text. The full flow starts with a generated link, plays the browser with a plain HTTP client
 * until the callback page appears, then hands the text of that page to the service. Base address,
 * token and device id are process-wide, so the fixture sets them before each test and resets them
 * afterwards. The parser tests need no server and use no fixture.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <QNetworkAccessManager>
#include <regex>

#include "features/sign_in/google_sign_in.service.h"
#include "features/sign_in/web_sign_in.service.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "services/secure_storage.service.h"
#include "support/app_test.h"
#include "support/http_fixture.h"
#include "support/server_process.h"

namespace quillory {
namespace {

// What a browser shows as the text of the callback page's data element.
std::string elementText(const std::string &html, const std::string &id) {
    // Finds the element with a regular expression, so it fits only a pre whose first attribute is
    // the id and whose content has no nested tag. A missing element gives the text "null", which
    // then goes to the parser like any other page text.
    std::smatch m;
    if (!std::regex_search(html, m, std::regex("<pre id=\"" + id + "\"[^>]*>([^<]*)</pre>"))) return "null";
    std::string t = m[1];
    // The ampersand entity has to come last. "&amp;lt;" then ends as the text "&lt;", as in a
    // browser; decoded first, it would turn into "<" in a later step.
    const std::pair<const char *, const char *> entities[] = {
        {"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto &[from, to] : entities)
        for (size_t at; (at = t.find(from)) != std::string::npos;) t.replace(at, strlen(from), to);
    return t;
}

class WebSignInTest : public test::AppTest {
protected:
    // The environment variable must point at the test's own server before a test asks the service
    // for a link. Clearing the token and device id keeps a session left by an earlier test out of
    // this one.
    void SetUp() override {
        AppTest::SetUp();
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        qputenv("QUILLORY_API_BASE_URL", _server.baseUrl().toUtf8());
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
    }
    void TearDown() override {
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        AppTest::TearDown();
    }
    // Walks the provider's form to the service's callback page; gives its
    // address and body.
    std::pair<QUrl, std::string> reachCallback(const QUrl &link) {
        // The client does not follow redirects by default, so the 303 stays visible below and its
        // Location header can be read.
        httplib::Client idp(_server.baseUrl().toStdString());
        // The client is already bound to the server's address, so only path and query of the link
        // are sent. Full encoding keeps escaped characters inside the parameters intact.
        const auto page = idp.Get(link.path().toStdString() + "?" + link.query(QUrl::FullyEncoded).toStdString());
        std::smatch m;
        // The hidden request value ties the posted form to this page, so it is taken from the page
        // and sent back. Failed steps return an empty pair, because a gtest ASSERT cannot be used
        // in a function that returns a value.
        if (!page || !std::regex_search(page->body, m, std::regex("name=\"request\" value=\"([0-9a-f]+)\""))) return {};
        const auto sent =
            idp.Post("/dev-idp/authorize",
                     httplib::Params{{"request", m[1]}, {"email", "eve@example.test"}, {"action", "allow"}});
        if (!sent || sent->status != 303) return {};
        const QUrl callback(QString::fromStdString(sent->get_header_value("Location")));
        const auto shown =
            idp.Get(callback.path().toStdString() + "?" + callback.query(QUrl::FullyEncoded).toStdString());
        return {callback, shown ? shown->body : std::string()};
    }

    test::ServerProcess _server;
    QByteArray _savedBase;
    QNetworkAccessManager _network;
};

TEST_F(WebSignInTest, CallbackPageOfTheServiceCompletesTheSignIn) {
    ASSERT_TRUE(_server.isRunning());
    const QUrl link = test::await(WebSignInService::generateLink(preferences(), _network));
    const auto [callback, html] = reachCallback(link);
    ASSERT_TRUE(WebSignInService::isTrustedCallback(preferences(), callback)) << callback.toString().toStdString();
    const auto data = WebSignInService::parseCallbackData(QString::fromStdString(elementText(html, "apple-auth-data")));
    // Authentication has three effects beyond its result, each checked below: stored credentials,
    // the token held by ApiService and the user's email in the preferences.
    const auto session = test::await(WebSignInService::authenticate(preferences(), _network, data));
    EXPECT_FALSE(session.token.isEmpty());
    const StoredCredentials stored = test::await(SecureStorageService::getCredentials(preferences()));
    EXPECT_EQ(stored.token, session.token);
    EXPECT_EQ(*stored.deviceId, GoogleSignInService::deviceIdFromToken(session.token, QStringLiteral("?")));
    EXPECT_EQ(ApiService::token(), session.token);
    EXPECT_EQ(preferences().getString(QStringLiteral("user_email")), QStringLiteral("eve@example.test"));

    // The one-time code is spent: a replay is refused with the service's words.
    const std::string replay = test::failureOf(WebSignInService::authenticate(preferences(), _network, data));
    EXPECT_NE(replay.find("unknown, used or expired"), std::string::npos) << replay;
}

TEST_F(WebSignInTest, OnlyTheCallbackPathOnTheServiceOrProviderOriginIsTrusted) {
    const QString base = _server.baseUrl();  // http://127.0.0.1:PORT
    const QUrl service(base);
    // Port 1 differs from the service's port unless that port is itself 1, in which case 2 is
    // used.
    const QString other = QStringLiteral("http://127.0.0.1:%1").arg(service.port() == 1 ? 2 : 1);
    // The false cases each defeat a shortcut: a substring search would accept the address inside
    // the query, a prefix match "callbackx", and a suffix match "/other/api/auth/apple/callback".
    const std::pair<QString, bool> cases[] = {
        {base + "/api/auth/apple/callback", true},
        {base + "/api/auth/apple/callback?code=1&state=2", true},
        {other + "/api/auth/apple/callback", false},                               // another port
        {"https://evil.test/api/auth/apple/callback", false},                      // another host
        {"https://evil.test/x?next=" + base + "/api/auth/apple/callback", false},  // only mentioned
        {"https://evil.test/api/auth/apple/callback/", false},
        {base + "/api/auth/apple/callbackx", false},
        {base + "/other/api/auth/apple/callback", false},
        {QString(base).replace("http://", "https://") + "/api/auth/apple/callback", false},  // another scheme
    };
    for (const auto &[url, trusted] : cases)
        EXPECT_EQ(WebSignInService::isTrustedCallback(preferences(), QUrl(url)), trusted) << url.toStdString();
    // The provider's origin is trusted too when it is configured apart.
    preferences().setString(QString::fromLatin1(GoogleSignInService::kAuthorizeUrlKey),
                            QStringLiteral("https://id.example.test/authorize"));
    EXPECT_TRUE(
        WebSignInService::isTrustedCallback(preferences(), QUrl("https://id.example.test/api/auth/apple/callback")));
    // This host begins with the full text of the configured origin, so comparing origins as string
    // prefixes would accept it.
    EXPECT_FALSE(WebSignInService::isTrustedCallback(preferences(),
                                                     QUrl("https://id.example.test.evil/api/auth/apple/callback")));
}

TEST(WebSignInDataTest, CallbackTextIsReadPlainQuotedOrWithAnyIdTokenName) {
    using Data = WebSignInService::CallbackData;
    const auto parsed = [](const char *text) { return WebSignInService::parseCallbackData(QString::fromUtf8(text)); };
    Data d = parsed(" {\"code\":\"c\",\"id_token\":\"t\",\"state\":\"s\"}\n");
    EXPECT_EQ(d.code, "c");
    EXPECT_EQ(d.idToken, "t");
    EXPECT_EQ(d.state, QStringLiteral("s"));
    // Here the text is a JSON string that itself contains JSON, so it takes two rounds of parsing
    // to reach the object. The missing state must stay unset and not become an empty string.
    d = parsed(R"("{\"code\":\"c\",\"idToken\":\"t2\"}")");
    EXPECT_EQ(d.idToken, "t2");
    EXPECT_FALSE(d.state.has_value());
    d = parsed(R"({"code":12,"id_token":"t"})");
    // A numeric code is accepted and turned into its text, 12 into "12".
    EXPECT_EQ(d.code, "12");

    const std::pair<const char *, const char *> failures[] = {
        {R"({"id_token":"t"})", "Missing authentication data"},
        {R"([1,2])", "Parsed data is not a Map, it is: array"},
        {"not json", "Failed to parse JSON: "},
    };
    for (const auto &[text, expected] : failures) {
        try {
            parsed(text);
            ADD_FAILURE() << text;
        } catch (const SignInError &e) {
            // rfind with position 0 matches only at the start, so the message may go on with
            // details, such as the parser's own words after "Failed to parse JSON: ".
            EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace quillory
