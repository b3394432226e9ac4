// The daily goal: the account's two goals, and each local day's progress,
// reached mark, island part and streak.
#include "routes/goal.h"

#include <httplib.h>

#include <chrono>
#include <optional>
#include <regex>
#include <set>

#include "decks.h"
#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

using json = nlohmann::json;
using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Both ends are allowed values. The minimums do double duty as the default targets and as the
// fallback when a stored target is not an integer.
constexpr int kMinMinutes = 60, kMaxMinutes = 720, kMinCards = 50, kMaxCards = 1000;
// 14 hours, the furthest that a tz parameter may lie on either side.
constexpr int kMaxOffset = 840;  // minutes either side of UTC
// The asked day is one of these, so the history reaches back 59 days before it.
constexpr int kHistoryDays = 60;

// Gives nothing for text of another shape and for dates that don't exist: 2023-02-29 matches the
// pattern but fails ok(). figuresOf and dayReply dereference the result unchecked, so a date from
// outside must pass through here first.
std::optional<sys_days> dayOf(const std::string &text) {
    static const std::regex form("^(\\d{4})-(\\d{2})-(\\d{2})$");
    std::smatch m;
    if (!std::regex_match(text, m, form)) return std::nullopt;
    const year_month_day ymd{std::chrono::year(std::stoi(m[1])), std::chrono::month(unsigned(std::stoi(m[2]))),
                             std::chrono::day(unsigned(std::stoi(m[3])))};
    if (!ymd.ok()) return std::nullopt;
    return sys_days(ymd);
}

// The inverse of dayOf. Zero padding makes text order equal day order, which the walk over
// reachedDays in dayReply depends on.
std::string textOfDay(sys_days d) {
    const year_month_day ymd(d);
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
    return out;
}

// Used for accounts that have stored no goals, and as the base that seedGoal fills in. Both goals
// start on, at 60 minutes and 50 cards.
json defaultGoals() {
    return {{"focus", {{"on", true}, {"target", kMinMinutes}, {"scope", "all"}, {"timer_ugid", nullptr}}},
            {"cards", {{"on", true}, {"target", kMinCards}}}};
}

// The initial values are the answer for an account without a row, so reading goals never has to
// create one.
struct GoalRow {
    json goals = defaultGoals();
    std::string source = "defaults";
    int tz = 0;
};

// Each column falls back by itself. A row made by ensureRow has NULL goals and source, so it still
// reads as the defaults while its tz is used.
GoalRow goalRowOf(Store &store, const std::string &account) {
    GoalRow row;
    const auto stored = store.queryOne("SELECT goals, source, tz FROM goal_accounts WHERE account_ugid = ?", {account});
    if (!stored) return row;
    if (!isNull((*stored)[0])) {
        // With exceptions turned off, text that doesn't parse gives a discarded value. That is not
        // an object, so the default goals stay.
        const json goals = json::parse(asText((*stored)[0]), nullptr, false);
        if (goals.is_object()) row.goals = goals;
    }
    if (!isNull((*stored)[1])) row.source = asText((*stored)[1]);
    row.tz = static_cast<int>(asInt((*stored)[2]));
    return row;
}

// Callers run this before an UPDATE, which would otherwise match no row for a new account. An
// existing row is left as it is.
void ensureRow(Store &store, const std::string &account) {
    store.exec("INSERT OR IGNORE INTO goal_accounts (account_ugid, goals, source, tz) VALUES (?, NULL, NULL, 0)",
               {account});
}

// Only an explicit false turns a goal off; a missing or non-boolean member counts as on.
bool onOf(const json &goal) {
    const auto it = goal.find("on");
    return it == goal.end() || !it->is_boolean() || it->get<bool>();
}

// A stored fraction or string is not used; the fallback takes its place.
std::int64_t targetOf(const json &goal, std::int64_t fallback) {
    const auto it = goal.find("target");
    return it != goal.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
}

// One day's counts beside the goals they were measured against. Either goal alone makes the day
// reached.
struct Figures {
    json goals;
    std::int64_t focusMinutes = 0, cards = 0;
    bool focusReached = false, cardsReached = false;
    bool reached() const { return focusReached || cardsReached; }
};

// The day's counts: focus-phase sessions of that local day (the goal's
// timer only when scoped) and answers recorded within the day at `tz`.
Figures figuresOf(Store &store, const std::string &account, const std::string &date, int tz) {
    Figures f;
    f.goals = goalRowOf(store, account).goals;
    const json &focus = f.goals["focus"];
    const json &cards = f.goals["cards"];
    std::string sql =
        "SELECT COALESCE(SUM(elapsed_seconds), 0) FROM focus_sessions WHERE account_ugid = ? AND local_date = ? AND "
        "phase = 'focus'";
    std::vector<Value> params{account, date};
    // The narrowing applies only when a timer id is really there; otherwise all timers count. The
    // added SQL is fixed text, and the id is bound as the third parameter, so the push must follow
    // the order of the placeholders.
    if (focus.value("scope", "all") == "timer" && focus.contains("timer_ugid") && focus["timer_ugid"].is_string()) {
        sql += " AND timer_ugid = ?";
        params.push_back(focus["timer_ugid"].get<std::string>());
    }
    // Seconds are summed first and cut to whole minutes once, so two sessions of 90 seconds make 3
    // minutes, and 3599 seconds make 59. An aggregate query gives a row even without sessions, and
    // COALESCE turns its NULL into 0.
    f.focusMinutes = asInt(store.queryOne(sql, params)->at(0)) / 60;
    const auto day = dayOf(date);
    // The UTC instant of local midnight, with tz positive to the east. For 2024-01-02 at tz 120
    // the day starts at 2024-01-01 22:00 UTC.
    const std::int64_t start = std::chrono::duration_cast<std::chrono::milliseconds>(day->time_since_epoch()).count() -
                               std::int64_t(tz) * 60'000;
    // The window includes its start and excludes its end, so an answer at exactly midnight counts
    // for the new day alone.
    f.cards = asInt(store
                        .queryOne("SELECT COUNT(*) FROM goal_answers WHERE account_ugid = ? AND answered_at_ms >= ? "
                                  "AND answered_at_ms < ?",
                                  {account, start, start + 86'400'000})
                        ->at(0));
    // A goal that is off never counts as reached, however large its figure.
    f.focusReached = onOf(focus) && f.focusMinutes >= targetOf(focus, kMinMinutes);
    f.cardsReached = onOf(cards) && f.cards >= targetOf(cards, kMinCards);
    return f;
}

// Marks the day reached once, with the next part number; never again.
void settle(Services &services, const std::string &account, const std::string &date, const Figures &f) {
    if (!f.reached()) return;
    Store &store = *services.store;
    const auto row =
        store.queryOne("SELECT reached FROM goal_days WHERE account_ugid = ? AND date = ?", {account, date});
    // Leaving here keeps the first part number and time, however often the day is settled again.
    if (row && asInt((*row)[0]) == 1) return;
    // Part numbers run per account across all days: the first reached day gets 1, and after a
    // highest part of 4 the next gets 5.
    const auto last = store.queryOne("SELECT COALESCE(MAX(part), 0) FROM goal_days WHERE account_ugid = ?", {account});
    // The conflict branch serves a day that has a row but isn't reached, such as one seedGoal
    // wrote with reached 0.
    store.exec(
        "INSERT INTO goal_days (account_ugid, date, reached, part, reached_at) VALUES (?, ?, 1, ?, ?) ON "
        "CONFLICT (account_ugid, date) DO UPDATE SET reached = 1, part = excluded.part, reached_at = "
        "excluded.reached_at",
        {account, date, asInt(last->at(0)) + 1, decks::isoUtcMillis(services.nowMs())});
}

json dayReply(Services &services, const std::string &account, const std::string &date, int tz) {
    Store &store = *services.store;
    const Figures f = figuresOf(store, account, date, tz);
    // Must come before the query below, so that a day reached just now is already in the streak,
    // the parts and the history of this reply.
    settle(services, account, date, f);
    std::set<std::string> reachedDays;
    std::int64_t parts = 0;
    json reachedAt = nullptr, todayPart = nullptr;
    // One pass collects the days for the streaks, the highest part number, and the part and time
    // of the asked day alone.
    for (const auto &row : store.query(
             "SELECT date, part, reached_at FROM goal_days WHERE account_ugid = ? AND reached = 1", {account})) {
        reachedDays.insert(asText(row[0]));
        if (!isNull(row[1])) parts = std::max(parts, asInt(row[1]));
        if (asText(row[0]) == date) {
            if (!isNull(row[1])) todayPart = asInt(row[1]);
            if (!isNull(row[2])) reachedAt = asText(row[2]);
        }
    }
    const sys_days day = *dayOf(date);
    const auto reachedOn = [&](sys_days d) { return reachedDays.count(textOfDay(d)) > 0; };
    // Taken from the stored mark, not from the figures, so a day stays reached when its targets
    // are raised afterwards.
    const bool reached = reachedOn(day);
    // The run ends on the day, or on the day before while the day is open.
    std::int64_t current = 0;
    // With 1, 2 and 3 March reached and 4 March asked for but still open, counting starts at the
    // 3rd and gives 3. If the 3rd were missing too, it would give 0.
    for (sys_days d = reached ? day : day - days(1); reachedOn(d); d -= days(1)) ++current;
    std::int64_t best = 0, run = 0;
    std::optional<sys_days> previous;
    bool earlier = false;
    for (const std::string &text : reachedDays) {
        const sys_days d = *dayOf(text);
        // Restarts at 1 after a gap: the days 1, 2, 4, 5, 6 give runs of 1, 2, 1, 2, 3, so best is
        // 3. The set holds no duplicates, so two neighbours are at least a day apart.
        run = previous && d - *previous == days(1) ? run + 1 : 1;
        best = std::max(best, run);
        previous = d;
        if (d < day) earlier = true;
    }
    const GoalRow goalRow = goalRowOf(store, account);
    json history = json::array();
    // Counts down so that the oldest day comes first and the asked day last.
    for (int i = kHistoryDays - 1; i >= 0; --i) {
        const sys_days d = day - days(i);
        history.push_back({{"date", textOfDay(d)}, {"reached", reachedOn(d)}});
    }
    // A copy for the reply: the values and reached flags added to it are not written back to the
    // stored goals.
    json goals = f.goals;
    goals["focus"]["value"] = f.focusMinutes;
    goals["focus"]["reached"] = f.focusReached;
    goals["cards"]["value"] = f.cards;
    goals["cards"]["reached"] = f.cardsReached;
    // broken means no current run although some day before the asked one was reached, so an
    // account that never reached a goal isn't told that it lost a streak.
    return {{"date", date},
            {"goals", goals},
            {"reached", reached},
            {"reached_at", reachedAt},
            {"parts", parts},
            {"today_part", todayPart},
            {"streak",
             {{"current", current},
              {"best", best},
              {"broken", current == 0 && earlier},
              {"had_goal", goalRow.source == "user"}}},
            {"history", history}};
}

// For refusals that carry details: data holds an error code and, for a target, the limit that was
// missed. Being noreturn, it lets callers go on as if the check had passed.
[[noreturn]] void refuse(const std::string &message, json data) {
    throw ApiError(400, message, std::move(data));
}

// The goal must be an object, while "on" may be absent and then means on, as in onOf. The target
// isn't checked here, since a goal that is off needs none.
json goalIn(const json &body, const char *key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_object()) throw ApiError(400, std::string("Missing or invalid field: ") + key);
    const auto on = it->find("on");
    if (on != it->end() && !on->is_boolean()) throw ApiError(400, std::string("Missing or invalid field: ") + key);
    return *it;
}

// Compares the number as sent, before rounding, so 59.6 is refused although it would round to 60.
void checkTarget(const json &goal, const char *kind, int min, int max) {
    const auto it = goal.find("target");
    if (it == goal.end() || !it->is_number()) throw ApiError(400, std::string("Missing or invalid field: target"));
    const double target = it->get<double>();
    if (target < min) refuse("The goal is too small", {{"error", "min_target"}, {"min", min}, {"goal", kind}});
    if (target > max) refuse("The goal is too large", {{"error", "max_target"}, {"max", max}, {"goal", kind}});
}

// The shape of both goals is checked before the transaction. Everything that depends on stored
// data runs inside it, and each refusal comes before the first write.
json putGoal(Call &call) {
    const json &body = call.object();
    const json focus = goalIn(body, "focus");
    const json cards = goalIn(body, "cards");
    const std::string account = call.account().ugid;
    Store &store = *call.services.store;
    return store.transaction([&]() -> json {
        const json old = goalRowOf(store, account).goals;
        const bool focusOn = onOf(focus), cardsOn = onOf(cards);
        if (!focusOn && !cardsOn) refuse("One goal must stay on", {{"error", "both_off"}});
        // Starting from the old goals keeps what isn't sent: turning the cards goal off leaves its
        // target of, say, 200 for when it is turned on again.
        json next = old;
        next["focus"]["on"] = focusOn;
        next["cards"]["on"] = cardsOn;
        if (focusOn) {
            checkTarget(focus, "minutes", kMinMinutes, kMaxMinutes);
            // Rounding follows the range check and the limits are whole numbers, so the result
            // stays in range: 75.5 is stored as 76. An integer is needed because targetOf ignores
            // anything else.
            next["focus"]["target"] = static_cast<std::int64_t>(std::llround(focus["target"].get<double>()));
            const std::string scope = focus.value("scope", "all");
            if (scope == "timer") {
                const auto timer = focus.find("timer_ugid");
                // The timer must exist for this same account and not be deleted. The string test
                // comes first because get would throw on another type.
                const bool live = timer != focus.end() && timer->is_string() &&
                                  store.queryOne(
                                      "SELECT 1 FROM focus_timers WHERE account_ugid = ? AND timer_ugid = ? "
                                      "AND deleted = 0",
                                      {account, timer->get<std::string>()});
                if (!live) refuse("That timer cannot count", {{"error", "bad_timer"}, {"goal", "minutes"}});
                next["focus"]["scope"] = "timer";
                next["focus"]["timer_ugid"] = *timer;
            } else {
                // Every scope other than "timer" ends up as "all", and the old timer id is cleared
                // with it.
                next["focus"]["scope"] = "all";
                next["focus"]["timer_ugid"] = nullptr;
            }
        }
        if (cardsOn) {
            checkTarget(cards, "cards", kMinCards, kMaxCards);
            next["cards"]["target"] = static_cast<std::int64_t>(std::llround(cards["target"].get<double>()));
        }
        ensureRow(store, account);
        store.exec("UPDATE goal_accounts SET goals = ?, source = 'user' WHERE account_ugid = ?",
                   {next.dump(), account});
        return json{{"data", {{"goals", next}, {"source", "user"}}}};
    });
}

}  // namespace

// The answer is stored before the figures are taken, so the one that completes the goal counts at
// once.
void noteGoalAnswer(Services &services, const std::string &account) {
    Store &store = *services.store;
    const std::int64_t now = services.nowMs();
    store.exec("INSERT INTO goal_answers (account_ugid, answered_at_ms) VALUES (?, ?)", {account, now});
    const int tz = goalRowOf(store, account).tz;
    // Shifts the clock to local time, then floors to the day: 23:30 UTC at tz 60 becomes 00:30 of
    // the next day. The offset must be the one figuresOf gets, or the answer could fall outside
    // the day's window.
    const sys_days day = std::chrono::floor<days>(
        std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(now + std::int64_t(tz) * 60'000)));
    const std::string date = textOfDay(day);
    settle(services, account, date, figuresOf(store, account, date, tz));
}

// Text that isn't a real date is passed over silently. Others are measured against the goals and
// the offset stored now, not those of that day.
void settleGoalDay(Services &services, const std::string &account, const std::string &localDate) {
    if (!dayOf(localDate)) return;
    Store &store = *services.store;
    settle(services, account, localDate, figuresOf(store, account, localDate, goalRowOf(store, account).tz));
}

// The two halves are independent: a goal that isn't an object leaves the stored goals alone, and
// days that aren't an array leave the days alone.
void seedGoal(Services &services, const std::string &account, const json &goal, const json &seededDays) {
    Store &store = *services.store;
    if (goal.is_object()) {
        ensureRow(store, account);
        // Seeded members are laid over the defaults one by one, so a focus goal with only a target
        // still gets its on flag and scope.
        json goals = defaultGoals();
        if (goal.contains("goals") && goal["goals"].is_object())
            for (const char *key : {"focus", "cards"})
                if (goal["goals"].contains(key) && goal["goals"][key].is_object())
                    goals[key].update(goal["goals"][key]);
        store.exec("UPDATE goal_accounts SET goals = ?, source = ? WHERE account_ugid = ?",
                   {goals.dump(), goal.value("source", std::string("derived")), account});
    }
    if (!seededDays.is_array()) return;
    // Sorted by date, so part numbers rise with the days in whatever order they were given. A date
    // given twice keeps its last value, and entries without a real date are dropped.
    std::map<std::string, bool> byDate;
    for (const json &d : seededDays)
        if (d.is_object() && d.contains("date") && d["date"].is_string() && dayOf(d["date"].get<std::string>()))
            byDate[d["date"].get<std::string>()] = d.value("reached", false);
    // Numbering goes on from the account's highest part. Only reached days take a number: after 3,
    // a reached, an open and a reached day get 4, NULL and 5.
    std::int64_t part =
        asInt(store.queryOne("SELECT COALESCE(MAX(part), 0) FROM goal_days WHERE account_ugid = ?", {account})->at(0));
    for (const auto &[date, reached] : byDate)
        store.exec(
            "INSERT OR REPLACE INTO goal_days (account_ugid, date, reached, part, reached_at) VALUES (?, ?, ?, ?, ?)",
            {account, date, std::int64_t(reached ? 1 : 0), reached ? Value(++part) : Value(nullptr),
             reached ? Value(date + "T12:00:00.000Z") : Value(nullptr)});
}

void addGoalRoutes(Router &router) {
    router.get("/v1/goal", Access::Account, [](Call &call) -> json {
        // Only reads: an account without a row gets the defaults, and no row is made.
        const GoalRow row = goalRowOf(*call.services.store, call.account().ugid);
        return {{"data", {{"goals", row.goals}, {"source", row.source}}}};
    });
    router.get("/v1/goal/today", Access::Account, [](Call &call) -> json {
        const std::string date = call.request.has_param("date") ? call.request.get_param_value("date") : "";
        if (!dayOf(date)) throw ApiError(400, "Missing or invalid field: date");
        int tz = 0;
        if (call.request.has_param("tz")) {
            static const std::regex number("^-?\\d{1,4}$");
            const std::string text = call.request.get_param_value("tz");
            // At most four digits pass, so stoi can't overflow before the range check.
            if (!std::regex_match(text, number)) throw ApiError(400, "Missing or invalid field: tz");
            tz = std::stoi(text);
            if (tz < -kMaxOffset || tz > kMaxOffset) throw ApiError(400, "Missing or invalid field: tz");
        }
        const std::string account = call.account().ugid;
        Store &store = *call.services.store;
        // One transaction covers the offset and the settling, so the part number is read and
        // written together.
        return store.transaction([&]() -> json {
            ensureRow(store, account);
            // The offset is kept because noteGoalAnswer and settleGoalDay are given none and use
            // this one.
            store.exec("UPDATE goal_accounts SET tz = ? WHERE account_ugid = ?", {std::int64_t(tz), account});
            return json{{"data", dayReply(call.services, account, date, tz)}};
        });
    });
    router.put("/v1/goal", Access::Account, putGoal);
}

}  // namespace qserver
