// The review client against the stand-in service: what it asks, the week
// read back from sessions and todos, and each result kind the service's
// refusals and failures come to.
#include <gtest/gtest.h>

#include <fstream>

#include "app/support/app_server_test.h"
#include "faults.h"
#include "features/common/sync_errors.h"
#include "features/review/review.api.h"

namespace quillory::test {
namespace {

const char *const kSeed = R"json({"accounts": [{"email": "ada@example.com",
  "todos": [{"todo_ugid": "todo-late-1", "title": "Essay", "due_date": "2026-05-26", "sort_order": 1,
             "client_updated_at_ms": 1},
            {"todo_ugid": "todo-skip-1", "title": "Gym", "due_date": "2026-05-27", "is_completed": true,
             "is_skipped": true, "sort_order": 2, "client_updated_at_ms": 1}]}]})json";

// Calls ReviewApi without any screen, on a service that starts from the seed above. What carries
// over from one call to the next, such as quota and stored reviews, is kept by the service, so the
// order of calls in a test matters.
class ReviewServerTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path goes into the options.
        std::ofstream(dir.path() / "seed.json") << kSeed;
        options.seedFile = (dir.path() / "seed.json").string();
        options.requestLogFile = requestLogPath();
    }
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.com");
    }
    // Makes a new client for each call. As a temporary it lives to the end of the full expression,
    // so it outlasts an await around it.
    ReviewApi api() {
        return ReviewApi([](QString path, QString method, std::optional<Json> body) {
            return silentApiCall(std::move(path), std::move(method), std::move(body));
        });
    }
    // The parsed rule is dereferenced at once, so the text has to be a valid rule. The next call
    // puts its own rule in place of this one.
    void failWith(const char *rule) { server->services().faults.set({*qserver::parseFaultRule(rule)}); }
    CoachResult ask(const QString &lang, QStringList negatives, const QString &start = "2026-05-25") {
        return await(api().feedback(start, lang, std::move(negatives), {}, "2026-05-28"));
    }
};

TEST_F(ReviewServerTest, AWeekIsReadBackAndEveryCoachOutcomeReachesItsKind) {
    const size_t before = logSize();
    const WeekBundle week = await(api().week("2026-05-25", "2026-05-28"));
    EXPECT_EQ(week.stats.tasks.planned, 2);
    EXPECT_EQ(week.stats.tasks.skipped, 1);
    EXPECT_EQ(week.stats.tasks.left, 1) << "the essay is overdue";
    EXPECT_EQ(week.stats.days.size(), 7);
    EXPECT_EQ(week.ai.remaining, 5);
    EXPECT_TRUE(week.ai.resetsAt);
    const auto entries = requestLogEntries(requestLogPath(), before);
    // One call to week() makes exactly one request, stats and quota included.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["path"], "/v1/review/week");
    EXPECT_EQ(entries[0]["query"], (nlohmann::json{{"start", "2026-05-25"}, {"today", "2026-05-28"}}));

    // Costs nothing: the answer after it still leaves 4 of the 5.
    EXPECT_TRUE(std::holds_alternative<CoachUnusable>(ask("en", {}))) << "no notes and no focus";
    const CoachResult answered = ask("en", {"Phone"});
    ASSERT_TRUE(std::holds_alternative<CoachAnswered>(answered));
    EXPECT_EQ(std::get<CoachAnswered>(answered).ai.remaining, 4);
    EXPECT_TRUE(std::get<CoachAnswered>(answered).week.feedback->feedback.contains("[stand-in answer, en]"));
    const CoachResult again = ask("en", {"Other"});
    ASSERT_TRUE(std::holds_alternative<CoachAnsweredBefore>(again));
    // The week was already answered in English, so the stored notes come back and "Other" is not
    // taken.
    EXPECT_EQ(std::get<CoachAnsweredBefore>(again).week.negatives, QStringList{"Phone"});
    EXPECT_EQ(await(api().save("2026-05-25", {"Changed"}, {}, "2026-05-28")).negatives, QStringList{"Phone"})
        << "a locked week gives its stored review";

    // Four more weeks use up the 4 answers left. That all of them succeed also shows that the
    // repeated ask above cost none.
    for (const char *start : {"2026-05-04", "2026-05-11", "2026-05-18", "2026-04-27"})
        ASSERT_TRUE(std::holds_alternative<CoachAnswered>(ask("en", {"Line"}, start)));
    const CoachResult limited = ask("en", {"Line"}, "2026-04-20");
    ASSERT_TRUE(std::holds_alternative<CoachLimited>(limited));
    EXPECT_EQ(std::get<CoachLimited>(limited).ai.remaining, 0);
    EXPECT_TRUE(std::get<CoachLimited>(limited).ai.resetsAt);

    // The quota is spent by now, yet the fault decides the outcome: a 500 is a failure with the
    // service reached, so offline is false.
    failWith("POST /v1/review/week/feedback 500");
    EXPECT_FALSE(std::get<CoachFailed>(ask("de", {"x"})).offline);
    failWith("POST /v1/review/week/feedback badjson");
    EXPECT_TRUE(std::holds_alternative<CoachFailed>(ask("de", {"x"})));
    // History has no result kinds of its own, so a failure comes out as an exception.
    failWith("GET /v1/review/history 503");
    EXPECT_THROW(await(api().history("2026-05-25", "2026-05-28")), ApiException);
}

TEST_F(ReviewServerTest, ThePlanAndItsQuotaThroughTheStandIn) {
    const PlanUsage usage = await(api().planUsage());
    // The reset time isn't known beforehand, so it is compared with itself here and checked for
    // presence on the next line.
    EXPECT_EQ(usage, (PlanUsage{0, 5, 5, usage.resetsAt}));
    EXPECT_TRUE(usage.resetsAt);
    const PlanSuggestResult made = await(api().suggestPlan("2026-06-01", "en", "2026-05-25", "2026-05-28"));
    ASSERT_TRUE(std::holds_alternative<PlanSuggested>(made));
    const WeekPlanAi &plan = std::get<PlanSuggested>(made).plan;
    ASSERT_EQ(plan.days.size(), 7);
    // Asserted first, because the next line reads the first entry of the first day.
    ASSERT_FALSE(plan.days[0].second.isEmpty());
    EXPECT_EQ(plan.days[0].second[0].todoId, QString("todo-late-1")) << "the overdue todo as a move";
    EXPECT_TRUE(plan.note->contains("[stand-in answer]"));
    EXPECT_EQ(std::get<PlanSuggested>(made).usage->left, 4);
    // The first suggestion left 4, so these four bring the quota to 0 and the sixth is refused.
    for (int i = 0; i < 4; ++i) await(api().suggestPlan("2026-06-01", "en", "2026-05-25", "2026-05-28"));
    const PlanSuggestResult limited = await(api().suggestPlan("2026-06-01", "en", "2026-05-25", "2026-05-28"));
    ASSERT_TRUE(std::holds_alternative<PlanLimited>(limited));
    EXPECT_EQ(std::get<PlanLimited>(limited).usage.left, 0);
    failWith("POST /v1/review/plan/suggest 500");
    EXPECT_TRUE(
        std::holds_alternative<PlanFailed>(await(api().suggestPlan("2026-06-01", "en", "2026-05-25", "2026-05-28"))));

    // The spaces around the text are gone both in this reply and in the decision read back
    // afterwards.
    const WeekReview decided = await(api().saveDecision("2026-05-25", "  Phone away  ", "2026-05-28"));
    EXPECT_EQ(decided.decision, QString("Phone away"));
    const auto decision = await(api().decision("2026-05-25", "2026-05-28"));
    ASSERT_TRUE(decision);
    EXPECT_EQ(decision->text, "Phone away");
    // Hiding keeps the decision: it can still be read, now with its hidden mark.
    await(api().hideDecision("2026-05-25", "2026-05-28"));
    EXPECT_TRUE(await(api().decision("2026-05-25", "2026-05-28"))->hidden);
    // A text of spaces only trims to nothing, which removes the decision instead of storing a
    // blank one.
    EXPECT_FALSE(await(api().saveDecision("2026-05-25", " ", "2026-05-28")).decision) << "cleared";
}

}  // namespace
}  // namespace quillory::test
