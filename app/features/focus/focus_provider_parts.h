#pragma once

// The focus controller's sections. `FocusProvider` is the face the app sees;
// behind it each section below owns its own state and reaches its siblings
// through the `FocusParts` it belongs to. Only the controller's own files and
// the tests' access struct include this header.

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "features/focus/focus.provider.h"
#include "l10n/texts/focus_texts.h"

namespace quillory {

class Preferences;

class Notices;
class SessionCleanup;
class FocusTexts;
class AsyncEvent;
class LocaleProvider;
class SyncRunner;
enum class SyncOutcome;
class FocusParts;

using FocusTimerMap = QList<std::pair<QString, FocusTimer>>;
using FocusIdMap = QHash<QString, std::optional<QString>>;

// The counters views and late answers compare.
struct FocusRevisions {
    int labels = 0;
    int tasks = 0;
    int history = 0;
    int removal = 0;
    int goal = 0;
    int goalRefreshEpoch = 0;
};

// The timers and session lists every section reads, the load, the one commit
// every change runs through, and the queue of saves.
class FocusStore {
public:
    explicit FocusStore(FocusParts &parts);

    // Shared state: the sections read these and change them through the
    // commit or their own documented paths.
    FocusCache cache;
    QList<FocusSession> pending;
    QList<FocusSession> held;
    FocusRevisions revisions;
    bool loaded = false;
    int generation = 0;
    bool disposed = false;

    QCoro::Task<void> initialize();
    QCoro::Task<void> resetForLogout();
    void dispose();

    QList<FocusTimer> activeTimers() const;
    std::optional<FocusTimer> timerById(const QString &id) const;
    bool hasRunning() const;
    static void sortTimers(QList<FocusTimer> &timers);

    // Writes the changed timers, files the sessions and runs the side
    // effects; gives the sessions held back for a label.
    QList<FocusSession> commit(const FocusTimerMap &changed, const QList<FocusSession> &sessions, qint64 now,
                               bool derived = false, const QList<FocusSession> &hold = {});
    QList<FocusSession> addSessions(const QList<FocusSession> &sessions, const FocusIdMap &runLabels,
                                    const FocusIdMap &runTodos, const QSet<QString> &noTodo, bool hold);
    void afterChange();
    void refreshSideEffects();

    void persist(bool held = false, bool labels = false);
    void queueSave(std::function<void()> step);
    // A save step that logs what it throws.
    void queueGuardedSave(std::function<void()> step);
    QCoro::Task<void> flushSaves();

    // Held sessions.
    bool isUnfiled(const FocusUnfiled &unfiled) const;
    void fileHeld(const QSet<QString> &ids, const std::optional<QString> &labelUgid);
    void armHeldTimer();
    // Installs what is left of the held list, forgets the held times of the
    // rest and re-arms; true when any went.
    bool keepHeld(const QList<FocusSession> &kept);
    // Removes these ids from both lists; true when held ones went.
    bool removeSessions(const QSet<QString> &ids);
    void cancelHeldTimer();

private:
    QCoro::Task<void> _load();
    void _forgetLoad();
    void _drainSaves();

    FocusParts &_p;
    QHash<QString, qint64> _heldAt;
    ClockTimerId _heldTimer = 0;
    // The running load; fired when it ends.
    QPointer<AsyncEvent> _loadDone;
    // The last logout's wipe; fired when it ends. Null: none pending.
    QPointer<AsyncEvent> _wipeDone;
    bool _lastWipeFailed = false;
    struct SaveStep {
        int generation;
        std::function<void()> run;
    };
    std::deque<SaveStep> _saves;
    bool _drainQueued = false;
};

// The clock: the ticker views attach to, the phase boundary, catching up
// after sleep or a clock step, the app's lifecycle and the server's clock.
class FocusTicking {
public:
    FocusTicking(FocusParts &parts, std::unique_ptr<SleepMonitor> sleepMonitor,
                 std::unique_ptr<ClockStepNotifier> clockSteps);

    void observeLifecycle();
    void stopObservingLifecycle();
    qint64 systemNowMs() const;
    qint64 nowMs() const;
    void setNow(qint64 ms);
    FocusClock &value() { return _value; }
    // A change stamp after `previous`, on the server's clock.
    qint64 stamp(qint64 previous, bool derived) const;
    qint64 stampNow() const { return systemNowMs() + _serverOffsetMs; }
    void setServerClock(qint64 offsetMs, qint64 serverTimeMs);
    qint64 serverOffsetMs() const { return _serverOffsetMs; }
    qint64 serverTimeSeenMs() const { return _serverTimeSeenMs; }

    void attachOwner(const void *owner);
    void detachOwner(const void *owner);
    void setFocusScreenVisible(bool visible);
    bool focusScreenVisible() const { return _focusScreenVisible; }
    void lifecycleChanged(AppLifecycleState state);
    bool inFront() const { return _inFront; }
    bool asleep() const { return _asleep; }

    void updateTicker();
    void armBoundary();
    // Advances the running timers to now; true when that committed.
    bool catchUp();
    void cancel();
    bool tickerArmed() const { return _ticker != 0; }
    int ownerCount() const { return int(_owners.size()); }
    bool boundaryArmed() const { return _boundary != 0; }

private:
    void _onTick();
    void _resumed();

    FocusParts &_p;
    std::unique_ptr<SleepMonitor> _sleepMonitor;
    std::unique_ptr<ClockStepNotifier> _clockSteps;
    FocusClock _value;
    QSet<const void *> _owners;
    ClockTimerId _ticker = 0;
    ClockTimerId _boundary = 0;
    bool _lifecycleObserved = false;
    bool _inFront = true;
    bool _asleep = false;
    bool _focusScreenVisible = false;
    qint64 _serverOffsetMs = 0;
    qint64 _serverTimeSeenMs = 0;
};

// Timer operations: start, pause, stop and the rest, and creating, editing
// and deleting timers.
class FocusTimerOps {
public:
    explicit FocusTimerOps(FocusParts &parts) : _p(parts) {}

    QCoro::Task<void> apply(QString id, FocusResult (*op)(const FocusTimer &, qint64), bool started);
    QCoro::Task<std::optional<FocusUnfiled>> stopAndAsk(QString id);
    QCoro::Task<std::optional<FocusTimer>> create(QString name, FocusNewTimer options);
    QCoro::Task<void> update(FocusTimer edited);
    QCoro::Task<std::optional<FocusTimer>> remove(QString id, bool keepRun);
    QCoro::Task<bool> restore(FocusTimer timer);
    QCoro::Task<void> setLabel(QString id, std::optional<QString> labelUgid);
    QCoro::Task<void> setMinimalView(QString id, std::optional<QString> view);
    void showLimitToast();
    // The permissions a started timer needs, told to the start-up's handler.
    void askPermissions(const FocusTimer &timer, bool run = false, bool goal = false);
    void reset() { _limitToastShown = false; }

private:
    FocusParts &_p;
    bool _limitToastShown = false;
};

// The labels: the cache, its order, and creating, renaming and deleting.
class FocusLabelBook {
public:
    explicit FocusLabelBook(FocusParts &parts) : _p(parts) {}

    const FocusLabelCache &cache() const { return _labels; }
    const QList<FocusLabel> &sorted() const { return _sorted; }
    bool canCreate() const { return _labels.labels.size() < FocusProvider::kMaxLabels; }
    std::optional<FocusLabel> byId(const std::optional<QString> &labelUgid) const;
    std::optional<FocusLabel> of(const QString &timerUgid) const;
    void set(FocusLabelCache cache);
    // Stamps the labels the focus sessions used; true when any was.
    bool touchUsed(const QList<FocusSession> &sessions);
    // Moves the timer labels of earlier versions onto the timers.
    void migrateRunLabels();

    QCoro::Task<std::optional<FocusLabel>> create(QString name, QString color);
    QCoro::Task<bool> update(QString labelUgid, std::optional<QString> color, QString name);
    QCoro::Task<void> remove(QString labelUgid);

private:
    void _change(FocusLabelCache cache);
    FocusLabelCache _touch(const FocusLabelCache &cache, const QString &labelUgid) const;
    void _showLimitToast();

    FocusParts &_p;
    FocusLabelCache _labels;
    QList<FocusLabel> _sorted;
};

// The daily goal and stars: the user's goal, progress, the goal-reached
// announcement and the stars total.
class FocusGoalWatch {
public:
    explicit FocusGoalWatch(FocusParts &parts) : _p(parts) {}

    void setUserGoal(std::optional<FocusUserGoal> goal);
    const std::optional<FocusUserGoal> &userGoal() const { return _goal; }
    void restoreReached(FocusGoalMap reached) { _reachedByDate = std::move(reached); }
    void check();
    std::optional<FocusGoalProgress> progressAt(qint64 now) const;
    void checkReached();
    void announceFromServer(QString localDate, int bonusStars, qint64 goalSeconds);
    void noteSessions(const QList<FocusSession> &sessions);
    // Focus sessions the server took: counted until the goal service has them.
    void noteSent(const QList<FocusSession> &sessions);
    // Time left the history: the goal is read again.
    void timeRemoved();
    QCoro::Task<void> refreshStarsTotal();
    void cancelDay();
    void reset();

private:
    void _armDay();
    void _announce(const QString &localDate, qint64 goalSeconds, std::optional<int> bonusStars, bool fromServer,
                   const QString &timerUgid);

    FocusParts &_p;
    std::optional<FocusUserGoal> _goal;
    QList<FocusSession> _sent;
    QString _key;
    QString _date;
    std::optional<bool> _reached;
    FocusGoalMap _reachedByDate;
    ClockTimerId _day = 0;
};

// The todos timers run on: the source, the todo rule of the commit, and the
// attached-tasks key.
class FocusTaskLinks {
public:
    explicit FocusTaskLinks(FocusParts &parts) : _p(parts) {}

    void bind(FocusTaskSource *source);
    std::optional<FocusTask> task(const std::optional<QString> &todoUgid) const;
    std::optional<FocusTask> attached(const QString &timerUgid) const;
    QCoro::Task<void> unlink(QString timerUgid);
    QCoro::Task<std::optional<FocusTimer>> focus(QString timerUgid, QString todoUgid, std::optional<QString> labelUgid);
    int focusState(const QString &todoUgid) const;

    void noteSeen();
    // The commit's todo rule for one changed timer.
    FocusTimer atCommit(const FocusTimer &stored, const FocusTimer &next, bool producedSession);
    bool detachDone();
    QSet<QString> sessionsAfterDone(const FocusIdMap &runTodos, const QList<FocusSession> &sessions) const;
    bool updateKey();
    void onChanged();
    void forgetTimer(const QString &timerUgid) { _boundaryTasks.remove(timerUgid); }
    void reset();

private:
    bool _loaded() const;
    bool _done(const QString &todoUgid) const;
    FocusTimer _dropDone(const FocusTimer &timer, bool boundary) const;
    QString _key() const;
    void _refreshKey();

    FocusParts &_p;
    QPointer<FocusTaskSource> _tasks;
    QSet<QString> _seen;
    QSet<QString> _boundaryTasks;
    QString _tasksKey;
    bool _checkQueued = false;
};

// The focus seconds of each todo: the server's totals plus what it has not
// counted yet, read at most every 30 s.
class FocusTodoTime {
public:
    explicit FocusTodoTime(FocusParts &parts) : _p(parts) {}

    qint64 seconds(const QString &todoUgid) const;
    void ensure();
    void schedule(qint64 delayMs = FocusProvider::kTotalsDelayMs);
    bool pending() const { return _running || _timer != 0; }
    // Focus sessions with a todo the server took.
    void noteSent(const QList<FocusSession> &sessions);
    void dropSent(const QString &sessionUgid);
    void dropScopeCleared(const QList<FocusScopeClear> &marks);
    // Time left the history; `all`: every total is gone.
    void timeRemoved(bool all = false);
    void cancelTimer();
    void reset();

private:
    const FocusTodoTotals &_totals() const;
    void _set(const FocusTodoTotals &totals);
    void _queue();
    QCoro::Task<void> _load(int generation);

    FocusParts &_p;
    QList<FocusSession> _sent;
    FocusTodoTotals _server;
    bool _loadedOnce = false;
    std::optional<qint64> _lastRequestMs;
    ClockTimerId _timer = 0;
    std::deque<int> _queued;
    bool _running = false;
    struct Memo {
        bool valid = false;
        FocusTodoTotals server;
        QList<FocusSession> pending, held, sent;
        FocusTodoTotals result;
    };
    mutable Memo _memo;
};

// The sync pass with the server. The only section that holds the pass
// runner: the others ask for passes here.
class FocusSyncPart {
public:
    explicit FocusSyncPart(FocusParts &parts);
    ~FocusSyncPart();

    void schedule();
    QFuture<void> trigger(bool force = false);
    QCoro::Task<void> syncNow(bool force);
    void onOnline();
    bool passRunning() const;
    bool passDue() const;
    void reset();
    void dispose();

private:
    QCoro::Task<SyncOutcome> _syncOnce();
    void _applyStars(const FocusSyncRequest &batch, const FocusSyncResponse &reply);

    FocusParts &_p;
    std::unique_ptr<SyncRunner> _runner;
};

// The history the server is asked to change first, and the clears it tells.
class FocusHistory {
public:
    explicit FocusHistory(FocusParts &parts) : _p(parts) {}

    qint64 clearedBefore() const { return _clearedBefore; }
    void restore(qint64 clearedBefore) { _clearedBefore = clearedBefore; }
    void applyCleared(qint64 ms);
    bool applyScopeClears(const std::optional<QList<FocusScopeClear>> &marks, bool own = false);
    QCoro::Task<bool> deleteSession(QString sessionUgid);
    QCoro::Task<bool> clear();
    QCoro::Task<std::optional<qint64>> clearScope(std::optional<QString> labelUgid, std::optional<QString> timerUgid,
                                                  bool unlabelled);
    QCoro::Task<FocusRangeSessions> rangeSessions(QString fromDate, QString toDate, std::optional<QString> labelUgid,
                                                  std::optional<QString> timerUgid, bool unlabelled, int maxCount);
    void reset();

private:
    bool _canAskServer() const;

    FocusParts &_p;
    qint64 _clearedBefore = 0;
    QHash<QString, qint64> _scopeMarks;
    bool _scopesPrimed = false;
};

// Statistics of ranges of local dates, local sessions included.
class FocusStatsPart {
public:
    explicit FocusStatsPart(FocusParts &parts) : _p(parts) {}

    QCoro::Task<FocusStats> load(QString fromDate, QString toDate, FocusStatsQuery query);
    // Sessions the server took leave the queue: the cached figures get them.
    void foldDelivered(const FocusSyncRequest &batch, const FocusSyncResponse &reply);
    void reset() { _cache.clear(); }

private:
    QCoro::Task<FocusStats> _load(QString fromDate, std::optional<QString> label, bool refresh,
                                  std::optional<QString> timer, QString toDate);

    FocusParts &_p;
    // As the server (or the store) gave them, by range key.
    QHash<QString, FocusStats> _cache;
};

// Phase-end alerts: the texts, the switches and the jobs that schedule them.
class FocusAlertPlanner {
public:
    explicit FocusAlertPlanner(FocusParts &parts);
    ~FocusAlertPlanner();

    void restore(QMap<FocusPermission, bool> switches, FocusGoalMap goalSlots);
    void loadLocaleFromPrefs();
    void bindLocale(LocaleProvider *locale);
    void setExtra(QList<FocusAlertSpec> alerts);
    void replan();
    void sync(bool force = false);
    QCoro::Task<void> flush();
    bool running() const { return _running; }
    const FocusAlertTexts &texts() const { return _texts; }
    void cancelAll();
    void reset();

private:
    struct Job {
        int generation = 0;
        bool force = false;
    };
    void _onSwitches();
    void _onLocaleChanged();
    void _setLocale(const QString &code);
    bool _on(FocusPermission permission) const;
    QCoro::Task<void> _runJob(Job job);
    void _pruneGoalSlots();

    FocusParts &_p;
    QMap<FocusPermission, bool> _switches;
    FocusGoalMap _goalSlots;
    QPointer<LocaleProvider> _locale;
    std::unique_ptr<FocusTexts> _catalogue;
    FocusAlertTexts _texts;
    QHash<QString, FocusAlertSpec> _scheduled;
    bool _reset = false;
    QList<FocusAlertSpec> _extra;
    std::deque<Job> _jobs;
    bool _running = false;
};

// What the focus state shows outside the window: the menu bar and the wake
// lock that keeps the screen on.
class FocusDisplay {
public:
    FocusDisplay(FocusParts &parts, std::unique_ptr<WakeLock> wakeLock);

    void pushMenuBar();
    void clearMenuBar();
    void updateWakelock();
    bool keepScreenOn() const { return _keepScreenOn; }
    void restore(bool keepScreenOn) { _keepScreenOn = keepScreenOn; }
    QCoro::Task<void> setKeepScreenOn(bool on);
    bool wakelockWanted() const { return _applied; }
    void reset() { _keepScreenOn = false; }

private:
    void _setWakelock(bool wanted);

    FocusParts &_p;
    std::unique_ptr<WakeLock> _wakeLock;
    bool _applied = false;
    bool _keepScreenOn = false;
};

// What the sections share: the face whose signals they raise, the pieces
// from outside, and each other.
class FocusParts {
public:
    FocusParts(FocusProvider &face, Clock &clock, Preferences &prefs, SessionCleanup &sessionCleanup, Notices &notices,
               FocusProvider::Seams seams);
    ~FocusParts();

    bool isOnline() const { return !online || online(); }

    FocusProvider &face;
    Clock &clock;
    Preferences &prefs;
    SessionCleanup &sessionCleanup;
    Notices &notices;
    FocusRepository repo;
    FocusSyncApi api;
    FocusSwitches switches;
    FocusDnd dnd;
    FocusProvider::SideEffects sideEffects;
    std::function<bool()> online;
    std::function<void(FocusPermissionNeeds)> permissionNeeds;
    int cleanupId = 0;

    FocusStore store;
    FocusTicking ticking;
    FocusTimerOps timers;
    FocusLabelBook labels;
    FocusGoalWatch goals;
    FocusTaskLinks tasks;
    FocusTodoTime todoTime;
    FocusSyncPart sync;
    FocusHistory history;
    FocusStatsPart stats;
    FocusAlertPlanner alerts;
    FocusDisplay display;
};

}  // namespace quillory
