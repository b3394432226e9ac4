// The runner's focus-alert and reminder channels against a notification
// server of the test's own on a private bus.
#include <QDate>
#include <QDateTime>
#include <QSettings>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "focus_alerts.h"
#include "local_reminders.h"
#include "notification_center.h"
#include "support/app_test.h"
#include "support/fake_notification_server.h"
#include "support/manual_clock.h"
#include "utils/focus_time_sources.h"

namespace quillory::test {
namespace {

using runner::FocusAlerts;
using runner::LocalReminders;
using runner::NotificationCenter;

// Runs the real channel handlers end to end: a test calls them as the app would, moves the manual
// clock, and reads the result from the center's lists or from what the fake server received over
// D-Bus. No test sleeps for an alert's real time. The runner starts without a server, so each test
// that needs one calls withServer() itself.
class NotificationChannelsTest : public AppTest {
protected:
    // The base goes first because tempRoot() and clock() come from it. A failed ASSERT here makes
    // GoogleTest skip the test body but still run TearDown(), which copes because resetting an
    // empty unique_ptr does nothing.
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(bus.started()) << "dbus-daemon did not start";
        // A file with a fixed path rather than settings in memory, so a restart test can open the
        // same path again and find what the first runner stored.
        settings = std::make_unique<QSettings>(tempRoot() + QStringLiteral("/runner.ini"), QSettings::IniFormat);
        startRunner();
    }
    // The runner goes while the server and the bus are still there, and the base is torn down
    // last.
    void TearDown() override {
        stopRunner();
        server.reset();
        AppTest::TearDown();
    }
    // The server has a bus connection of its own, apart from the runner's, so the notifications
    // really travel between two clients. That is why tests wait with waitUntil() for what the
    // server sees.
    void withServer() {
        server = std::make_unique<FakeNotificationServer>(bus.connect(QStringLiteral("server")));
        ASSERT_TRUE(server->registered());
    }
    // The runner's side, as a start (or a restart) makes it.
    void startRunner() {
        // Each object is built on the ones before it: the center on the connection, the clock and
        // the settings, then both channel classes on the center. stopRunner() undoes this in
        // reverse.
        notifications = std::make_unique<runner::DesktopNotifications>(bus.connect(QStringLiteral("client")));
        center = std::make_unique<NotificationCenter>(*notifications, clock(), *settings, &sleep, nullptr);
        alerts = std::make_unique<FocusAlerts>(*center, clock(), BinaryMessenger::instance(),
                                               QStringLiteral("qrc:/sounds/focus_alarm.wav"));
        // Stands in for starting programs, so no settings window opens on the machine running the
        // tests. It records each attempt as one line and lets only systemsettings succeed, which
        // makes the fallback order visible.
        alerts->setLauncher([this](const QString &program, const QStringList &arguments) {
            launched << program + u' ' + arguments.join(u' ');
            return program == QLatin1String("systemsettings");
        });
        reminders = std::make_unique<LocalReminders>(*center, BinaryMessenger::instance());
        alerts->attach();
        reminders->attach();
    }
    // The channel classes were given the center, and the center the connection, so the users go
    // before what they use. The settings stay, since a restart replaces them separately after this
    // call.
    void stopRunner() {
        reminders.reset();
        alerts.reset();
        center.reset();
        notifications.reset();
    }
    // Makes one full round trip and returns only when the answer is in. Tests about overlapping
    // calls therefore use MethodChannel directly. An unknown method leaves here as an exception,
    // not as an invalid QVariant.
    QVariant call(const QString &channel, const QString &method, const QVariant &arguments = {}) {
        return await(MethodChannel(channel).invokeMethod(method, arguments));
    }
    // Turns a relative delay into the absolute time the channel expects, read from the manual
    // clock at the moment of the call. With inMs 60'000 the alert is due one minute from now, and
    // a negative value gives a time in the past.
    QVariantMap alert(const QString &id, qint64 inMs, const QString &kind = QStringLiteral("alarm")) {
        return {{QStringLiteral("id"), id},
                {QStringLiteral("fireAtMs"), clock().nowMs() + inMs},
                {QStringLiteral("title"), QStringLiteral("Chapter")},
                {QStringLiteral("body"), QStringLiteral("Time's up!")},
                {QStringLiteral("kind"), kind}};
    }
    // Builds a valid 9:30 item and lays extra over it. QVariantMap::insert replaces the value of a
    // key that is already there, so {hour: 24} turns 9:30 into 24:30 and a case needs to name only
    // what it changes.
    static QVariantMap reminder(const QString &id, const QString &freq, QVariantMap extra = {}) {
        QVariantMap m{{QStringLiteral("id"), id},
                      {QStringLiteral("hour"), 9},
                      {QStringLiteral("minute"), 30},
                      {QStringLiteral("freq"), freq},
                      {QStringLiteral("title"), QStringLiteral("Water the plants")}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) m.insert(it.key(), it.value());
        return m;
    }
    QVariant sync(const QVariantList &items) {
        return call(channels::kReminders, QStringLiteral("sync"), QVariantMap{{QStringLiteral("items"), items}});
    }

    // Members are destroyed in reverse order of declaration, so the bus and the sleep monitor
    // outlive the connections and the center that use them.
    PrivateBus bus;
    SleepMonitor sleep;
    // Null until withServer(), which is how a desktop without a notification server is played.
    std::unique_ptr<FakeNotificationServer> server;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<runner::DesktopNotifications> notifications;
    std::unique_ptr<NotificationCenter> center;
    std::unique_ptr<FocusAlerts> alerts;
    std::unique_ptr<LocalReminders> reminders;
    // One entry per attempted launch, the program followed by its arguments, in the order tried.
    QStringList launched;
};

// The three channels word the same missing server differently: "denied", "notDetermined" and
// false. The Dart side of each channel depends on its own wording, so the answers are checked one
// by one.
TEST_F(NotificationChannelsTest, WithoutAServerPermissionIsNotDeterminedAndNothingIsScheduled) {
    EXPECT_EQ(call(channels::kFocusAlerts, QStringLiteral("permissionState")), QStringLiteral("denied"));
    EXPECT_EQ(call(channels::kFocusAlerts, QStringLiteral("requestPermission")), false);
    EXPECT_EQ(call(channels::kReminders, QStringLiteral("permissionStatus")), QStringLiteral("notDetermined"));
    EXPECT_EQ(call(channels::kNotification, QStringLiteral("checkNotificationStatus")), false);
    // A minute ahead is a valid time, so the refusal here can come only from the missing
    // permission.
    EXPECT_EQ(call(channels::kFocusAlerts, QStringLiteral("scheduleFocusAlert"), alert(QStringLiteral("a"), 60'000)),
              false);
    EXPECT_TRUE(center->pendingIdentifiers().isEmpty());
    // A server that comes later is found by the next question; nobody is prompted.
    withServer();
    // The runner has not been restarted in between, so this fails if the earlier refusal is
    // remembered instead of being asked for again.
    EXPECT_EQ(call(channels::kFocusAlerts, QStringLiteral("requestPermission")), true);
    EXPECT_EQ(call(channels::kFocusAlerts, QStringLiteral("permissionState")), QStringLiteral("granted"));
    EXPECT_EQ(call(channels::kReminders, QStringLiteral("permissionStatus")), QStringLiteral("granted"));
}

TEST_F(NotificationChannelsTest, AnAlertRingsOnceAtItsTimeWithItsTextsSoundAndThread) {
    withServer();
    QStringList sounds;
    QObject::connect(center.get(), &NotificationCenter::soundWanted, [&](const QString &s) { sounds << s; });
    // The kind decides the thread and who makes the sound. An alert with an empty kind is treated
    // like an alarm, while a goal goes to its own thread and leaves the sound to the server.
    struct Case {
        const char *id;
        QString kind;
        QString thread;
        bool ownSound;
    } cases[] = {{"alarm", QStringLiteral("alarm"), QStringLiteral("focus"), true},
                 {"goal", QStringLiteral("goal"), QStringLiteral("focus_goals"), false},
                 {"blank", QString(), QStringLiteral("focus"), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // Both lists are emptied for each case, so the sizes checked below count that case alone.
        server->shown.clear();
        sounds.clear();
        EXPECT_EQ(call(channels::kFocusAlerts, QStringLiteral("scheduleFocusAlert"),
                       alert(QString::fromLatin1(c.id), 20'000, c.kind)),
                  true);
        // Stops 10 ms short of the 20'000 ms alert. Settling first gives a notification sent too
        // early the time to arrive, otherwise the empty list would prove nothing. The next step of
        // 20 ms passes the due time by 10 ms.
        clock().advance(19'990);
        settleStartedWork();
        EXPECT_TRUE(server->shown.isEmpty());
        clock().advance(20);
        ASSERT_TRUE(waitUntil([&] { return server->shown.size() == 1; }));
        const auto &shown = server->shown.constFirst();
        EXPECT_EQ(shown.summary, QStringLiteral("Chapter"));
        EXPECT_EQ(shown.body, QStringLiteral("Time's up!"));
        // Actions are a flat list of keys and labels in turn, so index 0 is the key of the first
        // action and index 1 is its label.
        EXPECT_EQ(shown.actions.value(0), QStringLiteral("default"));
        // Labelled, for servers that list the actions.
        EXPECT_EQ(shown.actions.value(1), QStringLiteral("Open Quillory"));
        EXPECT_EQ(shown.hints.value(QStringLiteral("x-quillory-thread")).toString(), c.thread);
        // The two sound checks belong together: when the runner plays its own sound the server is
        // told to stay silent, and when it does not, the server is left free to play one. Exactly
        // one side is responsible in each case.
        EXPECT_EQ(shown.hints.value(QStringLiteral("suppress-sound")).toBool(), c.ownSound);
        EXPECT_EQ(sounds.size(), c.ownSound ? 1 : 0);
        // Rings once.
        clock().advance(60'000);
        // Lets a second notification that might still be on its way arrive before the count is
        // taken.
        settleStartedWork();
        EXPECT_EQ(server->shown.size(), 1);
        // The center knows alerts by a prefixed identifier: the id "alarm" from the channel is
        // "focus_alarm" there. A one-shot alert leaves the pending list once it has rung.
        EXPECT_FALSE(center->pendingIdentifiers().contains(QStringLiteral("focus_") + QString::fromLatin1(c.id)));
    }
}

TEST_F(NotificationChannelsTest, AlertsInThePastOrMalformedAreRefusedAndHalfASecondAheadIsKept) {
    withServer();
    const QVariantMap noTime{{QStringLiteral("id"), QStringLiteral("x")}};
    // A time given as text is refused even though its digits would convert to a number.
    const QVariantMap textTime{{QStringLiteral("id"), QStringLiteral("x")},
                               {QStringLiteral("fireAtMs"), QStringLiteral("1700000000000")}};
    // The time is valid, nine seconds ahead, so only the numeric id can be the reason for the
    // refusal.
    const QVariantMap numberId{{QStringLiteral("id"), 5}, {QStringLiteral("fireAtMs"), clock().nowMs() + 9000}};
    for (const QVariant &spec : {QVariant(alert(QStringLiteral("past"), -1000)), QVariant(noTime), QVariant(textTime),
                                 QVariant(numberId), QVariant(QStringLiteral("not a map"))})
        EXPECT_EQ(call(channels::kFocusAlerts, QStringLiteral("scheduleFocusAlert"), spec), false);
    EXPECT_TRUE(center->pendingIdentifiers().isEmpty());
    // A refused call must not leave its token behind, or the count would grow with each malformed
    // request.
    EXPECT_EQ(alerts->tokensInFlight(), 0);

    EXPECT_EQ(call(channels::kFocusAlerts, QStringLiteral("scheduleFocusAlert"), alert(QStringLiteral("soon"), 500)),
              true);
    // The clock has not moved since the call, so the stored time can be compared exactly. A short
    // lead is kept as given and not rounded up.
    EXPECT_EQ(center->nextFireMs(QStringLiteral("focus_soon")), clock().nowMs() + 500);
    // Lands exactly on the due time, so an alert counts as due at that millisecond and not only
    // after it.
    clock().advance(500);
    EXPECT_TRUE(waitUntil([&] { return server->shown.size() == 1; }));
}

TEST_F(NotificationChannelsTest, AnOvertakenOrCancelledScheduleAddsNothing) {
    withServer();
    // The calls below are started without waiting, so that they overlap. The helper call() would
    // finish the first before the second began.
    MethodChannel channel(channels::kFocusAlerts);
    // Both in flight before either's permission answer: the first is overtaken.
    auto first = channel.invokeMethod(QStringLiteral("scheduleFocusAlert"), alert(QStringLiteral("a"), 60'000));
    auto second = channel.invokeMethod(QStringLiteral("scheduleFocusAlert"), alert(QStringLiteral("a"), 90'000));
    // False means that this call scheduled nothing, not that no alert exists for the id: the
    // second call's alert is pending under the same identifier.
    EXPECT_EQ(await(std::move(first)), false);
    EXPECT_EQ(await(std::move(second)), true);
    EXPECT_EQ(center->pendingIdentifiers(), QStringList{QStringLiteral("focus_a")});
    // The time tells which call won, since both would leave the same identifier: 90'000 ms is the
    // second one's.
    EXPECT_EQ(center->nextFireMs(QStringLiteral("focus_a")), clock().nowMs() + 90'000);

    auto third = channel.invokeMethod(QStringLiteral("scheduleFocusAlert"), alert(QStringLiteral("b"), 60'000));
    // The cancel arrives while the schedule for "b" is still waiting. Nothing is pending yet, so
    // removing pending requests would not be enough; the waiting call itself has to be made void.
    auto cancel = channel.invokeMethod(QStringLiteral("cancelFocusAlert"),
                                       QVariantMap{{QStringLiteral("id"), QStringLiteral("b")}});
    EXPECT_EQ(await(std::move(third)), false);
    await(std::move(cancel));
    EXPECT_FALSE(center->pendingIdentifiers().contains(QStringLiteral("focus_b")));
    // Overtaken, cancelled and completed calls have all given back their tokens by now.
    EXPECT_EQ(alerts->tokensInFlight(), 0);
}

TEST_F(NotificationChannelsTest, CancelLeavesDeliveredAlertsAndCancelAllClearsThemWithReviews) {
    withServer();
    // One id has the form of a review, so the test shows that clearing everything includes reviews
    // as well as plain alerts.
    for (const QString &id : {QStringLiteral("one"), QStringLiteral("review-2026-12-13"), QStringLiteral("two")})
        EXPECT_EQ(call(channels::kFocusAlerts, QStringLiteral("scheduleFocusAlert"), alert(id, 1000)), true);
    // A reminder lives in the same center but belongs to the other channel. It is here to show
    // that clearing the focus alerts leaves it alone.
    EXPECT_EQ(sync({reminder(QStringLiteral("r1"), QStringLiteral("daily"))}), true);
    clock().advance(1000);
    ASSERT_TRUE(waitUntil([&] { return center->deliveredIdentifiers().size() == 3; }));
    // This one stays pending, so the clearing below has both delivered and pending alerts to
    // remove.
    EXPECT_EQ(
        call(channels::kFocusAlerts, QStringLiteral("scheduleFocusAlert"), alert(QStringLiteral("later"), 60'000)),
        true);

    // Cancelling concerns what is still to ring. "one" has already been shown, so it stays in the
    // delivered list and the server gets no request to close it.
    call(channels::kFocusAlerts, QStringLiteral("cancelFocusAlert"),
         QVariantMap{{QStringLiteral("id"), QStringLiteral("one")}});
    EXPECT_TRUE(center->deliveredIdentifiers().contains(QStringLiteral("focus_one")));
    EXPECT_TRUE(server->closedIds.isEmpty());

    call(channels::kFocusAlerts, QStringLiteral("cancelAllFocusAlerts"));
    EXPECT_TRUE(center->deliveredIdentifiers().isEmpty());
    // The pending alert "focus_later" is gone and the reminder is the only request left, which
    // shows that the clearing goes by prefix.
    EXPECT_EQ(center->pendingIdentifiers(), QStringList{QStringLiteral("reminder_r1")});
    // The center's own list is empty as soon as the call returns, but the three close requests
    // still have to cross the bus, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return server->closedIds.size() == 3; }));
}

TEST_F(NotificationChannelsTest, ClicksRouteByPrefixAndTheReviewTapIsTakenOnce) {
    withServer();
    int windows = 0, panels = 0;
    QObject::connect(alerts.get(), &FocusAlerts::mainWindowWanted, [&] { ++windows; });
    QObject::connect(alerts.get(), &FocusAlerts::remindersPanelWanted, [&] { ++panels; });
    EXPECT_EQ(call(channels::kFocusAlerts, QStringLiteral("scheduleFocusAlert"),
                   alert(QStringLiteral("review-2026-12-13"), 1000)),
              true);
    clock().advance(1000);
    ASSERT_TRUE(waitUntil([&] { return server->shown.size() == 1; }));
    // The click uses the number the server gave the notification, so the runner has to map it back
    // to its own identifier.
    server->click(server->shown.constFirst().id);
    ASSERT_TRUE(waitUntil([&] { return windows == 1; }));
    // The tap comes back as the id the app scheduled, without the "focus_" prefix. Taking it
    // clears it, so the second question gets an invalid QVariant and the app cannot open the same
    // review twice.
    EXPECT_EQ(call(channels::kFocusAlerts, QStringLiteral("takeNotificationTap")), QStringLiteral("review-2026-12-13"));
    EXPECT_FALSE(call(channels::kFocusAlerts, QStringLiteral("takeNotificationTap")).isValid());

    // These go straight to the handler, with no notification behind them. Over the three clicks
    // panels goes from 0 to 1 and windows from 1 to 2, so at least one identifier raises neither
    // signal.
    alerts->notificationClicked(QStringLiteral("reminder_r1"));
    alerts->notificationClicked(QStringLiteral("study_reminder"));
    alerts->notificationClicked(QStringLiteral("other"));
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(windows, 2);
    // A tap is kept for reviews; none of these three may leave one for the app to find.
    EXPECT_FALSE(alerts->pendingTap());
}

TEST_F(NotificationChannelsTest, OpenSettingsStartsFixedProgramsInOrder) {
    EXPECT_EQ(call(channels::kFocusAlerts, QStringLiteral("openSettings")), true);
    // The first program is refused by the recording launcher and the second accepted, so both
    // appear, and in this order. No server is needed for this.
    EXPECT_EQ(launched, (QStringList{QStringLiteral("gnome-control-center notifications"),
                                     QStringLiteral("systemsettings kcm_notifications")}));
    // With each launch refused the channel answers false, so the app can tell that nothing opened.
    alerts->setLauncher([](const QString &, const QStringList &) { return false; });
    EXPECT_EQ(call(channels::kFocusAlerts, QStringLiteral("openSettings")), false);
}

TEST_F(NotificationChannelsTest, ReminderItemsFollowTheirRules) {
    // Each case changes one thing in a valid item, so a refusal points at a single rule. Weekdays
    // run from 1 to 7, and days of the month stop at 28, the last day that each month has.
    struct Case {
        const char *name;
        QVariant item;
        bool built;
    } cases[] = {
        {"daily", reminder(QStringLiteral("a"), QStringLiteral("daily")), true},
        {"weekly without weekday", reminder(QStringLiteral("a"), QStringLiteral("weekly")), false},
        {"weekday 0", reminder(QStringLiteral("a"), QStringLiteral("weekly"), {{QStringLiteral("weekday"), 0}}), false},
        {"weekday 8", reminder(QStringLiteral("a"), QStringLiteral("weekly"), {{QStringLiteral("weekday"), 8}}), false},
        {"weekday 7", reminder(QStringLiteral("a"), QStringLiteral("weekly"), {{QStringLiteral("weekday"), 7}}), true},
        {"day 28", reminder(QStringLiteral("a"), QStringLiteral("monthly"), {{QStringLiteral("day"), 28}}), true},
        {"day 29", reminder(QStringLiteral("a"), QStringLiteral("monthly"), {{QStringLiteral("day"), 29}}), false},
        {"hour 24", reminder(QStringLiteral("a"), QStringLiteral("daily"), {{QStringLiteral("hour"), 24}}), false},
        {"minute 60", reminder(QStringLiteral("a"), QStringLiteral("daily"), {{QStringLiteral("minute"), 60}}), false},
        {"hour as text",
         reminder(QStringLiteral("a"), QStringLiteral("daily"), {{QStringLiteral("hour"), QStringLiteral("9")}}),
         false},
        {"hour 9.7", reminder(QStringLiteral("a"), QStringLiteral("daily"), {{QStringLiteral("hour"), 9.7}}), true},
        {"yearly", reminder(QStringLiteral("a"), QStringLiteral("yearly")), false},
        {"empty id", reminder(QString(), QStringLiteral("daily")), false},
        {"not a map", QVariant(QStringLiteral("daily")), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only builds the request and schedules nothing, so the test needs no server.
        const auto r = LocalReminders::request(c.item);
        EXPECT_EQ(r.has_value(), c.built);
        if (r) {
            EXPECT_EQ(r->identifier, QStringLiteral("reminder_a"));
            EXPECT_EQ(r->content.thread, QStringLiteral("reminders"));
            EXPECT_TRUE(r->content.body.isEmpty());
        }
    }
    // A fraction is cut off and not rounded: 9.7 becomes 9, where rounding would give 10. Text
    // such as "9" is refused above, so only real numbers are converted.
    EXPECT_EQ(
        LocalReminders::request(reminder(QStringLiteral("a"), QStringLiteral("daily"), {{QStringLiteral("hour"), 9.7}}))
            ->trigger.hour,
        9);
}

TEST_F(NotificationChannelsTest, WeekdaysCountFromSundayOnTheLocalCalendar) {
    // 2026-12-16 is a Wednesday.
    const qint64 wednesdayNoon = QDateTime(QDate(2026, 12, 16), QTime(12, 0)).toMSecsSinceEpoch();
    const auto next = [&](int weekday) {
        return QDateTime::fromMSecsSinceEpoch(
            runner::NotificationTrigger::weekly(weekday, 9, 30).nextAfter(wednesdayNoon));
    };
    EXPECT_EQ(next(1), QDateTime(QDate(2026, 12, 20), QTime(9, 30)));  // Sunday
    EXPECT_EQ(next(7), QDateTime(QDate(2026, 12, 19), QTime(9, 30)));  // Saturday
    EXPECT_EQ(next(4), QDateTime(QDate(2026, 12, 23), QTime(9, 30)));  // the next Wednesday: today's has passed
    // The 3rd has already passed in December, so the next one falls in January and the year moves
    // on as well.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(runner::NotificationTrigger::monthly(3, 9, 30).nextAfter(wednesdayNoon)),
              QDateTime(QDate(2027, 1, 3), QTime(9, 30)));
}

TEST_F(NotificationChannelsTest, SyncReplacesTheListSkipsBadItemsAndIsOvertakenByANewerOne) {
    withServer();
    // Two different items make the replacement below visible: "a" has to vanish, while "b" stays
    // under the same identifier with a new frequency.
    EXPECT_EQ(sync({reminder(QStringLiteral("a"), QStringLiteral("daily")),
                    reminder(QStringLiteral("b"), QStringLiteral("weekly"), {{QStringLiteral("weekday"), 2}})}),
              true);
    EXPECT_EQ(center->pendingIdentifiers(), (QStringList{QStringLiteral("reminder_a"), QStringLiteral("reminder_b")}));
    // One element that is not a reminder is skipped; the rest stay scheduled.
    EXPECT_EQ(sync({QStringLiteral("junk"), reminder(QStringLiteral("b"), QStringLiteral("daily"))}), true);
    EXPECT_EQ(center->pendingIdentifiers(), QStringList{QStringLiteral("reminder_b")});

    MethodChannel channel(channels::kReminders);
    const QVariantMap firstList{
        {QStringLiteral("items"), QVariantList{reminder(QStringLiteral("c"), QStringLiteral("daily"))}}};
    const QVariantMap secondList{
        {QStringLiteral("items"), QVariantList{reminder(QStringLiteral("d"), QStringLiteral("daily"))}}};
    auto first = channel.invokeMethod(QStringLiteral("sync"), firstList);
    auto second = channel.invokeMethod(QStringLiteral("sync"), secondList);
    // The whole older list is dropped, not merged: "c" never becomes pending, and only the newer
    // list's "d" does.
    EXPECT_EQ(await(std::move(first)), false);
    EXPECT_EQ(await(std::move(second)), true);
    EXPECT_EQ(center->pendingIdentifiers(), QStringList{QStringLiteral("reminder_d")});

    auto third = channel.invokeMethod(QStringLiteral("sync"), firstList);
    // cancelAll makes a waiting sync void, just as a newer sync does. Otherwise the list would
    // come back after the user had cleared it.
    auto cancel = channel.invokeMethod(QStringLiteral("cancelAll"));
    EXPECT_EQ(await(std::move(third)), false);
    await(std::move(cancel));
    EXPECT_TRUE(center->pendingIdentifiers().isEmpty());
    // An empty list needs no permission and answers true.
    server.reset();
    EXPECT_EQ(sync({}), true);
}

TEST_F(NotificationChannelsTest, TheStudyReminderIsReplacedAndRefusesTimesOutsideADay) {
    withServer();
    // The parameters are QVariant so that a case can pass text where a number belongs.
    const auto schedule = [&](QVariant hour, QVariant minute) {
        return call(channels::kNotification, QStringLiteral("scheduleNotification"),
                    QVariantMap{{QStringLiteral("hour"), hour},
                                {QStringLiteral("minute"), minute},
                                {QStringLiteral("title"), QStringLiteral("Study time")},
                                {QStringLiteral("body"), QStringLiteral("Your cards are waiting")}});
    };
    EXPECT_EQ(schedule(8, 0), true);
    // There is one study reminder with one fixed identifier, so 19:45 takes the place of 8:00
    // instead of joining it.
    EXPECT_EQ(schedule(19, 45), true);
    EXPECT_EQ(center->pendingIdentifiers(), QStringList{QStringLiteral("study_reminder")});
    EXPECT_EQ(center->pending(QStringLiteral("study_reminder"))->trigger.hour, 19);
    for (const auto &[hour, minute] :
         {std::pair<QVariant, QVariant>{24, 0}, {-1, 0}, {8, 60}, {QStringLiteral("8"), 0}}) {
        EXPECT_EQ(schedule(hour, minute), false);
        // A refused time must leave the earlier reminder as it was. The minute is still 45, so the
        // checks come before anything is removed.
        EXPECT_EQ(center->pending(QStringLiteral("study_reminder"))->trigger.minute, 45);
    }
    EXPECT_EQ(call(channels::kNotification, QStringLiteral("cancelNotification")), true);
    EXPECT_TRUE(center->pendingIdentifiers().isEmpty());
    // A method the runner does not handle reaches the caller as an exception, which keeps it apart
    // from a handled call that answers false.
    EXPECT_THROW(call(channels::kNotification, QStringLiteral("scheduleReengagementNotification")),
                 MissingPluginException);
}

TEST_F(NotificationChannelsTest, PendingRequestsSurviveARestartAndAMissedOneShotRingsOnceAtResume) {
    withServer();
    // Three requests of different kinds, weekly, daily and one-shot, so the restart has to restore
    // each kind of trigger.
    EXPECT_EQ(sync({reminder(QStringLiteral("w"), QStringLiteral("weekly"), {{QStringLiteral("weekday"), 3}})}), true);
    EXPECT_EQ(call(channels::kNotification, QStringLiteral("scheduleNotification"),
                   QVariantMap{{QStringLiteral("hour"), 7}, {QStringLiteral("minute"), 15}}),
              true);
    EXPECT_EQ(call(channels::kFocusAlerts, QStringLiteral("scheduleFocusAlert"), alert(QStringLiteral("x"), 30'000)),
              true);
    // The runner goes; another one reads the same settings.
    stopRunner();
    // Replaced only after stopRunner(), because the old center was built on the old QSettings
    // object.
    settings = std::make_unique<QSettings>(tempRoot() + QStringLiteral("/runner.ini"), QSettings::IniFormat);
    startRunner();
    // The list is sorted by identifier and not by time of scheduling: the alert was scheduled last
    // but comes first.
    EXPECT_EQ(center->pendingIdentifiers(),
              (QStringList{QStringLiteral("focus_x"), QStringLiteral("reminder_w"), QStringLiteral("study_reminder")}));
    // The machine sleeps through the alert's time: Qt timers stood still.
    clock().jump(120'000);
    settleStartedWork();
    EXPECT_TRUE(server->shown.isEmpty());
    // The wake signal is what makes the center look at the clock again. The small step after it
    // lets the work that is now due run.
    Q_EMIT sleep.woke();
    clock().advance(1);
    ASSERT_TRUE(waitUntil([&] { return server->shown.size() == 1; }));
    // A second wake must not find the same alert again, so the count stays at one even a minute
    // later.
    Q_EMIT sleep.woke();
    clock().advance(60'000);
    settleStartedWork();
    EXPECT_EQ(server->shown.size(), 1);
    // The one-shot has been used up, while the two repeating requests stay pending for their next
    // time.
    EXPECT_EQ(center->pendingIdentifiers(),
              (QStringList{QStringLiteral("reminder_w"), QStringLiteral("study_reminder")}));
}

}  // namespace
}  // namespace quillory::test
