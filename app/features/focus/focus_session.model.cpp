#include "features/focus/focus_session.model.h"

#include <QDateTime>
#include <QUuid>
#include <algorithm>

#include "features/common/day_keys.h"
#include "features/common/sync_clock.h"

namespace quillory {

using namespace focus_json;

namespace {

// Numbers round; anything else must be whole-integer text ("12.5" is not).
qint64 wholeOf(const Json *value) {
    // A missing value gives 0, and so does text that doesn't parse or is too large for 64 bits. "
    // 12 " reads as 12 and "12.5" as 0.
    if (!value) return 0;
    if (const auto n = roundedNumber(*value)) return *n;
    bool ok = false;
    const qint64 parsed = textOf(*value).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

// True, the number 1 and the text "true" count as completed. Anything else is false, including the
// number 2 and the text "1".
bool completedOf(const Json *value) {
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() == 1;
    return value->is_string() && value->get_ref<const std::string &>() == "true";
}

// Empty text becomes no value, so "no label" has a single form and sessions can be grouped by
// comparing the optionals.
std::optional<QString> nonEmptyText(const Json &map, const char *key) {
    auto text = optTextOf(map, key);
    if (text && text->isEmpty()) text.reset();
    return text;
}

}  // namespace

FocusSession FocusSession::fromJson(const Json &map) {
    FocusSession s;
    s.sessionUgid = optTextOf(map, "session_ugid").value_or(QString());
    s.timerUgid = optTextOf(map, "timer_ugid").value_or(QString());
    s.kind = focusKindFromWire(optTextOf(map, "kind").value_or(QString()));
    s.phase = focusPhaseFromWire(optTextOf(map, "phase").value_or(QString()));
    s.startedAtMs = wholeOf(member(map, "started_at_ms"));
    s.endedAtMs = wholeOf(member(map, "ended_at_ms"));
    s.elapsedSeconds = wholeOf(member(map, "elapsed_seconds"));
    s.plannedSeconds = wholeOf(member(map, "planned_seconds"));
    s.completed = completedOf(member(map, "completed"));
    s.localDate = optTextOf(map, "local_date").value_or(QString());
    s.labelUgid = nonEmptyText(map, "label_ugid");
    s.todoUgid = nonEmptyText(map, "todo_ugid");
    if (s.todoUgid) s.todoTitle = nonEmptyText(map, "todo_title");
    return s;
}

Json FocusSession::toJson() const {
    // A negative start is written as 0. With a start of 5000 and an end of 4000, both are written
    // as 5000.
    const qint64 start = std::max<qint64>(startedAtMs, 0);
    Json out = Json::object();
    out["session_ugid"] = utf8(sessionUgid);
    out["timer_ugid"] = utf8(timerUgid);
    out["kind"] = utf8(wireName(kind));
    out["phase"] = utf8(wireName(phase));
    out["started_at_ms"] = start;
    // Compared with the written start, so the pair never runs backwards.
    out["ended_at_ms"] = std::max(endedAtMs, start);
    // Lengths are kept between zero and one day: 90000 seconds go out as 86400.
    out["elapsed_seconds"] = std::clamp<qint64>(elapsedSeconds, 0, 86400);
    out["planned_seconds"] = std::clamp<qint64>(plannedSeconds, 0, 86400);
    out["completed"] = completed;
    out["local_date"] = utf8(localDate);
    // An id that is absent or fails the check leaves its key out altogether instead of writing
    // null.
    if (FocusLimits::isId(labelUgid)) out["label_ugid"] = utf8(*labelUgid);
    if (FocusLimits::isId(todoUgid)) out["todo_ugid"] = utf8(*todoUgid);
    return out;
}

FocusSession FocusSession::_copy(const std::optional<QString> &label, const std::optional<QString> &todo) const {
    FocusSession s = *this;
    s.labelUgid = label;
    s.todoUgid = todo;
    if (todo != todoUgid) s.todoTitle.reset();
    return s;
}

FocusSession FocusSession::withLabel(const std::optional<QString> &label) const {
    return _copy(label, todoUgid);
}

FocusSession FocusSession::withTodo(const std::optional<QString> &todo) const {
    return _copy(labelUgid, todo);
}

QString FocusSession::toString() const {
    const auto text = [](const std::optional<QString> &v) { return v ? *v : QStringLiteral("-"); };
    // Each arg call fills the lowest place numbers still open, so the calls have to stay in the
    // order of the placeholders.
    return QStringLiteral("FocusSession(%1, %2, %3/%4 s, completed=%5, %6, label=%7, todo=%8)")
        .arg(wireName(phase), wireName(kind))
        .arg(elapsedSeconds)
        .arg(plannedSeconds)
        .arg(completed ? QStringLiteral("true") : QStringLiteral("false"), localDate, text(labelUgid), text(todoUgid));
}

size_t qHash(const FocusSession &s, size_t seed) noexcept {
    using focus_hash::mix;
    using focus_hash::of;
    size_t h = seed;
    h = mix(h, of(s.sessionUgid));
    h = mix(h, of(s.timerUgid));
    h = mix(h, of(s.kind));
    h = mix(h, of(s.phase));
    h = mix(h, of(s.startedAtMs));
    h = mix(h, of(s.endedAtMs));
    h = mix(h, of(s.elapsedSeconds));
    h = mix(h, of(s.plannedSeconds));
    h = mix(h, of(s.completed));
    h = mix(h, of(s.localDate));
    h = mix(h, of(s.labelUgid));
    h = mix(h, of(s.todoUgid));
    h = mix(h, of(s.todoTitle));
    return h;
}

// The conversion uses the device's time zone, so the same instant can fall on different days on
// two devices.
QString localDateOfMs(qint64 epochMs) {
    return days::localDate(QDateTime::fromMSecsSinceEpoch(epochMs));
}

QString stableSessionUgid(const QString &timerUgid, FocusPhase phase, qint64 round, qint64 phaseStartedAtMs) {
    // This namespace is part of every id made here. Changing it would give the same phase a new
    // id, and repeats would no longer match.
    static const QUuid ns(QStringLiteral("3b8f2a61-5c4e-4d7a-9e21-7f0c6d58a4b2"));
    // The separators keep neighbouring numbers apart: without them round 1 with start 23 and round
    // 12 with start 3 would give the same name.
    const QString name =
        QStringLiteral("%1|%2|%3|%4")
            .arg(timerUgid, wireName(phase), QString::number(round), QString::number(phaseStartedAtMs));
    return QUuid::createUuidV5(ns, name.toUtf8()).toString(QUuid::WithoutBraces);
}

}  // namespace quillory
