// The focus controller's sync pass with the server, and the history the
// server is asked to change first.
#include <QCoro/QCoroFuture>
#include <algorithm>
#include <exception>
#include <limits>

#include "core/core.h"
#include "features/common/sync_errors.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_support.h"
#include "services/api.service.h"
#include "services/session_cleanup.service.h"
#include "services/user_stars.service.h"
#include "utils/async.h"

namespace quillory {

using focus_support::log;
using focus_support::signedIn;

// ---- Sync -----------------------------------------------------------------

QCoro::Task<SyncOutcome> FocusProvider::_syncOnce() {
    // The controller may go while the load is awaited; the load's own pass
    // starts without waiting.
    QPointer<FocusProvider> self = this;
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
    if (!self || !owner || !*owner || generation != _generation || _disposed) co_return SyncOutcome::skipped;
    if (!_isOnline()) co_return SyncOutcome::offline;

    const FocusSyncRequest batch = buildFocusSyncRequest(_cache, _pending, _labels);
    const qint64 t0 = _systemNowMs();
    std::optional<FocusSyncResponse> received;
    std::exception_ptr failure;
    try {
        received = co_await _api.sync(batch);
    } catch (...) {
        failure = std::current_exception();
    }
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
    if (generation != _generation || _disposed || ApiService::token().value_or(QString()) != token)
        co_return SyncOutcome::skipped;

    FocusMergeResult merged = mergeFocusSyncResponse(_cache, _pending, reply, batch);
    const FocusLabelCache labels = mergeFocusLabels(_labels, reply.labels, batch);

    // Undone deletes: the next upsert must be newer than the server's delete.
    QList<FocusTimer> timers = merged.cache.timers;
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
    const bool runLabelsChanged = runLabels(_cache.timers) != runLabels(merged.cache.timers);
    const bool labelsChanged = labels.labels != _labels.labels;
    const bool historyDue = reply.sessionsClearedBeforeMs && *reply.sessionsClearedBeforeMs > _historyClearedBefore;
    bool stateChanged =
        !(merged.cache.timers == _cache.timers && merged.sessions.size() == _pending.size() && !labelsChanged) ||
        historyDue;

    _cache = std::move(merged.cache);
    _pending = std::move(merged.sessions);
    _foldDelivered(batch, reply);
    if (historyDue) _applyHistoryCleared(*reply.sessionsClearedBeforeMs);
    if (_applyScopeClears(reply.sessionScopeClears)) stateChanged = true;
    if (runLabelsChanged) ++_labelsRevision;
    const bool labelStoreChanged = labelsChanged || labels.dirty != _labels.dirty || labels.deletes != _labels.deletes;
    if (labelStoreChanged) _setLabelCache(labels);

    const bool sentFocus = std::any_of(batch.sessions.begin(), batch.sessions.end(),
                                       [](const FocusSession &s) { return s.phase == FocusPhase::focus; });
    if (sentFocus) {
        ++_goalRefreshEpoch;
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
    if (labelStoreChanged) _persist(false, true);

    if (!_catchUp()) {
        _persist();
        if (stateChanged) {
            _updateTasksKey();
            Q_EMIT changed();
            _refreshSideEffects();
        }
    }
    _detachDoneTasks();
    co_return batch.more ? SyncOutcome::more : SyncOutcome::ok;
}

// Sessions the server took leave the queue; the statistics read before they
// went out lack them, so they are added there, or a cached week would lose
// them until its next read from the server.
void FocusProvider::_foldDelivered(const FocusSyncRequest &batch, const FocusSyncResponse &reply) {
    QSet<QString> still;
    for (const FocusSession &s : _pending) still.insert(s.sessionUgid);
    QList<FocusSession> taken;
    for (const FocusSession &s : batch.sessions)
        if (!still.contains(s.sessionUgid) && !reply.skipped.contains(s.sessionUgid)) taken << s;
    if (taken.isEmpty() || _statsCache.isEmpty()) return;
    QHash<QString, FocusLabel> labels;
    for (const FocusLabel &l : _labels.labels) labels.insert(l.labelUgid, l);
    QHash<QString, FocusTimer> timers;
    for (const FocusTimer &t : _cache.timers) timers.insert(t.timerUgid, t);
    const auto task = [this](const QString &id) { return this->task(id); };
    for (auto it = _statsCache.begin(); it != _statsCache.end(); ++it) {
        // The key is "from|to", or "from|to|label|timer" for a filtered read.
        const QStringList parts = it.key().split(QLatin1Char('|'));
        QList<FocusSession> matching;
        for (const FocusSession &s : taken) {
            if (parts.size() == 4) {
                const QString &label = parts[2], &timer = parts[3];
                if (!timer.isEmpty() && s.timerUgid != timer) continue;
                if (label == QLatin1String("none") ? s.labelUgid.has_value() : !label.isEmpty() && s.labelUgid != label)
                    continue;
            }
            matching << s;
        }
        if (matching.isEmpty()) continue;
        it.value() = it.value().withPending(matching, labels, task, timers);
        if (parts.size() == 2) {
            const QString from = parts[0], to = parts[1];
            const Json body = it.value().toJson();
            _queueSave([this, from, to, body] {
                try {
                    _repo.saveStats(from, to, body);
                } catch (const std::exception &e) {
                    focus_support::log(QStringLiteral("[Focus] persist failed: ") + QString::fromUtf8(e.what()));
                }
            });
        }
    }
}

void FocusProvider::_applyStars(const FocusSyncRequest &batch, const FocusSyncResponse &reply) {
    if (_disposed) return;
    if (reply.stars) {
        detach(UserStars::setServer(int(reply.stars->total)), this, "[Focus] stars");
        return;
    }
    if (reply.sessionsAccepted > 0 && std::any_of(batch.sessions.begin(), batch.sessions.end(), focusSessionEarnsStars))
        detach(refreshStarsTotal(), this, "[Focus] stars");
}

bool FocusProvider::_keepHeld(const QList<FocusSession> &kept) {
    if (kept.size() == _held.size()) return false;
    _held = kept;
    QSet<QString> still;
    for (const FocusSession &s : _held) still.insert(s.sessionUgid);
    for (auto it = _heldAt.begin(); it != _heldAt.end();)
        it = still.contains(it.key()) ? std::next(it) : _heldAt.erase(it);
    _armHeldTimer();
    return true;
}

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

void FocusProvider::_applyHistoryCleared(qint64 ms) {
    if (_historyClearedBefore >= ms) return;
    _historyClearedBefore = ms;
    ++_historyRevision;
    _pending = dropClearedFocusSessions(_pending, ms);
    const bool heldChanged = _keepHeld(dropClearedFocusSessions(_held, ms));
    _goalTimeRemoved();
    _todoTimeRemoved(true);
    _queueSave([this, ms] {
        _repo.saveHistoryClearedBefore(ms);
        _repo.clearStatsCaches();
    });
    _persist(heldChanged);
}

bool FocusProvider::_applyScopeClears(const std::optional<QList<FocusScopeClear>> &marks, bool own) {
    if (!marks) return false;
    // The first list after a start or logout only cleans the queues: the
    // figures derived so far already left those sessions out.
    if (_scopesPrimed) own = true;
    _scopesPrimed = true;
    QList<FocusScopeClear> fresh;
    for (const FocusScopeClear &m : *marks) {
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

void FocusProvider::_goalTimeRemoved() {
    _sentGoalSessions.clear();
    ++_goalRevision;
    ++_goalRefreshEpoch;
}

bool FocusProvider::_canAskServer() const {
    return _loaded && !_disposed && signedIn() && _isOnline();
}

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
    _applyHistoryCleared(std::max(mark, _historyClearedBefore + 1));
    Q_UNUSED(heldChanged);
    _persist(true);
    Q_EMIT changed();
    co_return true;
}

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
    for (auto it = _held.crbegin(); it != _held.crend(); ++it) candidates << *it;
    for (auto it = _pending.crbegin(); it != _pending.crend(); ++it) candidates << *it;
    candidates << server;
    QSet<QString> seen;
    QList<FocusSession> out;
    for (const FocusSession &s : candidates) {
        if (s.phase != FocusPhase::focus || s.localDate < fromDate || s.localDate > toDate) continue;
        if (timerUgid && s.timerUgid != *timerUgid) continue;
        if (label && (*label == QLatin1String("none") ? s.labelUgid.has_value() : s.labelUgid != label)) continue;
        if (seen.contains(s.sessionUgid)) continue;
        seen.insert(s.sessionUgid);
        out << s;
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const FocusSession &a, const FocusSession &b) { return a.startedAtMs > b.startedAtMs; });
    if (out.size() > std::max(1, maxCount)) out.resize(std::max(1, maxCount));
    FocusRangeSessions result{fromServer, out};
    co_return result;
}

void FocusProvider::setServerClock(qint64 offsetMs, qint64 serverTimeMs) {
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

}  // namespace quillory
