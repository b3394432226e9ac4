// The focus controller's core: construction, loading, the one commit every
// change runs through, saving, logout. Its other sections live beside it:
// timer operations (focus_provider_timers.cpp), sync and history
// (focus_provider_sync.cpp), the clock (focus_provider_clock.cpp), labels
// (focus_provider_labels.cpp), goals and stars (focus_provider_goals.cpp),
// tasks (focus_tasks.cpp), statistics (focus_stats.cpp) and the side effects:
// alerts (focus_alerts.cpp), the menu bar (focus_menu_bar_feed.cpp), the
// wake lock (focus_wakelock.cpp) and permissions (focus_permissions.cpp).
#include "features/focus/focus.provider.h"

#include <QDebug>
#include <algorithm>
#include <chrono>
#include <exception>

#include "app_context.h"
#include "features/focus/focus_support.h"
#include "l10n/app_localizations.h"
#include "services/activity_streak.service.h"
#include "services/session_cleanup.service.h"
#include "services/user_stars.service.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

using focus_support::log;
using focus_support::sameIgnoringStamp;
using focus_support::signedIn;

namespace {

constexpr std::chrono::milliseconds kNoTimeout{-1};

QCoro::Task<void> waitFired(QPointer<AsyncEvent> event, const QObject *owner, Clock &clock) {
    if (event && !event->isFired()) co_await waitForSignal(event.data(), &AsyncEvent::fired, owner, kNoTimeout, clock);
}

QCoro::Task<void> markStreak(Preferences &prefs, Clock &clock) {
    try {
        co_await ActivityStreakService::markTodayAsActive(prefs, clock);
    } catch (const std::exception &e) {
        log(QStringLiteral("[Focus] streak mark failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        log(QStringLiteral("[Focus] streak mark failed: unknown error"));
    }
}

}  // namespace

QSet<QString> FocusUnfiled::sessionIds() const {
    QSet<QString> ids;
    for (const FocusSession &s : sessions) ids.insert(s.sessionUgid);
    return ids;
}

qint64 FocusUnfiled::focusSeconds() const {
    qint64 sum = 0;
    for (const FocusSession &s : sessions) sum += s.elapsedSeconds;
    return sum;
}

FocusProvider::FocusProvider(AppContext &context, QObject *parent) : FocusProvider(context, Seams{}, parent) {}

FocusProvider::FocusProvider(AppContext &context, Seams seams, QObject *parent)
    : QObject(parent),
      _context(context),
      _clock(context.clock()),
      _repo(seams.repository ? std::move(*seams.repository) : FocusRepository(context.preferences())),
      _switches(context.preferences()),
      _sleepMonitor(std::move(seams.sleepMonitor)),
      _clockSteps(std::move(seams.clockSteps)),
      _api(seams.api ? std::move(*seams.api) : FocusSyncApi::silent()) {
    _wakeLock = seams.wakeLock ? std::move(seams.wakeLock) : std::make_unique<FreedesktopWakeLock>();
    _runner = std::make_unique<SyncRunner>([this] { return _syncOnce(); }, _clock);
    connect(&_switches.revision(), &IntNotifier::valueChanged, this, [this] {
        if (_disposed || !_loaded) return;
        _switchValues = _switches.load();
        _refreshSideEffects();
        replanAlerts();
    });
    if (_sleepMonitor) {
        connect(_sleepMonitor.get(), &SleepMonitor::sleeping, this, [this] {
            _asleep = true;
            if (_loaded) _refreshSideEffects();
        });
        connect(_sleepMonitor.get(), &SleepMonitor::woke, this, [this] {
            _asleep = false;
            _resumed();
        });
    }
    if (_clockSteps) {
        connect(_clockSteps.get(), &ClockStepNotifier::stepped, this, [this] {
            if (_disposed || !_loaded) return;
            _setNow(_systemNowMs());
            if (!_catchUp()) {
                // Delays armed before the step are stale either way.
                _clock.cancel(_ticker);
                _ticker = 0;
                _armBoundary();
                _updateTicker();
            }
        });
    }
    _cleanupId = context.sessionCleanup().registerAwaitedReset(ResetStage::StateObjects, 40, QStringLiteral("focus"),
                                                               [this] { return resetForLogout(); });
}

FocusProvider::~FocusProvider() {
    dispose();
    _context.sessionCleanup().unregisterReset(_cleanupId);
}

// ---- Loading --------------------------------------------------------------

QCoro::Task<void> FocusProvider::initialize() {
    // Loaded once: a second load would put the stored state over newer
    // edits whose saves are still queued.
    if (_disposed || _loaded) co_return;
    if (!_loadDone) {
        auto *done = new AsyncEvent(this);
        _loadDone = done;
        auto run = [](FocusProvider *self, QPointer<AsyncEvent> event) -> QCoro::Task<void> {
            co_await self->_load();
            // Stays fired: later calls find the load done instead of reading
            // the store again over the changes made since.
            if (event) event->fire();
        };
        detach(run(this, done), this, "[Focus] load");
    }
    QPointer<AsyncEvent> event = _loadDone;
    co_await waitFired(event, this, _clock);
}

// The next initialize() loads again. Callers waiting on this load are told
// once it ends; the event goes after that.
void FocusProvider::_forgetLoad() {
    if (_loadDone) {
        QPointer<AsyncEvent> event = _loadDone;
        if (event->isFired())
            event->deleteLater();
        else
            connect(event, &AsyncEvent::fired, event, &QObject::deleteLater);
    }
    _loadDone = nullptr;
}

QCoro::Task<void> FocusProvider::_load() {
    const int generation = _generation;
    if (!_lifecycleObserved) {
        _lifecycleObserved = true;
        connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this,
                &FocusProvider::didChangeAppLifecycleState);
        const AppLifecycleState state = AppLifecycle::instance().state();
        _inFront = state == AppLifecycleState::Resumed || state == AppLifecycleState::Inactive;
    }
    co_await waitFired(_wipeDone, this, _clock);
    if (generation != _generation || _disposed) co_return;
    if (!signedIn()) {
        _forgetLoad();
        co_return;
    }
    // A logout whose wipe failed left the previous user's values behind:
    // nothing is read until they are gone.
    if (_lastWipeFailed) {
        if (!_repo.clearAll()) {
            log(QStringLiteral("[Focus] stored focus data could not be cleared; not loading"));
            _forgetLoad();
            co_return;
        }
        _lastWipeFailed = false;
    }

    FocusCache cache = _repo.loadCache();
    QList<FocusSession> pending = _repo.loadPendingSessions();
    FocusLabelCache labels = _repo.loadLabels();
    const QList<FocusSession> held = _repo.loadHeldSessions();
    const bool keepScreenOn = _repo.loadKeepScreenOn();
    const auto switches = _switches.load();
    const qint64 clearedBefore = _repo.loadHistoryClearedBefore();
    FocusGoalMap goalSlots = _repo.loadGoalSlots();
    FocusGoalMap reached = _repo.loadGoalReached();
    _loadLocaleFromPrefs();
    if (generation != _generation || _disposed) co_return;

    _sortTimers(cache.timers);
    _cache = std::move(cache);
    _pending = std::move(pending);
    _setLabelCache(std::move(labels));
    _keepScreenOn = keepScreenOn;
    _switchValues = switches;
    _historyClearedBefore = clearedBefore;
    _goalSlots = std::move(goalSlots);
    _goalReachedByDate = std::move(reached);
    _loaded = true;
    _setNow(_systemNowMs());
    _migrateRunLabels();

    // Sessions held by the last run are not asked about again.
    QSet<QString> known;
    for (const FocusSession &s : _pending) known.insert(s.sessionUgid);
    bool movedHeld = !held.isEmpty();
    for (const FocusSession &s : held) {
        if (known.contains(s.sessionUgid)) continue;
        known.insert(s.sessionUgid);
        _pending.append(s);
    }
    // A session the batch would never send would stay queued, and counted,
    // for ever.
    const qsizetype queued = _pending.size();
    _pending.erase(std::remove_if(_pending.begin(), _pending.end(),
                                  [](const FocusSession &s) {
                                      if (isSendableFocusSession(s)) return false;
                                      log(QStringLiteral("[Focus] dropped a queued session that cannot be sent: ") +
                                          s.sessionUgid);
                                      return true;
                                  }),
                   _pending.end());
    if (_pending.size() != queued) movedHeld = true;
    _held.clear();
    _heldAt.clear();
    // Written back as read: normalised, in order and capped, so the stored
    // form is the one this version holds.
    _persist(movedHeld, true);

    if (!_catchUp()) _afterChange();
    _onTasksChanged();
    _runner->trigger();
}

// ---- Reading --------------------------------------------------------------

QList<FocusTimer> FocusProvider::activeTimers() const {
    QList<FocusTimer> out;
    for (const FocusTimer &t : _cache.timers)
        if (t.state == FocusState::running) out << t;
    for (const FocusTimer &t : _cache.timers)
        if (t.state == FocusState::paused) out << t;
    return out;
}

std::optional<FocusTimer> FocusProvider::timerById(const QString &id) const {
    for (const FocusTimer &t : _cache.timers)
        if (t.timerUgid == id) return t;
    return std::nullopt;
}

bool FocusProvider::hasRunning() const {
    return std::any_of(_cache.timers.begin(), _cache.timers.end(),
                       [](const FocusTimer &t) { return t.state == FocusState::running; });
}

// ---- The commit -----------------------------------------------------------

qint64 FocusProvider::_stamp(qint64 previous, bool derived) const {
    if (derived) return previous + 1;
    const qint64 s = stampNow();
    return previous < s ? s : previous + 1;
}

void FocusProvider::_sortTimers(QList<FocusTimer> &timers) const {
    std::stable_sort(timers.begin(), timers.end(),
                     [](const FocusTimer &a, const FocusTimer &b) { return a.sortOrder < b.sortOrder; });
}

QList<FocusSession> FocusProvider::_commit(const TimerMap &changed, const QList<FocusSession> &sessions, qint64 now,
                                           bool derived, const QList<FocusSession> &hold) {
    if (_disposed) return {};
    IdMap runLabels, runTodos;
    for (const FocusTimer &t : _cache.timers) {
        runLabels.insert(t.timerUgid, t.runLabelUgid);
        runTodos.insert(t.timerUgid, t.runTodoUgid);
    }

    _noteSeenTasks();
    QSet<QString> producers;
    for (const auto *list : {&sessions, &hold})
        for (const FocusSession &s : *list) producers.insert(s.timerUgid);
    if (!changed.isEmpty()) {
        FocusIdSet dirty = _cache.dirty;
        QList<FocusTimer> list = _cache.timers;
        for (const auto &[id, proposed] : changed) {
            auto it = std::find_if(list.begin(), list.end(), [&](const FocusTimer &t) { return t.timerUgid == id; });
            if (it == list.end()) continue;  // a commit never adds timers
            const FocusTimer next = _taskAtCommit(*it, proposed, producers.contains(id));
            if (sameIgnoringStamp(next, *it)) continue;
            if (next.runLabelUgid != it->runLabelUgid) ++_labelsRevision;
            if (next.runTodoUgid != it->runTodoUgid) ++_tasksRevision;
            dirty.insert(id);
            FocusTimer stamped = next;
            stamped.clientUpdatedAtMs = _stamp(it->clientUpdatedAtMs, derived);
            *it = stamped;
        }
        _sortTimers(list);
        _cache = _cache.copyWith(std::move(list), std::move(dirty));
    }

    _noteSeenTasks();
    const QSet<QString> noTodo = _sessionsAfterDoneTask(runTodos, sessions + hold);
    const QList<FocusSession> added = _addSessions(sessions, runLabels, runTodos, noTodo, false);
    const bool labelsChanged = _touchUsedLabels(added);
    const QList<FocusSession> heldNow = _addSessions(hold, runLabels, runTodos, noTodo, true);

    _setNow(now);
    _persist(!heldNow.isEmpty(), labelsChanged);
    if (!heldNow.isEmpty()) _armHeldTimer();
    _afterChange();
    return heldNow;
}

QList<FocusSession> FocusProvider::_addSessions(const QList<FocusSession> &sessions, const IdMap &runLabels,
                                                const IdMap &runTodos, const QSet<QString> &noTodo, bool hold) {
    if (sessions.isEmpty()) return {};
    QSet<QString> known;
    for (const FocusSession &s : _pending) known.insert(s.sessionUgid);
    for (const FocusSession &s : _held) known.insert(s.sessionUgid);
    QList<FocusSession> fresh;
    for (const FocusSession &session : sessions) {
        if (known.contains(session.sessionUgid)) continue;
        known.insert(session.sessionUgid);
        FocusSession stored = session;
        if (!stored.labelUgid) {
            const auto label = labelById(runLabels.value(stored.timerUgid));
            if (label) stored = stored.withLabel(label->labelUgid);
        }
        const auto todo = runTodos.value(stored.timerUgid);
        if (!stored.todoUgid && todo && !noTodo.contains(stored.sessionUgid)) stored = stored.withTodo(todo);
        fresh << stored;
    }
    if (fresh.isEmpty()) return {};
    if (hold) {
        const qint64 now = _systemNowMs();
        for (const FocusSession &s : fresh) {
            _held << s;
            _heldAt.insert(s.sessionUgid, now);
        }
    } else {
        _pending << fresh;
    }
    if (!_disposed)
        for (const FocusSession &s : fresh) Q_EMIT sessionFiled(s);

    int stars = 0;
    bool streak = false;
    for (const FocusSession &s : fresh) {
        stars += focusSessionStars(s);
        streak = streak || FocusEngine::countsForStreak(s);
    }
    if (stars > 0) UserStars::addPredicted(stars);
    _noteGoalSessions(fresh);
    if (streak) detach(markStreak(_context.preferences(), _clock), this, "[Focus] streak");
    return fresh;
}

void FocusProvider::_afterChange() {
    if (_disposed) return;
    _updateTasksKey();
    Q_EMIT changed();
    _refreshSideEffects();
    _runner->schedule();
}

void FocusProvider::_refreshSideEffects() {
    if (!_loaded || _disposed) return;
    _checkGoals();
    if (_sideEffects.syncAlerts) _sideEffects.syncAlerts();
    _syncAlerts();
    _pushMenuBar();
    _armBoundary();
    _updateTicker();
    _updateWakelock();
    _checkGoalReached();
}

// ---- Saving ---------------------------------------------------------------

void FocusProvider::_persist(bool held, bool labels) {
    const FocusCache cache = _cache;
    const QList<FocusSession> pending = _pending;
    const QList<FocusSession> heldList = _held;
    const FocusLabelCache labelCache = _labels;
    auto guarded = [this](const char *what, const std::function<void()> &write) {
        try {
            write();
        } catch (const std::exception &e) {
            log(QStringLiteral("[Focus] persist failed: ") + QString::fromUtf8(what) + QStringLiteral(": ") +
                QString::fromUtf8(e.what()));
        }
    };
    // Each write is its own step so a logout between them stops the rest.
    _queueSave([=, this] { guarded("timers", [&] { _repo.saveCache(cache); }); });
    _queueSave([=, this] { guarded("sessions", [&] { _repo.savePendingSessions(pending); }); });
    if (held) _queueSave([=, this] { guarded("held", [&] { _repo.saveHeldSessions(heldList); }); });
    if (labels) _queueSave([=, this] { guarded("labels", [&] { _repo.saveLabels(labelCache); }); });
}

void FocusProvider::_queueSave(std::function<void()> step) {
    _saves.push_back(SaveStep{_generation, std::move(step)});
    if (_drainQueued) return;
    _drainQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { _drainSaves(); }, Qt::QueuedConnection);
}

void FocusProvider::_drainSaves() {
    _drainQueued = false;
    while (!_saves.empty()) {
        SaveStep step = std::move(_saves.front());
        _saves.pop_front();
        if (step.generation == _generation) step.run();
    }
    Q_EMIT savesDrained();
}

QCoro::Task<void> FocusProvider::flushSaves() {
    if (!_drainQueued && _saves.empty()) co_return;
    co_await waitForSignal(this, &FocusProvider::savesDrained, nullptr, kNoTimeout, _clock);
}

// ---- Logout and shutdown --------------------------------------------------

void FocusProvider::_cancelTimers() {
    _clock.cancel(_ticker);
    _clock.cancel(_boundary);
    _clock.cancel(_goalDay);
    _clock.cancel(_heldTimer);
    _clock.cancel(_totalsTimer);
    _ticker = _boundary = _goalDay = _heldTimer = _totalsTimer = 0;
}

QCoro::Task<void> FocusProvider::resetForLogout() {
    ++_generation;
    _runner->reset();
    _cancelTimers();
    _cache = FocusCache::empty();
    _setLabelCache(FocusLabelCache::empty());
    _pending.clear();
    _held.clear();
    _heldAt.clear();
    _historyClearedBefore = 0;
    ++_historyRevision;
    _goalSlots.clear();
    _goalReachedByDate.clear();
    _sentGoalSessions.clear();
    _resetTasks();
    _resetAlerts();
    _statsCache.clear();
    _scopeMarks.clear();
    _scopesPrimed = false;
    _goalKey.clear();
    _goalDate.clear();
    _reached.reset();
    ++_goalRevision;
    ++_goalRefreshEpoch;
    _loaded = false;
    _forgetLoad();
    _keepScreenOn = false;
    _limitToastShown = false;
    _updateWakelock();
    _clearMenuBar();
    if (_dnd.started()) co_await _dnd.end();

    auto *wipe = new AsyncEvent(this);
    if (_wipeDone) _wipeDone->deleteLater();
    _wipeDone = wipe;
    QPointer<AsyncEvent> guard = wipe;
    _queueSave([this, guard] {
        _lastWipeFailed = !_repo.clearAll();
        if (_lastWipeFailed) log(QStringLiteral("[Focus] logout wipe incomplete; the next load clears again"));
        _cancelAllAlerts();
        if (guard) guard->fire();
    });
    if (!_disposed) Q_EMIT changed();
    co_await waitFired(guard, nullptr, _clock);
}

void FocusProvider::dispose() {
    if (_disposed) return;
    _disposed = true;
    disconnect(&_switches.revision(), nullptr, this, nullptr);
    _runner->dispose();
    _cancelTimers();
    disconnect(&AppLifecycle::instance(), nullptr, this, nullptr);
    _updateWakelock();
    // Saves already asked for still run: what the user did is kept.
    if (!_saves.empty()) _drainSaves();
}

// ---- The menu bar ----------------------------------------------------------

void FocusProvider::_pushMenuBar() {
    if (_sideEffects.pushMenuBar) _sideEffects.pushMenuBar();
    if (!_disposed) Q_EMIT menuBarChanged();
}

void FocusProvider::_clearMenuBar() {
    if (_sideEffects.clearMenuBar) _sideEffects.clearMenuBar();
    Q_EMIT menuBarCleared();
}

}  // namespace quillory
