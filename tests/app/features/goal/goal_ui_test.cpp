// The goal views' shared texts and views: amounts and their digits, the
// progress and mood lines, the rows, the bar's motion and the mascot.
#include "features/goal/ui/goal_ui.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QRegularExpression>

#include "app/features/goal/goal_views_support.h"
#include "app_context.h"
#include "l10n/texts/goal_texts.h"
#include "support/animation_frames.h"
#include "support/app_test.h"
#include "ui/motion_prefs.h"

namespace quillory::test {
namespace {

// Checks the goal texts and widgets with hand-built live goals, and the mood with real services
// that load a day written to the preferences. The text language and the motion override are static
// state shared by the whole process, so a test sets the one it depends on before it reads a text
// or moves a bar. The motion override is cleared after each test.
class GoalUiTest : public AppTest {
protected:
    void TearDown() override {
        MotionPrefs::setOverride(std::nullopt);
        AppTest::TearDown();
    }
    // Amounts of the minutes kind are in seconds here, so 3'600 is one hour. A target of 0 counts
    // as reached, since any value from 0 up meets it.
    static DailyGoalLive liveOf(DailyGoalKind kind, int value, int target) {
        DailyGoalLive live;
        live.goal = DailyGoal::defaults(kind);
        live.value = value;
        live.target = target;
        live.reached = value >= target;
        return live;
    }
    // The locale has to be set before current() is read, because the texts returned are those of
    // the locale in force.
    const GoalTexts &en() {
        GoalTexts::setCurrentLocale(QStringLiteral("en"));
        return *GoalTexts::current();
    }
};

TEST_F(GoalUiTest, AmountsReadAsHoursAndTwoDigitMinutesInTheLanguagesDigits) {
    struct Case {
        DailyGoalKind kind;
        qint64 amount;
        const char *lang;
        QString want;
    };
    // Seconds are cut down to whole minutes, not rounded: 59 gives 0:00 and 3'599 gives 0:59.
    // Hours do not wrap at a day, so 90'000 s reads 25:00. Arabic and Persian digits can look
    // alike but are different characters, so each language needs its own expected text.
    const Case cases[] = {
        {DailyGoalKind::minutes, 59, "en", "0:00"},
        {DailyGoalKind::minutes, 3'599, "en", "0:59"},
        {DailyGoalKind::minutes, 3'600, "en", "1:00"},
        {DailyGoalKind::minutes, 4'500, "en", "1:15"},
        {DailyGoalKind::minutes, 5'400, "en", "1:30"},
        {DailyGoalKind::minutes, 36'000, "en", "10:00"},
        {DailyGoalKind::minutes, 90'000, "en", "25:00"},
        {DailyGoalKind::cards, 120, "en", "120"},
        {DailyGoalKind::minutes, 4'500, "ar", QStringLiteral("١:١٥")},
        {DailyGoalKind::cards, 120, "ar", QStringLiteral("١٢٠")},
        {DailyGoalKind::minutes, 5'400, "fa", QStringLiteral("۱:۳۰")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(goalAmount(c.kind, c.amount, QString::fromLatin1(c.lang)), c.want) << c.lang;
    }
}

TEST_F(GoalUiTest, ProgressAndMoodLines) {
    EXPECT_EQ(goalProgressText(en(), liveOf(DailyGoalKind::cards, 20, 50), QStringLiteral("en")),
              QStringLiteral("20 of 50 cards"));
    // The text keeps the real amount above the target: 4'500 s of 3'600 s reads 1:15 of 1:00.
    EXPECT_EQ(goalProgressText(en(), liveOf(DailyGoalKind::minutes, 4'500, 3'600), QStringLiteral("en")),
              QStringLiteral("1:15 of 1:00"));

    struct Case {
        GoalMood mood;
        bool reached;
        const char *want;
    };
    // The two happy cases differ only in the reached flag, which alone chooses between their
    // lines.
    for (const Case &c : {Case{GoalMood::sadder, true, "That's okay. Let's make up for it today"},
                          Case{GoalMood::sad, false, "Shall we start again today? One goal is enough"},
                          Case{GoalMood::happy, true, "Well done! You reached today's goal"},
                          Case{GoalMood::happy, false, "You're doing great, keep going"}})
        EXPECT_EQ(goalMoodLine(en(), c.mood, c.reached), QString::fromUtf8(c.want));
}

TEST_F(GoalUiTest, TheMoodFollowsTheReachedDayBeforeTheStreak) {
    struct Case {
        bool reached;
        const char *streak;
        GoalMood want;
    };
    // With a broken streak and the day not reached, had_goal decides between sadder and sad. The
    // third case has the same broken streak and had_goal as the first, but the reached day makes
    // it happy. The last shows that an unbroken streak is happy before today's goal is met.
    const Case cases[] = {
        {false, R"({"current":0,"best":3,"broken":true,"had_goal":true})", GoalMood::sadder},
        {false, R"({"current":0,"best":3,"broken":true,"had_goal":false})", GoalMood::sad},
        {true, R"({"current":1,"best":3,"broken":true,"had_goal":true})", GoalMood::happy},
        {false, R"({"current":2,"best":3,"broken":false,"had_goal":true})", GoalMood::happy},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.streak);
        // Used only for its date, so that the stored day carries the same today as the service
        // under test.
        DailyGoalService probe(DailyGoalService::Pieces{context().clock(), context().preferences(), context().api(),
                                                        context().sessionCleanup()},
                               context().testSync());
        StoredGoalDay day;
        day.reached = c.reached;
        day.focusMinutes = 20;  // progress, yet not reached
        day.streak = c.streak;
        storeGoalDay(context().preferences(), probe.todayDate(), day);
        // The day is already stored when this second service loads, and the mood is read only
        // after that load has finished.
        DailyGoalService goals(DailyGoalService::Pieces{context().clock(), context().preferences(), context().api(),
                                                        context().sessionCleanup()},
                               context().testSync());
        await(goals.load());
        EXPECT_EQ(goals.mood(), c.want);
    }
}

TEST_F(GoalUiTest, RowsStandFocusFirstAndBarsNeverOverflow) {
    GoalProgressRows rows({false, Qt::white});
    DailyGoalLiveDay none;
    rows.setDay(en(), none, QStringLiteral("en"));
    EXPECT_EQ(rows.rowCount(), 0);

    // Cards are filled in first, yet the focus row is expected on top: the order comes from the
    // widget.
    DailyGoalLiveDay day;
    day.cards = liveOf(DailyGoalKind::cards, 80, 50);    // above the target
    // liveOf marks this as reached, and the bar must come out full although there is no target to
    // divide by.
    day.focus = liveOf(DailyGoalKind::minutes, 600, 0);  // no target at all
    rows.setDay(en(), day, QStringLiteral("en"));
    ASSERT_EQ(rows.rowCount(), 2);
    const QList<QWidget *> blocks = rows.findChildren<QWidget *>(QRegularExpression(QStringLiteral("^goal-row-")));
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_LT(rows.findChild<QWidget *>(QStringLiteral("goal-row-minutes"))->y(),
              rows.findChild<QWidget *>(QStringLiteral("goal-row-cards"))->y() + 1);
    EXPECT_EQ(rows.text(DailyGoalKind::cards)->text(), QStringLiteral("80 of 50 cards"));
    // 80 of 50 would be 1.6, but the bar stops at 1.0 while the text still says 80.
    EXPECT_EQ(rows.bar(DailyGoalKind::cards)->value(), 1.0);
    EXPECT_EQ(rows.bar(DailyGoalKind::minutes)->value(), 1.0);

    // Turning the focus goal off leaves only the cards row.
    day.focus.reset();
    // The same widget is given a second day, so the row from the first has to go, and asking for
    // its bar then yields null.
    rows.setDay(en(), day, QStringLiteral("en"));
    EXPECT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.bar(DailyGoalKind::minutes), nullptr);
}

TEST_F(GoalUiTest, TheBarAnimatesChangesUnlessMotionIsReduced) {
    // Forces motion on, so the result does not depend on the machine's own setting.
    MotionPrefs::setOverride(false);
    GoalProgressBar bar(0.25, false, false, 6);
    EXPECT_EQ(bar.shown(), 0.25);  // the first showing draws at once
    bar.resize(200, 6);
    bar.show();
    bar.setValue(0.75, false, false);
    // Right after setValue the bar is still on its way. The end can be compared exactly because
    // 0.75 has an exact binary form.
    EXPECT_LT(bar.shown(), 0.75);
    EXPECT_TRUE(stepAnimationsUntil([&] { return bar.shown() == 0.75; }));

    // With motion reduced the new value shows at once, without stepping any animation.
    MotionPrefs::setOverride(true);
    bar.setValue(1.5, true, false);  // clamped
    EXPECT_EQ(bar.shown(), 1.0);
    EXPECT_TRUE(bar.reached());
}

TEST_F(GoalUiTest, EachMoodHasItsPictureDecodedAtTheShownSize) {
    for (const GoalMood mood : {GoalMood::happy, GoalMood::sad, GoalMood::sadder}) {
        GoalMascot mascot(mood, 56);
        EXPECT_TRUE(mascot.hasPicture()) << GoalMascot::assetOf(mood).toStdString();
        EXPECT_EQ(mascot.size(), QSize(56, 56));
        // The picture is decoded in device pixels while the widget keeps its logical size: at a
        // ratio of 1.5, 56 becomes 84.
        EXPECT_EQ(mascot.decodedWidth(), qRound(56 * mascot.devicePixelRatioF()));
        EXPECT_EQ(mascot.objectName(), QStringLiteral("goal-mascot-") + goalMoodName(mood));
    }
}

TEST_F(GoalUiTest, MissingServiceAndLocaleFallBack) {
    EXPECT_EQ(goalServiceOf(nullptr), nullptr);
    EXPECT_FALSE(goalLocale(nullptr).isEmpty());
    // Compares addresses: the lookup must give the context's own service, not another one with
    // equal state.
    EXPECT_EQ(goalServiceOf(&context().goal()), &context().dailyGoalService());
}

}  // namespace
}  // namespace quillory::test
