/*
 * Drives the focus widgets against the app's own provider while the test moves time by hand. A
 * typical test sets the date with at(), creates a timer, builds a widget in the host window, calls
 * settle() so that its loads finish, and then reads its figures. Time moves in two ways: at()
 * jumps without firing timers, while clock().advance() runs the ticks, phase ends and delayed
 * reloads in between. The loadsFinished() counts tell figures that were loaded again from figures
 * worked out from the running phase.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QPointer>
#include <QToolTip>

#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus.repository.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_goal_badge.h"
#include "features/focus/ui/focus_keep_screen_on.h"
#include "features/focus/ui/focus_live_totals.h"
#include "features/focus/ui/focus_week_card.h"
#include "providers/locale.provider.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/toast.service.h"

namespace quillory::test {
namespace {

// The week card, the live totals, the keep-screen-on button and the goal
// badge over the real controller, offline, on the manual clock. The week of
// 2024-02-07 (a Wednesday) runs Sunday 4 to Saturday 10 in English and
// Saturday 3 to Friday 9 in Arabic.
class FocusTotalsTest : public AppTest {
protected:
    // The order matters. at() runs while focus is still null, so it only moves the clock, and the
    // provider then initializes at the fixed time. The online check is replaced before
    // initialize(), so loading already takes place offline.
    void SetUp() override {
        AppTest::SetUp();
        ApiService::setToken(QStringLiteral("token-a"));
        at(QDate(2024, 2, 7), QTime(12, 0));
        focus = &context().focusProvider();
        focus->setOnlineCheck([] { return false; });
        await(focus->initialize());
        ASSERT_TRUE(focus->loaded());
    }
    void TearDown() override {
        QToolTip::hideText();
        ToastService::hideCurrentToast();
        // The widgets go while the context they were built with still exists. The locale is set
        // back because the week card summary test ends in Arabic.
        host.reset();
        context().localeProvider().setLocale(QStringLiteral("en"));
        ApiService::setToken(std::nullopt);
        AppTest::TearDown();
    }
    // Moves the wall clock to a local time; no timer fires. A view that shows
    // a clock reads the new time into the controller's clock.
    void at(QDate day, QTime time) {
        // jump() takes a distance, not a time, so the current reading is subtracted.
        clock().jump(QDateTime(day, time).toMSecsSinceEpoch() - clock().nowMs());
        if (focus) {
            // Briefly plays the part of such a view. It uses the fixture as the owner, so a ticker
            // attached for the host window is not touched.
            focus->attachTicker(this);
            focus->detachTicker(this);
        }
    }
    // Starts the timer unless told otherwise. The result is dereferenced at once, so this is only
    // for creations that must succeed.
    FocusTimer create(bool start = true, qint64 focusSeconds = 1500, const QString &name = QStringLiteral("Study")) {
        FocusNewTimer options;
        options.settings.focusSeconds = focusSeconds;
        options.start = start;
        return *await(focus->createTimer(name, options));
    }
    // Each call replaces the host and deletes the earlier window with its child widgets, so
    // pointers into it are dead afterwards. To put two widgets side by side, call this once and
    // use host.get() for the second.
    QWidget &window() {
        host = std::make_unique<QWidget>();
        host->resize(600, 400);
        host->show();
        return *host;
    }
    // Live totals fed with the newest copy of the timer, as the face does,
    // with the controller's ticker running for them.
    FocusLiveTotals *liveTotals(const QString &timerUgid) {
        auto *totals =
            new FocusLiveTotals(context(), *focus->timerById(timerUgid), FocusPalette::of(context()), &window());
        // The totals are the connection's context object, so it ends when they are deleted. If the
        // timer is gone, they keep their last copy.
        QObject::connect(focus, &FocusProvider::changed, totals, [this, totals, timerUgid] {
            if (const auto t = focus->timerById(timerUgid)) totals->setTimer(*t);
        });
        // window() was called inside the constructor call above, so host is already the totals'
        // own window here.
        focus->attachTicker(host.get());
        totals->show();
        lastTotals = totals;
        return totals;
    }
    // The work started so far, and then the week's load the totals are on,
    // however long a loaded machine makes it.
    void settle() {
        settleStartedWork(std::chrono::milliseconds(200));
        // lastTotals turns null when its window is replaced, which also ends the wait. A timeout
        // marks the test as failed but returns only from this helper.
        if (lastTotals) ASSERT_TRUE(waitUntil([this] { return !lastTotals || lastTotals->idle(); }));
    }
    // Stores one week's figures for a widget to load, so call it before the widget is built. from
    // must be the first day of the week in the current language; the end is six days later, as
    // 2024-02-04 gives 2024-02-10.
    void storeWeekStats(const QString &from, qint64 seconds, qint64 pomodoros) {
        FocusStats stats = emptyFocusStats(from, QDate::fromString(from, Qt::ISODate).addDays(6).toString(Qt::ISODate));
        stats.focusSeconds = seconds;
        stats.completedPomodoros = pomodoros;
        FocusRepository(FocusRepository::of(context().focus().store())).saveStats(stats.from, stats.to, stats.toJson());
    }

    // Owned by the context; null until SetUp has fetched it, which at() checks for.
    FocusProvider *focus = nullptr;
    std::unique_ptr<QWidget> host;
    // A guarded pointer, because the totals belong to the host window and die with it.
    QPointer<FocusLiveTotals> lastTotals;
};

// 3725 s is 1 h 2 min 5 s and the seconds are dropped. Hours do not wrap at a day: 360,000 s reads
// "100:00". Negative input counts as zero.
TEST(FocusLiveTotalsHm, WritesWholeHoursAndTwoDigitMinutes) {
    const std::pair<qint64, const char *> cases[] = {{3725, "1:02"}, {59, "0:00"},   {360000, "100:00"},
                                                     {-5, "0:00"},   {3599, "0:59"}, {0, "0:00"}};
    for (const auto &[seconds, text] : cases) EXPECT_EQ(FocusLiveTotals::hm(seconds), text) << seconds;
}

TEST_F(FocusTotalsTest, APhaseStartedAt2350CountsForThatDayUntilItEndsAndTicksDoNotLoad) {
    at(QDate(2024, 2, 7), QTime(23, 50));
    const FocusTimer t = create();
    FocusLiveTotals *totals = liveTotals(t.timerUgid);
    EXPECT_FALSE(totals->hasWeek());
    settle();
    ASSERT_TRUE(totals->hasWeek());
    EXPECT_EQ(totals->loadsFinished(), 2);  // the first load, then the refreshing one

    clock().advance(300'000);  // 23:55, Wednesday is the fourth day
    EXPECT_EQ(totals->todaySeconds(), 300);
    EXPECT_EQ(totals->weekSeconds(), 300);
    // 300 s over the four days so far, Sunday to Wednesday.
    EXPECT_EQ(totals->averageSeconds(), 75);
    EXPECT_EQ(totals->todayText(), "0:05");
    EXPECT_EQ(totals->loadsFinished(), 2);  // three hundred ticks, no load

    clock().advance(600'000);  // 00:05 on Thursday: the new day loads
    settle();
    EXPECT_EQ(totals->loadsFinished(), 3);
    // The running phase belongs to the day it started on, so Thursday has nothing yet, while the
    // week counts all 15 minutes.
    EXPECT_EQ(totals->todaySeconds(), 0);
    EXPECT_EQ(totals->weekSeconds(), 900);
    // Thursday is the fifth day: 900 / 5.
    EXPECT_EQ(totals->averageSeconds(), 180);

    // The phase ends at 00:15: its session is Wednesday's, shown at once.
    clock().advance(600'100);
    // 900 s had run and 600 s more complete the 1500; the extra 100 ms carry the clock past the
    // end. Offline, the session stays pending and is counted from there.
    ASSERT_EQ(focus->pendingSessions().size(), 1);
    EXPECT_EQ(focus->pendingSessions()[0].localDate, "2024-02-07");
    EXPECT_EQ(totals->todaySeconds(), 0);
    EXPECT_EQ(totals->weekSeconds(), 1500);
    // The phase ended 100 ms ago, so counted from there this stops 100 ms short of the delayed
    // reload, and the next 200 ms pass it.
    clock().advance(FocusLiveTotals::kReloadMs - 200);
    EXPECT_EQ(totals->loadsFinished(), 3);
    clock().advance(200);
    settle();
    EXPECT_EQ(totals->loadsFinished(), 4);
    EXPECT_EQ(totals->weekSeconds(), 1500);  // in the statistics now, not counted twice
    EXPECT_EQ(totals->todaySeconds(), 0);
}

// The divisor is the day's place in the week, not the number of days with focus time: 1500 / 1,
// 1500 / 4 = 375, and 1500 / 7 = 214.3, cut to 214.
TEST_F(FocusTotalsTest, TheAverageDividesByTheDaysOfTheWeekSoFar) {
    // One finished pomodoro on Sunday, the week's first day.
    at(QDate(2024, 2, 4), QTime(9, 0));
    const FocusTimer t = create();
    clock().advance(1'500'100);
    // Stopped so that no phase runs on while the clock jumps between days.
    await(focus->stop(t.timerUgid));
    ASSERT_EQ(focus->pendingSessions().size(), 1);
    const struct {
        QDate day;
        qint64 average;
    } cases[] = {{QDate(2024, 2, 4), 1500}, {QDate(2024, 2, 7), 375}, {QDate(2024, 2, 10), 214}};
    for (const auto &c : cases) {
        at(c.day, QTime(20, 0));
        // Builds new totals in a new window for each day, so each case starts with its own load.
        FocusLiveTotals *totals = liveTotals(t.timerUgid);
        settle();
        EXPECT_EQ(totals->weekSeconds(), 1500) << c.day.toString().toStdString();
        EXPECT_EQ(totals->averageSeconds(), c.average) << c.day.toString().toStdString();
    }
}

TEST_F(FocusTotalsTest, OnlyTheTimersOwnSessionsReloadTheTotalsAnySessionReloadsTheWeekCard) {
    const FocusTimer mine = create(false);
    const FocusTimer other = create(false, 600, QStringLiteral("Other"));
    FocusLiveTotals *totals = liveTotals(mine.timerUgid);
    // Shares the totals' window through host.get(); calling window() here would delete the totals.
    auto *card = new FocusWeekCard(context(), FocusPalette::of(context()), {}, host.get());
    card->show();
    settle();
    ASSERT_EQ(totals->loadsFinished(), 2);
    ASSERT_EQ(card->loadsFinished(), 2);

    await(focus->start(other.timerUgid));
    // Completes the other timer's 600 s phase.
    clock().advance(600'100);
    clock().advance(FocusWeekCard::kReloadMs);
    settle();
    EXPECT_EQ(card->loadsFinished(), 3);
    EXPECT_EQ(card->weekSeconds(), 600);
    // Leaves the totals ample time for a reload they must not make; without this wait the
    // unchanged count would prove little.
    clock().advance(FocusLiveTotals::kReloadMs);
    settle();
    EXPECT_EQ(totals->loadsFinished(), 2);
    EXPECT_EQ(totals->weekSeconds(), 0);

    // A held run of this timer, waiting for its label, counts at once.
    await(focus->start(mine.timerUgid));
    clock().advance(120'000);
    // Ends the run but holds its session back as unfiled, so the totals must add it from there
    // rather than from the loaded statistics.
    const auto held = await(focus->stopAndAsk(mine.timerUgid));
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(focus->unfiledSessions().size(), 1);
    EXPECT_EQ(totals->weekSeconds(), 120);
    EXPECT_EQ(totals->todaySeconds(), 120);
    clock().advance(FocusLiveTotals::kReloadMs);
    settle();
    // Still 120 after the reload time, so the held run is neither lost nor counted twice.
    EXPECT_EQ(totals->weekSeconds(), 120);
}

TEST_F(FocusTotalsTest, AnotherTimerClearsTheWeekUntilItsOwnLoadEnds) {
    const FocusTimer b = create(false, 1500, QStringLiteral("Other"));
    const FocusTimer a = create();
    FocusLiveTotals *totals = liveTotals(a.timerUgid);
    settle();
    clock().advance(300'000);
    ASSERT_EQ(totals->weekSeconds(), 300);
    // The connection made in liveTotals still feeds the first timer's copy on each change, so the
    // provider must stay unchanged from here on.
    totals->setTimer(b);
    settle();
    EXPECT_TRUE(totals->hasWeek());
    // The two opening loads plus one for the new timer. The 300 s of the first timer must not show
    // through.
    EXPECT_EQ(totals->loadsFinished(), 3);
    EXPECT_EQ(totals->weekSeconds(), 0);
}

// The seconds decide whether there is anything to tell: three pomodoros with 0 s still read as no
// focus time. With 0 pomodoros that part is left out, so 3000 s is just "50 min". Large counts are
// grouped, and Arabic uses its own digits.
TEST_F(FocusTotalsTest, TheWeekCardSummarySaysWhatTheWeekHeld) {
    // A week of its own for each case: the controller keeps what it read.
    const struct {
        const char *language;
        QDate today;
        const char *from;
        qint64 seconds, pomodoros;
        const char *summary;
    } cases[] = {
        {"en", QDate(2024, 2, 7), "2024-02-04", 0, 3, "No focus time yet"},
        {"en", QDate(2024, 2, 14), "2024-02-11", 3000, 0, "50 min"},
        {"en", QDate(2024, 2, 21), "2024-02-18", 5400, 3, "1 h 30 min · 3 pomodoros"},
        {"en", QDate(2024, 2, 28), "2024-02-25", 3600, 1200, "1 h 0 min · 1,200 pomodoros"},
        {"ar", QDate(2024, 2, 7), "2024-02-03", 3000, 2, "٥٠ د · ٢ بومودورو"},
        {"ar", QDate(2024, 2, 14), "2024-02-10", 0, 0, "لا يوجد وقت تركيز بعد"},
    };
    window();
    for (const auto &c : cases) {
        at(c.today, QTime(12, 0));
        context().localeProvider().setLocale(QString::fromLatin1(c.language));
        // Date, language and stored figures have to be in place before the card is built, since
        // its load depends on them.
        storeWeekStats(QString::fromLatin1(c.from), c.seconds, c.pomodoros);
        auto *card = new FocusWeekCard(context(), FocusPalette::of(context()), {}, host.get());
        // The load has not ended yet, so there is no summary, not even the one for an empty week.
        EXPECT_TRUE(card->summary().isEmpty());
        settle();
        EXPECT_EQ(card->weekFrom(), c.from) << c.language;
        EXPECT_EQ(card->summary(), QString::fromUtf8(c.summary)) << c.language << " " << c.seconds;
        EXPECT_TRUE(card->accessibleName().contains(QString::fromUtf8(c.summary)));
        // Removed before the next case changes the date and language under it.
        delete card;
    }
}

TEST_F(FocusTotalsTest, TheWeekCardTapOpensTheHostsView) {
    int taps = 0;
    auto *card = new FocusWeekCard(
        context(), FocusPalette::of(context()), [&] { ++taps; }, &window());
    settle();
    EXPECT_EQ(card->objectName(), "focus-week-card");
    // Read after settle(), because the middle part is the summary, which is empty until the week
    // has loaded.
    EXPECT_EQ(card->accessibleName(), "This week. No focus time yet. Reports");
    card->click();
    EXPECT_EQ(taps, 1);
}

TEST_F(FocusTotalsTest, KeepScreenOnTogglesWithAToastAndStoresTheHintFlag) {
    auto *button = new FocusKeepScreenOnButton(context(), FocusPalette::of(context()), true, &window());
    button->show();
    settle();
    EXPECT_FALSE(button->on());
    EXPECT_FALSE(button->hintShowing());  // no timer runs: no hint
    button->click();
    settle();
    EXPECT_TRUE(focus->keepScreenOn());
    EXPECT_TRUE(button->isChecked());
    // Using the button stores the flag although the hint itself was not shown, so the hint stays
    // away later.
    EXPECT_TRUE(preferences().getBool(FocusKeepScreenOnButton::kHintShownKey));
    EXPECT_EQ(ToastService::currentMessage(), "The screen stays on while a timer runs");
    button->click();
    settle();
    EXPECT_FALSE(focus->keepScreenOn());
    EXPECT_EQ(ToastService::currentMessage(), "The screen can turn off as usual");

    // Used once: a running timer with the screen allowed off brings no hint.
    create();
    settle();
    EXPECT_FALSE(button->hintShowing());
}

TEST_F(FocusTotalsTest, TheHintShowsOnceWhileATimerRunsAndGoesAfterFourSeconds) {
    QWidget &w = window();
    auto *button = new FocusKeepScreenOnButton(context(), FocusPalette::of(context()), false, &w);
    button->show();
    create();
    settle();
    ASSERT_TRUE(FocusKeepScreenOnButton::hintDealtWith(*focus));
    ASSERT_TRUE(button->hintShowing());
    EXPECT_EQ(button->hintText(), "Keep the screen on while a timer runs");
    // The flag is stored as soon as the hint shows, not when it goes.
    EXPECT_TRUE(preferences().getBool(FocusKeepScreenOnButton::kHintShownKey));
    // Pins the exact limit: one millisecond before kHintMs the hint is still there, and at kHintMs
    // it is gone.
    clock().advance(FocusKeepScreenOnButton::kHintMs - 1);
    EXPECT_TRUE(button->hintShowing());
    clock().advance(1);
    EXPECT_FALSE(button->hintShowing());

    // Another button in this run stays quiet.
    auto *second = new FocusKeepScreenOnButton(context(), FocusPalette::of(context()), true, &w);
    second->show();
    // Starting another timer gives the second button a fresh occasion for the hint, which it must
    // let pass.
    create(true, 1500, QStringLiteral("Second"));
    settle();
    EXPECT_FALSE(second->hintShowing());
    EXPECT_TRUE(FocusKeepScreenOnButton::hintDealtWith(*focus));
}

TEST_F(FocusTotalsTest, AStoredHintFlagKeepsTheHintAway) {
    preferences().setBool(FocusKeepScreenOnButton::kHintShownKey, true);
    auto *button = new FocusKeepScreenOnButton(context(), FocusPalette::of(context()), false, &window());
    button->show();
    create();
    settle();
    EXPECT_FALSE(button->hintShowing());
    // A stored flag counts as dealt with even though this run showed no hint.
    EXPECT_TRUE(FocusKeepScreenOnButton::hintDealtWith(*focus));
}

TEST_F(FocusTotalsTest, TheGoalBadgeShowsTheTickAndTheStreakChip) {
    const struct {
        int streak;
        bool met;
        bool tick, chip;
        const char *spoken;
    } cases[] = {
        {0, false, false, false, ""},
        {0, true, true, false, "Today's goal reached"},
        {1, false, false, true, "Goal met 1 day in a row"},
        {3, true, true, true, "Today's goal reached. Goal met 3 days in a row"},
    };
    // Reduced motion, so no pop-in plays while the parts are checked.
    MotionPrefs::setOverride(true);
    window();
    for (const auto &c : cases) {
        auto *badge = new FocusGoalBadge(FocusPalette::of(context()), host.get());
        badge->setBadge(c.streak, c.met, FocusPalette::of(context()));
        // The badge hides itself when it has neither part, and its empty size hint then asks for
        // no room. The tick follows the met goal and the chip a streak above 0, independently of
        // each other.
        EXPECT_EQ(badge->isVisibleTo(host.get()), c.tick || c.chip) << c.streak;
        EXPECT_EQ(badge->sizeHint().isEmpty(), !(c.tick || c.chip)) << c.streak;
        EXPECT_EQ(badge->tick()->isVisibleTo(badge), c.tick) << c.streak;
        EXPECT_EQ(badge->streakChip()->isVisibleTo(badge), c.chip) << c.streak;
        EXPECT_EQ(badge->accessibleName(), c.spoken);
        delete badge;
    }
}

TEST_F(FocusTotalsTest, ANewStreakNumberPopsInAgain) {
    auto *badge = new FocusGoalBadge(FocusPalette::of(context()), &window());
    badge->setBadge(2, false, FocusPalette::of(context()));
    // Read right after setBadge, before the pop-in has had time to grow the chip.
    EXPECT_LT(badge->chipScale(), 0.5);
    // Waits for full size, so that a restart from small can be told from a chip that stays.
    ASSERT_TRUE(waitUntil([&] { return badge->chipScale() >= 1.0; }));
    badge->setBadge(2, true, FocusPalette::of(context()));
    EXPECT_GE(badge->chipScale(), 1.0);  // the same number stays
    // The tick is new in this call and pops in by itself, without restarting the chip.
    EXPECT_LT(badge->tickScale(), 0.5);
    badge->setBadge(3, true, FocusPalette::of(context()));
    EXPECT_LT(badge->chipScale(), 0.5);
}

}  // namespace
}  // namespace quillory::test
