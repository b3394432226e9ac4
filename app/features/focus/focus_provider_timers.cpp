// The focus controller's timer operations: start, pause, stop and the rest,
// held sessions, and creating, editing and deleting timers.
#include <algorithm>
#include <limits>

#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_provider_parts.h"
#include "features/focus/focus_support.h"
#include "l10n/current_text.h"
#include "l10n/texts/shared_texts.h"
#include "services/notices.h"
#include "utils/clock.h"

namespace quillory {

using focus_support::sameIgnoringStamp;

namespace {

// Evaluated on each call, so create and update both pass the text current at that moment as the
// fallback for sanitizeTimerName.
QString timerFallbackName() {
    return currentText(&SharedTexts::focusPhaseFocus, "Focus");
}

}  // namespace

// ---- Timer operations -----------------------------------------------------

QCoro::Task<void> FocusTimerOps::apply(QString id, FocusResult (*op)(const FocusTimer &, qint64), bool started) {
    // The timer is looked up only after this await, so op works on the state as it is after
    // initialization. An unknown id or a disposed store ends the call with no change.
    co_await _p.store.initialize();
    const auto timer = _p.store.timerById(id);
    if (!timer || _p.store.disposed) co_return;
    // One clock reading serves both op and commit, so the new timer state and its sessions are
    // recorded against the same instant.
    const qint64 now = _p.ticking.systemNowMs();
    const FocusResult result = op(*timer, now);
    FocusTimerMap changed;
    changed.append({id, result.timer});
    _p.store.commit(changed, result.sessions, now);
    // Only a real move into running asks for permissions. With started set, a timer that was
    // running already passes through without a second request.
    if (started && timer->state != FocusState::running && result.timer.state == FocusState::running)
        askPermissions(result.timer, true);
}

// Stops the timer and hands back the focus sessions the store held because they have no label, or
// nullopt when there are none, so the caller knows whether to ask for one.
QCoro::Task<std::optional<FocusUnfiled>> FocusTimerOps::stopAndAsk(QString id) {
    // The provider can be destroyed while this coroutine is suspended. The guarded pointer is
    // taken before the await and tested before _p is used again.
    QPointer<FocusProvider> self = &_p.face;
    co_await _p.store.initialize();
    if (!self) co_return std::nullopt;
    const auto timer = _p.store.timerById(id);
    if (!timer || _p.store.disposed) co_return std::nullopt;
    const qint64 now = _p.ticking.systemNowMs();
    const FocusResult result = FocusEngine::stop(*timer, now);
    const bool unlabelled = !_p.labels.of(id).has_value();
    QList<FocusSession> ordinary, hold;
    // A session is held only if the timer has no label, the phase is focus, the session itself has
    // no label and it ran long enough. The length is compared in milliseconds: 90 elapsed seconds
    // count as 90000 against kMinHeldMs. Breaks and shorter runs go the ordinary way.
    for (const FocusSession &s : result.sessions) {
        const bool held = unlabelled && s.phase == FocusPhase::focus && !s.labelUgid &&
                          s.elapsedSeconds * 1000 >= FocusProvider::kMinHeldMs;
        (held ? hold : ordinary) << s;
    }
    FocusTimerMap changed;
    changed.append({id, result.timer});
    // The answer is built from what commit returns, not from the hold list passed in.
    const QList<FocusSession> held = _p.store.commit(changed, ordinary, now, false, hold);
    if (held.isEmpty()) co_return std::nullopt;
    FocusUnfiled unfiled{held};
    co_return unfiled;
}

void FocusTimerOps::showLimitToast() {
    // Create and restore share this flag, so once it is set a further attempt at the limit is
    // refused without another toast.
    if (_limitToastShown) return;
    _limitToastShown = true;
    _p.notices.showInfo(currentText(&SharedTexts::focusLimitReached, "You can have up to 100 timers."));
}

// Builds a timer and writes it straight into the cache instead of going through commit. Returns
// nullopt when the store is not loaded, is disposed or is at the timer limit.
QCoro::Task<std::optional<FocusTimer>> FocusTimerOps::create(QString name, FocusNewTimer options) {
    co_await _p.store.initialize();
    if (!_p.store.loaded || _p.store.disposed) co_return std::nullopt;
    if (!_p.face.canCreateTimer()) {
        showLimitToast();
        co_return std::nullopt;
    }
    const qint64 now = _p.ticking.systemNowMs();
    // The new timer goes after the highest order in use: with orders 10 and 30 it gets 30 plus
    // kSortStep, and with no timers just kSortStep. The cap means that timers created at the
    // maximum share one order value.
    qint64 highest = 0;
    for (const FocusTimer &t : _p.store.cache.timers) highest = std::max(highest, t.sortOrder);
    const qint64 sortOrder = std::min(highest + FocusProvider::kSortStep, FocusProvider::kMaxSortOrder);
    FocusTimer timer = FocusTimer::create(focus_support::newUgid(), sanitizeTimerName(name, timerFallbackName()),
                                          options.kind, sortOrder, now, options.settings);
    if (options.start) timer = FocusEngine::start(timer, now).timer;
    // Stamped after the optional start, so the stamp set here is the one that stays on the timer.
    timer.clientUpdatedAtMs = _p.ticking.stampNow();
    // The list and the dirty set are changed as copies and swapped in together, before persist and
    // afterChange run, so the cache never holds the new timer without its dirty mark.
    QList<FocusTimer> list = _p.store.cache.timers;
    list << timer;
    FocusIdSet dirty = _p.store.cache.dirty;
    dirty.insert(timer.timerUgid);
    _p.store.cache = _p.store.cache.copyWith(std::move(list), std::move(dirty));
    _p.ticking.setNow(now);
    _p.store.persist();
    _p.store.afterChange();
    askPermissions(timer, options.start, timer.hasGoal());
    co_return timer;
}

// Takes only the editable settings from the argument and lays them over the stored timer. State,
// run label and progress come from the stored one, so an edit form opened a while ago can't rewind
// a timer that has moved on.
QCoro::Task<void> FocusTimerOps::update(FocusTimer edited) {
    co_await _p.store.initialize();
    const auto stored = _p.store.timerById(edited.timerUgid);
    if (!stored || _p.store.disposed) co_return;
    const qint64 now = _p.ticking.systemNowMs();
    const auto minimal = stored->minimalViewFor(edited.minimalView);
    const bool kindChanged = edited.kind != stored->kind;
    FocusTimer base = *stored;
    QList<FocusSession> sessions;
    // A run can't continue under another kind, so an active timer is stopped first and the
    // sessions from that stop are committed together with the edit.
    if (kindChanged && stored->state != FocusState::idle) {
        const FocusResult stopped = FocusEngine::stop(*stored, now);
        base = stopped.timer;
        sessions = stopped.sessions;
    }
    FocusTimerChanges c;
    c.name = sanitizeTimerName(edited.name, timerFallbackName());
    // An empty emoji means the user removed it, which the change set expresses with a separate
    // clear flag. Color, goal and minimal view work the same way.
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
    // Phase and round belong to the old kind: a timer in round 3 on a short break starts again at
    // focus, round 1.
    if (kindChanged) {
        c.phase = FocusPhase::focus;
        c.round = 1;
    }
    FocusTimer next = base.copyWith(c);
    // Only an idle timer takes its planned length from the new settings. Changing focus from 1500
    // to 3000 seconds plans 3000 when idle in the focus phase, while an active phase isn't
    // replanned here. A stopwatch has no planned end, hence 0.
    if (next.state == FocusState::idle) {
        const qint64 phaseSeconds = next.phase == FocusPhase::focus        ? next.focusSeconds
                                    : next.phase == FocusPhase::shortBreak ? next.shortBreakSeconds
                                                                           : next.longBreakSeconds;
        next = next.copyWith({.phasePlannedSeconds = next.kind == FocusKind::stopwatch ? 0 : phaseSeconds});
    }
    next = next.normalized();
    // The stamp was renewed above, so it has to be ignored or saving an untouched form would count
    // as a change. Sessions from a forced stop must be committed in any case.
    if (sessions.isEmpty() && sameIgnoringStamp(next, *stored)) co_return;
    FocusTimerMap changed;
    changed.append({next.timerUgid, next});
    _p.store.commit(changed, sessions, now);
    // Only adding a goal where there was none asks; altering an existing goal doesn't.
    if (next.hasGoal() && !stored->hasGoal()) askPermissions(next, false, true);
}

QCoro::Task<std::optional<FocusTimer>> FocusTimerOps::remove(QString id, bool keepRun) {
    co_await _p.store.initialize();
    const auto stored = _p.store.timerById(id);
    if (!stored || _p.store.disposed) co_return std::nullopt;
    const qint64 now = _p.ticking.systemNowMs();
    FocusResult result = keepRun ? FocusEngine::stop(*stored, now) : FocusEngine::reset(*stored, now);
    if (!keepRun) result.timer = result.timer.copyWith({.clearRunTodo = true});
    FocusIdMap runLabels, runTodos;
    runLabels.insert(id, stored->runLabelUgid);
    runTodos.insert(id, stored->runTodoUgid);

    QList<FocusTimer> list = _p.store.cache.timers;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const FocusTimer &t) { return t.timerUgid == id; }),
               list.end());
    // The id moves from the dirty set to the deletes, so it is never in both. Restore makes the
    // opposite move.
    FocusIdSet dirty = _p.store.cache.dirty;
    dirty.remove(id);
    FocusIdSet deletes = _p.store.cache.deletes;
    deletes.insert(id);
    _p.tasks.forgetTimer(id);
    _p.store.cache = _p.store.cache.copyWith(std::move(list), std::move(dirty), std::move(deletes));

    const QList<FocusSession> added = _p.store.addSessions(result.sessions, runLabels, runTodos, {}, false);
    const bool labelsChanged = _p.labels.touchUsed(added);
    if (stored->runLabelUgid) ++_p.store.revisions.labels;
    if (stored->runTodoUgid) ++_p.store.revisions.tasks;
    _p.ticking.setNow(now);
    _p.store.persist(false, labelsChanged);
    _p.store.afterChange();
    FocusTimer out = result.timer;
    // The returned stamp is never older than the stored one, and restore builds a later stamp from
    // it.
    out.clientUpdatedAtMs = std::max(out.clientUpdatedAtMs, stored->clientUpdatedAtMs);
    co_return out;
}

// A timer that is still present counts as restored, so calling this twice is harmless and gives
// true both times.
QCoro::Task<bool> FocusTimerOps::restore(FocusTimer timer) {
    co_await _p.store.initialize();
    if (!_p.store.loaded || _p.store.disposed) co_return false;
    if (_p.store.timerById(timer.timerUgid)) co_return true;
    if (!_p.face.canCreateTimer()) {
        showLimitToast();
        co_return false;
    }
    // The stamp must exceed both the timer's own and the latest server time seen, even if the
    // device clock is behind. With 1000 from the clock, 1500 seen from the server and 1200 on the
    // timer, it becomes 1501.
    timer.clientUpdatedAtMs =
        std::max({_p.ticking.stampNow(), _p.ticking.serverTimeSeenMs() + 1, timer.clientUpdatedAtMs + 1});
    QList<FocusTimer> list = _p.store.cache.timers;
    list << timer;
    // The restored timer keeps its old order value and may belong in the middle. Create can simply
    // append, since its order is the highest.
    FocusStore::sortTimers(list);
    FocusIdSet dirty = _p.store.cache.dirty;
    dirty.insert(timer.timerUgid);
    FocusIdSet deletes = _p.store.cache.deletes;
    deletes.remove(timer.timerUgid);
    _p.store.cache = _p.store.cache.copyWith(std::move(list), std::move(dirty), std::move(deletes));
    _p.ticking.setNow(_p.ticking.systemNowMs());
    _p.store.persist();
    _p.store.afterChange();
    co_return true;
}

QCoro::Task<void> FocusTimerOps::setLabel(QString id, std::optional<QString> labelUgid) {
    co_await _p.store.initialize();
    const auto timer = _p.store.timerById(id);
    if (!timer || _p.store.disposed) co_return;
    // A label id that isn't known leaves the timer as it was; nullopt is the way to remove the
    // label.
    if (labelUgid && !_p.labels.byId(labelUgid)) co_return;
    if (labelUgid == timer->runLabelUgid) co_return;
    FocusTimerChanges c;
    if (labelUgid)
        c.runLabelUgid = labelUgid;
    else
        c.clearRunLabel = true;
    FocusTimerMap changed;
    changed.append({id, timer->copyWith(c)});
    _p.store.commit(changed, {}, _p.ticking.systemNowMs());
}

QCoro::Task<void> FocusTimerOps::setMinimalView(QString id, std::optional<QString> view) {
    co_await _p.store.initialize();
    const auto timer = _p.store.timerById(id);
    if (!timer || _p.store.disposed) co_return;
    // The request is filtered first, so the comparison below is with the value that would really
    // be stored.
    const auto value = timer->minimalViewFor(view);
    if (value == timer->minimalView) co_return;
    FocusTimerChanges c;
    if (value)
        c.minimalView = value;
    else
        c.clearMinimalView = true;
    FocusTimerMap changed;
    changed.append({id, timer->copyWith(c)});
    _p.store.commit(changed, {}, _p.ticking.systemNowMs());
}

}  // namespace quillory
