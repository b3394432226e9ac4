#include "features/focus/focus_tasks.h"

#include <QMetaObject>
#include <algorithm>
#include <exception>

#include "features/focus/focus.provider.h"
#include "features/focus/focus_support.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

using focus_support::log;

// ---- The controller's side ------------------------------------------------

void FocusProvider::bindTasks(FocusTaskSource *source) {
    if (source == _tasks.data()) return;
    if (_tasks) disconnect(_tasks, nullptr, this, nullptr);
    _tasks = source;
    if (source) connect(source, &FocusTaskSource::changed, this, [this] { _onTasksChanged(); });
    _onTasksChanged();
}

bool FocusProvider::_tasksLoaded() const {
    return _tasks && _tasks->isLoaded();
}

std::optional<FocusTask> FocusProvider::task(const std::optional<QString> &todoUgid) const {
    if (!todoUgid || !_tasksLoaded()) return std::nullopt;
    return _tasks->task(*todoUgid);
}

std::optional<FocusTask> FocusProvider::attachedTask(const QString &timerUgid) const {
    const auto timer = timerById(timerUgid);
    return timer ? task(timer->runTodoUgid) : std::nullopt;
}

QCoro::Task<void> FocusProvider::detachTask(QString timerUgid) {
    QPointer<FocusProvider> self = this;
    co_await initialize();
    if (!self || _disposed) co_return;
    const auto timer = timerById(timerUgid);
    if (!timer || !timer->runTodoUgid) co_return;
    TimerMap changed;
    changed.append({timerUgid, timer->copyWith({.clearRunTodo = true})});
    _commit(changed, {}, _systemNowMs());
}

QCoro::Task<std::optional<FocusTimer>> FocusProvider::focusTask(QString timerUgid, QString todoUgid,
                                                                std::optional<QString> labelUgid) {
    QPointer<FocusProvider> self = this;
    co_await initialize();
    if (!self || _disposed) co_return std::nullopt;
    const auto stored = timerById(timerUgid);
    if (!stored || !FocusLimits::isId(todoUgid)) co_return std::nullopt;
    if (stored->state != FocusState::idle && stored->runTodoUgid == todoUgid) co_return stored;
    const qint64 now = _systemNowMs();
    FocusTimer base = *stored;
    QList<FocusSession> sessions;
    if (base.state != FocusState::idle) {
        const FocusResult stopped = FocusEngine::stop(base, now);
        base = stopped.timer;
        sessions = stopped.sessions;
    } else if (base.kind == FocusKind::pomodoro && base.phase != FocusPhase::focus) {
        const auto [phase, round] = FocusEngine::nextPhase(base);
        base = base.copyWith({.phase = phase, .round = round, .phasePlannedSeconds = base.focusSeconds});
    }
    const auto known = task(todoUgid);
    const auto label = labelById(labelUgid ? labelUgid : (known ? known->labelUgid : std::nullopt));
    FocusTimerChanges c;
    c.runTodoUgid = todoUgid;
    if (label) c.runLabelUgid = label->labelUgid;
    base = base.copyWith(c);
    const FocusResult started = FocusEngine::start(base, now);
    if (known) _seenTasks.insert(todoUgid);
    TimerMap changed;
    changed.append({timerUgid, started.timer});
    _commit(changed, sessions + started.sessions, now);
    const auto out = timerById(timerUgid);
    if (out && out->state == FocusState::running) _askPermissions(*out, true);
    co_return out;
}

int FocusProvider::taskFocusState(const QString &todoUgid) const {
    bool paused = false;
    for (const FocusTimer &t : _cache.timers) {
        if (t.runTodoUgid != todoUgid) continue;
        if (t.state == FocusState::running) return 1;
        if (t.state == FocusState::paused) paused = true;
    }
    return paused ? 2 : 0;
}

void FocusProvider::_onTasksChanged() {
    if (_tasksCheckQueued || _disposed) return;
    _tasksCheckQueued = true;
    // A burst of todo changes gives one check.
    QMetaObject::invokeMethod(
        this,
        [this] {
            _tasksCheckQueued = false;
            if (_disposed || !_loaded) return;
            if (!_detachDoneTasks()) _refreshTasksKey();
        },
        Qt::QueuedConnection);
}

bool FocusProvider::_taskDone(const QString &todoUgid) const {
    if (!_tasksLoaded()) return false;
    const auto known = _tasks->task(todoUgid);
    // A todo that was there and went (deleted) is done; one never seen is not.
    return known ? known->completed : _seenTasks.contains(todoUgid);
}

void FocusProvider::_noteSeenTasks() {
    if (!_tasksLoaded()) return;
    for (const FocusTimer &t : _cache.timers)
        if (t.runTodoUgid && _tasks->task(*t.runTodoUgid)) _seenTasks.insert(*t.runTodoUgid);
}

FocusTimer FocusProvider::_dropDoneTask(const FocusTimer &timer, bool boundary) const {
    if (!timer.runTodoUgid || !_taskDone(*timer.runTodoUgid)) return timer;
    // A focus phase under way keeps its todo until it ends.
    if (!boundary && !_boundaryTasks.contains(timer.timerUgid) && timer.state != FocusState::idle &&
        timer.phase == FocusPhase::focus)
        return timer;
    return timer.copyWith({.clearRunTodo = true});
}

FocusTimer FocusProvider::_taskAtCommit(const FocusTimer &stored, const FocusTimer &next, bool producedSession) {
    const bool boundary = producedSession || next.phase != stored.phase || next.round != stored.round ||
                          (stored.state != FocusState::idle && next.state == FocusState::idle);
    if (boundary && stored.runTodoUgid && _tasks) {
        if (_tasksLoaded())
            _boundaryTasks.remove(stored.timerUgid);
        else
            _boundaryTasks.insert(stored.timerUgid);
    }
    const FocusTimer out = _dropDoneTask(next, boundary);
    if (!out.runTodoUgid || out.runTodoUgid != stored.runTodoUgid) _boundaryTasks.remove(stored.timerUgid);
    return out;
}

bool FocusProvider::_detachDoneTasks() {
    if (_disposed || !_loaded) return false;
    if (_tasks && !_tasks->isLoaded() &&
        std::any_of(_cache.timers.begin(), _cache.timers.end(), [](const FocusTimer &t) { return t.runTodoUgid; }))
        _tasks->ensureLoaded();
    _noteSeenTasks();
    TimerMap changed;
    for (const FocusTimer &t : _cache.timers) {
        const FocusTimer next = _dropDoneTask(t, false);
        if (!(next == t)) changed.append({t.timerUgid, next});
    }
    if (changed.isEmpty()) return false;
    _commit(changed, {}, _systemNowMs());
    return true;
}

QSet<QString> FocusProvider::_sessionsAfterDoneTask(const IdMap &runTodos, const QList<FocusSession> &sessions) const {
    QHash<QString, QList<std::pair<int, const FocusSession *>>> groups;
    for (int i = 0; i < sessions.size(); ++i) {
        const FocusSession &s = sessions[i];
        if (s.todoUgid || !runTodos.value(s.timerUgid)) continue;
        groups[s.timerUgid].append({i, &s});
    }
    QSet<QString> out;
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        auto &group = it.value();
        if (group.size() < 2 || !_taskDone(*runTodos.value(it.key()))) continue;
        std::sort(group.begin(), group.end(), [](const auto &a, const auto &b) {
            return a.second->startedAtMs != b.second->startedAtMs ? a.second->startedAtMs < b.second->startedAtMs
                                                                  : a.first < b.first;
        });
        for (int i = 1; i < group.size(); ++i) out.insert(group[i].second->sessionUgid);
    }
    return out;
}

QString FocusProvider::_attachedTasksKey() const {
    QStringList lines;
    for (const FocusTimer &t : _cache.timers) {
        if (!t.runTodoUgid) continue;
        const auto known = task(t.runTodoUgid);
        lines << t.timerUgid + QLatin1Char(':') + *t.runTodoUgid + QLatin1Char(':') +
                     (known ? known->title : QString());
    }
    return lines.join(QLatin1Char('\n'));
}

bool FocusProvider::_updateTasksKey() {
    const QString key = _attachedTasksKey();
    if (key == _tasksKey) return false;
    _tasksKey = key;
    ++_tasksRevision;
    return true;
}

void FocusProvider::_refreshTasksKey() {
    if (!_updateTasksKey()) return;
    if (_disposed) return;
    Q_EMIT changed();
    _pushMenuBar();
}

// ---- Todo totals ----------------------------------------------------------

const FocusTodoTotals &FocusProvider::_todoSeconds() const {
    TotalsMemo &m = _totalsMemo;
    if (m.valid && m.server.isSharedWith(_serverTodoTotals) && m.pending.isSharedWith(_pending) &&
        m.held.isSharedWith(_held) && m.sent.isSharedWith(_sentTodoSessions))
        return m.result;
    FocusTodoTotals out = _serverTodoTotals;
    QSet<QString> counted;
    for (const auto *list : {&_sentTodoSessions, &_pending, &_held})
        for (const FocusSession &s : *list) {
            if (s.phase != FocusPhase::focus || !s.todoUgid || counted.contains(s.sessionUgid)) continue;
            counted.insert(s.sessionUgid);
            out[*s.todoUgid] += s.elapsedSeconds;
        }
    m = TotalsMemo{true, _serverTodoTotals, _pending, _held, _sentTodoSessions, std::move(out)};
    return m.result;
}

qint64 FocusProvider::todoFocusSeconds(const QString &todoUgid) const {
    return _todoSeconds().value(todoUgid, 0);
}

void FocusProvider::_setTodoTotals(const FocusTodoTotals &totals) {
    const FocusTodoTotals before = _todoSeconds();
    _serverTodoTotals = totals;
    if (_todoSeconds() != before && !_disposed) Q_EMIT changed();
}

void FocusProvider::ensureTodoTotals() {
    if (_disposed) return;
    const qint64 now = _systemNowMs();
    if (_lastTotalsRequestMs && now - *_lastTotalsRequestMs < kTotalsMinGapMs) return;
    _lastTotalsRequestMs = now;
    _queueTodoTotals();
}

void FocusProvider::_scheduleTodoTotals(qint64 delayMs) {
    if (!_loaded || _disposed) return;
    _clock.cancel(_totalsTimer);
    _totalsTimer = _clock.callLater(delayMs, [this] {
        _totalsTimer = 0;
        if (_disposed) return;
        _lastTotalsRequestMs = _systemNowMs();
        _queueTodoTotals();
    });
}

void FocusProvider::_queueTodoTotals() {
    _totalsQueue.push_back(_generation);
    if (_totalsRunning) return;
    _totalsRunning = true;
    auto run = [](QPointer<FocusProvider> self) -> QCoro::Task<void> {
        while (self && !self->_totalsQueue.empty()) {
            const int generation = self->_totalsQueue.front();
            self->_totalsQueue.pop_front();
            try {
                co_await self->_loadTodoTotals(generation);
            } catch (...) {
                log(QStringLiteral("[Focus] task totals failed: ") + errorText(std::current_exception()));
            }
        }
        if (self) {
            self->_totalsRunning = false;
            Q_EMIT self->todoTotalsIdle();
        }
    };
    detach(run(this), this, "[Focus] task totals");
}

QCoro::Task<void> FocusProvider::_loadTodoTotals(int generation) {
    QPointer<FocusProvider> self = this;
    co_await initialize();
    if (!self || generation != _generation || _disposed || !_loaded) co_return;
    if (!_todoTotalsLoaded) {
        co_await flushSaves();
        if (!self || generation != _generation || _disposed) co_return;
        const auto stored = _repo.loadTodoTotals();
        if (stored && !_todoTotalsLoaded) {
            _todoTotalsLoaded = true;
            _setTodoTotals(*stored);
        }
    }
    if (!focus_support::signedIn() || !_isOnline()) co_return;
    QSet<QString> noted;
    for (const FocusSession &s : _sentTodoSessions) noted.insert(s.sessionUgid);
    const int history = _historyRevision, removal = _removalRevision;
    FocusTodoTotals fetched;
    try {
        fetched = co_await _api.todoTotals();
    } catch (...) {
        if (self) log(QStringLiteral("[Focus] task totals failed: ") + errorText(std::current_exception()));
        co_return;
    }
    // Time removed meanwhile must not come back from a stale answer.
    if (!self || generation != _generation || _disposed || history != _historyRevision || removal != _removalRevision)
        co_return;
    _todoTotalsLoaded = true;
    _sentTodoSessions.erase(std::remove_if(_sentTodoSessions.begin(), _sentTodoSessions.end(),
                                           [&](const FocusSession &s) { return noted.contains(s.sessionUgid); }),
                            _sentTodoSessions.end());
    _setTodoTotals(fetched);
    _queueSave([this, fetched] {
        try {
            _repo.saveTodoTotals(fetched);
        } catch (const std::exception &e) {
            log(QStringLiteral("[Focus] persist failed: ") + QString::fromUtf8(e.what()));
        }
    });
}

void FocusProvider::_todoTimeRemoved(bool all) {
    if (all) {
        _serverTodoTotals = FocusTodoTotals{};
        _sentTodoSessions.clear();
    }
    _scheduleTodoTotals(0);
}

void FocusProvider::_resetTasks() {
    _serverTodoTotals = FocusTodoTotals{};
    _sentTodoSessions.clear();
    _seenTasks.clear();
    _boundaryTasks.clear();
    _tasksKey.clear();
    _todoTotalsLoaded = false;
    _lastTotalsRequestMs.reset();
    _totalsMemo = TotalsMemo{};
    _clock.cancel(_totalsTimer);
    _totalsTimer = 0;
    _totalsQueue.clear();
    ++_tasksRevision;
}

}  // namespace quillory
