/*
 * Converts daily goal records between JSON and value types, and moves a stored day record on to a
 * later day. Reading is lenient: a missing or mistyped field falls back to a default, while a
 * history that is neither null nor a list throws. A day record reads its goals through the pair,
 * and the pair reads each goal on its own. Writing has two forms: toJson keeps every goal setting
 * so that the result can be read back, and toRequest leaves out what an off or unscoped goal does
 * not need. Hashes cover the same fields as the comparisons.
 */
#include "features/goal/daily_goal.model.h"

#include <QDate>
#include <QHashFunctions>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "utils/lenient_json.h"

namespace quillory {

namespace {

// With the new day itself added at the end, a carried history holds at most 60 entries.
constexpr int kCarriedHistory = 59;  // days kept before the record's own day

// Accepts only a full ten-character calendar date. "2024-02-30" has the right length but fails the
// validity check, and so gives no date.
std::optional<QDate> realDay(const QString &text) {
    if (text.size() != 10) return std::nullopt;
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) return std::nullopt;
    return d;
}

// Year first and zero-padded, so these texts sort in date order; carriedTo relies on that when it
// compares days as strings.
QString dayText(const QDate &d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

Json nullableText(const std::optional<QString> &text) {
    return text ? Json(text->toStdString()) : Json(nullptr);
}

}  // namespace

QString dailyGoalKindName(DailyGoalKind kind) {
    return kind == DailyGoalKind::minutes ? QStringLiteral("minutes") : QStringLiteral("cards");
}

QString dailyGoalScopeName(DailyGoalScope scope) {
    return scope == DailyGoalScope::all ? QStringLiteral("all") : QStringLiteral("timer");
}

QString dailyGoalSourceName(DailyGoalSource source) {
    switch (source) {
        case DailyGoalSource::user:
            return QStringLiteral("user");
        case DailyGoalSource::derived:
            return QStringLiteral("derived");
        case DailyGoalSource::defaults:
            break;
    }
    return QStringLiteral("defaults");
}

// ---- Value rules -------------------------------------------------------------

namespace goal_json {

// Numbers are clamped, but text out of range gives 0: the number 3000000000 becomes 2147483647,
// while the string "3000000000" becomes 0. For rounding, 2.5 gives 3 and -2.5 gives -3.
int toInt(const Json *value) {
    if (!value || value->is_null()) return 0;
    if (value->is_number()) {
        const double d = value->get<double>();
        if (std::isnan(d)) return 0;
        const double r = std::round(d);  // halves away from zero
        // The range is checked before the cast, because converting a double that does not fit in
        // int is undefined behaviour. Infinities end here too.
        if (r >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
        if (r <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
        return int(r);
    }
    const std::optional<qint64> n = lenient_json::integerFromText(toText(value));
    if (!n || *n > std::numeric_limits<int>::max() || *n < std::numeric_limits<int>::min()) return 0;
    return int(*n);
}

// The strict counterpart of toOn: a null, a string or the number 2 is false here but counts as on
// there.
bool toFlag(const Json *value) {
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    return value->is_number() && value->get<double>() == 1.0;
}

bool toOn(const Json *value) {
    if (!value) return true;
    if (value->is_boolean()) return value->get<bool>();
    return !(value->is_number() && value->get<double>() == 0.0);
}

QString toText(const Json *value) {
    if (!value || value->is_null()) return {};
    if (value->is_string()) return QString::fromStdString(value->get<std::string>());
    // Anything that is not a string comes back as its JSON text, so the number 5 reads as "5".
    // toInt uses this for its text path.
    return QString::fromStdString(value->dump());
}

const Json *entry(const Json &object, const char *key) {
    return lenient_json::member(object, key);
}

}  // namespace goal_json

using goal_json::entry;

// ---- DailyGoal ----------------------------------------------------------------

DailyGoal DailyGoal::fromJson(DailyGoalKind kind, const Json *value) {
    DailyGoal goal = defaults(kind);
    if (!value || !value->is_object()) return goal;
    const int target = goal_json::toInt(entry(*value, "target"));
    // Zero, a negative number and unreadable text all fall back to the default of the kind, so a
    // goal that has been read has a target of at least 1.
    goal.target = target > 0 ? target : defaultTarget(kind);
    const Json *scope = entry(*value, "scope");
    const Json *timer = entry(*value, "timer_ugid");
    // Timer scope needs a minutes goal, the exact scope text and a non-empty timer id. If one of
    // them is missing, the goal keeps scope all and no id, so a timer scope read here comes with
    // its id.
    if (kind == DailyGoalKind::minutes && scope && scope->is_string() && scope->get<std::string>() == "timer" &&
        timer && timer->is_string() && !timer->get<std::string>().empty()) {
        goal.scope = DailyGoalScope::timer;
        goal.timerUgid = QString::fromStdString(timer->get<std::string>());
    }
    goal.on = goal_json::toOn(entry(*value, "on"));
    return goal;
}

std::optional<QString> DailyGoal::timer() const {
    if (kind == DailyGoalKind::minutes && scope == DailyGoalScope::timer) return timerUgid;
    return std::nullopt;
}

DailyGoal DailyGoal::copyWith() const {
    DailyGoal out = *this;
    out.on = true;
    return out;
}

// The kind is not written, so the reader has to pass it to fromJson. The target is kept even when
// the goal is off, and switching it on again finds the old value.
Json DailyGoal::toJson() const {
    Json out = Json::object();
    out["on"] = on;
    out["target"] = target;
    if (kind == DailyGoalKind::minutes) {
        out["scope"] = dailyGoalScopeName(scope).toStdString();
        out["timer_ugid"] = nullableText(timerUgid);
    }
    return out;
}

Json DailyGoal::toRequest() const {
    Json out = Json::object();
    out["on"] = on;
    // An off goal is sent as just its "on" flag set to false, with no target or scope.
    if (!on) return out;
    out["target"] = target;
    if (kind == DailyGoalKind::minutes) {
        out["scope"] = dailyGoalScopeName(scope).toStdString();
        if (scope == DailyGoalScope::timer && timerUgid) out["timer_ugid"] = timerUgid->toStdString();
    }
    return out;
}

QString DailyGoal::toString() const {
    return QStringLiteral("DailyGoal(%1 %2 %3 %4 %5)")
        .arg(dailyGoalKindName(kind))
        .arg(target)
        .arg(on ? QStringLiteral("on") : QStringLiteral("off"), dailyGoalScopeName(scope),
             timerUgid.value_or(QString()));
}

// ---- DailyGoals ----------------------------------------------------------------

DailyGoals DailyGoals::fromJson(const Json *goals, const Json *goal) {
    if (goals && goals->is_object()) {
        const Json *focus = entry(*goals, "focus");
        const Json *cards = entry(*goals, "cards");
        // Both halves must be objects. With only one of them present the pair is ignored and the
        // single goal below is tried.
        if (focus && focus->is_object() && cards && cards->is_object()) {
            DailyGoals out{DailyGoal::fromJson(DailyGoalKind::minutes, focus),
                           DailyGoal::fromJson(DailyGoalKind::cards, cards)};
            // A pair read from JSON has at least one goal on: when both are off, the focus goal is
            // switched on with its target and scope unchanged.
            if (!out.focus.on && !out.cards.on) out.focus = out.focus.copyWith();
            return out;
        }
    }
    if (goal && goal->is_object()) {
        const Json *kind = entry(*goal, "kind");
        if (kind && kind->is_string() && kind->get<std::string>() == "minutes") {
            // The single goal is copied so that "on" can be overwritten; even a stored false is
            // read as on. The cards goal then takes its defaults, as this form carries none.
            Json forced = *goal;
            forced["on"] = true;
            return DailyGoals{DailyGoal::fromJson(DailyGoalKind::minutes, &forced),
                              DailyGoal::defaults(DailyGoalKind::cards)};
        }
    }
    return defaults();
}

Json DailyGoals::toJson() const {
    Json out = Json::object();
    out["focus"] = focus.toJson();
    out["cards"] = cards.toJson();
    return out;
}

Json DailyGoals::toRequest() const {
    Json out = Json::object();
    out["focus"] = focus.toRequest();
    out["cards"] = cards.toRequest();
    return out;
}

QString DailyGoals::toString() const {
    return QStringLiteral("DailyGoals(") + focus.toString() + QStringLiteral(", ") + cards.toString() +
           QLatin1Char(')');
}

// ---- Streak ----------------------------------------------------------------

DailyGoalStreak DailyGoalStreak::fromJson(const Json *value) {
    if (!value || !value->is_object()) return {};
    return {goal_json::toInt(entry(*value, "current")), goal_json::toInt(entry(*value, "best")),
            goal_json::toFlag(entry(*value, "broken")), goal_json::toFlag(entry(*value, "had_goal"))};
}

Json DailyGoalStreak::toJson() const {
    Json out = Json::object();
    out["current"] = current;
    out["best"] = best;
    out["broken"] = broken;
    out["had_goal"] = hadGoal;
    return out;
}

// ---- Today ----------------------------------------------------------------

DailyGoalToday DailyGoalToday::fromJson(const Json &map) {
    DailyGoalToday out;
    const Json *goals = entry(map, "goals");
    out.goals = DailyGoals::fromJson(goals, entry(map, "goal"));
    // Static, so that the lambda can return a reference to it when a part is missing. Lookups in
    // it simply find nothing.
    static const Json empty = Json::object();
    const auto part = [&](const char *key) -> const Json & {
        const Json *e = goals ? entry(*goals, key) : nullptr;
        return e && e->is_object() ? *e : empty;
    };
    const Json &focus = part("focus");
    const Json &cards = part("cards");
    out.date = goal_json::toText(entry(map, "date"));
    const Json *focusValue = entry(focus, "value");
    // The minutes come from the focus part, or from the top-level "value" when that part has none
    // or holds null.
    out.focusMinutes = goal_json::toInt(focusValue && !focusValue->is_null() ? focusValue : entry(map, "value"));
    out.cardsDone = goal_json::toInt(entry(cards, "value"));
    out.reached = goal_json::toFlag(entry(map, "reached"));
    const Json *reachedAt = entry(map, "reached_at");
    if (reachedAt && !reachedAt->is_null()) out.reachedAt = goal_json::toText(reachedAt);
    out.parts = goal_json::toInt(entry(map, "parts"));
    const Json *todayPart = entry(map, "today_part");
    // Absent and 0 stay distinct: a null or missing entry leaves todayPart unset, while a stored 0
    // sets it to 0.
    if (todayPart && !todayPart->is_null()) out.todayPart = goal_json::toInt(todayPart);
    out.streak = DailyGoalStreak::fromJson(entry(map, "streak"));
    const Json *history = entry(map, "history");
    if (history && !history->is_null()) {
        if (!history->is_array()) throw std::runtime_error("history is not a list");
        for (const Json &e : *history) {
            if (!e.is_object()) continue;
            const QString date = goal_json::toText(entry(e, "date"));
            // Entries that are not objects or have no date are dropped one by one, without losing
            // the rest of the list.
            if (date.isEmpty()) continue;
            out.history << DailyGoalDay{date, goal_json::toFlag(entry(e, "reached"))};
        }
    }
    return out;
}

// Writes the focus goal twice, as the single "goal" with its top-level value and target, and
// inside the "goals" pair. fromJson prefers the pair, which is also the only place that holds the
// cards count.
Json DailyGoalToday::toJson() const {
    Json out = Json::object();
    out["date"] = date.toStdString();
    Json goal = Json::object();
    // The goal's own JSON lacks the kind, and DailyGoals::fromJson accepts a single goal only when
    // this says "minutes".
    goal["kind"] = "minutes";
    // The focus record is held here: a range over a temporary's items() would dangle.
    const Json focusGoal = goals.focus.toJson();
    for (const auto &[key, value] : focusGoal.items()) goal[key] = value;
    out["goal"] = goal;
    out["value"] = focusMinutes;
    out["target"] = goals.focus.target;
    out["reached"] = reached;
    out["reached_at"] = nullableText(reachedAt);
    out["parts"] = parts;
    out["today_part"] = todayPart ? Json(*todayPart) : Json(nullptr);
    out["streak"] = streak.toJson();
    Json days = Json::array();
    for (const DailyGoalDay &d : history) {
        Json e = Json::object();
        e["date"] = d.date.toStdString();
        e["reached"] = d.reached;
        days.push_back(e);
    }
    out["history"] = days;
    const auto withValue = [](const DailyGoal &g, int value) {
        Json e = g.toJson();
        e["value"] = value;
        // Worked out per goal and apart from the day's own reached flag. With a target of 50, 49
        // cards give false and 50 give true; an off goal gives false.
        e["reached"] = g.on && value >= g.target;
        return e;
    };
    Json both = Json::object();
    both["focus"] = withValue(goals.focus, focusMinutes);
    both["cards"] = withValue(goals.cards, cardsDone);
    out["goals"] = both;
    return out;
}

std::optional<DailyGoalToday> DailyGoalToday::carriedTo(const QString &day) const {
    if (date.isEmpty()) return *this;
    // A day that is no calendar day: nothing known to carry. Checked before any
    // ordering, since such a text does not compare as a date.
    const auto from = realDay(date);
    if (!from) return std::nullopt;
    const auto to = realDay(day);
    // An invalid, equal or earlier target day returns the record unchanged, so a clock set back
    // does not rewrite history.
    if (!to || *to <= *from) return *this;
    const QDate yesterday = to->addDays(-1);

    QList<DailyGoalDay> days;
    // Entries on or after the record's own day are dropped, since that day is added next with the
    // record's own flag and would otherwise appear twice.
    for (const DailyGoalDay &d : history)
        if (d.date < date) days << d;
    days << DailyGoalDay{date, reached};
    // Only the days that can stay in the history; a far gap costs no more.
    QDate gap = std::max(from->addDays(1), to->addDays(-kCarriedHistory));
    // The gap starts later than the next day only when the record's own day is more than 60 days
    // back. All the days collected so far are then too old to keep.
    if (gap > from->addDays(1)) days.clear();
    // Days without a record count as not reached. Going from 1 March to 4 March adds 2 and 3 March
    // as false.
    for (; gap <= yesterday; gap = gap.addDays(1)) days << DailyGoalDay{dayText(gap), false};
    while (days.size() > kCarriedHistory) days.removeFirst();

    const QString y = dayText(yesterday);
    // The streak survives only if the record's own day is yesterday and was reached; a filled-in
    // day cannot keep it alive.
    const bool yesterdayReached = date == y && reached;
    // Looks for a reached day before yesterday among the kept days, which shows that there was a
    // streak to break.
    bool earlierReached = false;
    for (const DailyGoalDay &d : days)
        if (d.reached && d.date < y) earlierReached = true;

    // Counts, the reached flag, its time and today's part keep their empty defaults, because they
    // belong to the day left behind.
    DailyGoalToday out;
    out.date = day;
    out.goals = goals;
    out.parts = parts;
    out.streak.current = yesterdayReached ? streak.current : 0;
    out.streak.best = streak.best;
    out.streak.hadGoal = streak.hadGoal;
    // Once broken, a streak stays broken over further missed days, even after the reached day has
    // dropped out of the kept history.
    out.streak.broken = !yesterdayReached && (earlierReached || streak.broken);
    out.history = days;
    out.history << DailyGoalDay{day, false};
    return out;
}

bool DailyGoalToday::operator==(const DailyGoalToday &o) const {
    return date == o.date && goals == o.goals && focusMinutes == o.focusMinutes && cardsDone == o.cardsDone &&
           reached == o.reached && parts == o.parts && todayPart == o.todayPart && streak == o.streak &&
           history == o.history;
}

// ---- Hashes ----------------------------------------------------------------

size_t qHash(const DailyGoal &g, size_t seed) {
    // The has_value flag separates a missing timer id from an empty one, which would otherwise
    // hash alike though they compare unequal.
    return qHashMulti(seed, int(g.kind), g.target, g.on, int(g.scope), g.timerUgid.value_or(QString()),
                      g.timerUgid.has_value());
}

size_t qHash(const DailyGoals &g, size_t seed) {
    return qHashMulti(seed, g.focus, g.cards);
}

size_t qHash(const DailyGoalStreak &s, size_t seed) {
    return qHashMulti(seed, s.current, s.best, s.broken, s.hadGoal);
}

size_t qHash(const DailyGoalDay &d, size_t seed) {
    return qHashMulti(seed, d.date, d.reached);
}

size_t qHash(const DailyGoalToday &t, size_t seed) {
    // A missing part is hashed as -1 together with its has_value flag, so it differs from a real
    // -1. The reached time is left out because equal records may differ in it.
    seed = qHashMulti(seed, t.date, t.goals, t.focusMinutes, t.cardsDone, t.reached, t.parts, t.todayPart.value_or(-1),
                      t.todayPart.has_value(), t.streak);
    // Each day's hash seeds the next one, which brings the order of the days into the result.
    for (const DailyGoalDay &d : t.history) seed = qHash(d, seed);
    return seed;
}

}  // namespace quillory
