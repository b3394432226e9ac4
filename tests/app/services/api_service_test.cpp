/*
 * Tests the API client from the request it sends to the result, exception or toast that comes
 * back, with a local HTTP server playing scripted replies. A call goes out through ApiService, its
 * reply is decoded and judged, and a failure arrives as an ApiException and, unless silent or
 * otherwise exempt, as a notice. The fixture collects those notices. Time-outs run on a manual
 * clock, so a test first waits until the server has the request and then moves the clock. Delays
 * of the server itself pass in real time.
 */
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QThread>
#include <ostream>

#include "app_context.h"
#include "services/api.service.h"
#include "services/notices.h"
#include "support/app_test.h"
#include "support/http_fixture.h"
#include "support/manual_clock.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::HttpFixture;
using test::ScriptedReply;

class ApiServiceTest : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        useBase(QString::fromStdString(_http.baseUrl()));
        // Token and device id are static, so values left by an earlier test would appear in this
        // test's headers.
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
        // The client of this test's context, on its manual clock: time-outs
        // pass when the test moves the clock.
        Notices &notices = context().notices();
        // The three signals share one signature, so a single slot can record them all in the order
        // they arrive.
        for (auto signal : {&Notices::error, &Notices::offline, &Notices::info})
            QObject::connect(&notices, signal, [this](const QString &m, std::chrono::milliseconds, Notices::Kind k) {
                _notices.push_back({m, k});
            });
    }
    void TearDown() override {
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        AppTest::TearDown();
    }
    static void useBase(const QString &base) { qputenv("QUILLORY_API_BASE_URL", base.toUtf8()); }

    // Runs the call and gives the exception it raised (fails the test on success).
    ApiException failure(QCoro::Task<Json> &&task) {
        try {
            // Runs the event loop until the task ends; the exception raised inside the coroutine
            // comes out here.
            await(std::move(task));
        } catch (const ApiException &e) {
            return e;
        }
        // Does not leave the function, as the fatal ASSERT macros cannot be used where a value is
        // returned. The empty exception below only completes the return.
        ADD_FAILURE() << "call succeeded";
        return ApiException(QString());
    }

    // The text of the latest notice, empty when there was none.
    QString lastNotice() const { return _notices.empty() ? QString() : _notices.back().message; }

    // Starts a call that gets no reply and checks that it fails with the
    // time-out exactly `ms` after it was sent.
    void expectTimeoutAt(const QString &path, qint64 ms, ApiRequestOptions options = {}) {
        // Empty while the call is running, which tells "not ended yet" from any ending.
        std::optional<QString> outcome;
        // The coroutine reads its captures through this lambda object, so the lambda is kept in a
        // variable that outlives the task.
        auto run = [&]() -> QCoro::Task<void> {
            try {
                co_await ApiService::get(path, options);
                outcome = QStringLiteral("(succeeded)");
            } catch (const ApiException &e) {
                outcome = e.message();
            }
        };
        // Earlier calls of the same test are already in the count, so only a rise above this
        // number shows the new request.
        const size_t before = _http.requestCount();
        auto task = run();
        // The clock may be moved only after the request has arrived. Moved earlier, it could pass
        // before the deadline is set, and the call would then never time out.
        ASSERT_TRUE(test::waitUntil([&] { return _http.requestCount() > before; }));
        // Stops one millisecond short. For 5000 the clock goes to 4999, where the call must still
        // be open, and then to 5000, where it must fail.
        clock().advance(ms - 1);
        EXPECT_FALSE(outcome.has_value()) << path.toStdString();
        clock().advance(1);
        ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(*outcome, QStringLiteral("Request timed out")) << path.toStdString();
    }

    struct Notice {
        QString message;
        Notices::Kind kind;
    };
    HttpFixture _http;
    QByteArray _savedBase;
    std::vector<Notice> _notices;
};

ScriptedReply replyOf(int status, std::string body, std::string contentType = "application/json; charset=utf-8") {
    ScriptedReply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

struct ReplyCase {
    const char *name;
    ScriptedReply reply;
    // A silent call raises the same exception but shows no toast.
    bool silent;
    const char *message;        // expected failure message; nullptr for success
    std::optional<int> status;  // expected status of the failure
    const char *toast;          // expected toast; nullptr for none
};

TEST_F(ApiServiceTest, RepliesMapToResultsAndToasts) {
    // The rows fix how a reply is judged. A 200 fails when it carries an error that is not null or
    // a message containing "error" in lower case, and such failures have no status. Neither do
    // replies that cannot be decoded or whose message is not text. A 429 with the limit signal
    // raises its exception without a toast, while other 429 messages are shown.
    const ReplyCase cases[] = {
        {"204 empty", replyOf(204, ""), false, "Invalid response format", std::nullopt, "Invalid response format"},
        {"html 500", replyOf(500, "<html><body>Oops</body></html>", "text/html"), false, "Invalid response format",
         std::nullopt, "Invalid response format"},
        {"array 200", replyOf(200, "[1,2]"), false, "An unexpected error occurred", std::nullopt,
         "An unexpected error occurred"},
        {"null 200", replyOf(200, "null"), true, "An unexpected error occurred", std::nullopt, nullptr},
        {"error in 200", replyOf(200, R"({"error":"x"})"), false, "x", std::nullopt, "x"},
        {"message with error", replyOf(200, R"({"message":"No errors found"})"), false, "No errors found", std::nullopt,
         "No errors found"},
        {"capital Error is fine", replyOf(200, R"({"message":"Error","ok":1})"), false, nullptr, std::nullopt, nullptr},
        {"null error is fine", replyOf(200, R"({"error":null})"), false, nullptr, std::nullopt, nullptr},
        {"429 limit signal", replyOf(429, R"({"message":"RATE_LIMIT_EXCEEDED","data":{"period":"day"}})"), false,
         "RATE_LIMIT_EXCEEDED", 429, nullptr},
        {"429 other message", replyOf(429, R"({"message":"Slow down"})"), false, "Slow down", 429, "Slow down"},
        {"400 without message", replyOf(400, R"({"x":1})"), false, "An error occurred", 400, "An error occurred"},
        {"500 silent", replyOf(500, R"({"message":"Boom"})"), true, "Boom", 500, nullptr},
        {"500 message not text", replyOf(500, R"({"message":42})"), false, "An unexpected error occurred", std::nullopt,
         "An unexpected error occurred"},
        {"declared utf-8 but invalid", replyOf(200, "{\"message\":\"caf\xe9\"}"), false, "Invalid response format",
         std::nullopt, "Invalid response format"},
    };
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Both the scripts and the notices start afresh for each row, so the count of toasts below
        // belongs to this row alone.
        _http.clear();
        _notices.clear();
        _http.reply("GET", "/v1/thing", c.reply);
        ApiRequestOptions options;
        options.silent = c.silent;
        if (c.message) {
            const ApiException e = failure(ApiService::get(QStringLiteral("/v1/thing"), options));
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            // what() has to give the same text as message(), for code that catches it as a
            // std::exception.
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.status(), c.status);
        } else {
            EXPECT_NO_THROW(await(ApiService::get(QStringLiteral("/v1/thing"), options)));
        }
        if (c.toast) {
            // Exactly one, so a failure reported twice is caught as well.
            ASSERT_EQ(_notices.size(), 1u);
            EXPECT_EQ(lastNotice(), QString::fromUtf8(c.toast));
        } else {
            EXPECT_TRUE(_notices.empty());
        }
    }
}

TEST_F(ApiServiceTest, ErrorDataIsCopiedOnlyWhenAnObject) {
    _http.reply("GET", "/v1/a", replyOf(404, R"({"message":"Missing","data":{"b":2,"a":1}})"));
    _http.reply("GET", "/v1/b", replyOf(404, R"({"message":"Missing","data":[1,2]})"));
    const ApiException withObject = failure(ApiService::get(QStringLiteral("/v1/a")));
    EXPECT_EQ(withObject.status(), 404);
    // ASSERT, because the next line reads the optional.
    ASSERT_TRUE(withObject.data().has_value());
    // "b" comes before "a" as in the reply; a JSON type that sorts its keys would turn them round.
    EXPECT_EQ(withObject.data()->dump(), R"({"b":2,"a":1})");  // key order kept
    const ApiException withList = failure(ApiService::get(QStringLiteral("/v1/b")));
    EXPECT_EQ(withList.message(), "Missing");
    // A list under "data" is left out, but the message and the failure itself stay the same.
    EXPECT_FALSE(withList.data().has_value());
}

TEST_F(ApiServiceTest, CharsetOfTheReplyIsHonoured) {
    // No declared charset: UTF-8. A declared Latin-1 charset: Latin-1.
    _http.reply("GET", "/v1/u", replyOf(200, "{\"name\":\"caf\xc3\xa9\"}", "application/json"));
    // In Latin-1 the single byte e9 is the same letter that UTF-8 writes as c3 a9, so both replies
    // must give equal text. Read as UTF-8, this one would be invalid.
    _http.reply("GET", "/v1/l", replyOf(200, "{\"name\":\"caf\xe9\"}", "application/json; charset=ISO-8859-1"));
    EXPECT_EQ(await(ApiService::get(QStringLiteral("/v1/u")))["name"], "caf\xc3\xa9");
    EXPECT_EQ(await(ApiService::get(QStringLiteral("/v1/l")))["name"], "caf\xc3\xa9");
}

// A large reply is decoded on a worker unless the caller must resume in the
// step that took it (the todo sync writes its merge there).
TEST_F(ApiServiceTest, ALargeReplyIsDecodedOnAWorkerUnlessAskedForInStep) {
    // 300 KiB of text, large enough to be handed to a worker.
    const std::string big = "{\"data\":\"" + std::string(300 * 1024, 'x') + "\"}";
    for (const bool inStep : {false, true}) {
        _http.reply("GET", "/v1/big", replyOf(200, big, "application/json"));
        QThread *decodedOn = nullptr;
        ApiRequestOptions options;
        options.decodeInStep = inStep;
        // Wraps the real decoder only to note the thread it runs on. It writes through a reference
        // to a local, which stays valid because the await below ends after the decoding.
        options.decode = [&decodedOn](const QByteArray &body, const QByteArray &type, Json &out) {
            decodedOn = QThread::currentThread();
            return api_detail::decodeReplyBody(body, type, out);
        };
        EXPECT_EQ(await(ApiService::get(QStringLiteral("/v1/big"), options))["data"].get<std::string>().size(),
                  300u * 1024);
        // Covers both rounds in one check: the same thread when asked for in step, another one
        // otherwise.
        EXPECT_EQ(decodedOn == QThread::currentThread(), inStep);
    }
}

TEST_F(ApiServiceTest, MethodsBodiesAndHeaders) {
    // One path answers all four methods, so the requests can differ only in what the client makes
    // of its arguments.
    for (const char *m : {"PUT", "POST", "DELETE", "GET"}) _http.reply(m, "/v1/m", 200, "{}");
    _http.reply("DELETE", "/v1/card", 200, "{}");
    // Given in lower case; the request must still go out as "PUT".
    await(ApiService::get(QStringLiteral("/v1/m"), QStringLiteral("put")));
    await(ApiService::get(QStringLiteral("/v1/m"), QStringLiteral("POST")));
    await(ApiService::get(QStringLiteral("/v1/m"), QStringLiteral("DELETE")));
    // A body passed with GET is dropped, which the empty body in the expected row confirms.
    await(ApiService::get(QStringLiteral("/v1/m"), QStringLiteral("GET"), Json{{"ignored", true}}));
    ApiService::setToken(QStringLiteral("tok"));
    ApiService::setDeviceId(QStringLiteral("dev"));
    // The only request here made with a token and a device id, and a DELETE that does carry a
    // body.
    await(ApiService::deleteCard(QStringLiteral("c-1")));

    const auto requests = _http.requests();
    ASSERT_EQ(requests.size(), 5u);
    struct Expect {
        const char *method;
        const char *body;
        const char *auth;
        const char *device;
    } expected[] = {
        {"PUT", "null", "Bearer null", "deviceid=null"},
        {"POST", "null", "Bearer null", "deviceid=null"},
        {"DELETE", "", "Bearer null", "deviceid=null"},
        {"GET", "", "Bearer null", "deviceid=null"},
        {"DELETE", R"({"cardUgid":"c-1"})", "Bearer tok", "deviceid=dev"},
    };
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i].method, expected[i].method);
        EXPECT_EQ(requests[i].body, expected[i].body);
        EXPECT_EQ(requests[i].header("Authorization"), expected[i].auth);
        EXPECT_EQ(requests[i].header("Cache-Control"), expected[i].device);
        EXPECT_EQ(requests[i].header("Accept"), "application/json");
        EXPECT_EQ(requests[i].header("Content-Type"), "application/json");
    }
}

TEST_F(ApiServiceTest, UnsupportedMethodFailsAtOnceWithoutToast) {
    // The method is rejected before anything is sent, and the message keeps the caller's spelling,
    // "Patch".
    const ApiException e = failure(ApiService::get(QStringLiteral("/v1/m"), QStringLiteral("Patch")));
    EXPECT_EQ(e.message(), "Unsupported HTTP method: Patch");
    EXPECT_FALSE(e.status().has_value());
    EXPECT_TRUE(_notices.empty());
    EXPECT_EQ(_http.requestCount(), 0u);
}

TEST_F(ApiServiceTest, TimeoutFollowsThePathTable) {
    // Paths that share a beginning can have different limits, so the order and exactness of the
    // rules matter: /v1/card gets 5 s but its file jobs get 30, and /v1/text-actions/save gets 20
    // s against 135 for explain.
    const std::pair<const char *, int> cases[] = {
        {"/v1/card/ai/file/jobs/42", 30},
        {"/v1/analytics/ai-usage", 30},
        {"/v1/note/n1/files/copy", 300},
        {"/v1/file-folder/files", 20},
        {"/v1/card", 5},
        {"/v1/text-actions/save", 20},
        {"/v1/text-actions/explain", 135},
        {"/v1/test/card/9", 20},
        {"/v1/calendar/events", 30},
        {"/v1/review/week/feedback", 60},
        {"/v1/talkme/generate", 60},
        {"/v1/user-account/me", 30},
    };
    for (const auto &[path, seconds] : cases)
        EXPECT_EQ(ApiService::timeoutFor(QString::fromLatin1(path)), std::chrono::seconds(seconds)) << path;
}

TEST_F(ApiServiceTest, TimeOutBoundsTheWholeExchange) {
    ScriptedReply held;
    // The server takes the request and never answers, so only the moved clock can end the call.
    held.hang = true;
    _http.reply("GET", "/v1/card", held);
    _http.reply("GET", "/v1/analytics/ai-usage", held);
    // Headers and part of the body arrive at once, then the body stalls.
    ScriptedReply trickle = replyOf(200, R"({"ok":true,"padding":"........"})");
    // Five bytes of the body arrive and the rest waits. The call must still fail at 5000 ms from
    // sending, so bytes that arrive do not extend the deadline.
    trickle.partialBodyBytes = 5;
    trickle.stall = 300ms;
    _http.reply("GET", "/v1/stall", trickle);

    expectTimeoutAt(QStringLiteral("/v1/card"), 5000);
    EXPECT_EQ(lastNotice(), "Request timed out");
    EXPECT_EQ(_notices.back().kind, Notices::Kind::Error);
    expectTimeoutAt(QStringLiteral("/v1/analytics/ai-usage"), 30000);
    expectTimeoutAt(QStringLiteral("/v1/stall"), 5000);
    // An override replaces the path's choice.
    ApiRequestOptions brief;
    // Two seconds instead of the five that /v1/card gets by its path.
    brief.timeoutOverride = 2s;
    expectTimeoutAt(QStringLiteral("/v1/card"), 2000, brief);
}

TEST_F(ApiServiceTest, OwnerGoneEndsTheCallSoonAndSilently) {
    ScriptedReply slow = replyOf(200, R"({"ok":true})");
    // Longer than the 500 ms allowed below, so a call that merely waited for the reply would fail
    // the test.
    slow.delay = 900ms;
    _http.reply("GET", "/v1/card", slow);
    auto owner = std::make_unique<QObject>();
    ApiRequestOptions options;
    options.owner = owner.get();
    std::optional<std::string> outcome;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await ApiService::get(QStringLiteral("/v1/card"), options);
            outcome = "succeeded";
        } catch (const ApiException &e) {
            outcome = e.message().toStdString();
        }
    };
    auto task = run();
    // The owner may go only after the request is under way; otherwise the test would not show that
    // a running call is ended.
    ASSERT_TRUE(test::waitUntil([&] { return _http.requestCount() > 0; }));
    EXPECT_FALSE(outcome.has_value());
    owner.reset();
    // Ended on the next turn of the loop, not at the reply or the deadline.
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, 500ms));
    // The caller still gets an exception and so resumes and can clean up; only the toast is left
    // out.
    EXPECT_EQ(*outcome, api_messages::kCancelled);
    EXPECT_TRUE(_notices.empty());

    // An owner that stays changes nothing.
    QObject staying;
    // The options still hold the pointer to the destroyed owner, so it has to be replaced before
    // they are used again.
    options.owner = &staying;
    EXPECT_EQ(await(ApiService::get(QStringLiteral("/v1/card"), options))["ok"], true);
}

// The app context ends the requests made through it without an owner: the
// callers would otherwise resume into its freed services.
TEST_F(ApiServiceTest, TheContextsEndCancelsItsRequestsWithoutAnOwner) {
    ScriptedReply slow = replyOf(200, R"({"ok":true})");
    slow.delay = 900ms;
    _http.reply("GET", "/v1/card", slow);
    // A second context, separate from the fixture's and on the system clock, so that it can be
    // destroyed while the test goes on.
    auto context = std::make_unique<AppContext>(Clock::system(), nullptr);
    std::optional<std::string> outcome;
    // Takes the client of that context as a parameter, since the static ApiService calls would not
    // name which context they go through.
    auto run = [&](ApiClient &client) -> QCoro::Task<void> {
        try {
            co_await client.get(QStringLiteral("/v1/card"));
            outcome = "succeeded";
        } catch (const ApiException &e) {
            outcome = e.message().toStdString();
        }
    };
    auto task = run(context->api());
    ASSERT_TRUE(test::waitUntil([&] { return _http.requestCount() > 0; }));
    // Destroys the client while the coroutine is suspended in its call. The outcome and the lambda
    // are locals of the test and remain valid when the coroutine resumes.
    context.reset();
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }, 500ms));
    EXPECT_EQ(*outcome, api_messages::kCancelled);
}

TEST_F(ApiServiceTest, TransportFailures) {
    // Nobody listens: no internet, with the offline toast.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // The port is read before closing, since a closed server no longer reports it.
    const quint16 closedPort = probe.serverPort();
    probe.close();
    useBase(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    EXPECT_EQ(failure(ApiService::get(QStringLiteral("/v1/card"))).message(), "No internet connection");
    EXPECT_EQ(lastNotice(), "No internet connection");
    // The kind sets this apart from other failures, which are recorded as Kind::Error.
    EXPECT_EQ(_notices.back().kind, Notices::Kind::Offline);

    // The connection is closed before the reply is complete.
    useBase(QString::fromStdString(_http.baseUrl()));
    ScriptedReply dropped = replyOf(200, R"({"ok":true})");
    // The server was reached but broke off, so this must not be reported as a missing connection.
    // The scripted 200 does not appear as a status either.
    dropped.drop = true;
    _http.reply("GET", "/v1/drop", dropped);
    const ApiException e =
        failure(ApiService::get(QStringLiteral("/v1/drop"), QStringLiteral("GET"), std::nullopt, true));
    EXPECT_EQ(e.message(), "An unexpected error occurred");
    EXPECT_FALSE(e.status().has_value());
}

}  // namespace
}  // namespace quillory
