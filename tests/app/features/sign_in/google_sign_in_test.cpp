/*
 * Runs the Google sign-in against a real service process, with a thread playing the user's
 * browser, and checks which session is stored or that none is. Replies a real service would not
 * give on request come from a scripted HTTP server and from a socket that drops its first request;
 * tests switch to them by changing the base address. That address, the token and the device id
 * belong to the whole process, so the fixture sets and clears them around each test.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <memory>
#include <regex>
#include <thread>

#include "app_context.h"
#include "features/sign_in/google_sign_in.service.h"
#include "features/sign_in/ui/splash.screen.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/preferences.h"
#include "services/secure_storage.service.h"
#include "services/session_cleanup.service.h"
#include "support/app_test.h"
#include "support/http_fixture.h"
#include "support/manual_clock.h"
#include "support/run_context.h"
#include "support/server_process.h"
#include "ui/navigator.h"
#include "utils/clock.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;

// Plays the user at the development provider's page, off the UI thread as a
// browser would: loads the form, submits it, follows the redirect.
struct BrowserStandIn {
    std::string email = "ada@example.test";
    std::string action = "allow";
    // A request to the loopback address that is not the provider's answer.
    bool probeFirst = false;
    std::thread worker;
    std::string failure;
    // Stays 0 when no probe was made and becomes -1 when it got no answer, so neither can pass for
    // the expected 404.
    int probeStatus = 0;

    // Gives control back at once, so the UI thread stays free to answer the redirect. The function
    // keeps a pointer to this object, which must outlive the flow, and one object serves one
    // sign-in: assigning to a thread that is still joinable ends the program.
    GoogleSignInService::Opener opener() {
        return [this](const QUrl &url) {
            worker = std::thread([this, url] { drive(url); });
            return true;
        };
    }
    void drive(const QUrl &url) {
        const std::string origin = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString().toStdString();
        httplib::Client idp(origin);
        const auto page =
            idp.Get(url.path(QUrl::FullyEncoded).toStdString() + "?" + url.query(QUrl::FullyEncoded).toStdString());
        if (!page || page->status != 200) return void(failure = "authorize page failed");
        std::smatch m;
        // The page carries the id of the pending request in its form, and the submission has to
        // send it back.
        if (!std::regex_search(page->body, m, std::regex("name=\"request\" value=\"([0-9a-f]+)\"")))
            return void(failure = "no request id in " + page->body);
        const auto submitted =
            idp.Post("/dev-idp/authorize", httplib::Params{{"request", m[1]}, {"email", email}, {"action", action}});
        // The client does not follow redirects by default, so the 303 arrives here and its target
        // can be taken apart, with room for a probe before the real answer.
        if (!submitted || submitted->status != 303) return void(failure = "form not accepted");
        const QUrl back(QString::fromStdString(submitted->get_header_value("Location")));
        httplib::Client app(back.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString().toStdString());
        // Sent ahead of the genuine redirect: the flow has to turn it away and still be listening
        // for the real one.
        if (probeFirst) {
            const auto probe = app.Get("/callback?code=forged&state=guess");
            probeStatus = probe ? probe->status : -1;
        }
        const auto delivered = app.Get(back.path().toStdString() + "?" + back.query(QUrl::FullyEncoded).toStdString());
        if (!delivered || delivered->status != 200) failure = "redirect not taken";
    }
    ~BrowserStandIn() {
        if (worker.joinable()) worker.join();
    }
};

class GoogleSignInTest : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The sign-in's static calls reach this test's context, which keeps
        // its account keys in the test's preference file.
        context();
        ASSERT_TRUE(_server.isRunning()) << _server.output().toStdString();
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        useBase(_server.baseUrl());
        // Both values are static, so one left by an earlier test would otherwise look like a
        // result of this one.
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
    }
    void TearDown() override {
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
        DatabaseService::instance().closeAndReset();
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        AppTest::TearDown();
    }
    static void useBase(const QString &base) { qputenv("QUILLORY_API_BASE_URL", base.toUtf8()); }
    // The flow on the system clock with `open` as the user's browser.
    GoogleSignInService google(GoogleSignInService::Opener open = {}, std::chrono::milliseconds timeout = 5s) {
        return GoogleSignInService(Clock::system(), preferences(), test::runContext().network(),
                                   {std::move(open), timeout});
    }

    test::ServerProcess _server;
    QByteArray _savedBase;
};

TEST_F(GoogleSignInTest, BrowserSignInStoresTheSessionThatTheNextStartResumes) {
    BrowserStandIn browser;
    browser.probeFirst = true;
    test::await(google(browser.opener()).signIn());
    EXPECT_EQ(browser.failure, "");
    EXPECT_EQ(browser.probeStatus, 404) << "a request without the flow's state is turned away";

    const StoredCredentials stored = test::await(SecureStorageService::getCredentials(preferences()));
    ASSERT_TRUE(stored.token && stored.deviceId);
    EXPECT_EQ(ApiService::token(), stored.token);
    // The session's own device id replaces the stable one.
    EXPECT_EQ(*stored.deviceId, GoogleSignInService::deviceIdFromToken(*stored.token, QString()));
    EXPECT_FALSE(stored.deviceId->isEmpty());
    EXPECT_EQ(preferences().getString(QStringLiteral("user_email")), QStringLiteral("ada@example.test"));
    // The question mark stands in when the token names no owner, so an empty stored value cannot
    // match by accident.
    EXPECT_EQ(preferences().getString(SessionCleanupService::kOwnerKey),
              SessionCleanupService::ownerOf(*stored.token).value_or(QStringLiteral("?")));

    // A fresh start finds the session valid at the service.
    ApiService::setToken(std::nullopt);
    ApiService::setDeviceId(std::nullopt);
    AppContext context;
    context.animationClock().setScale(0);  // no minimum display
    Navigator navigator;
    navigator.registerRoute(QStringLiteral("/home"), [](const QVariant &) { return new QWidget; });
    std::optional<SplashOutcome> outcome;
    auto *splash = new SplashScreen(context);
    QObject::connect(splash, &SplashScreen::finished, [&](SplashOutcome o, const QString &) { outcome = o; });
    navigator.push(splash);
    EXPECT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, 8s));
    EXPECT_EQ(outcome, SplashOutcome::Valid);
}

TEST_F(GoogleSignInTest, DeclinedOrAbandonedBrowserStepIsACancellation) {
    {
        BrowserStandIn browser;
        browser.action = "cancel";
        EXPECT_NE(test::failureOf(google(browser.opener()).signIn()).find("sign_in_canceled"), std::string::npos);
    }
    // Reports the browser as opened but never answers, so only the short time-out of 150 ms can
    // end the wait.
    const auto neverBack = [](const QUrl &) { return true; };  // the user never comes back
    EXPECT_NE(test::failureOf(google(neverBack, 150ms).signIn()).find("sign_in_canceled"), std::string::npos);
    EXPECT_FALSE(test::await(SecureStorageService::getToken(preferences())).has_value());
}

TEST_F(GoogleSignInTest, RefusedIdTokenCarriesTheServiceMessageAndStoresNothing) {
    const std::string failure = test::failureOf(google().verifyWithServer(QStringLiteral("not.a.token")));
    // Finding the text from the end at position 0 alone is a test for how the message begins.
    EXPECT_EQ(failure.rfind("Server returned 401", 0), 0u) << failure;
    EXPECT_NE(failure.find("could not be verified"), std::string::npos) << failure;
    EXPECT_FALSE(test::await(SecureStorageService::getToken(preferences())).has_value());
    EXPECT_FALSE(ApiService::token().has_value());
}

TEST_F(GoogleSignInTest, SlowOrUnusableExchangeReplies) {
    test::HttpFixture http;
    useBase(QString::fromStdString(http.baseUrl()));
    // The context's own flow: the exchange's time-out runs on the test's clock.
    GoogleSignInService &flow = context().googleSignIn();
    test::ScriptedReply held;
    held.hang = true;
    const std::string exchange = "/v1/authentication/oauth2/mobile/google";
    http.reply("POST", exchange, held);
    std::optional<std::string> failure;
    // Fills `failure` on either outcome, so an empty value means the exchange is still pending.
    // The coroutine reaches its captures through the lambda, which therefore has to stay alive as
    // a named object until the task ends.
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await flow.verifyWithServer(QStringLiteral("id"));
            failure = "(succeeded)";
        } catch (const std::exception &e) {
            failure = e.what();
        }
    };
    auto task = run();
    // The clock may move only after the request has gone out; moved earlier, it might not count
    // towards the time-out.
    ASSERT_TRUE(test::waitUntil([&] { return http.requestCount("POST", exchange) == 1; }));
    // Stops one step short of the limit, where the exchange must still be pending. The last step
    // then has to end it, which pins the limit down from both sides.
    clock().advance(GoogleSignInService::kExchangeTimeout.count() - 1);
    EXPECT_FALSE(failure.has_value());
    clock().advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return failure.has_value(); }));
    EXPECT_NE(failure->find("TimeoutException"), std::string::npos) << *failure;
    http.clear();
    // A success status whose "data" is an object and not a token string: the reply must be refused
    // by its content.
    http.reply("POST", "/v1/authentication/oauth2/mobile/google", 200, R"({"data":{"token":"x"}})");
    EXPECT_EQ(test::failureOf(flow.verifyWithServer(QStringLiteral("id"))), "Response missing token data");
    EXPECT_FALSE(test::await(SecureStorageService::getToken(preferences())).has_value());
}

// A peer that closes the first connection once it has read the whole request,
// without a byte of reply, and answers later ones. Counts the requests.
class DroppingPeer : public QObject {
public:
    explicit DroppingPeer(QByteArray reply) : _reply(std::move(reply)) {
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so all of them are fetched.
            while (QTcpSocket *socket = _server.nextPendingConnection()) {
                // One buffer per connection, shared with its handler, because a request can arrive
                // in several pieces.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0) return;
                    const QByteArray head = buffer->left(end).toLower();
                    const qsizetype at = head.indexOf("content-length:");
                    // The header name with its colon is 15 characters long; what follows up to the
                    // line end is the length. Without the header the body counts as empty.
                    const qsizetype length =
                        at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                    // The 4 is the blank line's "\r\n\r\n". With the head ending at 100 and a
                    // length of 12, the request is complete at 116 bytes.
                    if (buffer->size() < end + 4 + length) return;
                    buffer->clear();
                    // Counts whole requests, not connections, so a connection opened without a
                    // request does not change the result.
                    if (++_requests == 1) {
                        socket->abort();  // the connection drops before any reply
                        return;
                    }
                    // Later requests get a proper reply, so a client that did send again would be
                    // answered and show up as a count of 2.
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                        "Content-Length: " +
                        QByteArray::number(_reply.size()) + "\r\n\r\n" + _reply);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort()); }
    int requests() const { return _requests; }

private:
    QTcpServer _server;
    QByteArray _reply;
    int _requests = 0;
};

TEST_F(GoogleSignInTest, DroppedExchangeIsNotSentAgain) {
    DroppingPeer peer(R"({"data":"h.e30.s"})");
    useBase(peer.baseUrl());
    const std::string failure = test::failureOf(google().verifyWithServer(QStringLiteral("id")));
    EXPECT_EQ(peer.requests(), 1) << "the id token went out twice";
    EXPECT_NE(failure.find("SocketException"), std::string::npos) << failure;
    EXPECT_FALSE(test::await(SecureStorageService::getToken(preferences())).has_value());
    EXPECT_FALSE(ApiService::token().has_value());
}

TEST_F(GoogleSignInTest, DeviceIdComesFromTheTokenOnlyWhenItCarriesOne) {
    // Builds the middle part of a token as unpadded base64url. No signature is needed, since only
    // the device id is read from it.
    const auto part = [](const char *json) {
        return QString::fromLatin1(
            QByteArray(json).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    // The first two payloads are 21 and 17 bytes long: the first needs no padding, the second has
    // one "=" left out, and both must decode. An empty id, a number as id, a token of two parts,
    // an undecodable part and an empty token all fall back to the stable id.
    const std::pair<QString, QString> cases[] = {
        {"h." + part(R"({"device_id":"dev-9"})") + ".s", "dev-9"},
        {"h." + part(R"({"device_id":"d"})") + ".s", "d"},
        {"h." + part(R"({"device_id":""})") + ".s", "stable"},
        {"h." + part(R"({"device_id":7})") + ".s", "stable"},
        {"h." + part(R"({"device_id":"dev-9"})"), "stable"},
        {"h.%%%.s", "stable"},
        {"", "stable"},
    };
    for (const auto &[token, expected] : cases)
        EXPECT_EQ(GoogleSignInService::deviceIdFromToken(token, QStringLiteral("stable")), expected)
            << token.toStdString();
}

}  // namespace
}  // namespace quillory
