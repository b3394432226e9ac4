// The runner with the UI program in a process of its own, in a real window
// when the suite has a virtual display, against a notification server, a
// tray host and logind of the test's own on private buses; signed in at the
// stand-in but offline. The app keeps the real clock: a countdown rings on
// time by the parent's own timestamps; the reminders' runner is moved to
// their minute on a clock of the test's own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/features/focus/focus_test_support.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "app_delegate.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_permission_dialog.h"
#include "features/focus/ui/focus_screen.h"
#include "features/home/ui/home.screen.h"
#include "features/menu_bar/ui/menu_bar_panel_binder.h"
#include "features/reminders/mac_reminder.model.h"
#include "features/reminders/mac_reminder.store.h"
#include "features/reminders/reengagement_notification.service.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_screen.h"
#include "main_window.h"
#include "menu_bar_controller.h"
#include "notification_center.h"
#include "panel/kit/brand_marks.h"
#include "panel/kit/brand_text.h"
#include "panel/panel_controller.h"
#include "panel/panel_model.h"
#include "panel/panel_window.h"
#include "panel/timers/timer_row.h"
#include "quillory_app.h"
#include "services/preferences.h"
#include "services/secure_storage.service.h"
#include "support/fake_logind.h"
#include "support/fake_notification_server.h"
#include "support/fake_tray_host.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "support/test_child.h"
#include "ui/navigator.h"

namespace quillory::test {
namespace {

using namespace std::chrono_literals;

// Each of these names selects the child branch of one test, except kRestartedVariable: that one is
// a plain flag set beside kPanelTabsVariable to tell the second run of that test from the first.
constexpr const char *kRingVariable = "QUILLORY_RUNNER_WINDOW_RING";
constexpr const char *kNoServerVariable = "QUILLORY_RUNNER_WINDOW_NO_SERVER";
constexpr const char *kPanelVariable = "QUILLORY_RUNNER_WINDOW_PANEL";
constexpr const char *kRemindersVariable = "QUILLORY_RUNNER_WINDOW_REMINDERS";
constexpr const char *kSectionsVariable = "QUILLORY_RUNNER_WINDOW_SECTIONS";
constexpr const char *kPanelTabsVariable = "QUILLORY_RUNNER_WINDOW_PANEL_TABS";
constexpr const char *kRestartedVariable = "QUILLORY_RUNNER_WINDOW_RESTARTED";
constexpr const char *kPanelTimerVariable = "QUILLORY_RUNNER_WINDOW_PANEL_TIMER";
const QString kTimer = QStringLiteral("timer-read");
// Put in place of the session's base URL when a child is started, so the signed-in app finds no
// service there and runs offline.
const QString kNowhere = QStringLiteral("http://127.0.0.1:9");
// Used in two units: divided by 1000 it is the 20 focus seconds of the seeded timer, and in
// milliseconds it gives the parent the moment the ring is due.
constexpr qint64 kCountdownMs = 20'000;

// The remaining time a countdown's tooltip shows ("0:17" on its first line), in seconds.
std::optional<int> shownSeconds(const std::optional<QString> &tip) {
    // "0:17" followed by a line break gives 0 * 60 + 17 = 17, and "1:05" gives 65. A tooltip
    // without a leading time, or no answer at all, gives nullopt, which the waits below take as
    // "not yet".
    static const QRegularExpression time(QStringLiteral("^(\\d+):(\\d\\d)\\n"));
    if (!tip) return std::nullopt;
    const auto m = time.match(*tip);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt() * 60 + m.captured(2).toInt();
}

// The minute the seeded reminders ring: a Wednesday, the 16th, on the local
// calendar.
QDateTime reminderMinute() {
    return QDateTime(QDate(2026, 12, 16), QTime(9, 30));
}

// Reminders for that minute: daily, weekly on Wednesday, monthly on the 16th;
// a switched-off one and one for Thursday stay silent.
QList<MacReminder> minuteReminders() {
    const auto make = [](const char *id, const char *text, MacReminderFreq freq, std::optional<qint64> weekday,
                         std::optional<qint64> day, bool enabled) {
        const auto r = MacReminder::build(1'700'000'000'000, day, enabled, freq, 9, QString::fromLatin1(id), 30,
                                          QString::fromUtf8(text), weekday);
        // An ASSERT cannot be used in a lambda that returns a value, so a failed build is recorded
        // here and a default reminder stands in for it on the next line.
        EXPECT_TRUE(r) << id;
        return r.value_or(MacReminder{});
    };
    // The ids matter to the test below: it expects them with the prefix "reminder_". The Thursday
    // one does get scheduled, for a day later, while the switched-off one must not be scheduled at
    // all.
    return {make("rdaily", "Stretch", MacReminderFreq::daily, {}, {}, true),
            make("rweekly", "Water the plants", MacReminderFreq::weekly, 3, {}, true),
            make("rmonthly", "Pay the rent", MacReminderFreq::monthly, {}, 16, true),
            make("roff", "Switched off", MacReminderFreq::daily, {}, {}, false),
            make("rthursday", "Thursday class", MacReminderFreq::weekly, 4, {}, true)};
}

// One fixture for both processes. The parent owns the buses and the fakes, seeds the store and
// starts children; the child decodes the session it was given, builds the runner around the real
// app and drives its widgets. The child reports through TestChild::say, and the parent waits for
// those lines while pumping events for its fakes.
class RunnerWindowTest : public AppServerTest {
protected:
    // The store of a signed-in user with a 20 s countdown, and the
    // reminders given.
    static void seed(const QString &path, const QList<MacReminder> &reminders) {
        // Lives until the end of seed, so the parent has let go of the file before startChild
        // launches a child that opens the same path.
        const PreferenceFile preferences(path);
        FocusRepository repo(preferences.store());
        repo.saveCache({{FocusTimer::create(kTimer, QStringLiteral("Chapter"), FocusKind::countdown, 1024,
                                            1'700'000'000'000, {.focusSeconds = kCountdownMs / 1000})},
                        {},
                        {}});
        nlohmann::ordered_json stored = nlohmann::ordered_json::array();
        for (const MacReminder &r : reminders) stored.push_back(r.toJson());
        // Written under the reminder store's own key, so the app loads these as if it had saved
        // them itself. With no reminders given the value is an empty JSON array.
        preferences.store().setString(QLatin1String(MacReminderStore::kKey), QString::fromStdString(stored.dump()));
    }
    // The parent's side: the buses and the user, then the child on them.
    std::unique_ptr<TestChild> startChild(const char *variable, bool withServer,
                                          const QList<MacReminder> &reminders = {}, QStringList environment = {}) {
        // EXPECT and not ASSERT here and below, since a function that returns a value cannot use
        // the fatal form. A failure is recorded and the child is started all the same.
        EXPECT_TRUE(sessionBus.started() && systemBus.started()) << "dbus-daemon did not start";
        // Without a server the pointer stays null, so rings() and the tests that read
        // server->shown depend on having asked for one.
        if (withServer) {
            server = std::make_unique<FakeNotificationServer>(sessionBus.connect(QStringLiteral("server")));
            EXPECT_TRUE(server->registered());
        }
        tray = std::make_unique<FakeTrayHost>(sessionBus.connect(QStringLiteral("tray")));
        EXPECT_TRUE(tray->registered());
        logind = std::make_unique<FakeLogind>(systemBus.connect(QStringLiteral("logind")));
        EXPECT_TRUE(logind->registered());
        // The user is set up before restartChild reads the current session, as that session is
        // what the child receives encoded in its variable.
        useSessionOf("ada@example.org");
        const QString path = _env.tempRoot() + QStringLiteral("/home-a/preferences.json");
        seed(path, reminders);
        return restartChild(variable, environment);
    }
    // Another child on the same buses, fakes and store.
    std::unique_ptr<TestChild> restartChild(const char *variable, const QStringList &environment = {}) {
        // Nothing is seeded here, so a second child finds the preferences as the first one left
        // them. The fakes are kept as well, and what they recorded runs on across both children.
        ChildSession session = ChildSession::current(_env.tempRoot() + QStringLiteral("/home-a/preferences.json"));
        session.baseUrl = kNowhere;
        auto child = std::make_unique<TestChild>(
            variable, session.encoded(),
            TestChild::Options{.keepErrors = true,
                               .realWindow = true,
                               .environment = childBusEnvironment(sessionBus, systemBus) + environment});
        EXPECT_TRUE(child->started());
        return child;
    }
    QList<FakeNotificationServer::Shown> rings() const {
        QList<FakeNotificationServer::Shown> out;
        // Other notifications of the child may reach the same server; the body text tells the end
        // of a focus round from them.
        for (const auto &shown : server->shown)
            if (shown.body == QLatin1String("Time's up!")) out << shown;
        return out;
    }
    // The parent's fakes answer while it waits on the child.
    static void pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }

    // The child's side: the runner's start around the app, on the home
    // screen with the timers loaded. The runner's notifications are timed
    // by `runnerClock`; the app keeps the real clock.
    void startApp(const QByteArray &role, Clock &runnerClock = Clock::system()) {
        // The ASSERTs in this method end just the method, not the test that called it. Each caller
        // therefore checks HasFatalFailure() next, before it touches app or delegate, which may
        // still be null.
        const auto session = ChildSession::decode(role);
        ASSERT_TRUE(session);
        // Kept in a member because the app works on this preference file until the child ends; a
        // local would go when this method returns.
        childPreferences = session->use();
        // Kept as a sign-in is kept, so the splash finds it.
        await(SecureStorageService::saveCredentials(session->deviceId, session->token));
        // Marks the re-engagement dialog as already shown, so that it does not come up over the
        // screens the tests click on and draw.
        childPreferences->store().setBool(reengagement_prefs::kDialogShown, true);
        // As the runner's own start: closing the window is the runner's call.
        QApplication::setQuitOnLastWindowClosed(false);
        delegate = std::make_unique<runner::AppDelegate>(runnerClock);
        // The runner calls back for the UI program during its launch. The raw pointer is noted on
        // the way, as the tests reach the navigator, the context and the widgets through it.
        delegate->applicationDidFinishLaunching([this] {
            // The app gets the system clock even when the runner was given a manual one. Moving
            // runnerClock therefore shifts the notifications but not the app's own idea of the
            // time.
            app = new QuilloryApp(QStringLiteral("en"), QStringLiteral("default"), Clock::system());
            return app;
        });
        // The splash finds the service away and goes home offline.
        ASSERT_TRUE(waitUntil([&] { return topRoute() == QLatin1String("/home"); }, 60s)) << topRoute().toStdString();
        // Arriving on the home screen does not mean the cache has been read. The tests look up the
        // seeded timer by id, so they need the list as well.
        ASSERT_TRUE(waitUntil([&] { return app->context().focusProvider().loaded(); }, 30s));
    }
    QString topRoute() const {
        // There may be no route yet while the app starts. The empty name then simply fails the
        // comparison with "/home" and the wait goes on.
        Route *current = app->navigator().currentRoute();
        return current ? current->name() : QString();
    }
    // Then the countdown started from the focus screen.
    void startRunner(const QByteArray &role) {
        startApp(role);
        if (HasFatalFailure()) return;
        FocusProvider &focus = app->context().focusProvider();
        openFocusScreen(app, app->context(), kTimer);
        QWidget *toggle = nullptr;
        // The screen is built after the call that opens it, so the button is searched for afresh
        // on each turn and has to be visible too before a click can reach it.
        ASSERT_TRUE(waitUntil(
            [&] {
                toggle = app->findChild<QWidget *>(QStringLiteral("focus-toggle-") + kTimer);
                return toggle && toggle->isVisible();
            },
            30s));
        settleStartedWork();
        // Read before the click on purpose. The real start can then be no earlier than this, so
        // startedAt + 20,000 is a lower bound for the ring, and the parent can demand that it does
        // not ring sooner.
        const qint64 startedAt = QDateTime::currentMSecsSinceEpoch();
        QTest::mouseClick(toggle, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return focus.timerById(kTimer)->state == FocusState::running; }, 10s));
        TestChild::say(QStringLiteral("started %1").arg(startedAt));
    }
    // The child's side without a countdown: the main window closed.
    void startSignedIn(const QByteArray &role) {
        startApp(role);
        if (HasFatalFailure()) return;
        runner::PanelController *panel = delegate->menuBar().panel();
        ASSERT_TRUE(panel);
        // The panel's model learns of the user from the app some time after the launch. Opened
        // earlier, the panel would not yet show a signed-in user's content.
        ASSERT_TRUE(waitUntil([&] { return panel->model().signedIn(); }, 30s));
        delegate->mainWindow()->close();
        settleStartedWork();
    }
    // Permission questions on show; each one seen is remembered.
    int questions() {
        // Counts the questions visible right now and, as a side effect, adds each new one to
        // seenQuestions. Used as a wait's condition it therefore also catches a question that
        // comes and goes between two checks of the test itself.
        int shown = 0;
        for (QPushButton *no : app->findChildren<QPushButton *>(QStringLiteral("permission-ask-no"))) {
            if (!no->isVisible()) continue;
            ++shown;
            // A QPointer turns null when its button is deleted but stays in the list, so the size
            // still counts that question, and a new button at the same address is not mistaken for
            // the old one.
            if (!seenQuestions.contains(no)) seenQuestions << no;
        }
        return shown;
    }
    QVariant call(const QString &channel, const QString &method) {
        return await(MethodChannel(channel).invokeMethod(method));
    }

    // Members go in the reverse of this order: the runner first, then its preferences and its
    // clock, then the fakes, and the buses those are connected to last. Keep the order when adding
    // a member.
    PrivateBus sessionBus;
    PrivateBus systemBus;
    std::unique_ptr<FakeNotificationServer> server;
    std::unique_ptr<FakeTrayHost> tray;
    std::unique_ptr<FakeLogind> logind;
    // Goes after the runner it times.
    std::unique_ptr<ManualClock> runnerClock;
    // The child's preference file, for the rest of its run.
    std::unique_ptr<PreferenceFile> childPreferences;
    std::unique_ptr<runner::AppDelegate> delegate;
    QuilloryApp *app = nullptr;
    QList<QPointer<QPushButton>> seenQuestions;
};

TEST_F(RunnerWindowTest, ACountdownRingsOnTimeWithTheWindowClosedAndItsClickBringsTheWindowBack) {
    if (const auto role = TestChild::role(kRingVariable)) {
        startRunner(*role);
        if (HasFatalFailure()) return;
        // Granted: the start asks nothing, and the end is in the runner's hands.
        ASSERT_TRUE(waitUntil(
            [&] {
                // Narrowed to the focus_ prefix so that some other pending notification cannot end
                // the wait before the countdown's end has been handed over.
                return !delegate->notifications()
                            .pendingIdentifiers()
                            .filter(QRegularExpression(QStringLiteral("^focus_")))
                            .isEmpty();
            },
            10s));
        // The guard has to be done before the questions are counted; a count of 0 taken while it
        // is still busy could just be too early.
        ASSERT_TRUE(waitUntil([&] { return !app->context().focusPermissionGuard().busy(); }, 10s));
        EXPECT_EQ(questions(), 0);
        runner::MainWindow *window = delegate->mainWindow();
        EXPECT_TRUE(looksDrawn(*window, QStringLiteral("runner-countdown-running-en"), {{"focusScreen", {600, 400}}}));
        window->close();
        settleStartedWork();
        TestChild::say(QStringLiteral("closed visible=%1 alive=%2")
                           .arg(int(window->isVisible()))
                           .arg(int(delegate->menuBar().keepsAppAlive())));
        // From here the runner's own loop runs, as in the program: a quit ends it.
        QTimer poll;
        // Lets the return of the window be reported once, although the poll goes on every 20 ms.
        bool shown = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (shown || !window->isVisible()) return;
            // Set before settleStartedWork, which handles events: the poll can fire again inside
            // that call, and with the flag still false it would enter this block a second time.
            shown = true;
            settleStartedWork();
            EXPECT_TRUE(looksDrawn(*window, QStringLiteral("runner-window-back-en"), {{"focusScreen", {600, 400}}}));
            // Adds the questions on show to those ever seen, so asked=0 means that none was on
            // show at any check since the start.
            TestChild::say(QStringLiteral("window back asked=%1").arg(questions() + seenQuestions.size()));
        });
        poll.start(20);
        // An orphan goes after a while.
        QTimer::singleShot(5min, [] { std::_Exit(1); });
        // Returns when something quits the application, which closing the window must not do. The
        // line said after it is what the parent checks for not having come.
        QApplication::exec();
        TestChild::say(QStringLiteral("quit"));
        return;
    }

    auto child = startChild(kRingVariable, true);
    ASSERT_TRUE(child->waitForOutput("started ", 2min, pump)) << child->outputText();
    static const QRegularExpression startedLine(QStringLiteral("started (\\d+)"));
    // A child that said "started 1700000000000" gives a ring due at 1700000020000. Such values do
    // not fit an int, hence toLongLong.
    const qint64 endsAt = startedLine.match(QString::fromUtf8(child->output())).captured(1).toLongLong() + kCountdownMs;

    // The tray item registers with the host; its tooltip counts down. Only
    // a real window's platform has the desktop's tray (run under xvfb-run).
    const bool withTray = !qEnvironmentVariableIsEmpty("DISPLAY");
    QString item;
    // Filled while the window is still open and read again after it has closed, so the second
    // comparison shows the countdown going on past the close.
    std::optional<int> later;
    if (withTray) {
        ASSERT_TRUE(waitUntil([&] { return !tray->items.isEmpty(); }, 30s)) << child->outputText();
        item = tray->items.constFirst();
        std::optional<int> first;
        // The tooltip may be unanswered or without a time at first, so the condition stores the
        // parsed value and asks whether there is one. The first reading kept is a real one.
        ASSERT_TRUE(waitUntil([&] { return (first = shownSeconds(tray->toolTipOf(item))).has_value(); }, 10s))
            << tray->toolTipOf(item).value_or(QStringLiteral("(no answer)")).toStdString();
        EXPECT_LE(*first, kCountdownMs / 1000);
        EXPECT_TRUE(tray->toolTipOf(item).value_or(QString()).endsWith(QStringLiteral("\nChapter")));
        EXPECT_TRUE(waitUntil(
            [&] {
                // Strictly less: with 17 read first, a repeated 17 keeps waiting and 16 ends it. A
                // tooltip that stands still runs into the 10 s limit.
                later = shownSeconds(tray->toolTipOf(item));
                return later && *later < *first;
            },
            10s));
    }

    // Closed: the process, its tray item and the countdown go on.
    ASSERT_TRUE(child->waitForOutput("closed ", 1min, pump)) << child->outputText();
    EXPECT_TRUE(child->output().contains("closed visible=0 alive=1")) << child->outputText();
    if (withTray) {
        // The same item as before the close, not one registered anew, must still be on the bus.
        EXPECT_TRUE(tray->stillThere(item));
        EXPECT_TRUE(waitUntil(
            [&] {
                const std::optional<int> now = shownSeconds(tray->toolTipOf(item));
                return now && later && *now < *later;
            },
            10s));
    }
    EXPECT_TRUE(logind->inhibitors.contains(QStringLiteral("idle|Quillory|Focus round (rings on time)|block")))
        << logind->inhibitors.join(u',').toStdString();

    // The ring, by the parent's clock.
    const auto untilEnd = std::chrono::milliseconds(std::max<qint64>(0, endsAt - QDateTime::currentMSecsSinceEpoch()));
    // The remaining time is held at zero or more, as the tray checks above may already have used
    // up the 20 s. With 12 s left this waits up to 42 s; the 30 s on top let a late ring arrive
    // and be judged by the bound below.
    ASSERT_TRUE(waitUntil([&] { return !rings().isEmpty(); }, untilEnd + 30s)) << child->outputText();
    const FakeNotificationServer::Shown ring = rings().constFirst();
    EXPECT_EQ(ring.summary, QStringLiteral("Chapter"));
    // No tolerance on the early side, because endsAt counts from a moment before the click. For an
    // end at 20,000 ms a ring from 20,000 to 22,500 passes.
    EXPECT_GE(ring.atMs, endsAt);
    EXPECT_LE(ring.atMs, endsAt + 2500) << "late by " << ring.atMs - endsAt << " ms";

    // A click on it brings the window back.
    server->click(ring.id);
    ASSERT_TRUE(child->waitForOutput("window back", 1min, pump)) << child->outputText();
    EXPECT_TRUE(child->output().contains("window back asked=0")) << child->outputText();
    // Checked after the click and the window's return, so neither of them may have rung the round
    // a second time.
    EXPECT_EQ(rings().size(), 1);
    EXPECT_FALSE(child->output().contains("quit"));
    // The child is still in its event loop and would stay there until its five-minute limit.
    child->kill();
}

TEST_F(RunnerWindowTest, WithoutANotificationServerPermissionIsNotDeterminedAndAFocusStartAsksOnce) {
    if (const auto role = TestChild::role(kNoServerVariable)) {
        startRunner(*role);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitUntil([&] { return questions() > 0; }, 10s));
        EXPECT_EQ(questions(), 1);
        auto *no = app->findChild<QPushButton *>(QStringLiteral("permission-ask-no"));
        // Answered once it is fully in.
        settleStartedWork(1s);
        // Declines the question. The checks that follow expect no second question and nothing
        // handed to the runner.
        no->click();
        // Both conditions are needed: the dialog can be gone while the guard still works on the
        // answer, and a further question could come out of that.
        ASSERT_TRUE(waitUntil([&] { return questions() == 0 && !app->context().focusPermissionGuard().busy(); }, 10s))
            << questions() << " questions, guard busy " << app->context().focusPermissionGuard().busy();
        settleStartedWork();
        EXPECT_EQ(questions(), 0);
        // Every earlier call of questions() added to this list, so a second question that was
        // closed again before now would still make it 2.
        EXPECT_EQ(seenQuestions.size(), 1);
        // With the permission refused, the countdown runs in the app without its end being
        // scheduled in the runner.
        EXPECT_TRUE(delegate->notifications().pendingIdentifiers().isEmpty());
        // Not determined, in each channel's own words.
        EXPECT_EQ(call(channels::kFocusAlerts, QStringLiteral("permissionState")), QStringLiteral("denied"));
        EXPECT_EQ(call(channels::kReminders, QStringLiteral("permissionStatus")), QStringLiteral("notDetermined"));
        EXPECT_EQ(call(channels::kNotification, QStringLiteral("checkNotificationStatus")), false);
        TestChild::say(QStringLiteral("asked once"));
        // Taken down here rather than with the fixture, so the runner ends before the test body
        // does. The parent then waits for the process to exit by itself.
        delegate.reset();
        return;
    }

    // The session bus is up, but nothing on it offers the notification service; that is the state
    // under test.
    auto child = startChild(kNoServerVariable, false);
    ASSERT_TRUE(child->waitForOutput("asked once", 2min, pump)) << child->outputText();
    EXPECT_TRUE(child->waitForExit(1min, pump)) << child->outputText();
}

TEST_F(RunnerWindowTest, TheTrayItemTogglesThePanelAndItsOpenLinkBringsTheWindowBack) {
    if (const auto role = TestChild::role(kPanelVariable)) {
        startSignedIn(*role);
        if (HasFatalFailure()) return;
        runner::PanelController *panel = delegate->menuBar().panel();
        TestChild::say(QStringLiteral("ready"));
        // Each change of the panel is told; its second opening takes "Open Quillory".
        int shown = 0, hidden = 0;
        // Holds the state of the previous poll, so that a change is reported once and not every 20
        // ms.
        bool was = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const bool now = panel->isShown();
            if (now == was) return;
            was = now;
            if (!now) {
                // The counter and the main window's state tell the two closings apart: the first,
                // by the tray, must leave the window hidden, and the second, by the open link,
                // must find it visible.
                TestChild::say(QStringLiteral("panel hidden %1 main=%2")
                                   .arg(++hidden)
                                   .arg(int(delegate->mainWindow()->isVisible())));
                return;
            }
            QWidget *w = panel->window();
            const QRect avail = w->screen()->availableGeometry();
            // The panel is 360 wide, so 368 leaves 8 px at the right edge. On an area 1280 wide
            // starting at 0 the panel has x = 912 and ends at 1272; its top sits 6 px below the
            // area's.
            const bool topRight = w->x() == avail.x() + avail.width() - 368 && w->y() == avail.y() + 6;
            TestChild::say(QStringLiteral("panel shown %1 w=%2 h=%3 topright=%4 frameless=%5")
                               .arg(++shown)
                               .arg(w->width())
                               .arg(w->height())
                               .arg(int(topRight))
                               .arg(int(bool(w->windowFlags() & Qt::FramelessWindowHint))));
            // Drawn a little after the opening, so the panel has had time to lay itself out. With
            // w as the context the call is dropped if the window is deleted before.
            if (shown == 1)
                QTimer::singleShot(300, w, [w] {
                    EXPECT_TRUE(looksDrawn(*w, QStringLiteral("runner-panel-real-en"), {{"panel-tabs", {300, 30}}}));
                });
            // Left for the second opening, since the first one has to be closed by the tray click.
            if (shown == 2)
                QTimer::singleShot(300, w, [w] {
                    if (auto *open = w->findChild<QAbstractButton *>(QStringLiteral("panel-open-app")))
                        QTest::mouseClick(open, Qt::LeftButton);
                });
        });
        poll.start(20);
        // Bounds the life of a child whose parent has gone, as the loop below has no end of its
        // own.
        QTimer::singleShot(5min, [] { std::_Exit(1); });
        QApplication::exec();
        return;
    }

    // The tray lives on a real window's platform (run under xvfb-run).
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs a display for the tray item";
    auto child = startChild(kPanelVariable, true);
    ASSERT_TRUE(child->waitForOutput("ready", 2min, pump)) << child->outputText();
    std::optional<QString> live;
    ASSERT_TRUE(waitUntil([&] { return (live = tray->liveItem()).has_value(); }, 30s)) << child->outputText();
    // An item can register again from another connection while the runner
    // starts: each click goes to the newest one still on the bus.
    const auto click = [&] {
        return waitUntil([&] { return (live = tray->liveItem()).has_value(); }, 10s) && tray->activate(*live);
    };
    // A wait that keeps handling events. A plain sleep would leave the child's calls to the fakes
    // unanswered for that long.
    const auto pause = [](std::chrono::milliseconds span) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < span.count()) pump();
    };

    ASSERT_TRUE(click()) << tray->items.join(u' ').toStdString() << '\n' << child->outputText();
    ASSERT_TRUE(child->waitForOutput("panel shown 1", 30s, pump)) << child->outputText();
    static const QRegularExpression first(
        QStringLiteral("panel shown 1 w=(\\d+) h=(\\d+) topright=(\\d) frameless=(\\d)"));
    const auto m = first.match(QString::fromUtf8(child->output()));
    ASSERT_TRUE(m.hasMatch()) << child->outputText();
    EXPECT_EQ(m.captured(1).toInt(), 360);
    // The height follows the panel's content, so it is checked against a range, while the width is
    // fixed.
    EXPECT_GE(m.captured(2).toInt(), 80);
    EXPECT_LE(m.captured(2).toInt(), 540);
    EXPECT_EQ(m.captured(3), QStringLiteral("1"));
    EXPECT_EQ(m.captured(4), QStringLiteral("1"));

    // Leaves the first opening on show long enough for the child's picture, taken 300 ms after it;
    // a click right away would hide the panel under it.
    pause(1s);
    ASSERT_TRUE(click()) << tray->items.join(u' ').toStdString() << '\n' << child->outputText();
    ASSERT_TRUE(child->waitForOutput("panel hidden 1 main=0", 30s, pump)) << child->outputText();
    pause(1s);
    ASSERT_TRUE(click()) << tray->items.join(u' ').toStdString() << '\n' << child->outputText();
    ASSERT_TRUE(child->waitForOutput("panel shown 2", 30s, pump)) << child->outputText();
    // Its open link: the main window is back and the panel goes.
    ASSERT_TRUE(child->waitForOutput("panel hidden 2 main=1", 30s, pump)) << child->outputText();
    child->kill();
}

TEST_F(RunnerWindowTest, RemindersSetForTheNextMinuteRingOnceEachWithTheirTexts) {
    if (const auto role = TestChild::role(kRemindersVariable)) {
        // The runner's clock, half a minute before; the test moves it.
        runnerClock = std::make_unique<ManualClock>(reminderMinute().addSecs(-30).toMSecsSinceEpoch());
        startApp(*role, *runnerClock);
        if (HasFatalFailure()) return;
        runner::NotificationCenter &center = delegate->notifications();
        // Sorted because the runner's order is not what is under test. The expected list below is
        // in alphabetical order for the same reason.
        const auto scheduled = [&] {
            QStringList ids = center.pendingIdentifiers().filter(QRegularExpression(QStringLiteral("^reminder_")));
            ids.sort();
            return ids;
        };
        // The home screen's binder loads the store and has the runner schedule it.
        const QStringList expected{QStringLiteral("reminder_rdaily"), QStringLiteral("reminder_rmonthly"),
                                   QStringLiteral("reminder_rthursday"), QStringLiteral("reminder_rweekly")};
        // Equality with the whole list also proves that the switched-off reminder was left out,
        // which a search for the four names would not.
        ASSERT_TRUE(waitUntil([&] { return scheduled() == expected; }, 60s)) << scheduled().join(u',').toStdString();
        const qint64 minute = reminderMinute().toMSecsSinceEpoch();
        for (const char *id : {"reminder_rdaily", "reminder_rweekly", "reminder_rmonthly"})
            EXPECT_EQ(center.nextFireMs(QLatin1String(id)), minute) << id;
        // The 16th is a Wednesday, so the weekly reminder for Thursday is due at 9:30 on the 17th,
        // outside the time this test moves through.
        EXPECT_EQ(center.nextFireMs(QStringLiteral("reminder_rthursday")),
                  reminderMinute().addDays(1).toMSecsSinceEpoch());

        // Declared before the listener, so it is destroyed after it and the connected lambda
        // cannot write to a list that has gone.
        QStringList delivered;
        QObject listening;  // the connection goes with the list it fills
        QObject::connect(&center, &runner::NotificationCenter::delivered, &listening,
                         [&](const QString &id) { delivered << id + u'@' + QString::number(runnerClock->nowMs()); });
        // From 9:29:30 to exactly 9:30:00. The deliveries note the clock's time, so each entry
        // should end in that minute's milliseconds.
        runnerClock->advance(30'000);
        // At least three, not exactly three: a surplus ring should not hold up the wait but show
        // in the text compared by the parent.
        ASSERT_TRUE(waitUntil([&] { return delivered.size() >= 3; }, 60s)) << delivered.join(u',').toStdString();
        // The next two minutes ring nothing more.
        for (int second = 0; second < 120; ++second) runnerClock->advance(1000);
        settleStartedWork();
        // All three are due at the same instant and may come in any order.
        delivered.sort();
        TestChild::say(QStringLiteral("rung ") + delivered.join(u','));
        delegate.reset();
        return;
    }

    auto child = startChild(kRemindersVariable, true, minuteReminders());
    ASSERT_TRUE(child->waitForOutput("rung ", 3min, pump)) << child->outputText();
    const QString at = u'@' + QString::number(reminderMinute().toMSecsSinceEpoch());
    // arg() puts the time in at all three places of %1. The closing newline makes a fourth ring,
    // or a second one of the same reminder, fail the comparison.
    const QString rung = QStringLiteral("rung reminder_rdaily%1,reminder_rmonthly%1,reminder_rweekly%1\n").arg(at);
    EXPECT_TRUE(child->output().contains(rung.toUtf8())) << child->outputText();
    // What the notification server was asked to show: each once, the
    // reminder's text as its title.
    ASSERT_TRUE(waitUntil([&] { return server->shown.size() >= 3; }, 30s)) << child->outputText();
    QStringList shown;
    for (const auto &s : server->shown) {
        // The body is kept beside the title, so "Stretch|" also asserts that the body is empty.
        shown << s.summary + u'|' + s.body;
        EXPECT_EQ(s.hints.value(QStringLiteral("x-quillory-thread")).toString(), QStringLiteral("reminders"));
    }
    shown.sort();
    // Comparing full sorted lists checks the number of notifications along with their texts.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Pay the rent|"), QStringLiteral("Stretch|"),
                                  QStringLiteral("Water the plants|")}));
    EXPECT_TRUE(child->waitForExit(1min, pump)) << child->outputText();
}

// 85 s before a whole hour on the runner's clock.
QDateTime beforeTheHour() {
    // The reminder made in the panel test gets no time typed in. At 9:58:35 its editor is expected
    // to offer 10:00, which is 85 s away.
    return QDateTime(QDate(2026, 12, 16), QTime(9, 58, 35));
}

// The maps of the channel trace's lines whose "action" is `action`.
QList<QVariantMap> tracedActions(const QString &path, const QString &action) {
    // Reads one JSON document per line and returns the matches in the order of the file, so
    // first() is the earliest. An unreadable file gives an empty list, which the callers turn into
    // a failure by their own checks.
    QList<QVariantMap> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return out;
    // A std::function because the lambda calls itself, which it could not do through a variable
    // declared with auto.
    const std::function<void(const QVariant &)> walk = [&](const QVariant &v) {
        if (v.typeId() == QMetaType::QVariantMap) {
            const QVariantMap m = v.toMap();
            // The map with the action may lie anywhere inside a traced message, so a match is
            // noted and the search still goes on into its values.
            if (m.value(QStringLiteral("action")) == action) out << m;
            for (const QVariant &inner : m) walk(inner);
        } else if (v.typeId() == QMetaType::QVariantList) {
            for (const QVariant &inner : v.toList()) walk(inner);
        }
    };
    // Splitting leaves an empty piece after the last newline, which is skipped. A line cut short
    // by the kill does not parse and so adds nothing.
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.isEmpty()) walk(QJsonDocument::fromJson(line).toVariant());
    return out;
}

TEST_F(RunnerWindowTest, AReminderMadeInThePanelRingsAfterTheAppIsKilledAndStartedAgain) {
    if (const auto role = TestChild::role(kPanelTabsVariable)) {
        // Both runs of this test come in through the same role; the flag alone decides whether
        // this one makes the reminder or waits for it to ring.
        const bool again = !qEnvironmentVariableIsEmpty(kRestartedVariable);
        // The first run starts at 9:58:35 and the second at 9:58:45, so time has gone on over the
        // kill while the reminder is still ahead.
        runnerClock = std::make_unique<ManualClock>(beforeTheHour().addSecs(again ? 10 : 0).toMSecsSinceEpoch());
        startApp(*role, *runnerClock);
        if (HasFatalFailure()) return;
        if (again) {
            runner::NotificationCenter &center = delegate->notifications();
            const auto scheduled = [&] {
                return center.pendingIdentifiers().filter(QRegularExpression(QStringLiteral("^reminder_")));
            };
            // The store was seeded without reminders, so the single one found here is the one the
            // killed process saved.
            ASSERT_TRUE(waitUntil([&] { return scheduled().size() == 1; }, 60s))
                << scheduled().join(u',').toStdString();
            const QDateTime hour(beforeTheHour().date(), QTime(10, 0));
            EXPECT_EQ(center.nextFireMs(scheduled().first()), hour.toMSecsSinceEpoch());
            QStringList delivered;
            QObject listening;
            QObject::connect(&center, &runner::NotificationCenter::delivered, &listening,
                             [&](const QString &id) { delivered << id; });
            // Moves the clock by exactly what is left to the hour, 75 s when it still stands at
            // 9:58:45.
            runnerClock->advance(hour.toMSecsSinceEpoch() - runnerClock->nowMs());
            ASSERT_TRUE(waitUntil([&] { return !delivered.isEmpty(); }, 60s));
            TestChild::say(QStringLiteral("rung ") + delivered.join(u','));
            // Stays up after its report, because the parent goes on to wait for the notification
            // on the bus and then kills the process itself.
            TestChild::waitToBeKilled();
            return;
        }
        runner::PanelController *panel = delegate->menuBar().panel();
        ASSERT_TRUE(panel);
        runner::PanelModel &model = panel->model();
        ASSERT_TRUE(waitUntil([&] { return model.signedIn(); }, 30s));
        delegate->mainWindow()->close();
        settleStartedWork();
        // Sends a key press to the widget with the focus, or else to the active window, and does
        // nothing when there is neither. The check after each use is what notices a key that went
        // nowhere.
        const auto keyTo = [](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
            QKeyEvent press(QEvent::KeyPress, key, mods);
            if (to) QApplication::sendEvent(to, &press);
        };
        const auto focusedName = [] {
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        };
        // The Tasks tab: the caret is in its add field when it opens.
        delegate->menuBar().showPanel(QStringLiteral("tasks"));
        ASSERT_TRUE(waitUntil([&] { return panel->isShown(); }, 30s));
        // Key focus needs an active window. The platform is asked for it and Qt is told as well,
        // so the test does not hang on a window manager being there to grant it.
        panel->window()->activateWindow();
        QApplication::setActiveWindow(panel->window());
        // Advancing by zero leaves the clock at 9:58:35, and the 10:00 expected of the new
        // reminder depends on that.
        runnerClock->advance(0);
        ASSERT_TRUE(waitUntil([&] { return focusedName() == QLatin1String("tasks-add-field"); }, 30s))
            << focusedName().toStdString();
        // The wait before it is needed: keyClicks types into whichever widget has the focus, and
        // that could be another field or none.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Buy milk"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        TodoProvider &todo = app->context().todoProvider();
        const auto held = [&] {
            for (const TodoItem &item : todo.items())
                if (item.title == QLatin1String("Buy milk")) return true;
            return false;
        };
        ASSERT_TRUE(waitUntil(held, 3s));
        // The Reminders tab: Ctrl+N, a text and Return.
        model.selectTab(runner::PanelTab::reminders);
        settleStartedWork();
        keyTo(Qt::Key_N, Qt::ControlModifier);
        // Can be checked without a wait, since sendEvent has handled the key by the time it
        // returns.
        ASSERT_TRUE(model.reminderTab().reminderDraft());
        runnerClock->advance(0);
        ASSERT_TRUE(waitUntil([&] { return focusedName() == QLatin1String("reminder-editor-text"); }, 30s))
            << focusedName().toStdString();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Call grandma"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The line "saved" brings the kill, so it must not be said before the reminder is in the
        // preferences; otherwise the second run could find nothing to ring.
        ASSERT_TRUE(waitUntil(
            [&] {
                return childPreferences->store()
                    .getString(QLatin1String(MacReminderStore::kKey))
                    .contains(QStringLiteral("Call grandma"));
            },
            30s));
        TestChild::say(QStringLiteral("saved"));
        TestChild::waitToBeKilled();
        return;
    }

    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs a display for the panel's keys";
    const QString trace = _env.tempRoot() + QStringLiteral("/channel-trace.jsonl");
    // The trace variable goes to this child alone. The restarted one is not given it, so the file
    // describes the first run.
    auto child = startChild(kPanelTabsVariable, true, {}, {QStringLiteral("QUILLORY_CHANNEL_TRACE=") + trace});
    ASSERT_TRUE(child->waitForOutput("saved", 3min, pump)) << child->outputText();
    child->kill();
    const QList<QVariantMap> saves = tracedActions(trace, QStringLiteral("reminderSave"));
    ASSERT_FALSE(saves.isEmpty());
    EXPECT_EQ(saves.first().value(QStringLiteral("text")), QStringLiteral("Call grandma"));
    // Neither the frequency nor the time was entered, so these three lines pin down the editor's
    // defaults: daily, at the next whole hour after 9:58:35.
    EXPECT_EQ(saves.first().value(QStringLiteral("freq")), QStringLiteral("daily"));
    EXPECT_EQ(saves.first().value(QStringLiteral("hour")).toInt(), 10);
    EXPECT_EQ(saves.first().value(QStringLiteral("minute")).toInt(), 0);
    const QList<QVariantMap> adds = tracedActions(trace, QStringLiteral("taskAdd"));
    ASSERT_FALSE(adds.isEmpty());
    EXPECT_EQ(adds.first().value(QStringLiteral("title")), QStringLiteral("Buy milk"));

    // Same store, same server, a new process. The flag makes it take the other half of the child's
    // branch.
    auto again = restartChild(kPanelTabsVariable, {QString::fromLatin1(kRestartedVariable) + QStringLiteral("=1")});
    ASSERT_TRUE(again->waitForOutput("rung ", 3min, pump)) << again->outputText();
    // Looks through all the notifications, as the server's list also holds whatever the first
    // child had shown.
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto &shown : server->shown)
                if (shown.summary == QLatin1String("Call grandma")) return true;
            return false;
        },
        30s))
        << again->outputText();
    again->kill();
}

TEST_F(RunnerWindowTest, TheTrayOpensThePanelWhereCtrlNANameAndReturnStartAPomodoro) {
    if (const auto role = TestChild::role(kPanelTimerVariable)) {
        startSignedIn(*role);
        if (HasFatalFailure()) return;
        runner::PanelController *panel = delegate->menuBar().panel();
        TestChild::say(QStringLiteral("ready"));
        // The parent activates the tray item.
        ASSERT_TRUE(waitUntil([&] { return panel->isShown(); }, 60s));
        // The shortcut is a key of the panel, so the panel has to be the active window before
        // Ctrl+N is sent.
        panel->window()->activateWindow();
        QApplication::setActiveWindow(panel->window());
        settleStartedWork();
        // Right after the opening no widget may have the focus yet; the window itself then takes
        // the key.
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : panel->window();
        QTest::keyClick(to, Qt::Key_N, Qt::ControlModifier);
        ASSERT_TRUE(waitUntil(
            [&] {
                QWidget *f = QApplication::focusWidget();
                return f && f->objectName() == QLatin1String("timer-editor-name");
            },
            30s));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Essay"));
        // Started directly before the key press, so the figure covers the whole way from Return to
        // a timer the app reports as running.
        QElapsedTimer sinceReturn;
        sinceReturn.start();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        FocusProvider &focus = app->context().focusProvider();
        // Holds a copy of the timer, so its id and length can still be read later without going
        // back to the provider's list.
        std::optional<FocusTimer> made;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const FocusTimer &t : focus.timers())
                    if (t.name == QLatin1String("Essay") && t.state == FocusState::running) made = t;
                return made.has_value();
            },
            30s));
        // Read before the wait for the row, so the time the panel takes to draw it does not count.
        // It does include the wait's own polling.
        const qint64 runningAfterMs = sinceReturn.elapsed();
        // Its row, with the clock going.
        runner::TimerRow *row = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                // The row's name is built from the new timer's id, so this finds the row of this
                // very timer. Some text on its clock is required, as the next check compares
                // against it.
                row = panel->window()->findChild<runner::TimerRow *>(QStringLiteral("timer-row-") + made->timerUgid);
                return row && row->isVisible() && !row->clock()->text().isEmpty();
            },
            30s));
        const QString first = row->clock()->text();
        // A different text is enough to show that the clock runs; a frozen one would fail after 30
        // s.
        ASSERT_TRUE(waitUntil([&] { return row->clock()->text() != first; }, 30s)) << first.toStdString();
        auto *name = row->findChild<runner::BrandLabel *>(QStringLiteral("timer-row-name"));
        EXPECT_TRUE(looksDrawn(*panel->window(), QStringLiteral("runner-panel-timers-real-en"),
                               {{"timer-row-clock", {40, 20}}}));
        // The name comes last because it may contain blanks: the parent's pattern takes everything
        // up to the line's end for it. A row without a name label gives an empty name there.
        TestChild::say(
            QStringLiteral("made kind=%1 minutes=%2 running-after=%3 shown=%4 main=%5 row=%6")
                .arg(made->kind == FocusKind::pomodoro ? QStringLiteral("pomodoro") : QStringLiteral("other"))
                .arg(made->focusSeconds / 60)
                .arg(runningAfterMs)
                .arg(int(panel->isShown()))
                .arg(int(delegate->mainWindow()->isVisible()))
                .arg(name ? name->fullText() : QString()));
        TestChild::waitToBeKilled();
        return;
    }

    // The tray lives on a real window's platform (run under xvfb-run).
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs a display for the tray item";
    const QString trace = _env.tempRoot() + QStringLiteral("/channel-trace.jsonl");
    auto child = startChild(kPanelTimerVariable, true, {}, {QStringLiteral("QUILLORY_CHANNEL_TRACE=") + trace});
    ASSERT_TRUE(child->waitForOutput("ready", 2min, pump)) << child->outputText();
    std::optional<QString> live;
    // Finding and activating are retried together until one activation is accepted, and no further
    // click follows. A second one would toggle the panel shut again.
    ASSERT_TRUE(waitUntil([&] { return (live = tray->liveItem()).has_value() && tray->activate(*live); }, 30s))
        << tray->items.join(u' ').toStdString() << '\n'
        << child->outputText();
    ASSERT_TRUE(child->waitForOutput("made ", 2min, pump)) << child->outputText();
    static const QRegularExpression made(
        QStringLiteral("made kind=(\\w+) minutes=(\\d+) running-after=(\\d+) shown=(\\d) main=(\\d) row=([^\\n]*)\\n"));
    const auto m = made.match(QString::fromUtf8(child->output()));
    // Done before the checks, since a failing ASSERT leaves the test at once and the output needed
    // has already been read.
    child->kill();
    ASSERT_TRUE(m.hasMatch()) << child->outputText();
    EXPECT_EQ(m.captured(1), QStringLiteral("pomodoro"));
    // The length was not typed in: 25 minutes and the pomodoro kind are what a bare name and
    // Return give.
    EXPECT_EQ(m.captured(2).toInt(), 25);
    EXPECT_LE(m.captured(3).toInt(), 3000) << "running after " << m.captured(3).toStdString() << " ms";
    std::printf("the pomodoro ran %d ms after Return\n", m.captured(3).toInt());
    EXPECT_EQ(m.captured(4), QStringLiteral("1"));
    EXPECT_EQ(m.captured(5), QStringLiteral("0"));
    EXPECT_EQ(m.captured(6), QStringLiteral("Essay"));
    const QList<QVariantMap> creates = tracedActions(trace, QStringLiteral("timerCreate"));
    // Exactly one, so Return must not have sent the creation twice.
    ASSERT_EQ(creates.size(), 1);
    const QVariantMap expected{{QStringLiteral("action"), QStringLiteral("timerCreate")},
                               {QStringLiteral("kind"), QStringLiteral("pomodoro")},
                               {QStringLiteral("name"), QStringLiteral("Essay")},
                               {QStringLiteral("start"), true},
                               {QStringLiteral("minutes"), 25}};
    // Compares the whole map, so a key too many fails as well as a wrong value. The number parsed
    // from JSON and the int 25 are equal here, as QVariant compares numbers by value.
    EXPECT_EQ(creates.first(), expected) << QJsonDocument::fromVariant(creates.first()).toJson().toStdString();
}

TEST_F(RunnerWindowTest, OpenAppFromTheMenuBarShowsTheWindowOnTheSectionAskedFor) {
    if (const auto role = TestChild::role(kSectionsVariable)) {
        startApp(*role);
        if (HasFatalFailure()) return;
        // The sections are opened by the app's side of the menu bar, so it has to be attached
        // before the first request is made.
        ASSERT_TRUE(waitUntil([&] { return app->context().menuBarPanelBinder().attached(); }, 30s));
        runner::MainWindow *window = delegate->mainWindow();
        Navigator &nav = app->navigator();
        // Kept for the tab check below. The home page stays at the bottom of the stack while the
        // later pages are pushed over it.
        auto *home = dynamic_cast<HomeScreen *>(nav.currentRoute()->page());
        ASSERT_NE(home, nullptr);
        runner::MenuBarController &menuBar = delegate->menuBar();
        // The route's name alone would also be right with the main window still closed, so the
        // page and the window must both be visible.
        const auto shownOnTop = [&](const QString &route) {
            return topRoute() == route && nav.currentRoute()->page()->isVisible() && window->isVisible();
        };

        // Closed to the tray; the tasks on the home screen are its planner tab.
        window->close();
        settleStartedWork();
        ASSERT_FALSE(window->isVisible());
        menuBar.openApp(QStringLiteral("tasks"));
        ASSERT_TRUE(waitUntil([&] { return window->isVisible() && home->currentIndex() == HomeScreen::Planner; }, 30s))
            << home->currentIndex();
        // Still one route: with the home screen on top, "tasks" switches its tab and pushes no
        // page.
        EXPECT_EQ(nav.routes().size(), 1);

        // The timers, then the tasks over that page: each pushed once.
        const struct {
            const char *section;
            const char *route;
            // A plain function pointer suffices, as the lambdas in the table capture nothing.
            bool (*isPage)(QWidget *);
            // The routes expected on the stack afterwards: home and the timers make 2, and the
            // tasks over them make 3.
            qsizetype depth;
        } pushes[] = {
            {"timers", "/menu-bar/focus", [](QWidget *w) { return dynamic_cast<FocusScreen *>(w) != nullptr; }, 2},
            {"tasks", "/menu-bar/tasks", [](QWidget *w) { return qobject_cast<TodoScreen *>(w) != nullptr; }, 3},
        };
        // The order of the table matters. "tasks" pushes a page just because the timers lie over
        // the home screen; asked for first, it would switch the home tab as above. Each section is
        // opened twice, and the second request must leave the depth unchanged.
        for (const auto &p : pushes) {
            SCOPED_TRACE(p.section);
            menuBar.openApp(QLatin1String(p.section));
            ASSERT_TRUE(waitUntil([&] { return shownOnTop(QLatin1String(p.route)); }, 30s)) << topRoute().toStdString();
            EXPECT_TRUE(p.isPage(nav.currentRoute()->page()));
            menuBar.openApp(QLatin1String(p.section));
            settleStartedWork();
            EXPECT_EQ(nav.routes().size(), p.depth);
        }

        // No section, or one it does not know: only the window.
        window->close();
        settleStartedWork();
        // Two requests in a row, one with an unknown section and one with none. The depth of 3
        // checked below shows that neither pushed a page or removed one.
        menuBar.openApp(QStringLiteral("calendar"));
        menuBar.openApp();
        ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }, 30s));
        settleStartedWork();
        EXPECT_EQ(nav.routes().size(), 3);
        EXPECT_TRUE(looksDrawn(*window, QStringLiteral("runner-menu-bar-tasks-en")));
        TestChild::say(QStringLiteral("sections shown"));
        // The runner goes before the body returns, so the process can end by itself, which the
        // parent waits for.
        delegate.reset();
        return;
    }

    auto child = startChild(kSectionsVariable, true);
    ASSERT_TRUE(child->waitForOutput("sections shown", 3min, pump)) << child->outputText();
    EXPECT_TRUE(child->waitForExit(1min, pump)) << child->outputText();
}

}  // namespace
}  // namespace quillory::test
