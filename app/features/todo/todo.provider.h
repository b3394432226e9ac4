#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "features/common/sync_runner.h"
#include "features/todo/todo.model.h"
#include "features/todo/todo.repository.h"
#include "features/todo/todo.sync.h"
#include "features/todo/todo_repeat.h"
#include "utils/app_lifecycle.h"
#include "utils/clock_fwd.h"

namespace quillory {

class AsyncEvent;
class Notices;
class Preferences;
class SessionCleanup;

// The app-wide todo state: every todo and user list of the signed-in user,
// the deletes not yet confirmed and the list chosen on each surface. Edits
// act on memory at once, save the cache, notify and sync 1.5 s after the
// last of a burst; the sync merges the server's whole set under fixed rules.
class TodoProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxItems = 5000;
    static constexpr qint64 kMaxTextCodePoints = 2'000'000;
    static constexpr qint64 kChangeDelayMs = 1500;
    static constexpr qint64 kRecentSyncMs = 15'000;
    static constexpr qint64 kRejectedWaitMs = 30'000;

    // What the provider needs from outside; unset members take the app's.
    struct Seams {
        std::optional<TodoRepository> repository;
        TodoSyncClient::Transport transport;
        // The session token, empty when signed out.
        std::function<QString()> token;
        std::function<QCoro::Task<bool>()> isLocalDataOwner;
    };

    // What it reads of the core; each outlives the provider.
    struct Pieces {
        Clock &clock;
        Preferences &preferences;
        SessionCleanup &sessionCleanup;
        Notices &notices;
    };

    explicit TodoProvider(Pieces pieces, QObject *parent = nullptr);
    TodoProvider(Pieces pieces, Seams seams, QObject *parent = nullptr);
    ~TodoProvider() override;

    // Loading.
    bool isLoaded() const { return _loaded; }
    // Completes once the cache is in memory (at once when it is); one load
    // is shared by every caller.
    QCoro::Task<void> ensureLoaded();
    // One sync run; before loading, loads the cache instead (which ends with
    // a forced run). Never throws a classified failure.
    QCoro::Task<void> syncNow(bool force = false);

    // Views.
    QList<TodoItem> items() const { return _items; }
    std::optional<TodoItem> byId(const QString &todoUgid) const;
    const QList<TodoItem> &active();
    const QList<TodoItem> &archive();
    QList<TodoItem> activeIn(const std::optional<QString> &listUgid);
    int activeCountIn(const std::optional<QString> &listUgid) { return int(activeIn(listUgid).size()); }
    QList<TodoItem> archiveIn(const std::optional<QString> &listUgid);
    QList<TodoItem> urgent(const std::optional<QString> &listUgid, int n);
    int doneTodayCount() const;
    // The default list, then the user lists in display order.
    const QList<TodoList> &lists();
    std::optional<QString> listOf(const TodoItem &item) { return _norm(item.listUgid); }
    QList<TodoList> userLists() const { return _lists; }
    std::optional<QString> selectedListFor(TodoSurface surface);
    void selectList(TodoSurface surface, const std::optional<QString> &listUgid);

    // User lists. At most kMaxLists; none is made before the server has
    // told us the lists once, nor for a blank name.
    static constexpr int kMaxLists = 100;
    std::optional<TodoList> createList(const QString &name, const std::optional<QString> &icon);
    void renameList(const QString &listUgid, const QString &name);
    void setListIcon(const QString &listUgid, const std::optional<QString> &icon);
    // Its todos go to the default list as they are (no stamp, not dirty).
    void deleteList(const QString &listUgid);
    // Indices among the user lists.
    void reorderLists(int from, int to);

    // Series: every occurrence of one repeating todo.
    QList<TodoItem> seriesRows(const QString &seriesUgid) const;
    // The item and the later occurrences of its series.
    QList<TodoItem> thisAndFollowing(const TodoItem &item) const;
    struct FollowingDeleted {
        int count = 0;
        // The deleted rows, then the earlier rows as they were; for restoreMany.
        QList<TodoItem> undo;
    };
    // Deletes the occurrence and the later ones and ends the series the day before.
    FollowingDeleted deleteFollowing(const QString &todoUgid);
    // Carries an edit to every occurrence due on or after `firstDay`.
    void updateSeriesFrom(const QString &seriesUgid, const QString &firstDay, const QString &title,
                          const std::optional<QString> &notes, int priority, const std::optional<QString> &listUgid,
                          const std::optional<QString> &labelUgid);

    // Edits: each saves, notifies and schedules the sync itself.
    std::optional<TodoItem> add(const QString &title, bool atTop = true,
                                const std::optional<QString> &dueDate = std::nullopt,
                                const std::optional<QString> &labelUgid = std::nullopt,
                                const std::optional<QString> &listUgid = std::nullopt);
    void updateItem(const QString &todoUgid, const std::optional<QString> &dueDate, const std::optional<QString> &notes,
                    int priority, const QString &title);
    std::optional<TodoItem> setDueDate(const QString &todoUgid, const std::optional<QString> &day);
    void setLabel(const QString &todoUgid, const std::optional<QString> &labelUgid);
    void moveTodo(const QString &todoUgid, const std::optional<QString> &listUgid);
    std::optional<TodoItem> setCompleted(const QString &todoUgid, bool done,
                                         const std::optional<QString> &shownOn = std::nullopt);
    std::optional<TodoItem> skip(const QString &todoUgid);
    // `delete` of the todo feature.
    std::optional<TodoItem> deleteItem(const QString &todoUgid);
    void reorder(int from, int to, const std::optional<QString> &listUgid);
    void undo(const TodoItem &previous);
    void restoreMany(const QList<TodoItem> &previous);
    int clearAll(const QSet<QString> &ids);
    void undoClearAll();
    int clearArchive(const std::optional<QString> &listUgid);
    // Makes the item the first of a series, changes its series from it on,
    // or stops the series at it.
    TodoRepeatResult setRepeat(const QString &todoUgid, std::optional<TodoRepeatRule> rule,
                               const std::optional<QString> &until, const TodoItem &opening, bool jalali = false);

    // Lifecycle.
    void resetForLogout();
    void didChangeAppLifecycleState(AppLifecycleState state);
    void dispose();

    // What tests and the sync read of the state.
    int generation() const { return _generation; }
    QSet<QString> pendingDeletes() const { return _pendingDeletes; }
    QSet<QString> sentDeletes() const { return _sentDeletes; }
    QSet<QString> pendingListDeletes() const { return _pendingListDeletes; }
    bool listsSynced() const { return _listsSynced; }
    bool isSyncing() const { return _runner.isRunning(); }
    int failures() const { return _runner.failures(); }
    std::optional<qint64> retryAt() const;
    qint64 clockOffsetMs() const { return _clockOffset; }
    qint64 lastStamp() const { return _lastStamp; }
    bool changeTimerArmed() const { return _runner.hasDebounceTimer(); }
    bool retryTimerArmed() const { return _runner.hasRetryTimer(); }

    // The sync loop's rules: edits wait 1.5 s for the last of a burst, no run
    // starts before retry-at even when forced, a 4xx waits 30 s without
    // counting as a failure and is retried when asked for meanwhile, a
    // request during a run waits for nothing and a logout lets the run go.
    static SyncRunner::Settings syncSettings();

Q_SIGNALS:
    void changed();
    // A sync run ended (merged, failed or skipped after starting).
    void syncFinished();
    void loadFinished();

private:
    friend struct TodoProviderTestAccess;

    // A list id the provider knows, else none (the default list).
    std::optional<QString> _norm(const std::optional<QString> &listUgid);
    // A stamp above every earlier one and above `previous`.
    qint64 _stamp(qint64 previous = 0);
    // Whether `n` more items like `sample` stay within the limits.
    bool _fits(int n, const TodoItem &sample) const;
    std::optional<TodoList> _userList(const QString &listUgid) const;
    void _replaceList(const TodoList &list);
    qint64 _listAppendOrder(qint64 stamp);
    void _applyListOrders(const QList<TodoList> &sequence, qint64 stamp);
    QCoro::Task<void> _load();
    // One pass of the sync loop.
    QCoro::Task<SyncOutcome> _syncPass();
    void _persist();
    void _persistSelection();
    void _invalidate();
    void _changed();
    void _replace(const TodoItem &item);
    void _showLimitNotice();
    void _showListLimitNotice(const QString &name);
    void _log(const QString &line) const;
    qint64 _now() const;
    QString _today() const;
    static QString _cleanTitle(const QString &title);
    static std::optional<QString> _cleanNotes(const std::optional<QString> &notes);
    qint64 _prependOrder(qint64 stamp, const std::optional<QString> &list);
    qint64 _appendOrder(qint64 stamp, const std::optional<QString> &list);
    void _applyOrders(const QList<TodoItem> &sequence, qint64 stamp, const QHash<QString, qint64> &also = {});
    const QHash<QString, QList<TodoItem>> &_activeGroups();
    const QSet<QString> &_listIds();

    Clock &_clock;
    SessionCleanup &_sessionCleanup;
    Notices &_notices;
    TodoRepository _repo;
    TodoSyncClient _client;
    std::function<QString()> _token;
    std::function<QCoro::Task<bool>()> _isOwner;
    int _cleanupId = 0;

    QList<TodoItem> _items;
    QSet<QString> _pendingDeletes;
    QSet<QString> _sentDeletes;
    QList<TodoList> _lists;
    QSet<QString> _pendingListDeletes;
    bool _listsSynced = false;
    QMap<TodoSurface, QString> _selection;

    bool _loaded = false;
    AsyncEvent *_loadEvent = nullptr;  // the load in progress
    bool _observing = false;
    bool _disposed = false;
    int _generation = 0;
    bool _limitNoticeShown = false;
    qint64 _clockOffset = 0;
    qint64 _lastStamp = 0;

    SyncRunner _runner;
    std::optional<qint64> _lastSync;

    // Derived, dropped together by _invalidate.
    std::optional<QList<TodoItem>> _activeCache;
    std::optional<QList<TodoItem>> _archiveCache;
    std::optional<QHash<QString, QList<TodoItem>>> _activeByList;  // "" is the default list
    QString _groupingDay;
    std::optional<QHash<QString, QList<TodoItem>>> _archiveByList;
    std::optional<QList<TodoList>> _sortedLists;
    std::optional<QSet<QString>> _listIdCache;

    QList<TodoItem> _clearBuffer;
};

}  // namespace quillory
