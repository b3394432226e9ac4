#include "server_fixture.h"
#include "store.h"

using namespace qserver;
using namespace qserver::test;

namespace {

class TimerRoutesTest : public ServerTest {};

TEST_F(TimerRoutesTest, LabelSuggestionsAreTheAccountsDeckNamesEachOnce) {
    const SignedIn who = signInWithGoogle("ada@example.org");
    auto res = client->Get("/v1/timer/label-suggestions", credentials(who));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(json(res)["data"]["suggestions"], nlohmann::json::array());
    auto &store = *server->services().store;
    int n = 0;
    for (const char *title : {"Latin", "Latin", "", "Maths"})
        store.exec("INSERT INTO decks (box_ugid, account_ugid, box_title) VALUES (?, ?, ?)",
                   {"box-" + std::to_string(++n), who.ugid, std::string(title)});
    const auto list = json(client->Get("/v1/timer/label-suggestions", credentials(who)))["data"]["suggestions"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["name"], "Maths");
    EXPECT_EQ(list[0]["source"], "deck");
    EXPECT_EQ(list[1]["name"], "Latin");
    EXPECT_EQ(client->Get("/v1/timer/label-suggestions")->status, 400);  // no credentials
}

// ---- the timer service -----------------------------------------------------

class TimerSyncTest : public TimerRoutesTest {
protected:
    void SetUp() override {
        TimerRoutesTest::SetUp();
        ada = signInWithGoogle("ada@example.org");
    }
    static nlohmann::json timer(const std::string &id, std::int64_t stamp, const std::string &name = "T") {
        return {{"timer_ugid", id}, {"name", name}, {"sort_order", 1}, {"client_updated_at_ms", stamp}};
    }
    static nlohmann::json session(const std::string &id, std::int64_t endedMs, nlohmann::json extra = {}) {
        nlohmann::json s = {{"session_ugid", id},
                            {"timer_ugid", "timer-0001"},
                            {"kind", "pomodoro"},
                            {"phase", "focus"},
                            {"started_at_ms", endedMs - 1'500'000},
                            {"ended_at_ms", endedMs},
                            {"elapsed_seconds", 1500},
                            {"planned_seconds", 1500},
                            {"completed", true},
                            {"local_date", "2026-05-28"}};
        for (const auto &[k, v] : extra.items()) s[k] = v;
        return s;
    }
    nlohmann::json sync(const nlohmann::json &body, int expected = 200) {
        const auto reply = call(ada, "POST", "/v1/timer/sync", body, expected);
        return expected == 200 ? reply["data"] : reply;
    }
    std::vector<std::string> names(const nlohmann::json &data) {
        std::vector<std::string> out;
        for (const auto &t : data["timers"]) out.push_back(t["name"]);
        return out;
    }
    std::int64_t nowMs() const { return now.load() * 1000; }

    SignedIn ada;
};

TEST_F(TimerSyncTest, TheLastWriterWinsAndOnlyANewerStampBringsADeletedTimerBack) {
    struct Step {
        const char *name;
        nlohmann::json body;
        std::vector<std::string> names;
    };
    const std::int64_t tombstone = kStart * 1000;
    const Step steps[] = {
        {"create", {{"upserts", {timer("timer-0001", 100, "A")}}}, {"A"}},
        {"older edit loses", {{"upserts", {timer("timer-0001", 99, "old")}}}, {"A"}},
        {"newer edit wins", {{"upserts", {timer("timer-0001", 101, "B")}}}, {"B"}},
        {"delete", {{"deletes", {"timer-0001"}}}, {}},
        {"edit older than the delete", {{"upserts", {timer("timer-0001", tombstone, "late")}}}, {}},
        {"restore newer than the delete", {{"upserts", {timer("timer-0001", tombstone + 1, "back")}}}, {"back"}},
        {"empty batch fetches", nlohmann::json::object(), {"back"}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        const auto data = sync(s.body);
        EXPECT_EQ(names(data), s.names);
        EXPECT_EQ(data["server_now_ms"], nowMs());
        EXPECT_EQ(data["limit_reached"], false);
    }
    // Another account sees none of it.
    const SignedIn bob = signInWithGoogle("bob@example.org");
    EXPECT_TRUE(call(bob, "POST", "/v1/timer/sync", nlohmann::json::object())["data"]["timers"].empty());
}

TEST_F(TimerSyncTest, TheHundredFirstTimerAndSixtyFirstLabelAreRefusedForTheLimit) {
    nlohmann::json timers = nlohmann::json::array(), labels = nlohmann::json::array();
    for (int i = 0; i < 100; ++i) timers.push_back(timer("timer-" + std::to_string(1000 + i), 1));
    for (int i = 0; i < 60; ++i)
        labels.push_back(
            {{"label_ugid", "label-" + std::to_string(1000 + i)}, {"name", "L"}, {"client_updated_at_ms", 1}});
    EXPECT_EQ(sync({{"upserts", timers}, {"labels", labels}})["limit_reached"], false);
    const auto data = sync({{"upserts", {timer("timer-2000", 1), timer("timer-1000", 2, "edit")}},
                            {"labels", {{{"label_ugid", "label-2000"}, {"name", "L"}, {"client_updated_at_ms", 1}}}}});
    EXPECT_EQ(data["limit_reached"], true);
    EXPECT_EQ(data["skipped"], nlohmann::json::parse(R"([{"timer_ugid": "timer-2000", "reason": "limit"},
                                                          {"label_ugid": "label-2000", "reason": "limit"}])"));
    EXPECT_EQ(data["timers"].size(), 100u);
    EXPECT_EQ(data["labels"].size(), 60u);
    EXPECT_EQ(data["timers"][0]["name"], "edit");  // an existing one still changes
}

TEST_F(TimerSyncTest, SessionsAreTakenOnceAndEarnStarsForCompletedTimedFocus) {
    struct Case {
        const char *name;
        nlohmann::json extra;
        int stars;
    };
    const Case cases[] = {
        {"completed pomodoro", nlohmann::json::object(), 25},
        {"stopwatch", {{"kind", "stopwatch"}}, 0},
        {"stopped early", {{"completed", false}}, 0},
        {"break", {{"phase", "short_break"}}, 0},
        {"no plan", {{"planned_seconds", 0}}, 0},
        {"119 s", {{"elapsed_seconds", 119}}, 1},
    };
    int n = 0, total = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = session("session-" + std::to_string(1000 + ++n), nowMs() - 10, c.extra);
        const auto first = sync({{"sessions", {s}}});
        EXPECT_EQ(first["sessions_accepted"], 1);
        total += c.stars;
        EXPECT_EQ(first["stars"]["awarded"], c.stars);
        EXPECT_EQ(first["stars"]["total"], total);
        EXPECT_EQ(first["stars"]["rounds"].size(), c.stars > 0 ? 1u : 0u);
        const auto again = sync({{"sessions", {s}}});
        EXPECT_EQ(again["sessions_accepted"], 0);
        EXPECT_EQ(again["stars"]["awarded"], 0);
    }
    EXPECT_EQ(call(ada, "GET", "/v1/gamification/user/stars")["data"], total);
}

TEST_F(TimerSyncTest, ClearsDeleteUpToTheirMarkAndKeepOutOlderSessionsLater) {
    const std::int64_t t = nowMs();
    sync({{"sessions",
           {session("session-0001", t - 100), session("session-0002", t - 100, {{"label_ugid", "label-0001"}}),
            session("session-0003", t - 100, {{"timer_ugid", "timer-0002"}, {"todo_ugid", "todo-0001"}})}}});
    auto count = [&](const std::string &query) {
        return call(ada, "GET", "/v1/timer/sessions?from=2026-05-01&to=2026-05-31" + query)["data"]["sessions"].size();
    };
    EXPECT_EQ(count(""), 3u);
    EXPECT_EQ(count("&label=none"), 2u);
    EXPECT_EQ(count("&label=label-0001"), 1u);
    EXPECT_EQ(count("&timer=timer-0002&phase=focus"), 1u);
    EXPECT_EQ(count("&limit=0"), 1u);
    EXPECT_EQ(call(ada, "GET", "/v1/timer/todo-totals")["data"]["totals"],
              nlohmann::json::parse(R"([{"todo_ugid": "todo-0001", "focus_seconds": 1500}])"));

    const auto scope = call(ada, "POST", "/v1/timer/sessions/clear-scope", {{"label_ugid", "none"}})["data"];
    EXPECT_EQ(scope["scope"], "label");
    EXPECT_TRUE(scope["scope_ugid"].is_null());
    EXPECT_EQ(scope["cleared_before_ms"], t);
    EXPECT_EQ(scope["deleted"], 2);
    // A session of the cleared scope from before the mark is not taken again;
    // a later one is.
    const auto after = sync({{"sessions", {session("session-0001", t - 100), session("session-0004", t + 1)}}});
    EXPECT_EQ(after["sessions_accepted"], 1);
    EXPECT_EQ(after["session_scope_clears"],
              nlohmann::json::parse(R"([{"scope": "label", "scope_ugid": null, "cleared_before_ms": )" +
                                    std::to_string(t) + "}]"));
    EXPECT_FALSE(after.contains("sessions_cleared_before_ms"));

    now += 1;
    const auto cleared = call(ada, "POST", "/v1/timer/sessions/clear")["data"]["sessions_cleared_before_ms"];
    EXPECT_EQ(cleared, t + 1000);
    EXPECT_EQ(count(""), 0u);
    // The same second again: the mark still moves on.
    EXPECT_EQ(call(ada, "POST", "/v1/timer/sessions/clear")["data"]["sessions_cleared_before_ms"], t + 1001);
    const auto later = sync({{"sessions", {session("session-0005", t + 1001), session("session-0006", t + 1002)}}});
    EXPECT_EQ(later["sessions_accepted"], 1);
    EXPECT_EQ(later["sessions_cleared_before_ms"], t + 1001);
    EXPECT_EQ(call(ada, "POST", "/v1/timer/sessions/delete",
                   {{"session_ugids", {"session-0006", "session-0006"}}})["data"]["deleted"],
              1);
}

TEST_F(TimerSyncTest, StatsCountFocusByDayTimerLabelAndTodo) {
    const std::int64_t t = nowMs();
    sync({{"upserts", {timer("timer-0001", 1, "Study")}}});
    sync({{"sessions",
           {session("session-0001", t - 10, {{"label_ugid", "label-0001"}, {"todo_ugid", "todo-0001"}}),
            session("session-0002", t - 10, {{"timer_ugid", "timer-0009"}, {"completed", false}}),
            session("session-0003", t - 10, {{"phase", "short_break"}})}}});
    const auto data = call(ada, "GET", "/v1/timer/stats?from=2026-05-27&to=2026-05-29")["data"];
    EXPECT_EQ(data["totals"],
              nlohmann::json::parse(R"({"focus_seconds": 3000, "focus_sessions": 2, "completed_pomodoros": 1})"));
    ASSERT_EQ(data["days"].size(), 3u);
    EXPECT_EQ(data["days"][1],
              nlohmann::json::parse(R"({"date": "2026-05-28", "focus_seconds": 3000, "sessions": 2, "completed": 1})"));
    EXPECT_EQ(data["days"][2]["sessions"], 0);
    ASSERT_EQ(data["by_timer"].size(), 2u);
    for (const auto &row : data["by_timer"])
        EXPECT_EQ(row["is_removed"], row["timer_ugid"] == "timer-0009") << row.dump();
    ASSERT_EQ(data["by_label"].size(), 2u);
    EXPECT_EQ(data["by_todo"][0]["todo_ugid"], "todo-0001");
    bool nullRow = false;
    for (const auto &row : data["by_label"]) nullRow = nullRow || row["label_ugid"].is_null();
    EXPECT_TRUE(nullRow);
}

TEST_F(TimerSyncTest, TaskRowsCarryTheAccountsTitleAndDoneFlagAlsoOfADeletedTodo) {
    const std::int64_t t = nowMs();
    auto todo = [](const char *id, const char *title, bool done) {
        return nlohmann::json{{"todo_ugid", id},
                              {"title", title},
                              {"is_completed", done},
                              {"sort_order", 1024},
                              {"client_updated_at_ms", 5}};
    };
    call(ada, "POST", "/v1/todo/sync",
         {{"upserts", {todo("todo-0001", "Read ch. 3", true), todo("todo-0002", "Essay", false)}}});
    call(ada, "POST", "/v1/todo/sync", {{"deletes", {"todo-0002"}}});
    sync({{"sessions",
           {session("session-0001", t - 10, {{"todo_ugid", "todo-0001"}}),
            session("session-0002", t - 9, {{"todo_ugid", "todo-0002"}}),
            session("session-0003", t - 8, {{"todo_ugid", "todo-0003"}})}}});
    const auto rows = call(ada, "GET", "/v1/timer/stats?from=2026-05-28&to=2026-05-28")["data"]["by_todo"];
    std::map<std::string, std::pair<nlohmann::json, nlohmann::json>> seen;
    for (const auto &row : rows) seen[row["todo_ugid"]] = {row["title"], row["is_completed"]};
    const std::map<std::string, std::pair<nlohmann::json, nlohmann::json>> expected{
        {"todo-0001", {"Read ch. 3", true}}, {"todo-0002", {"Essay", false}}, {"todo-0003", {nullptr, false}}};
    EXPECT_EQ(seen, expected);
}

TEST_F(TimerSyncTest, BadDatesIdsAndShapesAreRefused) {
    struct Case {
        const char *method;
        std::string path;
        nlohmann::json body;
    };
    const Case cases[] = {
        {"GET", "/v1/timer/sessions?from=2026-5-01&to=2026-05-31", nullptr},
        {"GET", "/v1/timer/sessions?from=2026-05-01", nullptr},
        {"GET", "/v1/timer/sessions?from=2026-05-01&to=2026-05-31&timer=x'%20OR%201=1--", nullptr},
        {"GET", "/v1/timer/sessions?from=2026-05-01&to=2026-05-31&limit=ten", nullptr},
        {"GET", "/v1/timer/stats?from=2026-05-01&to=2026-05-31&label=short", nullptr},
        {"POST", "/v1/timer/sync", {{"upserts", {timer("short", 1)}}}},
        {"POST", "/v1/timer/sync", {{"deletes", {"x' OR 1=1"}}}},
        {"POST", "/v1/timer/sync", {{"sessions", {session("session-0001", 1, {{"local_date", "2026-5-28"}})}}}},
        {"POST", "/v1/timer/sync", {{"sessions", {session("session-0001", 1, {{"timer_ugid", 5}})}}}},
        {"POST", "/v1/timer/sync", {{"upserts", "no"}}},
        {"POST", "/v1/timer/sessions/delete", {{"session_ugids", {"bad"}}}},
        {"POST", "/v1/timer/sessions/clear-scope", nlohmann::json::object()},
        {"POST", "/v1/timer/sessions/clear-scope", {{"timer_ugid", "bad id here"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body.dump());
        call(ada, c.method, c.path, c.body, 400);
    }
    // Nothing half-done: the refused batch stored nothing.
    EXPECT_TRUE(sync(nlohmann::json::object())["timers"].empty());
}

}  // namespace
