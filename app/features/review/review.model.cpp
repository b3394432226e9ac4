/*
 * Reads the service's JSON replies into the review's value types. The small readers in review_read
 * do the lookups and conversions, and each type's read function combines them, with
 * WeekBundle::read nesting the readers of its parts. Bad scalars fall back to a default or to
 * none, and unusable list entries are dropped; only a statistics list of the wrong type throws.
 * The readers keep no state beyond constant fallbacks, but member() and listMember() return
 * references into their argument, which must stay alive while they are used.
 */
#include "features/review/review.model.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "features/common/day_keys.h"
#include "features/todo/todo.model.h"

namespace quillory {

namespace review_read {

// Returns a reference, not a copy: it points into `object` or at the static null, so a result
// taken from a temporary must not be kept past the statement. Lookups can be chained, since a null
// `object` gives null again.
const Json &member(const Json &object, const char *key) {
    static const Json none;
    if (!object.is_object()) return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

QString textOf(const Json &value) {
    if (value.is_null()) return {};
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    // Other types become their JSON text: 12 gives "12" and true gives "true". An object therefore
    // does not read as empty.
    return QString::fromStdString(value.dump());
}

std::optional<QString> str(const Json &value) {
    const QString text = textOf(value);
    if (text.isEmpty()) return std::nullopt;
    return text;
}

QStringList strings(const Json &value) {
    QStringList out;
    if (!value.is_array()) return out;
    for (const Json &element : value) {
        // Other element types are dropped here, not turned into text as textOf would do.
        if (!element.is_string()) continue;
        const QString text = QString::fromStdString(element.get<std::string>());
        if (!text.trimmed().isEmpty()) out << text;
    }
    return out;
}

// Returns by value, so name the result before keeping member references into it.
Json map(const Json &value) {
    return value.is_object() ? value : Json::object();
}

qint64 toInt(const Json &value) {
    if (value.is_number_integer()) {
        // is_number_integer also holds for unsigned values, and one above the signed maximum would
        // turn negative in the conversion below.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            return 0;
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        // Out of range, NaN and infinity have no integer; casting them is undefined.
        const double rounded = std::round(value.get<double>());
        // The upper bound is 2^63, which no qint64 can hold, so it is refused with >=. The lower
        // bound, -2^63, is itself a valid qint64, so only smaller values are refused. Within
        // range, 2.5 gives 3 and -2.5 gives -3.
        if (!std::isfinite(rounded) || rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0) return 0;
        return static_cast<qint64>(rounded);
    }
    // Numbers sent as text: " 42 " gives 42, while "12.5", "true" and the empty text of null do
    // not match and give 0.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = textOf(value).trimmed();
    if (!decimal.match(text).hasMatch()) return 0;
    bool ok = false;
    const qint64 parsed = text.toLongLong(&ok);
    // The pattern does not limit the length, so digits beyond 64 bits end up here with `ok` false
    // and give 0.
    return ok ? parsed : 0;
}

std::optional<QDateTime> timestamp(const Json &value) {
    const QString text = textOf(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid()) return std::nullopt;
    return parsed.toLocalTime();
}

}  // namespace review_read

namespace review_model {

using namespace review_read;

// A list member: absent reads as empty; any other type fails the reply.
const Json &listMember(const Json &object, const char *key) {
    // Static because the function returns a reference; a local array would be gone by the time the
    // caller loops over it.
    static const Json empty = Json::array();
    const Json &value = member(object, key);
    if (value.is_null()) return empty;
    if (!value.is_array()) throw ReviewFormatError(std::string("not a list: ") + key);
    return value;
}

// The fallback covers only an absent or null member. With a fallback of 5, a text such as "abc"
// still reads as 0.
qint64 intOr(const Json &object, const char *key, qint64 fallback) {
    const Json &value = member(object, key);
    return value.is_null() ? fallback : toInt(value);
}

// Takes only JSON strings, so a number is refused instead of being turned into text, and an id
// that fails the check becomes none.
std::optional<QString> validId(const Json &value) {
    if (!value.is_string()) return std::nullopt;
    const QString text = QString::fromStdString(value.get<std::string>());
    if (!TodoItem::isValidId(text)) return std::nullopt;
    return text;
}

}  // namespace review_model

using namespace review_read;
using review_model::intOr;
using review_model::listMember;

std::optional<CoachFeedback> CoachFeedback::read(const Json &value) {
    if (!value.is_object()) return std::nullopt;
    CoachFeedback f;
    f.status = textOf(member(value, "status")).trimmed();
    f.feedback = textOf(member(value, "feedback")).trimmed();
    // Checked after trimming, so blanks do not count, and a title or suggestions alone do not make
    // a feedback.
    if (f.status.isEmpty() && f.feedback.isEmpty()) return std::nullopt;
    f.title = textOf(member(value, "title")).trimmed();
    // Blank entries are dropped before the cut: "", "a", "b", "c", "d" gives "a", "b", "c".
    f.suggestions = strings(member(value, "suggestions")).mid(0, 3);
    return f;
}

// An empty object reads as 5 remaining of 5 with no reset time.
CoachUsage CoachUsage::read(const Json &map) {
    CoachUsage u;
    u.limit = intOr(map, "limit", 5);
    u.remaining = intOr(map, "remaining", 5);
    u.resetsAt = timestamp(member(map, "resets_at"));
    return u;
}

WeekReview WeekReview::read(const Json &map) {
    WeekReview w;
    w.positives = strings(member(map, "positives"));
    w.negatives = strings(member(map, "negatives"));
    w.feedback = CoachFeedback::read(member(map, "feedback"));
    w.feedbackLang = str(member(map, "feedback_lang"));
    const QString decision = textOf(member(map, "decision")).trimmed();
    // Left unset for a blank text, because isDone() counts any decision that has a value.
    if (!decision.isEmpty()) w.decision = decision;
    return w;
}

WeekHeadline WeekHeadline::read(const Json &map) {
    return {toInt(member(map, "focus_seconds"))};
}

// Filled by position, so the values must follow the field order in the header. Several neighbours
// share a type, and a swap would compile and mix up the figures. The timer and task readers depend
// on this as well.
ReviewLabelRow ReviewLabelRow::read(const Json &map) {
    return {str(member(map, "label_ugid")),      str(member(map, "name")),         str(member(map, "color")),
            toInt(member(map, "focus_seconds")), toInt(member(map, "tasks_done")), toInt(member(map, "tasks_planned"))};
}

ReviewTimerRow ReviewTimerRow::read(const Json &map) {
    return {str(member(map, "timer_ugid")), str(member(map, "name")), str(member(map, "emoji")),
            str(member(map, "color")), toInt(member(map, "focus_seconds"))};
}

ReviewTasks ReviewTasks::read(const Json &map) {
    return {toInt(member(map, "planned")), toInt(member(map, "done")), toInt(member(map, "skipped")),
            toInt(member(map, "open")), toInt(member(map, "left"))};
}

ReviewGoal ReviewGoal::read(const Json &map) {
    ReviewGoal g;
    g.name = str(member(map, "name"));
    g.period = textOf(member(map, "period"));
    g.goalSeconds = toInt(member(map, "goal_seconds"));
    g.weekSeconds = toInt(member(map, "week_seconds"));
    // Set only when sent, so that 0 days met stays distinct from no figure at all.
    if (const Json &met = member(map, "days_met"); !met.is_null()) g.daysMet = toInt(met);
    // Only a real boolean counts; text or a number leaves it unset.
    if (const Json &reached = member(map, "reached"); reached.is_boolean()) g.reached = reached.get<bool>();
    return g;
}

WeekStats WeekStats::read(const Json &map) {
    WeekStats s;
    s.focusSeconds = toInt(member(map, "focus_seconds"));
    s.pomodoros = toInt(member(map, "pomodoros"));
    // A `days` member of another type fails the whole read, while a single entry that is no object
    // is skipped. The other lists here follow the same rule.
    for (const Json &day : listMember(map, "days"))
        if (day.is_object()) s.days << ReviewDay{textOf(member(day, "date")), toInt(member(day, "focus_seconds"))};
    s.bestDay = str(member(map, "best_day"));
    for (const Json &row : listMember(map, "by_label"))
        if (row.is_object()) s.byLabel << ReviewLabelRow::read(row);
    // Timer rows are read for their shape; nothing shows them.
    for (const Json &row : listMember(map, "by_timer"))
        if (row.is_object()) (void)ReviewTimerRow::read(row);
    // Qualified because the parameter `map` hides the function of that name.
    s.tasks = ReviewTasks::read(review_read::map(member(map, "tasks")));
    for (const Json &goal : listMember(map, "goals"))
        if (goal.is_object()) s.goals << ReviewGoal::read(goal);
    return s;
}

// A missing or mistyped part is replaced by an empty object, so its reader still runs and supplies
// the defaults. Only a ReviewFormatError from the statistics gets through.
WeekBundle WeekBundle::read(const Json &data) {
    WeekBundle b;
    b.week = WeekReview::read(review_read::map(member(data, "week")));
    b.stats = WeekStats::read(review_read::map(member(data, "stats")));
    b.previous = WeekHeadline::read(review_read::map(member(data, "previous")));
    b.ai = CoachUsage::read(review_read::map(member(data, "ai")));
    return b;
}

ReviewHistoryWeek ReviewHistoryWeek::read(const Json &map) {
    ReviewHistoryWeek w;
    w.weekStart = textOf(member(map, "week_start"));
    w.weekEnd = textOf(member(map, "week_end"));
    w.focusSeconds = toInt(member(map, "focus_seconds"));
    // A named copy, since map() returns by value and two lookups follow.
    const Json tasks = review_read::map(member(map, "tasks"));
    w.planned = toInt(member(tasks, "planned"));
    w.done = toInt(member(tasks, "done"));
    const Json &notes = member(map, "has_notes");
    // The type is tested first because get<bool>() throws on anything but a boolean; such values
    // read as false.
    w.hasNotes = notes.is_boolean() && notes.get<bool>();
    w.feedbackTitle = str(member(map, "feedback_title"));
    return w;
}

std::optional<WeekDecision> WeekDecision::fromJson(const Json &value) {
    if (!value.is_object()) return std::nullopt;
    WeekDecision d;
    d.weekStart = textOf(member(value, "week_start"));
    d.text = textOf(member(value, "text")).trimmed();
    // Both parts are required: without a valid day or any text there is no decision, whatever the
    // hidden flag says.
    if (!days::isValidPlannerDay(d.weekStart) || d.text.isEmpty()) return std::nullopt;
    const Json &hidden = member(value, "hidden");
    d.hidden = hidden.is_boolean() && hidden.get<bool>();
    return d;
}

WeekDecision WeekDecision::withHidden(bool flag) const {
    WeekDecision copy = *this;
    copy.hidden = flag;
    return copy;
}

PlanUsage PlanUsage::read(const Json &map) {
    PlanUsage u;
    u.limit = intOr(map, "limit", 5);
    u.used = toInt(member(map, "used"));
    // A pointer, because the choice may move from `left` to `remaining`, and a reference cannot be
    // pointed elsewhere.
    const Json *left = &member(map, "left");
    if (left->is_null()) left = &member(map, "remaining");
    // Derived only when neither member was sent: limit 5 and used 2 give 3, and used 7 gives -2,
    // raised to 0. The inner max keeps the upper bound from falling below 0 for a negative limit,
    // which std::clamp does not allow. A figure that was sent is taken as it is.
    u.left = left->is_null() ? std::clamp<qint64>(u.limit - u.used, 0, std::max<qint64>(0, u.limit)) : toInt(*left);
    u.resetsAt = timestamp(member(map, "resets_at"));
    return u;
}

WeekPlanAi WeekPlanAi::read(const Json &map) {
    WeekPlanAi plan;
    const Json &days = member(map, "days");
    // Unlike the statistics lists, a mistyped `days` gives an empty plan instead of throwing.
    if (days.is_array()) {
        for (const Json &day : days) {
            if (!day.is_object()) continue;
            const QString date = textOf(member(day, "date"));
            // `days::` still names the namespace despite the local variable `days`, since a name
            // before :: is looked up only among namespaces and types.
            if (!days::isValidPlannerDay(date)) continue;
            // Finds an entry already made for this date, so repeated days are merged: Monday,
            // Tuesday, Monday gives two entries, the first holding the tasks of both Mondays.
            qsizetype at = -1;
            for (qsizetype i = 0; i < plan.days.size(); ++i)
                if (plan.days[i].first == date) at = i;
            if (at < 0) {
                // Added before the tasks are looked at, so a valid day without usable tasks stays
                // in the plan with an empty list.
                plan.days.append({date, {}});
                at = plan.days.size() - 1;
            }
            const Json &tasks = member(day, "tasks");
            if (!tasks.is_array()) continue;
            for (const Json &task : tasks) {
                if (!task.is_object()) continue;
                PlanAiTask t;
                t.title = textOf(member(task, "title")).trimmed();
                t.todoId = review_model::validId(member(task, "todo_id"));
                if (t.title.isEmpty() && !t.todoId) continue;
                t.labelId = review_model::validId(member(task, "label_id"));
                plan.days[at].second << t;
            }
        }
    }
    const QString note = textOf(member(map, "note")).trimmed();
    if (!note.isEmpty()) plan.note = note;
    return plan;
}

// Null means the day is not in the plan, an empty list that it has no tasks. The pointer refers
// into this plan and must not be used after `days` changes or the plan is gone.
const QList<PlanAiTask> *WeekPlanAi::tasksOf(const QString &day) const {
    for (const auto &entry : days)
        if (entry.first == day) return &entry.second;
    return nullptr;
}

}  // namespace quillory
