// The week plan and the review in the whole app against the in-process
// stand-in, on the test's manual clock, signed in on the fifth day of a week
// whose notes and decision the service holds. Run the binary with
// QT_QPA_PLATFORM=xcb under a virtual display for a real window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateTime>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/home/ui/home.screen.h"
#include "features/review/ui/review_screen.h"
#include "features/review/ui/week_plan_window.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "quillory_app.h"
#include "services/api.service.h"
#include "store.h"
#include "support/manual_clock.h"
#include "support/shown_widget.h"
#include "ui/motion_prefs.h"

namespace quillory::test {
namespace {

class ReviewWindowTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        MotionPrefs::setOverride(true);
        ada = signInWithGoogle("ada@example.org");
        ApiService::setToken(QString::fromStdString(ada.token));
        ApiService::setDeviceId(QString::fromStdString(ada.deviceId));
        // Friday 2026-05-29: the fifth or sixth day of a week from Monday or Sunday.
        _env.clock().jump(QDateTime(QDate(2026, 5, 29), QTime(15, 0)).toMSecsSinceEpoch() - _env.clock().nowMs());
        today = QStringLiteral("2026-05-29");
        // The first day comes from the locale: a Monday start gives week 2026-05-25 and next
        // 2026-06-01, a Sunday start 2026-05-24 and 2026-05-31. The tests compare with these
        // fields, not with fixed dates, so they hold for both.
        week = days::startOfWeek(today, days::localeFirstDay(QStringLiteral("en")));
        next = days::addDays(week, 7);
        call(ada, "POST", "/v1/review/week",
             {{"start", week.toStdString()},
              {"today", today.toStdString()},
              {"positives", {"Calm mornings"}},
              {"negatives", {"Phone during focus"}}});
        // An undated open todo, which the planner may move into next week.
        call(ada, "POST", "/v1/todo/sync",
             {{"upserts",
               {{{"todo_ugid", "todo-undated-1"},
                 {"title", "Return library books"},
                 {"sort_order", 1},
                 {"client_updated_at_ms", 1}}}},
              {"deletes", nlohmann::json::array()}});
        // The text of this decision is what shows later that the planner's window has loaded the
        // review.
        call(ada, "POST", "/v1/review/week/decision",
             {{"start", week.toStdString()}, {"today", today.toStdString()}, {"decision", "Read every evening"}});
    }
    void TearDown() override {
        // Started work is settled while the app still exists, and the app goes before the base
        // class tears down, because it was built on the clock of _env.
        if (app) {
            settleStartedWork();
            app.reset();
        }
        MotionPrefs::setOverride(std::nullopt);
        AppServerTest::TearDown();
    }
    void openApp() {
        app = std::make_unique<QuilloryApp>(QStringLiteral("en"), QStringLiteral("default"), _env.clock());
        app->resize(1100, 780);
        app->show();
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Planner));
        ASSERT_TRUE(waitUntil([&] { return app->context().focusProvider().loaded(); }));
        await(app->context().todoProvider().ensureLoaded());
        settleStartedWork();
    }
    QAbstractButton *shownButton(const QString &name) {
        // Several widgets may carry the same name while hidden, so the first visible one is taken.
        // Null means none is shown yet, which lets callers poll this inside waitUntil.
        for (auto *b : app->findChildren<QAbstractButton *>(name))
            if (b->isVisible()) return b;
        return nullptr;
    }
    QList<TodoItem> dueNextWeek() {
        QList<TodoItem> out;
        // Day keys are written year, month, day with leading zeros, so comparing the strings
        // orders them like dates. Both ends count: with next at 2026-06-01 the range runs through
        // 2026-06-07.
        for (const TodoItem &t : app->context().todoProvider().items())
            if (t.dueDate && *t.dueDate >= next && *t.dueDate <= days::addDays(next, 6)) out.append(t);
        return out;
    }
    // How many of the todos the service holds, not deleted.
    int serverLive(const QStringList &ids) {
        int live = 0;
        for (const QString &id : ids) {
            const auto rows = server->services().store->query("SELECT deleted FROM todos WHERE todo_ugid = ?",
                                                              {qserver::Value(id.toStdString())});
            // An id without a row counts like a deleted one. A result of 0 therefore proves a
            // deletion only after the same ids were seen live, which is the order the test keeps.
            if (!rows.empty() && qserver::asInt(rows[0][0]) == 0) ++live;
        }
        return live;
    }

    // A sync may be on its way already: ask again until the service holds what it should.
    bool syncUntil(const std::function<bool()> &held) {
        TodoProvider &todos = app->context().todoProvider();
        return waitUntil([&] {
            // A poll starts a sync only when none is running, and does not wait for it. The
            // condition is read on each poll, so a sync that began before the last change is
            // simply followed by another.
            if (!todos.isSyncing()) detach(todos.syncNow(true), &todos, "test sync");
            return held();
        });
    }

    qserver::test::SignedIn ada;
    std::unique_ptr<QuilloryApp> app;
    QString today, week, next;
};

TEST_F(ReviewWindowTest, ThePlannersPlanIsSuggestedSavedAndUndoneAndItsReviewAsksTheCoach) {
    openApp();
    QAbstractButton *plan = nullptr;
    // The lambda assigns the pointer it tests, so the button found by the last poll is still at
    // hand after the wait. The same pattern is used for the windows and the undo bar below.
    ASSERT_TRUE(waitUntil([&] { return (plan = shownButton("plannerPlanNextWeekButton")) != nullptr; },
                          std::chrono::seconds(20)));
    // The log's length is taken before the click, so that the requests counted afterwards are
    // those the click set off and not those of the app's start.
    size_t from = logSize();
    plan->click();
    WeekPlanWindow *window = nullptr;
    // Its usage and the week's review load side by side, each in its own time.
    ASSERT_TRUE(waitUntil(
        [&] { return (window = shownWidget<WeekPlanWindow>(*app)) && window->usage() && window->decision(); }));
    EXPECT_EQ(requestsSince(from).filter("GET /v1/review/plan/usage").size(), 1);
    EXPECT_EQ(window->decision(), QString("Read every evening")) << "the planner's window loads the review";

    from = logSize();
    window->findChild<QAbstractButton *>("plan-suggest")->click();
    // Waiting for drafts as well as for the end of the work means that an answer without a usable
    // task fails here, before anything is saved.
    ASSERT_TRUE(waitUntil([&] { return !window->busy() && !window->drafts().isEmpty(); }));
    const auto suggest = requestLogEntries(requestLogPath(), from);
    bool asked = false;
    // Other requests may fall into the same stretch of the log, so one matching entry is enough.
    // The path is compared first, and the body is read only for the suggest request.
    for (const auto &e : suggest)
        asked = asked || (e["path"] == "/v1/review/plan/suggest" && e["body"]["start"] == next.toStdString());
    EXPECT_TRUE(asked) << "next week's plan is asked";

    auto *save = window->findChild<QAbstractButton *>("plan-save");
    ASSERT_TRUE(save->isEnabled());
    save->click();
    ASSERT_TRUE(waitUntil([&] { return shownWidget<WeekPlanWindow>(*app) == nullptr; }));
    const QList<TodoItem> planned = dueNextWeek();
    ASSERT_FALSE(planned.isEmpty());
    QStringList ids;
    bool moved = false;
    for (const TodoItem &t : planned) {
        if (t.todoUgid == "todo-undated-1")
            moved = true;
        else
            ids << t.todoUgid;
    }
    EXPECT_TRUE(moved) << "the undated todo is moved into next week";
    EXPECT_TRUE(syncUntil([&] { return serverLive(ids) == int(ids.size()); }));

    QWidget *bar = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (bar = shownWidget<TodoUndoBar>(*app)) != nullptr; }));
    static_cast<TodoUndoBar *>(bar)->actionButton()->click();
    settleStartedWork();
    EXPECT_TRUE(dueNextWeek().isEmpty());
    const auto back = app->context().todoProvider().byId("todo-undated-1");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->dueDate, std::nullopt) << "the moved todo has its old day back";
    EXPECT_TRUE(syncUntil([&] { return serverLive(ids) == 0; })) << "the service holds none of them";

    // The planner's review entry opens the week's review; asking sends its notes.
    QAbstractButton *review = shownButton("review-coach-open");
    ASSERT_NE(review, nullptr);
    review->click();
    ReviewScreen *screen = nullptr;
    // The screen can be shown before its data has arrived; bundle() turns true once there is
    // something to ask about.
    ASSERT_TRUE(waitUntil([&] { return (screen = shownWidget<ReviewScreen>(*app)) && screen->bundle(); }));
    EXPECT_EQ(screen->weekStart(), week);
    from = logSize();
    await(screen->ask());
    const auto feedback = requestLogEntries(requestLogPath(), from);
    ASSERT_FALSE(feedback.empty());
    // The note posted in SetUp has come back through the loaded review into the first request sent
    // after the mark.
    EXPECT_EQ(feedback[0]["body"]["negatives"], nlohmann::json::array({"Phone during focus"}));
    // A separate request reads the week again, so the answer is shown to be stored by the service
    // and not just held by the screen.
    const nlohmann::json held =
        call(ada, "GET", "/v1/review/week?start=" + week.toStdString() + "&today=" + today.toStdString());
    EXPECT_TRUE(held["data"]["week"]["feedback"].is_object()) << "the service holds the answer";
}

}  // namespace
}  // namespace quillory::test
