#include <gtest/gtest.h>

#include <QSet>
#include <QVariantMap>

#include "app/features/focus/focus_provider_access.h"
#include "app/features/todo/todo_test_support.h"
#include "app_context.h"
#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/focus/focus.provider.h"
#include "features/menu_bar/focus_menu_bar_feed.h"
#include "features/menu_bar/menu_bar.service.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo_focus_tasks.h"
#include "focus_test_support.h"
#include "providers/locale.provider.h"
#include "services/api.service.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "utils/async.h"

using namespace quillory;

namespace {

// One day in milliseconds: 24 × 60 × 60 × 1000.
constexpr qint64 kDay = 86'400'000;

// Appends the requested states to a list it does not own, so that list has to outlive the provider
// holding this object. It calls done before returning, which lets the wake-lock test compare the
// list without settling first.
class FakeWakeLock : public WakeLock {
public:
    explicit FakeWakeLock(QList<bool> *calls) : _calls(calls) {}
    void setHeld(bool on, Done done) override {
        *_calls << on;
        done(QString());
    }

private:
    QList<bool> *_calls;
};

// One recorded channel call, copied out of the handler so that it can be inspected after the call
// has returned.
struct Call {
    QString method;
    QVariantMap args;
};

// A controller on the test's clock, signed in and offline, with a todo list,
// a recording runner on the alert and menu-bar channels and a fake wake lock.
class FocusReachTest : public test::AppTest {
protected:
    // The jump is the difference between noon and the current reading, so the clock lands on local
    // noon of 9 March 2024 whatever it showed before. Noon leaves room for sessions of many
    // minutes without crossing midnight, and the statistics test relies on that date. The channel
    // handlers are installed before a provider exists, so calls made during its initialisation are
    // recorded too.
    void SetUp() override {
        AppTest::SetUp();
        ApiService::setToken(QStringLiteral("token-a"));
        const QDateTime noon(QDate(2024, 3, 9), QTime(12, 0));
        clock().jump(noon.toMSecsSinceEpoch() - clock().nowMs());
        record(channels::kFocusAlerts, alertCalls);
        record(channels::kMenuBar, menuCalls);
    }
    void TearDown() override {
        if (provider) test::await(FocusProviderTestAccess::flushAlerts(*provider));
        test::settleStartedWork();
        provider.reset();
        tasks.reset();
        todos.reset();
        ApiService::setToken(std::nullopt);
        AppTest::TearDown();
    }

    // Installs a handler that appends to the given list, captured by reference, so only a list
    // living as long as the handler may be passed. It answers true to scheduleFocusAlert and a
    // null value to other methods.
    void record(const QString &channel, QList<Call> &into) {
        MethodChannel(channel).setMethodCallHandler(MethodChannel::SyncHandler([&into](const MethodCall &call) {
            into << Call{call.method, call.argumentsMap()};
            return MethodResult::success(call.method == QLatin1String("scheduleFocusAlert") ? QVariant(true)
                                                                                            : QVariant());
        }));
    }

    // Builds and initialises a provider, and settles it before returning. An earlier one is
    // destroyed first, so a second call acts as a restart over the same preferences, and
    // references to the old provider are dead from then on. Without an api argument the seam stays
    // empty.
    FocusProvider &make(std::optional<FocusSyncApi> api = std::nullopt) {
        provider.reset();
        FocusProvider::Seams seams;
        seams.wakeLock = std::make_unique<FakeWakeLock>(&wakeCalls);
        seams.api = std::move(api);
        provider =
            std::make_unique<FocusProvider>(FocusProvider::Pieces{context().clock(), context().preferences(),
                                                                  context().sessionCleanup(), context().notices()},
                                            std::move(seams));
        // The check reads the fixture's flag at the time it is asked, so a test can set it before
        // make() or change it later.
        provider->setOnlineCheck([this] { return online; });
        if (!todos)
            todos = std::make_unique<TodoProvider>(TodoProvider::Pieces{
                context().clock(), context().preferences(), context().sessionCleanup(), context().notices()});
        if (!tasks) tasks = std::make_unique<TodoFocusTasks>(*todos);
        provider->bindTasks(tasks.get());
        test::await(provider->initialize());
        settle();
        return *provider;
    }
    // Started work runs first because it may queue alert jobs; the flush then waits for those.
    // Counting recorded calls before this would depend on timing.
    void settle() {
        test::settleStartedWork();
        if (provider) test::await(FocusProviderTestAccess::flushAlerts(*provider));
    }

    // Creates a pomodoro with 300 s short and 900 s long breaks that start by themselves. The
    // emoji carries spaces on both sides on purpose: the alert test expects the title without
    // them. The result is dereferenced unchecked, so creation has to succeed.
    FocusTimer pomodoro(qint64 focusSeconds = 1500, bool start = true, bool autoFocus = true) {
        FocusNewTimer options;
        options.settings.focusSeconds = focusSeconds;
        options.settings.shortBreakSeconds = 300;
        options.settings.longBreakSeconds = 900;
        options.settings.autoStartBreaks = true;
        options.settings.autoStartFocus = autoFocus;
        options.settings.emoji = QStringLiteral(" 📚 ");
        options.start = start;
        return *test::await(provider->createTimer(QStringLiteral("Reading"), options));
    }
    // Fetches the timer's present state by its id. The value returned by pomodoro() does not
    // follow later changes, and the id must still exist because the result is dereferenced.
    FocusTimer now(const FocusTimer &t) { return *provider->timerById(t.timerUgid); }
    // Keeps the recorded order, so the first match is the earliest call of that method.
    QList<Call> calls(const QList<Call> &all, const QString &method) {
        QList<Call> out;
        for (const Call &c : all)
            if (c.method == method) out << c;
        return out;
    }

    bool online = false;
    std::unique_ptr<TodoProvider> todos;
    std::unique_ptr<TodoFocusTasks> tasks;
    std::unique_ptr<FocusProvider> provider;
    QList<bool> wakeCalls;
    QList<Call> alertCalls, menuCalls;
};

}  // namespace

// ---- tasks ------------------------------------------------------------------

TEST_F(FocusReachTest, ADoneTodoOfARunningFocusStaysBoundToTheBoundaryAndIsCredited) {
    FocusProvider &p = make();
    test::putTodos(*todos, {test::todo(QStringLiteral("todo-0001"), QStringLiteral("Essay"), false)});
    const FocusTimer t = pomodoro(60, false);
    ASSERT_TRUE(test::await(p.focusTask(t.timerUgid, QStringLiteral("todo-0001"))));
    settle();

    test::putTodos(*todos, {test::todo(QStringLiteral("todo-0001"), QStringLiteral("Essay"), true)});
    settle();
    EXPECT_EQ(now(t).runTodoUgid, QStringLiteral("todo-0001"));
    EXPECT_EQ(p.taskFocusState(QStringLiteral("todo-0001")), 1);

    // Goes 100 ms past the 60 s end so that the boundary has surely passed. The credit below is
    // still exactly 60 s, since the session ends at its planned end and not when it is noticed.
    clock().advance(60'100);
    settle();
    EXPECT_FALSE(now(t).runTodoUgid.has_value());
    ASSERT_EQ(p.pendingSessions().size(), 1);
    EXPECT_EQ(p.pendingSessions()[0].todoUgid, QStringLiteral("todo-0001"));
    EXPECT_EQ(p.todoFocusSeconds(QStringLiteral("todo-0001")), 60);
}

TEST_F(FocusReachTest, DoneTodosOfBreakingTimersGoAtOnceAndOnlySeenOnesCountWhenGone) {
    FocusProvider &p = make();
    test::putTodos(*todos, {test::todo(QStringLiteral("todo-0001"), QStringLiteral("A"), false),
                            test::todo(QStringLiteral("todo-0002"), QStringLiteral("B"), false)});
    // With automatic focus off this timer does not go on to another focus after its break, so it
    // can add no further focus session.
    const FocusTimer breaking = pomodoro(60, false, false);
    const FocusTimer running = pomodoro(1500, false);
    const FocusTimer unknown = pomodoro(1500, false);
    test::await(p.focusTask(breaking.timerUgid, QStringLiteral("todo-0001")));
    test::await(p.focusTask(running.timerUgid, QStringLiteral("todo-0002")));
    test::await(p.focusTask(unknown.timerUgid, QStringLiteral("todo-9999")));
    clock().advance(60'100);
    settle();
    ASSERT_EQ(now(breaking).phase, FocusPhase::shortBreak);
    ASSERT_EQ(now(breaking).runTodoUgid, QStringLiteral("todo-0001"));

    // One completed, one deleted after it was seen; the unknown one stays.
    test::putTodos(*todos, {test::todo(QStringLiteral("todo-0001"), QStringLiteral("A"), true)});
    settle();
    EXPECT_FALSE(now(breaking).runTodoUgid.has_value());
    EXPECT_EQ(now(running).runTodoUgid, QStringLiteral("todo-0002"));  // its focus runs on
    EXPECT_EQ(now(unknown).runTodoUgid, QStringLiteral("todo-9999"));

    // 60 100 + 1 440 000 = 1 500 100 ms, which is 100 ms past the end of the 1500 s focus.
    clock().advance(1'440'000);  // the focus ends: the gone todo goes with it
    settle();
    EXPECT_FALSE(now(running).runTodoUgid.has_value());
    EXPECT_EQ(now(unknown).runTodoUgid, QStringLiteral("todo-9999"));
    int credited = 0;
    for (const FocusSession &s : p.pendingSessions()) credited += s.todoUgid == QStringLiteral("todo-0002") ? 1 : 0;
    EXPECT_EQ(credited, 1);
}

TEST_F(FocusReachTest, ACatchUpOverThreePhasesCreditsOnlyTheFirstToADoneTodo) {
    FocusProvider &p = make();
    test::putTodos(*todos, {test::todo(QStringLiteral("todo-0001"), QStringLiteral("A"), false)});
    const FocusTimer t = pomodoro(60, false);
    test::await(p.focusTask(t.timerUgid, QStringLiteral("todo-0001")));
    test::putTodos(*todos, {test::todo(QStringLiteral("todo-0001"), QStringLiteral("A"), true)});
    settle();
    // Asleep past focus, break and a second focus: one catch-up on waking.
    clock().jump(60'000 + 300'000 + 60'000 + 500);
    // The phases end 60 000, 360 000 and 420 000 ms after the start, and the clock now stands at
    // 420 500. Going through paused to resumed makes the provider work through all three at once.
    p.didChangeAppLifecycleState(AppLifecycleState::Paused);
    p.didChangeAppLifecycleState(AppLifecycleState::Resumed);
    settle();
    ASSERT_GE(p.pendingSessions().size(), 3);
    int credited = 0;
    for (const FocusSession &s : p.pendingSessions()) credited += s.todoUgid ? 1 : 0;
    EXPECT_EQ(credited, 1);
    EXPECT_EQ(p.pendingSessions()[0].todoUgid, QStringLiteral("todo-0001"));
    EXPECT_FALSE(now(t).runTodoUgid.has_value());
}

TEST_F(FocusReachTest, ABoundaryWhileTodosAreUnloadedDetachesOnceTheyLoad) {
    FocusProvider &p = make();
    const FocusTimer t = pomodoro(60, false);
    test::await(p.focusTask(t.timerUgid, QStringLiteral("todo-0001")));
    clock().advance(60'100);         // focus ends, todos not loaded yet
    clock().advance(300'000 + 100);  // the break ends, a new focus runs
    ASSERT_EQ(now(t).phase, FocusPhase::focus);
    ASSERT_EQ(now(t).runTodoUgid, QStringLiteral("todo-0001"));
    test::putTodos(*todos, {test::todo(QStringLiteral("todo-0001"), QStringLiteral("A"), true)});
    settle();
    EXPECT_FALSE(now(t).runTodoUgid.has_value());
}

// The menu bar binds itself to the controller's signals (a second binding
// is harmless): a new timer reaches the bar, a logout clears its list.
TEST_F(FocusReachTest, TheMenuBarHearsTheTimersAndIsClearedOnLogout) {
    FocusProvider &p = make();
    MenuBarService bar;
    bindFocusToMenuBar(p, bar);
    bindFocusToMenuBar(p, bar);
    settle();
    // Drops whatever the binding itself sent, so the count below covers the new timer alone.
    menuCalls.clear();
    pomodoro(60, false);
    settle();
    const auto sent = calls(menuCalls, QStringLiteral("setTimers"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].args.value(QStringLiteral("timers")).toList().size(), 1);

    menuCalls.clear();
    test::await(p.resetForLogout());
    settle();
    const auto cleared = calls(menuCalls, QStringLiteral("setTimers"));
    // Logout has to send an explicit empty list; with no call at all the bar would go on showing
    // the old timers.
    ASSERT_EQ(cleared.size(), 1);
    EXPECT_TRUE(cleared[0].args.value(QStringLiteral("timers")).toList().isEmpty());
}

TEST_F(FocusReachTest, TaskStateTitleChangesAndTheMenuBar) {
    FocusProvider &p = make();
    MenuBarService bar;
    bindFocusToMenuBar(p, bar);
    test::putTodos(*todos, {test::todo(QStringLiteral("todo-0001"), QStringLiteral("Essay"), false)});
    const FocusTimer a = pomodoro(60, false);
    const FocusTimer b = pomodoro(60, false);
    EXPECT_EQ(p.taskFocusState(QStringLiteral("todo-0001")), 0);
    test::await(p.focusTask(b.timerUgid, QStringLiteral("todo-0001")));
    test::await(p.pause(b.timerUgid));
    EXPECT_EQ(p.taskFocusState(QStringLiteral("todo-0001")), 2);
    test::await(p.focusTask(a.timerUgid, QStringLiteral("todo-0001")));
    EXPECT_EQ(p.taskFocusState(QStringLiteral("todo-0001")), 1);
    settle();

    int notices = 0;
    QObject::connect(&p, &FocusProvider::changed, [&] { ++notices; });
    // A new title is shown but is not an edit of the timer. The stamp must stay as it is while
    // listeners still get one change signal and the menu bar one new list.
    const qint64 stamp = now(a).clientUpdatedAtMs;
    menuCalls.clear();
    test::putTodos(*todos, {test::todo(QStringLiteral("todo-0001"), QStringLiteral("Essay, final"), false)});
    settle();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(now(a).clientUpdatedAtMs, stamp);
    ASSERT_EQ(calls(menuCalls, QStringLiteral("setTimers")).size(), 1);
    const QVariantList timers = menuCalls.last().args.value(QStringLiteral("timers")).toList();
    EXPECT_EQ(timers[0].toMap().value(QStringLiteral("taskTitle")).toString(), QStringLiteral("Essay, final"));
}

TEST_F(FocusReachTest, TodoTotalsAreAskedAtMostEvery30Seconds) {
    int asked = 0;
    online = true;
    // Answers only the totals path and throws for others, so the rest of the provider's traffic
    // fails as if offline and the counter sees nothing but totals requests.
    FocusProvider &p = make(FocusSyncApi([&](QString path, QString, std::optional<Json>) -> QCoro::Task<Json> {
        if (path != QLatin1String("/v1/timer/todo-totals")) throw std::runtime_error("offline here");
        ++asked;
        co_return Json::parse(R"({"data":{"totals":[{"todo_ugid":"todo-0001","focus_seconds":90}]}})");
    }));
    // Two calls in a row share one request, because the second comes before the first has been
    // answered.
    p.ensureTodoTotals();
    p.ensureTodoTotals();
    settle();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(p.todoFocusSeconds(QStringLiteral("todo-0001")), 90);
    // One millisecond short of the limit nothing is asked; the next millisecond makes it exactly
    // 30 000, and that already counts as due.
    clock().advance(29'999);
    p.ensureTodoTotals();
    settle();
    EXPECT_EQ(asked, 1);
    clock().advance(1);
    p.ensureTodoTotals();
    settle();
    EXPECT_EQ(asked, 2);
    // The repository below reads the preferences directly, so pending saves have to be written
    // first.
    test::await(p.flushSaves());
    EXPECT_EQ(FocusRepository(preferences()).loadTodoTotals()->value(QStringLiteral("todo-0001")), 90);
}

// ---- statistics -------------------------------------------------------------

TEST_F(FocusReachTest, EmptyStatsHaveOneZeroRowPerDayWithinTheirLimit) {
    // Both ends count, so 4 to 10 March gives 7 rows and a single day gives 1. The years 2023 and
    // 2024 have 365 + 366 = 731 days and fit; adding 2022 makes 1096, which is cut to 800. A
    // reversed range or an impossible date such as 30 February gives none.
    const struct {
        const char *from, *to;
        qsizetype rows;
    } cases[] = {
        {"2024-03-04", "2024-03-10", 7},   {"2024-03-10", "2024-03-04", 0}, {"2023-01-01", "2024-12-31", 731},
        {"2022-01-01", "2024-12-31", 800}, {"2024-02-30", "2024-03-04", 0}, {"2024-03-09", "2024-03-09", 1},
    };
    for (const auto &c : cases) {
        const FocusStats s = emptyFocusStats(QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        EXPECT_EQ(s.days.size(), c.rows) << c.from << ".." << c.to;
        // first() needs a non-empty list. For the range that is cut, this also shows that the rows
        // kept are the earliest ones.
        if (!s.days.isEmpty()) {
            EXPECT_EQ(s.days.first().date, QString::fromLatin1(c.from));
            EXPECT_EQ(s.days.first().focusSeconds, 0);
        }
    }
}

TEST_F(FocusReachTest, StatsReadLenientlyAndRoundTrip) {
    const Json input = Json::parse(R"({"from":"2024-03-04","to":"2024-03-10",
        "totals":{"focus_seconds":"120","focus_sessions":2.4,"completed_pomodoros":"x"},
        "days":[{"date":"2024-03-04","focus_seconds":120,"sessions":2,"completed":1}, 5],
        "by_timer":[{"timer_ugid":"timer-0001","name":"A","focus_seconds":120,"sessions":2,"is_removed":1}],
        "by_label":[{"label_ugid":"","focus_seconds":120,"sessions":2}],
        "by_todo":[{"todo_ugid":"","focus_seconds":5},{"todo_ugid":"todo-0001","is_completed":1},
                   {"todo_ugid":"todo-0002","is_completed":"yes"},{"todo_ugid":"todo-0003","is_completed":"true"}]})");
    const FocusStats s = FocusStats::fromJson(input);
    EXPECT_EQ(s.focusSeconds, 120);
    EXPECT_EQ(s.focusSessions, 2);
    EXPECT_EQ(s.completedPomodoros, 0);
    ASSERT_EQ(s.days.size(), 1);
    // The number 1 is not accepted as true here, although is_completed below does accept it. The
    // two flags are read by different rules.
    EXPECT_FALSE(s.byTimer[0].isRemoved);
    EXPECT_FALSE(s.byLabel[0].labelUgid.has_value());
    ASSERT_EQ(s.byTodo.size(), 3);
    EXPECT_TRUE(s.byTodo[0].isCompleted);
    EXPECT_FALSE(s.byTodo[1].isCompleted);
    EXPECT_TRUE(s.byTodo[2].isCompleted);
    EXPECT_EQ(FocusStats::fromJson(s.toJson()), s);
    // Pins the written key order: with sorted keys by_label would come first.
    EXPECT_EQ(s.toJson().begin().key(), "from");
    // Leniency stops at the container: an object where the list of days belongs is an error, not
    // an empty list.
    EXPECT_THROW(FocusStats::fromJson(Json::parse(R"({"days":{}})")), FocusFormatError);
}

TEST_F(FocusReachTest, OfflineStatsAreTheStoredCopyPlusLocalSessionsInTheirFilter) {
    FocusProvider &p = make();
    const auto label = test::await(p.createLabel(QStringLiteral("Exams"), QStringLiteral("#00ff00")));
    FocusStats stored = emptyFocusStats(QStringLiteral("2024-03-04"), QStringLiteral("2024-03-10"));
    // Only the per-timer row is filled in; the stored totals stay at zero. That is why the sum
    // below is 1520 and not 1620.
    stored.byTimer << FocusStatsTimer{
        QStringLiteral("timer-old-1"), QStringLiteral("Old"), std::nullopt, std::nullopt, 100, 1, true};
    FocusRepository(preferences()).saveStats(stored.from, stored.to, stored.toJson());

    const FocusTimer labelled = pomodoro(1500, false);
    test::await(p.setTimerLabel(labelled.timerUgid, label->labelUgid));
    test::await(p.start(labelled.timerUgid));
    clock().advance(1'500'100);  // a completed pomodoro focus of 1500 s, labelled
    // The labelled timer is now in its 300 s break. The 20 s that follow fall inside it, so it
    // adds no more focus time.
    const FocusTimer plain = pomodoro(1500, false);
    test::await(p.start(plain.timerUgid));
    clock().advance(20'000);
    test::await(p.stop(plain.timerUgid));  // 20 s, stopped, unlabelled

    const FocusStats all = test::await(p.loadStats(stored.from, stored.to));
    // 1500 s from the finished focus plus 20 s from the stopped one. Both count as sessions, but
    // only the finished one as a completed pomodoro.
    EXPECT_EQ(all.focusSeconds, 1520);
    EXPECT_EQ(all.focusSessions, 2);
    EXPECT_EQ(all.completedPomodoros, 1);
    EXPECT_EQ(all.day(QStringLiteral("2024-03-09"))->focusSeconds, 1520);
    EXPECT_EQ(all.day(QStringLiteral("2024-03-09"))->completed, 1);
    // Two local timers and the stored one, ordered 1500, 100 and 20 s.
    ASSERT_EQ(all.byTimer.size(), 3);
    EXPECT_EQ(all.byTimer[0].timerUgid, labelled.timerUgid);  // highest first
    EXPECT_FALSE(all.byTimer[0].isRemoved);
    EXPECT_EQ(all.byTimer[0].name, QStringLiteral("Reading"));

    FocusStatsQuery none;
    // Asks for sessions without any label, which is a different question from leaving the label
    // filter unset as in the first load.
    none.unlabelled = true;
    EXPECT_EQ(test::await(p.loadStats(stored.from, stored.to, none)).focusSeconds, 20);
    FocusStatsQuery exams;
    exams.labelUgid = label->labelUgid;
    const FocusStats byLabel = test::await(p.loadStats(stored.from, stored.to, exams));
    EXPECT_EQ(byLabel.focusSeconds, 1500);
    EXPECT_EQ(byLabel.byLabel[0].name, QStringLiteral("Exams"));
    // Outside the range: nothing.
    EXPECT_EQ(test::await(p.loadStats(QStringLiteral("2024-03-11"), QStringLiteral("2024-03-12"))).focusSeconds, 0);
}

// ---- alerts -----------------------------------------------------------------

TEST_F(FocusReachTest, OneActionGivesOneAlertJob) {
    FocusProvider &p = make();
    LocaleProvider locale(preferences(), QStringLiteral("en"));
    p.bindLocale(&locale);
    settle();
    alertCalls.clear();
    // Created and started, and its permission granted, in one go: the nine
    // ends are scheduled once.
    const FocusTimer t = pomodoro(1500, true, true);
    p.permissionGranted(FocusPermission::notifications);
    settle();
    QStringList ids;
    for (const Call &c : calls(alertCalls, QStringLiteral("scheduleFocusAlert")))
        ids << c.args.value(QStringLiteral("id")).toString();
    // The plain count would show a second scheduling job, and the set would show two alerts
    // sharing an id.
    EXPECT_EQ(ids.size(), 9);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 9);

    // Two changes in one turn: one job, planned from the last state.
    alertCalls.clear();
    // Both calls are started without waiting between them. Since the clock stands still, the
    // resumed timer ends at the same moments as before; planning from the paused state in between
    // would have cancelled its alerts.
    detach(p.pause(t.timerUgid), nullptr, "pause");
    detach(p.resume(t.timerUgid), nullptr, "resume");
    settle();
    EXPECT_TRUE(calls(alertCalls, QStringLiteral("cancelFocusAlert")).isEmpty());
}

TEST_F(FocusReachTest, AlertTraceFollowsTheRunPauseLanguageAndRestart) {
    FocusProvider &p = make();
    LocaleProvider locale(preferences(), QStringLiteral("en"));
    p.bindLocale(&locale);
    settle();
    // Taken before the timer is created; the manual clock does not move while calls are awaited,
    // so this is also the moment the focus starts.
    const qint64 start = clock().nowMs();
    const FocusTimer t = pomodoro(1500, true, true);
    settle();
    ASSERT_FALSE(alertCalls.isEmpty());
    // The first job clears everything once before it schedules, so alerts left by an earlier
    // process cannot remain beside the new ones.
    EXPECT_EQ(alertCalls.first().method, QStringLiteral("cancelAllFocusAlerts"));
    EXPECT_EQ(calls(alertCalls, QStringLiteral("cancelAllFocusAlerts")).size(), 1);
    const QList<Call> scheduled = calls(alertCalls, QStringLiteral("scheduleFocusAlert"));
    ASSERT_EQ(scheduled.size(), 9);
    const QVariantMap first = scheduled.first().args;
    EXPECT_EQ(first.value(QStringLiteral("fireAtMs")).toLongLong(), start + 1'500'000);
    // The id is the timer id, an underscore and the fire time. The same end therefore gets the
    // same id after a language change or a restart, while a moved end gets a new one.
    EXPECT_EQ(first.value(QStringLiteral("id")).toString(),
              t.timerUgid + QStringLiteral("_") + QString::number(start + 1'500'000));
    EXPECT_EQ(first.value(QStringLiteral("kind")).toString(), QStringLiteral("alarm"));
    EXPECT_EQ(first.value(QStringLiteral("title")).toString(), QStringLiteral("📚 Reading"));
    QStringList ids;
    for (const Call &c : scheduled) ids << c.args.value(QStringLiteral("id")).toString();

    // Nothing changes: nothing is sent.
    alertCalls.clear();
    // Fire times are absolute, so a second passing changes nothing in the plan, and neither does
    // the view setting.
    clock().advance(1000);
    test::await(p.setTimerMinimalView(t.timerUgid, std::nullopt));
    settle();
    EXPECT_TRUE(alertCalls.isEmpty());

    // Another language: the same ids again, with new texts.
    locale.setLocale(QStringLiteral("de"));
    settle();
    QStringList again;
    for (const Call &c : calls(alertCalls, QStringLiteral("scheduleFocusAlert")))
        again << c.args.value(QStringLiteral("id")).toString();
    EXPECT_EQ(again, ids);

    // A pause cancels every alert not due within the grace.
    alertCalls.clear();
    test::await(p.pause(t.timerUgid));
    settle();
    EXPECT_EQ(calls(alertCalls, QStringLiteral("cancelFocusAlert")).size(), 9);
    EXPECT_TRUE(calls(alertCalls, QStringLiteral("scheduleFocusAlert")).isEmpty());

    // A restart (the process died meanwhile): clear first, then the same ids.
    test::await(p.resume(t.timerUgid));
    settle();
    QStringList resumed;
    for (const Call &c : calls(alertCalls, QStringLiteral("scheduleFocusAlert")))
        resumed << c.args.value(QStringLiteral("id")).toString();
    // The next provider starts from the preferences, so the resumed state has to be written before
    // the old one is destroyed.
    test::await(p.flushSaves());
    alertCalls.clear();
    // From here on p refers to a destroyed provider. The new one has no locale bound, which does
    // not matter because only ids are compared.
    make();
    QStringList restarted;
    for (const Call &c : calls(alertCalls, QStringLiteral("scheduleFocusAlert")))
        restarted << c.args.value(QStringLiteral("id")).toString();
    ASSERT_FALSE(alertCalls.isEmpty());
    EXPECT_EQ(alertCalls.first().method, QStringLiteral("cancelAllFocusAlerts"));
    EXPECT_EQ(restarted, resumed);
}

TEST_F(FocusReachTest, PlannedAlertsPerKindAndTheirBodies) {
    // The list holds a single line, so the expected body is fixed.
    FocusAlertTexts texts;
    texts.roundDoneLines = {QStringLiteral("round done")};
    // Creates and starts a timer at 1000 ms without any provider. The plans below are made for
    // 2000 ms, while the timer is still in its first phase.
    auto running = [](FocusKind kind, qint64 rounds, bool autoBreaks, bool autoFocus) {
        FocusTimerSettings s;
        s.roundsBeforeLongBreak = rounds;
        s.autoStartBreaks = autoBreaks;
        s.autoStartFocus = autoFocus;
        const FocusTimer t =
            FocusTimer::create(QStringLiteral("timer-0001"), QStringLiteral("<b>Tom & Jerry</b>"), kind, 1, 1000, s);
        return FocusEngine::start(t, 1000).timer;
    };
    // With both automatic starts on, n rounds give 2n + 1 alerts: 9 for 4 rounds and 5 for 2.
    // Twelve rounds would give 25 but are cut to 24. Without automatic starts only the current
    // phase has a known end, and a stopwatch has none at all.
    const struct {
        FocusKind kind;
        qint64 rounds;
        bool autoBreaks, autoFocus;
        qsizetype alerts;
        const char *firstBody;
    } cases[] = {
        {FocusKind::pomodoro, 4, true, true, 9, "round done"},
        {FocusKind::pomodoro, 2, true, true, 5, "round done"},
        {FocusKind::pomodoro, 4, false, false, 1, "round done"},
        {FocusKind::pomodoro, 12, true, true, 24, "round done"},
        {FocusKind::countdown, 4, false, false, 1, "Time's up!"},
        {FocusKind::stopwatch, 4, false, false, 0, ""},
    };
    for (const auto &c : cases) {
        const auto plan = planFocusAlerts(2000, texts, {running(c.kind, c.rounds, c.autoBreaks, c.autoFocus)});
        ASSERT_EQ(plan.size(), c.alerts) << int(c.kind) << " " << c.rounds;
        if (plan.isEmpty()) continue;
        EXPECT_EQ(plan[0].body, QString::fromUtf8(c.firstBody));
        // Names travel as typed; the runner escapes them where markup is read.
        EXPECT_EQ(plan[0].title, QStringLiteral("<b>Tom & Jerry</b>"));
        EXPECT_TRUE(std::is_sorted(plan.begin(), plan.end(),
                                   [](const auto &a, const auto &b) { return a.fireAtMs < b.fireAtMs; }));
    }
    // A paused timer has none.
    EXPECT_TRUE(
        planFocusAlerts(2000, texts, {FocusEngine::pause(running(FocusKind::pomodoro, 4, true, true), 1500).timer})
            .isEmpty());
}

TEST_F(FocusReachTest, WithTheSwitchOffOnlyFutureExtraAlertsAreScheduled) {
    FocusProvider &p = make();
    pomodoro(1500, true, true);
    settle();
    ASSERT_EQ(calls(alertCalls, QStringLiteral("scheduleFocusAlert")).size(), 9);
    alertCalls.clear();
    // Extra alerts are judged against this moment: the one a millisecond earlier is dropped, the
    // one a day later is kept.
    const qint64 t = clock().nowMs();
    p.setExtraAlerts(
        {{QStringLiteral("review-past"), t - 1, QStringLiteral("Review"), QString(), FocusAlertKind::goal},
         {QStringLiteral("review-next"), t + kDay, QStringLiteral("Review"), QString(), FocusAlertKind::goal}});
    p.switches().set(FocusPermission::notifications, false);
    settle();
    const QList<Call> scheduled = calls(alertCalls, QStringLiteral("scheduleFocusAlert"));
    QStringList ids;
    for (const Call &c : scheduled) ids << c.args.value(QStringLiteral("id")).toString();
    EXPECT_TRUE(ids.contains(QStringLiteral("review-next")));
    EXPECT_FALSE(ids.contains(QStringLiteral("review-past")));
    // Nothing belonging to a timer may be scheduled once the switch is off. The nine alerts
    // already handed over are cancelled one by one, as the count below shows.
    for (const QString &id : ids) EXPECT_TRUE(id.startsWith(QStringLiteral("review-"))) << id.toStdString();
    EXPECT_EQ(calls(alertCalls, QStringLiteral("cancelFocusAlert")).size(), 9);
}

TEST_F(FocusReachTest, ACountdownRingsOnceWithTimesUp) {
    FocusProvider &p = make();
    // No emoji is set, so the title is the bare name. A countdown has one phase and therefore one
    // end to announce.
    FocusNewTimer options;
    options.kind = FocusKind::countdown;
    options.settings.focusSeconds = 600;
    options.start = true;
    test::await(p.createTimer(QStringLiteral("Tea"), options));
    settle();
    const QList<Call> scheduled = calls(alertCalls, QStringLiteral("scheduleFocusAlert"));
    ASSERT_EQ(scheduled.size(), 1);
    EXPECT_EQ(scheduled[0].args.value(QStringLiteral("body")).toString(), QStringLiteral("Time's up!"));
    EXPECT_EQ(scheduled[0].args.value(QStringLiteral("title")).toString(), QStringLiteral("Tea"));
}

// ---- menu bar ---------------------------------------------------------------

TEST_F(FocusReachTest, MenuBarMapsAStopwatchAndSendsOnlyChanges) {
    FocusProvider &p = make();
    MenuBarService bar;
    bindFocusToMenuBar(p, bar);
    FocusNewTimer options;
    options.kind = FocusKind::stopwatch;
    options.start = true;
    const qint64 start = clock().nowMs();
    const FocusTimer t = *test::await(p.createTimer(QStringLiteral("Deep work"), options));
    clock().advance(60'000);
    test::await(p.pause(t.timerUgid));
    clock().advance(300'000);
    test::await(p.resume(t.timerUgid));
    settle();

    const QVariantMap running = focusMenuBarTimers(p)[0].toMap();
    EXPECT_EQ(running.value(QStringLiteral("mode")), QStringLiteral("stopwatch"));
    EXPECT_EQ(running.value(QStringLiteral("running")), true);
    // The anchor is the present time minus the time already run. After 60 s running and 300 s
    // paused, the resume comes at start + 360 000; less 60 000 that is start + 300 000. The paused
    // time thus drops out of the display.
    EXPECT_EQ(running.value(QStringLiteral("anchorEpochMs")), QVariant::fromValue<qint64>(start + 300'000));
    EXPECT_EQ(running.value(QStringLiteral("frozenMs")), QVariant::fromValue<qint64>(0));
    EXPECT_FALSE(running.contains(QStringLiteral("tagId")));
    EXPECT_FALSE(running.contains(QStringLiteral("taskId")));
    const QStringList keys = running.keys();
    QStringList expected{QStringLiteral("id"),           QStringLiteral("label"),         QStringLiteral("mode"),
                         QStringLiteral("running"),      QStringLiteral("anchorEpochMs"), QStringLiteral("frozenMs"),
                         QStringLiteral("name"),         QStringLiteral("emoji"),         QStringLiteral("color"),
                         QStringLiteral("kind"),         QStringLiteral("state"),         QStringLiteral("totalMs"),
                         QStringLiteral("phase"),        QStringLiteral("round"),         QStringLiteral("rounds"),
                         QStringLiteral("focusMinutes"), QStringLiteral("phaseKey"),      QStringLiteral("usedAtMs")};
    // QVariantMap returns its keys sorted, so the expected list has to be sorted as well.
    expected.sort();
    EXPECT_EQ(keys, expected);
    const QVariantMap sent = menuCalls.last().args;
    EXPECT_FALSE(sent.contains(QStringLiteral("labels")));

    // An unrelated change gives the same payload: not sent again.
    const qsizetype before = menuCalls.size();
    // The passing time alone must not alter the payload: a running timer is described by its fixed
    // anchor, not by a growing elapsed value.
    clock().advance(5000);
    test::await(p.createLabel(QStringLiteral("Unused"), QStringLiteral("#123456")));
    settle();
    const qsizetype withLabel = menuCalls.size();
    EXPECT_EQ(withLabel, before + 1);  // the labels list is new
    test::await(p.setTimerMinimalView(t.timerUgid, std::nullopt));
    settle();
    EXPECT_EQ(menuCalls.size(), withLabel);

    test::await(p.pause(t.timerUgid));
    const QVariantMap paused = focusMenuBarTimers(p)[0].toMap();
    EXPECT_EQ(paused.value(QStringLiteral("running")), false);
    // The key is present with an explicit null; a missing key would give an invalid QVariant of
    // another type. While paused, frozenMs carries the time instead: 60 000 before the first pause
    // plus 5000 after it.
    EXPECT_EQ(paused.value(QStringLiteral("anchorEpochMs")).typeId(), QMetaType::Nullptr);
    EXPECT_EQ(paused.value(QStringLiteral("frozenMs")), QVariant::fromValue<qint64>(65'000));

    test::await(p.resetForLogout());
    settle();
    // Compares the whole map, so the labels list sent earlier must not appear in it either.
    EXPECT_EQ(menuCalls.last().args, (QVariantMap{{QStringLiteral("timers"), QVariantList{}}}));
}

TEST_F(FocusReachTest, ThePanelsFiveActionsReachTheTimer) {
    FocusProvider &p = make();
    MenuBarService bar;
    bindFocusToMenuBar(p, bar);
    const FocusTimer t = pomodoro(1500, false, true);
    auto act = [&](const char *action) {
        QVariantMap args{{QStringLiteral("action"), QString::fromLatin1(action)}, {QStringLiteral("id"), t.timerUgid}};
        // Enters through the app-side messenger, the opposite way to the setTimers calls that
        // record() collects.
        test::await(MethodChannel(channels::kMenuBar, BinaryMessenger::appSide())
                        .invokeMethod(QStringLiteral("onAction"), args));
        settle();
        return now(t);
    };
    // The order is part of the test, since an action starts from the state the one before it left:
    // pausing needs a running timer and resuming a paused one.
    EXPECT_EQ(act("timerStart").state, FocusState::running);
    EXPECT_EQ(act("timerPause").state, FocusState::paused);
    EXPECT_EQ(act("timerResume").state, FocusState::running);
    EXPECT_EQ(act("timerSkip").phase, FocusPhase::shortBreak);
    EXPECT_EQ(act("timerStop").state, FocusState::idle);
}

// ---- wake lock --------------------------------------------------------------

TEST_F(FocusReachTest, TheWakeLockFollowsItsFiveConditions) {
    FocusProvider &p = make();
    const FocusTimer t = pomodoro(1500, true);
    p.setFocusScreenVisible(true);
    // A running timer on a visible screen is not enough; the lock is taken only once the setting
    // is on too.
    EXPECT_TRUE(wakeCalls.isEmpty());
    test::await(p.setKeepScreenOn(true));
    EXPECT_EQ(wakeCalls, (QList<bool>{true}));
    EXPECT_TRUE(FocusRepository(preferences()).loadKeepScreenOn());

    p.didChangeAppLifecycleState(AppLifecycleState::Paused);
    p.didChangeAppLifecycleState(AppLifecycleState::Resumed);
    test::await(p.pause(t.timerUgid));
    test::await(p.resume(t.timerUgid));
    p.setFocusScreenVisible(false);
    p.setFocusScreenVisible(true);
    test::await(p.setKeepScreenOn(false));
    // The first entry is the one already checked. After it come a release and a new hold for the
    // lifecycle change, for the pause and for the hidden screen, and then a last release when the
    // setting goes off.
    EXPECT_EQ(wakeCalls, (QList<bool>{true, false, true, false, true, false, true, false}));
    p.dispose();
    // The lock was already released, so disposing must not release it a second time.
    EXPECT_EQ(wakeCalls.size(), 8);
}
