// The runner in a process of its own against a notification server and
// logind of the test's own on private buses: what it was asked to schedule
// survives a SIGKILL, and a one-shot whose time passed in a suspend rings once
// at the resume. The child's clock is a manual one it moves itself.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <cstdlib>

#include "app_delegate.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "notification_center.h"
#include "support/app_test.h"
#include "support/fake_logind.h"
#include "support/fake_notification_server.h"
#include "support/manual_clock.h"
#include "support/test_child.h"
#include "utils/focus_time_sources.h"

namespace quillory::test {
namespace {

using namespace std::chrono_literals;

// Both names pick a branch of the one test body. The parent starts a child with one of them set to
// the shared configuration folder, and TestChild::role hands that value back there; with neither
// set the body goes on as the parent.
constexpr const char *kScheduleVariable = "QUILLORY_RUNNER_KILL_SCHEDULE";
constexpr const char *kRestartVariable = "QUILLORY_RUNNER_KILL_RESTART";

// Serves both sides of the test. The child uses startRunner, scheduleReminders and pendingLine on
// a delegate of its own; the parent uses the two buses, startChild and pump. What passes between
// them is the child's output and the shared folder.
class RunnerProcessTest : public AppTest {
protected:
    // The child's side: the runner on the folder the parent named.
    void startRunner(const QByteArray &configHome) {
        // Set before the delegate is built, so that the runner finds its files under this folder
        // from the start. Both children get the same path, which is how the second finds what the
        // first stored.
        qputenv("XDG_CONFIG_HOME", configHome);
        delegate = std::make_unique<runner::AppDelegate>(clock());
        delegate->attachChannels();
    }
    QVariant call(const QString &channel, const QString &method, const QVariant &arguments = {}) {
        return await(MethodChannel(channel).invokeMethod(method, arguments));
    }
    // The UI program's reminders: a weekly one and the study reminder.
    void scheduleReminders() {
        const QVariantMap weekly{{QStringLiteral("id"), QStringLiteral("w")},
                                 {QStringLiteral("hour"), 9},
                                 {QStringLiteral("minute"), 30},
                                 {QStringLiteral("freq"), QStringLiteral("weekly")},
                                 {QStringLiteral("weekday"), 3},
                                 {QStringLiteral("title"), QStringLiteral("Water the plants")}};
        EXPECT_EQ(call(channels::kReminders, QStringLiteral("sync"),
                       QVariantMap{{QStringLiteral("items"), QVariantList{weekly}}}),
                  true);
        EXPECT_EQ(call(channels::kNotification, QStringLiteral("scheduleNotification"),
                       QVariantMap{{QStringLiteral("hour"), 7},
                                   {QStringLiteral("minute"), 15},
                                   {QStringLiteral("title"), QStringLiteral("Study time")}}),
                  true);
    }
    // Each pending request with its next time, in order.
    QString pendingLine() const {
        // Entries such as reminder_w@1000,focus_x@2000 hold no blanks, so the parent's \S+
        // captures the whole list. The time is part of the entry, so a reminder that came back
        // shifted would fail the comparison too.
        QStringList out;
        const runner::NotificationCenter &center = delegate->notifications();
        for (const QString &id : center.pendingIdentifiers()) out << id + u'@' + QString::number(center.nextFireMs(id));
        return out.join(u',');
    }
    std::unique_ptr<TestChild> startChild(const char *variable) {
        return std::make_unique<TestChild>(
            variable, (tempRoot() + QStringLiteral("/shared-config")).toUtf8(),
            TestChild::Options{.keepErrors = true, .environment = childBusEnvironment(sessionBus, systemBus)});
    }
    // The fakes live in the parent's own process, so a wait on the child has to keep handling
    // events, here for up to 20 ms a turn, or the child's D-Bus calls would go unanswered.
    static void pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }

    PrivateBus sessionBus;
    PrivateBus systemBus;
    std::unique_ptr<runner::AppDelegate> delegate;
};

TEST_F(RunnerProcessTest, RemindersAreBackOnceAfterAKillAndAOneShotPassedInASuspendRingsOnceAtTheResume) {
    if (const auto role = TestChild::role(kScheduleVariable)) {
        startRunner(*role);
        scheduleReminders();
        EXPECT_EQ(call(channels::kFocusAlerts, QStringLiteral("scheduleFocusAlert"),
                       QVariantMap{{QStringLiteral("id"), QStringLiteral("x")},
                                   {QStringLiteral("fireAtMs"), clock().nowMs() + 30'000},
                                   {QStringLiteral("title"), QStringLiteral("Chapter")},
                                   {QStringLiteral("body"), QStringLiteral("Time's up!")},
                                   {QStringLiteral("kind"), QStringLiteral("goal")}}),
                  true);
        // Said after each schedule call has been answered, because the parent kills the process as
        // soon as it reads this line.
        TestChild::say(QStringLiteral("scheduled ") + pendingLine());
        // Killed here, still running.
        const QDeadlineTimer orphaned(5min);
        while (!orphaned.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
        std::_Exit(1);
    }
    if (const auto role = TestChild::role(kRestartVariable)) {
        startRunner(*role);
        // Taken before the list is handed over again, so these entries come from what the killed
        // process left behind.
        TestChild::say(QStringLiteral("restarted ") + pendingLine());
        // The UI program hands its list over again at its start: still one each.
        scheduleReminders();
        // The parent compares this with the same text as the restarted line: a second sync that
        // added instead of replaced would lengthen the list.
        TestChild::say(QStringLiteral("synced ") + pendingLine());
        int wakes = 0;
        QStringList delivered;
        QObject::connect(&delegate->sleepMonitor(), &SleepMonitor::woke, [&] { ++wakes; });
        QObject::connect(&delegate->notifications(), &runner::NotificationCenter::delivered,
                         [&](const QString &id) { delivered << id; });
        // Asleep through the alert's time: Qt timers stood still.
        clock().jump(120'000);
        settleStartedWork();
        EXPECT_TRUE(delivered.isEmpty());
        TestChild::say(QStringLiteral("asleep"));
        // The parent wakes the machine twice; the clock goes on meanwhile.
        EXPECT_TRUE(waitUntil(
            [&] {
                // Each poll moves the manual clock by 10 ms, so work timed on it can go on while
                // the resume signals cross the bus.
                clock().advance(10);
                return wakes == 2;
            },
            60s))
            << wakes;
        // A further minute in one-second steps, with events handled after each, gives a second
        // ring of the same alert time to come up before the result is reported.
        for (int i = 0; i < 60; ++i) {
            clock().advance(1000);
            settleStartedWork(20ms);
        }
        TestChild::say(QStringLiteral("settled delivered=%1 pending=%2")
                           .arg(delivered.join(u','), delegate->notifications().pendingIdentifiers().join(u',')));
        delegate.reset();
        return;
    }

    ASSERT_TRUE(sessionBus.started() && systemBus.started()) << "dbus-daemon did not start";
    FakeNotificationServer server(sessionBus.connect(QStringLiteral("server")));
    ASSERT_TRUE(server.registered());
    FakeLogind logind(systemBus.connect(QStringLiteral("logind")));
    ASSERT_TRUE(logind.registered());

    QDir().mkpath(tempRoot() + QStringLiteral("/shared-config"));
    auto first = startChild(kScheduleVariable);
    ASSERT_TRUE(first->waitForOutput("scheduled ", 2min, pump)) << first->outputText();
    first->kill();
    static const QRegularExpression scheduledLine(QStringLiteral("scheduled (\\S+)"));
    const QString scheduled = scheduledLine.match(QString::fromUtf8(first->output())).captured(1);
    EXPECT_EQ(scheduled.split(u',').size(), 3) << scheduled.toStdString();

    auto again = startChild(kRestartVariable);
    ASSERT_TRUE(again->waitForOutput("asleep", 2min, pump)) << again->outputText();
    const QString out = QString::fromUtf8(again->output());
    // The newline closes the comparison. Without it a list with an extra entry at its end would
    // still match.
    EXPECT_TRUE(out.contains(QStringLiteral("restarted ") + scheduled + u'\n')) << again->outputText();
    EXPECT_TRUE(out.contains(QStringLiteral("synced ") + scheduled + u'\n')) << again->outputText();
    EXPECT_TRUE(server.shown.isEmpty());

    logind.sleep(true);
    logind.sleep(false);
    ASSERT_TRUE(waitUntil([&] { return !server.shown.isEmpty(); }, 30s)) << again->outputText();
    EXPECT_EQ(server.shown.constFirst().summary, QStringLiteral("Chapter"));
    // A second resume with no suspend before it. The child counts two wakes, and the alert that
    // rang at the first must not ring again.
    logind.sleep(false);
    ASSERT_TRUE(again->waitForOutput("settled ", 2min, pump)) << again->outputText();
    // The blank after focus_x matters: had it rung twice, the text would read focus_x,focus_x and
    // not match. The one-shot has left the pending list while the two reminders stay.
    EXPECT_TRUE(again->output().contains("settled delivered=focus_x pending=reminder_w,study_reminder"))
        << again->outputText();
    EXPECT_EQ(server.shown.size(), 1);
    EXPECT_TRUE(again->waitForExit(1min, pump)) << again->outputText();
}

}  // namespace
}  // namespace quillory::test
