#include "features/todo/todo.model.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "features/common/day_keys.h"
#include "features/common/sync_clock.h"
#include "utils/lenient_json.h"

namespace quillory {

namespace todo_json {

const Json *member(const Json &map, const char *key) {
    return lenient_json::member(map, key);
}

// Numbers are true just when they equal 1, so 2 and 0.5 are false. Text must be exactly "1" or
// "true"; "TRUE" is false, as are null, arrays and objects.
bool boolOf(const Json *v) {
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number_integer()) return v->get<qint64>() == 1;
    if (v->is_number_float()) return v->get<double>() == 1.0;
    if (v->is_string()) {
        const std::string &s = v->get_ref<const std::string &>();
        return s == "1" || s == "true";
    }
    return false;
}

std::optional<qint64> intOf(const Json *v) {
    if (!v) return std::nullopt;
    // Tested before `is_number_integer()`, which nlohmann also answers with true for unsigned
    // values; a number above the qint64 range would otherwise turn negative in the plain
    // `get<qint64>()`.
    if (v->is_number_unsigned()) return lenient_json::clampedUnsigned(v->get<std::uint64_t>());
    if (v->is_number_integer()) return v->get<qint64>();
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        // Converting a double outside the qint64 range is undefined, so large values saturate
        // first. 9.2e18 lies just under 2^63 (about 9.223e18), which keeps the cast below in
        // range. It drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
        if (d >= 9.2e18) return std::numeric_limits<qint64>::max();
        if (d <= -9.2e18) return std::numeric_limits<qint64>::min();
        return qint64(std::trunc(d));
    }
    if (v->is_string()) return lenient_json::integerFromText(QString::fromStdString(v->get<std::string>()));
    return std::nullopt;
}

std::optional<QString> textOf(const Json *v) {
    if (!v || v->is_null()) return std::nullopt;
    return lenient_json::text(*v);
}

bool isDay(const std::optional<QString> &text) {
    return text && days::parseLocalDate(*text).has_value();
}

}  // namespace todo_json

namespace {

using namespace todo_json;

const QRegularExpression &idPattern() {
    static const QRegularExpression p(QStringLiteral("^[A-Za-z0-9-]{8,50}$"));
    return p;
}

bool isRuleName(const std::optional<QString> &rule) {
    return rule &&
           (*rule == QLatin1String("daily") || *rule == QLatin1String("weekly") || *rule == QLatin1String("monthly"));
}

Json text(const QString &s) {
    return Json(s.toStdString());
}
Json optText(const std::optional<QString> &s) {
    return s ? text(*s) : Json(nullptr);
}
Json optInt(const std::optional<qint64> &n) {
    return n ? Json(*n) : Json(nullptr);
}

// Stricter than `textOf`: a number is not turned into text but reads as none, and so does an empty
// string. Ids and series fields go through here.
std::optional<QString> nonEmpty(const Json *v) {
    if (!v || !v->is_string()) return std::nullopt;
    QString s = QString::fromStdString(v->get<std::string>());
    return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
}

}  // namespace

TodoItem TodoItem::fromJson(const Json &map) {
    TodoItem t;
    t.todoUgid = textOf(member(map, "todo_ugid")).value_or(QString());
    t.title = textOf(member(map, "title")).value_or(QString());
    t.notes = textOf(member(map, "notes"));
    t.isCompleted = boolOf(member(map, "is_completed"));
    // Keeps the rule that a skipped item is also completed; a row with the skip flag alone reads
    // as plain open.
    t.isSkipped = t.isCompleted && boolOf(member(map, "is_skipped"));
    t.completedAtMs = intOf(member(map, "completed_at_ms"));
    if (const Json *due = member(map, "due_date"); due && due->is_string()) {
        const QString day = QString::fromStdString(due->get<std::string>());
        if (isDay(day)) t.dueDate = day;
    }
    // Clamped as qint64 before narrowing to int: 4294967297 becomes 3, where a cast first would
    // have wrapped it to 1.
    t.priority = int(std::clamp<qint64>(intOf(member(map, "priority")).value_or(0), 0, 3));
    t.sortOrder = intOf(member(map, "sort_order")).value_or(0);
    t.clientUpdatedAtMs = intOf(member(map, "client_updated_at_ms")).value_or(0);
    t.listUgid = nonEmpty(member(map, "list_ugid"));
    t.labelUgid = nonEmpty(member(map, "label_ugid"));
    // Rule and end day mean nothing without a series, so they are read just under a valid series
    // id; otherwise all three stay none. A bad rule or day is dropped alone and the series id
    // stays.
    if (const auto series = nonEmpty(member(map, "series_ugid")); series && isValidId(series)) {
        t.seriesUgid = series;
        const auto rule = nonEmpty(member(map, "series_rule"));
        if (isRuleName(rule)) t.seriesRule = rule;
        const auto until = nonEmpty(member(map, "series_until"));
        if (isDay(until)) t.seriesUntil = until;
    }
    t.dirty = boolOf(member(map, "dirty"));
    return t;
}

// Works on copies, so the held item keeps its longer title or odd order after a sync. Callers must
// expect none and leave such an item out of the request.
std::optional<Json> TodoItem::toWire() const {
    // Trimmed and capped before the empty check, so a title of blanks alone counts as no title and
    // the item is refused.
    const QString cleanTitle = cap(title.trimmed(), kTitleCap);
    if (!hasValidId() || cleanTitle.isEmpty()) return std::nullopt;
    Json row = Json::object();
    row["todo_ugid"] = text(todoUgid);
    row["title"] = text(cleanTitle);
    row["notes"] = notes ? text(cap(*notes, kNotesCap)) : Json(nullptr);
    row["is_completed"] = isCompleted;
    row["completed_at_ms"] = completedAtMs && *completedAtMs >= 0 ? Json(*completedAtMs) : Json(nullptr);
    row["due_date"] = isDay(dueDate) ? text(*dueDate) : Json(nullptr);
    row["priority"] = std::clamp(priority, 0, 3);
    row["sort_order"] = std::clamp<qint64>(sortOrder, 0, kMaxSortOrder);
    row["client_updated_at_ms"] = std::max<qint64>(clientUpdatedAtMs, 0);
    row["list_ugid"] = isValidId(listUgid) ? text(*listUgid) : Json(nullptr);
    row["label_ugid"] = isValidId(labelUgid) ? text(*labelUgid) : Json(nullptr);
    row["is_skipped"] = isCompleted && isSkipped;
    // Without a valid series id the three series keys are left out of the row, unlike the other
    // optional fields, which are sent as null.
    if (isValidId(seriesUgid)) {
        row["series_ugid"] = text(*seriesUgid);
        row["series_rule"] = isRuleName(seriesRule) ? text(*seriesRule) : Json(nullptr);
        row["series_until"] = isDay(seriesUntil) ? text(*seriesUntil) : Json(nullptr);
    }
    return row;
}

Json TodoItem::toCache() const {
    Json row = Json::object();
    row["todo_ugid"] = text(todoUgid);
    row["title"] = text(title);
    row["notes"] = optText(notes);
    row["is_completed"] = isCompleted;
    row["completed_at_ms"] = optInt(completedAtMs);
    row["due_date"] = optText(dueDate);
    row["priority"] = priority;
    row["sort_order"] = sortOrder;
    row["client_updated_at_ms"] = clientUpdatedAtMs;
    row["list_ugid"] = optText(listUgid);
    row["label_ugid"] = optText(labelUgid);
    row["is_skipped"] = isSkipped;
    row["series_ugid"] = optText(seriesUgid);
    row["series_rule"] = optText(seriesRule);
    row["series_until"] = optText(seriesUntil);
    row["dirty"] = dirty;
    return row;
}

// An unset member of `c` means "keep", so it cannot express "set to none"; that is what the clear
// flags are for. The series fields have no such flag and can only be replaced here.
TodoItem TodoItem::copyWith(const TodoItemChanges &c) const {
    TodoItem t = *this;
    if (c.title) t.title = *c.title;
    if (c.notes) t.notes = c.notes;
    if (c.isCompleted) t.isCompleted = *c.isCompleted;
    if (c.completedAtMs) t.completedAtMs = c.completedAtMs;
    if (c.dueDate) t.dueDate = c.dueDate;
    if (c.priority) t.priority = *c.priority;
    if (c.sortOrder) t.sortOrder = *c.sortOrder;
    if (c.clientUpdatedAtMs) t.clientUpdatedAtMs = *c.clientUpdatedAtMs;
    if (c.listUgid) t.listUgid = c.listUgid;
    if (c.labelUgid) t.labelUgid = c.labelUgid;
    if (c.isSkipped) t.isSkipped = *c.isSkipped;
    if (c.seriesUgid) t.seriesUgid = c.seriesUgid;
    if (c.seriesRule) t.seriesRule = c.seriesRule;
    if (c.seriesUntil) t.seriesUntil = c.seriesUntil;
    if (c.dirty) t.dirty = *c.dirty;
    // The resets must follow the assignments above, or a value given together with its clear flag
    // would survive.
    if (c.clearNotes) t.notes.reset();
    if (c.clearCompletedAt) t.completedAtMs.reset();
    if (c.clearDueDate) t.dueDate.reset();
    if (c.clearList) t.listUgid.reset();
    if (c.clearLabel) t.labelUgid.reset();
    return t;
}

// With n = 5 and a pair at units 4 and 5, the cut moves back to 4 and the whole pair goes. Reading
// `text.at(cut)` is in range because the early return leaves only texts longer than `n`.
QString TodoItem::cap(const QString &text, int n) {
    if (text.size() <= n) return text;
    if (n <= 0) return QString();
    int cut = n;
    // Unit n-1 opens a pair whose second half would be cut off.
    if (text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate()) --cut;
    return text.left(cut);
}

bool TodoItem::isValidId(const std::optional<QString> &id) {
    return id && idPattern().match(*id).hasMatch();
}

QString TodoItem::toString() const {
    // One `arg` call with all the values replaces the markers in a single pass, so a "%3" typed
    // into a title is not filled in as a marker.
    return QStringLiteral("TodoItem(%1, \"%2\"%3%4%5)")
        .arg(todoUgid, title, isCompleted ? QStringLiteral(", done") : QString(),
             isSkipped ? QStringLiteral(", skipped") : QString(), dirty ? QStringLiteral(", dirty") : QString());
}

// ---- Lists ----------------------------------------------------------------

TodoList TodoList::fromJson(const Json &map) {
    TodoList l;
    l.listUgid = textOf(member(map, "list_ugid")).value_or(QString());
    l.name = cleanName(textOf(member(map, "name")).value_or(QString()));
    l.icon = cleanIcon(textOf(member(map, "icon")));
    l.sortOrder = intOf(member(map, "sort_order")).value_or(0);
    l.clientUpdatedAtMs = intOf(member(map, "client_updated_at_ms")).value_or(0);
    l.dirty = boolOf(member(map, "dirty"));
    return l;
}

// The default list has no id and therefore always gives none here, which keeps it out of every
// request.
std::optional<Json> TodoList::toWire() const {
    const QString clean = cleanName(name);
    if (!TodoItem::isValidId(listUgid) || clean.isEmpty()) return std::nullopt;
    Json row = Json::object();
    row["list_ugid"] = text(*listUgid);
    row["name"] = text(clean);
    row["icon"] = text(cleanIcon(icon));
    row["sort_order"] = std::clamp<qint64>(sortOrder, 0, TodoItem::kMaxSortOrder);
    row["client_updated_at_ms"] = std::max<qint64>(clientUpdatedAtMs, 0);
    return row;
}

Json TodoList::toCache() const {
    Json row = Json::object();
    row["list_ugid"] = optText(listUgid);
    row["name"] = text(name);
    row["icon"] = text(icon);
    row["sort_order"] = sortOrder;
    row["client_updated_at_ms"] = clientUpdatedAtMs;
    row["dirty"] = dirty;
    return row;
}

TodoList TodoList::copyWith(const Changes &c, bool isDirty) const {
    TodoList l = *this;
    if (c.name) l.name = *c.name;
    if (c.icon) l.icon = *c.icon;
    if (c.sortOrder) l.sortOrder = *c.sortOrder;
    if (c.clientUpdatedAtMs) l.clientUpdatedAtMs = *c.clientUpdatedAtMs;
    // Taken from the argument and not from the copied list, so each caller has to decide whether
    // the result still needs sending.
    l.dirty = isDirty;
    return l;
}

QString TodoList::cleanName(const QString &raw) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString s = raw;
    s.replace(space, QStringLiteral(" "));
    // The second trim matters after a cut: if the 60th unit is a space, the capped name would end
    // in it.
    return TodoItem::cap(s.trimmed(), kNameCap).trimmed();
}

// Needs a lower-case group, a colon and a name of 1 to 32 characters. "General:tasks" fails on its
// capital letter and, like a missing icon, becomes "general:tasks".
QString TodoList::cleanIcon(const std::optional<QString> &icon) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z]+:[a-z0-9_-]{1,32}$"));
    return icon && pattern.match(*icon).hasMatch() ? *icon : QStringLiteral("general:tasks");
}

QList<TodoList> TodoList::sorted(QList<TodoList> lists) {
    std::stable_sort(lists.begin(), lists.end(),
                     [](const TodoList &a, const TodoList &b) { return a.sortOrder < b.sortOrder; });
    return lists;
}

QString TodoList::toString() const {
    return QStringLiteral("TodoList(%1, \"%2\"%3)")
        .arg(listUgid.value_or(QStringLiteral("default")), name, dirty ? QStringLiteral(", dirty") : QString());
}

}  // namespace quillory
