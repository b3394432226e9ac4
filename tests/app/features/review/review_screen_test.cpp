// The weekly review screen over a fake service: its texts and bars, the
// code point limit, loads, saves, the decision chain, the guarded leave,
// the week bar's bounds and each coach outcome.
#include "features/review/ui/review_screen.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include "app/features/review/review_fakes.h"
#include "app_context.h"
#include "features/common/day_keys.h"
#include "features/review/ui/week_plan_window.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "l10n/texts/shared_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "support/focus_ui_test.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/toast.service.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

TEST(ReviewScreenRulesTest, ChangeGoalsAndTheNextWeeksDay) {
    // Nothing can be a percentage of a previous value of 0, so there is no change to show.
    EXPECT_EQ(review_screen::change(3600, 0, "en"), std::nullopt);
    EXPECT_EQ(review_screen::change(3601, 3600, "en"), std::nullopt) << "rounds to 0";
    // The difference over the earlier value: (5400 - 3600) / 3600 is a half.
    EXPECT_EQ(review_screen::change(5400, 3600, "en"), QString("+50%"));
    EXPECT_EQ(review_screen::change(1800, 3600, "en"), QString("\u221250%")) << "a minus sign, not a hyphen";
    // Twice the earlier value is 100 percent, written in Arabic-Indic digits while the plus and
    // percent signs stay as they are.
    EXPECT_EQ(review_screen::change(7200, 3600, "ar"), QString("+\u0661\u0660\u0660%"));

    // Week and month goals measure weekSeconds against goalSeconds, day goals measure daysMet
    // against 7. The week text follows the reached flag, not the sum: 4680 of 3600 with reached
    // false still reads as to go, with the rest held at 0 min.
    const struct {
        const char *period;
        qint64 goal, week;
        std::optional<qint64> met;
        std::optional<bool> reached;
        const char *text;
        // Not capped at 1: 4680 / 3600 is 1.3. A goal of 0 seconds gives 0.0 instead of a division
        // by zero.
        double fraction;
    } goals[] = {
        {"week", 3600, 4680, std::nullopt, false, "0 min to go", 1.3},
        {"week", 3600, 1800, std::nullopt, std::nullopt, "30 min to go", 0.5},
        {"week", 3600, 3600, std::nullopt, true, "Weekly goal reached", 1.0},
        {"week", 0, 600, std::nullopt, false, "0 min to go", 0.0},
        {"day", 1800, 0, 3, std::nullopt, "3 of 7 days", 3.0 / 7},
        {"day", 1800, 0, std::nullopt, std::nullopt, "0 of 7 days", 0.0},
        {"month", 36000, 7200, std::nullopt, std::nullopt, "2 h 0 min this week", 0.2},
    };
    for (const auto &g : goals) {
        ReviewGoal goal;
        goal.period = g.period;
        goal.goalSeconds = g.goal;
        goal.weekSeconds = g.week;
        goal.daysMet = g.met;
        goal.reached = g.reached;
        const review_screen::GoalProgress p = review_screen::goalProgress(goal, "en");
        EXPECT_EQ(p.text, QString::fromUtf8(g.text)) << g.period << " " << g.week;
        EXPECT_DOUBLE_EQ(p.fraction, g.fraction) << g.period << " " << g.week;
    }

    // A suggestion lands on the first day after the current week, whichever week is shown.
    EXPECT_EQ(review_screen::nextWeekDay("2026-05-25", "2026-05-25"), "2026-06-01");
    EXPECT_EQ(review_screen::nextWeekDay("2026-05-04", "2026-05-25"), "2026-06-01");
}

TEST(CodePointLimitTest, RefusesTheNextCharacterAndCutsPastesAtACharacter) {
    const QString full = QString(200, QLatin1Char('a'));
    // The text, both ends of the selection, and the composing range if there is one. Positions
    // count UTF-16 units, while the limit counts code points.
    const CodePointEdit atLimit{full, 200, 200, std::nullopt};
    const CodePointEdit typed{full + "b", 201, 201, std::nullopt};
    EXPECT_EQ(limitCodePoints(atLimit, typed, 200), atLimit) << "the 201st code point is refused";

    // 196 letters, then an emoji (2 UTF-16 units, 1 code point), an e with a
    // combining accent (2 code points), a flag (2 code points) and more.
    const QString paste = QString(196, QLatin1Char('x')) + QString::fromUtf8("😀e\u0301🇩🇪") + QString(50, 'y');
    const CodePointEdit empty{QString(), 0, 0, std::nullopt};
    // The cursor and the composing range both reach the end of the paste, at 254 UTF-16 units, so
    // both have to move when the text is cut.
    const CodePointEdit pasted{paste, int(paste.size()), int(paste.size()), std::pair{0, int(paste.size())}};
    // 196 + 1 + 2 makes 199 code points, and the flag's two would make 201. The cut ends there:
    // the letters after the flag are not used to fill the one place left.
    const CodePointEdit cut = limitCodePoints(empty, pasted, 200);
    EXPECT_EQ(cut.text, QString(196, QLatin1Char('x')) + QString::fromUtf8("😀e\u0301"))
        << "the flag would pass 200 and is left out whole";
    // The kept text is 200 UTF-16 units long, so a cursor or composing end left at 254 would point
    // past it.
    EXPECT_EQ(cut.selectionBase, int(cut.text.size()));
    ASSERT_TRUE(cut.composing.has_value());
    EXPECT_EQ(cut.composing->second, int(cut.text.size()));
    const CodePointEdit fits{QString("short"), 5, 5, std::nullopt};
    EXPECT_EQ(limitCodePoints(empty, fits, 200), fits);

    // A selection over the full text is replaced by a paste, cut to fit.
    const CodePointEdit selected{full, 0, 200, std::nullopt};
    // The old text is full, yet the edit isn't refused as typing was above, because the selection
    // it replaces makes room. toUcs4 counts code points, hence 199 and not 200.
    EXPECT_EQ(limitCodePoints(selected, pasted, 200).text.toUcs4().size(), 199);
}

// Shows the screen in a test window while FakeReview answers its requests. Tests shape the replies
// through the fake's week, reply, failSave and gates, then read its log and bodies to see what was
// sent.
class ReviewScreenTest : public FocusUiTest {
protected:
    void SetUp() override {
        FocusUiTest::SetUp();
        MotionPrefs::setOverride(true);
        window({900, 900});
    }
    // The navigator goes before the started work is settled, and the motion override is cleared
    // before the base fixture ends, so that neither reaches the next test.
    void TearDown() override {
        screen.clear();
        closeModals();
        nav.reset();
        settleStartedWork();
        MotionPrefs::setOverride(std::nullopt);
        FocusUiTest::TearDown();
    }
    // Only the shown week varies. The current week and today stay fixed, so passing an earlier
    // start opens a past week.
    ReviewScreenArgs args(const QString &week = "2026-05-25") {
        ReviewScreenArgs a;
        a.request = fake.request();
        a.weekStart = week;
        a.thisWeek = "2026-05-25";
        a.today = "2026-05-29";
        a.language = "en";
        a.weekStartDay = 1;
        a.palette = TodoPalette::of(context().themeProvider(), context().localeProvider());
        // Joins the two dates as they are, so a test can check the title without a calendar's
        // wording. The parameters are taken by value because a coroutine then keeps its own
        // copies.
        a.calendar.rangeTitle = [](QString from, QString to) -> QCoro::Task<QString> {
            const QString title = from + " – " + to;
            co_return title;
        };
        a.todo = &context().todo();
        return a;
    }
    ReviewScreen *open(const QString &week = "2026-05-25") {
        screen = new ReviewScreen(args(week));
        // The blank page gives back() somewhere to go when the review is left.
        nav->push(new QWidget);
        nav->push(screen, "review");
        EXPECT_TRUE(waitUntil([&] { return screen && screen->bundle().has_value(); }));
        settleStartedWork();
        return screen;
    }
    // Counts the log lines that contain this text, so a part of a path or query is enough. The
    // question mark in "GET /v1/review/week?" keeps longer paths such as the decision's out of the
    // count.
    int count(const QString &line) const { return int(fake.log.filter(line).size()); }

    FakeReview fake;
    // Becomes null once the screen is deleted, so a test can wait for it to go without holding a
    // dangling pointer.
    QPointer<ReviewScreen> screen;
};

TEST_F(ReviewScreenTest, ShowsFiveAndThreeEditorsAndSendsTrimmedLines) {
    // Seven stored lines against five editors, and an empty list for the other side.
    fake.week = {{"positives", {"1", "2", "3", "4", "5", "6", "7"}}, {"negatives", Json::array()}};
    open();
    EXPECT_EQ(count("GET /v1/review/week?"), 1) << "one week request per load";
    EXPECT_EQ(screen->wentWell().size(), 5);
    EXPECT_EQ(screen->toImprove().size(), 1) << "an empty one when the review has none";
    EXPECT_EQ(screen->weekTitle(), QString("2026-05-25 – 2026-05-31"));
    screen->toImprove().first()->setText("  sleep earlier  ");
    // A line of spaces trims to nothing and is dropped, so the second of the five shown lines is
    // missing from the sent list. The sixth and seventh got no editor and aren't sent either.
    screen->wentWell()[1]->setText("   ");
    EXPECT_TRUE(screen->notesDirty());
    await(screen->save());
    EXPECT_FALSE(screen->notesDirty());
    const Json body = fake.bodies.last();
    EXPECT_EQ(body["negatives"], Json::array({"sleep earlier"}));
    EXPECT_EQ(body["positives"], Json::array({"1", "3", "4", "5"}));
    EXPECT_EQ(ToastService::currentMessage(), "Saved");
    // The hero's focus note and the plan button of the current week's fifth day.
    EXPECT_NE(screen->findChild<QWidget *>("review-plan-next-week"), nullptr);
    bool vs = false;
    // Several labels may share this object name, so it is enough that one of them carries the
    // text.
    for (QLabel *l : screen->findChildren<QLabel *>("review-stat-note")) vs = vs || l->text() == "+100% vs last week";
    EXPECT_TRUE(vs);
}

TEST_F(ReviewScreenTest, TheDecisionSavesOnceAfterItsDelayAndAgainWhenTypedDuringASave) {
    open();
    int saves = 0;
    QObject::connect(screen, &ReviewScreen::decisionSaved, screen, [&] { ++saves; });
    // Holds the decision's reply until fire(), which gives the test time to type while the save is
    // under way.
    fake.gates.insert("/v1/review/week/decision", std::make_shared<AsyncEvent>());
    screen->decisionField()->setText("Read");
    screen->decisionField()->setText("Read daily");
    // One millisecond short of the delay nothing may be sent; the single millisecond below
    // completes it. The two texts typed before it end in one request.
    clock().advance(ReviewScreen::kDecisionDelayMs - 1);
    settleStartedWork();
    EXPECT_EQ(count("/v1/review/week/decision"), 0);
    clock().advance(1);
    ASSERT_TRUE(waitUntil([&] { return count("/v1/review/week/decision") == 1; }));
    // Typed on while that save is held: still dirty after it, saved again.
    screen->decisionField()->setText("Read daily, 20 min");
    fake.gates.value("/v1/review/week/decision")->fire();
    ASSERT_TRUE(waitUntil([&] { return saves == 1; }));
    // The save that just ended carried "Read daily", so it must not mark the longer text typed
    // since as saved.
    EXPECT_TRUE(screen->decisionDirty());
    // The newer text waits out a delay of its own. The gate has already been fired, so this second
    // save needs no further release.
    clock().advance(ReviewScreen::kDecisionDelayMs);
    ASSERT_TRUE(waitUntil([&] { return !screen->decisionDirty(); }));
    EXPECT_EQ(count("/v1/review/week/decision"), 2);
    EXPECT_EQ(fake.bodies.last()["decision"], "Read daily, 20 min");
}

TEST_F(ReviewScreenTest, ALateLoadForAnEarlierWeekIsDropped) {
    open();
    fake.gates.insert("/v1/review/week?start=2026-05-18", std::make_shared<AsyncEvent>());
    // Detached because its reply is held: awaiting it here would never come back.
    detach(screen->goWeek("2026-05-18"), screen, "test");
    ASSERT_TRUE(waitUntil([&] { return count("start=2026-05-18") == 1; }));
    detach(screen->goWeek("2026-05-11"), screen, "test");
    ASSERT_TRUE(waitUntil([&] { return screen->bundle().has_value(); }));
    // Set just before the held reply is let go, so finding this word on the screen would mean the
    // old week's load had been taken.
    fake.week = {{"positives", {"late"}}};
    fake.gates.value("/v1/review/week?start=2026-05-18")->fire();
    settleStartedWork();
    EXPECT_EQ(screen->weekStart(), "2026-05-11");
    EXPECT_NE(screen->wentWell().first()->text(), "late");
}

TEST_F(ReviewScreenTest, AFailedSaveHoldsTheFirstBackAndLetsTheSecondGo) {
    open();
    // Leaves the notes unsaved, which gives back() something to save and so something that can
    // fail.
    screen->wentWell().first()->setText("Went well");
    fake.failSave = true;
    screen->back();
    // The failed save sets allowLeave while the screen stays on top. The next back() goes through
    // even though saving still fails, so nobody is stuck on the page while offline.
    ASSERT_TRUE(waitUntil([&] { return screen->allowLeave(); }));
    EXPECT_TRUE(nav->currentRoute()->page() == screen);
    EXPECT_EQ(ToastService::currentMessage(), SharedTexts::texts().errorConnectionFailed());
    screen->back();
    // Leaving may already have deleted the screen, so a null pointer counts as gone too.
    ASSERT_TRUE(waitUntil([&] { return !screen || nav->currentRoute()->page() != screen; }));
}

TEST_F(ReviewScreenTest, TheWeekBarStopsAtTheCurrentWeekAndTwentySixWeeksBack) {
    open();
    EXPECT_FALSE(screen->canGoForward());
    EXPECT_TRUE(screen->canGoBack());
    // 26 weeks of 7 days are 182, which leads to 2025-11-24, the earliest week the bar reaches.
    await(screen->goWeek(days::addDays("2026-05-25", -182)));
    settleStartedWork();
    EXPECT_FALSE(screen->canGoBack());
    EXPECT_TRUE(screen->canGoForward());
    EXPECT_EQ(screen->findChild<QWidget *>("review-plan-next-week"), nullptr) << "only on the current week";
}

// The refusals come first and must each leave the week without feedback, so the answer at the end
// starts from an unanswered review.
TEST_F(ReviewScreenTest, EachCoachOutcomeGivesItsOneToast) {
    const struct {
        int status;
        Json data;
        // Throws an ApiException with no status, which has to read as a lost connection and not as
        // a refusal by the service.
        bool offline;
        const char *toast;
    } cases[] = {
        {429,
         {{"resets_at", "2026-06-01T00:00:00Z"}},
         false,
         "You've used this month's coach answers. Next one on Jun 1."},
        {429, Json::object(), false, "You've used this month's coach answers. Try again in a few days."},
        {409, Json::object(), false, "Your coach is still on it. Try again in a minute."},
        {502, Json::object(), false, "Couldn't reach your coach. Please try again."},
        {0, Json::object(), true, "Connection failed. Please check your internet and try again."},
    };
    open();
    for (const auto &c : cases) {
        // Captures the row by reference. The table lives as long as the test body, and the reply
        // is replaced after the loop.
        fake.reply = [&c](const QString &path, const Json &) -> Json {
            if (path != "/v1/review/week/feedback") return Json();
            if (c.offline) throw ApiException("No internet connection");
            throw ApiException("refused", c.status, c.data);
        };
        // Clears the last case's toast, so the message read below belongs to this one.
        ToastService::hideCurrentToast();
        await(screen->ask());
        EXPECT_EQ(ToastService::currentMessage(), QString::fromUtf8(c.toast)) << c.status;
        EXPECT_FALSE(screen->bundle()->week.feedback.has_value());
    }
    // An answer locks the notes and shows the card; another language asks again.
    fake.reply = [this](const QString &path, const Json &) -> Json {
        if (path != "/v1/review/week/feedback") return Json();
        // The whole answer comes in one reply: the notes, the feedback with its language, and the
        // quota, whose 3 remaining is taken as sent.
        return Json{{"data",
                     {{"week",
                       {{"positives", {"Steady"}},
                        {"feedback", {{"title", "Good week"}, {"status", "On track"}, {"suggestions", {"Walk"}}}},
                        {"feedback_lang", "en"}}},
                      {"ai", {{"limit", 5}, {"remaining", 3}}}}}};
    };
    ToastService::hideCurrentToast();
    await(screen->ask());
    settleStartedWork();
    // A successful ask shows its card and no toast.
    EXPECT_EQ(ToastService::currentMessage(), QString());
    EXPECT_EQ(screen->bundle()->ai.remaining, 3);
    EXPECT_NE(screen->findChild<QWidget *>("review-coach-card"), nullptr);
    EXPECT_NE(screen->findChild<QWidget *>("review-answered-locked"), nullptr);
    EXPECT_NE(screen->findChild<QWidget *>("review-notes-locked-What went well"), nullptr);
    // The stored feedback is in English, so German may still be asked for.
    EXPECT_TRUE(screen->bundle()->week.canAskIn("de"));

    auto *add = screen->findChild<QAbstractButton *>("review-suggestion-add");
    ASSERT_NE(add, nullptr);
    add->click();
    settleStartedWork();
    bool found = false;
    for (const TodoItem &t : context().todoProvider().items())
        found = found || (t.title == "Walk" && t.dueDate == QString("2026-06-01"));
    EXPECT_TRUE(found);
    EXPECT_NE(screen->findChild<QWidget *>("review-suggestion-added"), nullptr);
}

}  // namespace
}  // namespace quillory::test

namespace quillory::test {
namespace {

TEST_F(ReviewScreenTest, APlanSavedFromTheReviewIsUndoneOnceFromItsSnackBar) {
    // The week already holds feedback with one suggestion, which the plan window can offer as an
    // idea.
    fake.week = {{"decision", "Read daily"}, {"feedback", {{"status", "ok"}, {"suggestions", {"Walk"}}}}};
    fake.reply = [](const QString &path, const Json &) -> Json {
        if (path == "/v1/review/plan/usage") return Json{{"data", {{"usage", {{"left", 5}, {"limit", 5}}}}}};
        return Json();
    };
    open();
    detach(screen->openPlan(), screen, "test");
    WeekPlanWindow *plan = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (plan = nav->findChild<WeekPlanWindow *>()) != nullptr; }));
    settleStartedWork();
    EXPECT_EQ(plan->ideas(), QStringList{"Walk"}) << "the coach's suggestions, no review asked again";
    EXPECT_EQ(plan->reviewLoads(), 0);
    // Puts the idea on the second day of the coming week.
    plan->addIdea("Walk", "2026-06-02");
    plan->save();
    QWidget *snack = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (snack = screen->findChild<QWidget *>("review-plan-snack")) != nullptr; }));
    ASSERT_TRUE(screen->planUndo());
    const QString made = screen->planUndo()->createdIds().value(0);
    ASSERT_TRUE(context().todoProvider().byId(made).has_value());
    auto *undo = static_cast<TodoUndoBar *>(snack)->actionButton();
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->text(), "Undo");
    undo->click();
    settleStartedWork();
    EXPECT_FALSE(context().todoProvider().byId(made).has_value());
    EXPECT_FALSE(screen->planUndo()->canUndo());
    EXPECT_EQ(screen->findChild<QWidget *>("review-plan-snack"), nullptr) << "the undo goes with its first use";
}

}  // namespace
}  // namespace quillory::test
