#include "features/todo/todo.provider.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QMetaObject>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <memory>

#include "features/common/day_keys.h"
#include "features/common/sync_clock.h"
#include "features/todo/todo_rules.h"
#include "l10n/current_text.h"
#include "l10n/texts/shared_texts.h"
#include "services/api.service.h"
#include "services/notices.h"
#include "services/session_cleanup.service.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

namespace {

// The default list has no id and is grouped under the empty text, so that none can serve as a hash
// key.
QString groupKey(const std::optional<QString> &list) {
    return list.value_or(QString());
}

// Counts a surrogate pair as one, so a letter followed by an emoji is 2 here but 3 in
// `QString::size()`. A lone half counts as one.
qint64 codePoints(const QString &text) {
    qint64 n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        ++n;
    }
    return n;
}

qint64 textSize(const TodoItem &t) {
    return codePoints(t.title) + (t.notes ? codePoints(*t.notes) : 0);
}

}  // namespace

TodoProvider::TodoProvider(Pieces pieces, QObject *parent) : TodoProvider(pieces, Seams{}, parent) {}

// Each seam left empty falls back to the real service. The runner, the owner check and the logout
// reset capture `this`, so they must not be called once the provider is gone; the destructor sees
// to the runner and the reset.
TodoProvider::TodoProvider(Pieces pieces, Seams seams, QObject *parent)
    : QObject(parent),
      _clock(pieces.clock),
      _sessionCleanup(pieces.sessionCleanup),
      _notices(pieces.notices),
      _repo(seams.repository.value_or(TodoRepository(pieces.preferences))),
      _client(seams.transport ? seams.transport : TodoSyncClient::apiTransport()),
      _token(seams.token ? seams.token : [] { return ApiService::token().value_or(QString()); }),
      _isOwner(seams.isLocalDataOwner ? seams.isLocalDataOwner : std::function<QCoro::Task<bool>()>([this] {
          return _sessionCleanup.isLocalDataOwner();
      })),
      _runner([this] { return _syncPass(); }, syncSettings(), _clock) {
    // Before the focus controller's (40): its todos read as gone by then.
    _cleanupId = _sessionCleanup.registerReset(ResetStage::StateObjects, 30, QStringLiteral("todo"),
                                               SessionCleanup::SyncReset([this] { resetForLogout(); }));
}

TodoProvider::~TodoProvider() {
    dispose();
    _sessionCleanup.unregisterReset(_cleanupId);
}

void TodoProvider::_log(const QString &line) const {
    qDebug().noquote() << line;
}

qint64 TodoProvider::_now() const {
    return _clock.nowMs();
}

QString TodoProvider::_today() const {
    return days::localDate(QDateTime::fromMSecsSinceEpoch(_now()));
}

// ---- Loading --------------------------------------------------------------

QCoro::Task<void> TodoProvider::ensureLoaded() {
    // Concurrent callers share one event, so the snapshot is read and merged once. Returning does
    // not prove that loading succeeded: a logout fires the same event and leaves `_loaded` false.
    if (_loaded || _disposed) co_return;
    QPointer<AsyncEvent> event = _loadEvent;
    if (!event) {
        _loadEvent = new AsyncEvent(this);
        event = _loadEvent;
        detach(_load(), this, "[Todo] load");
    }
    // A signal that already went out would not come again, so the wait begins only while the event
    // is alive and unfired.
    if (event && !event->isFired())
        co_await waitForSignal(event.data(), &AsyncEvent::fired, this, std::chrono::milliseconds(-1));
}

QCoro::Task<void> TodoProvider::_load() {
    // The provider can be destroyed during the wait below. `self` turns null then, and it has to
    // be tested before any member is read.
    QPointer<TodoProvider> self = this;
    const int generation = _generation;
    // A logout meanwhile settles and drops the event itself.
    QPointer<AsyncEvent> event = _loadEvent;
    auto settle = [&] {
        if (event) {
            event->fire();
            event->deleteLater();
        }
    };
    // The read waits for the next turn of the loop, as a read from disk
    // would, so a logout meanwhile drops it.
    auto *turn = new AsyncEvent(this);
    // Queued, so the signal goes out only after the `co_await` below has begun to listen.
    QMetaObject::invokeMethod(turn, &AsyncEvent::fire, Qt::QueuedConnection);
    co_await waitForSignal(turn, &AsyncEvent::fired, this, std::chrono::milliseconds(-1));
    if (!self) co_return;
    turn->deleteLater();
    // After a logout the snapshot must not be merged, or the old data would return. `_loadEvent`
    // is cleared only if it is still this load's own, because a newer load may have put its event
    // there.
    if (generation != _generation || _disposed) {
        if (event && _loadEvent == event) _loadEvent = nullptr;
        settle();
        co_return;
    }
    const TodoSnapshot s = _repo.load();

    // What was made in memory before the load ended wins.
    QSet<QString> memoryIds;
    // Saved items come first, and an id found in both places is taken from memory: saved A, B with
    // memory B', C gives A, B', C. The lists below follow the same rule.
    for (const TodoItem &t : _items) memoryIds.insert(t.todoUgid);
    QList<TodoItem> items;
    for (const TodoItem &t : s.items)
        if (!memoryIds.contains(t.todoUgid)) items << t;
    items += _items;
    _items = items;
    _pendingDeletes += s.pendingDeletes;
    _sentDeletes += s.sentDeletes;
    _pendingListDeletes += s.pendingListDeletes;
    QSet<QString> memoryLists;
    for (const TodoList &l : _lists) memoryLists.insert(l.listUgid.value_or(QString()));
    QList<TodoList> lists;
    for (const TodoList &l : s.lists)
        if (!memoryLists.contains(l.listUgid.value_or(QString()))) lists << l;
    lists += _lists;
    _lists = lists;
    _listsSynced = _listsSynced || s.listsSynced;
    // Only the three known surfaces are taken from the saved names. Choices already made in memory
    // are inserted last and overwrite the saved ones.
    QMap<TodoSurface, QString> selection;
    for (TodoSurface surface : {TodoSurface::page, TodoSurface::home, TodoSurface::panel}) {
        const QString name = todoSurfaceName(surface);
        if (s.selection.contains(name)) selection.insert(surface, s.selection.value(name));
    }
    for (auto it = _selection.cbegin(); it != _selection.cend(); ++it) selection.insert(it.key(), it.value());
    _selection = selection;

    // Set before the signals below, so a listener that calls `ensureLoaded` or `syncNow` from them
    // does not start a second load.
    _loaded = true;
    if (event && _loadEvent == event) _loadEvent = nullptr;
    _invalidate();
    // A logout clears `_loaded` and the load runs again later; without this flag each load would
    // add another connection and one resume would start several syncs.
    if (!_observing) {
        connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this,
                &TodoProvider::didChangeAppLifecycleState);
        _observing = true;
    }
    Q_EMIT changed();
    settle();
    Q_EMIT loadFinished();
    // `syncNow` and `_syncPass` merely start the load when nothing is loaded yet, so this is the
    // sync that their callers get.
    detach(syncNow(true), this, "[Todo] first sync");
}

// ---- Saving ---------------------------------------------------------------

void TodoProvider::_persist() {
    // The snapshot is always the whole state. The surface selection is not part of it and is saved
    // by `_persistSelection` alone.
    TodoSnapshot s;
    s.items = _items;
    s.pendingDeletes = _pendingDeletes;
    s.sentDeletes = _sentDeletes;
    s.lists = _lists;
    s.pendingListDeletes = _pendingListDeletes;
    s.listsSynced = _listsSynced;
    // The callback lets the repository ask whether a logout has happened since this snapshot was
    // taken.
    const int generation = _generation;
    // Written at once, in call order: an edit is on disk when its change
    // step ends, so a crash right after it loses nothing.
    _repo.save(s, [this, generation] { return generation == _generation; });
}

void TodoProvider::_persistSelection() {
    QMap<QString, QString> out;
    for (auto it = _selection.cbegin(); it != _selection.cend(); ++it)
        out.insert(todoSurfaceName(it.key()), it.value());
    const int generation = _generation;
    _repo.saveSelection(out, [this, generation] { return generation == _generation; });
}

// Needed after every change to `_items` or `_lists`, otherwise the views keep showing the old
// state. References returned by `active()`, `archive()` or `lists()` must not be kept across this
// call.
void TodoProvider::_invalidate() {
    _activeCache.reset();
    _archiveCache.reset();
    _activeByList.reset();
    _archiveByList.reset();
    _sortedLists.reset();
    _listIdCache.reset();
}

// The result is above `previous` and above the last clock stamp, even when the clock stands still
// or jumps back. With a corrected time of 1000, `_lastStamp` 1005 and `previous` 1010, t becomes
// 1006, `_lastStamp` becomes 1006 and 1011 is returned.
qint64 TodoProvider::_stamp(qint64 previous) {
    qint64 t = _now() + _clockOffset;
    if (t < _lastStamp + 1) t = _lastStamp + 1;
    _lastStamp = t;
    return std::max(t, previous + 1);
}

bool TodoProvider::_fits(int n, const TodoItem &sample) const {
    if (n <= 0) return true;
    if (_items.size() + n > kMaxItems) return false;
    qint64 total = 0;
    for (const TodoItem &t : _items) total += textSize(t);
    return qint64(n) * textSize(sample) + total <= kMaxTextCodePoints;
}

// Shown once, then quiet until a logout or a successful `setRepeat` clears the flag; otherwise
// every sync that meets the limit would show it again.
void TodoProvider::_showLimitNotice() {
    if (_limitNoticeShown) return;
    _limitNoticeShown = true;
    _notices.showInfo(currentText(&SharedTexts::todoLimitReached, "Task limit reached. Delete old tasks to add more."),
                      std::chrono::seconds(4), Notices::Kind::Info);
}

void TodoProvider::_showListLimitNotice(const QString &name) {
    const SharedTexts *l10n = SharedTexts::current();
    const QString text = l10n ? l10n->todoListLimitReached(name)
                              : QStringLiteral("List limit reached: \u201C") + name +
                                    QStringLiteral("\u201D wasn\u2019t saved. Its to-dos are in Tasks.");
    // The toast shows it as plain text: a list name is the user's own.
    _notices.showInfo(text, std::chrono::seconds(5), Notices::Kind::Info);
}

// ---- Logout and lifecycle -------------------------------------------------

void TodoProvider::resetForLogout() {
    // Raised before anything is cleared: a load or sync pass that is waiting compares its own copy
    // and drops its result. `_clockOffset` and `_lastStamp` are kept, so later stamps go on
    // rising.
    ++_generation;
    _runner.reset();
    _items.clear();
    _pendingDeletes.clear();
    _clearBuffer.clear();
    _sentDeletes.clear();
    _lists.clear();
    _pendingListDeletes.clear();
    _listsSynced = false;
    _selection.clear();
    _loaded = false;
    if (_loadEvent) {
        // Callers waiting in `ensureLoaded` are released here, since the event is about to be
        // deleted and the interrupted `_load` may find it gone.
        _loadEvent->fire();
        _loadEvent->deleteLater();
        _loadEvent = nullptr;
    }
    _lastSync.reset();
    _limitNoticeShown = false;
    _invalidate();
    _repo.clear();
    if (!_disposed) Q_EMIT changed();
}

void TodoProvider::didChangeAppLifecycleState(AppLifecycleState state) {
    // Not forced, so returning to the app soon after a sync sends nothing unless something is
    // waiting.
    if (state == AppLifecycleState::Resumed) detach(syncNow(), this, "[Todo] resumed");
}

// May run more than once, as the destructor calls it again. It neither clears data nor raises
// `_generation`, which is why the async code tests `_disposed` separately.
void TodoProvider::dispose() {
    if (_disposed) return;
    _disposed = true;
    _runner.dispose();
    if (_observing) {
        disconnect(&AppLifecycle::instance(), nullptr, this, nullptr);
        _observing = false;
    }
}

// ---- Sync -----------------------------------------------------------------

SyncRunner::Settings TodoProvider::syncSettings() {
    SyncRunner::Settings s;
    s.debounceMs = kChangeDelayMs;
    s.baseBackoffMs = 2000;
    s.maxBackoffMs = 30'000;
    s.rejectedWaitMs = kRejectedWaitMs;
    s.rejectedCounts = false;
    s.retryAfterRejected = true;
    s.forceSkipsBackoff = false;
    // Each edit's own wait runs out even when a run went meanwhile.
    s.passServesDebounce = false;
    s.resetDropsRun = true;
    s.starterWaits = SyncRunner::Wait::pass;
    s.joinerWaits = SyncRunner::Wait::nothing;
    return s;
}

std::optional<qint64> TodoProvider::retryAt() const {
    // A value of 0 or less from the runner means that no back-off is running.
    const qint64 until = _runner.backoffUntil();
    return until > 0 ? std::optional<qint64>(until) : std::nullopt;
}

QCoro::Task<void> TodoProvider::syncNow(bool force) {
    if (_disposed) co_return;
    // `force` can be dropped here because the load ends with a forced sync. The caller then waits
    // for the load, not for that sync.
    if (!_loaded) {
        co_await ensureLoaded();
        co_return;
    }
    co_await _runner.trigger(force);
}

QCoro::Task<SyncOutcome> TodoProvider::_syncPass() {
    // The runner's timers come here directly: before loading, the load
    // stands in for the pass (it ends with a forced run).
    if (_disposed) co_return SyncOutcome::skipped;
    if (!_loaded) {
        detach(ensureLoaded(), this, "[Todo] load");
        co_return SyncOutcome::skipped;
    }
    const bool force = _runner.passForced();
    const qint64 now = _now();
    const QString token = _token();
    // The skips up to here come before the run counts as started, so they end without
    // `syncFinished`.
    if (token.isEmpty()) co_return SyncOutcome::skipped;
    QList<TodoItem> dirtyItems;
    for (const TodoItem &t : _items)
        if (t.dirty) dirtyItems << t;
    QList<TodoList> dirtyLists;
    for (const TodoList &l : _lists)
        if (l.dirty) dirtyLists << l;
    const bool waiting =
        !dirtyItems.isEmpty() || !_pendingDeletes.isEmpty() || !dirtyLists.isEmpty() || !_pendingListDeletes.isEmpty();
    // A quiet pass is skipped only if nothing waits, nobody forced it and the last sync is younger
    // than `kRecentSyncMs`. One dirty item or pending delete is enough to go on.
    if (!waiting && !force && _lastSync && now - *_lastSync < kRecentSyncMs) co_return SyncOutcome::skipped;

    const int generation = _generation;
    QPointer<TodoProvider> self = this;
    // A started run ends by telling the listeners, unless a logout came first.
    auto finish = [&self, generation](SyncOutcome outcome) {
        if (self && generation == self->_generation) Q_EMIT self->syncFinished();
        return outcome;
    };
    bool owner = false;
    try {
        // If the check throws, `owner` stays false and the pass ends without sending anything.
        owner = co_await _isOwner();
    } catch (...) {
        if (self) _log(QStringLiteral("[Todo] owner check failed: ") + errorText(std::current_exception()));
    }
    if (!self || generation != _generation) co_return SyncOutcome::skipped;
    if (!owner) co_return finish(SyncOutcome::skipped);

    // Rows are built now; what changes while they are out stays dirty.
    QSet<QString> held;
    // An item is held when it was restored after its delete had already gone out. Sending both in
    // one pass would leave their order open. The undo took the id out of `_pendingDeletes`, so the
    // intersection at the end of this pass drops it from `_sentDeletes`, and the next pass sends
    // the item normally.
    for (const TodoItem &t : _items)
        if (t.dirty && _sentDeletes.contains(t.todoUgid)) held.insert(t.todoUgid);
    QList<Json> upserts;
    // Records the stamp each row goes out with, for the merge: the item in `_items` may have been
    // edited again by the time the reply arrives.
    QHash<QString, qint64> sentStamps;
    for (const TodoItem &t : _items) {
        if (!t.dirty || held.contains(t.todoUgid)) continue;
        // An item that `toWire` refuses is neither sent nor listed in `sentStamps`.
        if (auto row = t.toWire()) {
            upserts << *row;
            sentStamps.insert(t.todoUgid, t.clientUpdatedAtMs);
        }
    }
    QStringList deletes(_pendingDeletes.begin(), _pendingDeletes.end());
    // A `QSet` has no fixed order; sorting makes the same set of deletes give the same request.
    std::sort(deletes.begin(), deletes.end());
    // Shared because the callback below is copied into the client while this pass reads the ids
    // after the reply.
    auto sentNow = std::make_shared<QSet<QString>>();
    QList<Json> listRows;
    QHash<QString, qint64> sentListStamps;
    for (const TodoList &l : _lists) {
        if (!l.dirty) continue;
        if (auto row = l.toWire()) {
            listRows << *row;
            sentListStamps.insert(*l.listUgid, l.clientUpdatedAtMs);
        }
    }
    QStringList listDeletes(_pendingListDeletes.begin(), _pendingListDeletes.end());
    std::sort(listDeletes.begin(), listDeletes.end());
    const QSet<QString> listDeletesSent(listDeletes.begin(), listDeletes.end());

    // Also compares the token, since the session can change without the provider being reset.
    auto stillValid = [self, generation, token]() {
        return self && !self->_disposed && generation == self->_generation && self->_token() == token;
    };
    // More than a question: a true answer also records the id as sent. An undo that comes before
    // this call still stops the delete; one that comes later finds the id in `_sentDeletes` and
    // makes the next pass hold the item.
    auto stillDeleted = [self, sentNow](const QString &id) {
        if (!self || !self->_pendingDeletes.contains(id)) return false;
        sentNow->insert(id);
        self->_sentDeletes.insert(id);
        return true;
    };
    // Held items do not count as something to push. If they are all there is, this pass merely
    // pulls and still ends with `more`.
    const bool pushing = !upserts.isEmpty() || !deletes.isEmpty() || !listRows.isEmpty() || !listDeletes.isEmpty();
    TodoServerReply reply;
    std::exception_ptr failure;
    try {
        QCoro::Task<TodoServerReply> call =
            pushing ? _client.push(upserts, deletes, listDeletes, listRows, stillDeleted, stillValid) : _client.pull();
        reply = co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return SyncOutcome::skipped;
    if (failure) {
        if (generation != _generation) co_return SyncOutcome::skipped;
        // The runner keeps the back-off: 2, 4, 8, 16 then 30 s for a
        // retriable failure, 30 s for a refused request; none otherwise.
        SyncOutcome outcome = SyncOutcome::skipped;
        try {
            // The exception was stored and is rethrown only here, so that the checks for a
            // destroyed provider and a logout run before the handlers use any member.
            std::rethrow_exception(failure);
        } catch (const TodoSyncException &e) {
            _log(QStringLiteral("[Todo] sync failed: ") + e.toString());
            switch (e.failure()) {
                case TodoSyncFailure::retriable:
                    outcome = SyncOutcome::retriable;
                    break;
                case TodoSyncFailure::rejected:
                    outcome = SyncOutcome::rejected;
                    break;
                case TodoSyncFailure::offline:
                case TodoSyncFailure::aborted:
                    break;
            }
        } catch (...) {
            // Not one the client classified: logged, with no back-off.
            _log(QStringLiteral("[Todo] sync failed: ") + errorText(std::current_exception()));
        }
        co_return finish(outcome);
    }
    // The reply belongs to the session that asked for it. If the token changed meanwhile it is
    // dropped unmerged, and the dirty flags stay for a later pass.
    if (generation != _generation || _disposed || _token() != token) co_return finish(SyncOutcome::skipped);

    // Later stamps follow the server's clock. Server time 10,000 at local time 9,400 gives an
    // offset of 600, so an edit at local 9,500 is stamped 10,100. Raising `_lastStamp` puts the
    // next edit after the server time even if the local clock falls back.
    if (reply.serverNowMs) {
        _clockOffset = *reply.serverNowMs - _now();
        _lastStamp = std::max(_lastStamp, *reply.serverNowMs);
    }
    // Merges into `_items` as they are now, not as they were when the rows were built, so edits
    // made during the request take part.
    const TodoMergeResult merged = mergeTodoReply(_items, _pendingDeletes, reply, held, sentStamps, *sentNow);
    _items = merged.items;
    _pendingDeletes = merged.pendingDeletes;
    const TodoListMergeResult mergedLists =
        mergeTodoListReply(_lists, _pendingListDeletes, reply, sentListStamps, listDeletesSent);
    _lists = mergedLists.lists;
    _pendingListDeletes = mergedLists.pendingListDeletes;
    if (reply.lists) _listsSynced = true;
    if (!mergedLists.refused.isEmpty()) {
        QSet<QString> refused;
        for (const TodoList &l : mergedLists.refused) refused.insert(*l.listUgid);
        for (TodoItem &t : _items)
            if (t.listUgid && refused.contains(*t.listUgid)) t.listUgid.reset();
    }
    // Forgets sent deletes that are no longer pending, whether confirmed or undone. Without this a
    // restored item would be held in every pass.
    _sentDeletes &= _pendingDeletes;
    _lastSync = _now();
    // The steps of `_changed` without `schedule()`: a merge is not an edit, and scheduling here
    // would make every pass start another.
    _invalidate();
    _persist();
    Q_EMIT changed();
    if (!merged.limitIds.isEmpty()) _showLimitNotice();
    if (!mergedLists.refused.isEmpty()) _showListLimitNotice(mergedLists.refused.first().name);
    // Held items go in the next pass, started at once.
    co_return finish(held.isEmpty() ? SyncOutcome::ok : SyncOutcome::more);
}

// ---- Views ----------------------------------------------------------------

std::optional<TodoItem> TodoProvider::byId(const QString &todoUgid) const {
    // Returns a copy. The edit methods change that copy and put it back with `_replace`, so the
    // original remains available as the undo value.
    for (const TodoItem &t : _items)
        if (t.todoUgid == todoUgid) return t;
    return std::nullopt;
}

const QList<TodoItem> &TodoProvider::active() {
    if (!_activeCache) _activeCache = TodoRules::active(_items);
    return *_activeCache;
}

const QList<TodoItem> &TodoProvider::archive() {
    if (!_archiveCache) _archiveCache = TodoRules::archive(_items);
    return *_archiveCache;
}

const QSet<QString> &TodoProvider::_listIds() {
    if (!_listIdCache) {
        QSet<QString> ids;
        for (const TodoList &l : _lists)
            if (l.listUgid) ids.insert(*l.listUgid);
        _listIdCache = ids;
    }
    return *_listIdCache;
}

std::optional<QString> TodoProvider::_norm(const std::optional<QString> &listUgid) {
    return listUgid && _listIds().contains(*listUgid) ? listUgid : std::nullopt;
}

const QList<TodoList> &TodoProvider::lists() {
    if (!_sortedLists) {
        // The default list is not in `_lists`; it is added here and comes first whatever sort
        // orders the others have.
        QList<TodoList> out{TodoList::defaultList()};
        out += TodoList::sorted(_lists);
        _sortedLists = out;
    }
    return *_sortedLists;
}

const QHash<QString, QList<TodoItem>> &TodoProvider::_activeGroups() {
    const QString today = _today();
    // Which occurrence of a series is shown depends on the day, so the grouping goes stale at
    // midnight although no item changed. `_invalidate` alone would not notice that.
    if (today != _groupingDay) {
        _activeByList.reset();
        _groupingDay = today;
    }
    if (!_activeByList) {
        QHash<QString, QList<TodoItem>> groups;
        for (const TodoItem &t : TodoRules::oneOpenPerSeries(active(), today, _items))
            groups[groupKey(_norm(t.listUgid))] << t;
        _activeByList = groups;
    }
    return *_activeByList;
}

QList<TodoItem> TodoProvider::activeIn(const std::optional<QString> &listUgid) {
    return _activeGroups().value(groupKey(_norm(listUgid)));
}

QList<TodoItem> TodoProvider::archiveIn(const std::optional<QString> &listUgid) {
    if (!_archiveByList) {
        QHash<QString, QList<TodoItem>> groups;
        for (const TodoItem &t : archive()) groups[groupKey(_norm(t.listUgid))] << t;
        _archiveByList = groups;
    }
    return _archiveByList->value(groupKey(_norm(listUgid)));
}

QList<TodoItem> TodoProvider::urgent(const std::optional<QString> &listUgid, int n) {
    return TodoRules::urgent(activeIn(listUgid), QDateTime::fromMSecsSinceEpoch(_now()), n);
}

int TodoProvider::doneTodayCount() const {
    return TodoRules::doneOn(_items, QDateTime::fromMSecsSinceEpoch(_now()));
}

// None means either no choice or a chosen list that does not exist at the moment; the stored
// choice is not removed in the second case.
std::optional<QString> TodoProvider::selectedListFor(TodoSurface surface) {
    if (!_selection.contains(surface)) return std::nullopt;
    return _norm(_selection.value(surface));
}

// The default list is stored as no entry. The comparison uses the raw stored id, so choosing the
// default also removes an entry whose list is gone. The choice is saved but starts no sync.
void TodoProvider::selectList(TodoSurface surface, const std::optional<QString> &listUgid) {
    const auto list = _norm(listUgid);
    const auto current =
        _selection.contains(surface) ? std::optional<QString>(_selection.value(surface)) : std::nullopt;
    if (current == list) return;
    if (list)
        _selection.insert(surface, *list);
    else
        _selection.remove(surface);
    _persistSelection();
    Q_EMIT changed();
}

// ---- Edits ----------------------------------------------------------------

void TodoProvider::_changed() {
    // The views are dropped first so that listeners read fresh ones, and the save comes before the
    // signal. Each edit should get here once, after its last change to `_items`.
    _invalidate();
    _persist();
    Q_EMIT changed();
    _runner.schedule();
}

// Does nothing for an unknown id. It neither saves nor signals, so the caller still has to call
// `_changed`.
void TodoProvider::_replace(const TodoItem &item) {
    for (TodoItem &t : _items)
        if (t.todoUgid == item.todoUgid) {
            t = item;
            break;
        }
    _invalidate();
}

QString TodoProvider::_cleanTitle(const QString &title) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString s = title;
    s.replace(space, QStringLiteral(" "));
    return TodoItem::cap(s.trimmed(), TodoItem::kTitleCap).trimmed();
}

// Unlike a title, notes keep their inner line breaks and spaces. Blank notes become none, so that
// empty and missing compare equal in `updateItem`.
std::optional<QString> TodoProvider::_cleanNotes(const std::optional<QString> &notes) {
    if (!notes) return std::nullopt;
    const QString s = notes->trimmed();
    if (s.isEmpty()) return std::nullopt;
    return TodoItem::cap(s, TodoItem::kNotesCap);
}

// Numbers `sequence` from top to bottom and then lets `also` override single ids. Only items whose
// order really changes are stamped and marked dirty, which keeps the others out of the next
// request.
void TodoProvider::_applyOrders(const QList<TodoItem> &sequence, qint64 stamp, const QHash<QString, qint64> &also) {
    QHash<QString, qint64> target;
    const QList<qint64> orders = TodoRules::renumber(int(sequence.size()));
    for (int i = 0; i < sequence.size(); ++i) target.insert(sequence[i].todoUgid, orders[i]);
    for (auto it = also.cbegin(); it != also.cend(); ++it) target.insert(it.key(), it.value());
    QHash<QString, qint64> series;
    // The views show one open occurrence per series, so its open siblings must take the same
    // order; otherwise the series would jump to another place when the next one appears. Completed
    // siblings keep theirs.
    for (const TodoItem &t : _items)
        if (t.seriesUgid && target.contains(t.todoUgid)) series.insert(*t.seriesUgid, target.value(t.todoUgid));
    for (TodoItem &t : _items) {
        std::optional<qint64> order;
        if (target.contains(t.todoUgid))
            order = target.value(t.todoUgid);
        else if (!t.isCompleted && t.seriesUgid && series.contains(*t.seriesUgid))
            order = series.value(*t.seriesUgid);
        if (order && *order != t.sortOrder) {
            t.sortOrder = *order;
            t.clientUpdatedAtMs = stamp;
            t.dirty = true;
        }
    }
    _invalidate();
}

// If the rules find no order before the first item, the list is renumbered and asked again.
// `activeIn` has to be called anew, because the renumbering changed the items.
qint64 TodoProvider::_prependOrder(qint64 stamp, const std::optional<QString> &list) {
    if (const auto order = TodoRules::prependOrder(activeIn(list))) return *order;
    _applyOrders(activeIn(list), stamp);
    return TodoRules::prependOrder(activeIn(list)).value_or(0);
}

// The same two attempts at the lower end, with the highest order that the wire accepts as the last
// resort.
qint64 TodoProvider::_appendOrder(qint64 stamp, const std::optional<QString> &list) {
    if (const auto order = TodoRules::appendOrder(activeIn(list))) return *order;
    _applyOrders(activeIn(list), stamp);
    return TodoRules::appendOrder(activeIn(list)).value_or(TodoItem::kMaxSortOrder);
}

namespace {
// A day text counts only when it names a real day; the wire would send
// anything else as none, so the local copy holds none as well.
std::optional<QString> validDay(const std::optional<QString> &day) {
    return day && days::parseLocalDate(*day) ? day : std::nullopt;
}
}  // namespace

std::optional<TodoItem> TodoProvider::add(const QString &title, bool atTop, const std::optional<QString> &dueDate,
                                          const std::optional<QString> &labelUgid,
                                          const std::optional<QString> &listUgid) {
    const QString clean = _cleanTitle(title);
    if (clean.isEmpty()) return std::nullopt;
    const qint64 stamp = _stamp();
    const auto list = _norm(listUgid);
    // Worked out before the new item joins `_items`. It may renumber the rest of the list, and
    // those items then carry the same stamp as the new one.
    const qint64 order = atTop ? _prependOrder(stamp, list) : _appendOrder(stamp, list);
    TodoItem t;
    t.todoUgid = newUgid();
    t.title = clean;
    t.dueDate = validDay(dueDate);
    t.sortOrder = order;
    t.clientUpdatedAtMs = stamp;
    t.listUgid = list;
    t.labelUgid = TodoItem::isValidId(labelUgid) ? labelUgid : std::nullopt;
    t.dirty = true;
    _items << t;
    _changed();
    return t;
}

// Sets all four fields: passing none for the due date or the notes clears them. Only a blank title
// is ignored and keeps the old one.
void TodoProvider::updateItem(const QString &todoUgid, const std::optional<QString> &dueDate,
                              const std::optional<QString> &notes, int priority, const QString &title) {
    const auto item = byId(todoUgid);
    if (!item) return;
    QString clean = _cleanTitle(title);
    if (clean.isEmpty()) clean = item->title;
    const auto cleanNotes = _cleanNotes(notes);
    const auto day = validDay(dueDate);
    const int p = std::clamp(priority, 0, 3);
    // Saving an unchanged form must not stamp the item, or it would be sent again and could win
    // over a newer edit from elsewhere.
    if (clean == item->title && cleanNotes == item->notes && day == item->dueDate && p == item->priority) return;
    TodoItem next = *item;
    next.title = clean;
    next.notes = cleanNotes;
    next.dueDate = day;
    next.priority = p;
    next.clientUpdatedAtMs = _stamp(item->clientUpdatedAtMs);
    next.dirty = true;
    _replace(next);
    _changed();
}

// Returns the item as it was before the change, ready for `undo`, or none if nothing changed. A
// text that is not a real day clears the date.
std::optional<TodoItem> TodoProvider::setDueDate(const QString &todoUgid, const std::optional<QString> &day) {
    const auto valid = validDay(day);
    const auto item = byId(todoUgid);
    if (!item || item->dueDate == valid) return std::nullopt;
    TodoItem next = *item;
    next.dueDate = valid;
    next.clientUpdatedAtMs = _stamp(item->clientUpdatedAtMs);
    next.dirty = true;
    _replace(next);
    _changed();
    return item;
}

void TodoProvider::setLabel(const QString &todoUgid, const std::optional<QString> &labelUgid) {
    const auto label = TodoItem::isValidId(labelUgid) ? labelUgid : std::nullopt;
    const auto item = byId(todoUgid);
    if (!item || item->labelUgid == label) return;
    TodoItem next = *item;
    next.labelUgid = label;
    next.clientUpdatedAtMs = _stamp(item->clientUpdatedAtMs);
    next.dirty = true;
    _replace(next);
    _changed();
}

void TodoProvider::moveTodo(const QString &todoUgid, const std::optional<QString> &listUgid) {
    const auto target = _norm(listUgid);
    const auto item = byId(todoUgid);
    if (!item || listOf(*item) == target) return;
    const qint64 stamp = _stamp(item->clientUpdatedAtMs);
    TodoItem next = *item;
    next.listUgid = target;
    next.clientUpdatedAtMs = stamp;
    next.dirty = true;
    // An open item goes to the end of its new list, as its old order was relative to other
    // neighbours. A completed one keeps its order.
    if (!item->isCompleted) next.sortOrder = _appendOrder(stamp, target);
    _replace(next);
    _changed();
}

std::optional<TodoItem> TodoProvider::setCompleted(const QString &todoUgid, bool done,
                                                   const std::optional<QString> &shownOn) {
    const auto item = byId(todoUgid);
    if (!item || item->isCompleted == done) return std::nullopt;
    const qint64 stamp = _stamp(item->clientUpdatedAtMs);
    TodoItem next;
    if (done) {
        next = TodoRules::complete(*item, _now(), shownOn, stamp);
    } else {
        // A reopened occurrence keeps its order because the open items of a series share one; any
        // other item goes to the end of its list.
        const qint64 order = item->seriesUgid ? item->sortOrder : _appendOrder(stamp, listOf(*item));
        next = TodoRules::reopen(*item, order, stamp);
    }
    _replace(next);
    _changed();
    return item;
}

std::optional<TodoItem> TodoProvider::skip(const QString &todoUgid) {
    const auto item = byId(todoUgid);
    // An item completed normally can still be turned into a skipped one; only one that is already
    // skipped is left alone.
    if (!item || (item->isCompleted && item->isSkipped)) return std::nullopt;
    _replace(TodoRules::skip(*item, _now(), _stamp(item->clientUpdatedAtMs)));
    _changed();
    return item;
}

std::optional<TodoItem> TodoProvider::deleteItem(const QString &todoUgid) {
    const auto item = byId(todoUgid);
    if (!item) return std::nullopt;
    _items.removeIf([&](const TodoItem &t) { return t.todoUgid == todoUgid; });
    // The item is gone locally at once, and this id is what remains to tell the server.
    _pendingDeletes.insert(todoUgid);
    _changed();
    return item;
}

// Both positions refer to `activeIn(list)`, and `to` is the place after the item was taken out.
// Moving index 0 to 2 in A, B, C, D leaves B, C, D and puts A before D: B, C, A, D.
void TodoProvider::reorder(int from, int to, const std::optional<QString> &listUgid) {
    const auto list = _norm(listUgid);
    const QList<TodoItem> shown = activeIn(list);
    const int count = int(shown.size());
    if (from < 0 || from >= count) return;
    to = std::clamp(to, 0, count - 1);
    if (to == from) return;
    QList<TodoItem> rest = shown;
    const TodoItem item = rest.takeAt(from);
    const qint64 stamp = _stamp(item.clientUpdatedAtMs);
    // With a free order between the neighbours only this item changes. The empty sequence with
    // `also` then passes the order on to open siblings of its series. Without a gap the whole list
    // is renumbered.
    if (const auto order = TodoRules::orderBetween(rest, to)) {
        TodoItem next = item;
        next.sortOrder = *order;
        next.clientUpdatedAtMs = stamp;
        next.dirty = true;
        _replace(next);
        QHash<QString, qint64> also;
        also.insert(item.todoUgid, *order);
        _applyOrders({}, stamp, also);
    } else {
        rest.insert(to, item);
        _applyOrders(rest, stamp);
    }
    _changed();
}

// Puts back the full earlier state, overwriting edits made since, and adds the item again if it
// was deleted. If the delete already went out, the id stays in `_sentDeletes` and the next pass
// holds the item back.
void TodoProvider::undo(const TodoItem &previous) {
    _pendingDeletes.remove(previous.todoUgid);
    const auto live = byId(previous.todoUgid);
    TodoItem restored = previous;
    // Must beat both copies: with 100 in `previous` and 150 in the live item, the result is at
    // least 151.
    restored.clientUpdatedAtMs =
        _stamp(std::max(previous.clientUpdatedAtMs, live ? live->clientUpdatedAtMs : qint64(0)));
    restored.dirty = true;
    if (live)
        _replace(restored);
    else
        _items << restored;
    _changed();
}

// Live copies are replaced by the given ones with one save and one signal for the batch. The ids
// in `previous` must differ, as each entry is appended.
void TodoProvider::restoreMany(const QList<TodoItem> &previous) {
    if (previous.isEmpty()) return;
    QSet<QString> ids;
    for (const TodoItem &t : previous) {
        ids.insert(t.todoUgid);
        _pendingDeletes.remove(t.todoUgid);
    }
    QList<TodoItem> restored;
    for (const TodoItem &t : previous) {
        const auto live = byId(t.todoUgid);
        TodoItem r = t;
        r.clientUpdatedAtMs = _stamp(std::max(t.clientUpdatedAtMs, live ? live->clientUpdatedAtMs : qint64(0)));
        r.dirty = true;
        restored << r;
    }
    QList<TodoItem> out;
    for (const TodoItem &t : _items)
        if (!ids.contains(t.todoUgid)) out << t;
    _items = out + restored;
    _changed();
}

int TodoProvider::clearAll(const QSet<QString> &ids) {
    QList<TodoItem> removed, kept;
    for (const TodoItem &t : _items) (ids.contains(t.todoUgid) ? removed : kept) << t;
    if (removed.isEmpty()) return 0;
    // Only the latest clear can be undone, since a new one replaces the buffer. It is not part of
    // the saved snapshot, so a restart or logout ends the chance to undo. A call that removes
    // nothing leaves it as it was.
    _clearBuffer = removed;
    _items = kept;
    for (const TodoItem &t : removed) _pendingDeletes.insert(t.todoUgid);
    _changed();
    return int(removed.size());
}

void TodoProvider::undoClearAll() {
    if (_clearBuffer.isEmpty()) return;
    const QList<TodoItem> buffered = _clearBuffer;
    _clearBuffer.clear();
    QSet<QString> ids;
    for (const TodoItem &t : buffered) ids.insert(t.todoUgid);
    QHash<QString, qint64> liveStamps;
    for (const TodoItem &t : _items)
        if (ids.contains(t.todoUgid)) liveStamps.insert(t.todoUgid, t.clientUpdatedAtMs);
    // Must be computed before the ids leave `_pendingDeletes`. With A and B pending and B already
    // sent, only A is unsent.
    const QSet<QString> unsent = _pendingDeletes - _sentDeletes;
    _pendingDeletes -= ids;
    QList<TodoItem> out;
    for (const TodoItem &t : _items)
        if (!ids.contains(t.todoUgid)) out << t;
    for (const TodoItem &t : buffered) {
        // The server was not told of this delete, so the item returns exactly as it was, old stamp
        // and dirty flag included. The others need a new stamp and have to be sent again.
        if (unsent.contains(t.todoUgid)) {
            out << t;
            continue;
        }
        TodoItem r = t;
        r.clientUpdatedAtMs = _stamp(std::max(t.clientUpdatedAtMs, liveStamps.value(t.todoUgid, 0)));
        r.dirty = true;
        out << r;
    }
    _items = out;
    _changed();
}

// Covers one list's archive and does not fill the undo buffer, unlike `clearAll`.
int TodoProvider::clearArchive(const std::optional<QString> &listUgid) {
    QSet<QString> ids;
    for (const TodoItem &t : archiveIn(listUgid)) ids.insert(t.todoUgid);
    if (ids.isEmpty()) return 0;
    _items.removeIf([&](const TodoItem &t) { return ids.contains(t.todoUgid); });
    _pendingDeletes += ids;
    _changed();
    return int(ids.size());
}

// ---- Repeats --------------------------------------------------------------

TodoRepeatResult TodoProvider::setRepeat(const QString &todoUgid, std::optional<TodoRepeatRule> rule,
                                         const std::optional<QString> &until, const TodoItem &opening, bool jalali) {
    const auto found = byId(todoUgid);
    if (!found || !found->dueDate || !days::parseLocalDate(*found->dueDate)) return {TodoRepeatOutcome::noDate};
    const TodoItem current = *found;
    const QString due = *current.dueDate;
    const std::optional<QString> series = current.seriesUgid;
    if (!rule && !series) return {TodoRepeatOutcome::unchanged};
    QStringList dates;
    if (rule && until) {
        dates = TodoRepeat::days(due, *rule, *until, jalali);
        // A calendar that cannot reach the day gives no series: no date.
        if (dates.isEmpty()) return {TodoRepeatOutcome::noDate};
    }
    if (rule && dates.size() < 2) return {TodoRepeatOutcome::tooFew};

    QSet<QString> dropSet;
    QSet<QString> doneDays;
    QList<TodoItem> openLater;
    if (series)
        for (const TodoItem &t : _items) {
            // Day texts in yyyy-mm-dd form sort by date, so plain text comparison finds the later
            // occurrences. An item without a date counts as empty text and is passed over.
            if (t.todoUgid == todoUgid || t.seriesUgid != series || t.dueDate.value_or(QString()) <= due) continue;
            if (t.isCompleted) {
                doneDays.insert(t.dueDate.value_or(QString()));
            } else {
                dropSet.insert(t.todoUgid);
                openLater << t;
            }
        }
    QStringList newDays;
    for (int i = 1; i < dates.size(); ++i)
        if (!doneDays.contains(dates[i])) newDays << dates[i];
    // Checks the net growth: 5 new days replacing 3 open ones count as 2. Nothing has been
    // modified up to here, so every early return leaves the data as it was.
    if (!_fits(int(newDays.size()) - int(dropSet.size()), current)) return {TodoRepeatOutcome::limit};

    QHash<QString, TodoItem> edited;
    if (series) {
        const QString end = rule ? TodoRepeat::addDays(due, -1) : due;
        for (const TodoItem &t : _items) {
            if (t.todoUgid == todoUgid || t.seriesUgid != series || t.dueDate.value_or(QString()) >= due) continue;
            if (t.seriesUntil == end) continue;
            TodoItem e = t;
            e.seriesUntil = end;
            e.clientUpdatedAtMs = _stamp(t.clientUpdatedAtMs);
            e.dirty = true;
            edited.insert(e.todoUgid, e);
        }
    }
    const QString seriesId = rule ? newUgid() : *series;
    const qint64 stamp = _stamp(current.clientUpdatedAtMs);
    TodoItem self = current;
    self.seriesUgid = seriesId;
    if (rule) self.seriesRule = todoRepeatRuleName(*rule);
    self.seriesUntil = rule ? until : std::optional<QString>(due);
    self.clientUpdatedAtMs = stamp;
    self.dirty = true;
    edited.insert(self.todoUgid, self);

    QHash<QString, TodoItem> oldByDay;
    for (const TodoItem &t : openLater)
        if (t.dueDate && !oldByDay.contains(*t.dueDate)) oldByDay.insert(*t.dueDate, t);
    QList<TodoItem> occurrences;
    if (rule) {
        const auto openingList = listOf(opening);
        for (const QString &day : newDays) {
            const auto old = oldByDay.constFind(day);
            const bool hasOld = old != oldByDay.constEnd();
            TodoItem o;
            o.todoUgid = TodoRepeat::occurrenceId(seriesId, day);
            o.dueDate = day;
            o.title = hasOld && old->title != opening.title ? old->title : current.title;
            const bool notesDiffer = hasOld && old->notes.value_or(QString()) != opening.notes.value_or(QString());
            o.notes = notesDiffer ? old->notes : current.notes;
            o.priority = hasOld && old->priority != opening.priority ? old->priority : current.priority;
            o.labelUgid = hasOld && old->labelUgid != opening.labelUgid ? old->labelUgid : current.labelUgid;
            // List and sort order are taken from the same source, because an order only has
            // meaning among the items of its own list.
            const bool otherList = hasOld && listOf(*old) != openingList;
            o.listUgid = otherList ? old->listUgid : current.listUgid;
            o.sortOrder = otherList ? old->sortOrder : current.sortOrder;
            o.seriesUgid = seriesId;
            o.seriesRule = todoRepeatRuleName(*rule);
            o.seriesUntil = until;
            o.clientUpdatedAtMs = stamp;
            o.dirty = true;
            occurrences << o;
        }
    }
    QSet<QString> newIds;
    for (const TodoItem &o : occurrences) newIds.insert(o.todoUgid);
    QList<TodoItem> out;
    for (const TodoItem &t : _items) {
        // Leaves out the replaced occurrences and any item whose id a new occurrence takes, so
        // that no id appears twice.
        if (dropSet.contains(t.todoUgid) || newIds.contains(t.todoUgid)) continue;
        out << edited.value(t.todoUgid, t);
    }
    out += occurrences;
    _items = out;
    // A new occurrence must not stay marked for deletion, or the next pass would ask the server to
    // remove it.
    _pendingDeletes -= newIds;
    _pendingDeletes += dropSet;
    _limitNoticeShown = false;
    _changed();
    return {TodoRepeatOutcome::done};
}

}  // namespace quillory
