/*
 * Runs the version check against a local HTTP fixture and a test database, recording each info
 * notice it emits with its display time and clock offset. A test seeds a stored version or leaves
 * it out, serves a reply, runs the check, then compares the stored version with the recorded
 * notices. The pause between messages is driven from the test's clock, so its length is checked to
 * the millisecond. The fixture changes process-wide state, the API address variable and the token,
 * so tear-down has to put the address back and drop the token.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "app/services/database_fixture.h"
#include "app_context.h"
#include "features/home/version_check.service.h"
#include "services/api.service.h"
#include "services/notices.h"
#include "support/http_fixture.h"
#include "support/manual_clock.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;
using test::await;

struct Shown {
    QString text;
    qint64 durationMs;
    qint64 atMs;  // on the test's clock, from the start of the check
};

class VersionCheckTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(_http.baseUrl()));
        ApiService::setToken(QStringLiteral("tok"));
        // The pauses between messages pass only when the test moves the clock.
        clock().setAutoAdvance(false);
        // Taken before the check starts, so a notice emitted without any clock movement is
        // recorded at offset 0.
        _start = clock().nowMs();
        QObject::connect(&context().notices(), &Notices::info,
                         [this](const QString &text, std::chrono::milliseconds d, Notices::Kind) {
                             _shown.push_back({text, d.count(), clock().nowMs() - _start});
                         });
        _window.resize(400, 300);
        _window.show();
    }
    void TearDown() override {
        ApiService::setToken(std::nullopt);
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        DatabaseTest::TearDown();
    }
    void serve(const std::string &body, int status = 200) { _http.reply("GET", "/v1/version", status, body); }
    // Empty when no version has been saved, which differs from a saved text.
    std::optional<QString> stored() { return await(caches().getAppVersion()); }
    // The check with the test context's seams.
    QCoro::Task<void> check(const QObject *owner) {
        AppContext &app = context();
        return VersionCheckService::checkVersion(app.api(), app.sharedDatabase(), app.clock(), app.notices(), owner);
    }

    test::HttpFixture _http;
    QWidget _window;
    QByteArray _savedBase;
    std::vector<Shown> _shown;
    qint64 _start = 0;
};

// With nothing stored there is no older version to compare with, so three usable messages stay
// silent. The numeric 12 is stored as the text "12".
TEST_F(VersionCheckTest, FirstCheckOnlyRecordsTheVersion) {
    serve(R"({"version":12,"messages":[{"message":"a"},{"message":"b"},{"message":"c"}]})");
    await(check(&_window));
    EXPECT_EQ(stored(), QStringLiteral("12"));
    EXPECT_TRUE(_shown.empty());
}

// Of the five entries only A and C are usable: one object lacks "message", "B" is a bare string
// and one message is null. Skipped entries add no pause, so C follows A by 4500 ms.
TEST_F(VersionCheckTest, NewVersionShowsEachUsableMessageOnceSpacedApart) {
    await(caches().saveAppVersion(QStringLiteral("12")));
    serve(R"({"version":"13","messages":[{"message":"A"},{"other":1},"B",{"message":null},{"message":"C"}]})");
    bool done = false;
    // The closure is a named local because the coroutine reaches its captures through it after
    // resuming; a temporary closure would already be gone.
    auto run = [&]() -> QCoro::Task<void> {
        co_await check(&_window);
        done = true;
    };
    auto task = run();
    ASSERT_TRUE(test::waitUntil([&] { return _shown.size() == 1; }));
    // The new version is already stored while the second message is still waiting.
    EXPECT_EQ(stored(), QStringLiteral("13"));
    clock().advance(4499);
    EXPECT_EQ(_shown.size(), 1u);
    clock().advance(1);
    // The clock stands still here, so reaching the end also shows that no pause follows the last
    // message.
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    ASSERT_EQ(_shown.size(), 2u);
    EXPECT_EQ(_shown[0].text, QStringLiteral("A"));
    EXPECT_EQ(_shown[0].durationMs, 4000);
    EXPECT_EQ(_shown[0].atMs, 0);
    EXPECT_EQ(_shown[1].text, QStringLiteral("C"));
    EXPECT_EQ(_shown[1].durationMs, 4000);
    EXPECT_EQ(_shown[1].atMs, 4500);

    // Seen once: the same version again shows nothing.
    _shown.clear();
    await(check(&_window));
    EXPECT_TRUE(_shown.empty());
}

TEST_F(VersionCheckTest, RepliesThatChangeNothing) {
    struct Case {
        const char *name;
        const char *body;
        int status;
    } cases[] = {
        {"numeric equals stored text", R"({"version":13,"messages":[{"message":"A"}]})", 200},
        {"no version", R"({"messages":[{"message":"A"}]})", 200},
        {"null version", R"({"version":null,"messages":[{"message":"A"}]})", 200},
        {"server error", R"({"error":"down"})", 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Stored anew for each row, so one case cannot affect the next.
        await(caches().saveAppVersion(QStringLiteral("13")));
        _http.clear();
        serve(c.body, c.status);
        await(check(&_window));
        EXPECT_EQ(stored(), QStringLiteral("13"));
        EXPECT_TRUE(_shown.empty());
    }
}

TEST_F(VersionCheckTest, ClosedScreenStillSavesButShowsNothing) {
    await(caches().saveAppVersion(QStringLiteral("1")));
    serve(R"({"version":"2","messages":[{"message":"A"}]})");
    auto *screen = new QWidget(&_window);
    // The check is already under way when its owner is deleted. The owner's life decides whether
    // messages appear, not whether the version is saved.
    auto task = check(screen);
    delete screen;
    await(std::move(task));
    EXPECT_EQ(stored(), QStringLiteral("2"));
    EXPECT_TRUE(_shown.empty());
}

TEST_F(VersionCheckTest, OfflineStoresNothingSoALaterCheckCompares) {
    // Port 1 on the loopback address normally has no listener, so the request fails without
    // leaving the machine.
    qputenv("QUILLORY_API_BASE_URL", "http://127.0.0.1:1");
    await(check(&_window));
    EXPECT_EQ(stored(), std::nullopt);
}

}  // namespace
}  // namespace quillory
