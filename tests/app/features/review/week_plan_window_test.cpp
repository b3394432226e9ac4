// The week plan window over a fake service: what it loads, its drafts and
// ideas, the AI's suggestions and limits, closing and saving.
#include "features/review/ui/week_plan_window.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "app/features/review/review_fakes.h"
#include "app_context.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "l10n/texts/shared_texts.h"
#include "providers/connection.provider.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "support/focus_ui_test.h"
#include "ui/motion_prefs.h"
#include "utils/async.h"
#include "widgets/common/modal_sheet.h"

namespace quillory::test {
namespace {

class WeekPlanWindowTest : public FocusUiTest {
protected:
    void SetUp() override {
        FocusUiTest::SetUp();
        MotionPrefs::setOverride(true);
        window({900, 900});
        await(context().todoProvider().ensureLoaded());
        fake.reply = [this](const QString &path, const Json &) -> Json {
            if (path == "/v1/review/plan/usage") return Json{{"data", {{"usage", usage}}}};
            if (path == "/v1/review/plan/suggest") {
                // A status other than 0 makes the suggestion fail with that status and
                // suggestData, while the usage request above still succeeds. This lets a test
                // refuse a suggestion in a window that has loaded normally.
                if (suggestStatus) throw ApiException("refused", suggestStatus, Json(suggestData));
                return Json{{"data", {{"plan", plan}, {"usage", usage}}}};
            }
            return Json();
        };
    }
    void TearDown() override {
        // The callback writes into this fixture, so it is cleared before the windows are closed;
        // closing them then cannot change the result.
        if (w) w->finish = {};
        closeModals();
        nav.reset();
        settleStartedWork();
        // One test leaves the connection offline in its last case, so it is set back here.
        context().connectionProvider().setOnline(true);
        MotionPrefs::setOverride(std::nullopt);
        FocusUiTest::TearDown();
    }
    // Missing ideas and an empty list differ: std::nullopt makes the window load the week's review
    // itself, while an empty list says that there are none and nothing is loaded.
    WeekPlanWindow *open(std::optional<QStringList> ideas = std::nullopt, std::optional<QString> decision = {}) {
        WeekPlanArgs a;
        a.api = ReviewApi(fake.request());
        // This is the week under review. The window plans the one after it, so its first day is
        // 2026-06-01.
        a.week = "2026-05-25";
        a.decision = decision;
        a.ideas = ideas;
        a.today = "2026-05-29";
        a.language = "en";
        a.palette = TodoPalette::of(context().themeProvider(), context().localeProvider());
        a.todo = &context().todo();
        w = new WeekPlanWindow(a, false);
        w->finish = [this](std::optional<WeekPlanUndo> plan) {
            finished = true;
            result = std::move(plan);
        };
        nav->push(w, "week-plan");
        // The requests started by the opening are finished here, so callers can read usage, ideas
        // and decision at once.
        settleStartedWork();
        return w;
    }
    template <typename T = QWidget>
    T *find(const QString &name) const {
        // Null stands both for a missing child and for a window that is already gone, as the
        // QPointer is cleared when the window is deleted.
        return w ? w->findChild<T *>(name) : nullptr;
    }
    Json dayPlan(std::initializer_list<std::pair<const char *, const char *>> tasks) {
        Json days = Json::array();
        // Each pair becomes a day entry of its own with one task. The innermost braces make the
        // object with the title, the next pair the array around it.
        for (const auto &[day, title] : tasks) days.push_back({{"date", day}, {"tasks", {{{"title", title}}}}});
        return {{"days", days}, {"note", "note"}};
    }

    FakeReview fake;
    Json usage = {{"used", 1}, {"limit", 5}, {"left", 4}};
    Json plan = Json::object();
    int suggestStatus = 0;
    Json suggestData = Json::object();
    QPointer<WeekPlanWindow> w;
    bool finished = false;
    std::optional<WeekPlanUndo> result;
};

TEST_F(WeekPlanWindowTest, LoadsTheReviewOnlyWhenNoIdeasWereGiven) {
    fake.week = {{"decision", "Read daily"}, {"feedback", {{"status", "ok"}, {"suggestions", {"Walk"}}}}};
    open();
    EXPECT_EQ(w->reviewLoads(), 1);
    EXPECT_EQ(w->decision(), QString("Read daily"));
    EXPECT_EQ(w->ideas(), QStringList{"Walk"});
    EXPECT_NE(find("plan-from-review"), nullptr);
    nav->pop();
    settleStartedWork();

    // The review is loaded again but holds neither decision nor ideas, so the section for them is
    // left out.
    fake.week = Json::object();
    open();
    EXPECT_EQ(find("plan-from-review"), nullptr) << "a week without decision or ideas";
    nav->pop();
    settleStartedWork();

    // The log runs on across openings, so its count before the third one is the baseline that must
    // not grow.
    const int asked = int(fake.log.filter("/v1/review/week?").size());
    open(QStringList{});
    EXPECT_EQ(w->reviewLoads(), 0);
    EXPECT_EQ(int(fake.log.filter("/v1/review/week?").size()), asked);
    EXPECT_EQ(find("plan-from-review"), nullptr);
    EXPECT_EQ(fake.log.filter("/v1/review/plan/usage").size(), 3) << "the usage on each opening";
}

TEST_F(WeekPlanWindowTest, TypedDraftsIdeasAndTheEmptyDay) {
    open(QStringList{"Walk"});
    const QString monday = w->days().first();
    EXPECT_EQ(monday, "2026-06-01");
    ASSERT_NE(find("plan-day-" + monday)->findChild<QLabel *>("plan-empty-day"), nullptr);
    TodoTextField *add = w->addField(monday);
    // Blanks make no draft and are not cleared, whereas an accepted title is stored without its
    // outer blanks and empties the field.
    add->setText("   ");
    w->addTyped(monday);
    EXPECT_TRUE(w->drafts().isEmpty());
    EXPECT_EQ(add->text(), "   ") << "the blanks stay in the field";
    add->setText("  Read  ");
    w->addTyped(monday);
    settleStartedWork();
    ASSERT_EQ(w->drafts().size(), 1);
    EXPECT_EQ(w->drafts().first().kind, PlanDraftKind::manual);
    EXPECT_EQ(w->drafts().first().source, "Read");
    EXPECT_EQ(add->text(), QString());
    EXPECT_EQ(find("plan-day-" + monday)->findChild<QLabel *>("plan-empty-day"), nullptr);

    // Adding an idea takes two steps: the first click offers the days, the second picks one and
    // makes the draft.
    find<QAbstractButton>("plan-idea-add")->click();
    settleStartedWork();
    find<QAbstractButton>("plan-idea-day-2026-06-03")->click();
    settleStartedWork();
    EXPECT_NE(find("plan-idea-added"), nullptr);
    EXPECT_EQ(w->drafts().last().kind, PlanDraftKind::review);
    // Index 1 is the idea's draft, behind the typed one at 0. Whether an idea counts as added
    // follows from the drafts, so removing its draft brings the add button back.
    w->remove(1);
    settleStartedWork();
    EXPECT_EQ(find("plan-idea-added"), nullptr);
    EXPECT_NE(find("plan-idea-add"), nullptr);
}

TEST_F(WeekPlanWindowTest, ASecondSuggestionReplacesOnlyTheAiDrafts) {
    open(QStringList{});
    w->addField("2026-06-01")->setText("Read");
    w->addTyped("2026-06-01");
    // " read " matches the typed Read on the same day once blanks and case are ignored, so only
    // Swim is added.
    plan = dayPlan({{"2026-06-01", " read "}, {"2026-06-02", "Swim"}});
    await(w->suggest());
    ASSERT_EQ(w->drafts().size(), 2) << "the AI's Read is the typed one of the same day";
    EXPECT_EQ(w->drafts().last().kind, PlanDraftKind::suggested);
    EXPECT_EQ(w->note(), QString("note"));
    // Editing the field does not turn a suggestion into a typed draft: the next answer replaces it
    // all the same, leaving Read and Run.
    w->drafts().last().field->setText("Swim 1 km");
    plan = dayPlan({{"2026-06-03", "Run"}});
    await(w->suggest());
    ASSERT_EQ(w->drafts().size(), 2);
    EXPECT_EQ(w->drafts().first().source, "Read");
    EXPECT_EQ(w->drafts().last().source, "Run") << "the edited earlier suggestion went too";
}

// Each case opens a fresh window, so no error or usage is carried over. With 4 of 5 left the
// button works; with 0 left it is off and the usage line is empty. A 409 shows its message but
// leaves the button on, and being offline turns it off while the line stays.
TEST_F(WeekPlanWindowTest, TheAiButtonFollowsTheUsageAndTheConnection) {
    const struct {
        Json usage;
        int status;
        bool online, enabled;
        const char *line, *error;
    } cases[] = {
        {{{"used", 1}, {"limit", 5}, {"left", 4}}, 0, true, true, "4 of 5 left this month", nullptr},
        {{{"used", 5}, {"limit", 5}, {"left", 0}, {"resets_at", "2026-06-01T00:00:00Z"}},
         429,
         true,
         false,
         "",
         "You've used all your suggestions for now. Next one on Jun 1."},
        {{{"used", 5}, {"limit", 5}, {"left", 0}}, 0, true, false, "", nullptr},
        {{{"used", 1}, {"limit", 5}, {"left", 4}},
         409,
         true,
         true,
         "4 of 5 left this month",
         "Already working on a suggestion…"},
        {{{"used", 1}, {"limit", 5}, {"left", 4}}, 0, false, false, "4 of 5 left this month", nullptr},
    };
    for (const auto &c : cases) {
        usage = c.usage;
        suggestStatus = c.status;
        // The 429 carries the usage in its error data, including the reset time from which the
        // message takes "Jun 1".
        suggestData = c.status == 429 ? Json{{"usage", c.usage}} : Json::object();
        context().connectionProvider().setOnline(c.online);
        open(QStringList{});
        EXPECT_EQ(w->aiEnabled(), c.enabled) << c.usage.dump();
        // The method is called directly because in the 429 case the button is already disabled by
        // the loaded usage.
        if (c.status) await(w->suggest());
        settleStartedWork();
        EXPECT_EQ(w->usageLine(), QString::fromUtf8(c.line)) << c.usage.dump() << " " << c.status;
        // A null text in the table means that no error may be set, which is different from an
        // empty message.
        EXPECT_EQ(w->error(), c.error ? std::optional<QString>(QString::fromUtf8(c.error)) : std::nullopt);
        if (c.error) {
            EXPECT_NE(find("plan-error"), nullptr);
        }
        nav->pop();
        settleStartedWork();
    }
}

TEST_F(WeekPlanWindowTest, ClosingAsksWithDraftsAndSavingHandsBackTheUndo) {
    open(QStringList{});
    EXPECT_FALSE(find<QAbstractButton>("plan-save")->isEnabled());
    // Without drafts there is nothing to lose, so finish is called at once, with no undo to hand
    // over.
    w->requestClose();
    EXPECT_TRUE(finished) << "no drafts: it closes at once";
    EXPECT_FALSE(result.has_value());
    nav->pop();
    settleStartedWork();

    // The first closing set this flag, and the checks below need to see whether it is set again.
    finished = false;
    open(QStringList{});
    TodoTextField *add = w->addField("2026-06-02");
    add->setText("Escape me");
    add->editor()->setFocus();
    // Escape in a field with text clears that text and goes no further: the window neither
    // finishes nor asks about discarding.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(add->editor(), &escape);
    EXPECT_EQ(add->text(), QString());
    EXPECT_FALSE(finished);
    EXPECT_EQ(nav->findChild<QWidget *>("plan-discard-dialog"), nullptr);

    add->setText("Dentist");
    w->addTyped("2026-06-02");
    settleStartedWork();
    EXPECT_TRUE(find<QAbstractButton>("plan-save")->isEnabled());
    // With a draft present the request to close only opens the question. Cancelling it keeps both
    // the window and the draft.
    w->requestClose();
    ASSERT_TRUE(waitUntil([&] { return nav->findChild<QAbstractButton *>("plan-discard-cancel") != nullptr; }));
    nav->findChild<QAbstractButton *>("plan-discard-cancel")->click();
    settleStartedWork();
    EXPECT_FALSE(finished);
    EXPECT_EQ(w->drafts().size(), 1);

    w->save();
    ASSERT_TRUE(finished);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->createdIds().size(), 1);
    const auto made = context().todoProvider().byId(result->createdIds().first());
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->title, "Dentist");
    EXPECT_EQ(made->dueDate, QString("2026-06-02"));
}

}  // namespace
}  // namespace quillory::test
