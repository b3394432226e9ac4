/*
 * Drives ConnectionProvider with a scripted reachability check, so a test decides what each check
 * answers and counts how many were made. Answers reach the provider through startMonitoring,
 * checkNow or tick, and the tests watch the changed signal, the appended callbacks and the check
 * count. An IdleGate and the visibility of a window decide whether polling goes on. The last test
 * leaves the provider aside and asks ConnectionService::isOnline against a local HTTP server.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <stdexcept>

#include "app_context.h"
#include "providers/connection.provider.h"
#include "services/connection.service.h"
#include "support/app_test.h"
#include "support/http_fixture.h"
#include "utils/idle_gate.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

class ConnectionProviderTest : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        _provider = std::make_unique<ConnectionProvider>();
        _provider->setIdleGate(&_gate);
        // The check takes answers from the front of _results and repeats the last one when the
        // list is empty. With {false, true} a third check answers true again.
        _provider->setReachabilityCheck([this]() -> QCoro::Task<bool> {
            // Counted before any wait, so a check that is still running is already included.
            ++_checks;
            if (_slow) {
                QTimer t;
                t.setSingleShot(true);
                t.start(50ms);
                co_await t;
            }
            if (_results.empty()) co_return _lastResult;
            _lastResult = _results.front();
            _results.pop_front();
            co_return _lastResult;
        });
    }
    void TearDown() override {
        // The provider goes first, while the gate it points to and the members its check captures
        // are still alive.
        _provider.reset();
        AppTest::TearDown();
    }

    AppContext _context;
    IdleGate _gate{10s};  // stays open unless a test closes it
    std::unique_ptr<ConnectionProvider> _provider;
    std::deque<bool> _results;
    bool _lastResult = true;
    bool _slow = false;
    int _checks = 0;
};

TEST_F(ConnectionProviderTest, ReachableAtStartNotifiesNothing) {
    QSignalSpy changed(_provider.get(), &ConnectionProvider::changed);
    int ran = 0;
    _provider->appendOnOnline(QStringLiteral("test"), [&] { ++ran; });
    _provider->startMonitoring();
    ASSERT_TRUE(waitUntil([&] { return _checks == 1; }));
    // _checks rises at the start of the check, before its answer is handled, so one more turn of
    // the loop lets a wrong notification show.
    QCoreApplication::processEvents();
    EXPECT_TRUE(_provider->isOnline());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(ran, 0);
}

TEST_F(ConnectionProviderTest, ReconnectRunsEachCallbackOnceInOrder) {
    // Spent in order: false by the check that startMonitoring makes, then one true for each
    // checkNow below.
    _results = {false, true, true};
    QSignalSpy changed(_provider.get(), &ConnectionProvider::changed);
    std::vector<int> order;
    _provider->appendOnOnline(QStringLiteral("one"), [&] { order.push_back(1); });
    // This callback both appends to the list being run and throws. The expected {1, 2, 3} shows
    // that neither keeps "three" from running and that "four" stays out of this pass.
    _provider->appendOnOnline(QStringLiteral("two"), [&] {
        order.push_back(2);
        // Appended during the pass: runs at the next reconnection only.
        _provider->appendOnOnline(QStringLiteral("four"), [&] { order.push_back(4); });
        throw std::runtime_error("boom");
    });
    _provider->appendOnOnline(QStringLiteral("three"), [&] { order.push_back(3); });

    _provider->startMonitoring();
    ASSERT_TRUE(waitUntil([&] { return !_provider->isOnline(); }));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(order.empty());

    await(_provider->checkNow());
    EXPECT_TRUE(_provider->isOnline());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    await(_provider->checkNow());  // still online: nothing runs again
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(ConnectionProviderTest, ConcurrentChecksSendOneRequest) {
    // Keeps the first check suspended for 50 ms, so the second checkNow finds it in flight and
    // joins it.
    _slow = true;
    auto first = _provider->checkNow();
    auto second = _provider->checkNow();
    // Awaited in reverse order: both tasks must finish although only one check ran.
    await(std::move(second));
    await(std::move(first));
    EXPECT_EQ(_checks, 1);
    // Joining lasts only as long as the check does; a call after it ended checks again.
    await(_provider->checkNow());
    EXPECT_EQ(_checks, 2);
}

TEST_F(ConnectionProviderTest, TicksFollowTheGateAndTheOnlineCadence) {
    // Online and active: every third tick checks.
    for (int i = 0; i < 6; ++i) _provider->tick();
    QCoreApplication::processEvents();
    EXPECT_EQ(_checks, 2);

    // Offline: every tick checks.
    _provider->setOnline(false);
    // With an empty _results this keeps the answers at false. A true answer would put the provider
    // back online, where two of three ticks are skipped.
    _lastResult = false;
    _checks = 0;
    for (int i = 0; i < 3; ++i) {
        _provider->tick();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(_checks, 3);

    // Idle: ticks pass without checks; the next input checks at once.
    IdleGate quickGate(20ms);
    _provider->setIdleGate(&quickGate);
    _provider->startMonitoring();
    quickGate.poke();
    ASSERT_TRUE(waitUntil([&] { return !quickGate.active(); }));
    QCoreApplication::processEvents();
    // Cleared only after the gate has closed, since startMonitoring may have checked while it was
    // open.
    _checks = 0;
    for (int i = 0; i < 6; ++i) _provider->tick();
    QCoreApplication::processEvents();
    EXPECT_EQ(_checks, 0);
    quickGate.poke();
    QCoreApplication::processEvents();
    EXPECT_EQ(_checks, 1);
    // quickGate dies at the end of this test but the provider lives until TearDown, so it must be
    // given the longer-lived gate again.
    _provider->setIdleGate(&_gate);
}

TEST_F(ConnectionProviderTest, HiddenWindowStopsPollingAndShowingChecksAtOnce) {
    QWidget window;
    window.show();
    _provider->setPollInterval(20ms);
    _provider->startMonitoring();
    ASSERT_TRUE(waitUntil([&] { return _checks >= 1; }));
    EXPECT_TRUE(_provider->isPolling());

    window.hide();
    ASSERT_TRUE(waitUntil([&] { return !_provider->isPolling(); }));
    _results = {false};  // would be every tick while offline
    _provider->setOnline(false);
    const int before = _checks;
    QTimer idle;
    idle.setSingleShot(true);
    // 150 ms spans seven intervals of 20 ms, so polling that went on behind the hidden window
    // would raise the count.
    idle.start(150ms);
    waitUntil([&] { return !idle.isActive(); });
    EXPECT_EQ(_checks, before);

    window.show();
    ASSERT_TRUE(waitUntil([&] { return _checks > before; }, 100ms));
    EXPECT_TRUE(_provider->isPolling());
}

TEST_F(ConnectionProviderTest, ReachabilityIsExactlyStatus200) {
    test::HttpFixture http;
    qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(http.baseUrl()));
    QNetworkAccessManager network;
    // 204 is a success code too, yet counts as unreachable: the status is compared with 200 alone.
    const std::pair<int, bool> cases[] = {{200, true}, {204, false}, {503, false}, {404, false}};
    for (const auto &[status, reachable] : cases) {
        http.clear();
        http.reply("GET", "/", status, "{}");
        EXPECT_EQ(await(ConnectionService::isOnline(preferences(), network)), reachable) << status;
    }
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // Listening and closing again yields a port that was free a moment ago, so the connection is
    // refused at once instead of timing out.
    const quint16 port = probe.serverPort();
    probe.close();
    qputenv("QUILLORY_API_BASE_URL", QStringLiteral("http://127.0.0.1:%1").arg(port).toUtf8());
    EXPECT_FALSE(await(ConnectionService::isOnline(preferences(), network)));
    qunsetenv("QUILLORY_API_BASE_URL");
}

}  // namespace
}  // namespace quillory
