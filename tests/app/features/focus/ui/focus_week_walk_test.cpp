// The week card, the live totals and the keep-screen-on button in the whole
// app against the in-process stand-in, on the test's manual clock. Run the
// binary with QT_QPA_PLATFORM=xcb under a virtual display for a real window;
// pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProcess>
#include <QToolTip>

#include "app/features/focus/focus_provider_access.h"
#include "app/features/focus/focus_test_support.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "core/feature_store.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus.repository.h"
#include "features/focus/ui/focus_keep_screen_on.h"
#include "features/focus/ui/focus_live_totals.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_timer_face.h"
#include "features/focus/ui/focus_week_card.h"
#include "features/home/ui/home.screen.h"
#include "features/planner/planner_module.h"
#include "features/review/review_reminder.h"
#include "quillory_app.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "support/painting_held.h"
#include "support/shown_widget.h"
#include "ui/navigator.h"

namespace quillory::test {
namespace {

class FocusWeekWalkTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
        // Wednesday morning; the Arabic week began on Saturday the 3rd.
        _env.clock().jump(QDateTime(QDate(2024, 2, 7), QTime(9, 0)).toMSecsSinceEpoch() - _env.clock().nowMs());
    }
    void TearDown() override {
        QToolTip::hideText();
        closeApp();
        AppServerTest::TearDown();
    }
    void openApp(const QString &language) {
        app = std::make_unique<QuilloryApp>(language, QStringLiteral("default"), _env.clock());
        app->resize(1100, 780);
        app->show();
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
        ASSERT_TRUE(waitUntil([&] { return app->context().focusProvider().loaded(); }));
        settleStartedWork();
    }
    void closeApp() {
        if (!app) return;
        settleStartedWork();
        app.reset();
    }
    // Two whole 25-minute pomodoros of this morning, sent by this device.
    void twoPomodorosOnTheStandIn() {
        FocusProvider &focus = app->context().focusProvider();
        const FocusTimer t = *await(focus.createTimer(QStringLiteral("Study")));
        for (int round = 0; round < 2; ++round) {
            await(focus.start(t.timerUgid));
            {
                PaintingHeld held(*app);
                _env.clock().advance(1'500'100);
            }
            await(focus.stop(t.timerUgid));
        }
        await(focus.syncNow(true));
        ASSERT_TRUE(focus.pendingSessions().isEmpty());
    }
    FocusScreen *openScreen() {
        openFocusScreen(app.get(), app->context());
        FocusScreen *screen = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (screen = shownWidget<FocusScreen>(*app)) != nullptr; }));
        return screen;
    }
    // The end-of-week reminder checks the week after the sessions changed
    // (and asks the service for it when its figures are old): that check
    // is done before the counts start.
    void settleReviewReminder() {
        ReviewReminder *reminder = app->context().planner().reviewReminder();
        ASSERT_NE(reminder, nullptr);
        const int done = reminder->checksDone();
        reminder->poke();
        _env.clock().advance(ReviewReminder::kPokeDelayMs);
        ASSERT_TRUE(waitUntil([&] { return reminder->checksDone() > done && !reminder->busy(); }));
        settleStartedWork();
    }
    int statsRequestsSince(size_t from) const { return int(requestsSince(from).filter("GET /v1/timer/stats").size()); }

    std::unique_ptr<QuilloryApp> app;
};

TEST_F(FocusWeekWalkTest, TheArabicWeekCardLoadsTheWeekFromSaturdayAndTheAppThenSleeps) {
    openApp(QStringLiteral("ar"));
    twoPomodorosOnTheStandIn();
    settleReviewReminder();
    const size_t before = logSize();
    FocusScreen *screen = openScreen();
    ASSERT_NE(screen, nullptr);
    FocusWeekCard *card = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        card = shownWidget<FocusWeekCard>(*app);
        return card && card->loadsFinished() >= 2;
    }));
    settleStartedWork();
    EXPECT_EQ(card->weekFrom(), "2024-02-03");
    EXPECT_EQ(card->weekSeconds(), 3000);
    EXPECT_EQ(card->weekPomodoros(), 2);
    EXPECT_EQ(card->summary(), QString::fromUtf8("٥٠ د · ٢ بومودورو"));
    // Kept for the next start, under the week's range.
    Preferences focusFile(FeatureStore::pathFor(_env.preferences(), QStringLiteral("focus")));
    const auto stored = FocusRepository(focusFile).loadStats("2024-02-03", "2024-02-09");
    ASSERT_TRUE(stored.has_value());
    const FocusStats kept = FocusStats::fromJson(*stored);
    EXPECT_EQ(kept.focusSeconds, 3000);
    EXPECT_EQ(kept.completedPomodoros, 2);

    // One request for each refreshing load: the card's and the face's totals.
    FocusTimerFace *face = screen->face();
    ASSERT_NE(face, nullptr);
    ASSERT_TRUE(waitUntil([&] { return face->liveTotals()->loadsFinished() >= 2; }));
    settleStartedWork();
    EXPECT_EQ(face->liveTotals()->weekText(), "0:50");
    EXPECT_EQ(statsRequestsSince(before), 2);
    EXPECT_TRUE(looksDrawn(*app, "focus-week-walk-ar", {{"focus-week-card", {300, 60}}}));

    // Nothing runs: ten seconds wake the app at most five times.
    const size_t quiet = logSize();
    int wakeUps = 0;
    _env.clock().onArm([&](qint64) { ++wakeUps; });
    _env.clock().advance(10'000);
    settleStartedWork();
    _env.clock().onArm({});
    EXPECT_LE(wakeUps, 5);
    EXPECT_EQ(statsRequestsSince(quiet), 0);
}

// A pomodoro ends and the queue takes it to the service before the card's
// reload: the card, the face's totals and the top bar's stars then show the
// service's figures.
TEST_F(FocusWeekWalkTest, AfterAFiledSessionAndItsStarsTheWeekCardTotalsAndStarChipShowTheServicesFigures) {
    openApp(QStringLiteral("en"));
    FocusScreen *screen = openScreen();
    ASSERT_NE(screen, nullptr);
    FocusWeekCard *card = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        card = shownWidget<FocusWeekCard>(*app);
        return card && card->loadsFinished() >= 2;
    }));
    EXPECT_EQ(card->summary(), "No focus time yet");
    await(screen->quickStart());
    FocusTimerFace *face = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (face = screen->face()) && face->liveTotals()->loadsFinished() >= 2; }));
    settleStartedWork();

    FocusProvider &focus = app->context().focusProvider();
    const int loads = card->loadsFinished();
    {
        PaintingHeld held(*app);
        _env.clock().advance(1'500'100);  // the focus phase ends and is filed
    }
    settleStartedWork();
    await(focus.syncNow(true));
    ASSERT_TRUE(focus.pendingSessions().isEmpty());
    _env.clock().advance(2'000);  // the card's and the totals' reloads after a session
    ASSERT_TRUE(waitUntil([&] { return card->loadsFinished() > loads; }));
    settleStartedWork();

    const FocusStats served = await(focus.loadStats(card->weekFrom(), days::addDays(card->weekFrom(), 6)));
    ASSERT_EQ(served.focusSeconds, 1500);
    EXPECT_EQ(card->weekSeconds(), served.focusSeconds);
    EXPECT_EQ(card->weekPomodoros(), served.completedPomodoros);
    EXPECT_EQ(card->summary(), "25 min · 1 pomodoro");
    EXPECT_EQ(face->liveTotals()->weekText(), "0:25");

    const Json stars = await(ApiService::get(QStringLiteral("/v1/gamification/user/stars")));
    ASSERT_GT(stars["data"].get<int>(), 0);
    auto *chip = app->findChild<QLabel *>(QStringLiteral("starCount"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), QString::number(stars["data"].get<int>()));
}

TEST_F(FocusWeekWalkTest, ARunningTimerTicksTheTotalsWithoutAskingTheServer) {
    openApp(QStringLiteral("en"));
    FocusScreen *screen = openScreen();
    ASSERT_NE(screen, nullptr);
    await(screen->quickStart());
    FocusTimerFace *face = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (face = screen->face()) && face->liveTotals()->loadsFinished() >= 2; }));
    settleStartedWork();
    const size_t before = logSize();
    const int loads = face->liveTotals()->loadsFinished();
    {
        PaintingHeld held(*app);
        _env.clock().advance(120'000);
    }
    settleStartedWork();
    EXPECT_EQ(face->liveTotals()->todayText(), "0:02");
    EXPECT_EQ(face->liveTotals()->loadsFinished(), loads);
    EXPECT_EQ(statsRequestsSince(before), 0);
}

TEST_F(FocusWeekWalkTest, TheEnglishHintShowsOnceAndIsRemembered) {
    openApp(QStringLiteral("en"));
    FocusScreen *screen = openScreen();
    ASSERT_NE(screen, nullptr);
    await(screen->quickStart());
    FocusKeepScreenOnButton *button = screen->keepScreenOnButton();
    ASSERT_TRUE(waitUntil([&] { return button->hintShowing(); }));
    EXPECT_EQ(button->hintText(), "Keep the screen on while a timer runs");
    EXPECT_TRUE(_env.preferences().getBool(FocusKeepScreenOnButton::kHintShownKey));
    settleStartedWork();
    EXPECT_TRUE(button->hintShowing());
    EXPECT_TRUE(looksDrawn(*app, "focus-week-walk-hint-en", {{"focus-keep-screen-hint", {150, 20}}}));
    _env.clock().advance(FocusKeepScreenOnButton::kHintMs);
    EXPECT_FALSE(button->hintShowing());

    // The next start finds the flag: the timer still runs, no hint.
    closeApp();
    openApp(QStringLiteral("en"));
    ASSERT_TRUE(app->context().focusProvider().hasRunning());
    FocusScreen *again = openScreen();
    ASSERT_NE(again, nullptr);
    settleStartedWork(std::chrono::milliseconds(500));
    EXPECT_FALSE(again->keepScreenOnButton()->hintShowing());
    EXPECT_TRUE(FocusKeepScreenOnButton::hintDealtWith(app->context().focusProvider()));
}

TEST_F(FocusWeekWalkTest, ChoosingKeepScreenOnAsksForTheWakeLockAndLogsItsFailureOnce) {
    _env.preferences().setBool(FocusKeepScreenOnButton::kHintShownKey, true);
    openApp(QStringLiteral("en"));
    FocusScreen *screen = openScreen();
    ASSERT_NE(screen, nullptr);
    await(screen->quickStart());
    settleStartedWork();
    FocusProvider &focus = app->context().focusProvider();
    EXPECT_FALSE(FocusProviderTestAccess::wakelockWanted(focus));
    LogCapture log;
    screen->keepScreenOnButton()->click();
    EXPECT_TRUE(focus.keepScreenOn());
    EXPECT_TRUE(FocusProviderTestAccess::wakelockWanted(focus));
    // This session has no screen saver or login manager to grant it.
    const bool failed =
        waitUntil([&] { return !log.starting("[Focus] wakelock failed: ").isEmpty(); }, std::chrono::seconds(10));
    if (!failed) GTEST_SKIP() << "the desktop granted the wake lock";
    _env.clock().advance(5'000);
    settleStartedWork(std::chrono::milliseconds(500));
    EXPECT_EQ(log.starting("[Focus] wakelock failed: ").size(), 1);
}

// ---- Kill ---------------------------------------------------------------------------

constexpr const char *kChildVariable = "QUILLORY_KEEP_SCREEN_CHILD";

// Signed in, as the choice belongs to the account: a start without a user
// wipes the account's focus keys.
class FocusKeepScreenKillTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ApiService::setToken(QStringLiteral("token-a"));
    }
    void TearDown() override {
        ApiService::setToken(std::nullopt);
        AppTest::TearDown();
    }
};

TEST_F(FocusKeepScreenKillTest, TheChoiceAndTheHintFlagSurviveAKill) {
    if (const QByteArray path = qgetenv(kChildVariable); !path.isEmpty()) {
        // The child: choose keep-screen-on, say so, and wait to be killed.
        const PreferenceFile preferences(QString::fromLocal8Bit(path));
        FocusProvider &focus = context().focusProvider();
        await(focus.initialize());
        QWidget host;
        auto *button = new FocusKeepScreenOnButton(context(), FocusPalette::of(context()), true, &host);
        host.show();
        button->click();
        await(focus.flushSaves());
        std::printf("chosen\n");
        std::fflush(stdout);
        for (;;) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
    }
    const QString path = tempRoot() + QStringLiteral("/killed/preferences.json");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildVariable), path);
    // The killed child cannot remove its folders: they go with this test's.
    env.insert(QStringLiteral("TMPDIR"), tempRoot());
    child.setProcessEnvironment(env);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FocusKeepScreenKillTest.TheChoiceAndTheHintFlagSurviveAKill")});
    ASSERT_TRUE(child.waitForStarted(30'000));
    QByteArray output;
    const QDeadlineTimer deadline(120'000);
    while (!output.contains("chosen") && !deadline.hasExpired() && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        output += child.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("chosen")) << output.toStdString();
    child.kill();  // SIGKILL: no clean-up
    ASSERT_TRUE(child.waitForFinished(30'000));

    // The next start reads the same file.
    const PreferenceFile stored(path);
    EXPECT_TRUE(stored.store().getBool(FocusKeepScreenOnButton::kHintShownKey));
    FocusProvider &focus = context().focusProvider();
    await(focus.initialize());
    EXPECT_TRUE(focus.keepScreenOn());
}

}  // namespace
}  // namespace quillory::test
