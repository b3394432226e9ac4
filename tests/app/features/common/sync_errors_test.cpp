/*
 * Checks how failures are sorted into the kinds that steer syncing, and how the quiet API call
 * sends requests and reports errors. Sorting looks at the exception type, then at status and
 * message. The calls go over HTTP to a local fixture, whose address reaches the code through an
 * environment variable, and a refused call is finally sorted too, which joins the two halves.
 */
#include "features/common/sync_errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "services/resilient_upload.h"
#include "support/app_test.h"
#include "support/http_fixture.h"

namespace quillory {
namespace {

using test::await;

// The error is held as an exception_ptr so that one table can mix unrelated exception types, even
// a thrown int.
struct ClassifyCase {
    const char *name;
    std::exception_ptr error;
    SyncErrorKind kind;
};

// An empty status stands for a failure that brought no HTTP status, such as a lost connection.
std::exception_ptr api(const char *message, std::optional<int> status) {
    return std::make_exception_ptr(ApiException(QString::fromUtf8(message), status));
}

TEST(SyncErrorsTest, ClassifiesEachFailure) {
    // The message decides when there is no status or the status is 400: "Device is not active!"
    // means auth at 400 but rejected at 404. 401 and 403 are auth whatever the text. 408 and 429
    // are rejected, not retriable, while 500 and 503 are retriable, as is an exception of an
    // unknown type.
    const ClassifyCase cases[] = {
        {"socket", std::make_exception_ptr(UploadError(UploadError::Kind::Socket, "refused")), SyncErrorKind::offline},
        {"upload timeout", std::make_exception_ptr(UploadError(UploadError::Kind::Timeout, "t")),
         SyncErrorKind::retriable},
        {"no internet", api("No internet connection", std::nullopt), SyncErrorKind::offline},
        {"timed out", api("Request timed out", std::nullopt), SyncErrorKind::retriable},
        {"no token", api("No token provided!", 400), SyncErrorKind::auth},
        {"bad token", api("Provided token is not correct!", 400), SyncErrorKind::auth},
        {"inactive device", api("Device is not active!", 400), SyncErrorKind::auth},
        {"other 400", api("Invalid body", 400), SyncErrorKind::rejected},
        {"credential text on 404", api("Device is not active!", 404), SyncErrorKind::rejected},
        {"401", api("x", 401), SyncErrorKind::auth},
        {"403", api("x", 403), SyncErrorKind::auth},
        {"408", api("x", 408), SyncErrorKind::rejected},
        {"429", api("RATE_LIMIT_EXCEEDED", 429), SyncErrorKind::rejected},
        {"500", api("x", 500), SyncErrorKind::retriable},
        {"503", api("x", 503), SyncErrorKind::retriable},
        {"foreign exception", std::make_exception_ptr(std::runtime_error("boom")), SyncErrorKind::retriable},
        {"non-exception", std::make_exception_ptr(42), SyncErrorKind::retriable},
    };
    for (const auto &c : cases) EXPECT_EQ(classifySyncError(c.error), c.kind) << c.name;
}

class SilentApiCallTest : public test::AppTest {
protected:
    // The fixture's address is in place before a test body makes its first call.
    void SetUp() override {
        AppTest::SetUp();
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(_http.baseUrl()));
    }
    void TearDown() override {
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        AppTest::TearDown();
    }
    test::HttpFixture _http;
    QByteArray _savedBase;
};

TEST_F(SilentApiCallTest, GetInAnyCaseDropsTheBodyAndOtherMethodsSendAnObject) {
    // Replies are registered before the calls that need them.
    _http.reply("GET", "/v1/timer/stats", 200, R"({"ok":true})");
    _http.reply("POST", "/v1/timer/sync", 200, R"({"ok":true})");
    // The lower-case method goes out as GET, and the object passed along is dropped.
    auto reply = await(silentApiCall(QStringLiteral("/v1/timer/stats"), QStringLiteral("get"), Json{{"a", 1}}));
    EXPECT_EQ(reply.value("ok", false), true);
    await(silentApiCall(QStringLiteral("/v1/timer/sync"), QStringLiteral("POST")));
    const auto requests = _http.requests();
    // An assertion that stops the test, since the lines below index both requests.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].body, "");
    EXPECT_EQ(requests[1].method, "POST");
    // A POST without a body still sends an empty object, not an empty text.
    EXPECT_EQ(requests[1].body, "{}");
}

TEST_F(SilentApiCallTest, ErrorsReachTheCallerWithTheirStatus) {
    _http.reply("POST", "/v1/timer/sync", 429, R"({"message":"RATE_LIMIT_EXCEEDED"})");
    try {
        await(silentApiCall(QStringLiteral("/v1/timer/sync"), QStringLiteral("POST"), Json{{"x", 1}}));
        FAIL() << "call succeeded";
    } catch (const ApiException &e) {
        EXPECT_EQ(e.status(), 429);
        // The caught exception can be sorted directly, without an exception_ptr; its 429 makes it
        // rejected.
        EXPECT_EQ(classifySyncError(e), SyncErrorKind::rejected);
    }
}

}  // namespace
}  // namespace quillory
