// The focus controller in a real window against the stand-in, with no runner
// on the alert channel (as when the app runs without it): what the debug log
// shows, and where the todo totals are kept.
#include <gtest/gtest.h>

#include <QPushButton>

#include "app/features/focus/focus_provider_access.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/focus_wakelock.h"
#include "focus_test_support.h"
#include "quillory_app.h"
#include "seed.h"
#include "services/preferences.h"
#include "support/manual_clock.h"
#include "ui/navigator.h"

namespace quillory::test {
namespace {

class FocusAlertsWindow : public AppServerTest {};

TEST_F(FocusAlertsWindow, EachAlertJobLogsItsFailuresOnceAndAQuietClockSendsNothing) {
    qserver::applySeed(server->services(), {{"accounts", nlohmann::json::array({{{"email", "ada@example.com"}}})}});
    useSessionOf("ada@example.com");
    LogCapture log;
    QuilloryApp app(QStringLiteral("en"), QStringLiteral("default"), _env.clock());
    app.resize(1100, 780);
    app.show();
    FocusProvider &focus = app.context().focusProvider();
    await(focus.initialize());
    const auto count = [&](const char *prefix) { return log.starting(QString::fromLatin1(prefix)).size(); };

    FocusNewTimer options;
    options.settings.focusSeconds = 1500;
    options.settings.shortBreakSeconds = 300;
    options.settings.longBreakSeconds = 900;
    options.settings.roundsBeforeLongBreak = 4;
    options.settings.autoStartBreaks = true;
    options.settings.autoStartFocus = true;
    options.start = true;
    const FocusTimer timer = *await(focus.createTimer(QStringLiteral("Reading"), options));
    settleStartedWork();
    await(FocusProviderTestAccess::flushAlerts(focus));
    EXPECT_EQ(count("[FocusAlerts] cancelAll failed: "), 1);
    // Each job tries all nine (none was ever accepted).
    const qsizetype afterStart = count("[FocusAlerts] schedule failed: ");
    EXPECT_GE(afterStart, 9);
    EXPECT_EQ(afterStart % 9, 0);

    // Seconds go by and the sync pass runs: nothing new to plan, nothing sent.
    for (int i = 0; i < 30; ++i) {
        _env.clock().advance(1'000);
        settleStartedWork(std::chrono::milliseconds(20));
    }
    await(focus.syncNow(true));
    settleStartedWork();
    await(FocusProviderTestAccess::flushAlerts(focus));
    EXPECT_EQ(count("[FocusAlerts] schedule failed: "), afterStart);

    // A pause wants nothing; the resume's job tries all nine again.
    await(focus.pause(timer.timerUgid));
    await(focus.resume(timer.timerUgid));
    settleStartedWork();
    await(FocusProviderTestAccess::flushAlerts(focus));
    EXPECT_EQ(count("[FocusAlerts] schedule failed: "), afterStart + 9);
    EXPECT_EQ(count("[FocusAlerts] cancelAll failed: "), 1);

    // Focus time on a todo comes back as the server's totals, kept offline.
    ASSERT_TRUE(await(focus.focusTask(timer.timerUgid, QStringLiteral("todo-0001"))));
    _env.clock().advance(600'000);
    await(focus.stop(timer.timerUgid));
    await(focus.syncNow(true));
    _env.clock().advance(FocusProvider::kTotalsDelayMs);
    ASSERT_TRUE(
        waitUntil([&] { return !FocusProviderTestAccess::todoTotalsPending(focus); }, std::chrono::seconds(30)));
    await(focus.flushSaves());
    EXPECT_EQ(focus.todoFocusSeconds(QStringLiteral("todo-0001")), 600);
    const auto focusStore = app.context().focus().store();
    const auto stored = FocusRepository(*focusStore).loadTodoTotals();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->value(QStringLiteral("todo-0001")), 600);
    EXPECT_TRUE(focusStore->getString(QLatin1String(FocusRepository::kTodoTotalsKey)).contains("todo-0001"));

    // The permission question the starts raised is still open: answered here.
    if (auto *no = app.findChild<QPushButton *>(QStringLiteral("permission-ask-no"))) no->click();
    await(FocusProviderTestAccess::flushAlerts(focus));
    settleStartedWork();
}

TEST_F(FocusAlertsWindow, TheDesktopWakeLockLogsOneFailurePerWantedChange) {
    // A desktop that does keep the screen awake has no failure to show.
    {
        FreedesktopWakeLock probe;
        std::optional<QString> outcome;
        probe.setHeld(true, [&](QString error) { outcome = error; });
        ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, std::chrono::seconds(30)));
        probe.setHeld(false, [](QString) {});
        if (outcome->isEmpty()) GTEST_SKIP() << "this desktop grants the wake lock";
    }
    useSessionOf("ada@example.com");
    FocusProvider focus(FocusProvider::Pieces{_env.context().clock(), _env.context().preferences(),
                                              _env.context().sessionCleanup(), _env.context().notices()},
                        FocusProvider::Seams{});
    await(focus.initialize());
    LogCapture log;
    const auto failures = [&] { return log.starting(QStringLiteral("[Focus] wakelock failed: ")).size(); };
    FocusNewTimer options;
    options.kind = FocusKind::stopwatch;
    options.start = true;
    const FocusTimer timer = *await(focus.createTimer(QStringLiteral("Reading"), options));
    focus.setFocusScreenVisible(true);
    await(focus.setKeepScreenOn(true));
    ASSERT_TRUE(waitUntil([&] { return failures() == 1; }, std::chrono::seconds(30)));
    // Refreshes that want the same thing try nothing again.
    focus.setFocusScreenVisible(true);
    await(focus.updateTimer(focus.timerById(timer.timerUgid)->copyWith({.name = QStringLiteral("Essay")})));
    _env.clock().advance(60'000);
    settleStartedWork();
    EXPECT_EQ(failures(), 1);
    // Off asks nothing of the desktop; on again is one more try.
    focus.setFocusScreenVisible(false);
    settleStartedWork();
    EXPECT_EQ(failures(), 1);
    focus.setFocusScreenVisible(true);
    ASSERT_TRUE(waitUntil([&] { return failures() == 2; }, std::chrono::seconds(30)));
    settleStartedWork();
    EXPECT_EQ(failures(), 2);
    focus.dispose();
}

}  // namespace
}  // namespace quillory::test
