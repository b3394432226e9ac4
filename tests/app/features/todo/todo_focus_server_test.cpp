// Todos as focus tasks against the in-process stand-in: a todo finished on
// another device and the focus time of a todo.
#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include "app/features/focus/focus_provider_access.h"
#include "app/features/todo/todo_test_support.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus.repository.h"
#include "features/focus/focus_module.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_actions.h"
#include "features/todo/ui/todo_style.h"
#include "store.h"
#include "support/manual_clock.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

class TodoFocusServerTest : public AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
        // Moves on to a whole second: from 1,234 ms by 766 to 2,000, and from an already whole
        // 2,000 by a full 1,000. Phases counted in seconds then start without a fraction.
        _env.clock().jump(1000 - _env.clock().nowMs() % 1000);
    }
    void TearDown() override {
        // The refusals go first, so that work still to be settled meets a server that answers
        // normally.
        server->services().faults.set({});
        settleStartedWork();
        AppServerTest::TearDown();
    }
    TodoProvider &todos() { return _env.context().todoProvider(); }
    FocusProvider &focus() { return _env.context().focusProvider(); }
    // An ASSERT in here leaves only this helper, not the test that called it. The wait covers a
    // sync still running after syncNow() returns, and settling lets what follows from it, such as
    // the focus side's reaction, take place.
    void todoSync() {
        await(todos().syncNow(true));
        ASSERT_TRUE(waitUntil([&] { return !todos().isSyncing(); }, std::chrono::seconds(30)));
        settleStartedWork();
    }
    // Another device of the same account finishes a todo.
    void completeElsewhere(const QString &todoUgid) {
        if (peerDevice.token.empty()) peerDevice = signInWithGoogle("ada@example.org");
        TodoItem done = *todos().byId(todoUgid);
        done.isCompleted = true;
        Json row = *done.toWire();
        // Stamped 60 s after this device's own copy, so that the peer's edit counts as the later
        // one.
        row["client_updated_at_ms"] = done.clientUpdatedAtMs + 60'000;
        // dump() and parse() carry the row from Json over to the plain nlohmann::json used for the
        // request.
        call(peerDevice, "POST", "/v1/todo/sync",
             {{"upserts", nlohmann::json::array({nlohmann::json::parse(row.dump())})}});
    }
    std::optional<QString> storedRunTodo(const QString &timerUgid) {
        for (const FocusTimer &t :
             FocusRepository(FocusRepository::of(_env.context().focus().store())).loadCache().timers)
            if (t.timerUgid == timerUgid) return t.runTodoUgid;
        return std::nullopt;
    }
    std::string accountUgid() {
        const auto row = server->services().store->queryOne("SELECT ugid FROM accounts WHERE email = ?",
                                                            {std::string("ada@example.org")});
        return row ? qserver::asText((*row)[0]) : std::string();
    }

    qserver::test::SignedIn peerDevice;
};

TEST_F(TodoFocusServerTest, ATodoDoneElsewhereLeavesAnIdleTimerAtOnceAndARunningFocusAtItsEnd) {
    await(todos().ensureLoaded());
    const TodoItem essay = *todos().add(QStringLiteral("Essay"));
    const TodoItem slides = *todos().add(QStringLiteral("Slides"));
    todoSync();
    await(focus().initialize());
    FocusNewTimer options;
    options.settings.focusSeconds = 60;
    // Without automatic breaks the timer stays idle once its 60 s are over, which is the state the
    // first half needs.
    options.settings.autoStartBreaks = false;
    const FocusTimer idle = *await(focus().createTimer(QStringLiteral("Reading"), options));
    options.settings.focusSeconds = 600;
    const FocusTimer running = *await(focus().createTimer(QStringLiteral("Writing"), options));
    // A focus that ran its course waits idle for its break, still on its todo.
    ASSERT_TRUE(await(focus().focusTask(idle.timerUgid, essay.todoUgid)));
    // The slack carries the clock past the phase boundary and not just up to it.
    _env.clock().advance(60'000 + FocusProvider::kBoundarySlackMs);
    settleStartedWork();
    // Started after the clock has moved, so its 600 s count from here and the last advance of
    // 600,000 ms plus slack passes its end.
    ASSERT_TRUE(await(focus().focusTask(running.timerUgid, slides.todoUgid)));
    settleStartedWork();
    ASSERT_EQ(focus().timerById(idle.timerUgid)->state, FocusState::idle);
    ASSERT_EQ(focus().timerById(idle.timerUgid)->runTodoUgid, essay.todoUgid) << "an idle timer keeps its todo";

    completeElsewhere(essay.todoUgid);
    completeElsewhere(slides.todoUgid);
    // Nothing changes before this device's todo sync has heard of it.
    settleStartedWork();
    EXPECT_EQ(focus().timerById(idle.timerUgid)->runTodoUgid, essay.todoUgid);

    todoSync();
    ASSERT_TRUE(todos().byId(essay.todoUgid)->isCompleted);
    // Waited for in two steps, since the timer in memory and the saved cache need not change at
    // the same moment.
    ASSERT_TRUE(waitUntil([&] { return !focus().timerById(idle.timerUgid)->runTodoUgid; }));
    ASSERT_TRUE(waitUntil([&] { return !storedRunTodo(idle.timerUgid); })) << "let go in focus_cache_v1 as well";
    const FocusTimer stillOn = *focus().timerById(running.timerUgid);
    EXPECT_EQ(stillOn.state, FocusState::running);
    EXPECT_EQ(stillOn.runTodoUgid, slides.todoUgid) << "a focus phase under way keeps its todo";
    EXPECT_EQ(storedRunTodo(running.timerUgid), slides.todoUgid);

    // The phase ends: then the finished todo goes.
    _env.clock().advance(600'000 + FocusProvider::kBoundarySlackMs);
    settleStartedWork();
    ASSERT_TRUE(waitUntil([&] { return !focus().timerById(running.timerUgid)->runTodoUgid; }));
    EXPECT_FALSE(storedRunTodo(running.timerUgid));
}

TEST_F(TodoFocusServerTest, FocusSecondsOfATodoAreTheServersTotalsPlusAnUnsentSession) {
    await(todos().ensureLoaded());
    const TodoItem essay = *todos().add(QStringLiteral("Essay"));
    todoSync();
    // 1,500 s of focus on it from another device.
    server->services().store->exec(
        "INSERT INTO focus_sessions (account_ugid, session_ugid, timer_ugid, todo_ugid, kind, phase, started_at_ms, "
        "ended_at_ms, elapsed_seconds, planned_seconds, completed, local_date, body) VALUES (?, ?, ?, ?, 'pomodoro', "
        "'focus', ?, ?, 1500, 1500, 1, '2026-05-28', '{}')",
        {accountUgid(), std::string("7d1e8b52-0000-4000-8000-000000000001"),
         std::string("7d1e8b52-0000-4000-8000-0000000000aa"), essay.todoUgid.toStdString(),
         std::int64_t(_env.clock().nowMs() - 3'000'000), std::int64_t(_env.clock().nowMs() - 1'500'000)});
    // This device's own 300 s stay unsent: the timer sync is refused.
    server->services().faults.set({*qserver::parseFaultRule("POST /v1/timer/sync 503")});
    // Focus starts only now, with the other device's session stored and the refusal in force, so
    // its first contact with the server already meets both.
    await(focus().initialize());
    FocusNewTimer options;
    options.settings.focusSeconds = 1500;
    const FocusTimer timer = *await(focus().createTimer(QStringLiteral("Writing"), options));
    ASSERT_TRUE(await(focus().focusTask(timer.timerUgid, essay.todoUgid)));
    // Stopped after 300 of the 1,500 planned seconds: the time spent has to count, not the plan.
    _env.clock().advance(300'000);
    await(focus().stop(timer.timerUgid));
    settleStartedWork();
    // Without an unsent session the total below would not show that local time is added to the
    // server's.
    ASSERT_FALSE(focus().pendingSessions().isEmpty());

    QObject view;
    int changes = 0;
    // Returns at once with what is known so far, while the server's totals may still be loading;
    // the callback tells of a later figure.
    const qint64 before = TodoActions::focusSecondsOf(&view, &focus(), essay.todoUgid, [&] { ++changes; });
    // Runs on real time, as the test's manual clock does not move during the loop.
    const QDeadlineTimer deadline(30'000);
    while (FocusProviderTestAccess::todoTotalsPending(focus()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 seconds = TodoActions::focusSecondsOf(&view, &focus(), essay.todoUgid, [&] { ++changes; });
    // 1,500 s from the server plus 300 s from this device. Leaving out the unsent part would give
    // 1,500, counting it twice 2,100.
    EXPECT_EQ(seconds, 1800);
    // If the first call already had the full figure there was nothing to announce, so a notice is
    // expected only when it differed.
    if (before != 1800) {
        EXPECT_GE(changes, 1) << "the view heard of the new figure";
    }
    // Hours and minutes: 1,800 s are 30 minutes.
    EXPECT_EQ(TodoFocusTime::text(seconds, QStringLiteral("en")), QStringLiteral("0:30"));
    EXPECT_TRUE(focus().pendingSessions().size() >= 1) << "still unsent";
}

}  // namespace
}  // namespace quillory::test
