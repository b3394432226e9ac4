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

class FocusTexts;
class AsyncEvent;
class LocaleProvider;
class Notices;
class Preferences;
class SessionCleanup;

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

// The focus controller's limits and delays, shared by its sections.
struct FocusProviderLimits {
    static constexpr int kMaxTimers = 100;
    static constexpr int kMaxLabels = 60;
    static constexpr qint64 kSortStep = 1024;
    static constexpr qint64 kMaxSortOrder = 1'000'000;
    static constexpr qint64 kBoundarySlackMs = 20;
    static constexpr qint64 kHoldMs = 600'000;
    static constexpr qint64 kMinHeldMs = 10'000;
    static constexpr qint64 kMaxOffsetTripMs = 10'000;
    static constexpr qint64 kTotalsMinGapMs = 30'000;
    static constexpr qint64 kTotalsDelayMs = 2'000;
};

class FocusParts;

// The app-wide focus timer controller: the signed-in user's timers, labels
// and session queues. Every change runs through one commit (stamp, dirty set,
// save, side effects); phases end on time whether a view is open or not.
// This is the face: the work is done by the sections of focus_provider_parts.h.
class FocusProvider : public QObject, public FocusProviderLimits {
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
    // Hooks the alerts, menu bar and wake lock fill in.
    struct SideEffects {
        std::function<void()> syncAlerts;
        std::function<void()> pushMenuBar;
        std::function<void()> updateWakelock;
        std::function<void()> clearMenuBar;
        std::function<void()> cancelAllAlerts;
    };

    // What it reads of the core; each outlives the provider.
    struct Pieces {
        Clock &clock;
        Preferences &preferences;
        SessionCleanup &sessionCleanup;
        Notices &notices;
    };

    explicit FocusProvider(Pieces pieces, QObject *parent = nullptr);
    FocusProvider(Pieces pieces, Seams seams, QObject *parent = nullptr);
    ~FocusProvider() override;

    // Bindings made by the start-up.
    void setOnlineCheck(std::function<bool()> online);
    // Hears the permissions a started timer needs; not awaited.
    void setPermissionNeedsHandler(std::function<void(FocusPermissionNeeds)> handler);
    // The user's focus goal, as the goal service last told it; none: no goal.
    void setUserGoal(std::optional<FocusUserGoal> goal);

    // Loading.
    QCoro::Task<void> initialize();
    bool loaded() const;
    int generation() const;

    // Reading.
    QList<FocusTimer> timers() const;
    const FocusCache &cache() const;
    QList<FocusTimer> activeTimers() const;
    std::optional<FocusTimer> timerById(const QString &id) const;
    bool hasRunning() const;
    bool canCreateTimer() const;
    QList<FocusSession> pendingSessions() const;
    QList<FocusSession> unfiledSessions() const;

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
    std::optional<FocusLabel> labelById(const std::optional<QString> &labelUgid) const;
    std::optional<FocusLabel> labelOf(const QString &timerUgid) const;
    const QList<FocusLabel> &sortedLabels() const;
    const FocusLabelCache &labelCache() const;

    // Goals and stars.
    std::optional<FocusGoalProgress> goalProgress(std::optional<qint64> nowMs = std::nullopt) const;
    void announceGoalFromServer(QString localDate, int bonusStars, qint64 goalSeconds);
    QCoro::Task<void> refreshStarsTotal();

    // The clock: the views' last tick while one runs, else the clock itself.
    qint64 nowMs() const;
    qint64 clockNowMs() const;
    FocusClock &clock();
    void attachTicker(const void *owner);
    void detachTicker(const void *owner);
    void setFocusScreenVisible(bool visible);
    bool focusScreenVisible() const;
    void didChangeAppLifecycleState(AppLifecycleState state);

    // Sync. Waits for the load, then asks for a pass: at once with `force`,
    // even inside a back-off; otherwise when the back-off allows.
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
    qint64 historyClearedBefore() const;

    // Logout and shutdown.
    QCoro::Task<void> resetForLogout();
    void dispose();
    bool disposed() const;

    // Counters views and late answers compare.
    int labelsRevision() const;
    int tasksRevision() const;
    int historyRevision() const;
    int removalRevision() const;
    int goalRevision() const;
    int goalRefreshEpoch() const;

    // Waits until every save asked so far has run.
    QCoro::Task<void> flushSaves();

    // Tasks: the todos timers run on.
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

    // Statistics of a range of local dates, local sessions included.
    QCoro::Task<FocusStats> loadStats(QString fromDate, QString toDate, FocusStatsQuery query = {});

    // Phase-end alerts.
    void bindLocale(LocaleProvider *locale);
    void setExtraAlerts(QList<FocusAlertSpec> alerts);
    // Schedules every wanted alert again.
    void replanAlerts();
    const FocusAlertTexts &alertTexts() const;
    // The alert switches; set them here so the controller hears of it.
    FocusSwitches &switches();

    // Asks the runner's menu bar to show the timers again (menuBarChanged);
    // the menu bar binds itself to these signals.
    void refreshMenuBar();

    // Keep the screen on while a timer runs on a visible focus screen.
    bool keepScreenOn() const;
    QCoro::Task<void> setKeepScreenOn(bool on);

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
    friend struct FocusProviderTestAccess;

    std::unique_ptr<FocusParts> _parts;
};

}  // namespace quillory
