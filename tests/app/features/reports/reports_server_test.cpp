// The reports against the in-process stand-in, over the real transport: what a
// load asks, and deletes and clears that reach the service.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QVBoxLayout>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/reports/ui/reports_view.h"
#include "features/todo/todo.sync.h"
#include "reports_calendar_fake.h"
#include "services/api.service.h"
#include "store.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"

namespace quillory::test {
namespace {

// Runs the reports screen against a server in the same process, signed in as one account. A test
// calls seed() first and show() second, because show() syncs the device and then waits for figures
// made from the seeded data. ApiService, ToastService and MotionPrefs are used through static
// calls, so what a test sets there is not tied to the fixture's lifetime.
class ReportsServerTest : public AppServerTest {
protected:
    // Has the server write its requests to a file, so that a test can count what a load asked for.
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        MotionPrefs::setOverride(true);
        ada = signInWithGoogle("ada@example.org");
        ApiService::setToken(QString::fromStdString(ada.token));
        ApiService::setDeviceId(QString::fromStdString(ada.deviceId));
        // The app's day is the service's: Thursday 28 May 2026.
        _env.clock().jump(now.load() * 1000 - _env.clock().nowMs());
        // With Monday as the week start, the shown week runs from 25 to 31 May. Thursday is its
        // fourth day, so the comparison covers 18 to 21 May.
        calendar.shown.weekStart = 1;
    }
    void TearDown() override {
        // Started work is settled before the screen goes, and once more after nav.reset() for
        // whatever its destruction set off. Both must happen before the base class tears down,
        // since the view holds pointers into the app's context.
        settleStartedWork();
        ToastService::hideCurrentToast();
        nav.reset();
        settleStartedWork();
        MotionPrefs::setOverride(std::nullopt);
        AppServerTest::TearDown();
    }
    // A completed focus session that starts at nine, local time, on the given day. Its end,
    // elapsed and planned times all follow from the seconds, so they cannot contradict each other.
    static nlohmann::json session(const char *id, const char *day, std::int64_t seconds, nlohmann::json extra = {}) {
        const std::int64_t start =
            QDateTime(QDate::fromString(QString::fromLatin1(day), Qt::ISODate), QTime(9, 0)).toMSecsSinceEpoch();
        nlohmann::json s = {{"session_ugid", id},         {"timer_ugid", "timer-0001"},
                            {"kind", "pomodoro"},         {"phase", "focus"},
                            {"started_at_ms", start},     {"ended_at_ms", start + seconds * 1000},
                            {"elapsed_seconds", seconds}, {"planned_seconds", seconds},
                            {"completed", true},          {"local_date", day}};
        // Adds fields or replaces the ones above. When extra is left out it is a null value, which
        // has no items to loop over.
        for (const auto &[k, v] : extra.items()) s[k] = v;
        return s;
    }
    // Ada's timer, label, a done todo that this device does not hold, and
    // focus on Monday to Wednesday and on the Tuesday before.
    void seed() {
        call(ada, "POST", "/v1/todo/sync",
             {{"upserts",
               {{{"todo_ugid", "todo-0001"},
                 {"title", "Essay draft"},
                 {"is_completed", true},
                 {"sort_order", 1024},
                 {"client_updated_at_ms", 5}}}}});
        // The later figures rest on these sessions: 3600 + 1800 + 1200 = 6600 seconds in the shown
        // week and 900 in the week before. All four belong to timer-0001, and only the first and
        // third carry the label.
        call(ada, "POST", "/v1/timer/sync",
             {{"upserts",
               {{{"timer_ugid", "timer-0001"}, {"name", "Study"}, {"sort_order", 1}, {"client_updated_at_ms", 1}}}},
              {"labels",
               {{{"label_ugid", "label-0001"}, {"name", "Maths"}, {"color", "#F472B6"}, {"client_updated_at_ms", 1}}}},
              {"sessions",
               {session("session-0001", "2026-05-25", 3600, {{"label_ugid", "label-0001"}}),
                session("session-0002", "2026-05-26", 1800, {{"todo_ugid", "todo-0001"}}),
                session("session-0003", "2026-05-27", 1200, {{"label_ugid", "label-0001"}}),
                session("session-0004", "2026-05-19", 900)}}});
    }
    // Counts the rows in the server's own table, whatever their week, so a deletion that only
    // changed the app would not pass.
    std::int64_t serverSessions() {
        return qserver::asInt((*server->services().store->queryOne("SELECT COUNT(*) FROM focus_sessions"))[0]);
    }
    ReportsView *show() {
        FocusProvider &focus = _env.context().focusProvider();
        await(focus.initialize());
        // The timers, labels and sessions must be on the device before the view is built, since
        // its first load answers from what is held there.
        await(focus.syncNow(true));
        ReportsDeps deps;
        deps.focus = &_env.context().focus();
        deps.todo = &_env.context().todo();
        deps.calendar = &calendar;
        deps.request = TodoSyncClient::apiTransport();
        nav = std::make_unique<Navigator>();
        nav->resize(1100, 900);
        // Built on the navigator because confirm() looks for the dialog's button among the
        // navigator's children.
        new OverlayHost(nav.get());
        auto *screen = new ReportsScreen(deps);
        view = screen->view();
        // Connected before the screen is pushed, so that no load is missed in the count. The view
        // is the context object, which ends the connections along with it.
        QObject::connect(view, &ReportsView::loaded, view, [this] { ++loads; });
        QObject::connect(view, &ReportsView::historyLoaded, view, [this] { history = true; });
        nav->push(screen, QStringLiteral("reports"));
        nav->show();
        // After one load the figures may still be those of the cache; the second brings the
        // service's. A timeout is recorded as a failure, but the test goes on.
        EXPECT_TRUE(waitUntil([this] { return loads >= 2 && history; }, std::chrono::seconds(20)));
        return view;
    }
    // Waits for the dialog's button and clicks it, or returns false if it never appears. The
    // deleting or clearing task must already be started and not yet awaited, because it cannot
    // finish before this click.
    bool confirm() {
        const QString key = QStringLiteral("focus-confirm-action");
        if (!waitUntil([&] { return nav->findChild<QAbstractButton *>(key); })) return false;
        nav->findChild<QAbstractButton *>(key)->click();
        return true;
    }
    template <typename T>
    T finish(QCoro::Task<T> &&task) {
        return await(std::move(task));
    }

    qserver::test::SignedIn ada;
    // Declared before nav, so it is destroyed after the screen that keeps a pointer to it.
    FakeReportsCalendar calendar;
    std::unique_ptr<Navigator> nav;
    // Turns null by itself when the navigator takes the view down.
    QPointer<ReportsView> view;
    int loads = 0;
    bool history = false;
};

TEST_F(ReportsServerTest, ALoadAsksBothSpansTheSessionsAndTwelveWeeksAndTasksKeepTheirTitles) {
    seed();
    // Taken after seeding, so the seed's own requests do not count.
    const size_t from = logSize();
    show();
    const QStringList asked = requestsSince(from);
    // The first load answers from the cache; the second asks for both spans.
    EXPECT_EQ(asked.count("GET /v1/timer/stats"), 2) << asked.join(", ").toStdString();
    EXPECT_GE(asked.count("GET /v1/timer/sessions"), 1);
    EXPECT_EQ(asked.count("GET /v1/review/history"), 1);
    ASSERT_TRUE(view->stats());
    // The three sessions of this week: 3600 + 1800 + 1200.
    EXPECT_EQ(view->stats()->focusSeconds, 6600);
    EXPECT_EQ(view->prevSeconds(), 900);  // Tuesday before, within the same four days
    EXPECT_EQ(view->sessions().size(), 3);
    // The todo is only on the account: its row keeps the title and the done mark.
    ASSERT_EQ(view->stats()->byTodo.size(), 1);
    EXPECT_EQ(view->stats()->byTodo[0].title, QStringLiteral("Essay draft"));
    EXPECT_TRUE(view->stats()->byTodo[0].isCompleted);
    QWidget *row = view->findChild<QWidget *>(QStringLiteral("reports-task-todo-0001"));
    // Asserted, because the next line searches inside the row.
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->findChild<QWidget *>(QStringLiteral("done")));
}

// Follows the server's count from four sessions to none: one deletion, one cleared label, one
// cleared timer. After each step both the server's table and the shown figure are checked.
TEST_F(ReportsServerTest, ADeletedSessionAndAClearedLabelAreGoneOnTheServiceAndFromTheFigures) {
    seed();
    show();
    ASSERT_EQ(serverSessions(), 4);
    // The list runs from newest to oldest, so the week's first session is the last entry.
    const FocusSession first = view->sessions().last();  // Monday's hour
    ASSERT_EQ(first.sessionUgid, "session-0001");
    // The task is kept rather than awaited here: it waits for the confirmation, and awaiting it
    // first would leave nobody to click.
    auto deleting = view->deleteSession(first);
    ASSERT_TRUE(confirm());
    finish(std::move(deleting));
    EXPECT_EQ(serverSessions(), 3);
    // Without Monday's 3600 seconds, 3000 of the 6600 remain. The check waits, as the figures may
    // follow the deletion with a delay.
    EXPECT_TRUE(waitUntil([this] { return view->stats() && view->stats()->focusSeconds == 3000; }));

    finish(view->chooseLabel(QStringLiteral("label-0001")));
    finish(view->chooseTimer(QStringLiteral("timer-0001")));
    auto clearing = view->clearScope(QStringLiteral("Maths"), QStringLiteral("label-0001"), std::nullopt, false);
    ASSERT_TRUE(confirm());
    finish(std::move(clearing));
    // Only session-0003 still carried the label, so two sessions remain.
    EXPECT_EQ(serverSessions(), 2);
    EXPECT_EQ(view->labelFilter(), QStringLiteral("label-0001"));  // a cleared label stays chosen
    EXPECT_EQ(view->timerFilter(), QStringLiteral("timer-0001"));
    // The label filter is still on and no labelled session is left, so the figure is zero although
    // the server holds two sessions.
    EXPECT_EQ(view->stats()->focusSeconds, 0);

    // Clearing the timer that is the filter drops the filter.
    finish(view->chooseLabel(QString()));
    auto timerClear = view->clearScope(QStringLiteral("Study"), std::nullopt, QStringLiteral("timer-0001"), false);
    ASSERT_TRUE(confirm());
    finish(std::move(timerClear));
    // session-0004 is gone too, though it lies in the week before: clearing a timer is not limited
    // to the shown span.
    EXPECT_EQ(serverSessions(), 0);
    EXPECT_FALSE(view->timerFilter());
    EXPECT_EQ(view->stats()->focusSeconds, 0);
}

TEST_F(ReportsServerTest, FailuresOfTheServiceReachTheToastsAndKeepWhatIsShown) {
    seed();
    using Rule = qserver::FaultRule;
    // Set before show(), so the history request of the first load already fails. The view must
    // still report the history as loaded, or the wait in show() would time out.
    server->services().faults.set({Rule{"GET", "/v1/review/history", false, Rule::Outcome::Status, 500}});
    show();
    EXPECT_EQ(view->history(), QList<ReportsHistoryWeek>{});  // no chart, nothing kept
    server->services().faults.set({Rule{"POST", "/v1/timer/sessions/delete", false, Rule::Outcome::Status, 500},
                                   Rule{"POST", "/v1/timer/sessions/clear-scope", false, Rule::Outcome::Status, 500}});
    const FocusSession first = view->sessions().first();
    auto deleting = view->deleteSession(first);
    ASSERT_TRUE(confirm());
    finish(std::move(deleting));
    EXPECT_EQ(ToastService::currentMessage(), "Couldn't delete. Check your connection.");
    // The session stays in the list, because the service did not delete it.
    EXPECT_EQ(view->sessions().first().sessionUgid, first.sessionUgid);
    // Chosen so that the check below can show the filter surviving a failed clear; a successful
    // clear of the same timer drops it.
    finish(view->chooseTimer(QStringLiteral("timer-0001")));
    auto clearing = view->clearScope(QStringLiteral("Study"), std::nullopt, QStringLiteral("timer-0001"), false);
    ASSERT_TRUE(confirm());
    finish(std::move(clearing));
    EXPECT_EQ(ToastService::currentMessage(), "Couldn't clear. Check your connection.");
    EXPECT_EQ(view->timerFilter(), QStringLiteral("timer-0001"));
    EXPECT_FALSE(view->busy());
    EXPECT_EQ(serverSessions(), 4);
    // Statistics that fail are answered from what the controller holds.
    server->services().faults.set({Rule{"GET", "/v1/timer/stats", false, Rule::Outcome::Status, 500}});
    finish(view->load(true));
    // The timer filter is still set, but every session belongs to that timer, so the total worked
    // out on the device equals the service's earlier one.
    EXPECT_EQ(view->stats()->focusSeconds, 6600);
}

}  // namespace
}  // namespace quillory::test
