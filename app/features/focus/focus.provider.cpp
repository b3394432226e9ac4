// The focus controller's face and its store: construction, loading, the one
// commit every change runs through, saving, logout. The other sections live
// beside it: timer operations (focus_provider_timers.cpp), sync and history
// (focus_provider_sync.cpp), the clock (focus_provider_clock.cpp), labels
// (focus_provider_labels.cpp), goals and stars (focus_provider_goals.cpp),
// tasks (focus_tasks.cpp), statistics (focus_stats.cpp) and the side effects:
// alerts (focus_alerts.cpp), the menu bar and wake lock (focus_wakelock.cpp)
// and permissions (focus_permissions.cpp).
#include "features/focus/focus.provider.h"

#include <QDebug>
#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>

#include "features/focus/focus_provider_parts.h"
#include "features/focus/focus_support.h"
#include "features/rewards/activity_streak.service.h"
#include "features/rewards/user_stars.service.h"
#include "l10n/texts/shared_texts.h"
#include "services/session_cleanup.service.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

using focus_support::log;
using focus_support::sameIgnoringStamp;
using focus_support::signedIn;

namespace {

// Given to waitForSignal() by the waits in this file that should end with the signal and not with
// the passing of time.
constexpr std::chrono::milliseconds kNoTimeout{-1};

// Returns at once when the event is null, already deleted or already fired. The fired flag has to
// be looked at before waiting: a signal sent earlier would not come again, and the caller would
// hang.
QCoro::Task<void> waitFocusEvent(QPointer<AsyncEvent> event, const QObject *owner, Clock &clock) {
    if (event && !event->isFired()) co_await waitForSignal(event.data(), &AsyncEvent::fired, owner, kNoTimeout, clock);
}

// Runs detached from addSessions(), so nobody is there to catch what it throws. Both kinds of
// failure end in the log, and the session that caused the mark stays filed either way.
QCoro::Task<void> markFocusStreak(Preferences &prefs, Clock &clock) {
    try {
        co_await ActivityStreakService::markTodayAsActive(prefs, clock);
    } catch (const std::exception &e) {
        log(QStringLiteral("[Focus] streak mark failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        log(QStringLiteral("[Focus] streak mark failed: unknown error"));
    }
}

}  // namespace

// Ids collapse in the set, so a session listed twice counts once here, while focusSeconds() adds
// up every list entry.
QSet<QString> FocusUnfiled::sessionIds() const {
    QSet<QString> ids;
    for (const FocusSession &s : sessions) ids.insert(s.sessionUgid);
    return ids;
}

// Sums whole seconds over the list: sessions of 1500 and 300 give 1800, and an empty list gives 0.
qint64 FocusUnfiled::focusSeconds() const {
    qint64 sum = 0;
    for (const FocusSession &s : sessions) sum += s.elapsedSeconds;
    return sum;
}

// ---- The parts ------------------------------------------------------------

FocusParts::FocusParts(FocusProvider &face, Clock &clock, Preferences &prefs, SessionCleanup &sessionCleanup,
                       Notices &notices, FocusProvider::Seams seams)
    : face(face),
      clock(clock),
      prefs(prefs),
      sessionCleanup(sessionCleanup),
      notices(notices),
      repo(seams.repository ? std::move(*seams.repository) : FocusRepository(prefs)),
      switches(prefs),
      api(seams.api ? std::move(*seams.api) : FocusSyncApi::silent()),
      store(*this),
      ticking(*this, std::move(seams.sleepMonitor), std::move(seams.clockSteps)),
      timers(*this),
      labels(*this),
      goals(*this),
      tasks(*this),
      todoTime(*this),
      sync(*this),
      history(*this),
      stats(*this),
      alerts(*this),
      display(*this, seams.wakeLock ? std::move(seams.wakeLock) : std::make_unique<FreedesktopWakeLock>()) {}

FocusParts::~FocusParts() = default;

// ---- The face -------------------------------------------------------------

FocusProvider::FocusProvider(Pieces pieces, QObject *parent) : FocusProvider(pieces, Seams{}, parent) {}

FocusProvider::FocusProvider(Pieces pieces, Seams seams, QObject *parent)
    : QObject(parent),
      _parts(std::make_unique<FocusParts>(*this, pieces.clock, pieces.preferences, pieces.sessionCleanup,
                                          pieces.notices, std::move(seams))) {
    // The reset callback captures this, so the registration must not outlive the object. The id is
    // kept for the destructor, which takes the callback back.
    _parts->cleanupId = _parts->sessionCleanup.registerAwaitedReset(
        ResetStage::StateObjects, 40, QStringLiteral("focus"), [this] { return resetForLogout(); });
}

// dispose() comes first because it still needs the parts: it stops the timers and writes the
// queued saves. Unregistering then keeps a later logout from calling into a destroyed object.
FocusProvider::~FocusProvider() {
    dispose();
    _parts->sessionCleanup.unregisterReset(_parts->cleanupId);
}

void FocusProvider::setOnlineCheck(std::function<bool()> online) {
    _parts->online = std::move(online);
}
void FocusProvider::setPermissionNeedsHandler(std::function<void(FocusPermissionNeeds)> handler) {
    _parts->permissionNeeds = std::move(handler);
}
void FocusProvider::setUserGoal(std::optional<FocusUserGoal> goal) {
    _parts->goals.setUserGoal(std::move(goal));
}

QCoro::Task<void> FocusProvider::initialize() {
    return _parts->store.initialize();
}
bool FocusProvider::loaded() const {
    return _parts->store.loaded;
}
// Grows by one with each logout reset. Work that was suspended compares it with the value it
// started from, to learn whether the user it worked for is gone.
int FocusProvider::generation() const {
    return _parts->store.generation;
}

QList<FocusTimer> FocusProvider::timers() const {
    return _parts->store.cache.timers;
}
// This refers to the live cache, which a commit or a logout assigns over. A caller that needs one
// steady picture across a change or a co_await has to take a copy.
const FocusCache &FocusProvider::cache() const {
    return _parts->store.cache;
}
QList<FocusTimer> FocusProvider::activeTimers() const {
    return _parts->store.activeTimers();
}
std::optional<FocusTimer> FocusProvider::timerById(const QString &id) const {
    return _parts->store.timerById(id);
}
bool FocusProvider::hasRunning() const {
    return _parts->store.hasRunning();
}
// Every timer in the cache counts towards the limit, whatever its state. With kMaxTimers timers
// present the answer is already no.
bool FocusProvider::canCreateTimer() const {
    return _parts->store.cache.timers.size() < kMaxTimers;
}
QList<FocusSession> FocusProvider::pendingSessions() const {
    return _parts->store.pending;
}
QList<FocusSession> FocusProvider::unfiledSessions() const {
    return _parts->store.held;
}

// start, pause, resume, toggle, stop and skip share one path: each hands apply() the engine
// function to run. The flag is true for start, resume and toggle, and false for the other three.
QCoro::Task<void> FocusProvider::start(QString id) {
    return _parts->timers.apply(std::move(id), &FocusEngine::start, true);
}
QCoro::Task<void> FocusProvider::pause(QString id) {
    return _parts->timers.apply(std::move(id), &FocusEngine::pause, false);
}
QCoro::Task<void> FocusProvider::resume(QString id) {
    return _parts->timers.apply(std::move(id), &FocusEngine::resume, true);
}
QCoro::Task<void> FocusProvider::toggle(QString id) {
    return _parts->timers.apply(std::move(id), &FocusEngine::toggle, true);
}
QCoro::Task<void> FocusProvider::stop(QString id) {
    return _parts->timers.apply(std::move(id), &FocusEngine::stop, false);
}
QCoro::Task<void> FocusProvider::skip(QString id) {
    return _parts->timers.apply(std::move(id), &FocusEngine::skip, false);
}
QCoro::Task<std::optional<FocusUnfiled>> FocusProvider::stopAndAsk(QString id) {
    return _parts->timers.stopAndAsk(std::move(id));
}
// Passes on the ids alone; the sessions themselves are taken from the held list. An answer that
// comes after the hold time has filed them therefore finds nothing and changes nothing.
void FocusProvider::fileUnfiled(const FocusUnfiled &unfiled, std::optional<QString> labelUgid) {
    _parts->store.fileHeld(unfiled.sessionIds(), labelUgid);
}
bool FocusProvider::isUnfiled(const FocusUnfiled &unfiled) const {
    return _parts->store.isUnfiled(unfiled);
}
QCoro::Task<std::optional<FocusTimer>> FocusProvider::createTimer(QString name, FocusNewTimer options) {
    return _parts->timers.create(std::move(name), std::move(options));
}
QCoro::Task<void> FocusProvider::updateTimer(FocusTimer edited) {
    return _parts->timers.update(std::move(edited));
}
QCoro::Task<std::optional<FocusTimer>> FocusProvider::deleteTimer(QString id, bool keepRun) {
    return _parts->timers.remove(std::move(id), keepRun);
}
QCoro::Task<bool> FocusProvider::restoreTimer(FocusTimer timer) {
    return _parts->timers.restore(std::move(timer));
}
QCoro::Task<void> FocusProvider::setTimerLabel(QString id, std::optional<QString> labelUgid) {
    return _parts->timers.setLabel(std::move(id), std::move(labelUgid));
}
QCoro::Task<void> FocusProvider::setTimerMinimalView(QString id, std::optional<QString> view) {
    return _parts->timers.setMinimalView(std::move(id), std::move(view));
}

QCoro::Task<std::optional<FocusLabel>> FocusProvider::createLabel(QString name, QString color) {
    return _parts->labels.create(std::move(name), std::move(color));
}
QCoro::Task<bool> FocusProvider::updateLabel(QString labelUgid, std::optional<QString> color, QString name) {
    return _parts->labels.update(std::move(labelUgid), std::move(color), std::move(name));
}
QCoro::Task<void> FocusProvider::deleteLabel(QString labelUgid) {
    return _parts->labels.remove(std::move(labelUgid));
}
std::optional<FocusLabel> FocusProvider::labelById(const std::optional<QString> &labelUgid) const {
    return _parts->labels.byId(labelUgid);
}
std::optional<FocusLabel> FocusProvider::labelOf(const QString &timerUgid) const {
    return _parts->labels.of(timerUgid);
}
const QList<FocusLabel> &FocusProvider::sortedLabels() const {
    return _parts->labels.sorted();
}
const FocusLabelCache &FocusProvider::labelCache() const {
    return _parts->labels.cache();
}

std::optional<FocusGoalProgress> FocusProvider::goalProgress(std::optional<qint64> now) const {
    return _parts->goals.progressAt(now.value_or(_parts->ticking.systemNowMs()));
}
void FocusProvider::announceGoalFromServer(QString localDate, int bonusStars, qint64 goalSeconds) {
    _parts->goals.announceFromServer(std::move(localDate), bonusStars, goalSeconds);
}
QCoro::Task<void> FocusProvider::refreshStarsTotal() {
    return _parts->goals.refreshStarsTotal();
}

qint64 FocusProvider::nowMs() const {
    return _parts->ticking.nowMs();
}
qint64 FocusProvider::clockNowMs() const {
    return _parts->ticking.systemNowMs();
}
FocusClock &FocusProvider::clock() {
    return _parts->ticking.value();
}
void FocusProvider::attachTicker(const void *owner) {
    _parts->ticking.attachOwner(owner);
}
void FocusProvider::detachTicker(const void *owner) {
    _parts->ticking.detachOwner(owner);
}
void FocusProvider::setFocusScreenVisible(bool visible) {
    _parts->ticking.setFocusScreenVisible(visible);
}
bool FocusProvider::focusScreenVisible() const {
    return _parts->ticking.focusScreenVisible();
}
void FocusProvider::didChangeAppLifecycleState(AppLifecycleState state) {
    _parts->ticking.lifecycleChanged(state);
}

QCoro::Task<void> FocusProvider::syncNow(bool force) {
    return _parts->sync.syncNow(force);
}
void FocusProvider::onOnline() {
    _parts->sync.onOnline();
}

QCoro::Task<bool> FocusProvider::deleteSession(QString sessionUgid) {
    return _parts->history.deleteSession(std::move(sessionUgid));
}
QCoro::Task<bool> FocusProvider::clearHistory() {
    return _parts->history.clear();
}
QCoro::Task<std::optional<qint64>> FocusProvider::clearScope(std::optional<QString> labelUgid,
                                                             std::optional<QString> timerUgid, bool unlabelled) {
    return _parts->history.clearScope(std::move(labelUgid), std::move(timerUgid), unlabelled);
}
QCoro::Task<FocusRangeSessions> FocusProvider::loadRangeSessions(QString fromDate, QString toDate,
                                                                 std::optional<QString> labelUgid,
                                                                 std::optional<QString> timerUgid, bool unlabelled,
                                                                 int maxCount) {
    return _parts->history.rangeSessions(std::move(fromDate), std::move(toDate), std::move(labelUgid),
                                         std::move(timerUgid), unlabelled, maxCount);
}
qint64 FocusProvider::historyClearedBefore() const {
    return _parts->history.clearedBefore();
}

QCoro::Task<void> FocusProvider::resetForLogout() {
    return _parts->store.resetForLogout();
}
void FocusProvider::dispose() {
    _parts->store.dispose();
}
bool FocusProvider::disposed() const {
    return _parts->store.disposed;
}

// Lets a view notice a change by comparing numbers instead of contents. commit() raises this one
// when a timer's run label changes, and tasksRevision() when its run task does.
int FocusProvider::labelsRevision() const {
    return _parts->store.revisions.labels;
}
int FocusProvider::tasksRevision() const {
    return _parts->store.revisions.tasks;
}
int FocusProvider::historyRevision() const {
    return _parts->store.revisions.history;
}
int FocusProvider::removalRevision() const {
    return _parts->store.revisions.removal;
}
int FocusProvider::goalRevision() const {
    return _parts->store.revisions.goal;
}
int FocusProvider::goalRefreshEpoch() const {
    return _parts->store.revisions.goalRefreshEpoch;
}

QCoro::Task<void> FocusProvider::flushSaves() {
    return _parts->store.flushSaves();
}

void FocusProvider::bindTasks(FocusTaskSource *source) {
    _parts->tasks.bind(source);
}
std::optional<FocusTask> FocusProvider::task(const std::optional<QString> &todoUgid) const {
    return _parts->tasks.task(todoUgid);
}
std::optional<FocusTask> FocusProvider::attachedTask(const QString &timerUgid) const {
    return _parts->tasks.attached(timerUgid);
}
QCoro::Task<void> FocusProvider::detachTask(QString timerUgid) {
    return _parts->tasks.unlink(std::move(timerUgid));
}
QCoro::Task<std::optional<FocusTimer>> FocusProvider::focusTask(QString timerUgid, QString todoUgid,
                                                                std::optional<QString> labelUgid) {
    return _parts->tasks.focus(std::move(timerUgid), std::move(todoUgid), std::move(labelUgid));
}
int FocusProvider::taskFocusState(const QString &todoUgid) const {
    return _parts->tasks.focusState(todoUgid);
}
qint64 FocusProvider::todoFocusSeconds(const QString &todoUgid) const {
    return _parts->todoTime.seconds(todoUgid);
}
void FocusProvider::ensureTodoTotals() {
    _parts->todoTime.ensure();
}

QCoro::Task<FocusStats> FocusProvider::loadStats(QString fromDate, QString toDate, FocusStatsQuery query) {
    return _parts->stats.load(std::move(fromDate), std::move(toDate), std::move(query));
}

void FocusProvider::bindLocale(LocaleProvider *locale) {
    _parts->alerts.bindLocale(locale);
}
void FocusProvider::setExtraAlerts(QList<FocusAlertSpec> alerts) {
    _parts->alerts.setExtra(std::move(alerts));
}
void FocusProvider::replanAlerts() {
    _parts->alerts.replan();
}
const FocusAlertTexts &FocusProvider::alertTexts() const {
    return _parts->alerts.texts();
}
FocusSwitches &FocusProvider::switches() {
    return _parts->switches;
}

void FocusProvider::refreshMenuBar() {
    _parts->display.pushMenuBar();
}
bool FocusProvider::keepScreenOn() const {
    return _parts->display.keepScreenOn();
}
QCoro::Task<void> FocusProvider::setKeepScreenOn(bool on) {
    return _parts->display.setKeepScreenOn(on);
}

// The kind of permission makes no difference, since the alerts are planned anew as a whole. Before
// the load there are no timers to plan for, so nothing happens.
void FocusProvider::permissionGranted(FocusPermission permission) {
    Q_UNUSED(permission);
    if (_parts->store.loaded) _parts->alerts.replan();
}

// ---- Loading --------------------------------------------------------------

FocusStore::FocusStore(FocusParts &parts) : _p(parts) {}

// Callers share one load. The first call creates the event and starts the load; a second call made
// meanwhile finds _loadDone set and just waits on the same event.
QCoro::Task<void> FocusStore::initialize() {
    // Loaded once: a second load would put the stored state over newer
    // edits whose saves are still queued.
    if (disposed || loaded) co_return;
    if (!_loadDone) {
        auto *done = new AsyncEvent(&_p.face);
        _loadDone = done;
        // The lambda captures nothing on purpose. It is destroyed at the end of this block while
        // its coroutine may still be suspended; parameters are copied into the coroutine's frame,
        // captures are not.
        auto run = [](FocusStore *self, QPointer<AsyncEvent> event) -> QCoro::Task<void> {
            co_await self->_load();
            // Stays fired: later calls find the load done instead of reading
            // the store again over the changes made since.
            if (event) event->fire();
        };
        // Detached, so the load belongs to no single caller. QCoro tasks begin running when
        // called, which is why _loadDone is set before this line: _load() may already need to
        // forget it.
        detach(run(this, done), &_p.face, "[Focus] load");
    }
    // If the load has given up by now, _loadDone is null again and the wait below returns at once.
    // The pointer is guarded because the event can be deleted while a caller waits.
    QPointer<AsyncEvent> event = _loadDone;
    co_await waitFocusEvent(event, &_p.face, _p.clock);
}

// The next initialize() loads again. Callers waiting on this load are told
// once it ends; the event goes after that.
void FocusStore::_forgetLoad() {
    if (_loadDone) {
        QPointer<AsyncEvent> event = _loadDone;
        // A fired event has no one left to tell and can go. An unfired one must live until it
        // fires, or the callers waiting on it would never be resumed, so its deletion is tied to
        // that signal.
        if (event->isFired())
            event->deleteLater();
        else
            QObject::connect(event, &AsyncEvent::fired, event, &QObject::deleteLater);
    }
    _loadDone = nullptr;
}

QCoro::Task<void> FocusStore::_load() {
    // Remembered so that a logout during the wait below can be recognised by the changed number.
    const int started = generation;
    _p.ticking.observeLifecycle();
    // A logout may still have its wipe in the save queue. Reading before it has run would bring
    // back the previous user's values.
    co_await waitFocusEvent(_wipeDone, &_p.face, _p.clock);
    // Nothing needs forgetting here: the reset that raised the generation has already called
    // _forgetLoad() itself.
    if (started != generation || disposed) co_return;
    // The load is forgotten and not marked done, so an initialize() after the sign-in really reads
    // the store. With the event left in place it would return with loaded still false.
    if (!signedIn()) {
        _forgetLoad();
        co_return;
    }
    // A logout whose wipe failed left the previous user's values behind:
    // nothing is read until they are gone.
    if (_lastWipeFailed) {
        if (!_p.repo.clearAll()) {
            log(QStringLiteral("[Focus] stored focus data could not be cleared; not loading"));
            _forgetLoad();
            co_return;
        }
        _lastWipeFailed = false;
    }

    // Everything is read into locals first, and the state is touched after the check further down.
    // A load that has been overtaken then leaves no half-restored state behind.
    FocusCache readCache = _p.repo.loadCache();
    QList<FocusSession> readPending = _p.repo.loadPendingSessions();
    FocusLabelCache readLabels = _p.repo.loadLabels();
    const QList<FocusSession> readHeld = _p.repo.loadHeldSessions();
    const bool keepScreenOn = _p.repo.loadKeepScreenOn();
    const auto switches = _p.switches.load();
    const qint64 clearedBefore = _p.repo.loadHistoryClearedBefore();
    FocusGoalMap goalSlots = _p.repo.loadGoalSlots();
    FocusGoalMap reached = _p.repo.loadGoalReached();
    _p.alerts.loadLocaleFromPrefs();
    if (started != generation || disposed) co_return;

    // Must happen before the list becomes the cache, since activeTimers() and other readers take
    // the list's order as it stands.
    sortTimers(readCache.timers);
    cache = std::move(readCache);
    pending = std::move(readPending);
    _p.labels.set(std::move(readLabels));
    _p.display.restore(keepScreenOn);
    _p.alerts.restore(switches, std::move(goalSlots));
    _p.history.restore(clearedBefore);
    _p.goals.restoreReached(std::move(reached));
    // Set after the restores and before the steps below. refreshSideEffects() and armHeldTimer()
    // return early while it is false, so setting it later would silently skip them.
    loaded = true;
    _p.ticking.setNow(_p.ticking.systemNowMs());
    _p.labels.migrateRunLabels();

    // Sessions held by the last run are not asked about again.
    QSet<QString> known;
    // A session can be stored in both lists: persist() writes the pending list before the held
    // one, and the program may end between the two. The ids keep such a session from being queued
    // twice.
    for (const FocusSession &s : pending) known.insert(s.sessionUgid);
    // True as soon as anything was held, even if every entry proves to be a duplicate, because the
    // stored held list must then be overwritten with the empty one.
    bool movedHeld = !readHeld.isEmpty();
    for (const FocusSession &s : readHeld) {
        if (known.contains(s.sessionUgid)) continue;
        known.insert(s.sessionUgid);
        pending.append(s);
    }
    // A session the batch would never send would stay queued, and counted,
    // for ever.
    const qsizetype queued = pending.size();
    // The test logs as it goes, so each dropped session leaves its id in the log.
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [](const FocusSession &s) {
                                     if (isSendableFocusSession(s)) return false;
                                     log(QStringLiteral("[Focus] dropped a queued session that cannot be sent: ") +
                                         s.sessionUgid);
                                     return true;
                                 }),
                  pending.end());
    if (pending.size() != queued) movedHeld = true;
    held.clear();
    _heldAt.clear();
    // Written back as read: normalised, in order and capped, so the stored
    // form is the one this version holds.
    persist(movedHeld, true);

    // When catchUp() returns false, it falls to this line to send changed() and to run the side
    // effects on the loaded state.
    if (!_p.ticking.catchUp()) afterChange();
    _p.tasks.onChanged();
    _p.sync.trigger();
}

// ---- Reading --------------------------------------------------------------

QList<FocusTimer> FocusStore::activeTimers() const {
    QList<FocusTimer> out;
    for (const FocusTimer &t : cache.timers)
        if (t.state == FocusState::running) out << t;
    for (const FocusTimer &t : cache.timers)
        if (t.state == FocusState::paused) out << t;
    return out;
}

// Hands out a copy, or nothing for an unknown id. Editing the copy changes no state; a change has
// to go through commit().
std::optional<FocusTimer> FocusStore::timerById(const QString &id) const {
    for (const FocusTimer &t : cache.timers)
        if (t.timerUgid == id) return t;
    return std::nullopt;
}

bool FocusStore::hasRunning() const {
    return std::any_of(cache.timers.begin(), cache.timers.end(),
                       [](const FocusTimer &t) { return t.state == FocusState::running; });
}

// ---- The commit -----------------------------------------------------------

void FocusStore::sortTimers(QList<FocusTimer> &timers) {
    // Stable, so timers with the same sortOrder keep their places. Otherwise they could trade
    // places each time a commit sorts the list again.
    std::stable_sort(timers.begin(), timers.end(),
                     [](const FocusTimer &a, const FocusTimer &b) { return a.sortOrder < b.sortOrder; });
}

// Applies the proposed timers, then files or holds the sessions their runs produced, then saves
// and announces. Returns the sessions newly held, without those already known, and an empty list
// once disposed. Proposals for an id that is not in the cache are ignored.
QList<FocusSession> FocusStore::commit(const FocusTimerMap &changed, const QList<FocusSession> &sessions, qint64 now,
                                       bool derived, const QList<FocusSession> &hold) {
    if (disposed) return {};
    // Taken before any timer changes. The sessions belong to the run as it was, and the proposed
    // timer may already carry another label or task, or none.
    FocusIdMap runLabels, runTodos;
    for (const FocusTimer &t : cache.timers) {
        runLabels.insert(t.timerUgid, t.runLabelUgid);
        runTodos.insert(t.timerUgid, t.runTodoUgid);
    }

    _p.tasks.noteSeen();
    // The timers that yield a session in this commit, filed or held. atCommit() is told for each
    // changed timer whether it is one of them.
    QSet<QString> producers;
    for (const auto *list : {&sessions, &hold})
        for (const FocusSession &s : *list) producers.insert(s.timerUgid);
    if (!changed.isEmpty()) {
        // The changes are made on copies and put into the cache in one assignment, so during the
        // loop the cache still shows the state before the commit.
        FocusIdSet dirty = cache.dirty;
        QList<FocusTimer> list = cache.timers;
        for (const auto &[id, proposed] : changed) {
            auto it = std::find_if(list.begin(), list.end(), [&](const FocusTimer &t) { return t.timerUgid == id; });
            if (it == list.end()) continue;  // a commit never adds timers
            const FocusTimer next = _p.tasks.atCommit(*it, proposed, producers.contains(id));
            // The stamp is left out of the comparison, so a proposal that changes nothing else is
            // not marked dirty and gets no new stamp.
            if (sameIgnoringStamp(next, *it)) continue;
            // Both comparisons need the old timer, which is overwritten at the end of this round.
            if (next.runLabelUgid != it->runLabelUgid) ++revisions.labels;
            if (next.runTodoUgid != it->runTodoUgid) ++revisions.tasks;
            dirty.insert(id);
            FocusTimer stamped = next;
            stamped.clientUpdatedAtMs = _p.ticking.stamp(it->clientUpdatedAtMs, derived);
            *it = stamped;
        }
        // A commit may change sortOrder, so the order is restored before the list becomes visible.
        sortTimers(list);
        cache = cache.copyWith(std::move(list), std::move(dirty));
    }

    _p.tasks.noteSeen();
    // Ids of sessions that must not be linked to their run's task. Sessions to file and sessions
    // to hold are checked together, against the tasks noted before the change.
    const QSet<QString> noTodo = _p.tasks.sessionsAfterDone(runTodos, sessions + hold);
    // Filed sessions go first. Should an id appear in both lists, it is pending by the time the
    // held ones are added and is skipped there.
    const QList<FocusSession> added = addSessions(sessions, runLabels, runTodos, noTodo, false);
    // Just the filed sessions mark their labels as used here. Held ones do so in fileHeld(), once
    // their label is settled.
    const bool labelsChanged = _p.labels.touchUsed(added);
    const QList<FocusSession> heldNow = addSessions(hold, runLabels, runTodos, noTodo, true);

    _p.ticking.setNow(now);
    // Queued after both session lists are updated, so the saved copies hold timers and sessions of
    // the same commit.
    persist(!heldNow.isEmpty(), labelsChanged);
    if (!heldNow.isEmpty()) armHeldTimer();
    // Kept at the end so that listeners to changed() find timers, sessions and time already in
    // step.
    afterChange();
    return heldNow;
}

// Adds what is new to the pending or the held list and returns it as stored, with label and task
// filled in. An id already pending, held or seen earlier in the same call is skipped, so handing
// in a session twice does no harm.
QList<FocusSession> FocusStore::addSessions(const QList<FocusSession> &sessions, const FocusIdMap &runLabels,
                                            const FocusIdMap &runTodos, const QSet<QString> &noTodo, bool hold) {
    if (sessions.isEmpty()) return {};
    QSet<QString> known;
    for (const FocusSession &s : pending) known.insert(s.sessionUgid);
    for (const FocusSession &s : held) known.insert(s.sessionUgid);
    QList<FocusSession> fresh;
    for (const FocusSession &session : sessions) {
        if (known.contains(session.sessionUgid)) continue;
        known.insert(session.sessionUgid);
        FocusSession stored = session;
        // A label the session brings along wins over the run's. The run's label is looked up
        // first, so a session does not get the id of a label that is no longer there.
        if (!stored.labelUgid) {
            const auto label = _p.labels.byId(runLabels.value(stored.timerUgid));
            if (label) stored = stored.withLabel(label->labelUgid);
        }
        const auto todo = runTodos.value(stored.timerUgid);
        // The task is filled in on three conditions: the session has none, the run had one, and
        // the session is not in the excluded set.
        if (!stored.todoUgid && todo && !noTodo.contains(stored.sessionUgid)) stored = stored.withTodo(todo);
        fresh << stored;
    }
    if (fresh.isEmpty()) return {};
    if (hold) {
        // Read once for the whole batch, so sessions held together also fall due together.
        const qint64 now = _p.ticking.systemNowMs();
        for (const FocusSession &s : fresh) {
            held << s;
            _heldAt.insert(s.sessionUgid, now);
        }
    } else {
        pending << fresh;
    }
    // Sent for held sessions too, and again from fileHeld() when they are filed. A listener can
    // therefore meet the same session id twice.
    if (!disposed)
        for (const FocusSession &s : fresh) Q_EMIT _p.face.sessionFiled(s);

    // Stars, goal and streak are credited when a session first arrives, held or not. fileHeld()
    // leaves them alone, so a session is not credited a second time. Two sessions worth 2 and 1
    // stars add 3 in one call.
    int stars = 0;
    bool streak = false;
    for (const FocusSession &s : fresh) {
        stars += focusSessionStars(s);
        streak = streak || FocusEngine::countsForStreak(s);
    }
    if (stars > 0) UserStars::addPredicted(stars);
    _p.goals.noteSessions(fresh);
    // One mark per batch is enough, as it concerns the day and not the session. It is detached so
    // that the commit need not wait for it.
    if (streak) detach(markFocusStreak(_p.prefs, _p.clock), &_p.face, "[Focus] streak");
    return fresh;
}

// The closing step of a change: the task key is brought up to date before changed() goes out, and
// the sync is scheduled once the side effects have run.
void FocusStore::afterChange() {
    if (disposed) return;
    _p.tasks.updateKey();
    Q_EMIT _p.face.changed();
    refreshSideEffects();
    _p.sync.schedule();
}

void FocusStore::refreshSideEffects() {
    // Before the load the cache is empty, and alerts, menu bar and wake lock would be set from a
    // state without timers.
    if (!loaded || disposed) return;
    _p.goals.check();
    // An optional hook; an empty std::function would throw when called.
    if (_p.sideEffects.syncAlerts) _p.sideEffects.syncAlerts();
    _p.alerts.sync();
    _p.display.pushMenuBar();
    _p.ticking.armBoundary();
    _p.ticking.updateTicker();
    _p.display.updateWakelock();
    _p.goals.checkReached();
}

// ---- Saving ---------------------------------------------------------------

void FocusStore::persist(bool withHeld, bool withLabels) {
    const FocusCache cacheCopy = cache;
    const QList<FocusSession> pendingCopy = pending;
    const QList<FocusSession> heldCopy = held;
    const FocusLabelCache labelCopy = _p.labels.cache();
    // Keeps a failed write to itself. An exception leaving a step would break off _drainSaves(),
    // skipping the steps behind it and the savesDrained() signal that flushSaves() waits for.
    auto guarded = [](const char *what, const std::function<void()> &write) {
        try {
            write();
        } catch (const std::exception &e) {
            log(QStringLiteral("[Focus] persist failed: ") + QString::fromUtf8(what) + QStringLiteral(": ") +
                QString::fromUtf8(e.what()));
        }
    };
    FocusRepository &repo = _p.repo;
    // Each write is its own step so a logout between them stops the rest.
    queueSave([=, &repo] { guarded("timers", [&] { repo.saveCache(cacheCopy); }); });
    queueSave([=, &repo] { guarded("sessions", [&] { repo.savePendingSessions(pendingCopy); }); });
    if (withHeld) queueSave([=, &repo] { guarded("held", [&] { repo.saveHeldSessions(heldCopy); }); });
    if (withLabels) queueSave([=, &repo] { guarded("labels", [&] { repo.saveLabels(labelCopy); }); });
}

// Each step is tagged with the generation it was queued in. The first step asks for a drain
// through the event loop and later ones join it, so saves run in the order they were asked for and
// after the current change is complete.
void FocusStore::queueSave(std::function<void()> step) {
    _saves.push_back(SaveStep{generation, std::move(step)});
    if (_drainQueued) return;
    _drainQueued = true;
    QMetaObject::invokeMethod(
        &_p.face, [this] { _drainSaves(); }, Qt::QueuedConnection);
}

// For steps that bring no error handling of their own: an exception is logged and the drain goes
// on.
void FocusStore::queueGuardedSave(std::function<void()> step) {
    queueSave([step = std::move(step)] {
        try {
            step();
        } catch (const std::exception &e) {
            log(QStringLiteral("[Focus] persist failed: ") + QString::fromUtf8(e.what()));
        }
    });
}

void FocusStore::_drainSaves() {
    // Cleared before the steps run, so a step that queues another save can ask for a drain again.
    _drainQueued = false;
    while (!_saves.empty()) {
        // Moved out of the queue before it runs, because the step itself may add to the queue.
        SaveStep step = std::move(_saves.front());
        _saves.pop_front();
        // Steps from before a logout are dropped, or they would write the old user's data back. If
        // saves were queued in generation 3 and the logout made it 4, the saves are skipped and
        // the wipe, queued under 4, runs.
        if (step.generation == generation) step.run();
    }
    // Sent even if every step was dropped, as flushSaves() waits for the end of the drain and not
    // for a particular write.
    Q_EMIT _p.face.savesDrained();
}

// Returns at once when nothing is queued; no drain would come then, and the wait would not end.
// Otherwise it resumes after the next drain.
QCoro::Task<void> FocusStore::flushSaves() {
    if (!_drainQueued && _saves.empty()) co_return;
    co_await waitForSignal(&_p.face, &FocusProvider::savesDrained, nullptr, kNoTimeout, _p.clock);
}

// ---- Logout and shutdown --------------------------------------------------

QCoro::Task<void> FocusStore::resetForLogout() {
    // Raised before anything else: from here on the queued saves are void, and a load still
    // waiting will give up when it resumes.
    ++generation;
    _p.sync.reset();
    // The timers are stopped before the state is emptied, so none of them fires on half-cleared
    // data.
    _p.ticking.cancel();
    _p.goals.cancelDay();
    cancelHeldTimer();
    _p.todoTime.cancelTimer();
    cache = FocusCache::empty();
    _p.labels.set(FocusLabelCache::empty());
    pending.clear();
    held.clear();
    _heldAt.clear();
    _p.history.reset();
    _p.goals.reset();
    _p.tasks.reset();
    _p.todoTime.reset();
    _p.alerts.reset();
    _p.stats.reset();
    loaded = false;
    _forgetLoad();
    _p.display.reset();
    _p.timers.reset();
    _p.display.updateWakelock();
    _p.display.clearMenuBar();
    // By the time this may suspend, the state in memory is already empty and loaded is false, so
    // whatever runs meanwhile finds nothing of the old user.
    if (_p.dnd.started()) co_await _p.dnd.end();

    auto *wipe = new AsyncEvent(&_p.face);
    if (_wipeDone) _wipeDone->deleteLater();
    _wipeDone = wipe;
    QPointer<AsyncEvent> guard = wipe;
    // The wipe goes through the save queue to keep its place behind steps queued earlier. The
    // event fires even if the wipe failed, so that waiters move on; _lastWipeFailed carries the
    // failure to the next load, which clears again before reading.
    queueSave([this, guard] {
        _lastWipeFailed = !_p.repo.clearAll();
        if (_lastWipeFailed) log(QStringLiteral("[Focus] logout wipe incomplete; the next load clears again"));
        _p.alerts.cancelAll();
        if (guard) guard->fire();
    });
    if (!disposed) Q_EMIT _p.face.changed();
    // Logout is reported as finished once the wipe step has run. The guarded pointer lets the wait
    // end at once if the event is already gone.
    co_await waitFocusEvent(guard, nullptr, _p.clock);
}

// May be called more than once, by an owner and again by the destructor; later calls do nothing.
// Saves still queued are run here directly, since the drain posted to the event loop would be
// dropped if the face is destroyed first.
void FocusStore::dispose() {
    if (disposed) return;
    // Set before the steps below, so a change that arrives during shutdown is turned away by the
    // checks in commit(), afterChange() and fileHeld().
    disposed = true;
    QObject::disconnect(&_p.switches.revision(), nullptr, &_p.face, nullptr);
    _p.sync.dispose();
    _p.ticking.cancel();
    _p.goals.cancelDay();
    cancelHeldTimer();
    _p.todoTime.cancelTimer();
    _p.ticking.stopObservingLifecycle();
    _p.display.updateWakelock();
    // Saves already asked for still run: what the user did is kept.
    if (!_saves.empty()) _drainSaves();
}

// ---- Held sessions --------------------------------------------------------

bool FocusStore::isUnfiled(const FocusUnfiled &unfiled) const {
    const QSet<QString> ids = unfiled.sessionIds();
    return std::any_of(held.begin(), held.end(), [&](const FocusSession &s) { return ids.contains(s.sessionUgid); });
}

void FocusStore::cancelHeldTimer() {
    _p.clock.cancel(_heldTimer);
    _heldTimer = 0;
}

// One timer serves all held sessions and is set for the earliest due time. For sessions held at
// 1000 and 4000 it fires at 1000 + kHoldMs; fileHeld() files the first and arms the timer again
// for the second, 3000 ms later.
void FocusStore::armHeldTimer() {
    cancelHeldTimer();
    if (disposed || !loaded || held.isEmpty()) return;
    const qint64 now = _p.ticking.systemNowMs();
    qint64 due = std::numeric_limits<qint64>::max();
    // A session without a recorded time counts as held from now and gets the full hold time.
    for (const FocusSession &s : held) due = std::min(due, _heldAt.value(s.sessionUgid, now) + FocusProvider::kHoldMs);
    // The delay is floored at zero for sessions that are already overdue.
    _heldTimer = _p.clock.callLater(std::max<qint64>(0, due - now), [this] {
        _heldTimer = 0;
        if (disposed || !loaded) return;
        const qint64 at = _p.ticking.systemNowMs();
        QSet<QString> due;
        for (const FocusSession &s : held)
            if (at >= _heldAt.value(s.sessionUgid, at) + FocusProvider::kHoldMs) due.insert(s.sessionUgid);
        // The system clock may have been set back since the timer was armed. Then nothing is due
        // yet, and the timer is set again from the new time.
        if (due.isEmpty())
            armHeldTimer();
        else
            fileHeld(due, std::nullopt);
    });
}

// Moves the named sessions from the held to the pending list under the given label. Ids that are
// not held are ignored, and if none is held nothing is saved or announced, so an answer and the
// hold timer can both arrive without conflict.
void FocusStore::fileHeld(const QSet<QString> &ids, const std::optional<QString> &labelUgid) {
    if (disposed || !loaded) return;
    QList<FocusSession> taken, kept;
    for (const FocusSession &s : held) (ids.contains(s.sessionUgid) ? taken : kept) << s;
    if (taken.isEmpty()) return;
    // Looked up before use: an id that matches no label files the sessions without one.
    const auto label = _p.labels.byId(labelUgid);
    const std::optional<QString> labelId = label ? std::optional<QString>(label->labelUgid) : std::nullopt;
    held = kept;
    for (const QString &id : ids) _heldAt.remove(id);
    QSet<QString> known;
    for (const FocusSession &s : pending) known.insert(s.sessionUgid);
    QList<FocusSession> copies;
    for (const FocusSession &s : taken) {
        // Already queued under this id, so it leaves the held list without a second copy being
        // made.
        if (known.contains(s.sessionUgid)) continue;
        known.insert(s.sessionUgid);
        copies << s.withLabel(labelId);
    }
    pending << copies;
    const bool touched = _p.labels.touchUsed(copies);
    for (const FocusSession &s : copies) Q_EMIT _p.face.sessionFiled(s);
    // The held list is always written here because it has just shrunk; the labels are written if
    // one was chosen or marked as used.
    persist(true, label.has_value() || touched);
    armHeldTimer();
    // No timer has changed, so changed() is sent directly and the full afterChange() is not run.
    Q_EMIT _p.face.changed();
    if (label) _p.display.pushMenuBar();
    _p.sync.schedule();
}

// Expects a part of the current held list. That is why comparing sizes is enough to see a change;
// a different list of equal length would be taken for the same one. Returns whether anything was
// removed.
bool FocusStore::keepHeld(const QList<FocusSession> &kept) {
    if (kept.size() == held.size()) return false;
    held = kept;
    QSet<QString> still;
    for (const FocusSession &s : held) still.insert(s.sessionUgid);
    // Hold times of removed sessions go too. erase() returns the next entry, so the iterator stays
    // valid.
    for (auto it = _heldAt.begin(); it != _heldAt.end();)
        it = still.contains(it.key()) ? std::next(it) : _heldAt.erase(it);
    armHeldTimer();
    return true;
}

// Removes the ids from both lists, but the result speaks for the held list alone: true means that
// list changed and needs saving. Nothing is saved or announced here; that is left to the caller.
bool FocusStore::removeSessions(const QSet<QString> &ids) {
    auto without = [&](const QList<FocusSession> &list) {
        QList<FocusSession> out;
        for (const FocusSession &s : list)
            if (!ids.contains(s.sessionUgid)) out << s;
        return out;
    };
    pending = without(pending);
    return keepHeld(without(held));
}

}  // namespace quillory
