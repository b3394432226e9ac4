#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "features/common/sync_runner.h"
#include "features/focus/focus.repository.h"
#include "features/focus/focus.sync.h"
#include "features/focus/focus_alerts.h"
#include "features/focus/focus_dnd.h"
#include "features/focus/focus_engine.h"
#include "features/focus/focus_goals.h"
#include "features/focus/focus_permissions.h"
#include "features/focus/focus_stats.h"
#include "features/focus/focus_tasks.h"
#include "features/focus/focus_wakelock.h"
#include "utils/app_lifecycle.h"
#include "utils/clock_fwd.h"
#include "utils/focus_time_sources.h"
#include "utils/value_notifier.h"

namespace quillory {

class Core;
class AppLocalizations;
class AsyncEvent;
class LocaleProvider;

// The options of a new timer (`FocusProvider::createTimer`).
struct FocusNewTimer {
    FocusKind kind = FocusKind::pomodoro;
    FocusTimerSettings settings{};
    bool start = false;
};

// The time the focus views show, in epoch ms; 0 until first set. Listeners
// hear only of changes.
class FocusClock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    qint64 value() const { return _value; }
    void setValue(qint64 value) {
        if (value == _value) return;
        _value = value;
        Q_EMIT valueChanged(value);
    }

Q_SIGNALS:
    void valueChanged(qint64 value);

private:
    qint64 _value = 0;
};

// Unlabelled focus sessions a stop held back while the user picks a label.
struct FocusUnfiled {
    QList<FocusSession> sessions;

    QSet<QString> sessionIds() const;
    qint64 focusSeconds() const;
    bool operator==(const FocusUnfiled &) const = default;
};

// The focus sessions of a date range, local ones first.
struct FocusRangeSessions {
    bool fromServer = false;
    QList<FocusSession> sessions;  // newest first
};

// The app-wide focus timer controller: the signed-in user's timers, labels
// and session queues. Every change runs through one commit (stamp, dirty set,
// save, side effects); phases end on time whether a view is open or not.
class FocusProvider : public QObject {
    Q_OBJECT
public:
    // What the controller needs from outside; unset members take the app's.
    struct Seams {
        std::optional<FocusRepository> repository;
        // Owned by the controller; null: none (tests give fakes).
        std::unique_ptr<SleepMonitor> sleepMonitor;
        std::unique_ptr<ClockStepNotifier> clockSteps;
        // The timer service; unset: the silent REST call.
        std::optional<FocusSyncApi> api;
        // Null: the desktop's own (D-Bus).
        std::unique_ptr<WakeLock> wakeLock;
    };

    static constexpr int kMaxTimers = 100;
    static constexpr int kMaxLabels = 60;
    static constexpr qint64 kSortStep = 1024;
    static constexpr qint64 kMaxSortOrder = 1'000'000;
    static constexpr qint64 kBoundarySlackMs = 20;
    static constexpr qint64 kHoldMs = 600'000;
    static constexpr qint64 kMinHeldMs = 10'000;
    static constexpr qint64 kMaxOffsetTripMs = 10'000;

    explicit FocusProvider(Core &context, QObject *parent = nullptr);
    FocusProvider(Core &context, Seams seams, QObject *parent = nullptr);
    ~FocusProvider() override;

    // Bindings made by the start-up.
    void setOnlineCheck(std::function<bool()> online) { _online = std::move(online); }
    // Hears the permissions a started timer needs; not awaited.
    void setPermissionNeedsHandler(std::function<void(FocusPermissionNeeds)> handler) {
        _permissionNeeds = std::move(handler);
    }
    // The user's focus goal, as the goal service last told it; none: no goal.
    void setUserGoal(std::optional<FocusUserGoal> goal);
    // Hooks the alerts, menu bar and wake lock fill in.
    struct SideEffects {
        std::function<void()> syncAlerts;
        std::function<void()> pushMenuBar;
        std::function<void()> updateWakelock;
        std::function<void()> clearMenuBar;
        std::function<void()> cancelAllAlerts;
    };
    SideEffects &sideEffects() { return _sideEffects; }

    // Loading.
    QCoro::Task<void> initialize();
    bool loaded() const { return _loaded; }
    int generation() const { return _generation; }

    // Reading.
    QList<FocusTimer> timers() const { return _cache.timers; }
    const FocusCache &cache() const { return _cache; }
    QList<FocusTimer> activeTimers() const;
    std::optional<FocusTimer> timerById(const QString &id) const;
    bool hasRunning() const;
    bool canCreateTimer() const { return _cache.timers.size() < kMaxTimers; }
    QList<FocusSession> pendingSessions() const { return _pending; }
    QList<FocusSession> unfiledSessions() const { return _held; }

    // Timer operations.
    QCoro::Task<void> start(QString id);
    QCoro::Task<void> pause(QString id);
    QCoro::Task<void> resume(QString id);
    QCoro::Task<void> toggle(QString id);
    QCoro::Task<void> stop(QString id);
    QCoro::Task<void> skip(QString id);
    // Stops the timer; an unlabelled focus session of 10 s or more is held
    // for up to 10 min while the user is asked for its label.
    QCoro::Task<std::optional<FocusUnfiled>> stopAndAsk(QString id);
    // Files the still-held sessions with the label (none when null or unknown).
    void fileUnfiled(const FocusUnfiled &unfiled, std::optional<QString> labelUgid = std::nullopt);
    bool isUnfiled(const FocusUnfiled &unfiled) const;
    QCoro::Task<std::optional<FocusTimer>> createTimer(QString name, FocusNewTimer options = {});
    QCoro::Task<void> updateTimer(FocusTimer edited);
    QCoro::Task<std::optional<FocusTimer>> deleteTimer(QString id, bool keepRun = true);
    QCoro::Task<bool> restoreTimer(FocusTimer timer);
    QCoro::Task<void> setTimerLabel(QString id, std::optional<QString> labelUgid);
    QCoro::Task<void> setTimerMinimalView(QString id, std::optional<QString> view);

    // Labels.
    QCoro::Task<std::optional<FocusLabel>> createLabel(QString name, QString color);
    QCoro::Task<bool> updateLabel(QString labelUgid, std::optional<QString> color, QString name);
    QCoro::Task<void> deleteLabel(QString labelUgid);
    bool canCreateLabel() const { return _labels.labels.size() < kMaxLabels; }
    std::optional<FocusLabel> labelById(const std::optional<QString> &labelUgid) const;
    std::optional<FocusLabel> labelOf(const QString &timerUgid) const;
    const QList<FocusLabel> &sortedLabels() const { return _sortedLabels; }
    const FocusLabelCache &labelCache() const { return _labels; }

    // Goals and stars.
    std::optional<FocusGoalProgress> goalProgress(std::optional<qint64> nowMs = std::nullopt) const;
    void announceGoalFromServer(QString localDate, int bonusStars, qint64 goalSeconds);
    QCoro::Task<void> refreshStarsTotal();
    const std::optional<FocusUserGoal> &userGoal() const { return _goal; }

    // The clock: the views' last tick while one runs, else the clock itself.
    qint64 nowMs() const;
    qint64 clockNowMs() const { return _systemNowMs(); }
    FocusClock &clock() { return _clockValue; }
    void attachTicker(const void *owner);
    void detachTicker(const void *owner);
    void setFocusScreenVisible(bool visible);
    bool focusScreenVisible() const { return _focusScreenVisible; }
    void didChangeAppLifecycleState(AppLifecycleState state);
    bool appInFront() const { return _inFront; }
    bool tickerArmed() const { return _ticker != 0; }
    int tickerOwnerCount() const { return int(_tickerOwners.size()); }
    bool boundaryArmed() const { return _boundary != 0; }
    // What the sync pass learnt of the server's clock.
    void setServerClock(qint64 offsetMs, qint64 serverTimeMs);
    qint64 stampNow() const { return _systemNowMs() + _serverOffsetMs; }
    qint64 serverOffsetMs() const { return _serverOffsetMs; }
    qint64 serverTimeSeenMs() const { return _serverTimeSeenMs; }

    // Sync.
    SyncRunner &syncRunner() { return *_runner; }
    // Waits for the load, then asks for a pass: at once with `force`, even
    // inside a back-off; otherwise when the back-off allows.
    QCoro::Task<void> syncNow(bool force = false);
    // The connection is back: once loaded, syncs with force.
    void onOnline();

    // History. The server is asked first; local lists follow on success.
    QCoro::Task<bool> deleteSession(QString sessionUgid);
    QCoro::Task<bool> clearHistory();
    // The sessions of a timer, else of a label, else (`unlabelled` or no
    // label) those without a label. The server's count, or none on failure.
    QCoro::Task<std::optional<qint64>> clearScope(std::optional<QString> labelUgid = std::nullopt,
                                                  std::optional<QString> timerUgid = std::nullopt,
                                                  bool unlabelled = false);
    QCoro::Task<FocusRangeSessions> loadRangeSessions(QString fromDate, QString toDate,
                                                      std::optional<QString> labelUgid = std::nullopt,
                                                      std::optional<QString> timerUgid = std::nullopt,
                                                      bool unlabelled = false, int maxCount = 500);
    qint64 historyClearedBefore() const { return _historyClearedBefore; }

    // Logout and shutdown.
    QCoro::Task<void> resetForLogout();
    void dispose();
    bool disposed() const { return _disposed; }

    // Counters views and late answers compare.
    int labelsRevision() const { return _labelsRevision; }
    int tasksRevision() const { return _tasksRevision; }
    int historyRevision() const { return _historyRevision; }
    int removalRevision() const { return _removalRevision; }
    int goalRevision() const { return _goalRevision; }
    int goalRefreshEpoch() const { return _goalRefreshEpoch; }

    // Waits until every save asked so far has run.
    QCoro::Task<void> flushSaves();

    // Tasks: the todos timers run on.
    static constexpr qint64 kTotalsMinGapMs = 30'000;
    static constexpr qint64 kTotalsDelayMs = 2'000;
    void bindTasks(FocusTaskSource *source);
    // None for none, an unbound or unloaded source, or an unknown todo.
    std::optional<FocusTask> task(const std::optional<QString> &todoUgid) const;
    std::optional<FocusTask> attachedTask(const QString &timerUgid) const;
    QCoro::Task<void> detachTask(QString timerUgid);
    // Starts the timer on the todo (a run under way is stopped first); none
    // for an unknown timer or an unusable todo id.
    QCoro::Task<std::optional<FocusTimer>> focusTask(QString timerUgid, QString todoUgid,
                                                     std::optional<QString> labelUgid = std::nullopt);
    // 1: a running timer is on the todo; 2: only paused ones; 0: none.
    int taskFocusState(const QString &todoUgid) const;
    // The server's total plus the sessions it has not counted yet.
    qint64 todoFocusSeconds(const QString &todoUgid) const;
    // Asks for fresh server totals, at most once per 30 s.
    void ensureTodoTotals();
    bool todoTotalsPending() const { return _totalsRunning || _totalsTimer != 0; }

    // Statistics of a range of local dates, local sessions included.
    QCoro::Task<FocusStats> loadStats(QString fromDate, QString toDate, FocusStatsQuery query = {});

    // Phase-end alerts.
    void bindLocale(LocaleProvider *locale);
    void setExtraAlerts(QList<FocusAlertSpec> alerts);
    // Schedules every wanted alert again.
    void replanAlerts();
    const FocusAlertTexts &alertTexts() const { return _alertTexts; }
    // The alert switches; set them here so the controller hears of it.
    FocusSwitches &switches() { return _switches; }
    // Waits until the alert jobs asked so far have run.
    QCoro::Task<void> flushAlerts();

    // Asks the runner's menu bar to show the timers again (menuBarChanged);
    // the menu bar binds itself to these signals.
    void refreshMenuBar() { _pushMenuBar(); }

    // Keep the screen on while a timer runs on a visible focus screen.
    bool keepScreenOn() const { return _keepScreenOn; }
    QCoro::Task<void> setKeepScreenOn(bool on);
    bool wakelockWanted() const { return _wakelockApplied; }

    // A permission the user has just granted: the alerts are planned again.
    void permissionGranted(FocusPermission permission);

Q_SIGNALS:
    void changed();
    // The timers the menu bar shows changed, or are to be cleared.
    void menuBarChanged();
    void menuBarCleared();
    // Each finished session, in filing order.
    void sessionFiled(const quillory::FocusSession &session);
    void goalReached(const quillory::FocusGoalReached &event);
    void savesDrained();
    // The todo totals chain ran dry.
    void todoTotalsIdle();
    void alertsIdle();

private:
    using TimerMap = QList<std::pair<QString, FocusTimer>>;
    using IdMap = QHash<QString, std::optional<QString>>;

    QCoro::Task<void> _load();
    QCoro::Task<void> _apply(QString id, FocusResult (*op)(const FocusTimer &, qint64), bool started);
    QList<FocusSession> _commit(const TimerMap &changed, const QList<FocusSession> &sessions, qint64 now,
                                bool derived = false, const QList<FocusSession> &hold = {});
    QList<FocusSession> _addSessions(const QList<FocusSession> &sessions, const IdMap &runLabels, const IdMap &runTodos,
                                     const QSet<QString> &noTodo, bool hold);
    void _forgetLoad();
    void _afterChange();
    void _refreshSideEffects();
    void _persist(bool held = false, bool labels = false);
    void _queueSave(std::function<void()> step);
    void _drainSaves();
    qint64 _stamp(qint64 previous, bool derived) const;
    void _sortTimers(QList<FocusTimer> &timers) const;
    void _showLimitToast();
    QString _focusName() const;
    QCoro::Task<SyncOutcome> _syncOnce();
    bool _isOnline() const { return !_online || _online(); }
    bool _canAskServer() const;
    void _applyStars(const FocusSyncRequest &batch, const FocusSyncResponse &reply);
    void _foldDelivered(const FocusSyncRequest &batch, const FocusSyncResponse &reply);
    void _applyHistoryCleared(qint64 ms);
    bool _applyScopeClears(const std::optional<QList<FocusScopeClear>> &marks, bool own = false);
    void _goalTimeRemoved();
    void _todoTimeRemoved(bool all = false);
    // Installs what is left of the held list, forgets the held times of the
    // rest and re-arms; true when any went.
    bool _keepHeld(const QList<FocusSession> &kept);
    // Removes these ids from both lists; true when held ones went.
    bool _removeSessions(const QSet<QString> &ids);

    // Clock.
    qint64 _systemNowMs() const;
    void _setNow(qint64 ms);
    void _updateTicker();
    void _onTick();
    void _armBoundary();
    bool _catchUp();
    void _resumed();
    void _cancelTimers();

    // Labels.
    void _setLabelCache(FocusLabelCache cache);
    void _changeLabels(FocusLabelCache cache);
    FocusLabelCache _touchLabel(const FocusLabelCache &cache, const QString &labelUgid) const;
    bool _touchUsedLabels(const QList<FocusSession> &sessions);
    void _migrateRunLabels();
    void _showLabelLimitToast();

    // Goals.
    void _checkGoals();
    void _armGoalDay();
    std::optional<FocusGoalProgress> _goalProgressAt(qint64 now) const;
    void _checkGoalReached();
    void _announceGoal(const QString &localDate, qint64 goalSeconds, std::optional<int> bonusStars, bool fromServer,
                       const QString &timerUgid);
    void _noteGoalSessions(const QList<FocusSession> &sessions);

    // Tasks.
    bool _tasksLoaded() const;
    void _onTasksChanged();
    bool _taskDone(const QString &todoUgid) const;
    void _noteSeenTasks();
    FocusTimer _dropDoneTask(const FocusTimer &timer, bool boundary) const;
    // The commit's todo rule for one changed timer.
    FocusTimer _taskAtCommit(const FocusTimer &stored, const FocusTimer &next, bool producedSession);
    bool _detachDoneTasks();
    QSet<QString> _sessionsAfterDoneTask(const IdMap &runTodos, const QList<FocusSession> &sessions) const;
    QString _attachedTasksKey() const;
    bool _updateTasksKey();
    void _refreshTasksKey();
    const FocusTodoTotals &_todoSeconds() const;
    void _setTodoTotals(const FocusTodoTotals &totals);
    void _scheduleTodoTotals(qint64 delayMs = kTotalsDelayMs);
    void _queueTodoTotals();
    QCoro::Task<void> _loadTodoTotals(int generation);
    void _resetTasks();
    void _pushMenuBar();
    void _clearMenuBar();

    // Statistics.
    QCoro::Task<FocusStats> _loadStats(QString fromDate, std::optional<QString> label, bool refresh,
                                       std::optional<QString> timer, QString toDate);

    // Alerts.
    struct AlertJob {
        int generation = 0;
        bool force = false;
    };
    void _onLocaleChanged();
    void _loadLocaleFromPrefs();
    void _setLocale(const QString &code);
    bool _on(FocusPermission permission) const;
    void _syncAlerts(bool force = false);
    QCoro::Task<void> _runAlertJob(AlertJob job);
    void _pruneGoalSlots();
    void _cancelAllAlerts();
    void _resetAlerts();

    // Permissions.
    void _askPermissions(const FocusTimer &timer, bool run = false, bool goal = false);

    // Wake lock.
    void _updateWakelock();
    void _setWakelock(bool wanted);

    // Held sessions.
    void _armHeldTimer();
    void _fileHeld(const QSet<QString> &ids, const std::optional<QString> &labelUgid);

    Core &_context;
    Clock &_clock;
    FocusRepository _repo;
    FocusSwitches _switches;
    std::unique_ptr<SleepMonitor> _sleepMonitor;
    std::unique_ptr<ClockStepNotifier> _clockSteps;
    std::unique_ptr<SyncRunner> _runner;
    FocusSyncApi _api;
    std::function<bool()> _online;
    std::function<void(FocusPermissionNeeds)> _permissionNeeds;
    FocusDnd _dnd;
    SideEffects _sideEffects;

    FocusCache _cache;
    FocusLabelCache _labels;
    QList<FocusLabel> _sortedLabels;
    QList<FocusSession> _pending;
    QList<FocusSession> _held;
    QHash<QString, qint64> _heldAt;
    bool _keepScreenOn = false;
    QMap<FocusPermission, bool> _switchValues;
    qint64 _historyClearedBefore = 0;
    FocusGoalMap _goalSlots;
    FocusGoalMap _goalReachedByDate;

    bool _loaded = false;
    bool _lifecycleObserved = false;
    int _generation = 0;
    bool _disposed = false;
    bool _limitToastShown = false;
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

    // Clock.
    FocusClock _clockValue;
    QSet<const void *> _tickerOwners;
    ClockTimerId _ticker = 0;
    ClockTimerId _boundary = 0;
    ClockTimerId _goalDay = 0;
    ClockTimerId _heldTimer = 0;
    bool _inFront = true;
    bool _asleep = false;
    bool _focusScreenVisible = false;
    qint64 _serverOffsetMs = 0;
    qint64 _serverTimeSeenMs = 0;

    // Sync.
    QHash<QString, qint64> _scopeMarks;
    bool _scopesPrimed = false;
    // Sessions with a todo sent since the server's todo totals were read.
    QList<FocusSession> _sentTodoSessions;

    // Tasks.
    QPointer<FocusTaskSource> _tasks;
    QSet<QString> _seenTasks;
    QSet<QString> _boundaryTasks;
    QString _tasksKey;
    bool _tasksCheckQueued = false;
    FocusTodoTotals _serverTodoTotals;
    bool _todoTotalsLoaded = false;
    std::optional<qint64> _lastTotalsRequestMs;
    ClockTimerId _totalsTimer = 0;
    std::deque<int> _totalsQueue;
    bool _totalsRunning = false;
    struct TotalsMemo {
        bool valid = false;
        FocusTodoTotals server;
        QList<FocusSession> pending, held, sent;
        FocusTodoTotals result;
    };
    mutable TotalsMemo _totalsMemo;

    // Statistics as the server (or the store) gave them, by range key.
    QHash<QString, FocusStats> _statsCache;

    // Alerts.
    QPointer<LocaleProvider> _locale;
    std::unique_ptr<AppLocalizations> _catalogue;
    FocusAlertTexts _alertTexts;
    QHash<QString, FocusAlertSpec> _scheduledAlerts;
    bool _alertsReset = false;
    QList<FocusAlertSpec> _extraAlerts;
    std::deque<AlertJob> _alertJobs;
    bool _alertsRunning = false;

    // Menu bar and wake lock.
    std::unique_ptr<WakeLock> _wakeLock;
    bool _wakelockApplied = false;

    // Goals.
    std::optional<FocusUserGoal> _goal;
    QList<FocusSession> _sentGoalSessions;
    QString _goalKey;
    QString _goalDate;
    std::optional<bool> _reached;

    int _labelsRevision = 0;
    int _tasksRevision = 0;
    int _historyRevision = 0;
    int _removalRevision = 0;
    int _goalRevision = 0;
    int _goalRefreshEpoch = 0;
    int _cleanupId = 0;
};

}  // namespace quillory
