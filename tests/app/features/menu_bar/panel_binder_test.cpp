// The panel binder's action table against real todo, focus and reminder
// objects on temp preferences, with a recording runner on the channels.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QWidget>
#include <limits>

#include "app_context.h"
#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_wakelock.h"
#include "features/menu_bar/menu_bar.service.h"
#include "features/menu_bar/ui/menu_bar_panel_binder.h"
#include "features/reminders/mac_reminder.store.h"
#include "features/reminders/study_reminder.service.h"
#include "features/todo/todo.provider.h"
#include "providers/locale.provider.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "support/app_test.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using Json = nlohmann::ordered_json;

// One recorded call with its arguments already turned into a map. It holds no channel, since each
// channel records into a list of its own.
struct Call {
    QString method;
    QVariantMap args;
};

// Reports back at once without holding anything, so no focus timer waits for a platform wake lock.
class QuietWakeLock : public WakeLock {
public:
    void setHeld(bool, Done done) override { done(QString()); }
};

// Builds both the arguments sent and the replies expected. If a key comes twice, the later value
// wins.
QVariantMap map(std::initializer_list<std::pair<const char *, QVariant>> entries) {
    QVariantMap out;
    for (const auto &[k, v] : entries) out.insert(QString::fromLatin1(k), v);
    return out;
}

// Each test drives the binder through the runner's channel with act(), then checks three things:
// the reply, the providers' state, and what was pushed back into the recorded call lists.
class PanelBinderTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        const QDateTime noon(QDate(2024, 3, 9), QTime(12, 0));
        // The clock is moved by the distance to noon, which fixes today as 2024-03-09; "tomorrow"
        // then has to come out as 2024-03-10.
        clock().jump(noon.toMSecsSinceEpoch() - clock().nowMs());
        ApiService::setToken(QStringLiteral("token-a"));
        // The recorders are set before the binder is attached, because attaching already pushes
        // the session, the tasks and the reminders.
        answer(channels::kMenuBar, menuCalls, [](const MethodCall &) { return QVariant(); });
        // The reply reads the fixture's field at each call, so a test can change the permission
        // halfway.
        answer(channels::kReminders, reminderCalls, [this](const MethodCall &c) {
            return c.method == QLatin1String("permissionStatus") ? QVariant(reminderPermission) : QVariant(true);
        });
        // The same flag answers here as a text and on the notification channel as a bool, so one
        // change of notificationsAllowed reaches both.
        answer(channels::kFocusAlerts, alertCalls, [this](const MethodCall &c) {
            if (c.method == QLatin1String("permissionState"))
                return QVariant(notificationsAllowed ? "granted" : "denied");
            return QVariant(true);
        });
        answer(channels::kNotification, notificationCalls, [this](const MethodCall &c) {
            if (c.method == QLatin1String("checkNotificationStatus")) return QVariant(notificationsAllowed);
            return QVariant(true);
        });
        window = std::make_unique<QWidget>();
        todos = std::make_unique<TodoProvider>(TodoProvider::Pieces{context().clock(), context().preferences(),
                                                                    context().sessionCleanup(), context().notices()});
        FocusProvider::Seams seams;
        seams.wakeLock = std::make_unique<QuietWakeLock>();
        focus = std::make_unique<FocusProvider>(FocusProvider::Pieces{context().clock(), context().preferences(),
                                                                      context().sessionCleanup(), context().notices()},
                                                std::move(seams));
        // The focus provider is told that it is offline throughout the test.
        focus->setOnlineCheck([] { return false; });
        MenuBarPanelBinder::Seams binderSeams;
        // Reads the field at each call, so clearing it looks to the binder like a lost token
        // without a logout.
        binderSeams.token = [this] { return token; };
        binderSeams.rootContext = [this] { return window.get(); };
        // Opens no window: it notes which task the editor was asked for and ends at once with the
        // result the test has chosen.
        binderSeams.showEditor = [this](QWidget *, TodoItem item) -> QCoro::Task<std::optional<TodoEditorResult>> {
            editorOpenedFor << item.todoUgid;
            co_return editorResult;
        };
        binder = std::make_unique<MenuBarPanelBinder>(context(), std::move(binderSeams));
        binder->attach(*focus, context().localeProvider(), *todos);
        // Lets the first pushes and the reminder sync that attaching starts come to an end, so a
        // test begins from a quiet state.
        settle();
    }
    void TearDown() override {
        settle();
        binder.reset();
        focus.reset();
        todos.reset();
        window.reset();
        ApiService::setToken(std::nullopt);
        AppTest::TearDown();
    }
    // The list is held by reference and has to outlive the handler; the fixture's own lists do so
    // for a test. A call is recorded before its reply is made.
    void answer(const QString &channel, QList<Call> &into, std::function<QVariant(const MethodCall &)> reply) {
        MethodChannel(channel).setMethodCallHandler(MethodChannel::SyncHandler([&into, reply](const MethodCall &c) {
            into << Call{c.method, c.argumentsMap()};
            return MethodResult::success(reply(c));
        }));
    }
    // Waits in three stages: started work, then a reminder sync still running, then the focus
    // saves. The null checks let it run before the binder or the focus provider exists.
    void settle() {
        settleStartedWork();
        if (binder && binder->syncing()) waitUntil([this] { return !binder->syncing(); });
        if (focus) await(focus->flushSaves());
    }
    // Through the runner's channel, as the panel sends it.
    QVariantMap act(const QString &action, QVariantMap args = {}) {
        // args is a copy, so the caller's map is left without the action name and can be sent
        // again.
        args.insert(QStringLiteral("action"), action);
        // Invoking on the app's side reaches the app's own handler; a plain channel object would
        // call the recorder set in SetUp.
        const QVariant reply = await(MethodChannel(channels::kMenuBar, BinaryMessenger::appSide())
                                         .invokeMethod(QStringLiteral("onAction"), args));
        // By the time act returns, the changes the action started have settled, so tests can read
        // state and pushes right after it.
        settle();
        return reply.toMap();
    }
    // A reply without an "ok" entry reads as false, so it counts as a refusal.
    static bool ok(const QVariantMap &reply) { return reply.value(QStringLiteral("ok")).toBool(); }
    // Looks at the menu bar channel alone; calls on the other channels are read from their own
    // lists.
    QList<Call> sent(const QString &method) const {
        QList<Call> out;
        for (const Call &c : menuCalls)
            if (c.method == method) out << c;
        return out;
    }
    // Goes through the panel's action and not the provider. A refusal is reported as a failure but
    // does not stop the test, and the id returned is then empty.
    QString addTask(const QString &title) {
        const QVariantMap reply = act(QStringLiteral("taskAdd"), map({{"title", title}}));
        EXPECT_TRUE(ok(reply)) << title.toStdString();
        return reply.value(QStringLiteral("id")).toString();
    }

    // What the binder's token seam returns. It is separate from the token given to ApiService.
    QString token = QStringLiteral("token-a");
    bool notificationsAllowed = true;
    QString reminderPermission = QStringLiteral("granted");
    // Empty until a test sets it, which stands for an editor closed without a result.
    std::optional<TodoEditorResult> editorResult;
    QStringList editorOpenedFor;
    QList<Call> menuCalls, reminderCalls, alertCalls, notificationCalls;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<TodoProvider> todos;
    std::unique_ptr<FocusProvider> focus;
    std::unique_ptr<MenuBarPanelBinder> binder;
};

TEST_F(PanelBinderTest, AttachPushesTheSessionTasksAndRemindersAndSyncsTheReminders) {
    // Exactly one: a later test relies on an unchanged session not being sent again.
    ASSERT_EQ(sent(QStringLiteral("setSession")).size(), 1);
    EXPECT_EQ(sent(QStringLiteral("setSession"))[0].args, map({{"signedIn", true}}));
    const QList<Call> tasks = sent(QStringLiteral("setTasks"));
    ASSERT_FALSE(tasks.isEmpty());
    // The last push is read, since the tasks may go out more than once while the binder attaches.
    const QVariantList lists = tasks.last().args.value(QStringLiteral("lists")).toList();
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Tasks"));
    // The default list goes out with an empty id, so the panel cannot take an empty id for a
    // missing list.
    EXPECT_EQ(lists[0].toMap().value(QStringLiteral("id")).toString(), QString());
    EXPECT_EQ(tasks.last().args.value(QStringLiteral("doneTodayLabel")).toString(),
              QStringLiteral("Nothing done yet today"));
    ASSERT_FALSE(reminderCalls.isEmpty());
    // The sync has to be the first call on this channel, ahead of the permission question.
    EXPECT_EQ(reminderCalls[0].method, QStringLiteral("sync"));
    // The permission read after the sync is pushed with the reminders.
    EXPECT_EQ(sent(QStringLiteral("setReminders")).last().args.value(QStringLiteral("permission")).toString(),
              QStringLiteral("granted"));
}

TEST_F(PanelBinderTest, TaskActionsAnswerAsTheTableSays) {
    // A title of spaces counts as no title, so nothing is added.
    EXPECT_FALSE(ok(act(QStringLiteral("taskAdd"), map({{"title", QStringLiteral("   ")}}))));
    EXPECT_FALSE(ok(act(QStringLiteral("taskAdd"), map({{"title", 5}}))));  // not a text
    const QString id = addTask(QStringLiteral("Read chapter 3"));
    ASSERT_TRUE(todos->byId(id));
    const QVariantMap pushed = sent(QStringLiteral("setTasks")).last().args;
    EXPECT_EQ(pushed.value(QStringLiteral("total")).toInt(), 1);
    EXPECT_EQ(pushed.value(QStringLiteral("items")).toList()[0].toMap().value(QStringLiteral("title")).toString(),
              QStringLiteral("Read chapter 3"));

    EXPECT_TRUE(ok(act(QStringLiteral("taskComplete"), map({{"id", id}}))));
    EXPECT_TRUE(todos->byId(id)->isCompleted);
    // Completing a completed task is refused, and so is undoing an open one further down. The
    // panel can tell from the reply whether its action changed anything.
    EXPECT_FALSE(ok(act(QStringLiteral("taskComplete"), map({{"id", id}}))));
    EXPECT_TRUE(ok(act(QStringLiteral("taskUndo"), map({{"id", id}}))));
    EXPECT_FALSE(todos->byId(id)->isCompleted);
    EXPECT_FALSE(ok(act(QStringLiteral("taskUndo"), map({{"id", id}}))));

    struct Case {
        const char *what;
        QVariantMap args;
        bool ok;
        // Holds the due date expected after the row has run; an empty optional means that the task
        // has no date.
        std::optional<QString> due;
        int priority;
    };
    // The rows run in order on one task, and each expects the state the rows before it left. "30
    // February" is refused, so the date stays at 2024-03-10 from the row above; "priority 9" is
    // cut to 3 and 1.9 to 1, which the infinite value then leaves alone. Moving a row changes what
    // the later ones must expect.
    const Case cases[] = {
        {"tomorrow", map({{"id", id}, {"dueDate", QStringLiteral("tomorrow")}}), true, QStringLiteral("2024-03-10"), 0},
        {"30 February", map({{"id", id}, {"dueDate", QStringLiteral("2024-02-30")}}), false,
         QStringLiteral("2024-03-10"), 0},
        {"priority 9", map({{"id", id}, {"priority", 9}}), true, QStringLiteral("2024-03-10"), 3},
        {"priority 1.9", map({{"id", id}, {"priority", 1.9}}), true, QStringLiteral("2024-03-10"), 1},
        {"priority infinite", map({{"id", id}, {"priority", std::numeric_limits<double>::infinity()}}), false,
         QStringLiteral("2024-03-10"), 1},
        {"no date", map({{"id", id}, {"dueDate", QString()}}), true, std::nullopt, 1},
        {"unknown id", map({{"id", QStringLiteral("nope")}, {"priority", 2}}), false, std::nullopt, 1},
    };
    // Both fields are checked after each row, so a refused update that still changed one of them
    // would show.
    for (const Case &c : cases) {
        EXPECT_EQ(ok(act(QStringLiteral("taskUpdate"), c.args)), c.ok) << c.what;
        EXPECT_EQ(todos->byId(id)->dueDate, c.due) << c.what;
        EXPECT_EQ(todos->byId(id)->priority, c.priority) << c.what;
    }

    EXPECT_TRUE(ok(act(QStringLiteral("taskDelete"), map({{"id", id}}))));
    EXPECT_FALSE(todos->byId(id));
    // The same action also brings back a deleted task; above, it reopened a completed one.
    EXPECT_TRUE(ok(act(QStringLiteral("taskUndo"), map({{"id", id}}))));
    EXPECT_TRUE(todos->byId(id));
    EXPECT_FALSE(ok(act(QStringLiteral("taskDelete"), map({{"id", QStringLiteral("nope")}}))));
}

TEST_F(PanelBinderTest, ARepeatingTaskIsEditedInTheMainWindow) {
    const QString id = addTask(QStringLiteral("Water plants"));
    TodoItem repeating = *todos->byId(id);
    // The series id is what makes the task count as repeating.
    repeating.seriesUgid = QStringLiteral("series-1");
    // undo is used here to put the changed copy back under the same id, which gives the stored
    // task its series without any panel action.
    todos->undo(repeating);
    // The editor's result decides, not the action that opened it: the panel asks to delete, the
    // editor answers completed, and the task ends up completed and still there.
    editorResult = TodoEditorResult::completed;
    const QVariantMap reply = act(QStringLiteral("taskDelete"), map({{"id", id}}));
    EXPECT_EQ(reply, map({{"ok", true}, {"inApp", true}}));
    EXPECT_EQ(editorOpenedFor, QStringList{id});
    EXPECT_TRUE(todos->byId(id)->isCompleted);
    // Counted before the taskUpdate below, which is sent to the main window as well.
    EXPECT_EQ(sent(QStringLiteral("showMainWindow")).size(), 1);
    EXPECT_EQ(act(QStringLiteral("taskUpdate"), map({{"id", id}, {"priority", 2}})),
              map({{"ok", true}, {"inApp", true}}));
}

TEST_F(PanelBinderTest, QuickTimersReuseTheirIdleTimerAndClampTheMinutes) {
    // No minutes are given, so the default of 10 applies, which makes 600 seconds.
    EXPECT_TRUE(ok(act(QStringLiteral("timerQuick"), map({{"kind", QStringLiteral("countdown")}}))));
    ASSERT_EQ(focus->timers().size(), 1);
    // This is a copy and does not follow the timer, so it is read again after the second action.
    FocusTimer quick = focus->timers()[0];
    EXPECT_EQ(quick.name, QStringLiteral("10 min"));
    EXPECT_EQ(quick.focusSeconds, 600);
    EXPECT_EQ(quick.emoji.value_or(QString()).trimmed(), QStringLiteral("\u23f3"));
    EXPECT_EQ(quick.state, FocusState::running);
    // Only an idle timer is reused, so the running one is stopped before the next quick start.
    await(focus->stop(quick.timerUgid));
    settle();

    // 5000.7 minutes: clamped to a day, reusing the idle quick countdown.
    EXPECT_TRUE(
        ok(act(QStringLiteral("timerQuick"), map({{"kind", QStringLiteral("countdown")}, {"minutes", 5000.7}}))));
    ASSERT_EQ(focus->timers().size(), 1);
    quick = focus->timers()[0];
    EXPECT_EQ(quick.name, QStringLiteral("1440 min"));
    // 5000.7 minutes end up as 1440, which makes 86400 seconds. The name follows the clamped
    // value, not the one sent.
    EXPECT_EQ(quick.focusSeconds, 1440 * 60);
    EXPECT_EQ(quick.state, FocusState::running);

    // These are refused and not clamped like 5000.7: the first two are not finite, and 1e30 is far
    // beyond a 64-bit integer.
    const double refused[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e30};
    for (double minutes : refused)
        EXPECT_FALSE(
            ok(act(QStringLiteral("timerQuick"), map({{"kind", QStringLiteral("countdown")}, {"minutes", minutes}}))))
            << minutes;
    EXPECT_FALSE(ok(act(QStringLiteral("timerQuick"), map({{"kind", QStringLiteral("hourglass")}}))));
    // Still the one timer, so none of the refused actions left one behind.
    EXPECT_EQ(focus->timers().size(), 1);

    FocusNewTimer idle;
    await(focus->createTimer(QStringLiteral("tomato"), idle));
    settle();
    // Counts "tomato" but not "POMODORO", which is made next. One more at the end therefore means
    // that the quick action started an existing timer and made none.
    const qsizetype before = focus->timers().size();
    // An idle pomodoro named after a fun name, in any case, is started.
    FocusNewTimer fun;
    const auto named = await(focus->createTimer(QStringLiteral("POMODORO"), fun));
    ASSERT_TRUE(named);
    EXPECT_TRUE(ok(act(QStringLiteral("timerQuick"), map({{"kind", QStringLiteral("pomodoro")}}))));
    EXPECT_EQ(focus->timers().size(), before + 1);
    EXPECT_EQ(focus->timerById(named->timerUgid)->state, FocusState::running);
}

TEST_F(PanelBinderTest, TimerCreateDeleteAndRestore) {
    // With an empty name the timer is named after its kind.
    const QVariantMap created =
        act(QStringLiteral("timerCreate"), map({{"kind", QStringLiteral("stopwatch")}, {"name", QString()}}));
    ASSERT_TRUE(ok(created));
    const QString id = created.value(QStringLiteral("id")).toString();
    EXPECT_EQ(focus->timerById(id)->name, QStringLiteral("Stopwatch"));
    EXPECT_FALSE(ok(act(QStringLiteral("timerCreate"), map({{"kind", QStringLiteral("alarm")}}))));
    // 0 minutes is raised to 1, so the timer gets 60 seconds. The start flag has it running at
    // once.
    const QVariantMap countdown = act(QStringLiteral("timerCreate"),
                                      map({{"kind", QStringLiteral("countdown")}, {"minutes", 0}, {"start", true}}));
    const auto made = focus->timerById(countdown.value(QStringLiteral("id")).toString());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->focusSeconds, 60);
    EXPECT_EQ(made->name, QStringLiteral("Countdown"));
    EXPECT_EQ(made->state, FocusState::running);

    // The spaces around the name are cut off before it is saved.
    EXPECT_TRUE(ok(act(QStringLiteral("timerUpdate"), map({{"id", id}, {"name", QStringLiteral(" Deep work ")}}))));
    EXPECT_EQ(focus->timerById(id)->name, QStringLiteral("Deep work"));
    EXPECT_FALSE(ok(act(QStringLiteral("timerUpdate"), map({{"id", QStringLiteral("nope")}}))));

    EXPECT_TRUE(ok(act(QStringLiteral("timerDelete"), map({{"id", id}}))));
    EXPECT_FALSE(focus->timerById(id));
    EXPECT_FALSE(ok(act(QStringLiteral("timerDelete"), map({{"id", id}}))));
    EXPECT_TRUE(ok(act(QStringLiteral("timerRestore"), map({{"id", id}}))));
    EXPECT_TRUE(focus->timerById(id));
    // A restore works once for each delete; the timer is back, so there is nothing left to
    // restore.
    EXPECT_FALSE(ok(act(QStringLiteral("timerRestore"), map({{"id", id}}))));

    // A text that names no label is refused, while the number in the next call counts as taking
    // the label off.
    EXPECT_FALSE(ok(act(QStringLiteral("timerLabel"), map({{"id", id}, {"labelId", QStringLiteral("missing")}}))));
    EXPECT_TRUE(ok(act(QStringLiteral("timerLabel"), map({{"id", id}, {"labelId", 7}}))));  // no label
    EXPECT_FALSE(ok(act(QStringLiteral("labelDelete"), map({{"id", QStringLiteral("missing")}}))));
}

TEST_F(PanelBinderTest, ATimerActionWithANumberIdIsRefused) {
    const QVariantMap created = act(QStringLiteral("timerCreate"), map({{"kind", QStringLiteral("pomodoro")}}));
    const QString id = created.value(QStringLiteral("id")).toString();
    EXPECT_FALSE(focus->timerById(id)->name.isEmpty());  // a fun name
    // The whole reply is compared, so it must carry no message. A wrong type of id and an unknown
    // action get the same plain refusal.
    EXPECT_EQ(act(QStringLiteral("timerPause"), map({{"id", 5}})), map({{"ok", false}}));
    EXPECT_EQ(act(QStringLiteral("somethingNew")), map({{"ok", false}}));
}

TEST_F(PanelBinderTest, RemindersAreSavedWithinTheLimitAndFollowThePermission) {
    const auto save = [&](QVariantMap args) { return act(QStringLiteral("reminderSave"), args); };
    // There is no id in it, so each save of this map makes a new reminder. The hour 8.6 is stored
    // as 8, and weekday 7 is Sunday in the panel's numbering.
    const QVariantMap base = map({{"text", QStringLiteral("Stretch")},
                                  {"freq", QStringLiteral("weekly")},
                                  {"hour", 8.6},
                                  {"minute", 30},
                                  {"weekday", 7}});
    // Attaching has already sent a sync, so only calls from this index on belong to the save.
    const qsizetype syncsBefore = reminderCalls.size();
    EXPECT_TRUE(ok(save(base)));
    ASSERT_EQ(context().macReminderStore().items().size(), 1);
    const MacReminder first = context().macReminderStore().items()[0];
    EXPECT_EQ(first.hour, 8);
    EXPECT_TRUE(first.enabled);
    // A native sync went out, Sunday renumbered.
    QList<Call> syncs;
    for (qsizetype i = syncsBefore; i < reminderCalls.size(); ++i)
        if (reminderCalls[i].method == QLatin1String("sync")) syncs << reminderCalls[i];
    ASSERT_EQ(syncs.size(), 1);
    EXPECT_EQ(syncs[0].args.value(QStringLiteral("items")).toList()[0].toMap().value(QStringLiteral("weekday")).toInt(),
              1);
    const QVariantList pushedItems =
        sent(QStringLiteral("setReminders")).last().args.value(QStringLiteral("items")).toList();
    ASSERT_EQ(pushedItems.size(), 1);
    // The panel gets Sunday back as the 7 it sent, while the sync above carried 1. The two
    // numberings must not be mixed.
    EXPECT_EQ(pushedItems[0].toMap().value(QStringLiteral("weekday")).toInt(), 7);

    struct Case {
        const char *what;
        QVariantMap args;
    };
    QVariantMap noFreq = base;
    // The key stays in the map, but with a value the action does not know.
    noFreq.insert(QStringLiteral("freq"), QStringLiteral("yearly"));
    QVariantMap textHour = base;
    textHour.insert(QStringLiteral("hour"), QStringLiteral("8"));
    QVariantMap nanMinute = base;
    nanMinute.insert(QStringLiteral("minute"), std::numeric_limits<double>::quiet_NaN());
    QVariantMap hugeDay = base;
    hugeDay.insert(QStringLiteral("freq"), QStringLiteral("monthly"));
    // The frequency is monthly so that the day counts. 1e19 is above the largest signed 64-bit
    // value, about 9.2e18, and must be refused before it is turned into an integer.
    hugeDay.insert(QStringLiteral("day"), 1e19);
    QVariantMap blank = base;
    blank.insert(QStringLiteral("text"), QStringLiteral("  "));
    const Case refused[] = {{"unknown freq", noFreq},
                            {"hour as text", textHour},
                            {"minute NaN", nanMinute},
                            {"day beyond 64 bits", hugeDay},
                            {"blank text", blank}};
    for (const Case &c : refused) EXPECT_EQ(save(c.args), map({{"ok", false}})) << c.what;

    // Denied: an edit is saved switched off, switching on leaves it off.
    notificationsAllowed = false;
    QVariantMap edit = base;
    // With the id the save changes the existing reminder and adds none.
    edit.insert(QStringLiteral("id"), first.id);
    edit.insert(QStringLiteral("text"), QStringLiteral("Stretch well"));
    EXPECT_TRUE(ok(save(edit)));
    EXPECT_FALSE(context().macReminderStore().items()[0].enabled);
    // ok means that the action was handled, not that the reminder is now on; the check after it
    // shows that it is still off.
    EXPECT_EQ(act(QStringLiteral("reminderToggle"), map({{"id", first.id}, {"enabled", true}})), map({{"ok", true}}));
    EXPECT_FALSE(context().macReminderStore().items()[0].enabled);
    EXPECT_EQ(act(QStringLiteral("reminderToggle"), map({{"id", QStringLiteral("nope")}, {"enabled", false}})),
              map({{"ok", false}}));

    // The permission is back before the list is filled. The assertion inside the loop ends the
    // test at the first refused save, which would otherwise keep the loop going without end.
    notificationsAllowed = true;
    while (context().macReminderStore().items().size() < MacReminderStore::kMax) ASSERT_TRUE(ok(save(base)));
    EXPECT_EQ(save(base), map({{"ok", false}, {"message", QStringLiteral("You can have up to 20 reminders")}}));

    // The delete goes from 20 to 19 and the new save back to 20, so the undo finds no room and is
    // refused with the limit's message.
    EXPECT_TRUE(ok(act(QStringLiteral("reminderDelete"), map({{"id", first.id}}))));
    EXPECT_TRUE(ok(save(base)));
    EXPECT_EQ(act(QStringLiteral("reminderUndo"), map({{"id", first.id}})).value(QStringLiteral("message")).toString(),
              QStringLiteral("You can have up to 20 reminders"));
    EXPECT_FALSE(ok(act(QStringLiteral("reminderUndo"), map({{"id", first.id}}))));
}

TEST_F(PanelBinderTest, StudyReminderNeedsNumbersAndThePermission) {
    // The hour is the text "9": it is refused and not converted, although it reads as a number.
    EXPECT_EQ(
        act(QStringLiteral("studyReminderSet"), map({{"enabled", true}, {"hour", QStringLiteral("9")}, {"minute", 0}})),
        map({{"ok", false}}));
    // Out-of-range numbers are clamped and fractions cut: hour 25 becomes 23 and minute 5.5
    // becomes 5, so 23:05 is stored and pushed.
    EXPECT_TRUE(ok(act(QStringLiteral("studyReminderSet"), map({{"enabled", true}, {"hour", 25}, {"minute", 5.5}}))));
    const StudyReminder stored = context().studyReminderPrefs().load();
    EXPECT_TRUE(stored.enabled);
    EXPECT_EQ(stored.time, QTime(23, 5));
    const QVariantMap study = sent(QStringLiteral("setReminders")).last().args.value(QStringLiteral("study")).toMap();
    EXPECT_EQ(study, map({{"enabled", true}, {"hour", 23}, {"minute", 5}}));

    // Granted to the gateway, refused by the study reminder's own check.
    int asked = 0;
    // Replaces only the notification channel's handler. The focus alerts channel still answers
    // "granted", so the two permission sources now disagree.
    MethodChannel(channels::kNotification).setMethodCallHandler(MethodChannel::SyncHandler([&](const MethodCall &c) {
        if (c.method == QLatin1String("checkNotificationStatus")) ++asked;
        return MethodResult::success(c.method == QLatin1String("checkNotificationStatus") ? QVariant(false)
                                                                                          : QVariant(true));
    }));
    EXPECT_EQ(act(QStringLiteral("studyReminderSet"), map({{"enabled", true}, {"hour", 7}, {"minute", 0}})),
              map({{"ok", false}, {"message", QStringLiteral("Notifications are off for Quillory")}}));
    EXPECT_EQ(asked, 1);
    // The refused 7:00 was not saved: the earlier time is still there.
    EXPECT_EQ(context().studyReminderPrefs().load().time, QTime(23, 5));
}

TEST_F(PanelBinderTest, PanelShownSyncsAtMostEveryThirtySeconds) {
    int started = 0;
    // Counts the syncs that really start, since the reply to panelShown is ok either way.
    QObject::connect(binder.get(), &MenuBarPanelBinder::panelSyncStarted, [&] { ++started; });
    const qsizetype sessions = sent(QStringLiteral("setSession")).size();
    EXPECT_TRUE(ok(act(QStringLiteral("panelShown"))));
    // The second showing comes 29 s after the sync and starts none; the third comes at 30 s and
    // does. The showing in between must not restart the interval, or the third would be just 1 s
    // into it.
    clock().advance(29'000);
    EXPECT_TRUE(ok(act(QStringLiteral("panelShown"))));
    EXPECT_EQ(started, 1);
    clock().advance(1'000);
    EXPECT_TRUE(ok(act(QStringLiteral("panelShown"))));
    EXPECT_EQ(started, 2);
    // The session is unchanged: sent once at attach, never again.
    EXPECT_EQ(sent(QStringLiteral("setSession")).size(), sessions);
}

TEST_F(PanelBinderTest, EverythingButPanelShownAndOpenAppIsRefusedAfterLogout) {
    // The task and the deleted timer are real, so after the logout their actions cannot be refused
    // merely for an unknown id.
    const QString id = addTask(QStringLiteral("Plan week"));
    const QVariantMap created = act(QStringLiteral("timerCreate"), map({{"kind", QStringLiteral("stopwatch")}}));
    const QString timer = created.value(QStringLiteral("id")).toString();
    ASSERT_TRUE(ok(act(QStringLiteral("timerDelete"), map({{"id", timer}}))));
    // Called directly, with the token field still filled: the refusals below come from the logout
    // and not from a missing token.
    binder->onLogout();
    settle();
    EXPECT_EQ(sent(QStringLiteral("setSession")).last().args, map({{"signedIn", false}}));
    // The arguments are complete and valid, so what is refused is the action itself.
    const std::pair<const char *, QVariantMap> actions[] = {
        {"taskAdd", map({{"title", QStringLiteral("x")}})},
        {"taskComplete", map({{"id", id}})},
        {"timerRestore", map({{"id", timer}})},
        {"timerQuick", map({{"kind", QStringLiteral("stopwatch")}})},
        {"reminderSave",
         map({{"text", QStringLiteral("x")}, {"freq", QStringLiteral("daily")}, {"hour", 1}, {"minute", 1}})},
        {"studyReminderSet", map({{"enabled", false}, {"hour", 1}, {"minute", 1}})},
    };
    for (const auto &[action, args] : actions)
        EXPECT_EQ(act(QString::fromLatin1(action), args), map({{"ok", false}})) << action;
    // Emptied so that the count below covers only the two actions that still work.
    menuCalls.clear();
    EXPECT_TRUE(ok(act(QStringLiteral("panelShown"))));
    EXPECT_TRUE(ok(act(QStringLiteral("openApp"), map({{"section", QStringLiteral("tasks")}}))));
    // The signed-out session equals the last one sent: not sent again.
    EXPECT_EQ(sent(QStringLiteral("setSession")).size(), 0);

    // Signed in again with a lost token: refused the same way.
    binder->attach(*focus, context().localeProvider(), *todos);
    settle();
    // The binder stays attached and gets no logout; only its token seam now returns an empty text.
    token.clear();
    EXPECT_EQ(act(QStringLiteral("taskAdd"), map({{"title", QStringLiteral("x")}})), map({{"ok", false}}));
}

}  // namespace
}  // namespace quillory::test
