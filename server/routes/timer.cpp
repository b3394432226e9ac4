// Focus timer paths: the sync of timers, labels and sessions, the session
// history with its clears, the statistics and the label suggestions.
#include <httplib.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ical_feed.h"
#include "router.h"
#include "routes/goal.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

using nlohmann::json;

}  // namespace

namespace timer_routes {

// Two kinds of limit: kMaxTimers and kMaxLabels bound the live records an account may hold, and
// going over them skips the single record. The kMaxBatch values bound one list in one request, and
// going over them refuses the request with 400.
constexpr int kMaxSuggestions = 20;
constexpr int kMaxTimers = 100;
constexpr int kMaxLabels = 60;
constexpr std::size_t kMaxBatchTimers = 100;
constexpr std::size_t kMaxBatchSessions = 500;
constexpr std::size_t kMaxBatchLabels = 60;
// A range is served whole, up to two years and a bit (the reports' month
// tab reads 24 months at once); a longer one is refused.
constexpr int kMaxStatsDays = 800;

// Takes 8 to 50 letters, digits or hyphens. The word "none" is too short to pass, which is what
// lets idParam and clearScope use it for "no label" without clashing with a real id.
bool isId(const std::string &text) {
    static const std::regex pattern("^[A-Za-z0-9-]{8,50}$");
    return std::regex_match(text, pattern);
}

// Checks the shape only, so "2024-13-45" passes. The fixed width with leading zeros is what lets
// the queries and daysBetween compare dates as plain text.
bool isDate(const std::string &text) {
    static const std::regex pattern("^\\d{4}-\\d{2}-\\d{2}$");
    return std::regex_match(text, pattern);
}

ApiError invalid(const std::string &field) {
    return ApiError(400, "Missing or invalid field: " + field);
}

std::string idField(const json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string() || !isId(it->get<std::string>())) throw invalid(key);
    return it->get<std::string>();
}

// Absent and null both mean "no id"; a value that is present but malformed, the empty string
// included, is still refused.
std::optional<std::string> optionalId(const json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!it->is_string() || !isId(it->get<std::string>())) throw invalid(key);
    return it->get<std::string>();
}

// Absent or null gives the fallback, a number sent as a string is refused, and a fraction is cut
// towards zero: 12.9 becomes 12.
std::int64_t intField(const json &object, const char *key, std::int64_t fallback = 0) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return fallback;
    if (!it->is_number()) throw invalid(key);
    return it->is_number_integer() ? it->get<std::int64_t>() : static_cast<std::int64_t>(it->get<double>());
}

std::string textField(const json &object, const char *key, const std::string &fallback) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return fallback;
    // The length is counted in bytes, so a name in a non-Latin script reaches the limit with fewer
    // characters. An empty string is accepted as it is and does not turn into the fallback.
    if (!it->is_string() || it->get<std::string>().size() > kMaxNameLength) throw invalid(key);
    return it->get<std::string>();
}

// Returns a reference, either into body or to the shared empty array, so body has to outlive the
// result. An absent or null list reads as empty, which lets a sync send just the lists it has.
const json &listField(const json &body, const char *key, std::size_t cap) {
    static const json empty = json::array();
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return empty;
    if (!it->is_array() || it->size() > cap) throw invalid(key);
    return *it;
}

// A query parameter: "" when absent.
std::string param(const Call &call, const char *key) {
    return call.request.has_param(key) ? call.request.get_param_value(key) : std::string();
}

std::string dateParam(const Call &call, const char *key) {
    // The range ends are required: an absent parameter arrives as "" and fails the date check.
    const std::string value = param(call, key);
    if (!isDate(value)) throw invalid(key);
    return value;
}

// An empty parameter means no filter. With allowNone the word "none" is passed through for the
// caller to interpret; without it the word fails the id check.
std::optional<std::string> idParam(const Call &call, const char *key, bool allowNone = false) {
    const std::string value = param(call, key);
    if (value.empty()) return std::nullopt;
    if (allowNone && value == "none") return value;
    if (!isId(value)) throw invalid(key);
    return value;
}

// A session is judged by its end, or by its start when it has none.
std::int64_t sessionTime(std::int64_t started, std::int64_t ended) {
    // The deletes in clearScope and in the clear route write this same rule in SQL. The two forms
    // must agree, or a sync could bring back a session that a clear has just removed.
    return ended >= 1 ? ended : started;
}

// The times up to which an account has cleared its sessions: one for the whole history, and one
// for each cleared timer or label. Zero stands for no clear.
struct Marks {
    std::int64_t history = 0;
    // scope ("timer"/"label") → scope id ("" for the unlabelled) → mark
    std::map<std::string, std::map<std::string, std::int64_t>> scopes;

    // One mark at or after the session's time is enough. With a history mark of 500 and a timer
    // mark of 900, a session of that timer at 800 is covered, while one of another, uncleared
    // timer is not. A session whose time is 0 is covered even without any clear, since the missing
    // mark counts as 0.
    bool covers(std::int64_t time, const std::string &timer, const std::optional<std::string> &label) const {
        if (time <= history) return true;
        const auto mark = [&](const std::string &scope, const std::string &id) {
            const auto s = scopes.find(scope);
            if (s == scopes.end()) return std::int64_t(0);
            const auto m = s->second.find(id);
            return m == s->second.end() ? std::int64_t(0) : m->second;
        };
        // A session without a label looks under "", the same key clearScope stores when it clears
        // the unlabelled ones.
        return time <= mark("timer", timer) || time <= mark("label", label.value_or(""));
    }
};

// Gathers both mark tables into one value, so that judging many sessions needs no further queries.
Marks marksOf(Store &store, const std::string &account) {
    Marks marks;
    if (const auto row =
            store.queryOne("SELECT cleared_before_ms FROM focus_history_marks WHERE account_ugid = ?", {account}))
        marks.history = asInt((*row)[0]);
    for (const auto &row : store.query(
             "SELECT scope, scope_ugid, cleared_before_ms FROM focus_scope_marks WHERE account_ugid = ?", {account}))
        marks.scopes[asText(row[0])][asText(row[1])] = asInt(row[2]);
    return marks;
}

json scopeMark(const std::string &scope, const std::string &id, std::int64_t ms) {
    // Inside the server the unlabelled scope has the id ""; in replies it is null.
    return {{"scope", scope}, {"scope_ugid", id.empty() ? json(nullptr) : json(id)}, {"cleared_before_ms", ms}};
}

// A new mark is never older than the one it replaces.
std::int64_t raiseMark(std::int64_t now, std::int64_t previous) {
    // The result is strictly above the previous mark even when the clock has not moved or has gone
    // back: with now 1000 and previous 1500 it gives 1501.
    return std::max(now, previous + 1);
}

// Upserts records keyed by id, last writer by `client_updated_at_ms`; a
// tombstone comes back only with a newer stamp. Gives the ids refused for
// the limit.
struct RecordTable {
    // The table name and idKey are pasted into SQL text, so they must stay constants from the code
    // and not come from a request. The idKey is both the column name and the JSON key. With sorted
    // false, sort_order is neither read from the record nor used for ordering.
    const char *table;
    const char *idKey;
    int limit;
    bool sorted;
};

std::vector<std::string> upsertRecords(Store &store, const std::string &account, const RecordTable &t,
                                       const json &records) {
    std::vector<std::string> refused;
    const std::string idColumn = t.idKey;
    for (const auto &record : records) {
        if (!record.is_object()) throw invalid(t.idKey);
        const std::string id = idField(record, t.idKey);
        const std::int64_t stamp = intField(record, "client_updated_at_ms");
        const auto row = store.queryOne(std::string("SELECT stamp_ms, deleted FROM ") + t.table +
                                            " WHERE account_ugid = ? AND " + idColumn + " = ?",
                                        {account, id});
        const bool live = row && asInt((*row)[1]) == 0;
        // A live record accepts an equal stamp, a deleted one does not. Against a stored stamp of
        // 100, an incoming 100 overwrites a live record, but a tombstone needs at least 101 to
        // come back.
        if (row && (live ? stamp < asInt((*row)[0]) : stamp <= asInt((*row)[0]))) continue;
        // Just new and revived records count against the limit, so an account that is full can
        // still edit what it has. The count is taken afresh for each such record and so includes
        // those added earlier in the same batch.
        if (!live) {
            const auto count = store.queryOne(
                std::string("SELECT COUNT(*) FROM ") + t.table + " WHERE account_ugid = ? AND deleted = 0", {account});
            if (asInt((*count)[0]) >= t.limit) {
                refused.push_back(id);
                continue;
            }
        }
        // An update in place keeps the record's place among equal sort orders.
        store.exec(std::string("INSERT INTO ") + t.table + " (account_ugid, " + idColumn +
                       ", body, sort_order, stamp_ms, deleted) VALUES (?, ?, ?, ?, ?, 0) ON CONFLICT DO UPDATE SET "
                       "body = excluded.body, sort_order = excluded.sort_order, stamp_ms = excluded.stamp_ms, "
                       "deleted = 0",
                   {account, id, record.dump(), t.sorted ? intField(record, "sort_order") : 0, stamp});
    }
    return refused;
}

// Deletes by leaving a tombstone stamped with the server's time, whatever stamp the record had. An
// id the server has not seen gets one too, so that a late upsert with an older stamp does not
// create the record after its deletion.
void deleteRecords(Store &store, const std::string &account, const RecordTable &t, const json &ids,
                   std::int64_t nowMs) {
    const std::string idColumn = t.idKey;
    for (const auto &value : ids) {
        if (!value.is_string() || !isId(value.get<std::string>())) throw invalid(t.idKey);
        const std::string id = value.get<std::string>();
        const auto row = store.queryOne(
            std::string("SELECT body FROM ") + t.table + " WHERE account_ugid = ? AND " + idColumn + " = ?",
            {account, id});
        // The last body stays with the tombstone, because stats still reads the name, emoji and
        // colour of removed timers from it. An unknown id gets a body with nothing but the id.
        const std::string body = row ? asText((*row)[0]) : json{{t.idKey, id}}.dump();
        store.exec(std::string("INSERT INTO ") + t.table + " (account_ugid, " + idColumn +
                       ", body, stamp_ms, deleted) VALUES (?, ?, ?, ?, 1) ON CONFLICT DO UPDATE SET stamp_ms = "
                       "excluded.stamp_ms, deleted = 1",
                   {account, id, body, nowMs});
    }
}

json liveRecords(Store &store, const std::string &account, const RecordTable &t) {
    json out = json::array();
    // The rowid breaks ties between equal sort orders and is the whole order for labels.
    const std::string order = t.sorted ? " ORDER BY sort_order, rowid" : " ORDER BY rowid";
    for (const auto &row : store.query(
             std::string("SELECT body FROM ") + t.table + " WHERE account_ugid = ? AND deleted = 0" + order, {account}))
        out.push_back(json::parse(asText(row[0]), nullptr, false));
    return out;
}

const RecordTable kTimers{"focus_timers", "timer_ugid", kMaxTimers, true};
const RecordTable kLabels{"focus_labels", "label_ugid", kMaxLabels, false};

// One checked session. The plain fields fill the columns that queries filter and sum on; body
// keeps the JSON as it was sent, and that is what the session list returns, so the clamping in
// readSession shows in the statistics but not in the list.
struct SessionIn {
    std::string ugid, timer, kind, phase, localDate;
    std::optional<std::string> label, todo;
    std::int64_t started = 0, ended = 0, elapsed = 0, planned = 0;
    bool completed = false;
    json body;
};

SessionIn readSession(const json &s) {
    if (!s.is_object()) throw invalid("sessions");
    SessionIn in;
    in.ugid = idField(s, "session_ugid");
    in.timer = idField(s, "timer_ugid");
    in.label = optionalId(s, "label_ugid");
    in.todo = optionalId(s, "todo_ugid");
    in.kind = textField(s, "kind", "pomodoro");
    in.phase = textField(s, "phase", "focus");
    in.localDate = textField(s, "local_date", "");
    // This makes local_date required: an absent one has become "" by now and fails here.
    if (!isDate(in.localDate)) throw invalid("local_date");
    in.started = intField(s, "started_at_ms");
    in.ended = intField(s, "ended_at_ms");
    // Keeps both durations between zero and one day, so a single wrong value can't distort the
    // sums without limit. Out-of-range numbers are adjusted, not refused.
    in.elapsed = std::clamp<std::int64_t>(intField(s, "elapsed_seconds"), 0, 86400);
    in.planned = std::clamp<std::int64_t>(intField(s, "planned_seconds"), 0, 86400);
    const auto completed = s.find("completed");
    // Just a JSON true counts; a missing value, 1 or "true" reads as not completed and raises no
    // error.
    in.completed = completed != s.end() && completed->is_boolean() && completed->get<bool>();
    in.body = s;
    return in;
}

// One star for each full minute really spent, not planned: a completed pomodoro of 1500 seconds
// earns 25, one of 59 seconds earns 0. Breaks, stopwatch sessions and sessions without a planned
// time earn nothing.
int starsFor(const SessionIn &s) {
    const bool earns = s.phase == "focus" && s.completed && s.kind != "stopwatch" && s.planned >= 1;
    return earns ? static_cast<int>(s.elapsed / 60) : 0;
}

// Builds the state the client is to take over. The sync calls it after its own writes and inside
// the same transaction, so the lists already contain the result of this request.
json syncReply(Store &store, const std::string &account, std::int64_t nowMs) {
    const Marks marks = marksOf(store, account);
    json scopes = json::array();
    for (const auto &[scope, ids] : marks.scopes)
        for (const auto &[id, ms] : ids) scopes.push_back(scopeMark(scope, id, ms));
    json data = {{"timers", liveRecords(store, account, kTimers)},
                 {"labels", liveRecords(store, account, kLabels)},
                 {"server_now_ms", nowMs},
                 {"session_scope_clears", scopes}};
    // Left out, not sent as 0, when the account has no history clear.
    if (marks.history > 0) data["sessions_cleared_before_ms"] = marks.history;
    return data;
}

json sync(Call &call) {
    const json &body = call.object();
    Store &store = *call.services.store;
    const std::string account = call.account().ugid;
    const json &upserts = listField(body, "upserts", kMaxBatchTimers);
    const json &deletes = listField(body, "deletes", kMaxBatchTimers);
    const json &sessions = listField(body, "sessions", kMaxBatchSessions);
    const json &labels = listField(body, "labels", kMaxBatchLabels);
    const json &labelDeletes = listField(body, "label_deletes", kMaxBatchLabels);
    // All sessions are parsed before the transaction begins, so a malformed one ends the request
    // before anything is written.
    std::vector<SessionIn> incoming;
    for (const auto &s : sessions) incoming.push_back(readSession(s));

    return store.transaction([&] {
        // Read once, so the tombstones of this request and the server_now_ms in the reply carry
        // the same time.
        const std::int64_t nowMs = call.services.nowMs();
        json skipped = json::array();
        // Deletes go before upserts to free places under the limit: an account with 100 timers can
        // delete one and add one in the same request. An id in both lists ends up live only if its
        // stamp is later than nowMs.
        deleteRecords(store, account, kTimers, deletes, nowMs);
        for (const auto &id : upsertRecords(store, account, kTimers, upserts))
            skipped.push_back({{"timer_ugid", id}, {"reason", "limit"}});
        deleteRecords(store, account, kLabels, labelDeletes, nowMs);
        for (const auto &id : upsertRecords(store, account, kLabels, labels))
            skipped.push_back({{"label_ugid", id}, {"reason", "limit"}});

        const Marks marks = marksOf(store, account);
        int accepted = 0, awarded = 0;
        json rounds = json::array();
        for (const SessionIn &s : incoming) {
            // Sessions older than a clear are dropped without a trace in the reply's skipped list,
            // which holds timers and labels refused for the limit. They lower sessions_accepted
            // and earn no stars.
            if (marks.covers(sessionTime(s.started, s.ended), s.timer, s.label)) continue;
            store.exec(
                "INSERT OR IGNORE INTO focus_sessions (account_ugid, session_ugid, timer_ugid, label_ugid, todo_ugid, "
                "kind, phase, started_at_ms, ended_at_ms, elapsed_seconds, planned_seconds, completed, local_date, "
                "body) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {account, s.ugid, s.timer, s.label ? Value(*s.label) : Value(nullptr),
                 s.todo ? Value(*s.todo) : Value(nullptr), s.kind, s.phase, s.started, s.ended, s.elapsed, s.planned,
                 std::int64_t(s.completed), s.localDate, s.body.dump()});
            // No changed row means the session was already stored, so a client that repeats a sync
            // after a lost reply is not awarded the stars twice. The check has to follow the
            // insert directly, before another statement changes the count.
            if (store.changes() == 0) continue;
            ++accepted;
            if (const int stars = starsFor(s); stars > 0) {
                awarded += stars;
                rounds.push_back({{"session_ugid", s.ugid}, {"local_date", s.localDate}, {"stars", stars}});
            }
        }
        // Runs once the inserts are finished and goes over all incoming focus sessions, including
        // those just dropped or already known. Several sessions of one day settle that day several
        // times.
        for (const SessionIn &s : incoming)
            if (s.phase == "focus") settleGoalDay(call.services, account, s.localDate);
        if (awarded > 0)
            store.exec("UPDATE accounts SET stars = stars + ? WHERE ugid = ?", {std::int64_t(awarded), account});

        json data = syncReply(store, account, nowMs);
        data["skipped"] = skipped;
        data["sessions_accepted"] = accepted;
        data["limit_reached"] = !skipped.empty();
        // The stars block is sent just when the request carried sessions. The total is read after
        // the update above, so it already includes the award.
        if (!incoming.empty()) {
            const auto total = store.queryOne("SELECT stars FROM accounts WHERE ugid = ?", {account});
            data["stars"] = {{"awarded", awarded},
                             {"total", total ? asInt((*total)[0]) : 0},
                             {"rounds", rounds},
                             {"goals", json::array()}};
        }
        return json{{"data", data}};
    });
}

// The WHERE clause and parameters of a session query over a range.
struct SessionFilter {
    // The question marks in where and the entries in params go in step: a condition that adds a
    // placeholder must push its value at the same moment, in the same order.
    std::string where = "account_ugid = ?";
    std::vector<Value> params;
};

// Fixes the first three parameters as account, from and to; stats reads positions 1 and 2 back, so
// new conditions may only be added after them.
SessionFilter rangeFilter(const Call &call) {
    SessionFilter f;
    f.params.push_back(call.account().ugid);
    const std::string from = dateParam(call, "from"), to = dateParam(call, "to");
    f.where += " AND local_date >= ? AND local_date <= ?";
    f.params.push_back(from);
    f.params.push_back(to);
    if (const auto label = idParam(call, "label", true)) {
        if (*label == "none") {
            // An SQL comparison with NULL by = is not true for any row, so the unlabelled case
            // needs IS NULL, and it adds no parameter.
            f.where += " AND label_ugid IS NULL";
        } else {
            f.where += " AND label_ugid = ?";
            f.params.push_back(*label);
        }
    }
    if (const auto timer = idParam(call, "timer")) {
        f.where += " AND timer_ugid = ?";
        f.params.push_back(*timer);
    }
    return f;
}

json sessionsList(Call &call) {
    SessionFilter f = rangeFilter(call);
    const std::string phase = param(call, "phase");
    if (!phase.empty()) {
        if (phase != "focus" && phase != "short_break" && phase != "long_break") throw invalid("phase");
        f.where += " AND phase = ?";
        f.params.push_back(phase);
    }
    std::int64_t limit = 100;
    if (const std::string text = param(call, "limit"); !text.empty()) {
        // At most nine digits are let through, so stoll can't overflow. Numbers outside the range
        // are then pulled in: "-5" and "0" give 1, "1000" gives 500, while "abc" is refused.
        if (!std::regex_match(text, std::regex("^-?\\d{1,9}$"))) throw invalid("limit");
        limit = std::clamp<std::int64_t>(std::stoll(text), 1, 500);
    }
    // Pushed last because LIMIT holds the last placeholder of the query.
    f.params.push_back(limit);
    json list = json::array();
    for (const auto &row : call.services.store->query(
             "SELECT body FROM focus_sessions WHERE " + f.where + " ORDER BY started_at_ms DESC, rowid DESC LIMIT ?",
             f.params))
        list.push_back(json::parse(asText(row[0]), nullptr, false));
    return {{"data", {{"sessions", list}}}};
}

// Day keys from `from` to `to`, at most kMaxStatsDays.
std::vector<std::string> daysBetween(const std::string &from, const std::string &to) {
    // Both ends are included, and a from later than to gives an empty list. The strings are cut at
    // fixed positions, so the arguments must already have the YYYY-MM-DD shape.
    std::vector<std::string> days;
    std::tm tm{};
    tm.tm_year = std::stoi(from.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(from.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(from.substr(8, 2));
    // Noon in UTC keeps the time well inside the day.
    tm.tm_hour = 12;
    for (int i = 0; i < kMaxStatsDays; ++i) {
        // Works on a copy, since timegm rewrites its argument. It also carries days past the end
        // of a month: 2024-02-28 plus 2 is day 30 of February, which becomes 2024-03-01.
        std::tm day = tm;
        day.tm_mday += i;
        const std::time_t t = timegm(&day);
        std::tm out{};
        gmtime_r(&t, &out);
        char text[11];
        std::strftime(text, sizeof text, "%Y-%m-%d", &out);
        // Comparing text works here because both sides are zero-padded.
        if (std::string(text) > to) break;
        days.emplace_back(text);
    }
    return days;
}

json stats(Call &call) {
    const SessionFilter f = rangeFilter(call);
    const auto from = ical::epochDay(asText(f.params[1])), to = ical::epochDay(asText(f.params[2]));
    if (!from || !to) throw invalid(!from ? "from" : "to");
    // The difference is one less than the number of days: 799 apart means 800 days and passes, 800
    // apart is refused. Without this check daysBetween would stop at its own cap, and the day list
    // would end before the totals do.
    if (*to - *from >= kMaxStatsDays) throw invalid("to");
    Store &store = *call.services.store;
    const std::string account = call.account().ugid;
    // Added to each query below so that breaks don't count as focus time. It holds no placeholder,
    // so f.params fits unchanged.
    const std::string focus = " AND phase = 'focus'";
    const std::string completedPomodoro = "SUM(CASE WHEN kind = 'pomodoro' AND completed = 1 THEN 1 ELSE 0 END)";

    // A sum over no rows is NULL in SQL, hence the COALESCE for an empty range. The grouped
    // queries below need none, since a group has at least one row.
    const auto totals = store.queryOne("SELECT COALESCE(SUM(elapsed_seconds), 0), COUNT(*), COALESCE(" +
                                           completedPomodoro + ", 0) FROM focus_sessions WHERE " + f.where + focus,
                                       f.params);
    std::map<std::string, json> byDay;
    for (const auto &row : store.query("SELECT local_date, SUM(elapsed_seconds), COUNT(*), " + completedPomodoro +
                                           " FROM focus_sessions WHERE " + f.where + focus + " GROUP BY local_date",
                                       f.params))
        byDay[asText(row[0])] = {{"date", asText(row[0])},
                                 {"focus_seconds", asInt(row[1])},
                                 {"sessions", asInt(row[2])},
                                 {"completed", asInt(row[3])}};
    json days = json::array();
    // The query returns just days with sessions; this loop fills the gaps with zeros, so the list
    // has one entry for each day of the range.
    for (const auto &day : daysBetween(asText(f.params[1]), asText(f.params[2]))) {
        const auto it = byDay.find(day);
        days.push_back(it != byDay.end()
                           ? it->second
                           : json{{"date", day}, {"focus_seconds", 0}, {"sessions", 0}, {"completed", 0}});
    }

    // Reads a record's stored body, tombstones included, and notes the deletion in an extra
    // "__deleted" key. Table and column names are pasted into the SQL, so callers pass literals.
    auto bodyOf = [&](const char *table, const char *idColumn, const std::string &id) -> std::optional<json> {
        const auto row = store.queryOne(
            std::string("SELECT body, deleted FROM ") + table + " WHERE account_ugid = ? AND " + idColumn + " = ?",
            {account, id});
        if (!row) return std::nullopt;
        json body = json::parse(asText((*row)[0]), nullptr, false);
        body["__deleted"] = asInt((*row)[1]) != 0;
        return body;
    };
    // Gives null, not an error, when the record is unknown or the value is missing or not a
    // string.
    auto textOr = [](const std::optional<json> &body, const char *key) -> json {
        if (!body || !body->contains(key) || !(*body)[key].is_string()) return nullptr;
        return (*body)[key];
    };

    json byTimer = json::array();
    for (const auto &row : store.query("SELECT timer_ugid, SUM(elapsed_seconds) AS s, COUNT(*) FROM focus_sessions "
                                       "WHERE " +
                                           f.where + focus + " GROUP BY timer_ugid ORDER BY s DESC",
                                       f.params)) {
        // A session may name a timer that was not synced, as the sync doesn't check for it. Such a
        // timer appears with null names and counts as removed, like a deleted one.
        const auto body = bodyOf("focus_timers", "timer_ugid", asText(row[0]));
        byTimer.push_back({{"timer_ugid", asText(row[0])},
                           {"name", textOr(body, "name")},
                           {"emoji", textOr(body, "emoji")},
                           {"color", textOr(body, "color")},
                           {"focus_seconds", asInt(row[1])},
                           {"sessions", asInt(row[2])},
                           {"is_removed", !body || (*body)["__deleted"].get<bool>()}});
    }
    json byLabel = json::array();
    for (const auto &row : store.query("SELECT label_ugid, SUM(elapsed_seconds) AS s, COUNT(*) FROM focus_sessions "
                                       "WHERE " +
                                           f.where + focus + " GROUP BY label_ugid ORDER BY s DESC",
                                       f.params)) {
        // GROUP BY puts all sessions without a label into one group, which is reported with a null
        // id and null names.
        const bool none = isNull(row[0]);
        const auto body = none ? std::nullopt : bodyOf("focus_labels", "label_ugid", asText(row[0]));
        byLabel.push_back({{"label_ugid", none ? json(nullptr) : json(asText(row[0]))},
                           {"name", textOr(body, "name")},
                           {"color", textOr(body, "color")},
                           {"emoji", textOr(body, "emoji")},
                           {"focus_seconds", asInt(row[1])},
                           {"sessions", asInt(row[2])}});
    }
    json byTodo = json::array();
    for (const auto &row : store.query("SELECT todo_ugid, SUM(elapsed_seconds) AS s, COUNT(*), MAX(label_ugid) FROM "
                                       "focus_sessions WHERE " +
                                           f.where + focus +
                                           " AND todo_ugid IS NOT NULL GROUP BY todo_ugid ORDER BY s "
                                           "DESC",
                                       f.params)) {
        // Title and done flag come from the account's todo; a deleted one
        // keeps its last body, so its time still shows under its title.
        const auto body = bodyOf("todos", "todo_ugid", asText(row[0]));
        const bool done = body && body->contains("is_completed") && (*body)["is_completed"].is_boolean() &&
                          (*body)["is_completed"].get<bool>();
        byTodo.push_back({{"todo_ugid", asText(row[0])},
                          {"title", textOr(body, "title")},
                          {"label_ugid", isNull(row[3]) ? json(nullptr) : json(asText(row[3]))},
                          {"is_completed", done},
                          {"focus_seconds", asInt(row[1])},
                          {"sessions", asInt(row[2])}});
    }

    return {{"data",
             {{"from", asText(f.params[1])},
              {"to", asText(f.params[2])},
              {"totals",
               {{"focus_seconds", asInt((*totals)[0])},
                {"focus_sessions", asInt((*totals)[1])},
                {"completed_pomodoros", asInt((*totals)[2])}}},
              {"days", days},
              {"by_timer", byTimer},
              {"by_label", byLabel},
              {"by_todo", byTodo}}}};
}

// Removes the sessions of one timer or one label and stores a mark, so that a later sync from a
// device still holding them does not bring them back. If the body names both, the timer is used.
json clearScope(Call &call) {
    const json &body = call.object();
    Store &store = *call.services.store;
    const std::string account = call.account().ugid;
    std::string scope, id, where;
    std::vector<Value> params{account};
    if (body.contains("timer_ugid") && !body["timer_ugid"].is_null()) {
        scope = "timer";
        id = idField(body, "timer_ugid");
        where = "timer_ugid = ?";
        params.push_back(id);
    } else {
        const auto it = body.find("label_ugid");
        // The unlabelled sessions have to be asked for by the word "none"; an absent or null label
        // is refused, so a forgotten field does not clear them.
        if (it == body.end() || !it->is_string()) throw invalid("label_ugid");
        scope = "label";
        if (it->get<std::string>() == "none") {
            where = "label_ugid IS NULL";
        } else {
            id = idField(body, "label_ugid");
            where = "label_ugid = ?";
            params.push_back(id);
        }
    }
    return store.transaction([&] {
        const auto previous = store.queryOne(
            "SELECT cleared_before_ms FROM focus_scope_marks WHERE account_ugid = ? AND scope = ? AND scope_ugid = ?",
            {account, scope, id});
        const std::int64_t mark = raiseMark(call.services.nowMs(), previous ? asInt((*previous)[0]) : 0);
        // The mark fills the last placeholder, after the account and, unless the label is "none",
        // the id.
        params.push_back(mark);
        store.exec("DELETE FROM focus_sessions WHERE account_ugid = ? AND " + where +
                       " AND (CASE WHEN ended_at_ms >= 1 THEN ended_at_ms ELSE started_at_ms END) <= ?",
                   params);
        // Taken before the next statement, which would replace the count.
        const std::int64_t deleted = store.changes();
        store.exec(
            "INSERT OR REPLACE INTO focus_scope_marks (account_ugid, scope, scope_ugid, cleared_before_ms) "
            "VALUES (?, ?, ?, ?)",
            {account, scope, id, mark});
        json data = scopeMark(scope, id, mark);
        data["deleted"] = deleted;
        return json{{"data", data}};
    });
}

}  // namespace timer_routes

void addTimerRoutes(Router &router) {
    router.post("/v1/timer/sync", Access::Account, timer_routes::sync);
    router.get("/v1/timer/sessions", Access::Account, timer_routes::sessionsList);
    router.get("/v1/timer/stats", Access::Account, timer_routes::stats);
    router.get("/v1/timer/todo-totals", Access::Account, [](Call &call) -> json {
        json totals = json::array();
        for (const auto &row : call.services.store->query(
                 "SELECT todo_ugid, SUM(elapsed_seconds) FROM focus_sessions WHERE account_ugid = ? AND phase = "
                 "'focus' AND todo_ugid IS NOT NULL GROUP BY todo_ugid ORDER BY todo_ugid",
                 {call.account().ugid}))
            totals.push_back({{"todo_ugid", asText(row[0])}, {"focus_seconds", asInt(row[1])}});
        return {{"data", {{"totals", totals}}}};
    });
    router.post("/v1/timer/sessions/delete", Access::Account, [](Call &call) -> json {
        const json &ids = timer_routes::listField(call.object(), "session_ugids", timer_routes::kMaxBatchSessions);
        Store &store = *call.services.store;
        return store.transaction([&] {
            std::int64_t deleted = 0;
            for (const auto &id : ids) {
                if (!id.is_string() || !timer_routes::isId(id.get<std::string>()))
                    throw timer_routes::invalid("session_ugids");
                store.exec("DELETE FROM focus_sessions WHERE account_ugid = ? AND session_ugid = ?",
                           {call.account().ugid, id.get<std::string>()});
                // Adds up the rows really removed, so an unknown id adds nothing and a repeated
                // one counts once.
                deleted += store.changes();
            }
            return json{{"data", {{"deleted", deleted}}}};
        });
    });
    // Clears the whole history up to the new mark. Sessions later than the mark stay, and the
    // account's stars are not touched here.
    router.post("/v1/timer/sessions/clear", Access::Account, [](Call &call) -> json {
        Store &store = *call.services.store;
        const std::string account = call.account().ugid;
        return store.transaction([&] {
            const std::int64_t mark =
                timer_routes::raiseMark(call.services.nowMs(), timer_routes::marksOf(store, account).history);
            store.exec(
                "DELETE FROM focus_sessions WHERE account_ugid = ? AND (CASE WHEN ended_at_ms >= 1 THEN "
                "ended_at_ms ELSE started_at_ms END) <= ?",
                {account, mark});
            store.exec("INSERT OR REPLACE INTO focus_history_marks (account_ugid, cleared_before_ms) VALUES (?, ?)",
                       {account, mark});
            return json{{"data", {{"sessions_cleared_before_ms", mark}}}};
        });
    });
    router.post("/v1/timer/sessions/clear-scope", Access::Account, timer_routes::clearScope);

    // Names the user might want as labels: the titles of their decks, each
    // once, newest deck first.
    router.get("/v1/timer/label-suggestions", Access::Account, [](Call &call) -> json {
        json suggestions = json::array();
        std::set<std::string> seen;
        const auto rows = call.services.store->query(
            "SELECT box_title FROM decks WHERE account_ugid = ? AND archived = 0 ORDER BY id DESC",
            {call.account().ugid});
        for (const auto &row : rows) {
            const std::string name = asText(row[0]);
            // insert reports false for a title already seen, so of several decks with the same
            // title the newest gives the entry. Empty titles are passed over.
            if (name.empty() || !seen.insert(name).second) continue;
            suggestions.push_back({{"name", name}, {"source", "deck"}});
            // The cap is applied here and not in the query, because it counts distinct names: 30
            // decks sharing one title take up a single place.
            if (int(suggestions.size()) >= timer_routes::kMaxSuggestions) break;
        }
        return {{"data", {{"suggestions", suggestions}}}};
    });
}

}  // namespace qserver
