// The goal's live figures follow the timers: a phase that starts, pauses or
// arrives while the clock stands still tells the goal's views at once, so
// the island and the home chip never show a stale 0:00 beside a running
// timer.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/goal/daily_goal.service.h"
#include "features/goal/goal_module.h"
#include "seed.h"
#include "support/manual_clock.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

class GoalFiguresTest : public AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        qserver::applySeed(server->services(), {{"accounts", {{{"email", "grace@example.org"}}}}});
        useSessionOf("grace@example.org");
    }
};

TEST_F(GoalFiguresTest, APhaseThatStartsOrPausesWhileTheClockStandsStillTellsTheGoalsViews) {
    FocusProvider &focus = _env.context().focusProvider();
    await(focus.initialize());
    DailyGoalService &goals = _env.context().goal().dailyGoalService();
    await(goals.load());
    const auto timer = await(focus.createTimer(QStringLiteral("Reading")));
    ASSERT_TRUE(timer);
    settleStartedWork();
    QSignalSpy told(&goals, &DailyGoalService::changed);
    const struct {
        const char *step;
        std::function<QCoro::Task<void>()> run;
    } steps[] = {
        {"start", [&] { return focus.start(timer->timerUgid); }},
        {"pause", [&] { return focus.pause(timer->timerUgid); }},
        {"resume", [&] { return focus.resume(timer->timerUgid); }},
    };
    for (const auto &s : steps) {
        told.clear();
        await(s.run());
        settleStartedWork();
        EXPECT_GE(told.count(), 1) << s.step;
    }
    // The clock itself moving is the ticker's to tell; nothing else changed.
    told.clear();
    focus.attachTicker(this);
    _env.clock().advance(1000);
    settleStartedWork();
    focus.detachTicker(this);
    EXPECT_EQ(told.count(), 0) << "a tick alone is not a change of the goal";
}

}  // namespace
}  // namespace quillory::test
