/*
 * Checks how the full sync runs its registered steps and when it counts as due. Each test
 * registers small recording steps, starts a pass and reads the names in the order they ran, next
 * to the service's signals. A pass that completes remembers the sign-in token and is no longer due
 * for it; one that fails or loses its screen stays due. Passes do not overlap, and a repeat asked
 * for during one is run once afterwards.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <memory>
#include <stdexcept>

#include "features/decks/full_sync.service.h"
#include "services/api.service.h"
#include "support/app_test.h"
#include "utils/async.h"
#include "utils/value_notifier.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;

// The token is part of what is tested, since being due depends on it, so each test starts signed
// in with the same one.
class FullSyncTest : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ApiService::setToken(QStringLiteral("token-a"));
    }
    void TearDown() override {
        ApiService::setToken(std::nullopt);
        AppTest::TearDown();
    }
    // A step that records its name and, when asked, waits a turn first.
    FullSyncService::Step step(QString name, bool waits = false, bool throws = false) {
        // A coroutine lambda keeps its captures in the closure and not in its own frame. The step
        // therefore has to stay registered while it is suspended, or the name would be gone when
        // it resumes.
        return [this, name, waits, throws](FullSyncService::Progress progress) -> QCoro::Task<void> {
            // Gives the event loop a turn, so the caller gets control back with the pass still in
            // flight.
            if (waits) co_await sleepWhileAlive(nullptr, 0ms);
            ran << name;
            progress(name + QStringLiteral(" 1/2"));
            // Throws last, so a failing step still appears in the record and has reported its
            // progress.
            if (throws) throw std::runtime_error("step failed");
        };
    }
    FullSyncService sync;
    QStringList ran;
};

TEST_F(FullSyncTest, RunsTheStepsInOrderOncePerToken) {
    sync.registerStep(QStringLiteral("decks"), step(QStringLiteral("decks")));
    sync.registerStep(QStringLiteral("notes"), step(QStringLiteral("notes"), true));
    QSignalSpy progress(&sync, &FullSyncService::progress);
    QSignalSpy finished(&sync, &FullSyncService::finished);
    // The tick is shared by the whole process and may already have been raised, so the test
    // compares with its value from before the run.
    const int dashboard = dashboardRefreshTick().value();
    EXPECT_TRUE(sync.isDue());
    test::await(sync.run(nullptr));
    EXPECT_EQ(ran, (QStringList{"decks", "notes"}));
    EXPECT_EQ(progress.count(), 2);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(dashboardRefreshTick().value(), dashboard + 1) << "after the first step";
    EXPECT_EQ(sync.lastFullSyncToken(), QStringLiteral("token-a"));
    EXPECT_FALSE(sync.isDue());
    ApiService::setToken(QStringLiteral("token-b"));
    EXPECT_TRUE(sync.isDue()) << "another sign-in";
}

TEST_F(FullSyncTest, AFailedStepOrAScreenThatGoesLeavesItDue) {
    sync.registerStep(QStringLiteral("decks"), step(QStringLiteral("decks"), true));
    sync.registerStep(QStringLiteral("notes"), step(QStringLiteral("notes"), false, true));
    sync.registerStep(QStringLiteral("files"), step(QStringLiteral("files")));
    // The exception from "notes" does not come out of run(). It shows in "files" being skipped and
    // in the sync staying due.
    test::await(sync.run(nullptr));
    EXPECT_EQ(ran, (QStringList{"decks", "notes"}));
    EXPECT_TRUE(sync.isDue());
    EXPECT_FALSE(sync.isRunning());

    // The screen that shows it goes during the first step: the next does not run.
    ran.clear();
    auto screen = std::make_unique<QObject>();
    bool done = false;
    // The lambda holds its locals by reference, so the test must not leave before done is set; the
    // wait below sees to that.
    auto run = [&]() -> QCoro::Task<void> {
        co_await sync.run(screen.get());
        done = true;
    };
    auto task = run();
    EXPECT_TRUE(sync.isRunning());
    test::await(sync.run(nullptr));  // one at a time: this one returns at once
    // The first step is still waiting for its turn here. It finishes, and the missing screen is
    // noticed before the next one starts.
    screen.reset();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(ran, QStringList{"decks"});
    EXPECT_TRUE(sync.isDue());
}

// The local copy was replaced: the pass runs again, after the one in flight
// (whose early writes went to the old file), and not while signed out.
TEST_F(FullSyncTest, RunAgainRepeatsTheWholePassAfterTheOneInFlight) {
    sync.registerStep(QStringLiteral("decks"), step(QStringLiteral("decks"), true));
    QSignalSpy finished(&sync, &FullSyncService::finished);
    test::await(sync.run(nullptr));
    ASSERT_FALSE(sync.isDue());

    // Nothing is returned to wait on, so the test counts finished signals. The pass runs although
    // the sync was not due.
    sync.runAgain();
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(ran, (QStringList{"decks", "decks"}));
    EXPECT_FALSE(sync.isDue());

    auto inFlight = sync.run(nullptr);
    EXPECT_TRUE(sync.isRunning());
    sync.runAgain();
    sync.runAgain();
    // Two passes came before; the one in flight makes three, and the two requests together make
    // the fourth.
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 4; }));
    // Lets leftover work run, so that a wrongly started fifth pass would show in the count.
    test::settleStartedWork();
    EXPECT_EQ(ran.size(), 4) << "one more pass, however often asked during one";
    EXPECT_FALSE(sync.isDue());

    ApiService::setToken(std::nullopt);
    sync.runAgain();
    test::settleStartedWork();
    EXPECT_EQ(ran.size(), 4) << "signed out: the next sign-in runs it";
}

}  // namespace
}  // namespace quillory
