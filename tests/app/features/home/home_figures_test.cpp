// One figure, one source, on every screen that shows it: after a filed
// session the focus week card, the live totals and the goal agree with the
// service; after signing out and in again with a timer running, the top
// bar's chip and the home island show it before the clock moves.
#include <gtest/gtest.h>

#include <QDateTime>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_clock_text.h"
#include "features/focus/ui/focus_live_totals.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_timer_face.h"
#include "features/focus/ui/focus_top_bar_timer.h"
#include "features/focus/ui/focus_week_card.h"
#include "features/goal/daily_goal.service.h"
#include "features/goal/focus_goal_source.h"
#include "features/goal/ui/goal_island_card.h"
#include "features/goal/ui/goal_ui.h"
#include "features/home/ui/home.screen.h"
#include "l10n/texts/goal_texts.h"
#include "quillory_app.h"
#include "services/session_cleanup.service.h"
#include "support/manual_clock.h"
#include "support/painting_held.h"
#include "support/shown_widget.h"
#include "ui/navigator.h"
#include "widgets/common/elided_label.h"

namespace quillory::test {
namespace {

class HomeFiguresTest : public AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
        // A Wednesday morning: the week and the day hold the same sessions.
        _env.clock().jump(QDateTime(QDate(2024, 2, 7), QTime(9, 0)).toMSecsSinceEpoch() - _env.clock().nowMs());
    }
    void TearDown() override {
        closeApp();
        AppServerTest::TearDown();
    }
    void openApp(HomeScreen::Tab tab) {
        app = std::make_unique<QuilloryApp>(QStringLiteral("en"), QStringLiteral("default"), _env.clock());
        app->resize(1100, 780);
        app->show();
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(tab));
        ASSERT_TRUE(waitUntil([&] { return app->context().focusProvider().loaded(); }));
        settleStartedWork();
    }
    void closeApp() {
        if (!app) return;
        settleStartedWork();
        app.reset();
    }
    FocusProvider &focus() { return app->context().focusProvider(); }
    DailyGoalService &goals() { return app->context().dailyGoalService(); }
    // Today's focus goal as the service counts it now, the running phase in.
    std::optional<DailyGoalLive> liveFocus() { return goals().live(app->context().focusGoalSource().clock()).focus; }
    // The focus line of the home island, as shown.
    QString islandFocusText() {
        auto *tile = static_cast<GoalIslandTile *>(app->findChild<QWidget *>(QStringLiteral("home-island-large")));
        if (!tile || !tile->isVisible() || !tile->rows()) return {};
        auto *text = qobject_cast<ElidedLabel *>(tile->rows()->text(DailyGoalKind::minutes));
        return text ? text->fullText() : QString();
    }
    QString expectedIslandText() {
        const auto live = liveFocus();
        return live ? goalProgressText(GoalTexts::texts(), *live, QStringLiteral("en")) : QString();
    }

    std::unique_ptr<QuilloryApp> app;
};

TEST_F(HomeFiguresTest, AfterAFiledSessionTheWeekCardTotalsGoalAndIslandAgreeWithTheService) {
    openApp(HomeScreen::Dashboard);
    openFocusScreen(app.get(), app->context());
    FocusScreen *screen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (screen = shownWidget<FocusScreen>(*app)) != nullptr; }));
    FocusWeekCard *card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (card = shownWidget<FocusWeekCard>(*app)) && card->loadsFinished() >= 2; }));
    await(screen->quickStart());
    FocusTimerFace *face = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (face = screen->face()) && face->liveTotals()->loadsFinished() >= 2; }));
    settleStartedWork();
    const int loads = card->loadsFinished();
    {
        PaintingHeld held(*app);
        _env.clock().advance(1'500'100);  // the focus phase ends and is filed
    }
    settleStartedWork();
    await(focus().syncNow(true));
    ASSERT_TRUE(focus().pendingSessions().isEmpty());
    _env.clock().advance(2'000);  // the reloads that follow a session
    ASSERT_TRUE(waitUntil([&] { return card->loadsFinished() > loads; }));
    ASSERT_TRUE(waitUntil([&] { return liveFocus() && liveFocus()->value == 1500; }))
        << "the goal counts " << (liveFocus() ? liveFocus()->value : -1);
    settleStartedWork();

    const FocusStats served = await(focus().loadStats(card->weekFrom(), days::addDays(card->weekFrom(), 6)));
    ASSERT_EQ(served.focusSeconds, 1500);
    EXPECT_EQ(card->weekSeconds(), served.focusSeconds);
    EXPECT_EQ(card->summary(), "25 min · 1 pomodoro");
    EXPECT_EQ(face->liveTotals()->weekText(), "0:25");
    EXPECT_EQ(face->liveTotals()->todayText(), "0:25");

    // The home island says the same.
    app->navigator().pop();
    ASSERT_TRUE(waitUntil([&] { return !islandFocusText().isEmpty(); }));
    EXPECT_EQ(islandFocusText(), expectedIslandText());
    EXPECT_TRUE(islandFocusText().startsWith(QStringLiteral("0:25"))) << islandFocusText().toStdString();
}

TEST_F(HomeFiguresTest, AfterSigningInAgainTheChipAndTheIslandShowTheRunningTimerBeforeTheClockMoves) {
    openApp(HomeScreen::Dashboard);
    const FocusTimer timer = *await(focus().createTimer(QStringLiteral("Study")));
    await(focus().start(timer.timerUgid));
    {
        PaintingHeld held(*app);
        _env.clock().advance(5 * 60'000);
    }
    settleStartedWork();
    await(focus().syncNow(true));
    // Signed out: the local data goes; then signed in again on this device.
    ASSERT_TRUE(await(app->context().core().sessionCleanup().wipe()));
    closeApp();
    useSessionOf("ada@example.org");
    openApp(HomeScreen::Dashboard);

    FocusTopBarTimer *chip = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The class has no meta-object of its own: found by name.
        for (QWidget *c : app->findChildren<QWidget *>(QStringLiteral("focusTopBarTimer")))
            if (c->isVisible()) chip = static_cast<FocusTopBarTimer *>(c);
        return chip && chip->activeShown();
    })) << "the chip stays idle";
    ASSERT_TRUE(waitUntil([&] { return liveFocus() && liveFocus()->value == 300; }))
        << "the goal counts " << (liveFocus() ? liveFocus()->value : -1);
    ASSERT_TRUE(waitUntil([&] { return islandFocusText() == expectedIslandText(); }))
        << islandFocusText().toStdString() << " against " << expectedIslandText().toStdString();
    EXPECT_TRUE(islandFocusText().startsWith(QStringLiteral("0:05"))) << islandFocusText().toStdString();
    EXPECT_EQ(chip->clock()->text(), QStringLiteral("20:00"));
}

}  // namespace
}  // namespace quillory::test
