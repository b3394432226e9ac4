/*
 * Runs the sync loop against a scripted pass and a clock moved by hand, so debounce, back-off and
 * retries are checked to the millisecond without waiting. A pass reports an outcome, and that
 * outcome decides whether the loop ends, runs again or backs off; requests made meanwhile merge
 * into one re-run. The first tests use the default settings. The later ones repeat the rules with
 * the settings of three owners, whose differences stand in one table.
 */
#include "features/common/sync_runner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <deque>

#include "features/goal/daily_goal.service.h"
#include "features/todo/todo.provider.h"
#include "support/manual_clock.h"

using namespace quillory;
using quillory::test::ManualClock;

namespace {

// A pass whose outcomes the test queues, and which can be held open to model
// a slow server round trip.
struct ScriptedPass {
    // Taken from the front, one for each pass. An empty queue means ok, so a test queues just the
    // outcomes it cares about.
    std::deque<SyncOutcome> outcomes;
    int calls = 0;
    bool hold = false;
    std::optional<QPromise<void>> gate;

    // The function captures this object by pointer, so the object must stay in place for as long
    // as the runner can start a pass.
    SyncRunner::Pass fn() {
        return [this]() -> QCoro::Task<SyncOutcome> {
            // Counted on entry, before the hold, so a pass that is still open is included.
            ++calls;
            if (hold) {
                // A finished promise cannot be used again, so each held pass gets a new one.
                gate.emplace();
                gate->start();
                co_await gate->future();
            }
            if (outcomes.empty()) co_return SyncOutcome::ok;
            // Read after the hold, so a held pass reports what is queued when it is let go.
            const SyncOutcome o = outcomes.front();
            outcomes.pop_front();
            co_return o;
        };
    }
    void release() {
        // Cleared first, so that a re-run started by the event processing below goes straight
        // through.
        hold = false;
        if (gate) {
            // Finished before it is destroyed, because a QPromise destroyed unfinished cancels its
            // future.
            gate->finish();
            gate.reset();
        }
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
};

// Coroutines that wait on a future resume through the event loop, and one resumption can queue the
// next, hence several rounds.
void spin() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

class SyncRunnerTest : public ::testing::Test {
protected:
    // The runner uses the clock and the pass, so both are declared first: built before it and
    // destroyed after it.
    ManualClock clock;
    ScriptedPass pass;
    SyncRunner runner{pass.fn(), clock};
};

}  // namespace

TEST_F(SyncRunnerTest, ScheduleDebouncesToOnePassAfterTheLastCall) {
    runner.schedule();
    clock.advance(500);
    runner.schedule();
    clock.advance(500);
    runner.schedule();
    // The calls come at 0, 500 and 1000 ms, so the pass is due at 1000 + 1500 = 2500; this stops
    // at 2499.
    clock.advance(1499);
    EXPECT_EQ(pass.calls, 0);
    clock.advance(1);
    EXPECT_EQ(pass.calls, 1);
    clock.advance(10'000);
    EXPECT_EQ(pass.calls, 1);
}

TEST_F(SyncRunnerTest, TriggerDuringAPassJoinsItAndCausesOneRerun) {
    pass.hold = true;
    QFuture<void> first = runner.trigger();
    spin();
    EXPECT_EQ(pass.calls, 1);
    QFuture<void> joined = runner.trigger();
    runner.trigger();
    // With the default settings both futures cover the re-run as well, so neither may end while
    // the first pass is open.
    EXPECT_FALSE(first.isFinished());
    EXPECT_FALSE(joined.isFinished());
    pass.release();
    spin();
    EXPECT_EQ(pass.calls, 2);  // one re-run for both requests
    EXPECT_TRUE(first.isFinished());
    EXPECT_TRUE(joined.isFinished());
    EXPECT_FALSE(runner.isRunning());
}

TEST_F(SyncRunnerTest, MoreRunsAgainWithoutAsking) {
    // The outcome more starts the next pass without a back-off, so one trigger works through all
    // three entries.
    pass.outcomes = {SyncOutcome::more, SyncOutcome::more, SyncOutcome::ok};
    runner.trigger();
    spin();
    EXPECT_EQ(pass.calls, 3);
}

TEST_F(SyncRunnerTest, RetriableFailuresBackOffTwoFourEightSixteenThenThirty) {
    // The window doubles with each failure, 2000 * 2^(n-1), up to a cap: the fifth would be 32000
    // and becomes 30000.
    const qint64 expected[] = {2000, 4000, 8000, 16000, 30000, 30000};
    for (qint64 window : expected) {
        pass.outcomes = {SyncOutcome::retriable};
        // Forced because the clock stands still: a plain trigger inside the window would just arm
        // a retry.
        runner.trigger(true);
        spin();
        EXPECT_EQ(runner.backoffUntil() - clock.nowMs(), window);
    }
    EXPECT_EQ(runner.failures(), 6);
    EXPECT_EQ(runner.backoffFor(0), 0);
    EXPECT_EQ(runner.backoffFor(40), 30000);
}

TEST_F(SyncRunnerTest, RejectedWaitsThirtySecondsAndArmsNoRetry) {
    pass.hold = true;
    pass.outcomes = {SyncOutcome::rejected};
    runner.trigger();
    spin();
    runner.trigger();  // re-run requested during the pass
    pass.release();
    // The request made during the pass is dropped: it neither runs now nor arms a timer for the
    // end of the wait.
    EXPECT_EQ(runner.backoffUntil() - clock.nowMs(), 30000);
    EXPECT_FALSE(runner.hasRetryTimer());
    EXPECT_EQ(pass.calls, 1);
}

TEST_F(SyncRunnerTest, RetriableWithRerunRequestedArmsTheRetryTimer) {
    pass.hold = true;
    pass.outcomes = {SyncOutcome::retriable};
    runner.trigger();
    spin();
    runner.trigger();
    pass.release();
    EXPECT_TRUE(runner.hasRetryTimer());
    // The first window is 2000 ms, so the remembered request runs at exactly that point.
    clock.advance(1999);
    EXPECT_EQ(pass.calls, 1);
    clock.advance(1);
    EXPECT_EQ(pass.calls, 2);
}

TEST_F(SyncRunnerTest, TriggersInsideTheWindowShareOneRetryTimerAndForceCancelsIt) {
    pass.outcomes = {SyncOutcome::retriable};
    runner.trigger();
    spin();
    clock.advance(500);
    runner.trigger();
    runner.trigger();
    EXPECT_EQ(clock.pendingTimers(), 1);
    // The retry is due at the end of the existing window, 2000 ms after the failure, not 2000 ms
    // after the request at 500.
    EXPECT_EQ(clock.nextDue(), runner.backoffUntil());
    EXPECT_EQ(pass.calls, 1);

    runner.trigger(true);
    spin();
    EXPECT_EQ(pass.calls, 2);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(SyncRunnerTest, OfflineAndAuthKeepAnEarlierBackoff) {
    pass.outcomes = {SyncOutcome::retriable, SyncOutcome::offline, SyncOutcome::auth};
    runner.trigger();
    spin();
    const qint64 until = runner.backoffUntil();
    runner.trigger(true);
    spin();
    runner.trigger(true);
    spin();
    // Being offline or signed out says nothing about the server's load, so these outcomes neither
    // lengthen nor clear the window, and the failure count stays too.
    EXPECT_EQ(runner.backoffUntil(), until);
    EXPECT_EQ(runner.failures(), 1);
}

TEST_F(SyncRunnerTest, ResetRunsTheNextTriggerAtOnceAndDisposeStopsForGood) {
    pass.outcomes = {SyncOutcome::retriable};
    runner.trigger();
    spin();
    runner.reset();
    // Not forced, so it runs at once only because the reset has cleared the back-off.
    runner.trigger();
    spin();
    EXPECT_EQ(pass.calls, 2);

    runner.dispose();
    runner.schedule();
    // After dispose a trigger hands back a finished future, so a caller that awaits it is not left
    // hanging.
    EXPECT_TRUE(runner.trigger(true).isFinished());
    clock.advance(60'000);
    EXPECT_EQ(pass.calls, 2);
}

TEST_F(SyncRunnerTest, AThrowingPassCountsAsRetriable) {
    SyncRunner throwing(
        []() -> QCoro::Task<SyncOutcome> {
            throw std::runtime_error("boom");
            // Never reached, but it makes the lambda a coroutine; without it the throw would leave
            // the call itself instead of landing in the task.
            co_return SyncOutcome::ok;
        },
        clock);
    throwing.trigger();
    spin();
    EXPECT_EQ(throwing.failures(), 1);
    EXPECT_EQ(throwing.backoffUntil() - clock.nowMs(), 2000);
}

// ---- Each owner's rules, on the one loop ----------------------------------

namespace {

// One owner's settings and what they make of the loop.
struct OwnerCase {
    const char *owner;
    SyncRunner::Settings settings;
    // Whether a pass that starts also cancels a pending debounce timer, or leaves it to cause a
    // pass of its own.
    bool passServesDebounce;
    // Whether a forced request breaks into the back-off or waits for the retry like any other.
    bool forceRunsInBackoff;
    bool rejectedCounts;
    // Whether a request made during a refused pass survives it by way of the retry timer.
    bool rejectedRetries;
    // Whether a reset gives up the open pass, so that a new one can start beside it.
    bool resetLetsTheRunGo;
    // When the futures of the request that started a held pass and of one
    // that joined it are finished: 0 at once, 1 after the pass, 2 after the re-run.
    int starterDoneAfter;
    int joinerDoneAfter;
    // The back-off after one to six retriable passes, and after a refused one.
    std::vector<qint64> windows;
    qint64 rejectedWait;
};

// GoogleTest finds this overload by argument type and shows the owner's name in failures instead
// of the raw bytes.
void PrintTo(const OwnerCase &c, std::ostream *out) {
    *out << c.owner;
}

std::vector<OwnerCase> ownerCases() {
    const std::vector<qint64> twoToThirty{2000, 4000, 8000, 16000, 30000, 30000};
    return {
        {"focus", SyncRunner::Settings{}, true, true, true, false, false, 2, 2, twoToThirty, 30'000},
        {"todo", TodoProvider::syncSettings(), false, false, false, true, true, 1, 0, twoToThirty, 30'000},
        {"goal", DailyGoalService::refreshSettings(), false, true, true, true, false, 2, 1, std::vector<qint64>(6, 0),
         0},
    };
}

class OwnerRunnerTest : public ::testing::TestWithParam<OwnerCase> {
protected:
    ManualClock clock;
    ScriptedPass pass;
    // GoogleTest sets the parameter before it builds the fixture, so a member initializer may read
    // it.
    SyncRunner runner{pass.fn(), GetParam().settings, clock};
};

std::string ownerName(const ::testing::TestParamInfo<OwnerCase> &info) {
    return info.param.owner;
}

}  // namespace

TEST_P(OwnerRunnerTest, ABurstOfSchedulesGivesOnePassAfterTheLast) {
    const qint64 wait = GetParam().settings.debounceMs;
    EXPECT_EQ(wait, 1500);
    for (int i = 0; i < 3; ++i) {
        runner.schedule();
        clock.advance(500);
    }
    // The loop ends 500 ms after the last schedule, so 1500 - 501 = 999 more makes 1499, one short
    // of due.
    clock.advance(wait - 501);
    EXPECT_EQ(pass.calls, 0);
    clock.advance(1);
    EXPECT_EQ(pass.calls, 1);
    clock.advance(60'000);
    EXPECT_EQ(pass.calls, 1);
}

TEST_P(OwnerRunnerTest, APassServesAPendingScheduleOnlyWhereTheOwnerSaysSo) {
    runner.schedule();
    runner.trigger(true);
    spin();
    EXPECT_EQ(pass.calls, 1);
    EXPECT_EQ(runner.hasDebounceTimer(), !GetParam().passServesDebounce);
    clock.advance(GetParam().settings.debounceMs);
    spin();
    // Where the forced pass did not serve the schedule, the timer is still there and brings a
    // second pass.
    EXPECT_EQ(pass.calls, GetParam().passServesDebounce ? 1 : 2);
}

TEST_P(OwnerRunnerTest, RequestsDuringAPassGiveOneRerunAndTheirFuturesEndAsTheOwnerWaits) {
    pass.hold = true;
    QFuture<void> starter = runner.trigger(true);
    spin();
    EXPECT_TRUE(runner.passForced());
    QFuture<void> joiner = runner.trigger(true);
    runner.trigger();
    auto doneAfter = [&](int step) {
        EXPECT_EQ(starter.isFinished(), GetParam().starterDoneAfter <= step) << "starter, step " << step;
        EXPECT_EQ(joiner.isFinished(), GetParam().joinerDoneAfter <= step) << "joiner, step " << step;
    };
    doneAfter(0);
    // Ends the first pass and holds the re-run.
    pass.gate->finish();
    // This comes before the spin because hold is still set: the re-run puts its own gate here
    // during the spin, and a later reset would destroy that one.
    pass.gate.reset();
    spin();
    EXPECT_EQ(pass.calls, 2);
    EXPECT_FALSE(runner.passForced());  // a re-run is never forced
    doneAfter(1);
    pass.release();
    spin();
    doneAfter(2);
    EXPECT_EQ(pass.calls, 2);
    EXPECT_FALSE(runner.isRunning());
}

TEST_P(OwnerRunnerTest, RetriableFailuresBackOffAsTheOwnerSaysAndOkClearsThem) {
    for (qint64 window : GetParam().windows) {
        pass.outcomes = {SyncOutcome::retriable};
        // Longer than the widest window, so the plain trigger may run. Time alone clears the
        // window but not the failure count, which is why the windows keep growing.
        clock.advance(60'000);
        runner.trigger();
        spin();
        EXPECT_EQ(runner.backoffUntil() - clock.nowMs(), window);
    }
    EXPECT_EQ(runner.failures(), 6);
    clock.advance(60'000);
    runner.trigger();
    spin();
    EXPECT_EQ(runner.failures(), 0);
    EXPECT_EQ(runner.backoffUntil(), 0);
}

TEST_P(OwnerRunnerTest, ARefusedPassWaitsCountsAndRetriesAsTheOwnerSays) {
    pass.hold = true;
    pass.outcomes = {SyncOutcome::rejected};
    runner.trigger();
    spin();
    runner.trigger();  // asked for again during the pass
    pass.release();
    EXPECT_EQ(runner.backoffUntil() - clock.nowMs(), GetParam().rejectedWait);
    EXPECT_EQ(runner.failures(), GetParam().rejectedCounts ? 1 : 0);
    EXPECT_EQ(runner.hasRetryTimer(), GetParam().rejectedRetries);
    // As long as the longest wait in the table, so a retry that was armed must have run by now.
    // For goal the wait is 0, and the request still goes through the timer.
    clock.advance(30'000);
    spin();
    EXPECT_EQ(pass.calls, GetParam().rejectedRetries ? 2 : 1);
}

TEST_P(OwnerRunnerTest, AForcedRequestInTheBackoffRunsOrWaitsForTheRetryAsTheOwnerSays) {
    pass.outcomes = {SyncOutcome::retriable};
    runner.trigger();
    spin();
    clock.advance(500);
    runner.trigger(true);
    spin();
    if (GetParam().forceRunsInBackoff) {
        EXPECT_EQ(pass.calls, 2);
        EXPECT_FALSE(runner.hasRetryTimer());
        return;
    }
    EXPECT_EQ(pass.calls, 1);
    EXPECT_TRUE(runner.hasRetryTimer());
    runner.trigger(true);
    EXPECT_EQ(clock.pendingTimers(), 1);  // still the one retry
    // 500 + 1499 = 1999 ms after the failure, one short of the 2000 ms window; repeating the
    // forced request has not moved the retry.
    clock.advance(1499);
    EXPECT_EQ(pass.calls, 1);
    clock.advance(1);
    spin();
    EXPECT_EQ(pass.calls, 2);
}

TEST_P(OwnerRunnerTest, AResetDuringAPassKeepsOrLetsGoOfItAsTheOwnerSays) {
    pass.hold = true;
    pass.outcomes = {SyncOutcome::retriable, SyncOutcome::retriable};
    QFuture<void> first = runner.trigger();
    spin();
    runner.reset();
    EXPECT_EQ(runner.isRunning(), !GetParam().resetLetsTheRunGo);
    runner.trigger();
    // Let go of, the first pass is still open when the second starts; kept, the trigger merely
    // joins it.
    EXPECT_EQ(pass.calls, GetParam().resetLetsTheRunGo ? 2 : 1);
    pass.release();
    spin();
    EXPECT_TRUE(first.isFinished());
    // Kept, the run's failure counts; let go of, only the new run's does.
    EXPECT_EQ(runner.failures(), 1);
    EXPECT_FALSE(runner.isRunning());
}

// Every test of the suite runs once for each owner, with the owner's name at the end of the test
// name. GoogleTest needs such names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Owners, OwnerRunnerTest, ::testing::ValuesIn(ownerCases()), ownerName);
