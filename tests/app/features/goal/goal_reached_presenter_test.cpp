// When the goal-reached sheet opens, on the test's manual clock: where the
// user is, what blocks it, once a day and across restarts.
#include <gtest/gtest.h>

#include <QWidget>
#include <stdexcept>

#include "app/features/goal/goal_views_support.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/goal/daily_goal.service.h"
#include "features/goal/goal_sheet_switch.h"
#include "features/goal/ui/goal_reached_sheet.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "support/focus_ui_test.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

class GoalReachedPresenterTest : public FocusUiTest {
protected:
    void TearDown() override {
        presenter.reset();
        settleStartedWork();
        services.clear();
        FocusUiTest::TearDown();
    }
    // A fresh service (as after a start) on a stored reached day.
    DailyGoalService &reachedDay() {
        presenter.reset();
        services.push_back(
            std::make_unique<DailyGoalService>(DailyGoalService::Pieces{context().clock(), context().preferences(),
                                                                        context().api(), context().sessionCleanup()},
                                               context().testSync()));
        DailyGoalService &fresh = *services.back();
        storeGoalDay(preferences(), fresh.todayDate(), {.reached = true});
        await(fresh.load());
        return fresh;
    }
    void make() {
        presenter.reset();
        GoalReachedPresenter::Seams seams{
            clock(),
            context().goalSheetSwitch(),
            [this] { return &page; },
            [this] { return popup; },
            [this] { return active; },
            [this] { return signedIn; },
            [this](QWidget *) -> QCoro::Task<void> {
                markedWhenShown = sheetDay();
                ++shows;
                if (failShow) throw std::runtime_error("no window");
                co_return;
            },
        };
        presenter = std::make_unique<GoalReachedPresenter>(std::move(seams), *focus, *services.back());
    }
    QString sheetDay() { return preferences().getString(QLatin1String(DailyGoalService::kSheetKey)); }
    void notifyGoals() { Q_EMIT services.back()->changed(); }
    // Runs the clock on in small steps so the show step's work runs between.
    void advance(qint64 ms) {
        for (qint64 done = 0; done < ms; done += 100) {
            clock().advance(std::min<qint64>(100, ms - done));
            QCoreApplication::processEvents();
        }
        settleStartedWork();
    }
    FocusTimer runningRound() {
        FocusNewTimer options;
        options.start = true;
        return *await(focus->createTimer(QStringLiteral("Study"), options));
    }

    QWidget page;
    bool popup = false, active = true, signedIn = true, failShow = false;
    int shows = 0;
    QString markedWhenShown;
    std::vector<std::unique_ptr<DailyGoalService>> services;
    std::unique_ptr<GoalReachedPresenter> presenter;
};

TEST_F(GoalReachedPresenterTest, OpensAfterTheDelayOfWhereTheUserIs) {
    DailyGoalService &goals = reachedDay();
    // On the home tab with no round: 0.7 s.
    make();
    presenter->homeShown(true);
    advance(600);
    EXPECT_EQ(shows, 0);
    advance(100);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(markedWhenShown, goals.todayDate()) << "marked before shown";
    EXPECT_FALSE(presenter->showing());
}

TEST_F(GoalReachedPresenterTest, AfterARoundEndsElsewhereItOpensLater) {
    struct Case {
        qint64 after;  // from the round's end to the first check that may open it
        int shows;     // 2.6 s later
    };
    // The show step looks again when its timer fires: a check at 178 s
    // fires past the 180 s and opens nothing.
    for (const Case c : {Case{100'000, 1}, Case{177'000, 1}, Case{178'000, 0}, Case{181'000, 0}}) {
        SCOPED_TRACE(c.after);
        preferences().remove(QLatin1String(DailyGoalService::kSheetKey));
        reachedDay();
        shows = 0;
        const FocusTimer round = runningRound();
        make();
        // A dialog stays open from before the round's end until `after`, so
        // the checks the end itself brings open nothing. The end stays where
        // the manual clock had it: a round this short files no session.
        popup = true;
        await(focus->stop(round.timerUgid));
        advance(c.after);
        EXPECT_EQ(shows, 0);
        popup = false;
        notifyGoals();
        advance(2500);
        EXPECT_EQ(shows, 0);
        advance(200);
        EXPECT_EQ(shows, c.shows);
        if (c.shows == 0) {
            // Then it waits for the home tab.
            presenter->homeShown(true);
            advance(700);
            EXPECT_EQ(shows, 1);
        }
    }
}

TEST_F(GoalReachedPresenterTest, NothingOpensWhileSomethingBlocksIt) {
    struct Case {
        const char *name;
        std::function<void()> block;
        std::function<void()> unblock;
    };
    FocusTimer round;
    const Case cases[] = {
        {"a round running", [&] { round = runningRound(); }, [&] { await(focus->stop(round.timerUgid)); }},
        {"a popup open", [&] { popup = true; }, [&] { popup = false; }},
        {"the app inactive", [&] { active = false; }, [&] { active = true; }},
        {"signed out", [&] { signedIn = false; }, [&] { signedIn = true; }},
        {"the switch off", [&] { context().goalSheetSwitch().set(false); },
         [&] { context().goalSheetSwitch().set(true); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        preferences().remove(QLatin1String(DailyGoalService::kSheetKey));
        reachedDay();
        shows = 0;
        c.block();
        make();
        presenter->homeShown(true);
        notifyGoals();
        advance(5000);
        EXPECT_EQ(shows, 0);
        EXPECT_TRUE(sheetDay().isEmpty()) << "the day stays unmarked";
        c.unblock();
        settleStartedWork();
        notifyGoals();
        advance(3000);
        EXPECT_EQ(shows, 1) << "the next check after it ends opens it";
    }
}

TEST_F(GoalReachedPresenterTest, QuickNoticesArmOneTimerAndTheSheetOpensOnceADayAcrossRestarts) {
    reachedDay();
    make();
    presenter->homeShown(true);
    notifyGoals();
    notifyGoals();
    EXPECT_EQ(presenter->armed(), 1);
    advance(1000);
    EXPECT_EQ(shows, 1);
    notifyGoals();
    presenter->homeShown(false);
    presenter->homeShown(true);
    advance(3000);
    EXPECT_EQ(shows, 1);

    // A restart reads the marked day back.
    presenter.reset();
    DailyGoalService restarted(DailyGoalService::Pieces{context().clock(), context().preferences(), context().api(),
                                                        context().sessionCleanup()},
                               context().testSync());
    await(restarted.load());
    ASSERT_TRUE(restarted.reachedToday());
    EXPECT_TRUE(restarted.sheetShownToday());
    GoalReachedPresenter again({clock(), context().goalSheetSwitch(), [this] { return &page; }, [] { return false; },
                                [] { return true; }, [] { return true; },
                                [this](QWidget *) -> QCoro::Task<void> {
                                    ++shows;
                                    co_return;
                                }},
                               *focus, restarted);
    again.homeShown(true);
    Q_EMIT restarted.changed();
    advance(3000);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(again.armed(), 0);
}

TEST_F(GoalReachedPresenterTest, ASheetThatFailsToShowIsLoggedAndShowingClears) {
    reachedDay();
    failShow = true;
    make();
    testing::internal::CaptureStderr();
    presenter->homeShown(true);
    advance(1000);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shows, 1);
    EXPECT_FALSE(presenter->showing());
    EXPECT_NE(log.find("[Goal] the goal-reached sheet failed: no window"), std::string::npos) << log;
}

}  // namespace
}  // namespace quillory::test
