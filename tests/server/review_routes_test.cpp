// The weekly review's paths: the week's figures from the account's own
// sessions and todos, the kept notes and decision, the history, the coach
// and the week plan with their refusals and quotas, and what survives a kill.
#include <httplib.h>

#include <fstream>
#include <future>
#include <thread>

#include "server_child.h"
#include "server_fixture.h"

using namespace qserver;
using namespace qserver::test;

namespace review_routes_test {

using J = nlohmann::json;

// 2026-05-28, a Thursday, is kStart; its week runs from Monday 2026-05-25.
constexpr const char *kWeek = "2026-05-25";
// Sent as the request's "today", in agreement with the server's clock.
constexpr const char *kToday = "2026-05-28";

const char *const kSeed = R"json({"accounts": [
  {"email": "ada@example.com",
   "todos": [
     {"todo_ugid": "todo-done-1", "title": "Read ch. 3", "due_date": "2026-05-25", "is_completed": true,
      "label_ugid": "label-math", "sort_order": 1, "client_updated_at_ms": 1},
     {"todo_ugid": "todo-skip-1", "title": "Gym", "due_date": "2026-05-26", "is_completed": true,
      "is_skipped": true, "sort_order": 2, "client_updated_at_ms": 1},
     {"todo_ugid": "todo-late-1", "title": "Essay", "due_date": "2026-05-27", "label_ugid": "label-math",
      "sort_order": 3, "client_updated_at_ms": 1},
     {"todo_ugid": "todo-next-1", "title": "Quiz", "due_date": "2026-05-30", "sort_order": 4,
      "client_updated_at_ms": 1},
     {"todo_ugid": "todo-free-1", "title": "Sort notes", "sort_order": 5, "client_updated_at_ms": 1},
     {"todo_ugid": "todo-away-1", "title": "Later", "due_date": "2026-06-20", "sort_order": 6,
      "client_updated_at_ms": 1}],
   "week_reviews": [{"week_start": "2026-05-11", "positives": ["Early starts"],
                     "feedback": {"title": "Seeded", "status": "ok", "feedback": "Fine"}, "feedback_lang": "en"}],
   "review_usage": [{"kind": "plan", "at": -60}]},
  {"email": "bob@example.com"}]})json";

// Builds a finished session for the sync request. Every session starts at the same moment, so
// local_date alone tells the days apart. The end follows from the length: 1500 seconds put it
// 1'500'000 ms after the start.
J session(const std::string &id, const std::string &date, std::int64_t seconds, const std::string &phase = "focus",
          const char *label = nullptr) {
    J s = {{"session_ugid", id},
           {"timer_ugid", "timer-main"},
           {"kind", "pomodoro"},
           {"phase", phase},
           {"started_at_ms", 1'779'600'000'000},
           {"ended_at_ms", 1'779'600'000'000 + seconds * 1000},
           {"elapsed_seconds", seconds},
           {"planned_seconds", seconds},
           {"completed", true},
           {"local_date", date}};
    // The field is left out, not sent as null, when a session has no label.
    if (label) s["label_ugid"] = label;
    return s;
}

// Runs the service in this process with the seed above, signs in both accounts and wraps the
// review paths in helpers. The hold and bareLimit members let a test change how the server
// behaves.
class ReviewRoutesTest : public ServerTest {
protected:
    void adjust(ServerOptions &options) override {
        std::ofstream(dir.path() / "seed.json") << kSeed;
        options.seedFile = (dir.path() / "seed.json").string();
        // The option gets a wrapper that looks at hold on each call, so a test can set it after
        // the server has started. While hold is empty, answers are not delayed.
        options.reviewAiHold = [this] {
            if (hold) hold();
        };
        // Copied once, when the options are made; changing bareLimit later has no effect on a
        // running server.
        options.reviewBareLimit = bareLimit;
    }
    void SetUp() override {
        // The base has to run first, since it makes the server and the client that signing in
        // needs.
        ServerTest::SetUp();
        ada = signInWithGoogle("ada@example.com");
        bob = signInWithGoogle("bob@example.com", "Bob");
    }
    // A timer with a weekly goal of five hours, a label, and the week's
    // sessions: focus on two days, a break, and one deleted afterwards.
    void recordWeek() {
        call(ada, "POST", "/v1/timer/sync",
             {{"upserts",
               {{{"timer_ugid", "timer-main"},
                 {"name", "Main"},
                 {"goal_seconds", 18'000},
                 {"goal_period", "week"},
                 {"sort_order", 1},
                 {"client_updated_at_ms", 1}}}},
              {"labels",
               {{{"label_ugid", "label-math"},
                 {"name", "Math"},
                 {"color", "#EC4899"},
                 {"sort_order", 1},
                 {"client_updated_at_ms", 1}}}},
              {"sessions",
               {session("session-0001", "2026-05-25", 3000, "focus", "label-math"),
                session("session-0002", "2026-05-27", 1500), session("session-0003", "2026-05-27", 300, "short_break"),
                session("session-0004", "2026-05-26", 9000), session("session-0005", "2026-05-18", 600)}}});
        // The deleted session is the longest, with 9000 seconds. If it still counted, the week's
        // total would be 13'500 and the best day would be 2026-05-26, so a mistake is easy to see.
        call(ada, "POST", "/v1/timer/sessions/delete", {{"session_ugids", {"session-0004"}}});
    }
    J week(const SignedIn &who, const std::string &start = kWeek) {
        return call(who, "GET", std::string("/v1/review/week?start=") + start + "&today=" + kToday)["data"];
    }
    // Asks the coach for an answer. Unlike week, it returns the whole reply, because tests of
    // refusals read more than the plain data of a success.
    J ask(const SignedIn &who, const std::string &lang, J positives, J negatives, int expected = 200,
          const std::string &start = kWeek) {
        return call(who, "POST", "/v1/review/week/feedback",
                    {{"start", start},
                     {"today", kToday},
                     {"lang", lang},
                     {"positives", std::move(positives)},
                     {"negatives", std::move(negatives)}},
                    expected);
    }
    // Asks for a plan of the week that follows the reviewed one, so start is the Monday after
    // kWeek.
    J suggest(const SignedIn &who, int expected = 200) {
        return call(who, "POST", "/v1/review/plan/suggest",
                    {{"start", "2026-06-01"}, {"review_start", kWeek}, {"today", kToday}, {"lang", "en"}}, expected);
    }
    // Called on the server's side while an answer is being made; blocking in it keeps the request
    // unfinished.
    std::function<void()> hold;
    bool bareLimit = false;
    SignedIn ada, bob;
};

TEST_F(ReviewRoutesTest, TheWeekIsCountedFromTheAccountsOwnSessionsAndTodos) {
    recordWeek();
    const J data = week(ada);
    const J &stats = data["stats"];
    // 3000 labelled and 1500 unlabelled seconds of focus make 4500.
    EXPECT_EQ(stats["focus_seconds"], 4500) << "no break, no deleted session, nothing of another week";
    // Only the two kept focus sessions count as pomodoros; the short break does not.
    EXPECT_EQ(stats["pomodoros"], 2);
    // Every day of the week has an entry, also those without focus, so index 0 is Monday and index
    // 2 is Wednesday.
    ASSERT_EQ(stats["days"].size(), 7u);
    EXPECT_EQ(stats["days"][0], (J{{"date", "2026-05-25"}, {"focus_seconds", 3000}}));
    EXPECT_EQ(stats["days"][2]["focus_seconds"], 1500);
    EXPECT_EQ(stats["best_day"], "2026-05-25");
    EXPECT_EQ(stats["tasks"], (J{{"planned", 4}, {"done", 1}, {"skipped", 1}, {"open", 2}, {"left", 1}}));
    // One row is for Math and one, with a null label, is for everything without a label.
    ASSERT_EQ(stats["by_label"].size(), 2u);
    EXPECT_EQ(stats["by_label"][0]["label_ugid"], "label-math");
    EXPECT_EQ(stats["by_label"][0]["name"], "Math");
    EXPECT_EQ(stats["by_label"][0]["focus_seconds"], 3000);
    // Read ch. 3 and Essay carry the Math label, and only the first is done.
    EXPECT_EQ(stats["by_label"][0]["tasks_planned"], 2);
    EXPECT_EQ(stats["by_label"][0]["tasks_done"], 1);
    EXPECT_TRUE(stats["by_label"][1]["label_ugid"].is_null());
    ASSERT_EQ(stats["goals"].size(), 1u);
    EXPECT_EQ(stats["goals"][0]["period"], "week");
    // 4500 of the goal's 18'000 seconds, so it is not reached.
    EXPECT_EQ(stats["goals"][0]["week_seconds"], 4500);
    EXPECT_EQ(stats["goals"][0]["reached"], false);
    // The single session of 2026-05-18 falls in the week before and is counted there only.
    EXPECT_EQ(data["previous"]["focus_seconds"], 600);
    EXPECT_EQ(data["ai"]["remaining"], 5);
    // The coach's quota runs by calendar month, so it resets on the first of June.
    EXPECT_EQ(data["ai"]["resets_at"], "2026-06-01T00:00:00Z");
    // A week without notes gives an empty list, so a reader needs no check for null.
    EXPECT_EQ(data["week"]["positives"], J::array());

    const J other = week(bob);
    EXPECT_EQ(other["stats"]["focus_seconds"], 0) << "per account";
    EXPECT_EQ(other["stats"]["tasks"]["planned"], 0);
}

// Follows a week through its states: notes can be saved freely, the first answer locks them, and
// after that only another language or the decision is accepted.
TEST_F(ReviewRoutesTest, NotesAreKeptAsSentUntilTheCoachAnswersThenTheWeekIsLocked) {
    // The spaces around the first line are there on purpose, since saved lines have to come back
    // untrimmed.
    const J lines = {"  Early starts ", "Walks"};
    const J saved = call(ada, "POST", "/v1/review/week",
                         {{"start", kWeek}, {"today", kToday}, {"positives", lines}, {"negatives", {"Phone"}}});
    EXPECT_EQ(saved["data"]["week"]["positives"], lines);
    EXPECT_EQ(week(ada)["week"]["negatives"], J({"Phone"}));

    // Four negatives are sent but three suggestions come back, so the number of suggestions does
    // not simply follow the number of lines.
    const J answered = ask(ada, "en", lines, {"Phone", "Late nights", "Snacks", "Noise"})["data"];
    const J &feedback = answered["week"]["feedback"];
    EXPECT_NE(feedback["feedback"].get<std::string>().find("[stand-in answer, en]"), std::string::npos);
    EXPECT_EQ(feedback["suggestions"].size(), 3u);
    EXPECT_NE(feedback["suggestions"][0].get<std::string>().find("Phone"), std::string::npos);
    EXPECT_EQ(answered["week"]["feedback_lang"], "en");
    // One of five answers is used.
    EXPECT_EQ(answered["ai"]["remaining"], 4);

    // The 409 carries a code and the stored week, so the sender can show what was kept without
    // asking again.
    const J locked =
        call(ada, "POST", "/v1/review/week", {{"start", kWeek}, {"today", kToday}, {"positives", {"Changed"}}}, 409);
    EXPECT_EQ(locked["data"]["code"], "locked");
    EXPECT_EQ(locked["data"]["week"]["positives"], lines);

    // A second request in the same language is refused and gives back the answer already stored.
    const J again = ask(ada, "en", lines, J::array(), 409);
    EXPECT_EQ(again["data"]["code"], "answered");
    EXPECT_EQ(again["data"]["week"]["feedback"], feedback);
    // Another language is accepted on a locked week, and its answer takes the place of the English
    // one.
    const J german = ask(ada, "de", lines, J::array())["data"]["week"];
    EXPECT_NE(german["feedback"]["feedback"].get<std::string>().find("[stand-in answer, de]"), std::string::npos);
    EXPECT_EQ(german["feedback_lang"], "de");

    // The lock covers the notes only; a decision can still be added after the answer.
    const J decided = call(ada, "POST", "/v1/review/week/decision",
                           {{"start", kWeek}, {"today", kToday}, {"decision", "Phone away by nine"}})["data"];
    EXPECT_EQ(decided["week"]["decision"], "Phone away by nine");
    EXPECT_EQ(decided["week"]["feedback_lang"], "de") << "the decision path answers the whole week";
}

TEST_F(ReviewRoutesTest, TheCoachRefusesAnEmptyWeekABusyOneAndTheSixthAnswerOfAMonth) {
    // A line of nothing but spaces counts as no line, so the week is empty. This refusal has no
    // code, unlike those for a locked or answered week.
    const J empty = ask(bob, "en", J::array(), {"  "}, 422);
    EXPECT_FALSE(empty["data"].contains("code"));

    // The test and the held request meet through two promises: entered tells the test that the
    // request has reached the hook, and release lets the request go on. The future is shared so
    // that more than one request can wait on it.
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    std::mutex once;
    bool told = false;
    // Setting a promise twice throws, and this is called both from the hook and after the reply,
    // hence the flag. The mutex is needed because the calls can come from different threads.
    auto tell = [&] {
        std::lock_guard lock(once);
        if (!told) entered.set_value();
        told = true;
    };
    hold = [&] {
        tell();
        released.wait();
    };
    // Its own connection: a client is not shared between threads.
    auto first = std::async(std::launch::async, [&] {
        httplib::Client other("127.0.0.1", server->port());
        const J body = {{"start", kWeek}, {"today", kToday}, {"lang", "en"}, {"positives", {"One"}}};
        const auto res = other.Post("/v1/review/week/feedback", credentials(bob), body.dump(), "application/json");
        tell();  // an answer that was not held ends the wait too
        // A status of 0 stands for no reply at all. Parsing is told not to throw, so a body that
        // is not JSON shows up as a failed check below.
        return res ? std::make_pair(res->status, J::parse(res->body, nullptr, false)) : std::make_pair(0, J());
    });
    // Without this wait the second request could arrive first, and nothing would be busy yet.
    entered.get_future().wait();
    // Waiting for zero seconds only asks whether the first request is done. It must not be; if it
    // had ended without being held, the next check would test nothing.
    ASSERT_EQ(first.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the first answer is held";
    // It asks in another language, which is accepted on an answered week, so the 409 can only come
    // from the answer in progress.
    const J busy = ask(bob, "fr", {"Two"}, J::array(), 409);
    EXPECT_TRUE(!busy["data"].is_object() || !busy["data"].contains("code")) << busy.dump();
    hold = nullptr;
    release.set_value();
    const auto [status, answered] = first.get();
    EXPECT_EQ(status, 200);
    // The held answer counts once and the busy refusal not at all.
    EXPECT_EQ(answered["data"]["ai"]["remaining"], 4);

    // Four more answers bring the month to its limit of five. The weeks lie partly in April, but
    // they count for the month in which they are asked.
    for (const char *start : {"2026-05-04", "2026-05-11", "2026-05-18", "2026-04-27"})
        ask(bob, "en", {"Line"}, J::array(), 200, start);
    const J refused = ask(bob, "en", {"Line"}, J::array(), 429, "2026-04-20");
    EXPECT_EQ(refused["data"]["ai"]["remaining"], 0);
    EXPECT_EQ(refused["data"]["resets_at"], "2026-06-01T00:00:00Z");

    now = 1'780'358'400;  // 2026-06-02: a new month
    // The request refused a moment ago now goes through, since June has a quota of its own.
    ask(bob, "en", {"Line"}, J::array(), 200, "2026-04-20");
}

// The same fixture with the short form of the quota refusal turned on.
class ReviewBareLimitTest : public ReviewRoutesTest {
protected:
    void adjust(ServerOptions &options) override {
        // Has to be set before the parent's adjust, which copies it into the options.
        bareLimit = true;
        ReviewRoutesTest::adjust(options);
    }
};

TEST_F(ReviewBareLimitTest, ARefusalOverTheQuotaCarriesOnlyWhenItResets) {
    for (int i = 0; i < 4; ++i) suggest(ada);  // the seed used one
    const J refused = suggest(ada, 429);
    // The comparison is exact, so the usage that the normal refusal carries must be missing here.
    EXPECT_EQ(refused["data"], (J{{"resets_at", "2026-06-01T00:00:00Z"}}));
}

TEST_F(ReviewRoutesTest, APlanStartsWithTheDecisionThenTheCoachThenOpenTodosAndCountsAgainstItsQuota) {
    EXPECT_EQ(call(ada, "GET", "/v1/review/plan/usage")["data"]["usage"],
              (J{{"used", 1}, {"limit", 5}, {"left", 4}, {"resets_at", "2026-06-01T00:00:00Z"}}));
    suggest(bob, 422);

    // Prepares the sources of the plan: this stores a negative line and the coach's suggestion,
    // and the next call the decision.
    ask(ada, "en", {"Walks"}, {"Phone"});
    call(ada, "POST", "/v1/review/week/decision", {{"start", kWeek}, {"today", kToday}, {"decision", "Sleep early"}});
    const J data = suggest(ada)["data"];
    const J &days = data["plan"]["days"];
    ASSERT_EQ(days.size(), 7u);
    EXPECT_EQ(days[0]["date"], "2026-06-01");
    // Monday holds the decision and nothing else.
    EXPECT_EQ(days[0]["tasks"], (J{{{"title", "Sleep early"}}}));
    // The other six days are joined into one list, because the test is about the order of the
    // tasks and not about which day each one gets.
    std::vector<J> rest;
    for (std::size_t i = 1; i < days.size(); ++i)
        for (const auto &t : days[i]["tasks"]) rest.push_back(t);
    ASSERT_EQ(rest.size(), 4u);
    EXPECT_NE(rest[0]["title"].get<std::string>().find("Phone"), std::string::npos) << "the coach's suggestion";
    EXPECT_EQ(rest[1]["title"], "Phone");
    EXPECT_EQ(rest[2]["todo_id"], "todo-late-1") << "overdue";
    EXPECT_EQ(rest[3]["todo_id"], "todo-free-1") << "undated; one due later stays";
    EXPECT_NE(data["plan"]["note"].get<std::string>().find("[stand-in answer]"), std::string::npos);
    // The seed's use and this one leave 3 of 5.
    EXPECT_EQ(data["usage"]["left"], 3);

    // Three more use up the rest, so the next request is the first one over the limit.
    for (int i = 0; i < 3; ++i) suggest(ada);
    const J refused = suggest(ada, 429);
    EXPECT_EQ(refused["data"]["usage"]["left"], 0);
    EXPECT_EQ(refused["data"]["resets_at"], "2026-06-01T00:00:00Z");
}

TEST_F(ReviewRoutesTest, HistoryRowsRunNewestFirstFromTheStart) {
    recordWeek();
    const J rows =
        call(ada, "GET",
             std::string("/v1/review/history?start=") + kWeek + "&today=" + kToday + "&weeks=3")["data"]["weeks"];
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["week_start"], kWeek);
    EXPECT_EQ(rows[0]["week_end"], "2026-05-31");
    EXPECT_EQ(rows[0]["focus_seconds"], 4500);
    EXPECT_EQ(rows[0]["tasks"], (J{{"planned", 4}, {"done", 1}}));
    EXPECT_EQ(rows[1]["week_start"], "2026-05-18");
    // The third row is the week of 2026-05-11, whose notes and answer come from the seed. The
    // second row shows that a week without a review still gets its place.
    EXPECT_EQ(rows[2]["has_notes"], true);
    EXPECT_EQ(rows[2]["feedback_title"], "Seeded");
    EXPECT_EQ(rows[0]["has_notes"], false);
    // Without a weeks parameter the history has 26 rows, also where nothing was recorded.
    EXPECT_EQ(
        call(ada, "GET", std::string("/v1/review/history?start=") + kWeek + "&today=" + kToday)["data"]["weeks"].size(),
        26u);
}

TEST_F(ReviewRoutesTest, RequestsOutsideTheBoundsAreRefused) {
    // One character over the longest line that is accepted; the end of the test sends exactly 300.
    const std::string tooLong(301, 'x');
    const J eleven = J(std::vector<std::string>(11, "line"));
    // The GET cases try a count of weeks that is too small, too large or no number, a day February
    // does not have, and a missing "today". The POST cases try too many lines, a line that is too
    // long, a line that is a number, a decision that is too long, feedback without a language and
    // a plan without the week it should follow.
    const struct {
        const char *method;
        std::string path;
        J body;
    } cases[] = {
        {"GET", "/v1/review/history?start=2026-05-25&today=2026-05-28&weeks=0", nullptr},
        {"GET", "/v1/review/history?start=2026-05-25&today=2026-05-28&weeks=53", nullptr},
        {"GET", "/v1/review/history?start=2026-05-25&today=2026-05-28&weeks=x", nullptr},
        {"GET", "/v1/review/week?start=2026-02-30&today=2026-05-28", nullptr},
        {"GET", "/v1/review/week?start=2026-05-25", nullptr},
        {"POST", "/v1/review/week", {{"start", kWeek}, {"positives", eleven}}},
        {"POST", "/v1/review/week", {{"start", kWeek}, {"negatives", {tooLong}}}},
        {"POST", "/v1/review/week", {{"start", kWeek}, {"negatives", {3}}}},
        {"POST", "/v1/review/week/decision", {{"start", kWeek}, {"decision", std::string(2001, 'x')}}},
        {"POST", "/v1/review/week/feedback", {{"start", kWeek}, {"today", kToday}, {"positives", {"a"}}}},
        {"POST", "/v1/review/plan/suggest", {{"start", "2026-06-01"}, {"today", kToday}, {"lang", "en"}}},
    };
    for (const auto &c : cases) call(ada, c.method, c.path, c.body, 400);
    EXPECT_EQ(week(ada)["week"]["positives"], J::array()) << "nothing refused was kept";
    // A line of 300 characters is accepted, which fixes the limit from its other side.
    call(ada, "POST", "/v1/review/week", {{"start", kWeek}, {"positives", {std::string(300, 'x')}}});
}

TEST_F(ReviewRoutesTest, TimerStatsServeARangeOfTwoYearsWhole) {
    const J days = call(ada, "GET", "/v1/timer/stats?from=2024-06-01&to=2026-05-31")["data"]["days"];
    // Both ends count: 2024-06-01 to 2026-05-31 is twice 365 days, as the leap day of 2024 lies
    // before the range. Days without sessions are included.
    ASSERT_EQ(days.size(), 730u);
    EXPECT_EQ(days.back()["date"], "2026-05-31");
    // Starting five months earlier makes the range 882 days, which is refused and not cut short.
    call(ada, "GET", "/v1/timer/stats?from=2024-01-01&to=2026-05-31", nullptr, 400);
}

// The service as its own process, killed and started again on its data.
class ReviewKillTest : public ServerTest {
protected:
    // Replaces the base's setup, so no server runs in this process. The data directory and the
    // seed have to exist before the child is started on them.
    void SetUp() override {
        std::filesystem::create_directory(dir.path() / "data");
        std::ofstream(dir.path() / "seed.json") << kSeed;
        startChild();
    }
    // Used for the first start and again after the kill. The seed is passed both times, so the
    // service has to cope with a seed it has already loaded.
    void startChild() {
        // The old client is tied to the port of the previous child, so it goes first.
        client.reset();
        child = std::make_unique<ServerChild>(std::vector<std::string>{"--data-dir", (dir.path() / "data").string(),
                                                                       "--seed", (dir.path() / "seed.json").string()});
        ASSERT_GT(child->port(), 0) << child->output();
        client = std::make_unique<httplib::Client>("127.0.0.1", child->port());
    }
    std::unique_ptr<ServerChild> child;
};

TEST_F(ReviewKillTest, ReviewsAnswersDecisionsAndQuotasSurviveAKill) {
    SignedIn ada = signInWithGoogle("ada@example.com");
    // A week the seed holds no review for, so everything found in it later was written by this
    // test.
    const std::string start = "2026-05-04";
    call(ada, "POST", "/v1/review/week", {{"start", start}, {"today", kToday}, {"negatives", {"Phone"}}});
    call(ada, "POST", "/v1/review/week/feedback",
         {{"start", start}, {"today", kToday}, {"lang", "en"}, {"negatives", {"Phone"}}});
    call(ada, "POST", "/v1/review/week/decision", {{"start", start}, {"today", kToday}, {"decision", "Less phone"}});
    // The plan usage and the week are read before the kill, to be compared with what the new
    // process answers.
    const J plan = call(ada, "GET", "/v1/review/plan/usage")["data"]["usage"];
    const J before = call(ada, "GET", "/v1/review/week?start=" + start + "&today=" + kToday)["data"];

    // Nothing is closed in an orderly way; what the service has answered must already be stored.
    child->kill();
    startChild();
    ada = signInWithGoogle("ada@example.com");
    const J after = call(ada, "GET", "/v1/review/week?start=" + start + "&today=" + kToday)["data"];
    EXPECT_EQ(after["week"], before["week"]);
    EXPECT_EQ(after["week"]["decision"], "Less phone");
    // The answer used before the kill still counts, so a restart does not give the quota back.
    EXPECT_EQ(after["ai"]["used"], before["ai"]["used"]);
    // The seed brings one used plan. If the second start added it again, the usage would show 2
    // where it showed 1.
    EXPECT_EQ(call(ada, "GET", "/v1/review/plan/usage")["data"]["usage"], plan) << "the seed's use is not added again";
}

}  // namespace review_routes_test
