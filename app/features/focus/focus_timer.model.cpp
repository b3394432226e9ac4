/*
 * Reads focus timers from JSON, writes them back and keeps their fields within range and in
 * agreement with each other. The rules sit in normalized, which fromJson, toJson and create pass
 * through. copyWith applies changes as given, so its result can break those rules until it is
 * normalized. The enums travel as fixed texts, and the functions for the two directions must be
 * changed together.
 */
#include "features/focus/focus_timer.model.h"

#include <algorithm>

namespace quillory {

using namespace focus_json;

// The last kind leaves the switch by break, so a value outside the enum still gets a text. Without
// a default label the compiler can warn when a new kind is not handled.
QString wireName(FocusKind kind) {
    switch (kind) {
        case FocusKind::stopwatch:
            return QStringLiteral("stopwatch");
        case FocusKind::countdown:
            return QStringLiteral("countdown");
        case FocusKind::pomodoro:
            break;
    }
    return QStringLiteral("pomodoro");
}

QString wireName(FocusState state) {
    switch (state) {
        case FocusState::running:
            return QStringLiteral("running");
        case FocusState::paused:
            return QStringLiteral("paused");
        case FocusState::idle:
            break;
    }
    return QStringLiteral("idle");
}

// These texts must match focusPhaseFromWire; a phase written under a text it does not know would
// be read back as focus.
QString wireName(FocusPhase phase) {
    switch (phase) {
        case FocusPhase::shortBreak:
            return QStringLiteral("short_break");
        case FocusPhase::longBreak:
            return QStringLiteral("long_break");
        case FocusPhase::focus:
            break;
    }
    return QStringLiteral("focus");
}

QString wireName(FocusGoalPeriod period) {
    switch (period) {
        case FocusGoalPeriod::week:
            return QStringLiteral("week");
        case FocusGoalPeriod::month:
            return QStringLiteral("month");
        case FocusGoalPeriod::day:
            break;
    }
    return QStringLiteral("day");
}

// Text that is not known reads as pomodoro, so an unfamiliar kind does not make the whole timer
// unreadable.
FocusKind focusKindFromWire(const QString &text) {
    if (text == QLatin1String("stopwatch")) return FocusKind::stopwatch;
    if (text == QLatin1String("countdown")) return FocusKind::countdown;
    return FocusKind::pomodoro;
}

// Unknown states read as idle, so a timer is not set running by text that cannot be understood.
FocusState focusStateFromWire(const QString &text) {
    if (text == QLatin1String("running")) return FocusState::running;
    if (text == QLatin1String("paused")) return FocusState::paused;
    return FocusState::idle;
}

FocusPhase focusPhaseFromWire(const QString &text) {
    if (text == QLatin1String("short_break")) return FocusPhase::shortBreak;
    if (text == QLatin1String("long_break")) return FocusPhase::longBreak;
    return FocusPhase::focus;
}

// Unlike the other readers this has no default: an unknown period gives none, since guessing one
// would change what the goal means.
std::optional<FocusGoalPeriod> focusGoalPeriodFromWire(const QString &text) {
    if (text == QLatin1String("day")) return FocusGoalPeriod::day;
    if (text == QLatin1String("week")) return FocusGoalPeriod::week;
    if (text == QLatin1String("month")) return FocusGoalPeriod::month;
    return std::nullopt;
}

// The static local is built on the first call and then reused, which avoids compiling the
// expression for each check. Ids are 8 to 50 ASCII letters, digits or hyphens, so the 36
// characters of a UUID without braces fit.
const QRegularExpression &FocusLimits::idPattern() {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9-]{8,50}$"));
    return pattern;
}

const QRegularExpression &FocusLimits::minimalViewPattern() {
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_]{1,24}$"));
    return pattern;
}

bool FocusLimits::isId(const QString &text) {
    // `$` would also match before a final line break.
    return !text.endsWith(QLatin1Char('\n')) && idPattern().match(text).hasMatch();
}

bool FocusLimits::isMinimalViewName(const QString &text) {
    return !text.endsWith(QLatin1Char('\n')) && minimalViewPattern().match(text).hasMatch();
}

// Cuts to at most maxUnits UTF-16 units without splitting a surrogate pair. Example: a letter
// followed by one emoji is 3 units; with a limit of 2 the emoji would end at 3, so only the letter
// is kept.
QString truncateUnits(const QString &text, int maxUnits) {
    if (text.size() <= maxUnits) return text;
    qsizetype i = 0;
    while (i < text.size()) {
        // A surrogate without its partner counts as one unit, which keeps the walk moving through
        // malformed text.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const int width = pair ? 2 : 1;
        if (i + width > maxUnits) break;
        i += width;
    }
    return text.left(i);
}

QString sanitizeTimerName(const QString &name, const QString &fallback) {
    // Trimmed again after the cut, which can end on a space: 119 letters, a space and more text
    // are cut to 120 units and end as 119 letters.
    const QString cut = truncateUnits(name.trimmed(), 120).trimmed();
    return cut.isEmpty() ? fallback : cut;
}

namespace {

// In larger units the time limits are 24 hours for a phase, 2 hours for a break and 31 days for a
// goal.
constexpr qint64 kMaxPhaseSeconds = 86400;
constexpr qint64 kMaxBreakSeconds = 7200;
constexpr qint64 kMaxSortOrder = 1'000'000;
constexpr qint64 kMaxRound = 999;
constexpr qint64 kMaxRounds = 12;
constexpr qint64 kMaxGoalSeconds = 2'678'400;

// Fixes the type to qint64, since std::clamp cannot deduce one type from a qint64 and plain int
// bounds.
qint64 clamp(qint64 v, qint64 lo, qint64 hi) {
    return std::clamp(v, lo, hi);
}

// None stays none and a negative value becomes 0, so an unset time is not mistaken for time zero.
std::optional<qint64> notBelowZero(std::optional<qint64> v) {
    if (v && *v < 0) return 0;
    return v;
}

}  // namespace

// A readable number outside the range moves to the nearest bound, while a missing or unreadable
// one takes the fallback. For focus_seconds, 100000 gives 86400, 0 gives 1 and a missing field
// gives 1500.
qint64 FocusTimer::_clampInt(const Json *value, qint64 min, qint64 max, qint64 fallback) {
    const std::optional<qint64> n = value ? lenientInteger(*value) : std::nullopt;
    return n ? clamp(*n, min, max) : fallback;
}

std::optional<qint64> FocusTimer::_optMs(const Json *value) {
    return notBelowZero(value ? lenientInteger(*value) : std::nullopt);
}

// Takes JSON booleans, numbers (non-zero is true) and the texts true, 1, false and 0. Anything
// else, such as null or the text yes, gives the fallback instead of an error.
bool FocusTimer::_bool(const Json *value, bool fallback) {
    if (!value) return fallback;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0;
    if (value->is_string()) {
        const std::string &s = value->get_ref<const std::string &>();
        if (s == "true" || s == "1") return true;
        if (s == "false" || s == "0") return false;
    }
    return fallback;
}

// Builds a timer from loosely typed data: missing settings take defaults and numbers are clamped
// one by one, then normalized settles the rules that span several fields.
FocusTimer FocusTimer::fromJson(const Json &map) {
    FocusTimer t;
    t.timerUgid = optTextOf(map, "timer_ugid").value_or(QString());
    t.name = optTextOf(map, "name").value_or(QString());
    t.emoji = optTextOf(map, "emoji");
    t.color = optTextOf(map, "color");
    t.kind = focusKindFromWire(optTextOf(map, "kind").value_or(QString()));
    // The defaults are 25 minutes of focus, 5 and 15 minutes of break and 4 rounds. A focus phase
    // lasts at least 1 second, while a break may be 0.
    t.focusSeconds = _clampInt(member(map, "focus_seconds"), 1, kMaxPhaseSeconds, 1500);
    t.shortBreakSeconds = _clampInt(member(map, "short_break_seconds"), 0, kMaxBreakSeconds, 300);
    t.longBreakSeconds = _clampInt(member(map, "long_break_seconds"), 0, kMaxBreakSeconds, 900);
    t.roundsBeforeLongBreak = _clampInt(member(map, "rounds_before_long_break"), 1, kMaxRounds, 4);
    t.autoStartBreaks = _bool(member(map, "auto_start_breaks"), true);
    t.autoStartFocus = _bool(member(map, "auto_start_focus"), false);
    t.sortOrder = _clampInt(member(map, "sort_order"), 0, kMaxSortOrder, 0);
    t.state = focusStateFromWire(optTextOf(map, "state").value_or(QString()));
    t.phase = focusPhaseFromWire(optTextOf(map, "phase").value_or(QString()));
    t.round = _clampInt(member(map, "round"), 1, kMaxRound, 1);
    t.phaseStartedAtMs = _optMs(member(map, "phase_started_at_ms"));
    t.phasePausedAtMs = _optMs(member(map, "phase_paused_at_ms"));
    t.phasePausedTotalMs = _optMs(member(map, "phase_paused_total_ms")).value_or(0);
    t.phasePlannedSeconds = _clampInt(member(map, "phase_planned_seconds"), 0, kMaxPhaseSeconds, 0);
    t.clientUpdatedAtMs = _optMs(member(map, "client_updated_at_ms")).value_or(0);
    t.runLabelUgid = optTextOf(map, "run_label_ugid");
    t.goalSeconds = _clampInt(member(map, "goal_seconds"), 0, kMaxGoalSeconds, 0);
    t.goalPeriod = focusGoalPeriodFromWire(optTextOf(map, "goal_period").value_or(QString()));
    t.runTodoUgid = optTextOf(map, "run_todo_ugid");
    t.runTodoKnown = member(map, "run_todo_ugid") != nullptr;
    // A value that is not text leaves the view unset.
    if (const Json *view = member(map, "minimal_view"); view && view->is_string()) t.minimalView = textOf(*view);
    return t.normalized();
}

Json FocusTimer::toJson() const {
    // From here on the fields are read from t, not from this, so out-of-range values are corrected
    // before they are written.
    const FocusTimer t = normalized();
    const auto optMs = [](const std::optional<qint64> &v) { return v ? Json(*v) : Json(nullptr); };
    Json out = Json::object();
    out["timer_ugid"] = utf8(t.timerUgid);
    out["name"] = utf8(t.name);
    out["emoji"] = optionalText(t.emoji);
    out["color"] = optionalText(t.color);
    out["kind"] = utf8(wireName(t.kind));
    out["focus_seconds"] = t.focusSeconds;
    out["short_break_seconds"] = t.shortBreakSeconds;
    out["long_break_seconds"] = t.longBreakSeconds;
    out["rounds_before_long_break"] = t.roundsBeforeLongBreak;
    out["auto_start_breaks"] = t.autoStartBreaks;
    out["auto_start_focus"] = t.autoStartFocus;
    out["sort_order"] = t.sortOrder;
    out["state"] = utf8(wireName(t.state));
    out["phase"] = utf8(wireName(t.phase));
    out["round"] = t.round;
    out["phase_started_at_ms"] = optMs(t.phaseStartedAtMs);
    out["phase_paused_at_ms"] = optMs(t.phasePausedAtMs);
    out["phase_paused_total_ms"] = t.phasePausedTotalMs;
    out["phase_planned_seconds"] = t.phasePlannedSeconds;
    out["client_updated_at_ms"] = t.clientUpdatedAtMs;
    out["run_label_ugid"] = optionalText(t.runLabelUgid);
    // Goal length and period are written as a pair, both set or both null; hasGoal also guards the
    // access to the period.
    out["goal_seconds"] = t.hasGoal() ? Json(t.goalSeconds) : Json(nullptr);
    out["goal_period"] = t.hasGoal() ? Json(utf8(wireName(*t.goalPeriod))) : Json(nullptr);
    if (t.runTodoKnown) out["run_todo_ugid"] = optionalText(t.runTodoUgid);
    if (t.minimalView) out["minimal_view"] = utf8(*t.minimalView);
    return out;
}

// Returns a corrected copy and leaves this timer as it is. The order matters further down, where
// the state is settled before the times that depend on it.
FocusTimer FocusTimer::normalized() const {
    FocusTimer t = *this;
    t.name = sanitizeTimerName(name);
    // The limits count UTF-16 units, so an emoji built from several code points uses up more than
    // one or two of them.
    if (t.emoji) t.emoji = truncateUnits(*t.emoji, 16);
    if (t.color) t.color = truncateUnits(*t.color, 20);
    t.focusSeconds = clamp(focusSeconds, 1, kMaxPhaseSeconds);
    t.shortBreakSeconds = clamp(shortBreakSeconds, 0, kMaxBreakSeconds);
    t.longBreakSeconds = clamp(longBreakSeconds, 0, kMaxBreakSeconds);
    t.roundsBeforeLongBreak = clamp(roundsBeforeLongBreak, 1, kMaxRounds);
    t.sortOrder = clamp(sortOrder, 0, kMaxSortOrder);
    t.round = clamp(round, 1, kMaxRound);
    t.phasePlannedSeconds = clamp(phasePlannedSeconds, 0, kMaxPhaseSeconds);
    // Only pomodoro timers have breaks, so the other kinds are put back to the focus phase.
    if (t.kind != FocusKind::pomodoro) t.phase = FocusPhase::focus;
    // A stopwatch has no planned end, whatever length was stored.
    if (t.kind == FocusKind::stopwatch) t.phasePlannedSeconds = 0;
    t.phaseStartedAtMs = notBelowZero(phaseStartedAtMs);
    t.phasePausedAtMs = notBelowZero(phasePausedAtMs);
    t.phasePausedTotalMs = std::max<qint64>(phasePausedTotalMs, 0);
    t.clientUpdatedAtMs = std::max<qint64>(clientUpdatedAtMs, 0);

    // A timer without a start time cannot be running or paused. Making it idle first also lets the
    // last branch below read phaseStartedAtMs without a check.
    if (t.state != FocusState::idle && !t.phaseStartedAtMs) t.state = FocusState::idle;
    if (t.state == FocusState::idle) {
        t.phaseStartedAtMs.reset();
        t.phasePausedAtMs.reset();
        t.phasePausedTotalMs = 0;
    } else if (t.state == FocusState::running) {
        // A running timer has no current pause, but it keeps phasePausedTotalMs, the sum of the
        // earlier ones.
        t.phasePausedAtMs.reset();
    } else {
        // A pause cannot begin before its phase. With a start of 5000, a pause at 3000 or a
        // missing one becomes 5000, while 8000 stays.
        t.phasePausedAtMs = std::max(t.phasePausedAtMs.value_or(*t.phaseStartedAtMs), *t.phaseStartedAtMs);
    }

    // Malformed ids are dropped rather than repaired, as a changed id could point to something
    // else.
    if (!FocusLimits::isId(t.runLabelUgid)) t.runLabelUgid.reset();
    if (!FocusLimits::isId(t.runTodoUgid)) t.runTodoUgid.reset();
    t.goalSeconds = clamp(goalSeconds, 0, kMaxGoalSeconds);
    // Checked after the clamp, so a negative goal length has already become 0 here. Both fields
    // are cleared together, which leaves no half goal behind.
    if (!t.hasGoal()) {
        t.goalSeconds = 0;
        t.goalPeriod.reset();
    }
    // An empty text is kept as a value of its own, distinct from none; other names that break the
    // pattern are dropped.
    if (t.minimalView && !t.minimalView->isEmpty() && !FocusLimits::isMinimalViewName(*t.minimalView))
        t.minimalView.reset();
    return t;
}

// Copies the timer with the given changes. An empty optional means unchanged, which is why
// removing a value needs a separate clear flag. Nothing is normalized, and the change stamp moves
// only if the caller passes one.
FocusTimer FocusTimer::copyWith(const FocusTimerChanges &c) const {
    FocusTimer t = *this;
    if (c.name) t.name = *c.name;
    if (c.emoji) t.emoji = c.emoji;
    if (c.color) t.color = c.color;
    if (c.kind) t.kind = *c.kind;
    if (c.focusSeconds) t.focusSeconds = *c.focusSeconds;
    if (c.shortBreakSeconds) t.shortBreakSeconds = *c.shortBreakSeconds;
    if (c.longBreakSeconds) t.longBreakSeconds = *c.longBreakSeconds;
    if (c.roundsBeforeLongBreak) t.roundsBeforeLongBreak = *c.roundsBeforeLongBreak;
    if (c.autoStartBreaks) t.autoStartBreaks = *c.autoStartBreaks;
    if (c.autoStartFocus) t.autoStartFocus = *c.autoStartFocus;
    if (c.sortOrder) t.sortOrder = *c.sortOrder;
    if (c.state) t.state = *c.state;
    if (c.phase) t.phase = *c.phase;
    if (c.round) t.round = *c.round;
    if (c.phaseStartedAtMs) t.phaseStartedAtMs = c.phaseStartedAtMs;
    if (c.phasePausedAtMs) t.phasePausedAtMs = c.phasePausedAtMs;
    if (c.phasePausedTotalMs) t.phasePausedTotalMs = *c.phasePausedTotalMs;
    if (c.phasePlannedSeconds) t.phasePlannedSeconds = *c.phasePlannedSeconds;
    if (c.clientUpdatedAtMs) t.clientUpdatedAtMs = *c.clientUpdatedAtMs;
    if (c.runLabelUgid) t.runLabelUgid = c.runLabelUgid;
    if (c.runTodoUgid) t.runTodoUgid = c.runTodoUgid;
    if (c.goalSeconds) t.goalSeconds = *c.goalSeconds;
    if (c.goalPeriod) t.goalPeriod = c.goalPeriod;
    if (c.minimalView) t.minimalView = c.minimalView;
    if (c.clearEmoji) t.emoji.reset();
    if (c.clearColor) t.color.reset();
    if (c.clearPhaseStartedAt) t.phaseStartedAtMs.reset();
    if (c.clearPhasePausedAt) t.phasePausedAtMs.reset();
    if (c.clearRunLabel) t.runLabelUgid.reset();
    if (c.clearRunTodo) t.runTodoUgid.reset();
    if (c.clearGoal) {
        t.goalSeconds = 0;
        t.goalPeriod.reset();
    }
    if (c.clearMinimalView) t.minimalView.reset();
    if (c.runTodoUgid || c.clearRunTodo) t.runTodoKnown = true;
    return t;
}

// Builds a new timer from the given settings and fills the rest with the same defaults as
// fromJson, except that a countdown starts at 10 minutes instead of 25.
FocusTimer FocusTimer::create(const QString &timerUgid, const QString &name, FocusKind kind, qint64 sortOrder,
                              qint64 createdAtMs, const FocusTimerSettings &s) {
    FocusTimer t;
    t.timerUgid = timerUgid;
    t.name = name;
    t.emoji = s.emoji;
    t.color = s.color;
    t.kind = kind;
    t.focusSeconds = s.focusSeconds.value_or(kind == FocusKind::countdown ? 600 : 1500);
    t.shortBreakSeconds = s.shortBreakSeconds.value_or(300);
    t.longBreakSeconds = s.longBreakSeconds.value_or(900);
    t.roundsBeforeLongBreak = s.roundsBeforeLongBreak.value_or(4);
    t.autoStartBreaks = s.autoStartBreaks.value_or(true);
    t.autoStartFocus = s.autoStartFocus.value_or(false);
    t.sortOrder = sortOrder;
    t.clientUpdatedAtMs = createdAtMs;
    t.runTodoKnown = true;
    t.minimalView = s.minimalView;
    t = t.normalized();
    // Set after normalized, so it follows the clamped length: a requested focus of 0 seconds
    // becomes 1, and 1 is planned.
    t.phasePlannedSeconds = kind == FocusKind::stopwatch ? 0 : t.focusSeconds;
    return t;
}

// Returns the picked view if its name is valid. Otherwise the result is an empty text when the
// timer has a view value to override, and none when it has none, so that nothing is written
// without need.
std::optional<QString> FocusTimer::minimalViewFor(const std::optional<QString> &picked) const {
    if (picked && FocusLimits::isMinimalViewName(*picked)) return picked;
    if (minimalView) return QString();
    return std::nullopt;
}

QString FocusTimer::toString() const {
    const auto opt = [](const std::optional<qint64> &v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    const auto text = [](const std::optional<QString> &v) { return v ? *v : QStringLiteral("-"); };
    // The period may be read only because hasGoal was tested first.
    const QString goal =
        hasGoal() ? QStringLiteral("%1/%2").arg(goalSeconds).arg(wireName(*goalPeriod)) : QStringLiteral("-");
    return QStringLiteral(
               "FocusTimer(%1, %2, %3, %4, %5 r%6, started=%7, paused=%8+%9, planned=%10, label=%11, "
               "goal=%12, todo=%13, view=%14)")
        .arg(timerUgid, name, wireName(kind), wireName(state), wireName(phase))
        .arg(round)
        .arg(opt(phaseStartedAtMs), opt(phasePausedAtMs))
        .arg(phasePausedTotalMs)
        .arg(phasePlannedSeconds)
        .arg(text(runLabelUgid), goal, runTodoKnown ? text(runTodoUgid) : QStringLiteral("?"), text(minimalView));
}

// Equal timers must give equal hashes, so a field may be mixed in here only if operator== compares
// it too. The change stamp is included, so timers that sameIgnoringStamp calls equal can still
// hash differently.
size_t qHash(const FocusTimer &t, size_t seed) noexcept {
    using focus_hash::mix;
    using focus_hash::of;
    size_t h = seed;
    h = mix(h, of(t.timerUgid));
    h = mix(h, of(t.name));
    h = mix(h, of(t.emoji));
    h = mix(h, of(t.color));
    h = mix(h, of(t.kind));
    h = mix(h, of(t.focusSeconds));
    h = mix(h, of(t.shortBreakSeconds));
    h = mix(h, of(t.longBreakSeconds));
    h = mix(h, of(t.roundsBeforeLongBreak));
    h = mix(h, of(t.autoStartBreaks));
    h = mix(h, of(t.autoStartFocus));
    h = mix(h, of(t.sortOrder));
    h = mix(h, of(t.state));
    h = mix(h, of(t.phase));
    h = mix(h, of(t.round));
    h = mix(h, of(t.phaseStartedAtMs));
    h = mix(h, of(t.phasePausedAtMs));
    h = mix(h, of(t.phasePausedTotalMs));
    h = mix(h, of(t.phasePlannedSeconds));
    h = mix(h, of(t.clientUpdatedAtMs));
    h = mix(h, of(t.runLabelUgid));
    h = mix(h, of(t.goalSeconds));
    h = mix(h, of(t.goalPeriod));
    h = mix(h, of(t.runTodoUgid));
    h = mix(h, of(t.runTodoKnown));
    h = mix(h, of(t.minimalView));
    return h;
}

}  // namespace quillory
