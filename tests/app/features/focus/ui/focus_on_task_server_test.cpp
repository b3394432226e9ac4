// Focusing on a todo from the todo side, end to end against the in-process
// stand-in, on the test's manual clock.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include "app/features/todo/todo_test_support.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_actions.h"
#include "store.h"
#include "support/manual_clock.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

const QString kTodo = QStringLiteral("todo-essay-0001");

class FocusOnTaskServerTest : public AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
        // Moves on to the next whole second: at 12,345 ms the jump is 655 ms. A clock already on a
        // whole second moves by a full 1000 ms.
        _env.clock().jump(1000 - _env.clock().nowMs() % 1000);
    }
    // The toast and any started work go first, while the server and the session that the base
    // class tears down are still there.
    void TearDown() override {
        ToastService::hideCurrentToast();
        settleStartedWork();
        AppServerTest::TearDown();
    }
    std::optional<std::string> sessionTodo(const QString &timerUgid) {
        const auto row = server->services().store->queryOne(
            "SELECT COALESCE(todo_ugid, '') FROM focus_sessions WHERE timer_ugid = ?", {timerUgid.toStdString()});
        if (!row) return std::nullopt;
        return qserver::asText((*row)[0]);
    }
};

TEST_F(FocusOnTaskServerTest, FocusOnStartsTheChosenTimerItsSessionCarriesTheTodoAndAPickAgainOnlyOpens) {
    ManualClock &clock = _env.clock();
    FocusProvider &focus = _env.context().focusProvider();
    await(focus.initialize());
    await(focus.syncNow(true));
    test::putTodos(_env.context().todoProvider(), {test::todo(kTodo, QStringLiteral("Essay draft"), false)});
    FocusNewTimer options;
    // A round of 120 s is covered by the two advances of 60,000 ms below. With automatic breaks
    // off, no break starts by itself when it ends.
    options.settings.focusSeconds = 120;
    options.settings.autoStartBreaks = false;
    const FocusTimer timer = *await(focus.createTimer(QStringLiteral("Deep work"), options));

    Navigator nav;
    nav.resize(1100, 780);
    new OverlayHost(&nav);
    auto *todoPage = new QWidget;
    nav.push(todoPage);
    nav.show();
    const TodoItem item = *_env.context().todoProvider().byId(kTodo);
    const auto pick = [&](const QString &id) {
        detach(TodoActions::focusOn(todoPage, _env.context(), item), todoPage, "test focus on");
        settleStartedWork();
        auto *row = nav.findChild<QAbstractButton *>(QStringLiteral("focus-pick-") + id);
        ASSERT_NE(row, nullptr);
        row->click();
        settleStartedWork();
    };

    pick(timer.timerUgid);
    const FocusTimer running = *focus.timerById(timer.timerUgid);
    ASSERT_EQ(running.state, FocusState::running);
    EXPECT_EQ(running.runTodoUgid, kTodo);
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_NE(nav.findChild<QWidget *>(QStringLiteral("focusScreen")), nullptr);

    // Back on the todo page a minute later: the same timer again opens the
    // screen, with no question and no restart.
    clock.advance(60'000);
    settleStartedWork();
    nav.pop();
    settleStartedWork();
    // Taken after the minute has passed, so that comparing whole timers across the second pick
    // shows any change the pick makes.
    const FocusTimer beforeAgain = *focus.timerById(timer.timerUgid);
    pick(timer.timerUgid);
    EXPECT_EQ(nav.findChild<QWidget *>(QStringLiteral("focusConfirm")), nullptr);
    EXPECT_EQ(*focus.timerById(timer.timerUgid), beforeAgain);
    EXPECT_EQ(beforeAgain.phaseStartedAtMs, running.phaseStartedAtMs);
    EXPECT_EQ(beforeAgain.state, FocusState::running);
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_EQ(ToastService::currentMessage(), QString::fromUtf8("Focusing on “Essay draft”"));

    // The round ends; its session reaches the service with the todo.
    clock.advance(60'000 + FocusProvider::kBoundarySlackMs);
    settleStartedWork();
    // Moves the clock a little past the round's end before waiting for the server; waitUntil then
    // allows up to 20 s for the row to arrive.
    clock.advance(1500);
    ASSERT_TRUE(waitUntil([&] { return sessionTodo(timer.timerUgid).has_value(); }, std::chrono::seconds(20)));
    EXPECT_EQ(*sessionTodo(timer.timerUgid), kTodo.toStdString());
}

}  // namespace
}  // namespace quillory::test
