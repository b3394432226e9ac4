// The week card, the live totals, the keep-screen-on button with its hint
// and the goal badge on the focus screen, in English and Arabic. Pictures are
// written when QUILLORY_SCREENSHOT_DIR is set; run the binary with
// QT_QPA_PLATFORM=xcb under a virtual display for a real window.
#include "look/focus_totals_look.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>

#include "app_context.h"
#include "config/app_fonts.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_goal_badge.h"
#include "features/focus/ui/focus_keep_screen_on.h"
#include "features/focus/ui/focus_live_totals.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_timer_face.h"
#include "features/focus/ui/focus_week_card.h"
#include "l10n/texts/focus_texts.h"
#include "providers/locale.provider.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "support/painting_held.h"
#include "support/shown_widget.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"

namespace quillory::test {
namespace {

// Wednesday afternoon, on a whole second, offline.
void startOnWednesday(ManualClock &clock, FocusProvider &focus) {
    clock.jump(QDateTime(QDate(2024, 2, 7), QTime(14, 0)).toMSecsSinceEpoch() - clock.nowMs());
    focus.setOnlineCheck([] { return false; });
}

FocusScreen *openScreen(AppContext &context, Navigator &nav) {
    auto *screen = new FocusScreen(context);
    nav.push(screen);
    settleStartedWork();
    return screen;
}

FocusTimer create(FocusProvider &focus, bool start) {
    FocusNewTimer options;
    options.start = start;
    return *await(focus.createTimer(QStringLiteral("Study"), options));
}

FocusWeekCard *card(FocusScreen &screen) {
    return shownWidget<FocusWeekCard>(screen);
}

QString name(const char *state, const QString &lang) {
    return QStringLiteral("focus-%1-%2").arg(QLatin1String(state), lang);
}

}  // namespace

TEST_P(FocusTotalsLook, WeekCardLiveTotalsKeepScreenOnAndGoalBadge) {
    startOnWednesday(clock(), *focus);
    preferences().setBool(FocusKeepScreenOnButton::kHintShownKey, true);
    const FocusTimer t = create(*focus, false);
    FocusScreen *screen = openScreen(context(), *nav);
    FocusWeekCard *week = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (week = card(*screen)) && week->loaded(); }));
    EXPECT_EQ(week->isRightToLeft(), lang == "ar");
    EXPECT_TRUE(looksDrawn(*nav, name("week-card-none", lang), {{"focus-week-card", {300, 60}}}));

    // Two finished pomodoros: the card reloads a second after each.
    for (int round = 0; round < 2; ++round) {
        await(focus->start(t.timerUgid));
        {
            PaintingHeld held(*nav);
            clock().advance(1'500'100);
        }
        await(focus->stop(t.timerUgid));
    }
    clock().advance(FocusWeekCard::kReloadMs);
    settleStartedWork();
    ASSERT_TRUE(waitUntil([&] { return (week = card(*screen)) && week->weekSeconds() == 3000; }));
    EXPECT_EQ(week->summary(),
              lang == "ar" ? QString::fromUtf8("٥٠ د · ٢ بومودورو") : QStringLiteral("50 min · 2 pomodoros"));
    EXPECT_TRUE(looksDrawn(*nav, name("week-card-filled", lang), {{"focus-week-card", {300, 60}}}));

    // The face's totals count the running phase, begun on a whole second as
    // the ticks are.
    clock().advance(1000 - clock().nowMs() % 1000);
    await(focus->start(t.timerUgid));
    settleStartedWork();
    FocusTimerFace *face = screen->face();
    ASSERT_NE(face, nullptr);
    {
        PaintingHeld held(*nav);
        clock().advance(600'000);
    }
    // Ten quiet minutes hid the face's frame; a touch brings it back at once.
    MotionPrefs::setOverride(true);
    face->poke();
    settleStartedWork();
    ASSERT_FALSE(face->minimalShown());
    FocusLiveTotals *totals = face->liveTotals();
    EXPECT_EQ(totals->todayText(), "1:00");
    EXPECT_EQ(totals->weekText(), "1:00");
    EXPECT_EQ(totals->averageText(), lang == "ar" ? "0:12" : "0:15");  // day five of the week, or four
    const QRect at(totals->mapTo(face, QPoint(0, 0)), totals->size());
    EXPECT_EQ(at.center().x() < face->width() / 2, lang == "ar");  // at the end edge
    EXPECT_TRUE(
        looksDrawn(*nav, name("live-totals", lang), {{"focusLiveTotals", {80, 40}}, {"focus-total-today", {30, 10}}}));

    // The wide pill, switched on.
    FocusKeepScreenOnButton *button = screen->keepScreenOnButton();
    ASSERT_TRUE(button->wide());
    button->click();
    ToastService::hideCurrentToast();
    settleStartedWork();
    EXPECT_TRUE(button->on());
    EXPECT_TRUE(looksDrawn(*nav, name("keep-screen-on-wide", lang), {{"focus-keep-screen-on", {70, 30}}}));

    // The goal badge of a met goal on a three-day streak, at rest (motion is
    // reduced), not mid-pop.
    FocusTimerTile *tile = screen->tiles().value(0);
    ASSERT_NE(tile, nullptr);
    tile->setTimer(*focus->timerById(t.timerUgid), FocusPalette::of(context()), true, 3, true, {}, {});
    settleStartedWork(std::chrono::milliseconds(500));
    EXPECT_EQ(tile->badge()->accessibleName(),
              focusTexts().focusGoalReachedToday() + QStringLiteral(". ") + focusTexts().focusGoalStreakDays(3));
    EXPECT_TRUE(
        looksDrawn(*nav, name("goal-badge", lang), {{"focus-goal-tick", {16, 16}}, {"focus-goal-streak", {26, 16}}}));
}

TEST_P(FocusTotalsLook, KeepScreenOnHint) {
    startOnWednesday(clock(), *focus);
    create(*focus, true);
    FocusScreen *screen = openScreen(context(), *nav);
    FocusKeepScreenOnButton *button = screen->keepScreenOnButton();
    ASSERT_TRUE(waitUntil([&] { return button->hintShowing(); }));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*nav, name("keep-screen-hint", lang), {{"focus-keep-screen-hint", {150, 20}}}));
    clock().advance(FocusKeepScreenOnButton::kHintMs);
    EXPECT_FALSE(button->hintShowing());
}

}  // namespace quillory::test
