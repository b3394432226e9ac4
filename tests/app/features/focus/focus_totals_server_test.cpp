#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/productivity/focus/focus.provider.h"
#include "focus_test_support.h"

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
    void TearDown() override {
        provider.reset();
        AppServerTest::TearDown();
    }
    FocusProvider &make() {
        provider = std::make_unique<FocusProvider>(_env.context());
        test::await(provider->initialize());
        test::await(provider->syncNow());
        return *provider;
    }
    void waitForTotals() {
        const QDeadlineTimer deadline(30'000);
        while (provider->todoTotalsPending() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    std::unique_ptr<FocusProvider> provider;
};

TEST_F(FocusTotalsServerTest, TodoTotalsComeBackAfterAPassWithTodoSessionsWithoutCountingTwice) {
    FocusProvider &p = make();
    const FocusTimer t = *test::await(p.createTimer(QStringLiteral("Study")));
    ASSERT_TRUE(test::await(p.focusTask(t.timerUgid, QStringLiteral("todo-0001"))));
    _env.clock().advance(600'000);
    test::await(p.stop(t.timerUgid));
    EXPECT_EQ(p.todoFocusSeconds(QStringLiteral("todo-0001")), 600);  // queued

    test::await(p.syncNow(true));
    EXPECT_TRUE(p.pendingSessions().isEmpty());
    EXPECT_EQ(p.todoFocusSeconds(QStringLiteral("todo-0001")), 600);  // sent, not read back yet
    ASSERT_TRUE(p.todoTotalsPending());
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
    EXPECT_EQ(offline.focusSeconds, served.focusSeconds + p.pendingSessions().value(0).elapsedSeconds);
}

}  // namespace
