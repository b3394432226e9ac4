// The weekly review: each week's notes, figures counted from the account's
// own sessions and todos, the decision for the next week, the history, and
// the coach and week-plan answers with their monthly quotas. The answers are
// made from what was sent and stored, never by a model.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "ical_feed.h"
#include "router.h"
#include "routes/routes.h"
#include "routes/todo_rows.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace review_routes {

using nlohmann::json;

// Applies to each list on its own: ten positives and ten negatives are accepted together.
constexpr std::size_t kMaxLines = 10;
// Counted in UTF-16 units, not bytes or characters: an accented letter such as é counts one, an
// emoji outside the basic plane counts two.
constexpr std::size_t kMaxLineLength = 300;
constexpr std::size_t kMaxText = 2000;
// Per kind and calendar month: coach answers and week plans are counted apart, so an account can
// have five of each.
constexpr std::int64_t kMonthlyAnswers = 5;

// Returns the error and doesn't throw it, so each caller writes "throw invalid(...)" and the
// compiler can see that the path ends there.
ApiError invalid(const std::string &field) {
    return ApiError(400, "Missing or invalid field: " + field);
}

// Gives the day back unchanged once ical::epochDay can read it. Days that went through here may be
// passed to addDays.
std::string dayParam(const std::string &value, const char *name) {
    if (!ical::epochDay(value)) throw invalid(name);
    return value;
}

// Goes through a day number, so month and year ends need no special care: 29 January plus 6 is 4
// February. The optional is dereferenced unchecked, so the day must have passed dayParam; n may be
// negative, as for the previous week.
std::string addDays(const std::string &day, std::int64_t n) {
    return ical::dayKeyOf(*ical::epochDay(day) + n);
}

// A missing key, a value that isn't text and a day that can't be read all give the same 400, which
// names the key.
std::string bodyDay(const json &body, const char *key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string()) throw invalid(key);
    return dayParam(it->get<std::string>(), key);
}

// Optional `today`: checked when sent.
void optionalDay(const json &body, const char *key) {
    // An explicit null counts as not sent. The day itself isn't kept; the call is made for the
    // error it throws.
    if (const auto it = body.find(key); it != body.end() && !it->is_null()) bodyDay(body, key);
}

// Absent or null means no lines. One line too long or not text refuses the whole list. Lines come
// back as sent, with blank ones and outer spaces still in them, so code that counts or shows them
// has to trim first.
json linesOf(const json &body, const char *key) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return json::array();
    if (!it->is_array() || it->size() > kMaxLines) throw invalid(key);
    for (const auto &line : *it)
        if (!line.is_string() || todo_rows::utf16Length(line.get<std::string>()) > kMaxLineLength) throw invalid(key);
    return *it;
}

// Accepts 1 to 16 ASCII letters, digits, hyphens and underscores in the usual locale: "pt-BR"
// passes, "en US" doesn't. The case is kept, so "EN" and "en" are different languages to the
// comparison in feedback.
std::string langOf(const json &body) {
    const auto it = body.find("lang");
    if (it == body.end() || !it->is_string() || it->get<std::string>().empty() || it->get<std::string>().size() > 16)
        throw invalid("lang");
    for (const char c : it->get<std::string>())
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') throw invalid("lang");
    return it->get<std::string>();
}

// Whole seconds, with the rest cut off: 1500 gives 1970-01-01T00:00:01Z. gmtime_r fills a local
// struct, so parallel requests don't share a buffer.
std::string isoUtc(std::int64_t ms) {
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm out{};
    gmtime_r(&t, &out);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &out);
    return text;
}

// The calendar month (UTC) holding `ms`: its first and the next month's first
// instant, in milliseconds.
std::pair<std::int64_t, std::int64_t> monthOf(std::int64_t ms) {
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm day{};
    gmtime_r(&t, &day);
    // Starts zeroed, so with the day set to 1 it stands for midnight on the first of the month.
    std::tm first{};
    first.tm_year = day.tm_year;
    first.tm_mon = day.tm_mon;
    first.tm_mday = 1;
    std::tm next = first;
    // December gives month 12, which timegm turns into January of the next year, so the year end
    // needs no case of its own.
    next.tm_mon += 1;
    return {std::int64_t(timegm(&first)) * 1000, std::int64_t(timegm(&next)) * 1000};
}

// Answers used in the current month, and the first instant of the next month, when the count
// starts again.
struct Usage {
    std::int64_t used = 0;
    std::string resetsAt;
};

Usage usageOf(Store &store, const std::string &account, const char *kind, std::int64_t nowMs) {
    const auto [from, to] = monthOf(nowMs);
    // One row in review_usage stands for one answer given. The range is half open, so an answer at
    // exactly midnight on the first counts in the new month alone. COUNT yields a row even when
    // nothing matches, which is why the result is dereferenced unchecked.
    const auto row = store.queryOne(
        "SELECT COUNT(*) FROM review_usage WHERE account_ugid = ? AND kind = ? AND at_ms >= ? AND at_ms < ?",
        {account, std::string(kind), from, to});
    return {asInt((*row)[0]), isoUtc(to)};
}

// Same figures as planUsage, but the app reads the rest here as "remaining" and there as "left";
// the two can't be swapped. The rest is held at 0 if more rows than the limit exist.
json coachUsage(const Usage &u) {
    return {{"limit", kMonthlyAnswers},
            {"used", u.used},
            {"remaining", std::max<std::int64_t>(0, kMonthlyAnswers - u.used)},
            {"resets_at", u.resetsAt}};
}

json planUsage(const Usage &u) {
    return {{"used", u.used},
            {"limit", kMonthlyAnswers},
            {"left", std::max<std::int64_t>(0, kMonthlyAnswers - u.used)},
            {"resets_at", u.resetsAt}};
}

// One answer at a time per account and kind; a second one while the first is
// held is refused as busy.
class Working {
public:
    // Tries to put the key into the shared set. The address of the services is part of the key, so
    // separate instances in one process don't block each other. Callers must ask held()
    // afterwards, as a refused object is constructed all the same.
    Working(const Services &services, std::string account, std::string kind)
        : _key{&services, std::move(account), std::move(kind)} {
        std::lock_guard lock(mutex());
        // insert reports false in second when the key was already there, meaning another request
        // is at work.
        _held = keys().insert(_key).second;
    }
    ~Working() {
        // A refused object must not erase the key: it belongs to the request still working, and
        // removing it would let a third one in.
        if (!_held) return;
        std::lock_guard lock(mutex());
        keys().erase(_key);
    }
    bool held() const { return _held; }

private:
    using Key = std::tuple<const Services *, std::string, std::string>;
    // The mutex and the set are function statics: created on first use, which C++ makes
    // thread-safe, and shared by all requests of the process. The set may be touched only with the
    // mutex locked.
    static std::mutex &mutex() {
        static std::mutex m;
        return m;
    }
    static std::set<Key> &keys() {
        static std::set<Key> keys;
        return keys;
    }
    Key _key;
    bool _held = false;
};

// Called while Working is held but before the transaction opens, so a long wait keeps a second
// answer out without keeping a transaction open.
void holdAnswer(const Services &services) {
    if (services.options.reviewAiDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(services.options.reviewAiDelayMs));
    if (services.options.reviewAiHold) services.options.reviewAiHold();
}

// No row, a NULL text and an empty text all count as no decision. A row without text is normal:
// saveDecision creates one when just the hidden flag is sent.
std::optional<std::string> decisionText(Store &store, const std::string &account, const std::string &start) {
    const auto row =
        store.queryOne("SELECT text FROM week_decisions WHERE account_ugid = ? AND week_start = ?", {account, start});
    if (!row || isNull((*row)[0]) || asText((*row)[0]).empty()) return std::nullopt;
    return asText((*row)[0]);
}

// Follows decisionText in what counts as a decision, and adds the hidden flag. A hidden decision
// is still returned; the flag tells the app about it.
json decisionOf(Store &store, const std::string &account, const std::string &start) {
    const auto row = store.queryOne("SELECT text, hidden FROM week_decisions WHERE account_ugid = ? AND week_start = ?",
                                    {account, start});
    if (!row || isNull((*row)[0]) || asText((*row)[0]).empty()) return nullptr;
    return {{"week_start", start}, {"text", asText((*row)[0])}, {"hidden", asInt((*row)[1]) != 0}};
}

// The stored review of a week, as the app reads it.
json weekOf(Store &store, const std::string &account, const std::string &start) {
    // These defaults are the full answer for a week nobody has written about. Reading creates no
    // row.
    json week = {{"week_start", start},        {"week_end", addDays(start, 6)}, {"positives", json::array()},
                 {"negatives", json::array()}, {"feedback", nullptr},           {"feedback_lang", nullptr},
                 {"feedback_at", nullptr}};
    if (const auto row = store.queryOne("SELECT positives, negatives, feedback, feedback_lang, feedback_at_ms FROM "
                                        "week_reviews WHERE account_ugid = ? AND week_start = ?",
                                        {account, start})) {
        week["positives"] = json::parse(asText((*row)[0]), nullptr, false);
        week["negatives"] = json::parse(asText((*row)[1]), nullptr, false);
        // Feedback, its language and its time are written together, so they are also filled
        // together or all stay null.
        if (!isNull((*row)[2])) {
            week["feedback"] = json::parse(asText((*row)[2]), nullptr, false);
            week["feedback_lang"] = asText((*row)[3]);
            week["feedback_at"] = isoUtc(asInt((*row)[4]));
        }
    }
    // The decision lives in a table of its own and can exist for a week without a review row, so
    // it is looked up whether or not one was found.
    const auto decision = decisionText(store, account, start);
    week["decision"] = decision ? json(*decision) : json(nullptr);
    return week;
}

// The SQL expression gives 1 or 0. A week without a row has no feedback either.
bool hasFeedback(Store &store, const std::string &account, const std::string &start) {
    const auto row = store.queryOne(
        "SELECT feedback IS NOT NULL FROM week_reviews WHERE account_ugid = ? AND week_start = ?", {account, start});
    return row && asInt((*row)[0]) != 0;
}

// Empty when the week has no answer yet. Feedback compares the result with the language asked for,
// so an answer in another language doesn't block a new one.
std::optional<std::string> feedbackLang(Store &store, const std::string &account, const std::string &start) {
    const auto row = store.queryOne(
        "SELECT feedback_lang FROM week_reviews WHERE account_ugid = ? AND week_start = ? AND feedback IS NOT NULL",
        {account, start});
    if (!row) return std::nullopt;
    return asText((*row)[0]);
}

// Broken JSON, or JSON that isn't an object, becomes an empty object. The readers below then find
// no members and fall back to their defaults, and one bad row doesn't fail the whole review.
json parsedBody(const Value &value) {
    json body = json::parse(asText(value), nullptr, false);
    return body.is_object() ? body : json::object();
}

// Missing and wrongly typed members both give an empty text, which callers take as not set.
std::string textMember(const json &body, const char *key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Just a JSON true counts; 1 and "true" are read as false.
bool flag(const json &body, const char *key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_boolean() && it->get<bool>();
}

// An empty due means no day and an empty label no label. skipped is set only together with
// completed.
struct Todo {
    std::string id, title, due, label;
    bool completed = false, skipped = false;
};

std::vector<Todo> liveTodos(Store &store, const std::string &account) {
    std::vector<Todo> out;
    for (const auto &row : store.query(
             "SELECT todo_ugid, body FROM todos WHERE account_ugid = ? AND deleted = 0 ORDER BY sort_order, rowid",
             {account})) {
        const json body = parsedBody(row[1]);
        Todo t;
        t.id = asText(row[0]);
        t.title = textMember(body, "title");
        t.due = textMember(body, "due_date");
        t.label = textMember(body, "label_ugid");
        t.completed = flag(body, "is_completed");
        t.skipped = t.completed && flag(body, "is_skipped");
        out.push_back(std::move(t));
    }
    return out;
}

struct Focus {
    std::int64_t seconds = 0, sessions = 0, pomodoros = 0;
};

// Focus of the days [from, to], as the timer statistics count it: focus
// phases only; deleted sessions are gone from the table.
Focus focusOf(Store &store, const std::string &account, const std::string &from, const std::string &to) {
    // SUM over no rows is NULL, hence the COALESCE. Sessions counts every focus session, finished
    // or not, while pomodoros needs the kind and completed = 1.
    const auto row = store.queryOne(
        "SELECT COALESCE(SUM(elapsed_seconds), 0), COUNT(*), COALESCE(SUM(CASE WHEN kind = 'pomodoro' AND completed = "
        "1 THEN 1 ELSE 0 END), 0) FROM focus_sessions WHERE account_ugid = ? AND phase = 'focus' AND local_date >= ? "
        "AND local_date <= ?",
        {account, from, to});
    return {asInt((*row)[0]), asInt((*row)[1]), asInt((*row)[2])};
}

json tasksOf(const std::vector<Todo> &todos, const std::string &start, const std::string &today) {
    const std::string end = addDays(start, 6);
    std::int64_t planned = 0, done = 0, skipped = 0, open = 0, left = 0;
    for (const Todo &t : todos) {
        if (t.due.empty() || t.due < start || t.due > end) continue;
        ++planned;
        if (t.skipped)
            ++skipped;
        else if (t.completed)
            ++done;
        else {
            ++open;
            if (t.due < today) ++left;
        }
    }
    return {{"planned", planned}, {"done", done}, {"skipped", skipped}, {"open", open}, {"left", left}};
}

// An unknown label gives an empty object, so its name and color end up null while its focus time
// is still counted.
json labelBody(Store &store, const std::string &account, const std::string &label) {
    const auto row =
        store.queryOne("SELECT body FROM focus_labels WHERE account_ugid = ? AND label_ugid = ?", {account, label});
    return row ? parsedBody((*row)[0]) : json::object();
}

json textOrNull(const json &body, const char *key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? *it : json(nullptr);
}

json statsOf(Store &store, const std::string &account, const std::string &start, const std::string &today) {
    const std::string end = addDays(start, 6);
    const Focus total = focusOf(store, account, start, end);
    // Holds just the days with sessions; the loop below fills the others with 0 so that seven days
    // are always sent.
    std::map<std::string, std::int64_t> perDay;
    for (const auto &row : store.query("SELECT local_date, SUM(elapsed_seconds) FROM focus_sessions WHERE "
                                       "account_ugid = ? AND phase = 'focus' AND local_date >= ? AND local_date <= ? "
                                       "GROUP BY local_date",
                                       {account, start, end}))
        perDay[asText(row[0])] = asInt(row[1]);
    json days = json::array();
    json bestDay = nullptr;
    std::int64_t best = 0;
    for (int i = 0; i < 7; ++i) {
        const std::string day = addDays(start, i);
        const std::int64_t seconds = perDay.count(day) ? perDay[day] : 0;
        days.push_back({{"date", day}, {"focus_seconds", seconds}});
        // The strict comparison gives a tie to the earlier day and leaves best_day null when there
        // was no focus: for 0, 3600, 3600 the second day wins.
        if (seconds > best) {
            best = seconds;
            bestDay = day;
        }
    }

    const std::vector<Todo> todos = liveTodos(store, account);
    // Focus per label, then the week's tasks of each label.
    std::map<std::string, json> labels;  // "" for the unlabelled
    std::vector<std::string> order;
    for (const auto &row : store.query("SELECT COALESCE(label_ugid, ''), SUM(elapsed_seconds) AS s FROM focus_sessions "
                                       "WHERE account_ugid = ? AND phase = 'focus' AND local_date >= ? AND "
                                       "local_date <= ? GROUP BY COALESCE(label_ugid, '') ORDER BY s DESC",
                                       {account, start, end})) {
        const std::string id = asText(row[0]);
        // The empty id gathers sessions with a NULL or empty label; it is sent with a null
        // label_ugid.
        const json body = id.empty() ? json::object() : labelBody(store, account, id);
        labels[id] = {{"label_ugid", id.empty() ? json(nullptr) : json(id)},
                      {"name", textOrNull(body, "name")},
                      {"color", textOrNull(body, "color")},
                      {"focus_seconds", asInt(row[1])},
                      {"tasks_done", 0},
                      {"tasks_planned", 0}};
        order.push_back(id);
    }
    for (const Todo &t : todos) {
        if (t.label.empty() || t.due.empty() || t.due < start || t.due > end) continue;
        if (!labels.count(t.label)) {
            const json body = labelBody(store, account, t.label);
            labels[t.label] = {{"label_ugid", t.label},
                               {"name", textOrNull(body, "name")},
                               {"color", textOrNull(body, "color")},
                               {"focus_seconds", 0},
                               {"tasks_done", 0},
                               {"tasks_planned", 0}};
            order.push_back(t.label);
        }
        json &row = labels[t.label];
        row["tasks_planned"] = row["tasks_planned"].get<std::int64_t>() + 1;
        // A skipped task counts as planned but not as done.
        if (t.completed && !t.skipped) row["tasks_done"] = row["tasks_done"].get<std::int64_t>() + 1;
    }
    json byLabel = json::array();
    for (const auto &id : order) byLabel.push_back(labels[id]);

    json byTimer = json::array();
    json goals = json::array();
    // Deleted timers are left out of both lists, though their sessions still count in the week's
    // total. The seconds per timer can therefore add up to less than focus_seconds.
    for (const auto &row :
         store.query("SELECT timer_ugid, body FROM focus_timers WHERE account_ugid = ? AND deleted = 0 ORDER BY "
                     "sort_order, rowid",
                     {account})) {
        const std::string timer = asText(row[0]);
        const json body = parsedBody(row[1]);
        std::map<std::string, std::int64_t> timerDays;
        std::int64_t week = 0;
        for (const auto &d : store.query("SELECT local_date, SUM(elapsed_seconds) FROM focus_sessions WHERE "
                                         "account_ugid = ? AND timer_ugid = ? AND phase = 'focus' AND local_date >= ? "
                                         "AND local_date <= ? GROUP BY local_date",
                                         {account, timer, start, end})) {
            timerDays[asText(d[0])] = asInt(d[1]);
            week += asInt(d[1]);
        }
        // A timer without focus this week is not listed, but its goal still is, since the goal
        // part below runs either way.
        if (week > 0)
            byTimer.push_back({{"timer_ugid", timer},
                               {"name", textOrNull(body, "name")},
                               {"emoji", textOrNull(body, "emoji")},
                               {"color", textOrNull(body, "color")},
                               {"focus_seconds", week}});
        const auto goal = body.find("goal_seconds");
        const std::string period = textMember(body, "goal_period");
        // A goal needs a whole number of at least 1 and a known period; anything else means the
        // timer has no goal to report.
        if (goal == body.end() || !goal->is_number_integer() || goal->get<std::int64_t>() < 1) continue;
        if (period != "day" && period != "week" && period != "month") continue;
        const std::int64_t target = goal->get<std::int64_t>();
        // Both results start as null and the period fills one of them. A monthly goal leaves both
        // null, because one week's seconds can't settle it; the app still gets week_seconds.
        json entry = {{"timer_ugid", timer},  {"name", textOrNull(body, "name")},
                      {"period", period},     {"goal_seconds", target},
                      {"week_seconds", week}, {"days_met", nullptr},
                      {"reached", nullptr}};
        if (period == "day") {
            std::int64_t met = 0;
            // With a goal of 3600 and days of 4000, 3600 and 1200 seconds, days_met is 2. Days
            // without sessions aren't in the map and couldn't meet a target of 1 or more.
            for (const auto &[day, seconds] : timerDays)
                if (seconds >= target) ++met;
            entry["days_met"] = met;
        } else if (period == "week") {
            entry["reached"] = week >= target;
        }
        goals.push_back(entry);
    }

    return {{"week_start", start},
            {"week_end", end},
            {"focus_seconds", total.seconds},
            {"sessions", total.sessions},
            {"pomodoros", total.pomodoros},
            {"days", days},
            {"best_day", bestDay},
            {"by_label", byLabel},
            {"by_timer", byTimer},
            {"tasks", tasksOf(todos, start, today)},
            {"goals", goals}};
}

// The short form of statsOf, used for the week before the one shown. It spares the queries per
// day, label and timer.
json headlineOf(Store &store, const std::string &account, const std::string &start, const std::string &today) {
    const Focus focus = focusOf(store, account, start, addDays(start, 6));
    const json tasks = tasksOf(liveTodos(store, account), start, today);
    return {{"week_start", start},
            {"focus_seconds", focus.seconds},
            {"sessions", focus.sessions},
            {"tasks", {{"planned", tasks["planned"]}, {"done", tasks["done"]}}}};
}

// The reset time is sent in any case. The full usage goes under the name the route's app code
// reads, "ai" or "usage", unless reviewBareLimit leaves it out.
ApiError limited(const Services &services, const char *member, json usage, const std::string &resetsAt) {
    json data = {{"resets_at", resetsAt}};
    if (!services.options.reviewBareLimit) data[member] = std::move(usage);
    return ApiError(429, "You have used this month's answers", std::move(data));
}

void storeLines(Store &store, const std::string &account, const std::string &start, const json &positives,
                const json &negatives) {
    // On an existing week this replaces the two lists and leaves the feedback columns alone. It
    // also makes sure the row exists, which the UPDATE in feedback needs.
    store.exec(
        "INSERT INTO week_reviews (account_ugid, week_start, positives, negatives) VALUES (?, ?, ?, ?) ON "
        "CONFLICT (account_ugid, week_start) DO UPDATE SET positives = excluded.positives, negatives = "
        "excluded.negatives",
        {account, start, positives.dump(), negatives.dump()});
}

// A text of nothing but spaces, tabs and line ends gives an empty text, which callers use as their
// test for a blank line.
std::string trimmed(const std::string &text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string clock(std::int64_t seconds) {
    // Rounds to the nearest minute: 89 seconds give 1 minute, 90 give 2, and 3570 give "1 h 0
    // min".
    const std::int64_t minutes = (seconds + 30) / 60;
    return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

// The coach's answer, made from the notes and the figures alone.
json coachAnswer(const json &positives, const json &negatives, std::int64_t focusSeconds, const std::string &lang) {
    // Blank lines are dropped before counting, so the numbers in the answer match the lines the
    // user really filled in.
    std::vector<std::string> well, better;
    for (const auto &line : positives)
        if (!trimmed(line.get<std::string>()).empty()) well.push_back(trimmed(line.get<std::string>()));
    for (const auto &line : negatives)
        if (!trimmed(line.get<std::string>()).empty()) better.push_back(trimmed(line.get<std::string>()));
    json suggestions = json::array();
    // At most three suggestions, from the first lines in the order written.
    for (std::size_t i = 0; i < better.size() && suggestions.size() < 3; ++i)
        suggestions.push_back("Plan one step for: " + better[i]);
    const std::string feedback = "[stand-in answer, " + lang + "] You noted " + std::to_string(well.size()) +
                                 " thing(s) that went well and " + std::to_string(better.size()) +
                                 " to improve, with " + clock(focusSeconds) + " of focus." +
                                 (well.empty() ? std::string() : " Keep doing: " + well.front() + ".");
    // Five hours of focus is 18000 seconds, and reaching exactly that already gives "on_track".
    return {{"title", well.empty() ? std::string("A week to build on") : "Well done: " + well.front()},
            {"status", focusSeconds >= 5 * 3600 ? "on_track" : "getting_started"},
            {"feedback", feedback},
            {"suggestions", suggestions}};
}

// Reads only. Both days are required: start picks the week, and today separates open tasks from
// overdue ones in it and in the week before.
json week(Call &call) {
    const std::string start = dayParam(call.request.get_param_value("start"), "start");
    const std::string today = dayParam(call.request.get_param_value("today"), "today");
    Store &store = *call.services.store;
    const std::string account = call.account().ugid;
    return {{"data",
             {{"week", weekOf(store, account, start)},
              {"stats", statsOf(store, account, start, today)},
              {"previous", headlineOf(store, account, addDays(start, -7), today)},
              {"ai", coachUsage(usageOf(store, account, "coach", call.services.nowMs()))}}}};
}

json save(Call &call) {
    const json &body = call.object();
    const std::string start = bodyDay(body, "start");
    optionalDay(body, "today");
    const json positives = linesOf(body, "positives");
    const json negatives = linesOf(body, "negatives");
    Store &store = *call.services.store;
    const std::string account = call.account().ugid;
    // The lock test and the write share one transaction, so an answer can't be stored between them
    // and have its lines changed afterwards.
    return store.transaction([&] {
        // Once the coach has answered, the lines are fixed, whatever the language of the answer.
        // The error carries the stored week so the app can show it at once.
        if (hasFeedback(store, account, start))
            throw ApiError(409, "The coach has answered this week",
                           {{"code", "locked"}, {"week", weekOf(store, account, start)}});
        storeLines(store, account, start, positives, negatives);
        return json{{"data", {{"week", weekOf(store, account, start)}}}};
    });
}

json saveDecision(Call &call) {
    const json &body = call.object();
    const std::string start = bodyDay(body, "start");
    optionalDay(body, "today");
    // The whole request is checked before any of it is written.
    std::optional<bool> hidden;
    // For hidden, null means not sent.
    if (const auto it = body.find("hidden"); it != body.end() && !it->is_null()) {
        if (!it->is_boolean()) throw invalid("hidden");
        hidden = it->get<bool>();
    }
    // Three cases: not sent leaves the text alone, null or an empty text clears it, other text
    // replaces it.
    std::optional<Value> decision;
    if (const auto it = body.find("decision"); it != body.end()) {
        if (!it->is_null() && (!it->is_string() || todo_rows::utf16Length(it->get<std::string>()) > kMaxText))
            throw invalid("decision");
        decision = it->is_null() ? Value(nullptr) : Value(it->get<std::string>());
    }
    Store &store = *call.services.store;
    const std::string account = call.account().ugid;
    return store.transaction([&] {
        // Makes sure there is a row for the updates to hit; an existing one is left untouched.
        store.exec("INSERT OR IGNORE INTO week_decisions (account_ugid, week_start) VALUES (?, ?)", {account, start});
        if (hidden)
            store.exec("UPDATE week_decisions SET hidden = ? WHERE account_ugid = ? AND week_start = ?",
                       {std::int64_t(*hidden ? 1 : 0), account, start});
        // Runs after the hidden update and resets the flag, so a request with both a decision and
        // hidden true ends with the decision visible.
        if (decision)
            store.exec("UPDATE week_decisions SET text = ?, hidden = 0 WHERE account_ugid = ? AND week_start = ?",
                       {*decision, account, start});
        return json{{"data", {{"week", weekOf(store, account, start)}}}};
    });
}

json history(Call &call) {
    const std::string start = dayParam(call.request.get_param_value("start"), "start");
    const std::string today = dayParam(call.request.get_param_value("today"), "today");
    int weeks = 26;
    if (call.request.has_param("weeks")) {
        const std::string text = call.request.get_param_value("weeks");
        // Three digits at most keeps std::stoi from overflowing, and the digit test keeps out
        // signs and spaces: "-1" is refused here, "053" by the range check below.
        if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), ::isdigit))
            throw invalid("weeks");
        weeks = std::stoi(text);
        if (weeks < 1 || weeks > 52) throw invalid("weeks");
    }
    Store &store = *call.services.store;
    const std::string account = call.account().ugid;
    // Loaded once and reused for each week, since tasksOf picks the week itself. Focus and review
    // are queried week by week, up to 52 times.
    const std::vector<Todo> todos = liveTodos(store, account);
    json rows = json::array();
    for (int i = 0; i < weeks; ++i) {
        // Goes backwards from start: the first row is that week itself, the next one seven days
        // earlier.
        const std::string from = addDays(start, -7 * i);
        const Focus focus = focusOf(store, account, from, addDays(from, 6));
        const json tasks = tasksOf(todos, from, today);
        const json review = weekOf(store, account, from);
        // A reference into review, so it is valid for this turn of the loop only. Weeks without an
        // answer hold null here and get a null title.
        const json &feedback = review["feedback"];
        rows.push_back({{"week_start", from},
                        {"week_end", addDays(from, 6)},
                        {"focus_seconds", focus.seconds},
                        {"sessions", focus.sessions},
                        {"tasks", {{"planned", tasks["planned"]}, {"done", tasks["done"]}}},
                        {"has_notes", !review["positives"].empty() || !review["negatives"].empty()},
                        {"feedback_title", feedback.is_object() ? feedback.value("title", json(nullptr)) : json()}});
    }
    return {{"data", {{"weeks", rows}}}};
}

json feedback(Call &call) {
    const json &body = call.object();
    const std::string start = bodyDay(body, "start");
    const std::string today = bodyDay(body, "today");
    const std::string lang = langOf(body);
    const json positives = linesOf(body, "positives");
    const json negatives = linesOf(body, "negatives");
    Store &store = *call.services.store;
    const std::string account = call.account().ugid;
    const Services &services = call.services;

    // An empty optional never equals a text, so a week without an answer passes. Asking again in
    // the same language is refused before the quota is touched; another language goes on, replaces
    // the stored answer and uses up one more.
    if (feedbackLang(store, account, start) == lang)
        throw ApiError(409, "The coach has answered this week",
                       {{"code", "answered"}, {"week", weekOf(store, account, start)}});
    // Taken before the usage is counted: otherwise two parallel requests could both see four used
    // and both go through. It is released when the function ends, also when it throws.
    Working working(services, account, "coach");
    if (!working.held()) throw ApiError(409, "The coach is still answering");
    const Usage before = usageOf(store, account, "coach", services.nowMs());
    if (before.used >= kMonthlyAnswers) throw limited(services, "ai", coachUsage(before), before.resetsAt);
    const std::int64_t focus = focusOf(store, account, start, addDays(start, 6)).seconds;
    // True for an empty list too, so no lines and blank lines are treated alike.
    auto blank = [](const json &lines) {
        return std::none_of(lines.begin(), lines.end(),
                            [](const json &line) { return !trimmed(line.get<std::string>()).empty(); });
    };
    // Needs a filled line or some focus time. This comes before the wait and the usage row, so the
    // refusal uses up nothing.
    if (blank(positives) && blank(negatives) && focus == 0)
        throw ApiError(422, "There is nothing to answer yet", {{"ai", coachUsage(before)}});
    holdAnswer(services);
    const json answer = coachAnswer(positives, negatives, focus, lang);
    return store.transaction([&] {
        // Must come before the UPDATE below, which changes nothing if the week has no row. It also
        // stores the lines the answer was made from, so both belong together.
        storeLines(store, account, start, positives, negatives);
        store.exec(
            "UPDATE week_reviews SET feedback = ?, feedback_lang = ?, feedback_at_ms = ? WHERE account_ugid = "
            "? AND week_start = ?",
            {answer.dump(), lang, services.nowMs(), account, start});
        // Written with the answer in one transaction: an answer isn't stored without being
        // counted, nor counted without being stored.
        store.exec("INSERT INTO review_usage (account_ugid, kind, at_ms) VALUES (?, 'coach', ?)",
                   {account, services.nowMs()});
        // The count is read again after the insert, so it includes this answer: with two used
        // before, it reports 3 used and 2 remaining.
        return json{{"data",
                     {{"week", weekOf(store, account, start)},
                      {"ai", coachUsage(usageOf(store, account, "coach", services.nowMs()))}}}};
    });
}

json suggestPlan(Call &call) {
    const json &body = call.object();
    const std::string start = bodyDay(body, "start");
    const std::string reviewStart = bodyDay(body, "review_start");
    const std::string today = bodyDay(body, "today");
    // Called for its check alone: a missing or malformed lang is a 400, and the value isn't used
    // further.
    langOf(body);
    Store &store = *call.services.store;
    const std::string account = call.account().ugid;
    const Services &services = call.services;

    // The kind is part of the key, so a plan and a coach answer can be made at the same time for
    // one account.
    Working working(services, account, "plan");
    if (!working.held()) throw ApiError(409, "A plan is still being made");
    const Usage before = usageOf(store, account, "plan", services.nowMs());
    if (before.used >= kMonthlyAnswers) throw limited(services, "usage", planUsage(before), before.resetsAt);

    // Ideas in order: the decision, the coach's suggestions, the lines to
    // improve; then open todos without a day or overdue, as moves.
    std::vector<json> tasks;
    // First on purpose: the first idea gets the first day of the plan to itself.
    if (const auto decision = decisionText(store, account, reviewStart)) tasks.push_back({{"title", *decision}});
    // The ideas come from the week looked back on, not from the week being planned; the two are
    // sent as separate days.
    const json review = weekOf(store, account, reviewStart);
    if (review["feedback"].is_object())
        for (const auto &s : review["feedback"].value("suggestions", json::array()))
            if (s.is_string()) tasks.push_back({{"title", s}});
    for (const auto &line : review["negatives"])
        if (line.is_string() && !trimmed(line.get<std::string>()).empty())
            tasks.push_back({{"title", trimmed(line.get<std::string>())}});
    int moves = 0;
    for (const Todo &t : liveTodos(store, account)) {
        // At most three moves, the first that fit in the account's own order.
        if (moves == 3) break;
        if (t.completed || !(t.due.empty() || t.due < today)) continue;
        tasks.push_back({{"title", t.title}, {"todo_id", t.id}});
        ++moves;
    }
    // Refused before the usage row is written, so it costs nothing. The check also guarantees the
    // tasks[0] used below.
    if (tasks.empty()) throw ApiError(422, "There is nothing to plan yet", {{"usage", planUsage(before)}});
    holdAnswer(services);

    json days = json::array();
    for (int i = 0; i < 7; ++i) days.push_back({{"date", addDays(start, i)}, {"tasks", json::array()}});
    days[0]["tasks"].push_back(tasks[0]);
    // The rest goes round the six other days: ideas 1 to 6 land on days 1 to 6, and idea 7 starts
    // again on day 1. Day 0 keeps the single first idea.
    for (std::size_t i = 1; i < tasks.size(); ++i) days[1 + (i - 1) % 6]["tasks"].push_back(tasks[i]);
    return store.transaction([&] {
        store.exec("INSERT INTO review_usage (account_ugid, kind, at_ms) VALUES (?, 'plan', ?)",
                   {account, services.nowMs()});
        const json plan = {
            {"days", days},
            {"note", "[stand-in answer] " + std::to_string(tasks.size()) + " idea(s) for the week of " + start + "."}};
        return json{
            {"data", {{"plan", plan}, {"usage", planUsage(usageOf(store, account, "plan", services.nowMs()))}}}};
    });
}

// Reports the plan quota without using any of it; the coach's quota comes with the week.
json usage(Call &call) {
    return {
        {"data",
         {{"usage", planUsage(usageOf(*call.services.store, call.account().ugid, "plan", call.services.nowMs()))}}}};
}

json decision(Call &call) {
    const std::string start = dayParam(call.request.get_param_value("start"), "start");
    // Required and checked like elsewhere, but the answer depends on start alone.
    dayParam(call.request.get_param_value("today"), "today");
    return {{"data", {{"decision", decisionOf(*call.services.store, call.account().ugid, start)}}}};
}

}  // namespace review_routes

// No route here is wrapped in idempotent. A repeated feedback request is stopped by its language
// check, while each successful call to plan/suggest counts as another plan.
void addReviewRoutes(Router &router) {
    router.get("/v1/review/week", Access::Account, review_routes::week);
    router.post("/v1/review/week", Access::Account, review_routes::save);
    router.post("/v1/review/week/decision", Access::Account, review_routes::saveDecision);
    router.get("/v1/review/decision", Access::Account, review_routes::decision);
    router.get("/v1/review/history", Access::Account, review_routes::history);
    router.post("/v1/review/week/feedback", Access::Account, review_routes::feedback);
    router.post("/v1/review/plan/suggest", Access::Account, review_routes::suggestPlan);
    router.get("/v1/review/plan/usage", Access::Account, review_routes::usage);
}

}  // namespace qserver
