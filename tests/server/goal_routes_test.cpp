// The daily goal's paths: the stored goals and their refusals, and each day's
// counts, reached mark, island part and streak.
#include <httplib.h>

#include <fstream>

#include "server_fixture.h"

using namespace qserver;
using namespace qserver::test;

namespace goal_routes {

const char *const kSeed = R"json({"accounts": [
  {"email": "ada@example.com",
   "goal": {"goals": {"focus": {"on": true, "target": 60}, "cards": {"on": true, "target": 50}}, "source": "derived"},
   "goal_days": [{"date": "2026-05-25", "reached": true}, {"date": "2026-05-26", "reached": true},
                 {"date": "2026-05-27", "reached": false}],
   "decks": [{"box_ugid": "d1", "box_title": "Verbs", "box_image": "spanish", "box_theme": "spanish",
              "test_positions": [1], "card_count": 60}]},
  {"email": "bob@example.com"}]})json";

class GoalRoutesTest : public ServerTest {
protected:
    void adjust(ServerOptions &options) override {
        std::ofstream(dir.path() / "seed.json") << kSeed;
        options.seedFile = (dir.path() / "seed.json").string();
    }
    void SetUp() override {
        ServerTest::SetUp();
        ada = signInWithGoogle("ada@example.com");
        bob = signInWithGoogle("bob@example.com", "Bob");
    }
    nlohmann::json today(const SignedIn &who, const std::string &date, int tz = 0) {
        return call(who, "GET", "/v1/goal/today?date=" + date + "&tz=" + std::to_string(tz))["data"];
    }
    nlohmann::json upload(const std::string &id, const std::string &date, std::int64_t seconds,
                          const std::string &phase = "focus") {
        const std::int64_t end = now.load() * 1000;
        nlohmann::json s = {{"session_ugid", id},
                            {"timer_ugid", "timer-one"},
                            {"kind", "pomodoro"},
                            {"phase", phase},
                            {"started_at_ms", end - seconds * 1000},
                            {"ended_at_ms", end},
                            {"elapsed_seconds", seconds},
                            {"planned_seconds", seconds},
                            {"completed", true},
                            {"local_date", date}};
        return call(ada, "POST", "/v1/timer/sync", {{"sessions", {s}}})["data"];
    }
    SignedIn ada, bob;
};

TEST_F(GoalRoutesTest, GoalsReadAsSeededOrDefaultsAndAreStoredAsTheUsers) {
    EXPECT_EQ(call(ada, "GET", "/v1/goal")["data"]["source"], "derived");
    const auto fresh = call(bob, "GET", "/v1/goal")["data"];
    EXPECT_EQ(fresh["source"], "defaults");
    EXPECT_EQ(fresh["goals"]["focus"]["target"], 60);
    EXPECT_EQ(fresh["goals"]["cards"]["target"], 50);

    call(
        bob, "POST", "/v1/timer/sync",
        {{"upserts", {{{"timer_ugid", "timer-live"}, {"name", "T"}, {"sort_order", 1}, {"client_updated_at_ms", 1}}}}});
    const auto saved =
        call(bob, "PUT", "/v1/goal",
             {{"focus", {{"on", true}, {"target", 90}, {"scope", "timer"}, {"timer_ugid", "timer-live"}}},
              {"cards", {{"on", false}}}})["data"];
    EXPECT_EQ(saved["source"], "user");
    EXPECT_EQ(saved["goals"]["focus"]["timer_ugid"], "timer-live");
    EXPECT_EQ(saved["goals"]["cards"]["on"], false);
    EXPECT_EQ(saved["goals"]["cards"]["target"], 50);  // kept while off
    const auto read = call(bob, "GET", "/v1/goal")["data"];
    EXPECT_EQ(read["source"], "user");
    EXPECT_EQ(read["goals"]["focus"]["target"], 90);
    EXPECT_EQ(call(ada, "GET", "/v1/goal")["data"]["source"], "derived");  // per account
}

TEST_F(GoalRoutesTest, RefusalsNameTheReasonTheLimitAndTheGoal) {
    struct Case {
        const char *what;
        nlohmann::json body;
        nlohmann::json data;
    };
    const auto on = [](int target) { return nlohmann::json{{"on", true}, {"target", target}}; };
    const nlohmann::json off = {{"on", false}};
    for (const Case &c : {
             Case{"both off", {{"focus", off}, {"cards", off}}, {{"error", "both_off"}}},
             Case{"few minutes",
                  {{"focus", on(59)}, {"cards", off}},
                  {{"error", "min_target"}, {"min", 60}, {"goal", "minutes"}}},
             Case{"many minutes",
                  {{"focus", on(721)}, {"cards", off}},
                  {{"error", "max_target"}, {"max", 720}, {"goal", "minutes"}}},
             Case{"few cards",
                  {{"focus", off}, {"cards", on(49)}},
                  {{"error", "min_target"}, {"min", 50}, {"goal", "cards"}}},
             Case{"many cards",
                  {{"focus", off}, {"cards", on(1001)}},
                  {{"error", "max_target"}, {"max", 1000}, {"goal", "cards"}}},
             Case{"a gone timer",
                  {{"focus", {{"on", true}, {"target", 90}, {"scope", "timer"}, {"timer_ugid", "nope"}}},
                   {"cards", off}},
                  {{"error", "bad_timer"}, {"goal", "minutes"}}},
         }) {
        SCOPED_TRACE(c.what);
        const auto reply = call(ada, "PUT", "/v1/goal", c.body, 400);
        EXPECT_TRUE(reply["message"].is_string());
        EXPECT_EQ(reply["data"], c.data);
    }
    EXPECT_EQ(call(ada, "GET", "/v1/goal")["data"]["source"], "derived");  // nothing stored
    call(ada, "PUT", "/v1/goal", {{"focus", off}}, 400);                   // no cards entry
}

TEST_F(GoalRoutesTest, ADayIsReachedOnceWithTheNextPartAndTheStreakRunsThroughIt) {
    auto day = today(ada, "2026-05-28");
    EXPECT_EQ(day["reached"], false);
    EXPECT_EQ(day["parts"], 2);
    EXPECT_TRUE(day["today_part"].is_null());
    EXPECT_EQ(day["streak"]["current"], 0);  // the 27th was missed
    EXPECT_EQ(day["streak"]["best"], 2);
    EXPECT_EQ(day["streak"]["broken"], true);
    EXPECT_EQ(day["streak"]["had_goal"], false);
    ASSERT_EQ(day["history"].size(), 60u);
    EXPECT_EQ(day["history"][59]["date"], "2026-05-28");
    EXPECT_EQ(day["history"][57], (nlohmann::json{{"date", "2026-05-26"}, {"reached", true}}));

    // Breaks and other days do not count; 60 focus minutes of the day do.
    upload("session-break", "2026-05-28", 3600, "short_break");
    upload("session-1", "2026-05-28", 1800);
    EXPECT_EQ(today(ada, "2026-05-28")["goals"]["focus"]["value"], 30);
    upload("session-2", "2026-05-28", 1800);  // the upload finds it reached
    day = today(ada, "2026-05-28");
    EXPECT_EQ(day["reached"], true);
    EXPECT_EQ(day["parts"], 3);
    EXPECT_EQ(day["today_part"], 3);
    EXPECT_TRUE(day["reached_at"].is_string());
    EXPECT_EQ(day["goals"]["focus"]["reached"], true);
    EXPECT_EQ(day["streak"]["current"], 1);
    EXPECT_EQ(day["streak"]["broken"], false);
    // The 27th was reached after all (sessions came late): a part of its own.
    upload("session-other", "2026-05-27", 3600);
    EXPECT_EQ(today(ada, "2026-05-27")["today_part"], 4);
    day = today(ada, "2026-05-28");
    EXPECT_EQ(day["parts"], 4);
    EXPECT_EQ(day["today_part"], 3);  // never moved
    EXPECT_EQ(day["streak"]["current"], 4);
    EXPECT_EQ(day["streak"]["best"], 4);
    // The next day, still open, carries the run on.
    EXPECT_EQ(today(ada, "2026-05-29")["streak"]["current"], 4);
}

TEST_F(GoalRoutesTest, AnswersCountOnTheLocalDayOfTheirTimeAndAFirstAnswerOnly) {
    call(ada, "PUT", "/v1/goal", {{"focus", {{"on", false}}}, {"cards", {{"on", true}, {"target", 50}}}});
    const std::string date = "2026-05-28";  // kStart is late on the 28th in UTC
    today(ada, date, 0);
    const auto cards = call(ada, "GET", "/v1/test/start/d1")["data"];
    ASSERT_GE(cards.size(), 50u);
    const auto answer = [&](const nlohmann::json &card) {
        call(ada, "PUT", "/v1/test/card/know", {{"boxUgid", "d1"}, {"cardUgid", card["card_ugid"]}});
    };
    for (int i = 0; i < 49; ++i) answer(cards[i]);
    answer(cards[0]);  // a repeat is not a new answer
    EXPECT_EQ(today(ada, date)["goals"]["cards"]["value"], 49);
    EXPECT_EQ(today(ada, date)["reached"], false);
    answer(cards[49]);  // the answer itself settles the day
    EXPECT_EQ(call(ada, "GET", "/v1/goal/today?date=" + date + "&tz=0")["data"]["today_part"], 3);
    // Seen from 14 hours east, those answers fell on the next local day.
    EXPECT_EQ(today(ada, "2026-05-29", 840)["goals"]["cards"]["value"], 50);
    EXPECT_EQ(today(bob, date)["goals"]["cards"]["value"], 0);
}

TEST_F(GoalRoutesTest, UnrealDatesAndOffsetsAreRefused) {
    for (const char *query : {"date=2026-02-30&tz=0", "date=2026-5-1&tz=0", "date=&tz=0", "date=2026-05-01&tz=841",
                              "date=2026-05-01&tz=-841", "date=2026-05-01&tz=abc"}) {
        SCOPED_TRACE(query);
        call(ada, "GET", std::string("/v1/goal/today?") + query, nullptr, 400);
    }
    EXPECT_EQ(today(ada, "2026-05-01", -840)["date"], "2026-05-01");
    EXPECT_EQ(client->Get("/v1/goal")->status, 400);  // no credentials
}

}  // namespace goal_routes
