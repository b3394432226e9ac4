#include "features/focus/focus_tasks.h"

#include <QMetaObject>
#include <algorithm>
#include <exception>

#include "features/focus/focus_provider_parts.h"
#include "features/focus/focus_support.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

using focus_support::log;

// ---- The controller's side ------------------------------------------------

void FocusTaskLinks::bind(FocusTaskSource *source) {
    // Binding the same source again would add a second connection, so it ends here. A null source
    // just detaches the old one, and onChanged still runs.
    if (source == _tasks.data()) return;
    if (_tasks) QObject::disconnect(_tasks, nullptr, &_p.face, nullptr);
    _tasks = source;
    // The face is the context object of the connection, so the lambda is no longer called once the
    // face is gone.
    if (source) QObject::connect(source, &FocusTaskSource::changed, &_p.face, [this] { onChanged(); });
    onChanged();
}

bool FocusTaskLinks::_loaded() const {
    return _tasks && _tasks->isLoaded();
}

std::optional<FocusTask> FocusTaskLinks::task(const std::optional<QString> &todoUgid) const {
    if (!todoUgid || !_loaded()) return std::nullopt;
    return _tasks->task(*todoUgid);
}

std::optional<FocusTask> FocusTaskLinks::attached(const QString &timerUgid) const {
    const auto timer = _p.store.timerById(timerUgid);
    return timer ? task(timer->runTodoUgid) : std::nullopt;
}

QCoro::Task<void> FocusTaskLinks::unlink(QString timerUgid) {
    QPointer<FocusProvider> self = &_p.face;
    co_await _p.store.initialize();
    // The face may be destroyed during the wait, so self is tested before anything is read through
    // _p.
    if (!self || _p.store.disposed) co_return;
    const auto timer = _p.store.timerById(timerUgid);
    if (!timer || !timer->runTodoUgid) co_return;
    FocusTimerMap changed;
    // clearRunTodo also sets runTodoKnown in copyWith, so toJson writes run_todo_ugid as null
    // instead of leaving it out.
    changed.append({timerUgid, timer->copyWith({.clearRunTodo = true})});
    _p.store.commit(changed, {}, _p.ticking.systemNowMs());
}

QCoro::Task<std::optional<FocusTimer>> FocusTaskLinks::focus(QString timerUgid, QString todoUgid,
                                                             std::optional<QString> labelUgid) {
    QPointer<FocusProvider> self = &_p.face;
    co_await _p.store.initialize();
    if (!self || _p.store.disposed) co_return std::nullopt;
    const auto stored = _p.store.timerById(timerUgid);
    if (!stored || !FocusLimits::isId(todoUgid)) co_return std::nullopt;
    if (stored->state != FocusState::idle && stored->runTodoUgid == todoUgid) co_return stored;
    const qint64 now = _p.ticking.systemNowMs();
    FocusTimer base = *stored;
    QList<FocusSession> sessions;
    if (base.state != FocusState::idle) {
        // Stopping first closes the run under way; its sessions are kept and committed together
        // with those of the new start.
        const FocusResult stopped = FocusEngine::stop(base, now);
        base = stopped.timer;
        sessions = stopped.sessions;
    } else if (base.kind == FocusKind::pomodoro && base.phase != FocusPhase::focus) {
        const auto [phase, round] = FocusEngine::nextPhase(base);
        base = base.copyWith({.phase = phase, .round = round, .phasePlannedSeconds = base.focusSeconds});
    }
    const auto known = task(todoUgid);
    const auto label = _p.labels.byId(labelUgid ? labelUgid : (known ? known->labelUgid : std::nullopt));
    FocusTimerChanges c;
    c.runTodoUgid = todoUgid;
    if (label) c.runLabelUgid = label->labelUgid;
    base = base.copyWith(c);
    const FocusResult started = FocusEngine::start(base, now);
    if (known) _seen.insert(todoUgid);
    FocusTimerMap changed;
    changed.append({timerUgid, started.timer});
    _p.store.commit(changed, sessions + started.sessions, now);
    // Read back from the store, since the commit may have changed the timer; permissions are asked
    // for only if the stored one really runs.
    const auto out = _p.store.timerById(timerUgid);
    if (out && out->state == FocusState::running) _p.timers.askPermissions(*out, true);
    co_return out;
}

int FocusTaskLinks::focusState(const QString &todoUgid) const {
    bool paused = false;
    for (const FocusTimer &t : _p.store.cache.timers) {
        if (t.runTodoUgid != todoUgid) continue;
        if (t.state == FocusState::running) return 1;
        if (t.state == FocusState::paused) paused = true;
    }
    return paused ? 2 : 0;
}

void FocusTaskLinks::onChanged() {
    if (_checkQueued || _p.store.disposed) return;
    _checkQueued = true;
    // A burst of todo changes gives one check.
    QMetaObject::invokeMethod(
        &_p.face,
        [this] {
            // Cleared before the check, so a change that arrives while it runs can queue another
            // one.
            _checkQueued = false;
            if (_p.store.disposed || !_p.store.loaded) return;
            // When nothing was detached, a title may still have changed, which the key refresh
            // picks up.
            if (!detachDone()) _refreshKey();
        },
        Qt::QueuedConnection);
}

bool FocusTaskLinks::_done(const QString &todoUgid) const {
    if (!_loaded()) return false;
    const auto known = _tasks->task(todoUgid);
    // A todo that was there and went (deleted) is done; one never seen is not.
    return known ? known->completed : _seen.contains(todoUgid);
}

void FocusTaskLinks::noteSeen() {
    if (!_loaded()) return;
    for (const FocusTimer &t : _p.store.cache.timers)
        if (t.runTodoUgid && _tasks->task(*t.runTodoUgid)) _seen.insert(*t.runTodoUgid);
}

FocusTimer FocusTaskLinks::_dropDone(const FocusTimer &timer, bool boundary) const {
    if (!timer.runTodoUgid || !_done(*timer.runTodoUgid)) return timer;
    // A focus phase under way keeps its todo until it ends.
    if (!boundary && !_boundaryTasks.contains(timer.timerUgid) && timer.state != FocusState::idle &&
        timer.phase == FocusPhase::focus)
        return timer;
    return timer.copyWith({.clearRunTodo = true});
}

FocusTimer FocusTaskLinks::atCommit(const FocusTimer &stored, const FocusTimer &next, bool producedSession) {
    // A boundary is a finished session, a new phase or round, or a timer that went idle.
    const bool boundary = producedSession || next.phase != stored.phase || next.round != stored.round ||
                          (stored.state != FocusState::idle && next.state == FocusState::idle);
    if (boundary && stored.runTodoUgid && _tasks) {
        if (_loaded())
            _boundaryTasks.remove(stored.timerUgid);
        else
            _boundaryTasks.insert(stored.timerUgid);
    }
    const FocusTimer out = _dropDone(next, boundary);
    if (!out.runTodoUgid || out.runTodoUgid != stored.runTodoUgid) _boundaryTasks.remove(stored.timerUgid);
    return out;
}

bool FocusTaskLinks::detachDone() {
    if (_p.store.disposed || !_p.store.loaded) return false;
    if (_tasks && !_tasks->isLoaded() &&
        std::any_of(_p.store.cache.timers.begin(), _p.store.cache.timers.end(),
                    [](const FocusTimer &t) { return t.runTodoUgid; }))
        _tasks->ensureLoaded();
    noteSeen();
    FocusTimerMap changed;
    for (const FocusTimer &t : _p.store.cache.timers) {
        const FocusTimer next = _dropDone(t, false);
        if (!(next == t)) changed.append({t.timerUgid, next});
    }
    if (changed.isEmpty()) return false;
    _p.store.commit(changed, {}, _p.ticking.systemNowMs());
    return true;
}

QSet<QString> FocusTaskLinks::sessionsAfterDone(const FocusIdMap &runTodos, const QList<FocusSession> &sessions) const {
    QHash<QString, QList<std::pair<int, const FocusSession *>>> groups;
    for (int i = 0; i < sessions.size(); ++i) {
        const FocusSession &s = sessions[i];
        if (s.todoUgid || !runTodos.value(s.timerUgid)) continue;
        groups[s.timerUgid].append({i, &s});
    }
    QSet<QString> out;
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        auto &group = it.value();
        if (group.size() < 2 || !_done(*runTodos.value(it.key()))) continue;
        // Equal start times fall back to the list position, which keeps the choice of the first
        // session stable.
        std::sort(group.begin(), group.end(), [](const auto &a, const auto &b) {
            return a.second->startedAtMs != b.second->startedAtMs ? a.second->startedAtMs < b.second->startedAtMs
                                                                  : a.first < b.first;
        });
        for (int i = 1; i < group.size(); ++i) out.insert(group[i].second->sessionUgid);
    }
    return out;
}

QString FocusTaskLinks::_key() const {
    QStringList lines;
    for (const FocusTimer &t : _p.store.cache.timers) {
        if (!t.runTodoUgid) continue;
        const auto known = task(t.runTodoUgid);
        lines << t.timerUgid + QLatin1Char(':') + *t.runTodoUgid + QLatin1Char(':') +
                     (known ? known->title : QString());
    }
    return lines.join(QLatin1Char('\n'));
}

// Bumps the tasks revision only on a real difference, and returns whether there was one.
bool FocusTaskLinks::updateKey() {
    const QString key = _key();
    if (key == _tasksKey) return false;
    _tasksKey = key;
    ++_p.store.revisions.tasks;
    return true;
}

void FocusTaskLinks::_refreshKey() {
    if (!updateKey()) return;
    if (_p.store.disposed) return;
    Q_EMIT _p.face.changed();
    _p.display.pushMenuBar();
}

// ---- Todo totals ----------------------------------------------------------

const FocusTodoTotals &FocusTodoTime::_totals() const {
    Memo &m = _memo;
    // The memo holds implicitly shared copies of its inputs. A write to a live container detaches
    // it from the copy, so shared data means unchanged data and no elements need comparing.
    if (m.valid && m.server.isSharedWith(_server) && m.pending.isSharedWith(_p.store.pending) &&
        m.held.isSharedWith(_p.store.held) && m.sent.isSharedWith(_sent))
        return m.result;
    FocusTodoTotals out = _server;
    QSet<QString> counted;
    for (const QList<FocusSession> *list : {&_sent, &std::as_const(_p.store.pending), &std::as_const(_p.store.held)})
        for (const FocusSession &s : *list) {
            // A session can sit in more than one list, for instance sent and still pending. With
            // 600 seconds from the server and one such session of 1500, the total is 2100, not
            // 3600.
            if (s.phase != FocusPhase::focus || !s.todoUgid || counted.contains(s.sessionUgid)) continue;
            counted.insert(s.sessionUgid);
            out[*s.todoUgid] += s.elapsedSeconds;
        }
    m = Memo{true, _server, _p.store.pending, _p.store.held, _sent, std::move(out)};
    return m.result;
}

qint64 FocusTodoTime::seconds(const QString &todoUgid) const {
    return _totals().value(todoUgid, 0);
}

void FocusTodoTime::_set(const FocusTodoTotals &totals) {
    // A copy, because _totals returns a reference into the memo, which the second call overwrites.
    const FocusTodoTotals before = _totals();
    _server = totals;
    if (_totals() != before && !_p.store.disposed) Q_EMIT _p.face.changed();
}

void FocusTodoTime::ensure() {
    if (_p.store.disposed) return;
    const qint64 now = _p.ticking.systemNowMs();
    if (_lastRequestMs && now - *_lastRequestMs < FocusProvider::kTotalsMinGapMs) return;
    // Stamped when asked, not when answered, so a failed request also has to wait out the gap.
    _lastRequestMs = now;
    _queue();
}

void FocusTodoTime::schedule(qint64 delayMs) {
    if (!_p.store.loaded || _p.store.disposed) return;
    // A new call replaces the waiting one, so several in a row give one load after the last delay.
    // The minimum gap of ensure does not apply here.
    _p.clock.cancel(_timer);
    _timer = _p.clock.callLater(delayMs, [this] {
        _timer = 0;
        if (_p.store.disposed) return;
        _lastRequestMs = _p.ticking.systemNowMs();
        _queue();
    });
}

void FocusTodoTime::_queue() {
    // Each request carries the generation it was made in, and _load gives up if the store has
    // moved on since.
    _queued.push_back(_p.store.generation);
    if (_running) return;
    _running = true;
    // The section lives as long as the face the guard follows.
    auto run = [](QPointer<FocusProvider> face, FocusTodoTime *self) -> QCoro::Task<void> {
        while (face && !self->_queued.empty()) {
            const int generation = self->_queued.front();
            self->_queued.pop_front();
            try {
                // Caught inside the loop, so one failed load neither stops the queued ones nor
                // leaves _running set.
                co_await self->_load(generation);
            } catch (...) {
                log(QStringLiteral("[Focus] task totals failed: ") + errorText(std::current_exception()));
            }
        }
        if (face) {
            self->_running = false;
            Q_EMIT face->todoTotalsIdle();
        }
    };
    detach(run(&_p.face, this), &_p.face, "[Focus] task totals");
}

QCoro::Task<void> FocusTodoTime::_load(int generation) {
    QPointer<FocusProvider> self = &_p.face;
    co_await _p.store.initialize();
    if (!self || generation != _p.store.generation || _p.store.disposed || !_p.store.loaded) co_return;
    if (!_loadedOnce) {
        // Pending saves are written first, so the read below does not get older totals than those
        // already queued.
        co_await _p.store.flushSaves();
        if (!self || generation != _p.store.generation || _p.store.disposed) co_return;
        const auto stored = _p.repo.loadTodoTotals();
        if (stored && !_loadedOnce) {
            _loadedOnce = true;
            // The stored totals are shown before the network is asked, and stay in place when
            // signed out or offline.
            _set(*stored);
        }
    }
    if (!focus_support::signedIn() || !_p.isOnline()) co_return;
    QSet<QString> noted;
    // Sessions sent before the request are taken as counted in its answer. Those sent during the
    // wait are not in noted and stay in _sent, so their time is not lost.
    for (const FocusSession &s : _sent) noted.insert(s.sessionUgid);
    const int history = _p.store.revisions.history, removal = _p.store.revisions.removal;
    FocusTodoTotals fetched;
    try {
        fetched = co_await _p.api.todoTotals();
    } catch (...) {
        if (self) log(QStringLiteral("[Focus] task totals failed: ") + errorText(std::current_exception()));
        co_return;
    }
    // Time removed meanwhile must not come back from a stale answer.
    if (!self || generation != _p.store.generation || _p.store.disposed || history != _p.store.revisions.history ||
        removal != _p.store.revisions.removal)
        co_return;
    _loadedOnce = true;
    _sent.erase(std::remove_if(_sent.begin(), _sent.end(),
                               [&](const FocusSession &s) { return noted.contains(s.sessionUgid); }),
                _sent.end());
    _set(fetched);
    FocusRepository &repo = _p.repo;
    // Saves the plain server totals; local sessions are added anew by _totals and would otherwise
    // count twice.
    _p.store.queueGuardedSave([&repo, fetched] { repo.saveTodoTotals(fetched); });
}

// Removing everything empties the figures at once; for a partial removal the old ones stay until
// the new load answers.
void FocusTodoTime::timeRemoved(bool all) {
    if (all) {
        _server = FocusTodoTotals{};
        _sent.clear();
    }
    schedule(0);
}

// Keeps sent sessions so their time still counts after they leave the pending list and before the
// server totals include them.
void FocusTodoTime::noteSent(const QList<FocusSession> &sessions) {
    bool any = false;
    for (const FocusSession &s : sessions)
        if (s.phase == FocusPhase::focus && s.todoUgid) {
            _sent << s;
            any = true;
        }
    if (any) schedule();
}

void FocusTodoTime::dropSent(const QString &sessionUgid) {
    _sent.erase(
        std::remove_if(_sent.begin(), _sent.end(), [&](const FocusSession &s) { return s.sessionUgid == sessionUgid; }),
        _sent.end());
}

void FocusTodoTime::dropScopeCleared(const QList<FocusScopeClear> &marks) {
    _sent = dropScopeClearedFocusSessions(_sent, marks);
}

void FocusTodoTime::cancelTimer() {
    _p.clock.cancel(_timer);
    _timer = 0;
}

// _running is left alone: a runner still waiting finds the queue empty, or takes up newer
// requests, and clears the flag itself.
void FocusTodoTime::reset() {
    _server = FocusTodoTotals{};
    _sent.clear();
    _loadedOnce = false;
    _lastRequestMs.reset();
    _memo = Memo{};
    cancelTimer();
    _queued.clear();
}

// The revision is bumped without comparing keys, so readers that watch it notice the reset even if
// the key was already empty.
void FocusTaskLinks::reset() {
    _seen.clear();
    _boundaryTasks.clear();
    _tasksKey.clear();
    ++_p.store.revisions.tasks;
}

}  // namespace quillory
