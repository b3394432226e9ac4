// The focus controller's sync pass with the server, and the history the
// server is asked to change first.
#include <QCoro/QCoroFuture>
#include <algorithm>
#include <exception>
#include <limits>

#include "core/core.h"
#include "features/common/sync_errors.h"
#include "features/common/sync_runner.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_provider_parts.h"
#include "features/focus/focus_support.h"
#include "features/rewards/user_stars.service.h"
#include "services/api.service.h"
#include "services/session_cleanup.service.h"
#include "utils/async.h"

namespace quillory {

using focus_support::log;
using focus_support::signedIn;

// ---- Sync -----------------------------------------------------------------

QCoro::Task<SyncOutcome> FocusSyncPart::_syncOnce() {
    // The controller may go while the load is awaited; the load's own pass
    // starts without waiting.
    QPointer<FocusProvider> self = &_p.face;
    // The wait ends before the checks below, because another task may dispose the store or take
    // the controller away meanwhile. A load that ended without setting loaded also gives up here.
    if (!_p.store.loaded) co_await _p.store.initialize();
    if (!self || _p.store.disposed || !_p.store.loaded) co_return SyncOutcome::skipped;
    // Generation and token are remembered before the first request goes out. They are compared
    // again after the awaits, so work begun for one session cannot write into the store of the
    // next.
    const int generation = _p.store.generation;
    const QString token = ApiService::token().value_or(QString());
    if (token.isEmpty()) co_return SyncOutcome::skipped;

    // Fails closed: without a known owner nothing of this store is uploaded.
    std::optional<bool> owner;
    try {
        owner = co_await _p.sessionCleanup.isLocalDataOwner();
    } catch (...) {
        log(QStringLiteral("[Focus] owner check failed: ") + errorText(std::current_exception()));
    }
    // The controller is tested first because the other conditions read through _p. The owner has
    // three outcomes: true goes on, while false and the empty value left by a throw both skip the
    // pass.
    if (!self || !owner || !*owner || generation != _p.store.generation || _p.store.disposed)
        co_return SyncOutcome::skipped;
    if (!_p.isOnline()) co_return SyncOutcome::offline;

    // The batch is a snapshot. The store may change while the request is out, so the same batch
    // goes into the merges below to tell what was sent from what changed since.
    const FocusSyncRequest batch = buildFocusSyncRequest(_p.store.cache, _p.store.pending, _p.labels.cache());
    const qint64 t0 = _p.ticking.systemNowMs();
    std::optional<FocusSyncResponse> received;
    std::exception_ptr failure;
    // The exception is stored rather than handled in the catch, so that the check for a vanished
    // controller comes before the failure is sorted.
    try {
        received = co_await _p.api.sync(batch);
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
        // Retriable errors leave the switch and end here. None of the failure paths reaches the
        // merge, so the queued sessions and dirty timers stay as they were for a later pass.
        co_return SyncOutcome::retriable;
    }
    const FocusSyncResponse &reply = *received;

    // The server is assumed to have read its clock halfway through the trip. Sent at 1000 and
    // answered at 1400 with a server time of 5200, the offset is 5200 - 1200 = 4000. On a trip
    // over the limit the old offset is kept, but the server time is still recorded.
    const qint64 t1 = _p.ticking.systemNowMs();
    // A slow trip says little about when the server read its clock.
    if (reply.serverNowMs)
        _p.ticking.setServerClock(t1 - t0 <= FocusProvider::kMaxOffsetTripMs ? *reply.serverNowMs - (t0 + t1) / 2
                                                                             : _p.ticking.serverOffsetMs(),
                                  *reply.serverNowMs);
    // The clock reading above is used even when the reply itself is dropped here. A new generation
    // or a changed token means the reply belongs to a session that has ended, so it must not be
    // merged.
    if (generation != _p.store.generation || _p.store.disposed || ApiService::token().value_or(QString()) != token)
        co_return SyncOutcome::skipped;

    // The merge takes the store as it is now, not as it was when the batch was built, so edits and
    // sessions added during the request take part in it.
    FocusMergeResult merged = mergeFocusSyncResponse(_p.store.cache, _p.store.pending, reply, batch);
    const FocusLabelCache labels = mergeFocusLabels(_p.labels.cache(), reply.labels, batch);

    // Undone deletes: the next upsert must be newer than the server's delete.
    QList<FocusTimer> timers = merged.cache.timers;
    // A timer sent as deleted but dirty again was brought back during the request. With a server
    // time of 5000, a stamp of 4800 or 5000 becomes 5001, while a stamp of 5200 is already later
    // and stays.
    for (const QString &id : batch.deletes) {
        if (!merged.cache.dirty.contains(id)) continue;
        for (FocusTimer &t : timers)
            if (t.timerUgid == id && t.clientUpdatedAtMs <= _p.ticking.serverTimeSeenMs())
                t = t.copyWith({.clientUpdatedAtMs = _p.ticking.serverTimeSeenMs() + 1});
    }
    merged.cache = merged.cache.copyWith(std::move(timers));

    // Builds a map from timer to run label, leaving out timers without one. Comparing two maps
    // shows a label that was set, changed or removed, and ignores a mere change in the order of
    // the timers.
    auto runLabels = [](const QList<FocusTimer> &list) {
        QMap<QString, QString> out;
        for (const FocusTimer &t : list)
            if (t.runLabelUgid) out.insert(t.timerUgid, *t.runLabelUgid);
        return out;
    };
    // This comparison and the ones below need the old store contents next to the merged ones, so
    // they have to come before the merged state is moved into the store.
    const bool runLabelsChanged = runLabels(_p.store.cache.timers) != runLabels(merged.cache.timers);
    const bool labelsChanged = labels.labels != _p.labels.cache().labels;
    // The comparison is strict, so a reply that repeats the mark already applied does not clear
    // the history again.
    const bool historyDue =
        reply.sessionsClearedBeforeMs && *reply.sessionsClearedBeforeMs > _p.history.clearedBefore();
    // True when the timers differ, the number of queued sessions differs, the labels differ or a
    // history clear is due. It decides below whether views are told.
    bool stateChanged = !(merged.cache.timers == _p.store.cache.timers &&
                          merged.sessions.size() == _p.store.pending.size() && !labelsChanged) ||
                        historyDue;

    // The merged lists must be installed before the clears are applied. Those filter store.pending
    // in place, and installing the lists afterwards would bring the cleared sessions back.
    _p.store.cache = std::move(merged.cache);
    _p.store.pending = std::move(merged.sessions);
    _p.stats.foldDelivered(batch, reply);
    if (historyDue) _p.history.applyCleared(*reply.sessionsClearedBeforeMs);
    if (_p.history.applyScopeClears(reply.sessionScopeClears)) stateChanged = true;
    if (runLabelsChanged) ++_p.store.revisions.labels;
    // Wider than labelsChanged: a label upload can settle just the dirty or deletes bookkeeping.
    // That has to be saved too, though the labels themselves look the same.
    const bool labelStoreChanged =
        labelsChanged || labels.dirty != _p.labels.cache().dirty || labels.deletes != _p.labels.cache().deletes;
    if (labelStoreChanged) _p.labels.set(labels);

    const bool sentFocus = std::any_of(batch.sessions.begin(), batch.sessions.end(),
                                       [](const FocusSession &s) { return s.phase == FocusPhase::focus; });
    // Breaks do not count here. A batch with a focus session counts as a change even if the merge
    // altered nothing else, because the goal figures now rest on sessions that have left for the
    // server.
    if (sentFocus) {
        ++_p.store.revisions.goalRefreshEpoch;
        _p.goals.noteSent(batch.sessions);
        stateChanged = true;
    }
    _applyStars(batch, reply);
    _p.todoTime.noteSent(batch.sessions);
    if (merged.limitReached) _p.timers.showLimitToast();
    _p.ticking.setNow(_p.ticking.systemNowMs());
    if (labelStoreChanged) _p.store.persist(false, true);

    // A catch-up that commits does its own writing and side effects, so the plain save and the
    // signal are needed just when it did not commit. The save happens even without a visible
    // change, since the merge may have altered sync bookkeeping.
    if (!_p.ticking.catchUp()) {
        _p.store.persist();
        if (stateChanged) {
            _p.tasks.updateKey();
            Q_EMIT _p.face.changed();
            _p.store.refreshSideEffects();
        }
    }
    _p.tasks.detachDone();
    co_return batch.more ? SyncOutcome::more : SyncOutcome::ok;
}

// A total in the reply is taken as it stands. Without one, the total is read again if the server
// accepted at least one session and the batch held one that earns stars; which sessions were
// accepted is not looked at.
void FocusSyncPart::_applyStars(const FocusSyncRequest &batch, const FocusSyncResponse &reply) {
    if (_p.store.disposed) return;
    if (reply.stars) {
        detach(UserStars::setServer(int(reply.stars->total)), &_p.face, "[Focus] stars");
        return;
    }
    if (reply.sessionsAccepted > 0 && std::any_of(batch.sessions.begin(), batch.sessions.end(), focusSessionEarnsStars))
        detach(_p.goals.refreshStarsTotal(), &_p.face, "[Focus] stars");
}

void FocusHistory::applyCleared(qint64 ms) {
    // The mark only moves forward between resets: with 500 stored, a mark of 500 or 300 changes
    // nothing and a mark of 800 is applied.
    if (_clearedBefore >= ms) return;
    _clearedBefore = ms;
    // A range request that is out compares this counter when its answer arrives, and drops an
    // answer that may still hold cleared sessions.
    ++_p.store.revisions.history;
    _p.store.pending = dropClearedFocusSessions(_p.store.pending, ms);
    const bool heldChanged = _p.store.keepHeld(dropClearedFocusSessions(_p.store.held, ms));
    _p.goals.timeRemoved();
    _p.todoTime.timeRemoved(true);
    FocusRepository &repo = _p.repo;
    // The new mark and the wipe of the stored statistics share one queued step, so no other queued
    // save can run between them.
    _p.store.queueSave([&repo, ms] {
        repo.saveHistoryClearedBefore(ms);
        repo.clearStatsCaches();
    });
    _p.store.persist(heldChanged);
}

// Returns whether something changed that views should learn of. With own set, the derived figures
// are recomputed as well as the queues cleaned; once a first list has been seen, later lists are
// treated the same way.
bool FocusHistory::applyScopeClears(const std::optional<QList<FocusScopeClear>> &marks, bool own) {
    if (!marks) return false;
    // The first list after a start or logout only cleans the queues: the
    // figures derived so far already left those sessions out.
    if (_scopesPrimed) own = true;
    // An empty list primes too. An absent list returned above and leaves the next one to count as
    // the first.
    _scopesPrimed = true;
    QList<FocusScopeClear> fresh;
    for (const FocusScopeClear &m : *marks) {
        // Marks are kept per scope key and only rise. With 800 stored, 800 is skipped and 900 is
        // taken. Storing inside the loop also covers repeats in one list: after 900, an 850 for
        // the same key is skipped.
        if (m.clearedBeforeMs <= _scopeMarks.value(m.key(), 0)) continue;
        _scopeMarks.insert(m.key(), m.clearedBeforeMs);
        fresh << m;
    }
    if (fresh.isEmpty()) return false;
    const qsizetype before = _p.store.pending.size();
    _p.store.pending = dropScopeClearedFocusSessions(_p.store.pending, fresh);
    const bool heldChanged = _p.store.keepHeld(dropScopeClearedFocusSessions(_p.store.held, fresh));
    // The filter can only drop sessions, so comparing sizes is enough to see whether the pending
    // list changed.
    const bool listsChanged = heldChanged || _p.store.pending.size() != before;
    if (listsChanged) _p.store.persist(heldChanged);
    if (!own) return listsChanged;
    _p.todoTime.dropScopeCleared(fresh);
    ++_p.store.revisions.removal;
    _p.goals.timeRemoved();
    _p.todoTime.timeRemoved();
    FocusRepository &repo = _p.repo;
    _p.store.queueSave([&repo] { repo.clearStatsCaches(); });
    // True even if no local session was dropped: the clear may have hit sessions that only the
    // server holds, and the totals, goal and statistics built on them are out of date.
    return true;
}

// The conditions shared by the requests that delete history. Callers await initialize() first,
// because loaded is one of them.
bool FocusHistory::_canAskServer() const {
    return _p.store.loaded && !_p.store.disposed && signedIn() && _p.isOnline();
}

// The server deletes first and the local copy follows. A failed request returns false with the
// local lists untouched, so the session does not vanish here while the server keeps it.
QCoro::Task<bool> FocusHistory::deleteSession(QString sessionUgid) {
    QPointer<FocusProvider> self = &_p.face;
    co_await _p.store.initialize();
    if (!self || !_canAskServer() || !FocusLimits::isId(sessionUgid)) co_return false;
    const int generation = _p.store.generation;
    QStringList ids;
    ids << sessionUgid;
    try {
        co_await _p.api.deleteSessions(ids);
    } catch (...) {
        log(QStringLiteral("[Focus] session delete failed: ") + errorText(std::current_exception()));
        co_return false;
    }
    // False at this point means the result was not applied to this store; the server has already
    // carried out the delete.
    if (!self || generation != _p.store.generation || _p.store.disposed) co_return false;
    QSet<QString> gone;
    gone.insert(sessionUgid);
    // The session may still be queued locally, so it leaves both lists; otherwise a later pass
    // could upload it again.
    const bool heldChanged = _p.store.removeSessions(gone);
    // Makes a range request that is still out discard its answer, which may have been read before
    // the delete.
    ++_p.store.revisions.removal;
    _p.goals.timeRemoved();
    _p.todoTime.dropSent(sessionUgid);
    _p.todoTime.timeRemoved();
    _p.store.persist(heldChanged);
    Q_EMIT _p.face.changed();
    co_return true;
}

QCoro::Task<bool> FocusHistory::clear() {
    QPointer<FocusProvider> self = &_p.face;
    co_await _p.store.initialize();
    if (!self || !_canAskServer()) co_return false;
    const int generation = _p.store.generation;
    // The ids are collected before the request, so the later removal hits exactly the sessions
    // that existed when the clear was asked for.
    QSet<QString> known;
    for (const auto *list : {&_p.store.pending, &_p.store.held})
        for (const FocusSession &s : *list) known.insert(s.sessionUgid);
    qint64 mark = 0;
    try {
        mark = co_await _p.api.clearSessions();
    } catch (...) {
        log(QStringLiteral("[Focus] clear history failed: ") + errorText(std::current_exception()));
        co_return false;
    }
    if (!self || generation != _p.store.generation || _p.store.disposed) co_return false;
    // Sessions finished while the request was out stay.
    const bool heldChanged = _p.store.removeSessions(known);
    // applyCleared ignores a mark that is not newer, so the mark is raised past the stored one.
    // With 700 stored, a reply of 700 becomes 701 and one of 900 stays 900. That way the goal,
    // totals and statistics are refreshed in either case.
    applyCleared(std::max(mark, _clearedBefore + 1));
    Q_UNUSED(heldChanged);
    _p.store.persist(true);
    Q_EMIT _p.face.changed();
    co_return true;
}

QCoro::Task<std::optional<qint64>> FocusHistory::clearScope(std::optional<QString> labelUgid,
                                                            std::optional<QString> timerUgid, bool unlabelled) {
    QPointer<FocusProvider> self = &_p.face;
    co_await _p.store.initialize();
    if (!self || !_canAskServer()) co_return std::nullopt;
    // A timer scope or the unlabelled scope overrides a label. With unlabelled set and no timer,
    // both ids are empty, and that pair stands for the sessions without a label.
    if (timerUgid || unlabelled) labelUgid.reset();
    // The scope as a mark that covers every session up to now.
    const FocusScopeClear scope{timerUgid.has_value(), timerUgid ? timerUgid : labelUgid,
                                std::numeric_limits<qint64>::max()};
    const int generation = _p.store.generation;
    // As in clear(), the affected ids are fixed before the request, here limited to the sessions
    // the scope covers.
    QSet<QString> known;
    for (const auto *list : {&_p.store.pending, &_p.store.held})
        for (const FocusSession &s : *list)
            if (scope.covers(s)) known.insert(s.sessionUgid);
    std::optional<FocusSyncApi::ScopeCleared> answer;
    try {
        answer = co_await _p.api.clearScope(timerUgid, labelUgid);
    } catch (...) {
        log(QStringLiteral("[Focus] clear scope failed: ") + errorText(std::current_exception()));
        co_return std::nullopt;
    }
    if (!self || generation != _p.store.generation || _p.store.disposed) co_return std::nullopt;
    // Held sessions can go in two places below, through the known ids and through the mark.
    // Comparing the size from before both tells the final persist whether the held list needs
    // saving.
    const qsizetype heldBefore = _p.store.held.size();
    _p.store.removeSessions(known);
    QList<FocusScopeClear> marks;
    marks << answer->mark;
    // False means the mark was not newer than the one stored for this scope, for example because a
    // sync pass brought it while the request was out. The follow-up work is then done here, since
    // known sessions may still have been removed just above.
    if (!applyScopeClears(marks, true)) {
        ++_p.store.revisions.removal;
        _p.goals.timeRemoved();
        _p.todoTime.timeRemoved();
        FocusRepository &repo = _p.repo;
        _p.store.queueGuardedSave([&repo] { repo.clearStatsCaches(); });
    }
    _p.store.persist(_p.store.held.size() != heldBefore);
    Q_EMIT _p.face.changed();
    const qint64 deleted = answer->deleted;
    co_return deleted;
}

QCoro::Task<FocusRangeSessions> FocusHistory::rangeSessions(QString fromDate, QString toDate,
                                                            std::optional<QString> labelUgid,
                                                            std::optional<QString> timerUgid, bool unlabelled,
                                                            int maxCount) {
    // The text "none" stands for sessions without a label, both in the request and in the local
    // filter below. It takes precedence over a label id passed along with it.
    const std::optional<QString> label = unlabelled ? std::optional<QString>(QStringLiteral("none")) : labelUgid;
    QPointer<FocusProvider> self = &_p.face;
    co_await _p.store.initialize();
    if (!self || _p.store.disposed) co_return FocusRangeSessions{};
    const int generation = _p.store.generation;
    QList<FocusSession> server;
    bool fromServer = false;
    if (signedIn() && _p.isOnline()) {
        // Queued sessions reach the server first.
        co_await _p.sync.trigger();
        if (!self || _p.store.disposed) co_return FocusRangeSessions{};
        // Read after the pass above, so clears which that pass applied do not spoil the answer. If
        // either counter moves during the request, the answer may contain removed sessions and is
        // dropped; the result then has local sessions only and fromServer false.
        const int history = _p.store.revisions.history, removal = _p.store.revisions.removal;
        try {
            QList<FocusSession> answer = co_await _p.api.sessions(fromDate, toDate, maxCount, label, timerUgid);
            if (self && history == _p.store.revisions.history && removal == _p.store.revisions.removal) {
                server = std::move(answer);
                fromServer = true;
            }
        } catch (...) {
            log(QStringLiteral("[Focus] range sessions failed: ") + errorText(std::current_exception()));
        }
        if (!self) co_return FocusRangeSessions{};
    }
    if (generation != _p.store.generation) co_return FocusRangeSessions{};

    // Local lists come before the server's, and the first copy of an id wins below. A session both
    // queued here and known to the server is therefore shown once, in its local form. The local
    // lists are walked backwards so that later entries come first when start times tie.
    QList<FocusSession> candidates;
    for (auto it = _p.store.held.crbegin(); it != _p.store.held.crend(); ++it) candidates << *it;
    for (auto it = _p.store.pending.crbegin(); it != _p.store.pending.crend(); ++it) candidates << *it;
    candidates << server;
    QSet<QString> seen;
    QList<FocusSession> out;
    for (const FocusSession &s : candidates) {
        // Both ends of the range are included. Dates are compared as text, which gives calendar
        // order only for a zero-padded year-month-day form. Local sessions need these filters
        // because the lists hold every phase, date and label.
        if (s.phase != FocusPhase::focus || s.localDate < fromDate || s.localDate > toDate) continue;
        if (timerUgid && s.timerUgid != *timerUgid) continue;
        if (label && (*label == QLatin1String("none") ? s.labelUgid.has_value() : s.labelUgid != label)) continue;
        if (seen.contains(s.sessionUgid)) continue;
        seen.insert(s.sessionUgid);
        out << s;
    }
    // Newest first. The sort is stable, so sessions with the same start keep the candidate order:
    // held, then pending, then server.
    std::stable_sort(out.begin(), out.end(),
                     [](const FocusSession &a, const FocusSession &b) { return a.startedAtMs > b.startedAtMs; });
    // Cut after merging, since local sessions can push the list over the limit: 50 from the server
    // and 3 local ones with a limit of 50 leave the newest 50. A limit of zero or less still
    // allows one session.
    if (out.size() > std::max(1, maxCount)) out.resize(std::max(1, maxCount));
    FocusRangeSessions result{fromServer, out};
    co_return result;
}

// The history counter is raised rather than zeroed, so a range request begun before the reset sees
// a difference and drops its answer. Clearing the primed flag makes the next list of scope marks
// count as a first one.
void FocusHistory::reset() {
    _clearedBefore = 0;
    ++_p.store.revisions.history;
    _scopeMarks.clear();
    _scopesPrimed = false;
}

// ---- The pass runner --------------------------------------------------------

FocusSyncPart::FocusSyncPart(FocusParts &parts)
    : _p(parts), _runner(std::make_unique<SyncRunner>([this] { return _syncOnce(); }, parts.clock)) {}

// Defined here because the header only declares SyncRunner, and destroying the unique_ptr needs
// the complete type.
FocusSyncPart::~FocusSyncPart() = default;

void FocusSyncPart::schedule() {
    _runner->schedule();
}

QFuture<void> FocusSyncPart::trigger(bool force) {
    return _runner->trigger(force);
}

bool FocusSyncPart::passRunning() const {
    return _runner->isRunning();
}

bool FocusSyncPart::passDue() const {
    return _runner->hasDebounceTimer();
}

void FocusSyncPart::reset() {
    _runner->reset();
}

void FocusSyncPart::dispose() {
    _runner->dispose();
}

QCoro::Task<void> FocusSyncPart::syncNow(bool force) {
    QPointer<FocusProvider> self = &_p.face;
    // Waits for the load, then checks again: the controller or the store may have gone during the
    // wait, and _runner with them.
    co_await _p.store.initialize();
    if (!self || _p.store.disposed) co_return;
    co_await _runner->trigger(force);
}

void FocusSyncPart::onOnline() {
    // Before the load there is nothing to send, and the load starts a pass of its own. The future
    // of the forced pass below is dropped, so the caller does not wait for it.
    if (_p.store.disposed || !_p.store.loaded) return;
    _runner->trigger(true);
}

}  // namespace quillory
