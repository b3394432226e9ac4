/*
 * Runs the focus controller against an in-process server and checks that focus time is counted
 * once while sessions move from the local queue to the server. Each test builds the controller
 * through `make`, moves the environment's clock by hand, and lets sessions leave the queue with
 * `syncNow`. Figures are then compared at the points where double counting or loss could occur:
 * queued, sent but not read back, read back, after a restart and after a history clear. The last
 * test holds a server answer in a proxy to force a late arrival.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/features/focus/focus_provider_access.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "focus_test_support.h"
#include "support/manual_clock.h"
#include "support/step_proxy.h"

using namespace quillory;

namespace {

// Todo totals and statistics of the controller against the in-process
// stand-in, over the real transport.
class FocusTotalsServerTest : public test::AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
    }
    // The controller is built from the environment's clock, preferences and other pieces, so it
    // has to go before the base class takes the environment down.
    void TearDown() override {
        provider.reset();
        AppServerTest::TearDown();
    }
    // Returns only after loading and a first sync have finished, so tests start from a settled
    // state. The reference is valid until `provider` is reset or replaced.
    FocusProvider &make() {
        provider = std::make_unique<FocusProvider>(
            FocusProvider::Pieces{_env.context().clock(), _env.context().preferences(), _env.context().sessionCleanup(),
                                  _env.context().notices()});
        test::await(provider->initialize());
        test::await(provider->syncNow());
        return *provider;
    }
    void waitForTotals() {
        // `QDeadlineTimer` runs on real time and not on the clock the tests advance. Running out
        // of time is not reported here; the caller's next check shows it.
        const QDeadlineTimer deadline(30'000);
        while (FocusProviderTestAccess::todoTotalsPending(*provider) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    std::unique_ptr<FocusProvider> provider;
};

TEST_F(FocusTotalsServerTest, TodoTotalsComeBackAfterAPassWithTodoSessionsWithoutCountingTwice) {
    FocusProvider &p = make();
    const FocusTimer t = *test::await(p.createTimer(QStringLiteral("Study")));
    ASSERT_TRUE(test::await(p.focusTask(t.timerUgid, QStringLiteral("todo-0001"))));
    // 600'000 ms are the 600 seconds expected at each of the following steps.
    _env.clock().advance(600'000);
    test::await(p.stop(t.timerUgid));
    EXPECT_EQ(p.todoFocusSeconds(QStringLiteral("todo-0001")), 600);  // queued

    test::await(p.syncNow(true));
    EXPECT_TRUE(p.pendingSessions().isEmpty());
    EXPECT_EQ(p.todoFocusSeconds(QStringLiteral("todo-0001")), 600);  // sent, not read back yet
    // Without a pending fetch `waitForTotals` would return at once, and the check after it would
    // only look at the old local figure.
    ASSERT_TRUE(FocusProviderTestAccess::todoTotalsPending(p));
    // The fetch waits for this delay on the manual clock, so it comes due only when the test moves
    // the time. Adding the local 600 to the server's 600 would then show as 1200.
    _env.clock().advance(FocusProvider::kTotalsDelayMs);
    waitForTotals();
    EXPECT_EQ(p.todoFocusSeconds(QStringLiteral("todo-0001")), 600);  // the server's figure alone

    // A history clear drops the time; the fresh totals keep it dropped.
    ASSERT_TRUE(test::await(p.clearHistory()));
    _env.clock().advance(1);
    waitForTotals();
    EXPECT_EQ(p.todoFocusSeconds(QStringLiteral("todo-0001")), 0);
}

TEST_F(FocusTotalsServerTest, StatsAddQueuedSessionsToTheServersAndToTheCachedCopy) {
    FocusProvider &p = make();
    const FocusTimer t = *test::await(p.createTimer(QStringLiteral("Study")));
    test::await(p.start(t.timerUgid));
    // The default focus phase lasts 1500 seconds, so this goes 100 ms past its end. The session
    // counts as a completed pomodoro with 1500 seconds, without the extra time.
    _env.clock().advance(1'500'100);
    test::await(p.syncNow(true));
    const QString day = localDateOfMs(_env.clock().nowMs());
    const FocusStats served = test::await(p.loadStats(day, day));
    EXPECT_EQ(served.focusSeconds, 1500);
    EXPECT_EQ(served.completedPomodoros, 1);

    // Without asking: the cached figures and the session still queued.
    FocusStatsQuery cached;
    cached.refresh = false;
    test::await(p.stop(t.timerUgid));
    const FocusStats offline = test::await(p.loadStats(day, day, cached));
    // `value(0)` gives a default-built session if the queue is empty, where indexing would not be
    // allowed.
    EXPECT_EQ(offline.focusSeconds, served.focusSeconds + p.pendingSessions().value(0).elapsedSeconds);
}

// A session that leaves the queue for the server stays in the figures read
// before it went, once, for the whole week and for its timer, and after a
// restart.
TEST_F(FocusTotalsServerTest, ASessionTheServerTookStaysOnceInTheStatisticsReadBefore) {
    FocusProvider &p = make();
    const FocusTimer t = *test::await(p.createTimer(QStringLiteral("Study")));
    const QString day = localDateOfMs(_env.clock().nowMs());
    FocusStatsQuery cached, ofTimer, ofTimerCached;
    cached.refresh = false;
    ofTimer.timerUgid = ofTimerCached.timerUgid = t.timerUgid;
    ofTimerCached.refresh = false;
    // These two reads happen before there is any session, so the cached figures for the day and
    // for the timer are both 0. Whatever the cached reads show later must have been added when the
    // session left the queue.
    EXPECT_EQ(test::await(p.loadStats(day, day)).focusSeconds, 0);
    EXPECT_EQ(test::await(p.loadStats(day, day, ofTimer)).focusSeconds, 0);

    test::await(p.start(t.timerUgid));
    _env.clock().advance(600'000);
    test::await(p.stop(t.timerUgid));
    ASSERT_EQ(p.pendingSessions().size(), 1);
    // Taken now because the sync below empties the queue.
    const qint64 seconds = p.pendingSessions()[0].elapsedSeconds;
    ASSERT_GT(seconds, 0);
    test::await(p.syncNow(true));
    ASSERT_TRUE(p.pendingSessions().isEmpty());

    EXPECT_EQ(test::await(p.loadStats(day, day, cached)).focusSeconds, seconds);
    EXPECT_EQ(test::await(p.loadStats(day, day, ofTimerCached)).focusSeconds, seconds);
    test::await(p.flushSaves());
    // `make` would build the new controller before the pointer lets go of the old one, so the old
    // one is ended first, after its saves have been flushed.
    provider.reset();
    FocusProvider &again = make();
    // The cached read has to come before the refreshed one, which asks the server and would hide a
    // figure lost in the restart.
    EXPECT_EQ(test::await(again.loadStats(day, day, cached)).focusSeconds, seconds);
    EXPECT_EQ(test::await(again.loadStats(day, day)).focusSeconds, seconds) << "the server counts it once too";
}

TEST_F(FocusTotalsServerTest, AStatsAnswerArrivingAfterAHistoryClearIsDropped) {
    FocusProvider &p = make();
    const FocusTimer t = *test::await(p.createTimer(QStringLiteral("Study")));
    test::await(p.start(t.timerUgid));
    _env.clock().advance(1'500'100);
    test::await(p.stop(t.timerUgid));
    test::await(p.syncNow(true));
    ASSERT_TRUE(p.pendingSessions().isEmpty());
    const QString day = localDateOfMs(_env.clock().nowMs());

    // The statistics answer is held on its way back while the history is cleared.
    std::atomic<bool> held{false}, release{false};
    test::StepProxy proxy(server->port());
    proxy.setGate([&](test::StepProxy::Stage stage, const std::string &, const std::string &path) {
        // The prefix match accepts a query string after the path. Once `release` is set, later
        // statistics answers pass without being held.
        if (stage == test::StepProxy::Stage::Answered && path.rfind("/v1/timer/stats", 0) == 0 && !release) {
            held = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    });
    // Set only now, so that the setup and the first syncs above reach the server directly.
    qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(proxy.baseUrl()));
    bool done = false;
    FocusStats late;
    // The captures live in the lambda object and not in the coroutine, so `ask` must stay alive
    // until the task has finished.
    auto ask = [&]() -> QCoro::Task<void> {
        late = co_await p.loadStats(day, day);
        done = true;
    };
    auto asking = ask();
    // The clear must start only once the server has answered; otherwise the answer could already
    // reflect the cleared history and the test would prove nothing.
    ASSERT_TRUE(test::waitUntil([&] { return held.load(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(test::await(p.clearHistory()));
    release = true;
    ASSERT_TRUE(test::waitUntil([&] { return done; }, std::chrono::seconds(30)));
    // The held answer was made while the server still had the session, so a 0 here means the
    // controller discarded it.
    EXPECT_EQ(late.focusSeconds, 0);
    EXPECT_EQ(late.completedPomodoros, 0);
    test::await(p.flushSaves());
    // Nothing of it was kept: the next read shows the cleared history too.
    FocusStatsQuery cached;
    cached.refresh = false;
    EXPECT_EQ(test::await(p.loadStats(day, day, cached)).focusSeconds, 0);
    EXPECT_EQ(test::await(p.loadStats(day, day)).focusSeconds, 0);
    test::settleStartedWork();
}

}  // namespace
