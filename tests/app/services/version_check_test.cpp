/*
 * Checks when a new app version leads to messages on screen. checkVersion fetches the version from
 * the server, compares it as text with the stored one, saves it and shows the messages if an older
 * version was stored before. The fixture replaces both the pause and the toast display, so the
 * test records what would be shown and after how much waiting without spending that time. Stored
 * version, scripted reply and recorded toasts together describe each case.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QWidget>

#include "app/services/database_fixture.h"
#include "services/api.service.h"
#include "services/toast.service.h"
#include "services/version_check.service.h"
#include "support/http_fixture.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;
using test::await;

struct Shown {
    QString text;
    qint64 durationMs;
    qint64 pausedBeforeMs;  // total pause requested before this toast
};

class VersionCheckTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(_http.baseUrl()));
        ApiService::setToken(QStringLiteral("tok"));
        // Adds up the requested pauses instead of waiting them out. The zero sleep still suspends
        // the coroutine and returns to the event loop, as a real pause would.
        VersionCheckService::setSleeper([this](std::chrono::milliseconds d) -> QCoro::Task<void> {
            _paused += d.count();
            co_await QCoro::sleepFor(0ms);
        });
        // Notes the pause total at the moment of showing, which places each toast on an imagined
        // timeline.
        VersionCheckService::setToastSink([this](QWidget *, const QString &text, std::chrono::milliseconds d) {
            _shown.push_back({text, d.count(), _paused});
        });
        _window.resize(400, 300);
        _window.show();
    }
    void TearDown() override {
        // Both replacements capture this fixture and are held by the service, so they must be
        // dropped before the fixture is destroyed.
        VersionCheckService::setSleeper({});
        VersionCheckService::setToastSink({});
        ToastService::hideCurrentToast();
        ApiService::setToken(std::nullopt);
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        DatabaseTest::TearDown();
    }
    void serve(const std::string &body, int status = 200) { _http.reply("GET", "/v1/version", status, body); }
    std::optional<QString> stored() { return await(caches().getAppVersion()); }

    test::HttpFixture _http;
    QWidget _window;
    QByteArray _savedBase;
    std::vector<Shown> _shown;
    qint64 _paused = 0;
};

// With no stored version there is nothing to compare with, so a first start stays quiet even
// though messages are offered. The number 12 is stored as the text "12".
TEST_F(VersionCheckTest, FirstCheckOnlyRecordsTheVersion) {
    serve(R"({"version":12,"messages":[{"message":"a"},{"message":"b"},{"message":"c"}]})");
    await(VersionCheckService::checkVersion(&_window));
    EXPECT_EQ(stored(), QStringLiteral("12"));
    EXPECT_TRUE(_shown.empty());
}

TEST_F(VersionCheckTest, NewVersionShowsEachUsableMessageOnceSpacedApart) {
    await(caches().saveAppVersion(QStringLiteral("12")));
    // Only objects with a text message are usable. The object without one, the bare string "B" and
    // the null are skipped, which leaves A and C.
    serve(R"({"version":"13","messages":[{"message":"A"},{"other":1},"B",{"message":null},{"message":"C"}]})");
    await(VersionCheckService::checkVersion(&_window));
    EXPECT_EQ(stored(), QStringLiteral("13"));
    ASSERT_EQ(_shown.size(), 2u);
    EXPECT_EQ(_shown[0].text, QStringLiteral("A"));
    EXPECT_EQ(_shown[0].durationMs, 4000);
    EXPECT_EQ(_shown[0].pausedBeforeMs, 0);
    EXPECT_EQ(_shown[1].text, QStringLiteral("C"));
    EXPECT_EQ(_shown[1].durationMs, 4000);
    // The second toast waits for the 4000 ms of the first plus 500 ms. Skipped entries add no
    // pause, otherwise the total would be higher.
    EXPECT_EQ(_shown[1].pausedBeforeMs, 4500);

    // Seen once: the same version again shows nothing.
    _shown.clear();
    // The server still answers with 13, but 13 is now the stored version, so its messages count as
    // seen.
    await(VersionCheckService::checkVersion(&_window));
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
        // Stored anew for each row, so a row that wrongly changed the version could not affect the
        // next one.
        await(caches().saveAppVersion(QStringLiteral("13")));
        _http.clear();
        serve(c.body, c.status);
        await(VersionCheckService::checkVersion(&_window));
        EXPECT_EQ(stored(), QStringLiteral("13"));
        EXPECT_TRUE(_shown.empty());
    }
}

TEST_F(VersionCheckTest, ClosedScreenStillSavesButShowsNothing) {
    await(caches().saveAppVersion(QStringLiteral("1")));
    serve(R"({"version":"2","messages":[{"message":"A"}]})");
    auto *screen = new QWidget(&_window);
    auto task = VersionCheckService::checkVersion(screen);
    // The check has already started and is waiting for its result when its widget goes away. It
    // must notice this before showing anything, yet still save the version.
    delete screen;
    await(std::move(task));
    EXPECT_EQ(stored(), QStringLiteral("2"));
    EXPECT_TRUE(_shown.empty());
}

TEST_F(VersionCheckTest, OfflineStoresNothingSoALaterCheckCompares) {
    // Nothing is expected to listen on this port, so the request fails. The check has to end
    // without throwing and must not store a placeholder, which would later pass for a known
    // version.
    qputenv("QUILLORY_API_BASE_URL", "http://127.0.0.1:1");
    await(VersionCheckService::checkVersion(&_window));
    EXPECT_EQ(stored(), std::nullopt);
}

}  // namespace
}  // namespace quillory
