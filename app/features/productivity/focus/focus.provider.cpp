/*
 * Holds one user's focus timers, finished sessions and labels in memory, saves them through a
 * repository and exchanges them with a server. Operations await initialize(), and changes to
 * existing timers then mostly go through _commit(), which stamps them, marks them for upload,
 * queues new sessions, saves, and ends in _afterChange(). That last step tells listeners, re-arms
 * the delayed calls and schedules a sync pass. _syncOnce() sends a snapshot and merges the reply
 * into whatever the state has become meanwhile. The generation counter ties the parts together:
 * logout raises it, so saves and replies begun for the previous user are dropped.
 */
#include "features/productivity/focus/focus.provider.h"

#include <QCoro/QCoroFuture>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>

#include "app_context.h"
#include "features/productivity/common/sync_errors.h"
#include "features/productivity/goal/daily_goal.service.h"
#include "l10n/app_localizations.h"
#include "l10n/current_text.h"
#include "services/activity_streak.service.h"
#include "services/api.service.h"
#include "services/notices.h"
#include "services/session_cleanup.service.h"
#include "services/user_stars.service.h"
#include "utils/async.h"

namespace quillory {

namespace {

// Passed to waitForSignal() by the waits below, which have no time limit of their own: they end
// when the awaited event or signal comes.
constexpr std::chrono::milliseconds kNoTimeout{-1};

void log(const QString &line) {
    qDebug().noquote() << line;
}

// An empty token counts as signed out, the same as a missing one.
bool signedIn() {
    const auto token = ApiService::token();
    return token && !token->isEmpty();
}

// Returns at once when the event is gone or has already fired. Waiting for the signal in those
// cases would hang, because it would not be emitted again. The QPointer is needed as _forgetLoad()
// and resetForLogout() delete events that others may still hold.
QCoro::Task<void> waitFired(QPointer<AsyncEvent> event, const QObject *owner, Clock &clock) {
    if (event && !event->isFired()) co_await waitForSignal(event.data(), &AsyncEvent::fired, owner, kNoTimeout, clock);
}

// Runs detached with nobody to receive an exception, so both handlers log and swallow it. A failed
// streak mark must not disturb the session that caused it.
QCoro::Task<void> markStreak() {
    try {
        co_await ActivityStreakService::markTodayAsActive();
    } catch (const std::exception &e) {
        log(QStringLiteral("[Focus] streak mark failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        log(QStringLiteral("[Focus] streak mark failed: unknown error"));
    }
}

// Lower-case text of 36 characters with hyphens and no braces. Ids are compared as plain strings
// throughout, so the letter case has to be uniform.
QString newUgid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// Copies the stamp of b into a copy of a and then compares whole timers. A field added to
// FocusTimer therefore takes part as soon as its equality operator covers it. _commit() and
// updateTimer() use this to recognise edits that change nothing.
bool sameIgnoringStamp(const FocusTimer &a, const FocusTimer &b) {
    FocusTimer x = a;
    x.clientUpdatedAtMs = b.clientUpdatedAtMs;
    return x == b;
}

}  // namespace

QSet<QString> FocusUnfiled::sessionIds() const {
    QSet<QString> ids;
    for (const FocusSession &s : sessions) ids.insert(s.sessionUgid);
    return ids;
}

// Adds up the sessions without looking at their phase. That gives focus time because stopAndAsk()
// puts only focus sessions into the value.
qint64 FocusUnfiled::focusSeconds() const {
    qint64 sum = 0;
    for (const FocusSession &s : sessions) sum += s.elapsedSeconds;
    return sum;
}

FocusProvider::FocusProvider(AppContext &context, QObject *parent) : FocusProvider(context, Seams{}, parent) {}

// Seams left empty fall back to defaults: a plain repository, the silent sync API and the
// Freedesktop wake lock. The sleep monitor and the clock step notifier have no default, and their
// signals are simply not connected when they are absent.
FocusProvider::FocusProvider(AppContext &context, Seams seams, QObject *parent)
    : QObject(parent),
      _context(context),
      _clock(context.clock()),
      _repo(seams.repository ? std::move(*seams.repository) : FocusRepository()),
      _sleepMonitor(std::move(seams.sleepMonitor)),
      _clockSteps(std::move(seams.clockSteps)),
      _api(seams.api ? std::move(*seams.api) : FocusSyncApi::silent()) {
    _wakeLock = seams.wakeLock ? std::move(seams.wakeLock) : std::make_unique<FreedesktopWakeLock>();
    _runner = std::make_unique<SyncRunner>([this] { return _syncOnce(); }, _clock);
    connect(&_switches.revision(), &IntNotifier::valueChanged, this, [this] {
        // Before the load there is nothing to refresh; _load() reads the switches itself and
        // brings the side effects up to date at its end.
        if (_disposed || !_loaded) return;
        _switchValues = _switches.load();
        _refreshSideEffects();
        replanAlerts();
    });
    if (_sleepMonitor) {
        connect(_sleepMonitor.get(), &SleepMonitor::sleeping, this, [this] {
            // The flag is set even before the load, so that the ticker decision made once loading
            // ends already knows about the sleep. The refresh then stops the ticker through
            // _updateTicker().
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
            // When timers did advance, the commit has already gone through _refreshSideEffects(),
            // which re-arms the boundary. The branch below covers the case where nothing advanced.
            if (!_catchUp()) {
                // Delays armed before the step are stale either way.
                _clock.cancel(_ticker);
                // Zero means not armed. _updateTicker() leaves a non-zero ticker alone, so without
                // this reset it would keep the cancelled handle and no new tick would be set up.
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
    // Disposal comes first because it runs the saves still queued, and those need the repository
    // and the other members alive.
    dispose();
    _context.sessionCleanup().unregisterReset(_cleanupId);
}

// ---- Loading --------------------------------------------------------------

QCoro::Task<void> FocusProvider::initialize() {
    // Loaded once: a second load would put the stored state over newer
    // edits whose saves are still queued.
    if (_disposed || _loaded) co_return;
    // Concurrent callers share one load: the first creates the event and starts the work, later
    // ones find the event and wait on it. A load that gave up calls _forgetLoad(), which clears
    // the pointer so that a later call tries again.
    if (!_loadDone) {
        auto *done = new AsyncEvent(this);
        _loadDone = done;
        // The lambda takes what it needs as parameters, not captures. Parameters are copied into
        // the coroutine frame, while captures would live in the lambda object, which is gone once
        // this block ends and the load may still be suspended.
        auto run = [](FocusProvider *self, QPointer<AsyncEvent> event) -> QCoro::Task<void> {
            co_await self->_load();
            // Stays fired: later calls find the load done instead of reading
            // the store again over the changes made since.
            if (event) event->fire();
        };
        detach(run(this, done), this, "[Focus] load");
    }
    // The load may have finished, or given up and cleared the member, before this line is reached.
    // A null event makes waitFired() return at once. Callers must therefore not take a return from
    // initialize() as proof that data is loaded.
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
    // Only the member is cleared. Coroutines already waiting hold their own QPointer to the event
    // and are still woken by it.
    _loadDone = nullptr;
}

// Reads the stored state into locals first and moves it into the members only after the generation
// check, so a logout that comes in between cannot leave half of the old user's data in memory. It
// ends by catching up running timers and triggering a sync.
QCoro::Task<void> FocusProvider::_load() {
    // Compared again after the wait. If a logout raised the counter in the meantime, this load
    // belongs to the previous user and stops without touching the members.
    const int generation = _generation;
    // A load can run again after a logout. The flag keeps the lifecycle signal from being
    // connected twice, which would handle each state change twice.
    if (!_lifecycleObserved) {
        _lifecycleObserved = true;
        connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this,
                &FocusProvider::didChangeAppLifecycleState);
        const AppLifecycleState state = AppLifecycle::instance().state();
        _inFront = state == AppLifecycleState::Resumed || state == AppLifecycleState::Inactive;
    }
    // The logout wipe is a queued save step. Reading before it has run would bring back the values
    // it is about to delete.
    co_await waitFired(_wipeDone, this, _clock);
    if (generation != _generation || _disposed) co_return;
    if (!signedIn()) {
        _forgetLoad();
        co_return;
    }
    // A logout whose wipe failed left the previous user's values behind:
    // nothing is read until they are gone.
    if (_lastWipeFailed) {
        // If clearing fails again, the load is forgotten and _loaded stays false, so operations
        // find no timers and the next initialize() makes another attempt.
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
    // Set before the calls below because _catchUp() and _refreshSideEffects() return early while
    // it is false.
    _loaded = true;
    _setNow(_systemNowMs());
    _migrateRunLabels();

    // Sessions held by the last run are not asked about again.
    QSet<QString> known;
    // Held sessions from the previous run join the normal queue, skipping ids already there. With
    // A and B queued and B and C held, the queue becomes A, B, C.
    for (const FocusSession &s : _pending) known.insert(s.sessionUgid);
    // Despite its name, this also covers queued sessions dropped further down. It decides whether
    // the held list, by then empty, is written back; without that write the same sessions would be
    // read as held on the next start.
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

    // _catchUp() returns true only after a commit, which has already run _afterChange(). Calling
    // it here in the other case means listeners and side effects are served either way, and not
    // twice.
    if (!_catchUp()) _afterChange();
    _onTasksChanged();
    _runner->trigger();
}

// ---- Reading --------------------------------------------------------------

QList<FocusTimer> FocusProvider::activeTimers() const {
    // Two passes put the running timers before the paused ones, and each group keeps the order of
    // the cache, which is sorted by sortOrder. Idle timers are left out.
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
    // A change that merely follows from time passing gets the smallest possible step, so it does
    // not claim the moment of a user's edit. A previous stamp of 5000 becomes 5001, however late
    // the catch-up runs.
    if (derived) return previous + 1;
    const qint64 s = stampNow();
    // Stamps of one timer have to grow even when the clock has gone back. With stampNow() at 9000,
    // a previous 5000 gives 9000, while a previous 9500 gives 9501.
    return previous < s ? s : previous + 1;
}

// Stable, because several timers can share a sort order once createTimer() reaches the cap; those
// keep their relative order.
void FocusProvider::_sortTimers(QList<FocusTimer> &timers) const {
    std::stable_sort(timers.begin(), timers.end(),
                     [](const FocusTimer &a, const FocusTimer &b) { return a.sortOrder < b.sortOrder; });
}

// The one route by which changes to existing timers reach the cache. Sessions in the first list
// are queued for upload, those in hold are parked until they are filed. It returns the sessions
// actually parked, which leaves out ids already known.
QList<FocusSession> FocusProvider::_commit(const TimerMap &changed, const QList<FocusSession> &sessions, qint64 now,
                                           bool derived, const QList<FocusSession> &hold) {
    if (_disposed) return {};
    // Run labels and tasks are noted as they stood before the change. A session produced by this
    // change belongs to the run that just ended, and the new timer value may no longer carry that
    // run's label or task.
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
            // Looked up in the working copy and not in the cache, so that two entries for one id
            // build on each other.
            auto it = std::find_if(list.begin(), list.end(), [&](const FocusTimer &t) { return t.timerUgid == id; });
            if (it == list.end()) continue;  // a commit never adds timers
            const FocusTimer next = _taskAtCommit(*it, proposed, producers.contains(id));
            // An edit without effect is neither stamped nor marked dirty, so it causes no upload
            // for that timer.
            if (sameIgnoringStamp(next, *it)) continue;
            if (next.runLabelUgid != it->runLabelUgid) ++_labelsRevision;
            if (next.runTodoUgid != it->runTodoUgid) ++_tasksRevision;
            dirty.insert(id);
            FocusTimer stamped = next;
            // Replaces whatever stamp the caller proposed, so callers need not compute one.
            stamped.clientUpdatedAtMs = _stamp(it->clientUpdatedAtMs, derived);
            *it = stamped;
        }
        _sortTimers(list);
        _cache = _cache.copyWith(std::move(list), std::move(dirty));
    }

    _noteSeenTasks();
    const QSet<QString> noTodo = _sessionsAfterDoneTask(runTodos, sessions + hold);
    // Must run before the labels are touched, since it fills in the label a session inherits from
    // its run. _touchUsedLabels() then sees the final label of each added session.
    const QList<FocusSession> added = _addSessions(sessions, runLabels, runTodos, noTodo, false);
    const bool labelsChanged = _touchUsedLabels(added);
    // Held sessions do not mark a label as used. That happens in _fileHeld(), once their label is
    // settled.
    const QList<FocusSession> heldNow = _addSessions(hold, runLabels, runTodos, noTodo, true);

    _setNow(now);
    _persist(!heldNow.isEmpty(), labelsChanged);
    if (!heldNow.isEmpty()) _armHeldTimer();
    _afterChange();
    return heldNow;
}

// Gives new sessions the label and task of their run, puts them in the queue or the held list, and
// counts stars, goal and streak once. A session id already in either list is skipped, so calling
// it again with the same sessions adds nothing.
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
            // The label is looked up and not copied from the map: a run label that has been
            // deleted leaves the session unlabelled. A label the session already carries is kept.
            const auto label = labelById(runLabels.value(stored.timerUgid));
            if (label) stored = stored.withLabel(label->labelUgid);
        }
        const auto todo = runTodos.value(stored.timerUgid);
        // The run's task is used only when the session has none of its own and its id is not in
        // noTodo.
        if (!stored.todoUgid && todo && !noTodo.contains(stored.sessionUgid)) stored = stored.withTodo(todo);
        fresh << stored;
    }
    if (fresh.isEmpty()) return {};
    if (hold) {
        const qint64 now = _systemNowMs();
        for (const FocusSession &s : fresh) {
            _held << s;
            // The moment of parking starts the holding time that _armHeldTimer() measures.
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
    // Shown ahead of the server's answer. _applyStars() later puts the server's total in place, or
    // asks for it.
    if (stars > 0) UserStars::addPredicted(stars);
    _noteGoalSessions(fresh);
    if (streak) detach(markStreak(), this, "[Focus] streak");
    return fresh;
}

// Order matters here: the tasks key is brought up to date before listeners are told, and the sync
// is only scheduled at the end, when the side effects match the new state.
void FocusProvider::_afterChange() {
    if (_disposed) return;
    _updateTasksKey();
    Q_EMIT changed();
    _refreshSideEffects();
    _runner->schedule();
}

void FocusProvider::_refreshSideEffects() {
    if (!_loaded || _disposed) return;
    // Comes before _checkGoalReached() at the end. When the goal's timer or target has changed,
    // this clears the remembered result, so a lowered target is recorded without being announced
    // as just reached.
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
    // Copies are taken now and written later from the event loop. Each queued step thus writes the
    // state as it was at this call, and changes made afterwards need their own _persist().
    const FocusCache cache = _cache;
    const QList<FocusSession> pending = _pending;
    const QList<FocusSession> heldList = _held;
    const FocusLabelCache labelCache = _labels;
    // An exception from one write is logged and does not keep the steps behind it from running.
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
    // The step remembers the generation in which it was asked for. _drainSaves() compares it, so
    // writes queued before a logout do not put old data back after the wipe.
    _saves.push_back(SaveStep{_generation, std::move(step)});
    // One drain is posted for any number of steps. Three calls in a row leave three steps in the
    // queue and a single event, and the steps run in the order they were added.
    if (_drainQueued) return;
    _drainQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { _drainSaves(); }, Qt::QueuedConnection);
}

void FocusProvider::_drainSaves() {
    // Cleared first so that a step which queues another save can post a new drain. The loop
    // usually takes that step as well, and the extra drain then finds the queue empty.
    _drainQueued = false;
    while (!_saves.empty()) {
        SaveStep step = std::move(_saves.front());
        _saves.pop_front();
        if (step.generation == _generation) step.run();
    }
    Q_EMIT savesDrained();
}

QCoro::Task<void> FocusProvider::flushSaves() {
    // With nothing queued, savesDrained would not be emitted and the wait would not end.
    if (!_drainQueued && _saves.empty()) co_return;
    co_await waitForSignal(this, &FocusProvider::savesDrained, nullptr, kNoTimeout, _clock);
}

// ---- Timer operations -----------------------------------------------------

QCoro::Task<void> FocusProvider::_apply(QString id, FocusResult (*op)(const FocusTimer &, qint64), bool started) {
    co_await initialize();
    const auto timer = timerById(id);
    // Also covers a load that did not happen, for example when signed out: the timer list is empty
    // then and the id is not found.
    if (!timer || _disposed) co_return;
    const qint64 now = _systemNowMs();
    const FocusResult result = op(*timer, now);
    TimerMap changed;
    changed.append({id, result.timer});
    _commit(changed, result.sessions, now);
    // Permissions are asked for only when this call turned a timer that was not running into a
    // running one. With toggle, the pausing direction fails the last test.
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

// Stops the timer as stop() does, but parks longer unlabelled focus sessions so the caller can ask
// for a label. The result is empty when there is nothing to ask; otherwise it goes to
// fileUnfiled(), and without an answer the held timer files the sessions unlabelled.
QCoro::Task<std::optional<FocusUnfiled>> FocusProvider::stopAndAsk(QString id) {
    QPointer<FocusProvider> self = this;
    co_await initialize();
    if (!self) co_return std::nullopt;
    const auto timer = timerById(id);
    if (!timer || _disposed) co_return std::nullopt;
    const qint64 now = _systemNowMs();
    const FocusResult result = FocusEngine::stop(*timer, now);
    // Read before the commit, while the timer still shows the label of the run that is ending. A
    // run label whose label no longer exists counts as unlabelled.
    const bool unlabelled = !labelOf(id).has_value();
    QList<FocusSession> ordinary, hold;
    for (const FocusSession &s : result.sessions) {
        // Seconds are turned into milliseconds for the comparison: 90 seconds is checked as 90000.
        // Breaks, labelled sessions and shorter focus sessions go straight to the upload queue.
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

// An empty label files the sessions without one. Sessions that have already left the held list,
// for instance because the holding time ran out, are not changed.
void FocusProvider::fileUnfiled(const FocusUnfiled &unfiled, std::optional<QString> labelUgid) {
    _fileHeld(unfiled.sessionIds(), labelUgid);
}

bool FocusProvider::isUnfiled(const FocusUnfiled &unfiled) const {
    const QSet<QString> ids = unfiled.sessionIds();
    return std::any_of(_held.begin(), _held.end(), [&](const FocusSession &s) { return ids.contains(s.sessionUgid); });
}

// One delayed call serves the whole held list and is set for the session due first. Called again
// whenever the list changes, since the earliest due time may have moved.
void FocusProvider::_armHeldTimer() {
    _clock.cancel(_heldTimer);
    _heldTimer = 0;
    if (_disposed || !_loaded || _held.isEmpty()) return;
    const qint64 now = _systemNowMs();
    qint64 due = std::numeric_limits<qint64>::max();
    // A session without a recorded time counts from now, so it is kept for the full holding time
    // and not filed at once.
    for (const FocusSession &s : _held) due = std::min(due, _heldAt.value(s.sessionUgid, now) + kHoldMs);
    _heldTimer = _clock.callLater(std::max<qint64>(0, due - now), [this] {
        _heldTimer = 0;
        if (_disposed || !_loaded) return;
        const qint64 at = _systemNowMs();
        // Collects what is due at the moment of firing. If the clock was set back since arming,
        // nothing may be due yet, and the timer is armed again for the remainder.
        QSet<QString> due;
        for (const FocusSession &s : _held)
            if (at >= _heldAt.value(s.sessionUgid, at) + kHoldMs) due.insert(s.sessionUgid);
        if (due.isEmpty())
            _armHeldTimer();
        else
            _fileHeld(due, std::nullopt);
    });
}

// Moves sessions from the held list to the upload queue with their final label. Ids not in the
// held list are ignored, so a late answer after the timer has filed them has no effect.
void FocusProvider::_fileHeld(const QSet<QString> &ids, const std::optional<QString> &labelUgid) {
    if (_disposed || !_loaded) return;
    QList<FocusSession> taken, kept;
    for (const FocusSession &s : _held) (ids.contains(s.sessionUgid) ? taken : kept) << s;
    if (taken.isEmpty()) return;
    // A label deleted while the question was open resolves to nothing, and the sessions are filed
    // unlabelled instead of with a dangling id.
    const auto label = labelById(labelUgid);
    const std::optional<QString> labelId = label ? std::optional<QString>(label->labelUgid) : std::nullopt;
    _held = kept;
    for (const QString &id : ids) _heldAt.remove(id);
    QSet<QString> known;
    for (const FocusSession &s : _pending) known.insert(s.sessionUgid);
    QList<FocusSession> copies;
    for (const FocusSession &s : taken) {
        // The queue must not hold an id twice; a session found there is dropped from the held list
        // without a second copy.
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
    // The flag is shared by creating, restoring and syncing, so the notice appears once until a
    // logout clears it.
    if (_limitToastShown) return;
    _limitToastShown = true;
    _context.notices().showInfo(currentText(&AppLocalizations::focusLimitReached, "You can have up to 100 timers."));
}

// Writes to the cache itself because _commit() does not add timers. Without a value, the load did
// not happen, the provider is disposed, or the limit is reached.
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
    // New timers go behind the highest existing one, up to the cap. At the cap, timers share the
    // value and stay in the order they were added, thanks to the stable sort.
    const qint64 sortOrder = std::min(highest + kSortStep, kMaxSortOrder);
    FocusTimer timer = FocusTimer::create(newUgid(), sanitizeTimerName(name, _focusName()), options.kind, sortOrder,
                                          now, options.settings);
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

// Takes the editable fields from the given timer and the run state from the stored one, so an
// editor opened a while ago cannot overwrite a run that has moved on since.
QCoro::Task<void> FocusProvider::updateTimer(FocusTimer edited) {
    co_await initialize();
    const auto stored = timerById(edited.timerUgid);
    if (!stored || _disposed) co_return;
    const qint64 now = _systemNowMs();
    const auto minimal = stored->minimalViewFor(edited.minimalView);
    const bool kindChanged = edited.kind != stored->kind;
    FocusTimer base = *stored;
    QList<FocusSession> sessions;
    // A change of kind ends the current run first. Its sessions are carried into the commit, so
    // the time already spent is kept.
    if (kindChanged && stored->state != FocusState::idle) {
        const FocusResult stopped = FocusEngine::stop(*stored, now);
        base = stopped.timer;
        sessions = stopped.sessions;
    }
    FocusTimerChanges c;
    c.name = sanitizeTimerName(edited.name, _focusName());
    // Clearing needs its own flag, because an empty optional among the changes would not say
    // whether the field is to be emptied or left alone. The same holds for the colour, goal and
    // minimal view.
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
    // An idle timer takes over the edited length at once: raising the focus time from 1500 to 1800
    // seconds while it waits in the focus phase plans 1800. A running or paused phase is not given
    // a new length here. A stopwatch plans 0.
    if (next.state == FocusState::idle) {
        const qint64 phaseSeconds = next.phase == FocusPhase::focus        ? next.focusSeconds
                                    : next.phase == FocusPhase::shortBreak ? next.shortBreakSeconds
                                                                           : next.longBreakSeconds;
        next = next.copyWith({.phasePlannedSeconds = next.kind == FocusKind::stopwatch ? 0 : phaseSeconds});
    }
    next = next.normalized();
    // Sessions from a stopped run must be committed even if the timer itself came out the same.
    if (sessions.isEmpty() && sameIgnoringStamp(next, *stored)) co_return;
    TimerMap changed;
    changed.append({next.timerUgid, next});
    _commit(changed, sessions, now);
    if (next.hasGoal() && !stored->hasGoal()) _askPermissions(next, false, true);
}

// Removes the timer and returns its last value, which restoreTimer() accepts to undo the deletion.
// With keepRun the current run is stopped and its sessions are queued; otherwise the timer is
// reset and its run task cleared.
QCoro::Task<std::optional<FocusTimer>> FocusProvider::deleteTimer(QString id, bool keepRun) {
    co_await initialize();
    const auto stored = timerById(id);
    if (!stored || _disposed) co_return std::nullopt;
    const qint64 now = _systemNowMs();
    FocusResult result = keepRun ? FocusEngine::stop(*stored, now) : FocusEngine::reset(*stored, now);
    if (!keepRun) result.timer = result.timer.copyWith({.clearRunTodo = true});
    // Noted from the stored timer before it leaves the cache, as _addSessions() needs them to
    // label the sessions of the run that just ended.
    IdMap runLabels, runTodos;
    runLabels.insert(id, stored->runLabelUgid);
    runTodos.insert(id, stored->runTodoUgid);

    QList<FocusTimer> list = _cache.timers;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const FocusTimer &t) { return t.timerUgid == id; }),
               list.end());
    FocusIdSet dirty = _cache.dirty;
    // An id moves from dirty to deletes, so that the next request does not ask to update and to
    // delete the same timer.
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
    // Keeps the returned stamp from falling behind the stored one, so that a restore builds on the
    // newest value known.
    out.clientUpdatedAtMs = std::max(out.clientUpdatedAtMs, stored->clientUpdatedAtMs);
    co_return out;
}

QCoro::Task<bool> FocusProvider::restoreTimer(FocusTimer timer) {
    co_await initialize();
    if (!_loaded || _disposed) co_return false;
    // Already present counts as success, which makes a repeated undo harmless.
    if (timerById(timer.timerUgid)) co_return true;
    if (!canCreateTimer()) {
        _showLimitToast();
        co_return false;
    }
    // The restored timer has to be newer than its own deletion, which the server may have stamped
    // with its clock. With stampNow() at 9000, the latest server time at 9400 and an old stamp of
    // 8000, the result is 9401.
    timer.clientUpdatedAtMs = std::max({stampNow(), _serverTimeSeenMs + 1, timer.clientUpdatedAtMs + 1});
    QList<FocusTimer> list = _cache.timers;
    list << timer;
    _sortTimers(list);
    FocusIdSet dirty = _cache.dirty;
    dirty.insert(timer.timerUgid);
    FocusIdSet deletes = _cache.deletes;
    // If the deletion has not been sent yet, this withdraws it. If it is already on its way,
    // _syncOnce() raises the stamp after the reply.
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
    // An unknown label id is ignored and the timer keeps its present label. An empty value passes
    // this test and removes the label.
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

// ---- Sync -----------------------------------------------------------------

QCoro::Task<SyncOutcome> FocusProvider::_syncOnce() {
    // The controller may go while the load is awaited; the load's own pass
    // starts without waiting.
    QPointer<FocusProvider> self = this;
    // A pass may be triggered before anything was loaded, and it must not upload an empty state.
    // The load ends by triggering a pass as well.
    if (!_loaded) co_await initialize();
    if (!self || _disposed || !_loaded) co_return SyncOutcome::skipped;
    const int generation = _generation;
    const QString token = ApiService::token().value_or(QString());
    if (token.isEmpty()) co_return SyncOutcome::skipped;

    // Fails closed: without a known owner nothing of this store is uploaded.
    std::optional<bool> owner;
    try {
        owner = co_await _context.sessionCleanup().isLocalDataOwner();
    } catch (...) {
        log(QStringLiteral("[Focus] owner check failed: ") + errorText(std::current_exception()));
    }
    // The generation is compared again because a logout could have happened during the owner
    // check; the token read above would then belong to the previous user.
    if (!self || !owner || !*owner || generation != _generation || _disposed) co_return SyncOutcome::skipped;
    if (!_isOnline()) co_return SyncOutcome::offline;

    // A snapshot of what is sent. The state can change while the request is out, so the merge
    // below takes both this batch and the present state to tell the two apart.
    const FocusSyncRequest batch = buildFocusSyncRequest(_cache, _pending, _labels);
    const qint64 t0 = _systemNowMs();
    std::optional<FocusSyncResponse> received;
    std::exception_ptr failure;
    try {
        received = co_await _api.sync(batch);
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked before the result is looked at, since everything after this point may use members.
    if (!self) co_return SyncOutcome::skipped;
    if (failure) {
        log(QStringLiteral("[Focus] sync failed: ") + errorText(failure));
        switch (classifySyncError(failure)) {
            case SyncErrorKind::offline:
                co_return SyncOutcome::offline;
            case SyncErrorKind::auth:
                co_return SyncOutcome::auth;
            case SyncErrorKind::rejected:
                co_return SyncOutcome::rejected;
            case SyncErrorKind::retriable:
                break;
        }
        co_return SyncOutcome::retriable;
    }
    const FocusSyncResponse &reply = *received;

    const qint64 t1 = _systemNowMs();
    // A slow trip says little about when the server read its clock.
    if (reply.serverNowMs)
        setServerClock(t1 - t0 <= kMaxOffsetTripMs ? *reply.serverNowMs - (t0 + t1) / 2 : _serverOffsetMs,
                       *reply.serverNowMs);
    // The clock reading above is useful whoever is signed in, but the data is not: after a logout
    // or a change of token the reply must not be merged into the current state.
    if (generation != _generation || _disposed || ApiService::token().value_or(QString()) != token)
        co_return SyncOutcome::skipped;

    FocusMergeResult merged = mergeFocusSyncResponse(_cache, _pending, reply, batch);
    const FocusLabelCache labels = mergeFocusLabels(_labels, reply.labels, batch);

    // Undone deletes: the next upsert must be newer than the server's delete.
    QList<FocusTimer> timers = merged.cache.timers;
    // A timer that was sent as deleted and is dirty again has been restored in the meantime. With
    // a stamp of 9000 and server time 9400 it is raised to 9401.
    for (const QString &id : batch.deletes) {
        if (!merged.cache.dirty.contains(id)) continue;
        for (FocusTimer &t : timers)
            if (t.timerUgid == id && t.clientUpdatedAtMs <= _serverTimeSeenMs)
                t = t.copyWith({.clientUpdatedAtMs = _serverTimeSeenMs + 1});
    }
    merged.cache = merged.cache.copyWith(std::move(timers));

    auto runLabels = [](const QList<FocusTimer> &list) {
        QMap<QString, QString> out;
        for (const FocusTimer &t : list)
            if (t.runLabelUgid) out.insert(t.timerUgid, *t.runLabelUgid);
        return out;
    };
    // Compared before the merged cache replaces the current one. After the assignment below the
    // old values are gone.
    const bool runLabelsChanged = runLabels(_cache.timers) != runLabels(merged.cache.timers);
    const bool labelsChanged = labels.labels != _labels.labels;
    const bool historyDue = reply.sessionsClearedBeforeMs && *reply.sessionsClearedBeforeMs > _historyClearedBefore;
    bool stateChanged =
        !(merged.cache.timers == _cache.timers && merged.sessions.size() == _pending.size() && !labelsChanged) ||
        historyDue;

    _cache = std::move(merged.cache);
    _pending = std::move(merged.sessions);
    // Applied to the merged queue, so sessions from before the mark are dropped even if they were
    // added while the request was out.
    if (historyDue) _applyHistoryCleared(*reply.sessionsClearedBeforeMs);
    if (_applyScopeClears(reply.sessionScopeClears)) stateChanged = true;
    if (runLabelsChanged) ++_labelsRevision;
    const bool labelStoreChanged = labelsChanged || labels.dirty != _labels.dirty || labels.deletes != _labels.deletes;
    if (labelStoreChanged) _setLabelCache(labels);

    const bool sentFocus = std::any_of(batch.sessions.begin(), batch.sessions.end(),
                                       [](const FocusSession &s) { return s.phase == FocusPhase::focus; });
    if (sentFocus) {
        ++_goalRefreshEpoch;
        // Sent sessions have left the upload queue, and the goal's base seconds may not include
        // them yet. Keeping them here stops the progress from dropping until a new goal revision
        // arrives.
        for (const FocusSession &s : batch.sessions)
            if (s.completed && s.phase == FocusPhase::focus) _sentGoalSessions << s;
        stateChanged = true;
    }
    _applyStars(batch, reply);
    bool sentTodo = false;
    for (const FocusSession &s : batch.sessions)
        if (s.phase == FocusPhase::focus && s.todoUgid) {
            _sentTodoSessions << s;
            sentTodo = true;
        }
    if (sentTodo) _scheduleTodoTotals();
    if (merged.limitReached) _showLimitToast();
    _setNow(_systemNowMs());
    // Labels are saved separately because neither the commit in _catchUp() nor the plain
    // _persist() below would write them for this reason.
    if (labelStoreChanged) _persist(false, true);

    if (!_catchUp()) {
        // Needed when no timer advanced, since then no commit has saved the merged state.
        // Listeners are told only if something visible changed.
        _persist();
        if (stateChanged) {
            _updateTasksKey();
            Q_EMIT changed();
            _refreshSideEffects();
        }
    }
    _detachDoneTasks();
    // The batch did not hold everything when more is set; the outcome passes this on to the
    // runner.
    co_return batch.more ? SyncOutcome::more : SyncOutcome::ok;
}

void FocusProvider::_applyStars(const FocusSyncRequest &batch, const FocusSyncResponse &reply) {
    if (_disposed) return;
    // A total from the server is taken as it is. Without one it is fetched, but only when the
    // server accepted sessions and the batch held some that earn stars.
    if (reply.stars) {
        detach(UserStars::setServer(int(reply.stars->total)), this, "[Focus] stars");
        return;
    }
    if (reply.sessionsAccepted > 0 && std::any_of(batch.sessions.begin(), batch.sessions.end(), focusSessionEarnsStars))
        detach(refreshStarsTotal(), this, "[Focus] stars");
}

// Comparing sizes is enough because callers pass the held list with entries filtered out, so equal
// length means nothing was removed.
bool FocusProvider::_keepHeld(const QList<FocusSession> &kept) {
    if (kept.size() == _held.size()) return false;
    _held = kept;
    QSet<QString> still;
    for (const FocusSession &s : _held) still.insert(s.sessionUgid);
    // Times of sessions no longer held are dropped with them. The timer is then armed anew, as the
    // session it was waiting for may be gone.
    for (auto it = _heldAt.begin(); it != _heldAt.end();)
        it = still.contains(it.key()) ? std::next(it) : _heldAt.erase(it);
    _armHeldTimer();
    return true;
}

// Returns whether the held list changed, not whether anything was removed at all. Callers use it
// to decide if the held list needs saving.
bool FocusProvider::_removeSessions(const QSet<QString> &ids) {
    auto without = [&](const QList<FocusSession> &list) {
        QList<FocusSession> out;
        for (const FocusSession &s : list)
            if (!ids.contains(s.sessionUgid)) out << s;
        return out;
    };
    _pending = without(_pending);
    return _keepHeld(without(_held));
}

// The mark only moves forward. With 5000 stored, another 5000 or an older 4000 does nothing, so a
// sync repeating the same mark does not clear figures again.
void FocusProvider::_applyHistoryCleared(qint64 ms) {
    if (_historyClearedBefore >= ms) return;
    _historyClearedBefore = ms;
    // Tells loadRangeSessions() that an answer requested before this point may contain sessions
    // that are now cleared.
    ++_historyRevision;
    _pending = dropClearedFocusSessions(_pending, ms);
    const bool heldChanged = _keepHeld(dropClearedFocusSessions(_held, ms));
    _goalTimeRemoved();
    _todoTimeRemoved(true);
    // Queued like other writes, so it keeps its place among earlier saves and is skipped if a
    // logout comes first.
    _queueSave([this, ms] {
        _repo.saveHistoryClearedBefore(ms);
        _repo.clearStatsCaches();
    });
    _persist(heldChanged);
}

// Takes in marks that clear the sessions of one label or timer up to a given time. The return
// value says whether something the user can see may have changed. Pass own for a clear requested
// here, so that derived figures are refreshed even for the first list.
bool FocusProvider::_applyScopeClears(const std::optional<QList<FocusScopeClear>> &marks, bool own) {
    if (!marks) return false;
    // The first list after a start or logout only cleans the queues: the
    // figures derived so far already left those sessions out.
    if (_scopesPrimed) own = true;
    _scopesPrimed = true;
    QList<FocusScopeClear> fresh;
    for (const FocusScopeClear &m : *marks) {
        // A mark counts only if it is later than the one remembered for its key. With 5000
        // remembered, 5000 is skipped, while 7000 is remembered and applied.
        if (m.clearedBeforeMs <= _scopeMarks.value(m.key(), 0)) continue;
        _scopeMarks.insert(m.key(), m.clearedBeforeMs);
        fresh << m;
    }
    if (fresh.isEmpty()) return false;
    const qsizetype before = _pending.size();
    _pending = dropScopeClearedFocusSessions(_pending, fresh);
    const bool heldChanged = _keepHeld(dropScopeClearedFocusSessions(_held, fresh));
    const bool listsChanged = heldChanged || _pending.size() != before;
    if (listsChanged) _persist(heldChanged);
    if (!own) return listsChanged;
    _sentTodoSessions = dropScopeClearedFocusSessions(_sentTodoSessions, fresh);
    ++_removalRevision;
    _goalTimeRemoved();
    _todoTimeRemoved();
    _queueSave([this] { _repo.clearStatsCaches(); });
    return true;
}

// Forgets the sent sessions, as some may be among those removed, and raises both counters so that
// progress is worked out again and the goal is due for a refresh.
void FocusProvider::_goalTimeRemoved() {
    _sentGoalSessions.clear();
    ++_goalRevision;
    ++_goalRefreshEpoch;
}

// Deleting needs an answer from the server right away. Unlike edits, these requests are not queued
// for later when offline.
bool FocusProvider::_canAskServer() const {
    return _loaded && !_disposed && signedIn() && _isOnline();
}

// The server is asked first, and local copies go only after it succeeded. On failure the result is
// false and nothing has changed here.
QCoro::Task<bool> FocusProvider::deleteSession(QString sessionUgid) {
    QPointer<FocusProvider> self = this;
    co_await initialize();
    if (!self || !_canAskServer() || !FocusLimits::isId(sessionUgid)) co_return false;
    const int generation = _generation;
    QStringList ids;
    ids << sessionUgid;
    try {
        co_await _api.deleteSessions(ids);
    } catch (...) {
        log(QStringLiteral("[Focus] session delete failed: ") + errorText(std::current_exception()));
        co_return false;
    }
    if (!self || generation != _generation || _disposed) co_return false;
    QSet<QString> gone;
    gone.insert(sessionUgid);
    // The session may still be waiting in the upload queue or be held. Left there, it would be
    // sent by a later pass after the server had deleted it.
    const bool heldChanged = _removeSessions(gone);
    ++_removalRevision;
    _goalTimeRemoved();
    _sentTodoSessions.erase(std::remove_if(_sentTodoSessions.begin(), _sentTodoSessions.end(),
                                           [&](const FocusSession &s) { return s.sessionUgid == sessionUgid; }),
                            _sentTodoSessions.end());
    _todoTimeRemoved();
    _persist(heldChanged);
    Q_EMIT changed();
    co_return true;
}

QCoro::Task<bool> FocusProvider::clearHistory() {
    QPointer<FocusProvider> self = this;
    co_await initialize();
    if (!self || !_canAskServer()) co_return false;
    const int generation = _generation;
    // Ids are collected before the request, so that only sessions existing when the user asked are
    // removed by id afterwards.
    QSet<QString> known;
    for (const auto *list : {&_pending, &_held})
        for (const FocusSession &s : *list) known.insert(s.sessionUgid);
    qint64 mark = 0;
    try {
        mark = co_await _api.clearSessions();
    } catch (...) {
        log(QStringLiteral("[Focus] clear history failed: ") + errorText(std::current_exception()));
        co_return false;
    }
    if (!self || generation != _generation || _disposed) co_return false;
    // Sessions finished while the request was out stay.
    const bool heldChanged = _removeSessions(known);
    // _applyHistoryCleared() ignores a mark that is not later than the stored one. If both are
    // 5000, it gets 5001, so the figures and caches are cleared for this request in any case.
    _applyHistoryCleared(std::max(mark, _historyClearedBefore + 1));
    Q_UNUSED(heldChanged);
    // Saves the held list regardless, as either of the two steps above may have shortened it.
    _persist(true);
    Q_EMIT changed();
    co_return true;
}

// Clears one scope on the server and then here, returning how many sessions the server deleted, or
// nothing on failure. The scopes exclude each other: a timer outranks a label, and unlabelled also
// sets the label aside.
QCoro::Task<std::optional<qint64>> FocusProvider::clearScope(std::optional<QString> labelUgid,
                                                             std::optional<QString> timerUgid, bool unlabelled) {
    QPointer<FocusProvider> self = this;
    co_await initialize();
    if (!self || !_canAskServer()) co_return std::nullopt;
    if (timerUgid || unlabelled) labelUgid.reset();
    // The scope as a mark that covers every session up to now.
    const FocusScopeClear scope{timerUgid.has_value(), timerUgid ? timerUgid : labelUgid,
                                std::numeric_limits<qint64>::max()};
    const int generation = _generation;
    QSet<QString> known;
    for (const auto *list : {&_pending, &_held})
        for (const FocusSession &s : *list)
            if (scope.covers(s)) known.insert(s.sessionUgid);
    std::optional<FocusSyncApi::ScopeCleared> answer;
    try {
        answer = co_await _api.clearScope(timerUgid, labelUgid);
    } catch (...) {
        log(QStringLiteral("[Focus] clear scope failed: ") + errorText(std::current_exception()));
        co_return std::nullopt;
    }
    if (!self || generation != _generation || _disposed) co_return std::nullopt;
    const qsizetype heldBefore = _held.size();
    _removeSessions(known);
    QList<FocusScopeClear> marks;
    marks << answer->mark;
    // False here means the mark was already known, for example because a sync pass brought it in
    // while the request was out. The figures are then refreshed explicitly, so that the user's
    // request shows in either case.
    if (!_applyScopeClears(marks, true)) {
        ++_removalRevision;
        _goalTimeRemoved();
        _todoTimeRemoved();
        _queueSave([this] {
            try {
                _repo.clearStatsCaches();
            } catch (const std::exception &e) {
                log(QStringLiteral("[Focus] persist failed: ") + QString::fromUtf8(e.what()));
            }
        });
    }
    _persist(_held.size() != heldBefore);
    Q_EMIT changed();
    const qint64 deleted = answer->deleted;
    co_return deleted;
}

// Merges local sessions with the server's for the given days, newest first. Offline or after a
// failed request it still returns the local ones, and the result says whether the server
// contributed.
QCoro::Task<FocusRangeSessions> FocusProvider::loadRangeSessions(QString fromDate, QString toDate,
                                                                 std::optional<QString> labelUgid,
                                                                 std::optional<QString> timerUgid, bool unlabelled,
                                                                 int maxCount) {
    const std::optional<QString> label = unlabelled ? std::optional<QString>(QStringLiteral("none")) : labelUgid;
    QPointer<FocusProvider> self = this;
    co_await initialize();
    if (!self || _disposed) co_return FocusRangeSessions{};
    const int generation = _generation;
    QList<FocusSession> server;
    bool fromServer = false;
    if (signedIn() && _isOnline()) {
        // Queued sessions reach the server first.
        co_await _runner->trigger();
        if (!self || _disposed) co_return FocusRangeSessions{};
        // Taken after the upload pass, which may itself bring in clears. If either counter moves
        // while the request is out, the answer could contain removed sessions and is discarded.
        const int history = _historyRevision, removal = _removalRevision;
        try {
            QList<FocusSession> answer = co_await _api.sessions(fromDate, toDate, maxCount, label, timerUgid);
            if (self && history == _historyRevision && removal == _removalRevision) {
                server = std::move(answer);
                fromServer = true;
            }
        } catch (...) {
            log(QStringLiteral("[Focus] range sessions failed: ") + errorText(std::current_exception()));
        }
        if (!self) co_return FocusRangeSessions{};
    }
    if (generation != _generation) co_return FocusRangeSessions{};

    QList<FocusSession> candidates;
    // Held sessions come first, then queued ones, then the server's. Since the first copy of an id
    // wins below, a local version outranks the one from the server.
    for (auto it = _held.crbegin(); it != _held.crend(); ++it) candidates << *it;
    for (auto it = _pending.crbegin(); it != _pending.crend(); ++it) candidates << *it;
    candidates << server;
    QSet<QString> seen;
    QList<FocusSession> out;
    for (const FocusSession &s : candidates) {
        // Days are compared as text, and both ends of the range are included.
        if (s.phase != FocusPhase::focus || s.localDate < fromDate || s.localDate > toDate) continue;
        if (timerUgid && s.timerUgid != *timerUgid) continue;
        if (label && (*label == QLatin1String("none") ? s.labelUgid.has_value() : s.labelUgid != label)) continue;
        if (seen.contains(s.sessionUgid)) continue;
        seen.insert(s.sessionUgid);
        out << s;
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const FocusSession &a, const FocusSession &b) { return a.startedAtMs > b.startedAtMs; });
    // The cap is at least one: a maxCount of 0 still leaves a single session.
    if (out.size() > std::max(1, maxCount)) out.resize(std::max(1, maxCount));
    FocusRangeSessions result{fromServer, out};
    co_return result;
}

void FocusProvider::setServerClock(qint64 offsetMs, qint64 serverTimeMs) {
    // The offset may move either way, while the latest seen server time only grows. Stamps for
    // restored timers rely on the second being an upper bound of what was seen.
    _serverOffsetMs = offsetMs;
    _serverTimeSeenMs = std::max(_serverTimeSeenMs, serverTimeMs);
}

QCoro::Task<void> FocusProvider::syncNow(bool force) {
    QPointer<FocusProvider> self = this;
    co_await initialize();
    if (!self || _disposed) co_return;
    co_await _runner->trigger(force);
}

void FocusProvider::onOnline() {
    if (_disposed || !_loaded) return;
    _runner->trigger(true);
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
    // Comes before everything else: from here on, queued saves and running requests of the old
    // user are recognised as outdated.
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
    // Together with the next call this lets a following sign-in load afresh. Operations find no
    // timers until then.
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
    // Queued after the counter was raised, so this step carries the new generation and runs, while
    // older saves ahead of it are skipped. The event fires even when the wipe failed; the flag
    // makes the next _load() clear again before it reads.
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
    // Set before the cleanup, so that callbacks and resumed coroutines checking it stop from here
    // on. _setNow() and _commit() also do nothing afterwards.
    _disposed = true;
    disconnect(&_switches.revision(), nullptr, this, nullptr);
    if (_goalConnection) disconnect(_goalConnection);
    _goalService = nullptr;
    _runner->dispose();
    _cancelTimers();
    disconnect(&AppLifecycle::instance(), nullptr, this, nullptr);
    _updateWakelock();
    // Saves already asked for still run: what the user did is kept.
    if (!_saves.empty()) _drainSaves();
}

// ---- The clock ------------------------------------------------------------

qint64 FocusProvider::_systemNowMs() const {
    return _clock.nowMs();
}

qint64 FocusProvider::nowMs() const {
    // Zero means no time has been published yet, and the system clock is used instead. Otherwise
    // readers get the last published moment, so views drawn together show the same time.
    const qint64 v = _clockValue.value();
    return v != 0 ? v : _systemNowMs();
}

void FocusProvider::_setNow(qint64 ms) {
    if (_disposed) return;
    _clockValue.setValue(ms);
}

// Owners are told apart by address. Attaching twice counts once, and a single detachTicker() ends
// it; the ticker runs while at least one owner remains.
void FocusProvider::attachTicker(const void *owner) {
    if (_tickerOwners.contains(owner)) return;
    _tickerOwners.insert(owner);
    _setNow(_systemNowMs());
    _updateTicker();
}

void FocusProvider::detachTicker(const void *owner) {
    if (!_tickerOwners.remove(owner)) return;
    _updateTicker();
}

void FocusProvider::setFocusScreenVisible(bool visible) {
    if (visible == _focusScreenVisible) return;
    _focusScreenVisible = visible;
    _updateWakelock();
}

void FocusProvider::_updateTicker() {
    // Ticks serve only the display. When hidden, asleep or unwatched, phase ends are still handled
    // by the boundary timer.
    const bool wanted = _loaded && _inFront && !_asleep && !_tickerOwners.isEmpty() && hasRunning() && !_disposed;
    if (!wanted) {
        _clock.cancel(_ticker);
        _ticker = 0;
        return;
    }
    if (_ticker != 0) return;
    // Aims at the next full second so the shown time changes evenly. At 12345 ms the delay is 655
    // ms, and exactly on a second it is 1000 ms. Computing it anew each time keeps small delays
    // from adding up.
    const qint64 delay = 1000 - (_systemNowMs() % 1000);
    _ticker = _clock.callLater(delay, [this] { _onTick(); });
}

void FocusProvider::_onTick() {
    _ticker = 0;
    if (_disposed || !_loaded) return;
    _setNow(_systemNowMs());
    // A commit already emits changed(). Otherwise it is emitted here, so that the views show the
    // new second.
    if (!_catchUp()) Q_EMIT changed();
    _updateTicker();
}

// Arms one call for the earliest end among running phases. Stopwatches are left out, as they have
// no planned end.
void FocusProvider::_armBoundary() {
    _clock.cancel(_boundary);
    _boundary = 0;
    if (_disposed || !_loaded) return;
    std::optional<qint64> earliest;
    for (const FocusTimer &t : _cache.timers) {
        if (t.state != FocusState::running || t.kind == FocusKind::stopwatch || !t.phaseStartedAtMs) continue;
        const auto end = FocusEngine::phaseEndMs(t);
        if (end && (!earliest || *end < *earliest)) earliest = end;
    }
    if (!earliest) return;
    // With the end at 10000 and the time at 9200, the wait is 800 ms plus the slack. An end
    // already past leaves just the slack, which makes sure the phase is over when the call comes.
    const qint64 delay = std::max<qint64>(0, *earliest - _systemNowMs()) + kBoundarySlackMs;
    _boundary = _clock.callLater(delay, [this] {
        _boundary = 0;
        if (_disposed || !_loaded) return;
        _setNow(_systemNowMs());
        // If nothing advanced, the call came too early and is armed again. After an advance, the
        // commit has armed the next boundary already.
        if (!_catchUp()) _armBoundary();
    });
}

// Brings running timers up to the present with FocusEngine::advance() and commits the result as
// derived. Returns true only if a commit was made, which callers use to avoid running
// _afterChange() a second time.
bool FocusProvider::_catchUp() {
    if (_disposed || !_loaded) return false;
    const qint64 now = _systemNowMs();
    TimerMap changed;
    QList<FocusSession> sessions;
    for (const FocusTimer &t : _cache.timers) {
        if (t.state != FocusState::running) continue;
        const FocusResult r = FocusEngine::advance(t, now);
        if (!(r.timer == t)) changed.append({t.timerUgid, r.timer});
        sessions << r.sessions;
    }
    if (changed.isEmpty()) return false;
    _commit(changed, sessions, now, true);
    // Out of view or asleep, the process may not get to run a scheduled pass soon, so the sync is
    // triggered directly.
    if (!_inFront || _asleep) _runner->trigger();
    return true;
}

void FocusProvider::_resumed() {
    if (_disposed || !_loaded) return;
    _setNow(_systemNowMs());
    // Delayed calls may be off after a pause, so the side effects are refreshed even when no timer
    // advanced.
    if (!_catchUp()) _afterChange();
    _runner->trigger();
}

void FocusProvider::didChangeAppLifecycleState(AppLifecycleState state) {
    switch (state) {
        case AppLifecycleState::Hidden:
        case AppLifecycleState::Paused:
            if (_inFront) _inFront = false;
            if (_loaded) _refreshSideEffects();
            break;
        case AppLifecycleState::Resumed:
            // Resumed can follow Inactive without the app having left the front. Nothing needs
            // catching up then.
            if (_inFront) break;
            _inFront = true;
            _resumed();
            break;
        case AppLifecycleState::Detached:
        case AppLifecycleState::Inactive:
            break;
    }
}

// ---- Labels ---------------------------------------------------------------

std::optional<FocusLabel> FocusProvider::labelById(const std::optional<QString> &labelUgid) const {
    if (!labelUgid) return std::nullopt;
    for (const FocusLabel &l : _labels.labels)
        if (l.labelUgid == *labelUgid) return l;
    return std::nullopt;
}

std::optional<FocusLabel> FocusProvider::labelOf(const QString &timerUgid) const {
    const auto timer = timerById(timerUgid);
    return timer ? labelById(timer->runLabelUgid) : std::nullopt;
}

// Replaces the labels, the sorted copy and the revision together. Assigning _labels alone would
// leave the sorted list out of date.
void FocusProvider::_setLabelCache(FocusLabelCache cache) {
    _labels = std::move(cache);
    _sortedLabels = sortFocusLabels(_labels.labels);
    ++_labelsRevision;
}

// Used when the user edits labels. It saves and tells listeners, but schedules a sync only if
// labels, dirty ids or deletions differ from before.
void FocusProvider::_changeLabels(FocusLabelCache cache) {
    if (_disposed) return;
    const bool needsSync =
        cache.dirty != _labels.dirty || cache.deletes != _labels.deletes || cache.labels != _labels.labels;
    _setLabelCache(std::move(cache));
    _persist(false, true);
    Q_EMIT changed();
    _pushMenuBar();
    if (needsSync) _runner->schedule();
}

FocusLabelCache FocusProvider::_touchLabel(const FocusLabelCache &cache, const QString &labelUgid) const {
    const qint64 s = stampNow();
    QList<FocusLabel> labels = cache.labels;
    for (FocusLabel &l : labels) {
        if (l.labelUgid != labelUgid) continue;
        // Marks the use and makes the stamp grow, even if the clock is behind: with the time at
        // 9000, a stamp of 9500 becomes 9501.
        l = l.copyWith({.lastUsedAtMs = s, .clientUpdatedAtMs = l.clientUpdatedAtMs < s ? s : l.clientUpdatedAtMs + 1});
    }
    FocusIdSet dirty = cache.dirty;
    dirty.insert(labelUgid);
    return cache.copyWith({.labels = labels, .dirty = dirty});
}

bool FocusProvider::_touchUsedLabels(const QList<FocusSession> &sessions) {
    QStringList ids;
    // Each label is touched once, however many of the sessions carry it. Sessions from breaks, and
    // labels that no longer exist, do not count as use.
    for (const FocusSession &s : sessions)
        if (s.phase == FocusPhase::focus && s.labelUgid && labelById(s.labelUgid) && !ids.contains(*s.labelUgid))
            ids << *s.labelUgid;
    if (ids.isEmpty()) return false;
    FocusLabelCache cache = _labels;
    for (const QString &id : ids) cache = _touchLabel(cache, id);
    _setLabelCache(std::move(cache));
    return true;
}

// Moves labels kept in a separate map by timer id onto the timers themselves. A timer that already
// has a run label keeps it, and entries for missing labels are skipped. The map is emptied
// afterwards, so this does its work once.
void FocusProvider::_migrateRunLabels() {
    if (_labels.timerLabels.isEmpty()) return;
    const qint64 s = stampNow();
    QList<FocusTimer> list = _cache.timers;
    FocusIdSet dirty = _cache.dirty;
    bool any = false;
    for (FocusTimer &t : list) {
        const auto it = _labels.timerLabels.constFind(t.timerUgid);
        if (it == _labels.timerLabels.constEnd() || t.runLabelUgid || !labelById(*it)) continue;
        t = t.copyWith(
            {.clientUpdatedAtMs = t.clientUpdatedAtMs < s ? s : t.clientUpdatedAtMs + 1, .runLabelUgid = *it});
        dirty.insert(t.timerUgid);
        any = true;
    }
    if (any) _cache = _cache.copyWith(std::move(list), std::move(dirty));
    _setLabelCache(_labels.copyWith({.timerLabels = QMap<QString, QString>{}}));
    _persist(false, true);
}

void FocusProvider::_showLabelLimitToast() {
    _context.notices().showInfo(currentText(&AppLocalizations::focusLabelLimit, "You can have up to 60 labels."));
}

QCoro::Task<std::optional<FocusLabel>> FocusProvider::createLabel(QString name, QString color) {
    co_await initialize();
    if (!_loaded || _disposed) co_return std::nullopt;
    const auto clean = sanitizeLabelName(name);
    if (!clean) co_return std::nullopt;
    const auto existing = findFocusLabelByName(_labels.labels, *clean);
    // Asking for a name that exists returns that label. This comes before the limit check, so it
    // works with a full list too.
    if (existing) co_return existing;
    if (!canCreateLabel()) {
        _showLabelLimitToast();
        co_return std::nullopt;
    }
    const qint64 s = stampNow();
    FocusLabel label;
    label.labelUgid = newUgid();
    label.name = *clean;
    label.color = color;
    label.lastUsedAtMs = s;
    label.clientUpdatedAtMs = s;
    QList<FocusLabel> labels = _labels.labels;
    labels << label;
    FocusIdSet dirty = _labels.dirty;
    dirty.insert(label.labelUgid);
    _changeLabels(_labels.copyWith({.labels = labels, .dirty = dirty}));
    co_return label;
}

QCoro::Task<bool> FocusProvider::updateLabel(QString labelUgid, std::optional<QString> color, QString name) {
    co_await initialize();
    const auto label = labelById(labelUgid);
    if (!label || _disposed) co_return false;
    const auto clean = sanitizeLabelName(name);
    if (!clean) co_return false;
    const auto other = findFocusLabelByName(_labels.labels, *clean);
    // The name may match the label being edited, which allows a change of colour alone. A match
    // with another label is refused, as names must stay unique.
    if (other && other->labelUgid != labelUgid) co_return false;
    FocusLabel copy = label->copyWith({.name = *clean, .color = color});
    // Nothing to change counts as success, without a new stamp or an upload.
    if (copy == *label) co_return true;
    const qint64 s = stampNow();
    copy = copy.copyWith({.clientUpdatedAtMs = label->clientUpdatedAtMs < s ? s : label->clientUpdatedAtMs + 1});
    QList<FocusLabel> labels = _labels.labels;
    for (FocusLabel &l : labels)
        if (l.labelUgid == labelUgid) l = copy;
    FocusIdSet dirty = _labels.dirty;
    dirty.insert(labelUgid);
    _changeLabels(_labels.copyWith({.labels = labels, .dirty = dirty}));
    co_return true;
}

QCoro::Task<void> FocusProvider::deleteLabel(QString labelUgid) {
    co_await initialize();
    if (!labelById(labelUgid) || _disposed) co_return;
    QList<FocusLabel> labels = _labels.labels;
    labels.erase(
        std::remove_if(labels.begin(), labels.end(), [&](const FocusLabel &l) { return l.labelUgid == labelUgid; }),
        labels.end());
    FocusIdSet dirty = _labels.dirty;
    dirty.remove(labelUgid);
    FocusIdSet deletes = _labels.deletes;
    deletes.insert(labelUgid);
    _changeLabels(_labels.copyWith({.labels = labels, .dirty = dirty, .deletes = deletes}));
    // The label is removed before the timers are updated. Timers still pointing at it in between
    // resolve to no label, because labelById() finds nothing.
    TimerMap changed;
    for (const FocusTimer &t : _cache.timers)
        if (t.runLabelUgid == labelUgid) changed.append({t.timerUgid, t.copyWith({.clearRunLabel = true})});
    if (!changed.isEmpty()) _commit(changed, {}, _systemNowMs());
}

// ---- Goals and stars ------------------------------------------------------

void FocusProvider::bindUserGoal(DailyGoalService *service) {
    if (service == _goalService.data()) return;
    if (_goalConnection) disconnect(_goalConnection);
    _goalService = service;
    if (service) _goalConnection = connect(service, &DailyGoalService::changed, this, [this] { _onUserGoal(); });
    _onUserGoal();
}

void FocusProvider::_onUserGoal() {
    if (_disposed) return;
    const std::optional<FocusUserGoal> next = _goalService ? _goalService->focusGoal() : std::nullopt;
    if (next == _goal) return;
    const std::optional<FocusUserGoal> old = _goal;
    _goal = next;
    // Sent sessions fill the gap between the upload and the next goal revision. Keeping them past
    // that would add them to a base that may already include them.
    if (!next || !old || next->revision != old->revision) _sentGoalSessions.clear();
    // The next check then records where the progress stands without announcing it, so binding a
    // goal that is already met stays quiet.
    _reached.reset();
    ++_goalRevision;
    if (_loaded) {
        _refreshSideEffects();
        Q_EMIT changed();
    }
}

void FocusProvider::_checkGoals() {
    // The key names the goal's timer, or a star for any timer, and the target: 1500 seconds over
    // all timers gives "*:1500". A difference means that progress must be judged anew.
    const QString key = _goal ? _goal->timerUgid.value_or(QStringLiteral("*")) + QLatin1Char(':') +
                                    QString::number(_goal->targetSeconds)
                              : QString();
    if (key != _goalKey) {
        _goalKey = key;
        ++_goalRevision;
        _reached.reset();
    }
    _armGoalDay();
}

void FocusProvider::_armGoalDay() {
    if (_disposed || !_loaded || !_goal) {
        _clock.cancel(_goalDay);
        _goalDay = 0;
        return;
    }
    // The call is already set for the coming midnight, and frequent refreshes need not move it.
    if (_goalDay != 0) return;
    const qint64 now = _systemNowMs();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(now);
    const qint64 midnight = QDateTime(local.date().addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
    // One second past local midnight, so the date has surely changed when the call comes. At
    // 23:59:50 the wait is 11 seconds. The refresh then arms the next day.
    _goalDay = _clock.callLater(std::max<qint64>(0, midnight - now + 1000), [this] {
        _goalDay = 0;
        if (_disposed || !_loaded) return;
        ++_goalRevision;
        ++_goalRefreshEpoch;
        _refreshSideEffects();
        Q_EMIT changed();
    });
}

std::optional<FocusGoalProgress> FocusProvider::goalProgress(std::optional<qint64> now) const {
    return _goalProgressAt(now.value_or(_systemNowMs()));
}

// Works out the progress of the day containing now. Settled time is the server's base plus
// completed local sessions; the open focus phase is added on top. Base 600 s, a queued session of
// 1500 s and 60 s running give 2160 s in total, 2100 s of them settled.
std::optional<FocusGoalProgress> FocusProvider::_goalProgressAt(qint64 now) const {
    if (!_goal || !_loaded) return std::nullopt;
    const QString day = localDateOfMs(now);
    // A base from another day is worth nothing today, so the count starts from zero.
    qint64 settled = _goal->localDate == day ? _goal->baseSeconds : 0;
    auto add = [&](const QList<FocusSession> &list) {
        for (const FocusSession &s : list)
            if (s.completed && s.phase == FocusPhase::focus && s.localDate == day && _goal->counts(s.timerUgid))
                settled += s.elapsedSeconds;
    };
    add(_pending);
    add(_held);
    add(_sentGoalSessions);
    qint64 running = 0;
    for (const FocusTimer &t : _cache.timers) {
        // A phase counts for the day it started on. One begun before midnight adds nothing to the
        // new day's running time.
        if (!_goal->counts(t.timerUgid) || t.state == FocusState::idle || t.phase != FocusPhase::focus ||
            !t.phaseStartedAtMs || localDateOfMs(*t.phaseStartedAtMs) != day)
            continue;
        // For a paused timer the time stands still at the moment of pausing. Started 90500 ms ago
        // with 30000 ms of earlier pauses, a running phase gives 60500 ms, cut to 60 whole
        // seconds.
        const qint64 until = t.state == FocusState::paused && t.phasePausedAtMs ? *t.phasePausedAtMs : now;
        running += std::max<qint64>(0, until - *t.phaseStartedAtMs - t.phasePausedTotalMs) / 1000;
    }
    return FocusGoalProgress{_goal->timerUgid, day, _goal->targetSeconds, settled + running, settled};
}

// Announces the goal when settled time goes from below the target to at or above it. Running time
// is ignored, so the goal is reached by finishing a session, not in the middle of one.
void FocusProvider::_checkGoalReached() {
    if (_disposed || !_loaded) return;
    const QString day = localDateOfMs(_systemNowMs());
    if (day != _goalDate) {
        _reached.reset();
        _goalDate = day;
    }
    const auto progress = _goalProgressAt(_systemNowMs());
    if (!progress) {
        _reached.reset();
        return;
    }
    const std::optional<bool> previous = _reached;
    _reached = progress->settledSeconds >= progress->goalSeconds;
    // An unknown previous state also stops here, because an empty optional differs from false. The
    // first check after a load, a new day or a changed goal therefore just takes note.
    if (progress->goalSeconds <= 0 || !*_reached || previous != false) return;
    // The session that ended last is taken as the one that reached the goal, and its timer is
    // named in the announcement.
    const FocusSession *latest = nullptr;
    for (const auto *list : {&_pending, &_held, &_sentGoalSessions})
        for (const FocusSession &s : *list)
            if (s.completed && s.phase == FocusPhase::focus && s.localDate == day && _goal->counts(s.timerUgid) &&
                (!latest || s.endedAtMs > latest->endedAtMs))
                latest = &s;
    const QString timer = latest ? latest->timerUgid : _goal->timerUgid.value_or(QString());
    _announceGoal(day, progress->goalSeconds, std::nullopt, false, timer);
}

void FocusProvider::_announceGoal(const QString &localDate, qint64 goalSeconds, std::optional<int> bonusStars,
                                  bool fromServer, const QString &timerUgid) {
    // One announcement per day, whether it comes from here or from the server. The record is
    // saved, so a restart does not repeat it.
    if (_goalReachedByDate.value(localDate).contains(QStringLiteral("goal"))) return;
    const int bonus = bonusStars ? *bonusStars : (_goal ? _goal->bonusStars : 0);
    const QDate date = QDate::fromString(localDate, QStringLiteral("yyyy-MM-dd"));
    const QString cutOff = date.isValid() ? date.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) : localDate;
    FocusGoalMap record;
    // Keeps the day before and anything later, and drops older entries. For the 10th, the 9th
    // stays and the 8th goes. Dates in this form sort correctly as text.
    for (auto it = _goalReachedByDate.constBegin(); it != _goalReachedByDate.constEnd(); ++it)
        if (it.key() >= cutOff && it.key() != localDate) record.insert(it.key(), it.value());
    QMap<QString, qint64> entry = _goalReachedByDate.value(localDate);
    entry.insert(QStringLiteral("goal"), bonus);
    record.insert(localDate, entry);
    _goalReachedByDate = record;
    _queueSave([this, record] { _repo.saveGoalReached(record); });
    ++_goalRevision;
    // A server announcement is not added to the predicted stars; only a goal noticed here is.
    if (!fromServer && bonus > 0) UserStars::addPredicted(bonus);
    const FocusGoalReached event{localDate, goalSeconds, timerUgid, bonus};
    // Listeners hear of it after the announcing call has returned.
    QMetaObject::invokeMethod(
        this,
        [this, event] {
            if (_disposed) return;
            Q_EMIT goalReached(event);
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

void FocusProvider::announceGoalFromServer(QString localDate, int bonusStars, qint64 goalSeconds) {
    if (_disposed || !_loaded) return;
    // Marks the goal as reached for the current day, so that _checkGoalReached() sees no step from
    // false to true and stays quiet.
    if (localDate == _goalDate || _goalDate.isEmpty()) {
        _goalDate = localDate;
        _reached = true;
    }
    if (_goal) goalSeconds = _goal->targetSeconds;
    _announceGoal(localDate, goalSeconds, bonusStars, true, QString());
}

// Raises the revision once if at least one of the sessions counts towards the goal. Without a goal
// there is no progress to refresh.
void FocusProvider::_noteGoalSessions(const QList<FocusSession> &sessions) {
    if (!_goal) return;
    for (const FocusSession &s : sessions)
        if (s.completed && s.phase == FocusPhase::focus && _goal->counts(s.timerUgid)) {
            ++_goalRevision;
            return;
        }
}

QCoro::Task<void> FocusProvider::refreshStarsTotal() {
    const int generation = _generation;
    QPointer<FocusProvider> self = this;
    try {
        const qint64 total = co_await _api.userStars();
        // The total belongs to the user who was signed in when it was requested. After a logout it
        // is thrown away.
        if (!self || self->_disposed || generation != self->_generation) co_return;
        co_await UserStars::setServer(int(total));
    } catch (...) {
        log(QStringLiteral("[Focus] stars failed: ") + errorText(std::current_exception()));
    }
}

}  // namespace quillory
