// The focus controller's timer operations: start, pause, stop and the rest,
// held sessions, and creating, editing and deleting timers.
#include <algorithm>
#include <limits>

#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_support.h"
#include "l10n/app_localizations.h"
#include "l10n/current_text.h"
#include "services/notices.h"
#include "utils/clock.h"

namespace quillory {

using focus_support::sameIgnoringStamp;

// ---- Timer operations -----------------------------------------------------

QCoro::Task<void> FocusProvider::_apply(QString id, FocusResult (*op)(const FocusTimer &, qint64), bool started) {
    co_await initialize();
    const auto timer = timerById(id);
    if (!timer || _disposed) co_return;
    const qint64 now = _systemNowMs();
    const FocusResult result = op(*timer, now);
    TimerMap changed;
    changed.append({id, result.timer});
    _commit(changed, result.sessions, now);
    if (started && timer->state != FocusState::running && result.timer.state == FocusState::running)
        _askPermissions(result.timer, true);
}

QCoro::Task<void> FocusProvider::start(QString id) {
    co_await _apply(std::move(id), &FocusEngine::start, true);
}
QCoro::Task<void> FocusProvider::pause(QString id) {
    co_await _apply(std::move(id), &FocusEngine::pause, false);
}
QCoro::Task<void> FocusProvider::resume(QString id) {
    co_await _apply(std::move(id), &FocusEngine::resume, true);
}
QCoro::Task<void> FocusProvider::toggle(QString id) {
    co_await _apply(std::move(id), &FocusEngine::toggle, true);
}
QCoro::Task<void> FocusProvider::stop(QString id) {
    co_await _apply(std::move(id), &FocusEngine::stop, false);
}
QCoro::Task<void> FocusProvider::skip(QString id) {
    co_await _apply(std::move(id), &FocusEngine::skip, false);
}

QCoro::Task<std::optional<FocusUnfiled>> FocusProvider::stopAndAsk(QString id) {
    QPointer<FocusProvider> self = this;
    co_await initialize();
    if (!self) co_return std::nullopt;
    const auto timer = timerById(id);
    if (!timer || _disposed) co_return std::nullopt;
    const qint64 now = _systemNowMs();
    const FocusResult result = FocusEngine::stop(*timer, now);
    const bool unlabelled = !labelOf(id).has_value();
    QList<FocusSession> ordinary, hold;
    for (const FocusSession &s : result.sessions) {
        const bool held =
            unlabelled && s.phase == FocusPhase::focus && !s.labelUgid && s.elapsedSeconds * 1000 >= kMinHeldMs;
        (held ? hold : ordinary) << s;
    }
    TimerMap changed;
    changed.append({id, result.timer});
    const QList<FocusSession> held = _commit(changed, ordinary, now, false, hold);
    if (held.isEmpty()) co_return std::nullopt;
    FocusUnfiled unfiled{held};
    co_return unfiled;
}

void FocusProvider::fileUnfiled(const FocusUnfiled &unfiled, std::optional<QString> labelUgid) {
    _fileHeld(unfiled.sessionIds(), labelUgid);
}

bool FocusProvider::isUnfiled(const FocusUnfiled &unfiled) const {
    const QSet<QString> ids = unfiled.sessionIds();
    return std::any_of(_held.begin(), _held.end(), [&](const FocusSession &s) { return ids.contains(s.sessionUgid); });
}

void FocusProvider::_armHeldTimer() {
    _clock.cancel(_heldTimer);
    _heldTimer = 0;
    if (_disposed || !_loaded || _held.isEmpty()) return;
    const qint64 now = _systemNowMs();
    qint64 due = std::numeric_limits<qint64>::max();
    for (const FocusSession &s : _held) due = std::min(due, _heldAt.value(s.sessionUgid, now) + kHoldMs);
    _heldTimer = _clock.callLater(std::max<qint64>(0, due - now), [this] {
        _heldTimer = 0;
        if (_disposed || !_loaded) return;
        const qint64 at = _systemNowMs();
        QSet<QString> due;
        for (const FocusSession &s : _held)
            if (at >= _heldAt.value(s.sessionUgid, at) + kHoldMs) due.insert(s.sessionUgid);
        if (due.isEmpty())
            _armHeldTimer();
        else
            _fileHeld(due, std::nullopt);
    });
}

void FocusProvider::_fileHeld(const QSet<QString> &ids, const std::optional<QString> &labelUgid) {
    if (_disposed || !_loaded) return;
    QList<FocusSession> taken, kept;
    for (const FocusSession &s : _held) (ids.contains(s.sessionUgid) ? taken : kept) << s;
    if (taken.isEmpty()) return;
    const auto label = labelById(labelUgid);
    const std::optional<QString> labelId = label ? std::optional<QString>(label->labelUgid) : std::nullopt;
    _held = kept;
    for (const QString &id : ids) _heldAt.remove(id);
    QSet<QString> known;
    for (const FocusSession &s : _pending) known.insert(s.sessionUgid);
    QList<FocusSession> copies;
    for (const FocusSession &s : taken) {
        if (known.contains(s.sessionUgid)) continue;
        known.insert(s.sessionUgid);
        copies << s.withLabel(labelId);
    }
    _pending << copies;
    const bool touched = _touchUsedLabels(copies);
    for (const FocusSession &s : copies) Q_EMIT sessionFiled(s);
    _persist(true, label.has_value() || touched);
    _armHeldTimer();
    Q_EMIT changed();
    if (label) _pushMenuBar();
    _runner->schedule();
}

QString FocusProvider::_focusName() const {
    return currentText(&AppLocalizations::focusPhaseFocus, "Focus");
}

void FocusProvider::_showLimitToast() {
    if (_limitToastShown) return;
    _limitToastShown = true;
    _context.notices().showInfo(currentText(&AppLocalizations::focusLimitReached, "You can have up to 100 timers."));
}

QCoro::Task<std::optional<FocusTimer>> FocusProvider::createTimer(QString name, FocusNewTimer options) {
    co_await initialize();
    if (!_loaded || _disposed) co_return std::nullopt;
    if (!canCreateTimer()) {
        _showLimitToast();
        co_return std::nullopt;
    }
    const qint64 now = _systemNowMs();
    qint64 highest = 0;
    for (const FocusTimer &t : _cache.timers) highest = std::max(highest, t.sortOrder);
    const qint64 sortOrder = std::min(highest + kSortStep, kMaxSortOrder);
    FocusTimer timer = FocusTimer::create(focus_support::newUgid(), sanitizeTimerName(name, _focusName()), options.kind,
                                          sortOrder, now, options.settings);
    if (options.start) timer = FocusEngine::start(timer, now).timer;
    timer.clientUpdatedAtMs = stampNow();
    QList<FocusTimer> list = _cache.timers;
    list << timer;
    FocusIdSet dirty = _cache.dirty;
    dirty.insert(timer.timerUgid);
    _cache = _cache.copyWith(std::move(list), std::move(dirty));
    _setNow(now);
    _persist();
    _afterChange();
    _askPermissions(timer, options.start, timer.hasGoal());
    co_return timer;
}

QCoro::Task<void> FocusProvider::updateTimer(FocusTimer edited) {
    co_await initialize();
    const auto stored = timerById(edited.timerUgid);
    if (!stored || _disposed) co_return;
    const qint64 now = _systemNowMs();
    const auto minimal = stored->minimalViewFor(edited.minimalView);
    const bool kindChanged = edited.kind != stored->kind;
    FocusTimer base = *stored;
    QList<FocusSession> sessions;
    if (kindChanged && stored->state != FocusState::idle) {
        const FocusResult stopped = FocusEngine::stop(*stored, now);
        base = stopped.timer;
        sessions = stopped.sessions;
    }
    FocusTimerChanges c;
    c.name = sanitizeTimerName(edited.name, _focusName());
    if (edited.emoji)
        c.emoji = edited.emoji;
    else
        c.clearEmoji = true;
    if (edited.color)
        c.color = edited.color;
    else
        c.clearColor = true;
    c.kind = edited.kind;
    c.focusSeconds = edited.focusSeconds;
    c.shortBreakSeconds = edited.shortBreakSeconds;
    c.longBreakSeconds = edited.longBreakSeconds;
    c.roundsBeforeLongBreak = edited.roundsBeforeLongBreak;
    c.autoStartBreaks = edited.autoStartBreaks;
    c.autoStartFocus = edited.autoStartFocus;
    c.sortOrder = edited.sortOrder;
    if (edited.hasGoal()) {
        c.goalSeconds = edited.goalSeconds;
        c.goalPeriod = edited.goalPeriod;
    } else {
        c.clearGoal = true;
    }
    if (minimal)
        c.minimalView = minimal;
    else
        c.clearMinimalView = true;
    c.clientUpdatedAtMs = now;
    if (kindChanged) {
        c.phase = FocusPhase::focus;
        c.round = 1;
    }
    FocusTimer next = base.copyWith(c);
    if (next.state == FocusState::idle) {
        const qint64 phaseSeconds = next.phase == FocusPhase::focus        ? next.focusSeconds
                                    : next.phase == FocusPhase::shortBreak ? next.shortBreakSeconds
                                                                           : next.longBreakSeconds;
        next = next.copyWith({.phasePlannedSeconds = next.kind == FocusKind::stopwatch ? 0 : phaseSeconds});
    }
    next = next.normalized();
    if (sessions.isEmpty() && sameIgnoringStamp(next, *stored)) co_return;
    TimerMap changed;
    changed.append({next.timerUgid, next});
    _commit(changed, sessions, now);
    if (next.hasGoal() && !stored->hasGoal()) _askPermissions(next, false, true);
}

QCoro::Task<std::optional<FocusTimer>> FocusProvider::deleteTimer(QString id, bool keepRun) {
    co_await initialize();
    const auto stored = timerById(id);
    if (!stored || _disposed) co_return std::nullopt;
    const qint64 now = _systemNowMs();
    FocusResult result = keepRun ? FocusEngine::stop(*stored, now) : FocusEngine::reset(*stored, now);
    if (!keepRun) result.timer = result.timer.copyWith({.clearRunTodo = true});
    IdMap runLabels, runTodos;
    runLabels.insert(id, stored->runLabelUgid);
    runTodos.insert(id, stored->runTodoUgid);

    QList<FocusTimer> list = _cache.timers;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const FocusTimer &t) { return t.timerUgid == id; }),
               list.end());
    FocusIdSet dirty = _cache.dirty;
    dirty.remove(id);
    FocusIdSet deletes = _cache.deletes;
    deletes.insert(id);
    _boundaryTasks.remove(id);
    _cache = _cache.copyWith(std::move(list), std::move(dirty), std::move(deletes));

    const QList<FocusSession> added = _addSessions(result.sessions, runLabels, runTodos, {}, false);
    const bool labelsChanged = _touchUsedLabels(added);
    if (stored->runLabelUgid) ++_labelsRevision;
    if (stored->runTodoUgid) ++_tasksRevision;
    _setNow(now);
    _persist(false, labelsChanged);
    _afterChange();
    FocusTimer out = result.timer;
    out.clientUpdatedAtMs = std::max(out.clientUpdatedAtMs, stored->clientUpdatedAtMs);
    co_return out;
}

QCoro::Task<bool> FocusProvider::restoreTimer(FocusTimer timer) {
    co_await initialize();
    if (!_loaded || _disposed) co_return false;
    if (timerById(timer.timerUgid)) co_return true;
    if (!canCreateTimer()) {
        _showLimitToast();
        co_return false;
    }
    timer.clientUpdatedAtMs = std::max({stampNow(), _serverTimeSeenMs + 1, timer.clientUpdatedAtMs + 1});
    QList<FocusTimer> list = _cache.timers;
    list << timer;
    _sortTimers(list);
    FocusIdSet dirty = _cache.dirty;
    dirty.insert(timer.timerUgid);
    FocusIdSet deletes = _cache.deletes;
    deletes.remove(timer.timerUgid);
    _cache = _cache.copyWith(std::move(list), std::move(dirty), std::move(deletes));
    _setNow(_systemNowMs());
    _persist();
    _afterChange();
    co_return true;
}

QCoro::Task<void> FocusProvider::setTimerLabel(QString id, std::optional<QString> labelUgid) {
    co_await initialize();
    const auto timer = timerById(id);
    if (!timer || _disposed) co_return;
    if (labelUgid && !labelById(labelUgid)) co_return;
    if (labelUgid == timer->runLabelUgid) co_return;
    FocusTimerChanges c;
    if (labelUgid)
        c.runLabelUgid = labelUgid;
    else
        c.clearRunLabel = true;
    TimerMap changed;
    changed.append({id, timer->copyWith(c)});
    _commit(changed, {}, _systemNowMs());
}

QCoro::Task<void> FocusProvider::setTimerMinimalView(QString id, std::optional<QString> view) {
    co_await initialize();
    const auto timer = timerById(id);
    if (!timer || _disposed) co_return;
    const auto value = timer->minimalViewFor(view);
    if (value == timer->minimalView) co_return;
    FocusTimerChanges c;
    if (value)
        c.minimalView = value;
    else
        c.clearMinimalView = true;
    TimerMap changed;
    changed.append({id, timer->copyWith(c)});
    _commit(changed, {}, _systemNowMs());
}

}  // namespace quillory
