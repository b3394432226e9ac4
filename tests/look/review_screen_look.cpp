// The weekly review screen (a seeded week, an answered coach, a failed load)
// and the week plan window (drafts of all four kinds, the used-up AI), in
// English and in Arabic (bars from right to left, Arabic-Indic digits).
// Pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>

#include "app/features/review/review_fakes.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/review/ui/review_screen.h"
#include "features/review/ui/week_plan_window.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "support/focus_ui_test.h"
#include "support/look_check.h"
#include "ui/motion_prefs.h"
#include "utils/async.h"
#include "widgets/charts/bar_labels.h"

namespace quillory::test {
namespace {

// Draws the weekly review screen and the week plan window over canned answers. The base class
// holds what both need: the language from the test parameter, a FakeReview that supplies the
// request function, a calendar and a palette. Each test fills the fake before its open(), takes a
// shot(), pops the page and goes on to the next state on the same nav. The fake is shared by the
// states of a test, so a later state sets only what differs.
class ReviewLookBase : public FocusUiTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        FocusUiTest::SetUp();
        MotionPrefs::setOverride(true);
        lang = QString::fromLatin1(GetParam());
        context().localeProvider().setLocale(lang);
    }
    void TearDown() override {
        // The pages hold a request function taken from fake, so they are removed and their work
        // settled while the fixture is still whole. The motion override is static and would
        // otherwise reach the next test.
        closeModals();
        nav.reset();
        settleStartedWork();
        context().localeProvider().setLocale(QStringLiteral("en"));
        MotionPrefs::setOverride(std::nullopt);
        FocusUiTest::TearDown();
    }
    TodoPalette palette() { return TodoPalette::of(context().themeProvider(), context().localeProvider()); }
    ReviewCalendar calendar() {
        ReviewCalendar c;
        const QString language = lang;
        // Captures a copy of the language and not the fixture, so the callback can be kept by a
        // page without pointing back here.
        c.rangeTitle = [language](QString from, QString to) -> QCoro::Task<QString> {
            const QString title = reviewShortDay(from, language) + " – " + reviewShortDay(to, language);
            co_return title;
        };
        // The second argument is not read. For 2026-05-25 in English the title is Monday, a comma
        // and the short day.
        c.longDay = [language](QString day, QString) -> QCoro::Task<QString> {
            const QString title =
                days::weekdayName(day, language, QStringLiteral("EEEE")) + ", " + reviewShortDay(day, language);
            co_return title;
        };
        return c;
    }
    void shot(QWidget &screen, const QString &name, const std::vector<ShownPart> &parts) {
        settleStartedWork(std::chrono::milliseconds(400));
        EXPECT_TRUE(looksDrawn(screen, name, parts)) << name.toStdString();
    }
    bool ar() const { return lang == QLatin1String("ar"); }
    QString lang;
    FakeReview fake;
};

class ReviewScreenLook : public ReviewLookBase {
protected:
    ReviewScreen *open() {
        ReviewScreenArgs a;
        a.request = fake.request();
        // weekStart equals thisWeek, so this is the running week, seen from its Friday,
        // 2026-05-29.
        a.weekStart = "2026-05-25";
        a.thisWeek = "2026-05-25";
        a.today = "2026-05-29";
        a.language = lang;
        a.palette = palette();
        a.calendar = calendar();
        a.todo = &context().todo();
        auto *screen = new ReviewScreen(a);
        nav->push(screen, "review");
        settleStartedWork(std::chrono::milliseconds(400));
        return screen;
    }
    Json seededStats() const {
        Json days = Json::array();
        // Minutes per day from Monday. They add up to 315, the 18900 seconds given as the total
        // below, and the largest, 140 on the fourth day, agrees with best_day. Change one and the
        // others must follow.
        const int minutes[] = {50, 95, 0, 140, 30, 0, 0};
        for (int i = 0; i < 7; ++i)
            days.push_back(
                {{"date", days::addDays("2026-05-25", i).toStdString()}, {"focus_seconds", minutes[i] * 60}});
        // The label entries add up to the same total: 12600 + 6300 = 18900. The second has a null
        // label and neither name nor colour, for time without a label. Tasks agree as well: 4
        // done, 1 skipped and 2 left make 7. Deep work is past its weekly goal, 18720 of 14400
        // seconds or 130 percent, while Reading has a daily goal and counts the days met.
        return {{"focus_seconds", 18900},
                {"pomodoros", 11},
                {"days", days},
                {"best_day", "2026-05-28"},
                {"by_label",
                 {{{"label_ugid", "label-study"},
                   {"name", "Study"},
                   {"color", "#60A5FA"},
                   {"focus_seconds", 12600},
                   {"tasks_done", 3},
                   {"tasks_planned", 4}},
                  {{"label_ugid", nullptr}, {"focus_seconds", 6300}, {"tasks_planned", 0}}}},
                {"tasks", {{"planned", 7}, {"done", 4}, {"skipped", 1}, {"left", 2}}},
                {"goals",
                 {{{"name", "Deep work"}, {"period", "week"}, {"goal_seconds", 14400}, {"week_seconds", 18720}},
                  {{"name", "Reading"}, {"period", "day"}, {"goal_seconds", 1800}, {"days_met", 3}}}}};
    }
};

TEST_P(ReviewScreenLook, AWeekAnAnsweredCoachAndAFailedLoad) {
    window({760, 1500});
    fake.stats = seededStats();
    fake.week = {{"positives", {"Finished the essay draft", "Three mornings of reading"}},
                 {"negatives", {"Phone during focus"}},
                 {"decision", "Start with the hardest task"}};
    ReviewScreen *screen = open();
    ASSERT_TRUE(screen->bundle().has_value());
    shot(*nav, "review-week-" + lang,
         {{"review-hero", {300, 100}}, {"review-days-chart", {300, 150}}, {"review-decision", {200, 40}}});
    // Day bars from the reading side: the week's first day rightmost in Arabic.
    QStringList names;
    for (QLabel *l : screen->findChildren<QLabel *>("review-day-name")) names << l->text();
    // Stops the test on a wrong count, since first() needs a list that is not empty. The names are
    // expected from left to right, so Arabic begins with Sunday, 2026-05-31.
    ASSERT_EQ(names.size(), 7);
    EXPECT_EQ(names.first(), days::weekdayName(ar() ? "2026-05-31" : "2026-05-25", lang));
    // One value with Arabic-Indic digits is enough in Arabic, while in English not a single one
    // may have them.
    bool arabicDigits = false;
    for (QLabel *v : screen->findChildren<QLabel *>("review-stat-value"))
        arabicDigits = arabicDigits || v->text().contains(QRegularExpression(QStringLiteral("[\u0660-\u0669]")));
    EXPECT_EQ(arabicDigits, ar());
    nav->pop();
    settleStartedWork();

    // Replaces the whole week, now with a feedback object. feedback_lang follows the test
    // parameter, so it matches the screen's language in both runs, though the text itself stays
    // English.
    fake.week = {{"positives", {"Finished the essay draft"}},
                 {"negatives", {"Phone during focus"}},
                 {"feedback",
                  {{"title", "A steady climb"},
                   {"status", "You focused more than last week and kept your mornings."},
                   {"feedback", "Keep the phone out of reach during deep work. [stand-in answer, en]"},
                   {"suggestions", {"Phone in another room", "Two reading mornings"}}}},
                 {"feedback_lang", lang.toStdString()}};
    ReviewScreen *answered = open();
    ASSERT_TRUE(answered->bundle().has_value());
    auto *coach = answered->findChild<QWidget *>("review-coach-card");
    ASSERT_NE(coach, nullptr);
    // The card can lie below the visible part of the page, so it is scrolled into view before the
    // picture.
    if (auto *area = answered->findChild<QScrollArea *>("review-scroll")) area->ensureWidgetVisible(coach, 0, 0);
    shot(*nav, "review-coach-answered-" + lang,
         {{"review-coach-card", {300, 120}}, {"review-answered-locked", {200, 14}}});
    nav->pop();
    settleStartedWork();

    // The flag stays set to the end of the test, so a state added after this one has to clear it
    // first.
    fake.failWeek = true;
    ReviewScreen *failed = open();
    EXPECT_TRUE(failed->failed());
    shot(*nav, "review-failed-" + lang, {{"review-failed", {200, 80}}, {"review-retry", {60, 24}}});
}

INSTANTIATE_TEST_SUITE_P(Languages, ReviewScreenLook, ::testing::Values("en", "ar"));

class WeekPlanLook : public ReviewLookBase {
protected:
    // The week passed in is the reviewed one; the test puts its drafts on days of the week after,
    // from 2026-06-01. Decision and ideas are handed over directly and do not come from the fake.
    WeekPlanWindow *open(QWidget &host) {
        WeekPlanArgs a;
        a.api = ReviewApi(fake.request());
        a.week = "2026-05-25";
        a.decision = QStringLiteral("Start with the hardest task");
        a.ideas = QStringList{"Phone in another room", "Two reading mornings"};
        a.goalDays = 3;
        a.today = "2026-05-29";
        a.language = lang;
        a.palette = palette();
        a.calendar = calendar();
        a.todo = &context().todo();
        auto *w = new WeekPlanWindow(a, false);
        nav->push(w, "week-plan");
        Q_UNUSED(host);
        settleStartedWork(std::chrono::milliseconds(400));
        return w;
    }
};

TEST_P(WeekPlanLook, DraftsOfEveryKindAndTheUsedUpSuggestions) {
    window({760, 1500});
    TodoProvider &todos = context().todoProvider();
    await(todos.ensureLoaded());
    const auto undated = todos.add("Return library books");
    ASSERT_TRUE(undated.has_value());
    todos.add("Dentist", true, QString("2026-06-02"));
    // Answers by path, with a null Json for any path not named. The id is captured by value
    // because the function is kept in the fake. In the plan, the first task has only a title,
    // while the second also points to the undated to-do by its id. Usage moves from 1 to 2 of 5
    // once a suggestion is made.
    fake.reply = [id = undated->todoUgid](const QString &path, const Json &) -> Json {
        if (path == "/v1/review/plan/usage")
            return Json{{"data", {{"usage", {{"used", 1}, {"limit", 5}, {"left", 4}}}}}};
        if (path != "/v1/review/plan/suggest") return Json();
        return Json{{"data",
                     {{"plan",
                       {{"days",
                         {{{"date", "2026-06-01"}, {"tasks", {{{"title", "Outline chapter two"}}}}},
                          {{"date", "2026-06-03"}, {"tasks", {{{"title", "x"}, {"todo_id", id.toStdString()}}}}}}},
                        {"note", "A lighter Friday leaves room to catch up. [stand-in answer]"}}},
                      {"usage", {{"used", 2}, {"limit", 5}, {"left", 3}}}}}};
    };
    QWidget host;
    WeekPlanWindow *w = open(host);
    // The text has to be in the field before addTyped() is called for that day. The idea below is
    // one of the two that open() passed in.
    w->addField("2026-06-01")->setText("Read 20 pages");
    w->addTyped("2026-06-01");
    w->addIdea("Phone in another room", "2026-06-02");
    await(w->suggest());
    settleStartedWork();
    // A kind may occur more than once; the checks only ask that each of the four is there.
    QList<PlanDraftKind> kinds;
    for (const auto &d : w->drafts()) kinds.append(d.kind);
    EXPECT_TRUE(kinds.contains(PlanDraftKind::manual));
    EXPECT_TRUE(kinds.contains(PlanDraftKind::review));
    EXPECT_TRUE(kinds.contains(PlanDraftKind::suggested));
    EXPECT_TRUE(kinds.contains(PlanDraftKind::fromList));
    shot(*nav, "week-plan-" + lang,
         {{"plan-suggest", {200, 40}},
          {"plan-note", {200, 30}},
          {"plan-from-review", {200, 80}},
          {"plan-day-2026-06-01", {200, 80}}});
    nav->pop();
    settleStartedWork();

    // Swapped before the next open(), so the new window meets the used-up allowance, 5 of 5 with a
    // reset time, from the start.
    fake.reply = [](const QString &path, const Json &) -> Json {
        if (path == "/v1/review/plan/usage")
            return Json{
                {"data", {{"usage", {{"used", 5}, {"limit", 5}, {"left", 0}, {"resets_at", "2026-06-01T00:00:00Z"}}}}}};
        return Json();
    };
    WeekPlanWindow *limited = open(host);
    EXPECT_FALSE(limited->aiEnabled());
    EXPECT_FALSE(limited->usageLine().isEmpty());
    shot(*nav, "week-plan-limit-" + lang, {{"plan-suggest", {200, 40}}, {"plan-usage", {100, 12}}});
}

INSTANTIATE_TEST_SUITE_P(Languages, WeekPlanLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
