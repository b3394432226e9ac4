// The review records' lenient readers and the client's operations over a
// scripted request function: paths, key order, replies read, and every
// failure of the coach and the week plan turned into its result kind.
#include <gtest/gtest.h>

#include <QTimeZone>
#include <cmath>
#include <limits>

#include "features/review/review.api.h"
#include "services/api.service.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

using namespace review_read;

// Throws on text that is not valid JSON, so a typo in a literal fails its test instead of passing
// as an empty reply.
Json parse(const char *text) {
    return Json::parse(text);
}

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. A string counts when, once
// trimmed, it is a plain whole number: " -7 " gives -7, while "1e3" and "2.5" give 0. Numbers that
// do not fit a qint64, such as 1e300 or the largest uint64, give 0 rather than wrapping or
// clamping, yet the smallest qint64 itself still passes.
TEST(ReviewReadersTest, ScalarsFallBackAndNeverFail) {
    const struct {
        Json value;
        qint64 expected;
    } ints[] = {
        {2.5, 3},
        {-2.5, -3},
        {2.49, 2},
        {"12", 12},
        {" -7 ", -7},
        {"1e3", 0},
        {"2.5", 0},
        {nullptr, 0},
        {true, 0},
        {Json::array(), 0},
        {std::numeric_limits<std::uint64_t>::max(), 0},
        {1e300, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
        {"99999999999999999999", 0},
        {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min()},
    };
    // The JSON library prints NaN and the infinities as null, so a failure in one of those rows
    // shows "null" as its value.
    for (const auto &c : ints) EXPECT_EQ(toInt(c.value), c.expected) << c.value.dump();

    // Blank strings and non-strings are dropped, but a kept entry is not trimmed: "ok " keeps its
    // space. The number 3 is dropped here although str() would turn a number into text.
    EXPECT_EQ(strings(parse(R"(["  ", "ok ", 3, "", "b"])")), (QStringList{"ok ", "b"}));
    EXPECT_TRUE(strings(parse(R"("ok")")).isEmpty());
    EXPECT_EQ(str(parse("null")), std::nullopt);
    EXPECT_EQ(str(parse(R"("")")), std::nullopt);
    EXPECT_EQ(str(parse(R"(" ")")), QString(" ")) << "not trimmed";
    EXPECT_EQ(str(parse("7")), QString("7"));
    // A list where an object is expected reads as an empty map, so callers can look keys up in it
    // without a type check.
    EXPECT_TRUE(map(parse("[1]")).empty());
    EXPECT_FALSE(timestamp(parse(R"("soon")")));
    const auto at = timestamp(parse(R"("2026-06-01T00:00:00Z")"));
    ASSERT_TRUE(at);
    // QDateTime compares instants, so this check would also pass for a value still held in UTC.
    // The time spec below needs its own check to show that the result is in local time.
    EXPECT_EQ(at->toUTC(), QDateTime(QDate(2026, 6, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(at->timeSpec(), Qt::LocalTime);
}

// Everything beside "week" is missing here. Statistics and the previous week fall back to zeros,
// and the coach's allowance to five of five, so a short reply does not look like a spent limit.
TEST(ReviewRecordsTest, ABareWeekReplyStillGivesABundle) {
    const WeekBundle b = WeekBundle::read(parse(R"({"week": {"positives": ["  ", "ok ", 3, ""]}})"));
    EXPECT_EQ(b.week.positives, QStringList{"ok "});
    EXPECT_EQ(b.stats, WeekStats{});
    EXPECT_EQ(b.previous.focusSeconds, 0);
    EXPECT_EQ(b.ai.limit, 5);
    EXPECT_EQ(b.ai.remaining, 5);
    EXPECT_FALSE(b.ai.resetsAt);
    EXPECT_TRUE(b.week.isDone()) << "a line counts";

    // Scalars are lenient, but lists are not: an object under one of these four keys throws. A
    // missing key is fine, as the bare reply above shows.
    for (const char *key : {"days", "by_label", "by_timer", "goals"}) {
        Json stats = Json::object();
        stats[key] = Json::object();
        EXPECT_THROW(WeekStats::read(stats), ReviewFormatError) << key;
    }
    // A single reply mixes good and bad entries. The bare 7 among the days and the "x" among the
    // labels are skipped, while a day without a date stays with an empty one. Scalars are
    // converted on the way: 18001.4 becomes 18001, the date 5 becomes "5", and "60" becomes 60.
    const WeekStats s = WeekStats::read(parse(R"({"focus_seconds": 18001.4, "days": [{"date": 5, "focus_seconds": "60"},
        7, {"focus_seconds": 1}], "best_day": "", "by_label": [{"label_ugid": "l1", "tasks_done": 2}, "x"],
        "tasks": {"planned": 4, "left": "1"}, "goals": [{"period": "week", "days_met": "3", "reached": "yes"},
        {"days_met": null, "reached": true}]})"));
    EXPECT_EQ(s.focusSeconds, 18001);
    EXPECT_EQ(s.days, (QList<ReviewDay>{{"5", 60}, {"", 1}}));
    EXPECT_FALSE(s.bestDay);
    ASSERT_EQ(s.byLabel.size(), 1);
    EXPECT_EQ(s.byLabel[0].tasksDone, 2);
    EXPECT_EQ(s.tasks.planned, 4);
    EXPECT_EQ(s.tasks.left, 1);
    ASSERT_EQ(s.goals.size(), 2);
    // In goals an unusable value stays absent instead of becoming zero or false: "yes" is no
    // boolean, so reached is empty, and a null days_met is not read as 0 days met.
    EXPECT_EQ(s.goals[0].daysMet, 3);
    EXPECT_EQ(s.goals[0].reached, std::nullopt);
    EXPECT_EQ(s.goals[1].daysMet, std::nullopt);
    EXPECT_EQ(s.goals[1].reached, true);
}

TEST(ReviewRecordsTest, FeedbackDecisionAndTheLanguageOfTheAnswer) {
    // A title and suggestions alone do not make feedback. It takes a status or a feedback text
    // that is not blank, so the status " " gives nothing while "ok" on its own is enough.
    EXPECT_FALSE(CoachFeedback::read(parse(R"({"title": "T", "status": " ", "feedback": "", "suggestions": ["a"]})")));
    const auto f = CoachFeedback::read(parse(R"({"status": "ok", "suggestions": ["1", "2", "3", "4", "5"]})"));
    ASSERT_TRUE(f);
    // Five suggestions arrive and the first three are kept, in their order.
    EXPECT_EQ(f->suggestions, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(f->title, "");

    // A decision is trimmed, and one of spaces alone counts as none, unlike str(), which keeps "
    // ".
    const WeekReview spaces = WeekReview::read(parse(R"({"decision": "   "})"));
    EXPECT_FALSE(spaces.decision);
    const WeekReview answered =
        WeekReview::read(parse(R"({"feedback": {"feedback": "Good"}, "feedback_lang": "de", "decision": " Go "})"));
    EXPECT_EQ(answered.decision, QString("Go"));
    EXPECT_TRUE(answered.isDone());
    // The answer is in German, so the coach may still be asked in English but not in German again.
    EXPECT_TRUE(answered.canAskIn("en"));
    EXPECT_FALSE(answered.canAskIn("de"));

    // 1899-12-25 is a real Monday, just as 2026-05-25 is, so that row is refused for its year and
    // not for its weekday. Hidden needs the JSON value true: the string "true" leaves a valid
    // decision visible.
    const struct {
        const char *json;
        bool valid;
        bool hidden;
    } decisions[] = {
        {R"({"week_start": "2026-13-01", "text": "Go"})", false, false},
        {R"({"week_start": "2026-05-25", "text": "  "})", false, false},
        {R"({"week_start": "1899-12-25", "text": "Go"})", false, false},
        {R"({"week_start": "2026-05-25", "text": "Go", "hidden": "true"})", true, false},
        {R"({"week_start": "2026-05-25", "text": "Go", "hidden": true})", true, true},
        {R"("2026-05-25")", false, false},
    };
    for (const auto &c : decisions) {
        const auto d = WeekDecision::fromJson(parse(c.json));
        EXPECT_EQ(d.has_value(), c.valid) << c.json;
        if (d) EXPECT_EQ(d->hidden, c.hidden) << c.json;
    }
    // The planned and done counts come from the nested "tasks" object. As with hidden above, the
    // string "true" does not count as having notes, and an empty title reads as no title.
    const ReviewHistoryWeek h = ReviewHistoryWeek::read(
        parse(R"({"week_start": "2026-05-25", "has_notes": "true", "tasks": {"planned": 3, "done": 1},
                  "feedback_title": ""})"));
    EXPECT_FALSE(h.hasNotes);
    EXPECT_EQ(h.planned, 3);
    EXPECT_EQ(h.done, 1);
    EXPECT_FALSE(h.feedbackTitle);
}

TEST(ReviewRecordsTest, PlanUsageAndPlanDays) {
    // The expected values run used, limit, left, reset time, whereas the JSON names the limit
    // first. "left" wins over "remaining", which wins over limit minus used. The computed value is
    // kept between 0 and the limit: used 7 of the default 5 gives 0 and not -2, and used -4 gives
    // 5 and not 9.
    const struct {
        const char *json;
        PlanUsage expected;
    } usages[] = {
        {R"({"limit": 10, "used": 3})", {3, 10, 7, {}}},
        {R"({"used": 7})", {7, 5, 0, {}}},
        {R"({"limit": 5, "used": 2, "remaining": 1})", {2, 5, 1, {}}},
        {R"({"limit": 5, "used": 2, "left": 3, "remaining": 1})", {2, 5, 3, {}}},
        {R"({"limit": null, "used": -4})", {-4, 5, 5, {}}},
    };
    for (const auto &c : usages) EXPECT_EQ(PlanUsage::read(parse(c.json)), c.expected) << c.json;

    const WeekPlanAi plan = WeekPlanAi::read(parse(R"({"note": "  ", "days": [
        {"date": "2026-02-30", "tasks": [{"title": "Lost"}]},
        {"date": "1899-06-01", "tasks": [{"title": "Lost"}]},
        {"date": "2026-06-01", "tasks": [{"title": " "}, 3, {"title": "", "todo_id": "todo-0001"}]},
        {"date": "2026-06-02", "tasks": [{"title": ""}]},
        {"date": "2026-06-01", "tasks": [{"title": "Read", "label_id": "short", "todo_id": "bad id!"}]}, 7]})"));
    EXPECT_FALSE(plan.note);
    ASSERT_EQ(plan.days.size(), 2);
    EXPECT_EQ(plan.days[0].first, "2026-06-01");
    EXPECT_EQ(plan.days[0].second,
              (QList<PlanAiTask>{{"", std::nullopt, QString("todo-0001")}, {"Read", std::nullopt, std::nullopt}}));
    EXPECT_EQ(plan.days[1].first, "2026-06-02");
    EXPECT_TRUE(plan.days[1].second.isEmpty()) << "a valid day with no usable task stays";
}

// The client over a request function that records each call and answers
// from a script: a reply, or an error to throw.
class ReviewApiTest : public AppTest {
protected:
    struct Sent {
        QString path, method;
        std::optional<Json> body;
    };
    // Reply and error are read at the time of the call, so a test can change them after building
    // the client. The call is recorded before the error is thrown, so failed requests are in the
    // log too. The client points back to the fixture and must not outlive it.
    ReviewApi api() {
        return ReviewApi([this](QString path, QString method, std::optional<Json> body) -> QCoro::Task<Json> {
            sent.push_back({path, method, body});
            if (error) std::rethrow_exception(error);
            Json answer = reply;  // the task takes what it returns
            co_return answer;
        });
    }
    // The error stays set for later calls and wins over reply until a test replaces or clears it.
    // An empty status stands for a failure without an HTTP answer.
    void fail(std::optional<int> status, const char *data = nullptr, const char *message = "Refused") {
        error = std::make_exception_ptr(
            ApiException(message, status, data ? std::optional<Json>(parse(data)) : std::nullopt));
    }
    std::vector<Sent> sent;
    Json reply = Json::object();
    std::exception_ptr error;
};

TEST_F(ReviewApiTest, EveryOperationSendsItsPathAndKeysInOrder) {
    // One reply serves the whole series, because it holds the keys that the different operations
    // look for under "data".
    reply = parse(R"({"data": {"week": {}, "weeks": [], "usage": {}, "decision": null, "plan": {}}})");
    const ReviewApi a = api();
    await(a.week("2026-05-25", "2026-05-28"));
    // The negatives are passed before the positives, the reverse of their order in the body.
    // Distinct letters make a swap show up; feedback() below takes them the same way.
    await(a.save("2026-05-25", {"b"}, {"a"}, "2026-05-28"));
    // A blank decision is sent as an explicit null rather than as spaces or a missing key.
    await(a.saveDecision("2026-05-25", "  ", "2026-05-28"));
    await(a.decision("2026-05-25", "2026-05-28"));
    await(a.hideDecision("2026-05-25", "2026-05-28"));
    // Without a count the history asks for 26 weeks.
    await(a.history("2026-05-25", "2026-05-28"));
    await(a.feedback("2026-05-25", "de", {"b"}, {"a"}, "2026-05-28"));
    await(a.suggestPlan("2026-06-01", "de", "2026-05-25", "2026-05-28"));
    await(a.planUsage());
    const struct {
        const char *method, *path, *body;
    } expected[] = {
        {"GET", "/v1/review/week?start=2026-05-25&today=2026-05-28", nullptr},
        {"POST", "/v1/review/week",
         R"({"start":"2026-05-25","today":"2026-05-28","positives":["a"],"negatives":["b"]})"},
        {"POST", "/v1/review/week/decision", R"({"start":"2026-05-25","today":"2026-05-28","decision":null})"},
        {"GET", "/v1/review/decision?start=2026-05-25&today=2026-05-28", nullptr},
        {"POST", "/v1/review/week/decision", R"({"start":"2026-05-25","today":"2026-05-28","hidden":true})"},
        {"GET", "/v1/review/history?start=2026-05-25&today=2026-05-28&weeks=26", nullptr},
        {"POST", "/v1/review/week/feedback",
         R"({"start":"2026-05-25","today":"2026-05-28","lang":"de","positives":["a"],"negatives":["b"]})"},
        {"POST", "/v1/review/plan/suggest",
         R"({"start":"2026-06-01","review_start":"2026-05-25","today":"2026-05-28","lang":"de"})"},
        {"GET", "/v1/review/plan/usage", nullptr},
    };
    // This has to stop the test on a mismatch, since the loop indexes expected by the size of
    // sent.
    ASSERT_EQ(sent.size(), std::size(expected));
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].method, expected[i].method) << i;
        EXPECT_EQ(sent[i].path, expected[i].path) << i;
        // Bodies are compared as text, so key order counts as well as content. A request without a
        // body gives an empty string, which no JSON value dumps to, so a GET that carried even
        // null would fail.
        EXPECT_EQ(sent[i].body ? sent[i].body->dump() : std::string(), expected[i].body ? expected[i].body : "") << i;
    }
}

TEST_F(ReviewApiTest, RepliesWithoutDataOrWithTheWrongShapeFailAndALockedWeekComesBack) {
    const ReviewApi a = api();
    reply = parse(R"({"message": "ok"})");
    EXPECT_THROW(await(a.week("2026-05-25", "2026-05-28")), ReviewFormatError);
    reply = parse(R"({"data": {"usage": []}})");
    EXPECT_THROW(await(a.planUsage()), ReviewFormatError);
    // The 3 between the weeks is skipped, so the second row is the third entry of the reply.
    reply = parse(R"({"data": {"weeks": [{"week_start": "2026-05-25"}, 3, {"week_start": "2026-05-18"}]}})");
    const auto rows = await(a.history("2026-05-25", "2026-05-28", 12));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].weekStart, "2026-05-18");
    EXPECT_TRUE(sent.back().path.endsWith("weeks=12"));

    // A locked week is not an error for the caller when the refusal carries it: save returns the
    // stored "Kept" and not the "New" just sent. Without the week there is nothing to return, and
    // the exception goes through.
    fail(409, R"({"code": "locked", "week": {"positives": ["Kept"]}})");
    EXPECT_EQ(await(a.save("2026-05-25", {}, {"New"}, "2026-05-28")).positives, QStringList{"Kept"});
    fail(409, R"({"code": "locked"})");
    EXPECT_THROW(await(a.save("2026-05-25", {}, {"New"}, "2026-05-28")), ApiException);
    fail(500);
    EXPECT_THROW(await(a.decision("2026-05-25", "2026-05-28")), ApiException);
}

TEST_F(ReviewApiTest, EveryCoachOutcomeIsAResultKind) {
    const ReviewApi a = api();
    // Outcomes are values here, so nothing may throw out of the call. The checks that use std::get
    // directly also test the kind, since it throws on any other alternative.
    auto ask = [&] { return await(a.feedback("2026-05-25", "en", {}, {"a"}, "2026-05-28")); };

    reply = parse(R"({"data": {"week": {"feedback": {"status": "ok"}}}})");
    const CoachResult answered = ask();
    ASSERT_TRUE(std::holds_alternative<CoachAnswered>(answered));
    EXPECT_EQ(std::get<CoachAnswered>(answered).ai, (CoachUsage{5, 5, {}}));
    // The same kind of malformed reply makes week() throw, but here it becomes a result.
    reply = parse(R"({"data": {"week": 3}})");
    EXPECT_TRUE(std::holds_alternative<CoachFailed>(ask())) << "a malformed success";

    // A bare 429 still means the allowance is spent, so remaining is 0 while the limit falls back
    // to 5. The reset time may stand directly in the error's data, without an "ai" object.
    fail(429);
    const CoachResult limited = ask();
    ASSERT_TRUE(std::holds_alternative<CoachLimited>(limited));
    EXPECT_EQ(std::get<CoachLimited>(limited).ai.remaining, 0);
    EXPECT_EQ(std::get<CoachLimited>(limited).ai.limit, 5);
    fail(429, R"({"resets_at": "2026-06-01T00:00:00Z"})");
    EXPECT_TRUE(std::get<CoachLimited>(ask()).ai.resetsAt);
    fail(429, R"({"ai": {"limit": 8, "remaining": 0}})");
    EXPECT_EQ(std::get<CoachLimited>(ask()).ai.limit, 8);
    // The stored week decides between two results of the same code: with it the coach answered
    // before, without it the coach counts as busy.
    fail(409, R"({"code": "answered", "week": {"negatives": ["x"]}})");
    EXPECT_EQ(std::get<CoachAnsweredBefore>(ask()).week.negatives, QStringList{"x"});
    fail(409, R"({"code": "answered"})");
    EXPECT_TRUE(std::holds_alternative<CoachBusy>(ask()));
    fail(422, R"({"ai": {"remaining": 2}})");
    EXPECT_EQ(std::get<CoachUnusable>(ask()).ai->remaining, 2);
    // Without data the allowance stays absent; the default of five would claim something the reply
    // did not say.
    fail(422);
    EXPECT_FALSE(std::get<CoachUnusable>(ask()).ai);
    fail(500);
    EXPECT_FALSE(std::get<CoachFailed>(ask()).offline);
    // This failure and the timeout below both lack a status, so the message alone tells them
    // apart, and a timeout does not count as offline.
    fail(std::nullopt, nullptr, api_messages::kNoInternet);
    EXPECT_TRUE(std::get<CoachFailed>(ask()).offline);
    fail(std::nullopt, nullptr, api_messages::kTimedOut);
    EXPECT_FALSE(std::get<CoachFailed>(ask()).offline);
    // Exceptions of other types than ApiException are turned into a result as well.
    error = std::make_exception_ptr(std::runtime_error("boom"));
    EXPECT_FALSE(std::get<CoachFailed>(ask()).offline);
}

TEST_F(ReviewApiTest, EveryPlanOutcomeIsAResultKind) {
    const ReviewApi a = api();
    auto ask = [&] { return await(a.suggestPlan("2026-06-01", "en", "2026-05-25", "2026-05-28")); };

    // A day without tasks is enough for a plan. The usage gives used 1 and no limit, so 5 - 1
    // leaves 4.
    reply = parse(R"({"data": {"plan": {"days": [{"date": "2026-06-01", "tasks": []}]}, "usage": {"used": 1}}})");
    const PlanSuggestResult made = ask();
    ASSERT_TRUE(std::holds_alternative<PlanSuggested>(made));
    EXPECT_EQ(std::get<PlanSuggested>(made).usage->left, 4);
    // Data without a plan is an unusable answer, and the malformed usage beside it is dropped
    // rather than turning the result into a failure.
    reply = parse(R"({"data": {"usage": 3}})");
    EXPECT_FALSE(std::get<PlanUnusable>(ask()).usage);

    fail(429, R"({"resets_at": "2026-06-01T00:00:00Z"})");
    const PlanUsage bare = std::get<PlanLimited>(ask()).usage;
    EXPECT_EQ(bare.used, 5);
    EXPECT_EQ(bare.limit, 5);
    EXPECT_EQ(bare.left, 0);
    EXPECT_TRUE(bare.resetsAt);
    // The refusal outweighs the numbers sent with it: left is forced from 7 to 0, while used 2 and
    // limit 9 are kept.
    fail(429, R"({"usage": {"used": 2, "limit": 9, "left": 7}, "resets_at": "2026-06-01T00:00:00Z"})");
    const PlanUsage told = std::get<PlanLimited>(ask()).usage;
    // The reset time is copied from the result, so this line compares the other three values and
    // the next one checks that the time is there.
    EXPECT_EQ(told, (PlanUsage{2, 9, 0, told.resetsAt}));
    EXPECT_TRUE(told.resetsAt) << "taken from the error's data";
    // Unlike for the coach, the code "answered" has no result of its own here.
    fail(409, R"({"code": "answered"})");
    EXPECT_TRUE(std::holds_alternative<PlanBusy>(ask()));
    fail(422, R"({"usage": {"used": 1}})");
    EXPECT_EQ(std::get<PlanUnusable>(ask()).usage->used, 1);
    fail(503);
    EXPECT_FALSE(std::get<PlanFailed>(ask()).offline);
    fail(std::nullopt, nullptr, api_messages::kNoInternet);
    EXPECT_TRUE(std::get<PlanFailed>(ask()).offline);
    reply = parse(R"({"ok": true})");
    // The new reply would go unread while the last error is still set.
    error = nullptr;
    EXPECT_TRUE(std::holds_alternative<PlanFailed>(ask())) << "no data";
}

}  // namespace
}  // namespace quillory::test
