/*
 * Moves a timer between idle, running and paused, and reports the sessions that each step
 * finishes. No ticks are counted: times follow from the stored start, the pauses and the time the
 * caller passes in. The transitions leave their input alone and return a changed copy, which the
 * caller has to keep together with the sessions. pause, stop and skip first go through advance, so
 * phases that ended unnoticed are recorded before the new action applies.
 */
#include "features/focus/focus_engine.h"

#include <algorithm>

#include "features/common/sync_clock.h"

namespace quillory {

namespace focus_rounds {

// Round 999 is followed by 1.
qint64 roundAfter(qint64 round) {
    return round >= 999 ? 1 : round + 1;
}

}  // namespace focus_rounds

QString FocusBoundary::toString() const {
    const QString next =
        nextPhase ? QStringLiteral("%1 r%2").arg(wireName(*nextPhase)).arg(nextRound.value_or(0)) : QStringLiteral("-");
    return QStringLiteral("FocusBoundary(%1, %2 r%3 -> %4, starts=%5)")
        .arg(QString::number(endsAtMs), wireName(phase), QString::number(round), next,
             starts ? QStringLiteral("true") : QStringLiteral("false"));
}

// The length from the settings. A countdown has one length whatever its phase, and 0 for a
// stopwatch means that it has no planned end.
qint64 FocusEngine::_phaseSeconds(const FocusTimer &t, FocusPhase phase) {
    switch (t.kind) {
        case FocusKind::countdown:
            return t.focusSeconds;
        case FocusKind::stopwatch:
            return 0;
        case FocusKind::pomodoro:
            break;
    }
    switch (phase) {
        case FocusPhase::shortBreak:
            return t.shortBreakSeconds;
        case FocusPhase::longBreak:
            return t.longBreakSeconds;
        case FocusPhase::focus:
            break;
    }
    return t.focusSeconds;
}

// Started at 1000 with 500 of finished pauses, a timer shows 3500 at 5000. While paused, the
// moment of the pause stands in for now, so the value stands still.
qint64 FocusEngine::elapsedMs(const FocusTimer &t, qint64 nowMs) {
    if (t.state == FocusState::idle || !t.phaseStartedAtMs) return 0;
    const qint64 until = t.state == FocusState::paused && t.phasePausedAtMs ? *t.phasePausedAtMs : nowMs;
    // A clock set back before the start shows nothing elapsed, never less.
    return std::max<qint64>(until - *t.phaseStartedAtMs - t.phasePausedTotalMs, 0);
}

// A phase under way keeps the length it was started with, so editing the settings doesn't move its
// end. An idle timer shows the current settings.
qint64 FocusEngine::plannedMs(const FocusTimer &t) {
    if (t.state != FocusState::idle) return t.phasePlannedSeconds * 1000;
    return _phaseSeconds(t, t.phase) * 1000;
}

qint64 FocusEngine::remainingMs(const FocusTimer &t, qint64 nowMs) {
    if (t.kind == FocusKind::stopwatch) return 0;
    return std::max<qint64>(plannedMs(t) - elapsedMs(t, nowMs), 0);
}

qint64 FocusEngine::displayMs(const FocusTimer &t, qint64 nowMs) {
    return t.kind == FocusKind::stopwatch ? elapsedMs(t, nowMs) : remainingMs(t, nowMs);
}

double FocusEngine::progress(const FocusTimer &t, qint64 nowMs) {
    if (t.kind == FocusKind::stopwatch || t.state == FocusState::idle) return 0;
    const qint64 planned = plannedMs(t);
    // Guards the division against a phase of no length.
    if (planned <= 0) return 0;
    return std::clamp(double(elapsedMs(t, nowMs)) / double(planned), 0.0, 1.0);
}

// A completed focus session counts from 300 seconds on.
bool FocusEngine::countsForStreak(const FocusSession &s) {
    return s.completed && s.phase == FocusPhase::focus && s.elapsedSeconds > 299;
}

// A break keeps the round of the focus phase before it; the round goes up when focus comes next.
// With 4 rounds, focus 4 leads to the long break of round 4 (4 % 4 == 0), then to focus 5.
FocusEngine::PhaseRound FocusEngine::nextPhase(const FocusTimer &t) {
    if (t.kind != FocusKind::pomodoro) return {FocusPhase::focus, 1};
    if (t.phase != FocusPhase::focus) return {FocusPhase::focus, focus_rounds::roundAfter(t.round)};
    // At least 1, since the remainder by zero below is undefined.
    const qint64 rounds = std::max<qint64>(t.roundsBeforeLongBreak, 1);
    const FocusPhase pause = t.round % rounds == 0 ? FocusPhase::longBreak : FocusPhase::shortBreak;
    // A break of no length is left out.
    if (_phaseSeconds(t, pause) > 0) return {pause, t.round};
    return {FocusPhase::focus, focus_rounds::roundAfter(t.round)};
}

// A paused timer has no end, as each moment of pause pushes it back. Start 1000, pauses 500 and 60
// planned seconds give 61500.
std::optional<qint64> FocusEngine::phaseEndMs(const FocusTimer &t) {
    if (t.state != FocusState::running || t.kind == FocusKind::stopwatch || !t.phaseStartedAtMs) return std::nullopt;
    return *t.phaseStartedAtMs + t.phasePausedTotalMs + t.phasePlannedSeconds * 1000;
}

// Empty for kinds without following phases; the callers read that as no.
std::optional<bool> FocusEngine::autoStartFor(const FocusTimer &t, FocusPhase following) {
    if (t.kind != FocusKind::pomodoro) return std::nullopt;
    return following == FocusPhase::focus ? t.autoStartFocus : t.autoStartBreaks;
}

// The start and the stamp are separate: advance starts a phase at the old end but stamps the edit
// with now. The length is fixed here from the settings.
FocusTimer FocusEngine::_runAt(const FocusTimer &t, FocusPhase phase, qint64 round, qint64 startMs, qint64 stamp) {
    FocusTimer r = t;
    r.state = FocusState::running;
    r.phase = phase;
    r.round = round;
    r.phaseStartedAtMs = startMs;
    r.phasePausedAtMs.reset();
    r.phasePausedTotalMs = 0;
    r.phasePlannedSeconds = _phaseSeconds(t, phase);
    r.clientUpdatedAtMs = stamp;
    return r;
}

// Phase and round stay set, because start begins from them.
FocusTimer FocusEngine::_idleAt(const FocusTimer &t, FocusPhase phase, qint64 round, qint64 stamp) {
    FocusTimer r = t;
    r.state = FocusState::idle;
    r.phase = phase;
    r.round = round;
    r.phaseStartedAtMs.reset();
    r.phasePausedAtMs.reset();
    r.phasePausedTotalMs = 0;
    r.phasePlannedSeconds = _phaseSeconds(t, phase);
    r.clientUpdatedAtMs = stamp;
    return r;
}

// The id is made from the timer, phase, round and start alone, so working out the same ended phase
// again passes the same values. The session belongs to the local date of its start, even when it
// ends past midnight.
FocusSession FocusEngine::_completedSession(const FocusTimer &t, qint64 endMs) {
    const qint64 start = t.phaseStartedAtMs.value_or(0);
    FocusSession s;
    s.sessionUgid = stableSessionUgid(t.timerUgid, t.phase, t.round, start);
    s.timerUgid = t.timerUgid;
    s.kind = t.kind;
    s.phase = t.phase;
    s.startedAtMs = start;
    s.endedAtMs = endMs;
    s.elapsedSeconds = t.phasePlannedSeconds;
    s.plannedSeconds = t.phasePlannedSeconds;
    s.completed = true;
    s.localDate = localDateOfMs(start);
    return s;
}

// For a phase ended by hand, with a fresh id each time. A run below the minimum leaves no session,
// and a paused one ends at the moment of the pause.
std::optional<FocusSession> FocusEngine::_manualSession(const FocusTimer &t, qint64 nowMs, bool completed) {
    if (!t.phaseStartedAtMs) return std::nullopt;
    const qint64 elapsed = elapsedMs(t, nowMs);
    if (elapsed < kMinManualMs) return std::nullopt;
    const qint64 start = *t.phaseStartedAtMs;
    const qint64 end = t.state == FocusState::paused && t.phasePausedAtMs ? *t.phasePausedAtMs : nowMs;
    FocusSession s;
    s.sessionUgid = _id();
    s.timerUgid = t.timerUgid;
    s.kind = t.kind;
    s.phase = t.phase;
    s.startedAtMs = start;
    s.endedAtMs = std::max(end, start);
    // Whole seconds, rounded down and held to one day.
    s.elapsedSeconds = std::min<qint64>(elapsed / 1000, 86400);
    s.plannedSeconds = t.phasePlannedSeconds;
    s.completed = completed;
    s.localDate = localDateOfMs(start);
    return s;
}

QString FocusEngine::_id() {
    return newUgid();
}

// Gives a the stamp of b and then compares everything.
bool FocusEngine::_sameIgnoringStamp(const FocusTimer &a, const FocusTimer &b) {
    return a.copyWith({.clientUpdatedAtMs = b.clientUpdatedAtMs}) == b;
}

// Ends every phase that is due by now. With 1500 s of focus, a 300 s break and both automatic
// starts on, a look 2000 s after the start of round 1 records both sessions and leaves focus 2
// running since 1800, with 200 s elapsed.
FocusResult FocusEngine::advance(const FocusTimer &timer, qint64 nowMs) {
    if (timer.state != FocusState::running || timer.kind == FocusKind::stopwatch) return {timer, {}};
    FocusResult r{timer, {}};
    for (int ended = 0; r.timer.state == FocusState::running; ++ended) {
        const std::optional<qint64> end = phaseEndMs(r.timer);
        if (!end || nowMs < *end) break;
        // Bounds the work after a long absence, or with phases of no length. The timer then goes
        // idle where it stands, without a session for that phase.
        if (ended == kMaxEndsPerAdvance) {
            r.timer = _idleAt(r.timer, r.timer.phase, r.timer.round, nowMs);
            break;
        }
        r.sessions << _completedSession(r.timer, *end);
        if (r.timer.kind == FocusKind::countdown) {
            r.timer = _idleAt(r.timer, FocusPhase::focus, 1, nowMs);
            break;
        }
        const auto [phase, round] = nextPhase(r.timer);
        if (autoStartFor(r.timer, phase).value_or(false)) {
            // From the old end, not from now: a late look changes nothing.
            r.timer = _runAt(r.timer, phase, round, *end, nowMs);
        } else {
            r.timer = _idleAt(r.timer, phase, round, nowMs);
            break;
        }
    }
    return r;
}

FocusResult FocusEngine::start(const FocusTimer &t, qint64 nowMs) {
    if (t.state == FocusState::running) return advance(t, nowMs);
    if (t.state == FocusState::paused) return resume(t, nowMs);
    PhaseRound at{t.phase, t.round};
    // An idle timer can stand on a break whose length was since set to zero; it moves on to the
    // next phase.
    if (t.kind != FocusKind::stopwatch && _phaseSeconds(t, t.phase) < 1) at = nextPhase(t);
    return {_runAt(t, at.first, at.second, nowMs, nowMs), {}};
}

FocusResult FocusEngine::pause(const FocusTimer &t, qint64 nowMs) {
    FocusResult r = advance(t, nowMs);
    // The phase may have run out before the pause, which leaves nothing to pause. The result of
    // advance is kept.
    if (r.timer.state != FocusState::running) return r;
    r.timer.state = FocusState::paused;
    r.timer.phasePausedAtMs = std::max(nowMs, r.timer.phaseStartedAtMs.value_or(nowMs));
    r.timer.clientUpdatedAtMs = nowMs;
    return r;
}

FocusResult FocusEngine::resume(const FocusTimer &t, qint64 nowMs) {
    if (t.state == FocusState::running) return advance(t, nowMs);
    if (t.state != FocusState::paused) return {t, {}};
    FocusTimer r = t;
    // A clock set back during the pause adds nothing instead of shortening the total.
    r.phasePausedTotalMs += std::max<qint64>(nowMs - t.phasePausedAtMs.value_or(nowMs), 0);
    r.state = FocusState::running;
    r.phasePausedAtMs.reset();
    r.clientUpdatedAtMs = nowMs;
    return {r, {}};
}

FocusResult FocusEngine::toggle(const FocusTimer &t, qint64 nowMs) {
    switch (t.state) {
        case FocusState::idle:
            return start(t, nowMs);
        case FocusState::running:
            return pause(t, nowMs);
        case FocusState::paused:
            break;
    }
    return resume(t, nowMs);
}

FocusResult FocusEngine::stop(const FocusTimer &t, qint64 nowMs) {
    FocusResult r = advance(t, nowMs);
    if (r.timer.state != FocusState::idle) {
        // A stopwatch has no planned end, so stopping it counts as completing it. Other kinds are
        // recorded as broken off.
        if (auto s = _manualSession(r.timer, nowMs, r.timer.kind == FocusKind::stopwatch)) r.sessions << *s;
    }
    const FocusTimer stopped = _idleAt(r.timer, FocusPhase::focus, 1, nowMs).copyWith({.clearRunTodo = true});
    // Stopping what is already stopped is no edit.
    if (!_sameIgnoringStamp(stopped, r.timer)) r.timer = stopped;
    return r;
}

// An idle timer only moves on, without a session. The next phase starts from now, unlike in
// advance, because the old one was cut short.
FocusResult FocusEngine::skip(const FocusTimer &t, qint64 nowMs) {
    if (t.kind != FocusKind::pomodoro) return stop(t, nowMs);
    FocusResult r = advance(t, nowMs);
    if (r.timer.state != FocusState::idle) {
        if (auto s = _manualSession(r.timer, nowMs, false)) r.sessions << *s;
    }
    const auto [phase, round] = nextPhase(r.timer);
    r.timer = autoStartFor(r.timer, phase).value_or(false) ? _runAt(r.timer, phase, round, nowMs, nowMs)
                                                           : _idleAt(r.timer, phase, round, nowMs);
    return r;
}

// Drops the current run without recording a session. A timer already in that state comes back with
// its old stamp, so it doesn't look edited.
FocusResult FocusEngine::reset(const FocusTimer &t, qint64 nowMs) {
    const FocusTimer idle = _idleAt(t, FocusPhase::focus, 1, nowMs);
    return {_sameIgnoringStamp(idle, t) ? t : idle, {}};
}

// Plays the phases forward on a copy and records nothing. Ends already past are walked through but
// not listed, yet they count towards the step limit. The list stops at the first phase that needs
// a start by hand.
QList<FocusBoundary> FocusEngine::upcoming(const FocusTimer &timer, qint64 nowMs, int maximum) {
    QList<FocusBoundary> out;
    FocusTimer t = timer;
    for (int steps = 0; out.size() < maximum && steps < kMaxEndsPerAdvance; ++steps) {
        const std::optional<qint64> end = phaseEndMs(t);
        if (!end) break;
        if (t.kind == FocusKind::countdown) {
            if (*end > nowMs) out << FocusBoundary{*end, FocusPhase::focus, t.round, std::nullopt, std::nullopt, false};
            break;
        }
        const auto [phase, round] = nextPhase(t);
        const bool starts = autoStartFor(t, phase).value_or(false);
        if (*end > nowMs) out << FocusBoundary{*end, t.phase, t.round, phase, round, starts};
        if (!starts) break;
        t = _runAt(t, phase, round, *end, t.clientUpdatedAtMs);
    }
    return out;
}

}  // namespace quillory
