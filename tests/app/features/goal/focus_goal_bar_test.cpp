// The focus screen's goal bar: absent without a service, its two forms by
// width and text scale, the reached state and its accessible sentence, live
// ticks of the focus clock and the reading direction.
#include "features/goal/ui/focus_goal_bar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "app/features/goal/goal_views_support.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/goal/focus_goal_source.h"
#include "features/goal/ui/goal_ui.h"
#include "l10n/texts/shared_texts.h"
#include "support/focus_ui_test.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

class FocusGoalBarTest : public FocusUiTest {
protected:
    void SetUp() override {
        FocusUiTest::SetUp();
        SharedTexts::setCurrentLocale(QStringLiteral("en"));
    }
    // The day is written to the preferences under the service's own date before load is awaited,
    // because load is what picks it up. An empty StoredGoalDay gives the defaults of both goals.
    DailyGoalService &goalsWith(const StoredGoalDay &day) {
        DailyGoalService &goals = context().dailyGoalService();
        storeGoalDay(preferences(), goals.todayDate(), day);
        await(goals.load());
        return goals;
    }
    // The service and the source are passed as plain pointers and must outlive the bar; both may
    // be null. A tap raises the fixture's counter through the callback.
    std::unique_ptr<FocusGoalBar> bar(DailyGoalService *service, FocusGoalSource *source = nullptr, bool rtl = false) {
        return std::make_unique<FocusGoalBar>(service, source, FocusPalette::make(false, rtl, QStringLiteral("en")),
                                              QStringLiteral("en"), [this] { ++opened; });
    }
    int opened = 0;
};

TEST_F(FocusGoalBarTest, WithoutAServiceTheBarTakesNoRoom) {
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    auto made = bar(nullptr);
    column->addWidget(made.get());
    host.show();
    // Asked relative to the host, so the answer depends on the bar's own hidden state and not on
    // whether the host window is on screen.
    EXPECT_FALSE(made->isVisibleTo(&host));
    EXPECT_EQ(made->height(), 0);
    // Ownership passes to the host, which deletes its children, so the unique pointer must let go
    // of the bar.
    made.release()->setParent(&host);
}

TEST_F(FocusGoalBarTest, TheFormFollowsTheWidthInsideTheFrameAndTheTextScale) {
    DailyGoalService &goals = goalsWith({});
    auto made = bar(&goals);
    made->show();
    const int frameExtra = 48;  // glow and padding on both sides
    struct Case {
        int inner;
        double scale;
        bool wide;
    };
    // The limit lies at 300 inside the frame, an outer width of 348: 299 is narrow and 300 wide.
    // Larger text takes that away, as 300 at 1.5 is narrow again, while 500 at 1.4 still has room.
    for (const Case &c : {Case{299, 1.0, false}, Case{300, 1.0, true}, Case{300, 1.5, false}, Case{500, 1.4, true}}) {
        made->setTextScale(c.scale);
        made->resize(c.inner + frameExtra, 120);
        EXPECT_EQ(made->wide(), c.wide) << c.inner << " at " << c.scale;
    }
}

TEST_F(FocusGoalBarTest, TheAccessibleSentenceGainsTheReachedLine) {
    struct Case {
        StoredGoalDay day;
        bool reached;
        const char *label;
    };
    StoredGoalDay open;
    open.focusMinutes = 20;
    open.cardsDone = 12;
    StoredGoalDay done = open;
    done.focusMinutes = 75;
    done.reached = true;
    StoredGoalDay cardsOnly;
    cardsOnly.goals = R"({"focus":{"on":false,"target":60},"cards":{"on":true,"target":50}})";
    cardsOnly.cardsDone = 20;
    // Minutes read as hours and minutes, so 20 gives 0:20 and 75 gives 1:15 against the default
    // 1:00. With focus switched off its part drops out of the sentence altogether.
    for (const Case &c : {Case{open, false, "Goal Island. 0:20 of 1:00. 12 of 50 cards"},
                          Case{done, true, "Goal Island. Today's goal reached. 1:15 of 1:00. 12 of 50 cards"},
                          Case{cardsOnly, false, "Goal Island. 20 of 50 cards"}}) {
        SCOPED_TRACE(c.label);
        // The probe serves only to name today's date for the stored day. The service under test is
        // built after the day is written, so every case loads its own day afresh.
        DailyGoalService probe(DailyGoalService::Pieces{context().clock(), context().preferences(), context().api(),
                                                        context().sessionCleanup()},
                               context().testSync());
        storeGoalDay(preferences(), probe.todayDate(), c.day);
        DailyGoalService goals(DailyGoalService::Pieces{context().clock(), context().preferences(), context().api(),
                                                        context().sessionCleanup()},
                               context().testSync());
        await(goals.load());
        auto made = bar(&goals);
        made->resize(600, 120);
        made->show();
        EXPECT_EQ(made->accessibleName(), QString::fromUtf8(c.label));
        EXPECT_EQ(made->reached(), c.reached);
        // The line is checked as well as the flag, since the visible text and the spoken name must
        // agree on the reached state.
        EXPECT_EQ(made->reachedLine()->isVisibleTo(made.get()), c.reached);
    }
}

TEST_F(FocusGoalBarTest, ARunningTimerMovesTheFocusRowOnEveryClockTick) {
    DailyGoalService &goals = goalsWith({});
    FocusNewTimer options;
    options.kind = FocusKind::pomodoro;
    const FocusTimer timer = *await(focus->createTimer(QStringLiteral("Reading"), options));
    await(focus->start(timer.timerUgid));
    auto made = bar(&goals, &context().focusGoalSource());
    made->resize(600, 120);
    made->show();
    // Attached after the timer has started and the bar is built, so changes from the setup are not
    // counted.
    QSignalSpy notified(&goals, &DailyGoalService::changed);
    QLabel *text = made->rows()->text(DailyGoalKind::minutes);
    ASSERT_NE(text, nullptr);
    const QString before = text->text();
    clock().advance(5 * 60'000);
    // Moving the manual clock does not by itself move the focus clock here, so its value is set by
    // hand as a tick would. Five minutes of running then read 0:05.
    focus->clock().setValue(clock().nowMs());
    EXPECT_EQ(made->shownAt(), clock().nowMs());
    EXPECT_EQ(text->text(), QStringLiteral("0:05 of 1:00"));
    EXPECT_NE(text->text(), before);
    // The row moved through the focus clock alone. If a tick also raised the service's signal,
    // every listener would be told anew each time.
    EXPECT_EQ(notified.size(), 0);
}

TEST_F(FocusGoalBarTest, ATapOpensTheIslandAndTheLinkFollowsTheReadingDirection) {
    DailyGoalService &goals = goalsWith({});
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        auto made = bar(&goals, nullptr, rtl);
        // 320 less the 48 of the frame leaves 272, below the 300 the wide form needs.
        made->resize(320, 160);  // narrow: the link sits on its own line
        made->show();
        settleStartedWork();
        ASSERT_FALSE(made->wide());
        // The link's middle is mapped into the bar's coordinates before it is compared with half
        // the bar's width: right half for left to right, left half for right to left.
        const int linkMiddle = made->link()->mapTo(made.get(), made->link()->rect().center()).x();
        EXPECT_EQ(linkMiddle > made->width() / 2, !rtl);
        EXPECT_EQ(made->link()->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // The counter belongs to the fixture and would otherwise carry over from the first
        // direction.
        opened = 0;
        made->click();
        EXPECT_EQ(opened, 1);
    }
}

}  // namespace
}  // namespace quillory::test
