/*
 * Builds one sync batch from the local timer, label and session caches, sends it through an
 * injected transport, reads the reply and folds it back into those caches. The path runs from
 * buildFocusSyncRequest through FocusSyncApi::sync to mergeFocusSyncResponse and mergeFocusLabels.
 * Both merges need the very batch that was sent, because its stamps and id lists tell what the
 * server has seen from what changed while the request was under way. The builders, readers and
 * merges return new values and change none of their arguments, so the caller stores the results.
 * Replies that lack their essential parts raise FocusFormatError.
 */
#include "features/focus/focus.sync.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <algorithm>

#include "features/common/sync_errors.h"

namespace quillory {

using focus_json::member;
using focus_json::textOf;
using focus_json::utf8;

namespace {

// A number rounded; other values read as integer text; 0 otherwise.
qint64 _int(const Json &value) {
    if (const auto n = focus_json::roundedNumber(value)) return *n;
    // Text must be a whole integer once trimmed: " 42 " gives 42, while "12.5" or "abc" fails the
    // conversion and gives 0.
    bool ok = false;
    const qint64 parsed = textOf(value).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

// Unwraps the "data" member that replies carry and throws when it is absent. The result is a
// reference into the reply, so the reply has to outlive it; the callers hold theirs in a local
// variable.
const Json &dataOf(const Json &reply) {
    const Json *data = member(reply, "data");
    if (!data) throw FocusFormatError();
    return *data;
}

// The moment that decides whether a clear mark reaches a session: its end, or its start when no
// positive end is recorded. Both kinds of clear mark use it, so they agree on what counts as old.
qint64 sessionTime(const FocusSession &s) {
    return s.endedAtMs >= 1 ? s.endedAtMs : s.startedAtMs;
}

// Copies the items into a hash for lookup by id. If an id occurs twice, the later item replaces
// the earlier one.
template <class T, class IdOf>
QHash<QString, T> byId(const QList<T> &list, IdOf idOf) {
    QHash<QString, T> out;
    for (const T &item : list) out.insert(idOf(item), item);
    return out;
}

}  // namespace

// ---- The batch ------------------------------------------------------------

bool isFocusWireDate(const QString &text) {
    // Tests the shape, four, two and two digits, not whether the day exists in the calendar. The
    // pattern is static, so it is built once.
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return pattern.match(text).hasMatch();
}

// A session that fails this test is left out of the batch but stays in the pending queue, since
// the merge takes out only what was sent or what a clear mark reaches.
bool isSendableFocusSession(const FocusSession &s) {
    return FocusLimits::isId(s.sessionUgid) && FocusLimits::isId(s.timerUgid) && isFocusWireDate(s.localDate);
}

// Fills each list up to its cap and sets `more` when something sendable did not fit, so that
// another round is needed. Entries with ids that fail isId are skipped without setting `more`;
// otherwise they would keep it set in every round.
FocusSyncRequest buildFocusSyncRequest(const FocusCache &cache, const QList<FocusSession> &pending,
                                       const FocusLabelCache &labels) {
    FocusSyncRequest batch;
    // Timers that were due for sending but fell past the cap. Their sessions have to wait with
    // them.
    QSet<QString> heldBack;
    for (const FocusTimer &t : cache.timers) {
        // A timer marked both dirty and deleted goes out as a delete alone. The remaining timers
        // are taken in display order, so the cap favours those nearest the top.
        if (!cache.dirty.contains(t.timerUgid) || cache.deletes.contains(t.timerUgid) ||
            !FocusLimits::isId(t.timerUgid))
            continue;
        if (batch.upserts.size() < FocusSyncRequest::kMaxUpserts)
            batch.upserts << t;
        else
            heldBack.insert(t.timerUgid);
    }
    bool more = !heldBack.isEmpty();
    for (const QString &id : cache.deletes) {
        if (!FocusLimits::isId(id)) continue;
        if (batch.deletes.size() < FocusSyncRequest::kMaxDeletes)
            batch.deletes << id;
        else
            more = true;
    }
    for (const FocusSession &s : pending) {
        if (!isSendableFocusSession(s)) continue;
        // The server must know a timer before it gets its sessions.
        if (heldBack.contains(s.timerUgid)) {
            // Skipping must not end the loop: later sessions may belong to timers the server
            // already has or gets in this batch.
            more = true;
            continue;
        }
        if (batch.sessions.size() >= FocusSyncRequest::kMaxSessions) {
            // Stopping here is enough, because `more` is set and nothing after this session could
            // still be added.
            more = true;
            break;
        }
        batch.sessions << s;
    }
    // Counts the candidates past the cap as well, so the count itself shows whether any were left
    // over. With a cap of 2 and 3 changed labels, two are sent, the count ends at 3 and `more`
    // becomes true.
    int labelCandidates = 0;
    for (const FocusLabel &l : labels.labels) {
        if (!labels.dirty.contains(l.labelUgid) || labels.deletes.contains(l.labelUgid) ||
            !FocusLimits::isId(l.labelUgid))
            continue;
        if (++labelCandidates <= FocusSyncRequest::kMaxLabels) batch.labels << l;
    }
    int labelDeleteCandidates = 0;
    for (const QString &id : labels.deletes) {
        if (!FocusLimits::isId(id)) continue;
        if (++labelDeleteCandidates <= FocusSyncRequest::kMaxLabelDeletes) batch.labelDeletes << id;
    }
    batch.more = more || labelCandidates > FocusSyncRequest::kMaxLabels ||
                 labelDeleteCandidates > FocusSyncRequest::kMaxLabelDeletes;
    return batch;
}

// Writes the lists that have entries and leaves out the keys of empty ones, so an empty request
// becomes an empty object.
Json FocusSyncRequest::toBody() const {
    Json body = Json::object();
    auto ids = [](const QStringList &list) {
        Json out = Json::array();
        for (const QString &id : list) out.push_back(utf8(id));
        return out;
    };
    if (!upserts.isEmpty()) {
        Json list = Json::array();
        for (const FocusTimer &t : upserts) list.push_back(t.toJson());
        body["upserts"] = std::move(list);
    }
    if (!deletes.isEmpty()) body["deletes"] = ids(deletes);
    if (!sessions.isEmpty()) {
        Json list = Json::array();
        for (const FocusSession &s : sessions) list.push_back(s.toJson());
        body["sessions"] = std::move(list);
    }
    if (!labels.isEmpty()) {
        Json list = Json::array();
        for (const FocusLabel &l : labels) list.push_back(l.toJson());
        body["labels"] = std::move(list);
    }
    if (!labelDeletes.isEmpty()) body["label_deletes"] = ids(labelDeletes);
    return body;
}

// The change stamp each timer had when it was sent. The merge compares it with the present local
// stamp: sent at 100 and still 100 means the server saw the latest edit, while 150 means the user
// edited again meanwhile.
QHash<QString, qint64> FocusSyncRequest::sentStamps() const {
    QHash<QString, qint64> out;
    for (const FocusTimer &t : upserts) out.insert(t.timerUgid, t.clientUpdatedAtMs);
    return out;
}

QHash<QString, qint64> FocusSyncRequest::sentLabelStamps() const {
    QHash<QString, qint64> out;
    for (const FocusLabel &l : labels) out.insert(l.labelUgid, l.clientUpdatedAtMs);
    return out;
}

bool FocusSyncRequest::isEmpty() const {
    return upserts.isEmpty() && deletes.isEmpty() && sessions.isEmpty() && labels.isEmpty() && labelDeletes.isEmpty();
}

// ---- Readers --------------------------------------------------------------

std::optional<FocusStarsAward> FocusStarsAward::fromJson(const Json &value) {
    const Json *total = member(value, "total");
    if (!total || !total->is_number()) return std::nullopt;
    return FocusStarsAward{_int(*total)};
}

// Returns nothing for a mark that cannot be applied, so a list reader can skip it and keep the
// others. A label mark may come without an id, which stands for sessions with no label; a timer
// mark may not.
std::optional<FocusScopeClear> FocusScopeClear::fromJson(const Json &value) {
    const Json *scope = member(value, "scope");
    if (!scope || !scope->is_string()) return std::nullopt;
    const std::string kind = scope->get<std::string>();
    if (kind != "timer" && kind != "label") return std::nullopt;
    const Json *before = member(value, "cleared_before_ms");
    if (!before || !before->is_number()) return std::nullopt;
    const qint64 ms = *focus_json::roundedNumber(*before);
    // Both the raw number and its rounded value must be above zero: 0.4 rounds to 0 and is
    // refused.
    if (before->get<double>() <= 0 || ms <= 0) return std::nullopt;
    std::optional<QString> id;
    // A missing, null or empty id all become "no id", so the later checks have one case to handle.
    if (const Json *ugid = member(value, "scope_ugid"); ugid && !ugid->is_null()) {
        const QString text = textOf(*ugid);
        if (!text.isEmpty()) id = text;
    }
    if (kind == "timer" && !id) return std::nullopt;
    return FocusScopeClear{kind == "timer", id, ms};
}

// The limit is inclusive. With a mark at 1000, a session that ended at 1000 is covered, while one
// that started at 900 and ended at 1100 is not.
bool FocusScopeClear::covers(const FocusSession &session) const {
    if (sessionTime(session) > clearedBeforeMs) return false;
    if (isTimer) return session.timerUgid == scopeUgid;
    if (scopeUgid) return session.labelUgid == scopeUgid;
    return !session.labelUgid.has_value();
}

// Names the scope without its time, as in "timer:abc", or "label:" for unlabelled sessions. Two
// marks for the same scope with different times therefore share a key.
QString FocusScopeClear::key() const {
    return (isTimer ? QStringLiteral("timer:") : QStringLiteral("label:")) + scopeUgid.value_or(QString());
}

size_t qHash(const FocusScopeClear &mark, size_t seed) noexcept {
    // A missing id and an empty one give the same text here, so has_value is mixed in to tell them
    // apart.
    return qHashMulti(seed, mark.isTimer, mark.scopeUgid.value_or(QString()), mark.scopeUgid.has_value(),
                      mark.clearedBeforeMs);
}

// Strict about the parts the timer merge rests on: data that is no object, or `timers` or
// `skipped` present but not an array, throws. Most other fields are optional and stay unset when
// their type is wrong. Single bad items are passed over and do not spoil the reply.
FocusSyncResponse FocusSyncResponse::fromData(const Json &data) {
    if (!data.is_object()) throw FocusFormatError();
    FocusSyncResponse r;
    if (const Json *timers = member(data, "timers")) {
        if (!timers->is_array()) throw FocusFormatError();
        for (const Json &item : *timers) {
            if (!item.is_object()) continue;
            FocusTimer t = FocusTimer::fromJson(item);
            if (!t.timerUgid.isEmpty()) r.timers << t;
        }
    }
    if (const Json *skipped = member(data, "skipped")) {
        if (!skipped->is_array()) throw FocusFormatError();
        for (const Json &item : *skipped) {
            const Json *id = member(item, "timer_ugid");
            if (!id || id->is_null()) continue;
            const Json *reason = member(item, "reason");
            // An entry without a reason is still recorded, with an empty string. The merge acts on
            // the reason "limit" alone.
            r.skipped.insert(textOf(*id), reason && !reason->is_null() ? textOf(*reason) : QString());
        }
    }
    if (const Json *now = member(data, "server_now_ms")) r.serverNowMs = focus_json::roundedNumber(*now);
    // Stays unset unless an array arrives, because mergeFocusLabels treats the two cases
    // differently: no list leaves the label cache as it is, while an empty list removes every
    // label without unsent changes.
    if (const Json *labels = member(data, "labels"); labels && labels->is_array()) {
        QList<FocusLabel> list;
        for (const Json &item : *labels) {
            if (!item.is_object()) continue;
            FocusLabel l = FocusLabel::fromJson(item);
            if (!l.labelUgid.isEmpty()) list << l;
        }
        r.labels = list;
    }
    if (const Json *cleared = member(data, "sessions_cleared_before_ms"); cleared && cleared->is_number()) {
        const qint64 ms = *focus_json::roundedNumber(*cleared);
        if (ms >= 0) r.sessionsClearedBeforeMs = ms;
    }
    if (const Json *marks = member(data, "session_scope_clears"); marks && marks->is_array()) {
        QList<FocusScopeClear> list;
        for (const Json &item : *marks)
            if (const auto mark = FocusScopeClear::fromJson(item)) list << *mark;
        r.sessionScopeClears = list;
    }
    if (const Json *accepted = member(data, "sessions_accepted")) r.sessionsAccepted = _int(*accepted);
    if (const Json *limit = member(data, "limit_reached")) r.limitReached = limit->is_boolean() && limit->get<bool>();
    if (const Json *stars = member(data, "stars")) r.stars = FocusStarsAward::fromJson(*stars);
    return r;
}

// ---- The client -----------------------------------------------------------

FocusSyncApi::FocusSyncApi(Transport transport) : _transport(std::move(transport)) {}

// The lambda takes its arguments by value and moves them on, so the call does not depend on
// strings owned by the caller.
FocusSyncApi FocusSyncApi::silent() {
    return FocusSyncApi([](QString path, QString method, std::optional<Json> body) -> QCoro::Task<Json> {
        return silentApiCall(std::move(path), std::move(method), std::move(body));
    });
}

// Encodes keys and values so that separators inside them cannot split the query: a label "a&b"
// becomes label=a%26b. The encoded bytes are plain ASCII, so fromLatin1 loses nothing. The path
// must not already hold a query, as "?" is added whenever there are parameters.
QString FocusSyncApi::withQuery(const QString &path, const QList<std::pair<QString, QString>> &query) {
    QStringList parts;
    for (const auto &[key, value] : query)
        parts << QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
                     QString::fromLatin1(QUrl::toPercentEncoding(value));
    return parts.isEmpty() ? path : path + QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

// Takes the request by value, so the coroutine owns it while suspended. The caller needs its own
// copy for the merge afterwards.
QCoro::Task<FocusSyncResponse> FocusSyncApi::sync(FocusSyncRequest request) const {
    const Json reply = co_await _transport(QStringLiteral("/v1/timer/sync"), QStringLiteral("POST"), request.toBody());
    FocusSyncResponse response = FocusSyncResponse::fromData(dataOf(reply));
    co_return response;
}

QCoro::Task<Json> FocusSyncApi::stats(QString fromDate, QString toDate, std::optional<QString> label,
                                      std::optional<QString> timer) const {
    QList<std::pair<QString, QString>> query{{QStringLiteral("from"), fromDate}, {QStringLiteral("to"), toDate}};
    if (label) query.append({QStringLiteral("label"), *label});
    if (timer) query.append({QStringLiteral("timer"), *timer});
    const Json reply =
        co_await _transport(withQuery(QStringLiteral("/v1/timer/stats"), query), QStringLiteral("GET"), std::nullopt);
    const Json &data = dataOf(reply);
    if (!data.is_object()) throw FocusFormatError();
    // Copies the object out, because `data` refers into `reply`, which ends with this coroutine.
    Json out = data;
    co_return out;
}

QCoro::Task<QList<FocusSession>> FocusSyncApi::sessions(QString fromDate, QString toDate, int limit,
                                                        std::optional<QString> label,
                                                        std::optional<QString> timer) const {
    // The limit is forced into 1 to 500 before it is sent: 0 becomes 1 and 900 becomes 500.
    QList<std::pair<QString, QString>> query{{QStringLiteral("from"), fromDate},
                                             {QStringLiteral("to"), toDate},
                                             {QStringLiteral("limit"), QString::number(std::clamp(limit, 1, 500))}};
    if (label) query.append({QStringLiteral("label"), *label});
    if (timer) query.append({QStringLiteral("timer"), *timer});
    query.append({QStringLiteral("phase"), QStringLiteral("focus")});
    const Json reply = co_await _transport(withQuery(QStringLiteral("/v1/timer/sessions"), query),
                                           QStringLiteral("GET"), std::nullopt);
    const Json &data = dataOf(reply);
    if (!data.is_object()) throw FocusFormatError();
    QList<FocusSession> out;
    // A missing or non-array list gives an empty result and no error, unlike data that is not an
    // object.
    if (const Json *list = member(data, "sessions"); list && list->is_array())
        for (const Json &item : *list)
            if (item.is_object()) out << FocusSession::fromJson(item);
    co_return out;
}

QCoro::Task<QMap<QString, qint64>> FocusSyncApi::todoTotals() const {
    const Json reply =
        co_await _transport(QStringLiteral("/v1/timer/todo-totals"), QStringLiteral("GET"), std::nullopt);
    const Json *totals = member(dataOf(reply), "totals");
    if (!totals || !totals->is_array()) throw FocusFormatError();
    QMap<QString, qint64> out;
    for (const Json &item : *totals) {
        if (!item.is_object()) continue;
        const Json *id = member(item, "todo_ugid");
        if (!id || id->is_null()) continue;
        const QString todo = textOf(*id);
        if (todo.isEmpty()) continue;
        const Json *seconds = member(item, "focus_seconds");
        out.insert(todo, seconds ? _int(*seconds) : 0);
    }
    for (auto it = out.begin(); it != out.end();) it = it.value() < 1 ? out.erase(it) : std::next(it);
    co_return out;
}

// Here `data` is the number itself, not an object. A total of 0 is a valid answer; a value that
// cannot be read as a number throws, so the two are not confused.
QCoro::Task<qint64> FocusSyncApi::userStars() const {
    const Json reply =
        co_await _transport(QStringLiteral("/v1/gamification/user/stars"), QStringLiteral("GET"), std::nullopt);
    const auto total = focus_json::roundedNumber(dataOf(reply));
    if (!total) throw FocusFormatError();
    const qint64 value = *total;
    co_return value;
}

QCoro::Task<qint64> FocusSyncApi::deleteSessions(QStringList sessionUgids) const {
    Json ids = Json::array();
    for (const QString &id : sessionUgids) ids.push_back(utf8(id));
    Json body = Json::object();
    body["session_ugids"] = std::move(ids);
    const Json reply =
        co_await _transport(QStringLiteral("/v1/timer/sessions/delete"), QStringLiteral("POST"), std::move(body));
    const Json *deleted = member(dataOf(reply), "deleted");
    if (!deleted || !deleted->is_number()) throw FocusFormatError();
    const qint64 count = *focus_json::roundedNumber(*deleted);
    co_return count;
}

// Returns the server's clear mark in milliseconds. It is the kind of value
// dropClearedFocusSessions takes to remove the same sessions locally.
QCoro::Task<qint64> FocusSyncApi::clearSessions() const {
    const Json reply =
        co_await _transport(QStringLiteral("/v1/timer/sessions/clear"), QStringLiteral("POST"), Json::object());
    const Json *mark = member(dataOf(reply), "sessions_cleared_before_ms");
    if (!mark || !mark->is_number()) throw FocusFormatError();
    const qint64 ms = *focus_json::roundedNumber(*mark);
    co_return ms;
}

// The timer id wins when both are given. With neither, the label "none" is sent, which asks for
// sessions that carry no label. The reply must hold both a usable mark and a deleted count, or the
// call throws.
QCoro::Task<FocusSyncApi::ScopeCleared> FocusSyncApi::clearScope(std::optional<QString> timerUgid,
                                                                 std::optional<QString> labelUgid) const {
    Json body = Json::object();
    if (timerUgid)
        body["timer_ugid"] = utf8(*timerUgid);
    else
        body["label_ugid"] = utf8(labelUgid.value_or(QStringLiteral("none")));
    const Json reply =
        co_await _transport(QStringLiteral("/v1/timer/sessions/clear-scope"), QStringLiteral("POST"), std::move(body));
    const Json &data = dataOf(reply);
    const auto mark = FocusScopeClear::fromJson(data);
    const Json *deleted = member(data, "deleted");
    if (!mark || !deleted || !deleted->is_number()) throw FocusFormatError();
    ScopeCleared out{*focus_json::roundedNumber(*deleted), *mark};
    co_return out;
}

// ---- Merging --------------------------------------------------------------

FocusMergeResult mergeFocusSyncResponse(const FocusCache &cache, const QList<FocusSession> &pending,
                                        const FocusSyncResponse &reply, const FocusSyncRequest &batch) {
    // The server's list is the base, and local timers survive only where they hold changes it has
    // not taken in. `dirty` is rebuilt from nothing, so a timer that is not added again counts as
    // confirmed.
    const QHash<QString, qint64> sent = batch.sentStamps();
    const QHash<QString, FocusTimer> local = byId(cache.timers, [](const FocusTimer &t) { return t.timerUgid; });
    QList<FocusTimer> merged;
    FocusIdSet dirty;
    QSet<QString> returned;
    // Whether the local copy holds a change this reply has not seen.
    auto keepsLocal = [&](const FocusTimer &t) {
        // True when the timer was not in the batch, or was edited after it was built: sent with
        // stamp 100 and now at 150 keeps the local copy.
        const auto it = sent.constFind(t.timerUgid);
        return it == sent.constEnd() || *it != t.clientUpdatedAtMs;
    };
    for (const FocusTimer &server : reply.timers) {
        // A timer deleted here must not come back because the server still lists it, and a
        // repeated id counts once.
        if (cache.deletes.contains(server.timerUgid) || returned.contains(server.timerUgid)) continue;
        returned.insert(server.timerUgid);
        const auto it = local.constFind(server.timerUgid);
        if (it == local.constEnd() || !cache.dirty.contains(server.timerUgid) || !keepsLocal(*it)) {
            merged << server;
        } else {
            merged << *it;
            dirty.insert(server.timerUgid);
        }
    }
    bool limit = false;
    for (const FocusTimer &t : cache.timers) {
        // A timer the server no longer lists and that has no local change is dropped here, as
        // deleted elsewhere.
        if (returned.contains(t.timerUgid) || !cache.dirty.contains(t.timerUgid)) continue;
        if (keepsLocal(t)) {
            merged << t;
            dirty.insert(t.timerUgid);
        } else if (reply.skipped.value(t.timerUgid) == QLatin1String("limit")) {
            merged << t;
            dirty.insert(t.timerUgid);
            limit = true;
        }
        // Otherwise it was deleted on the server.
    }
    // A stable sort keeps the merge order for equal sortOrder values: timers from the reply come
    // before those that exist only here.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const FocusTimer &a, const FocusTimer &b) { return a.sortOrder < b.sortOrder; });
    // Deletes that were in the batch are done. Those past the cap, or made while the request was
    // under way, stay for the next round.
    FocusIdSet deletes;
    for (const QString &id : cache.deletes)
        if (!batch.deletes.contains(id)) deletes.insert(id);

    // Sessions leave the queue by id, so those recorded after the batch was built, held back or
    // past the cap remain pending.
    QSet<QString> sentSessions;
    for (const FocusSession &s : batch.sessions) sentSessions.insert(s.sessionUgid);
    QList<FocusSession> queue;
    for (const FocusSession &s : pending)
        if (!sentSessions.contains(s.sessionUgid)) queue << s;
    // Without a mark the value is 0, which drops nothing. The reply's scope marks are not applied
    // here; dropScopeClearedFocusSessions does that as a separate step.
    queue = dropClearedFocusSessions(queue, reply.sessionsClearedBeforeMs.value_or(0));
    return FocusMergeResult{FocusCache{merged, dirty, deletes}, queue, limit || reply.limitReached};
}

// Follows the timer merge with three differences: no list in the reply returns the cache
// untouched, pending deletes included; server labels with ids that fail isId are ignored; and the
// result is not sorted, so server order comes first and labels found only here follow.
FocusLabelCache mergeFocusLabels(const FocusLabelCache &cache, const std::optional<QList<FocusLabel>> &serverLabels,
                                 const FocusSyncRequest &batch) {
    if (!serverLabels) return cache;
    const QHash<QString, qint64> sent = batch.sentLabelStamps();
    const QHash<QString, FocusLabel> local = byId(cache.labels, [](const FocusLabel &l) { return l.labelUgid; });
    QList<FocusLabel> merged;
    FocusIdSet dirty;
    QSet<QString> returned;
    for (const FocusLabel &server : *serverLabels) {
        if (cache.deletes.contains(server.labelUgid) || !FocusLimits::isId(server.labelUgid) ||
            returned.contains(server.labelUgid))
            continue;
        returned.insert(server.labelUgid);
        const auto it = local.constFind(server.labelUgid);
        const auto stamp = sent.constFind(server.labelUgid);
        // The local label is kept if it is dirty and was either not sent or changed since. A label
        // sent at 100 and still at 100 gives way to the server's copy and is no longer dirty.
        const bool keep = it != local.constEnd() && cache.dirty.contains(server.labelUgid) &&
                          (stamp == sent.constEnd() || *stamp != it->clientUpdatedAtMs);
        if (keep) {
            merged << *it;
            dirty.insert(server.labelUgid);
        } else {
            merged << server;
        }
    }
    // Unlike a timer, a dirty label missing from the reply is kept and stays dirty even if it was
    // sent unchanged. Labels without local changes are dropped.
    for (const FocusLabel &l : cache.labels) {
        if (returned.contains(l.labelUgid) || !cache.dirty.contains(l.labelUgid)) continue;
        merged << l;
        dirty.insert(l.labelUgid);
    }
    FocusIdSet deletes;
    for (const QString &id : cache.deletes)
        if (!batch.labelDeletes.contains(id)) deletes.insert(id);
    // Entries pointing to a label that did not survive the merge are removed, so no timer refers
    // to a label that is gone.
    QSet<QString> kept;
    for (const FocusLabel &l : merged) kept.insert(l.labelUgid);
    QMap<QString, QString> timerLabels;
    for (auto it = cache.timerLabels.constBegin(); it != cache.timerLabels.constEnd(); ++it)
        if (kept.contains(it.value())) timerLabels.insert(it.key(), it.value());
    return FocusLabelCache{merged, dirty, deletes, timerLabels};
}

QList<FocusSession> dropClearedFocusSessions(const QList<FocusSession> &sessions, qint64 clearedBeforeMs) {
    // Zero or less means there is no mark, and the list comes back as it was.
    if (clearedBeforeMs <= 0) return sessions;
    const auto cleared = [&](const FocusSession &s) { return sessionTime(s) <= clearedBeforeMs; };
    // When nothing is cleared the same list is returned, which Qt shares without copying its
    // items. With a mark at 1000, a session at 1000 goes and one at 1001 stays.
    if (std::none_of(sessions.begin(), sessions.end(), cleared)) return sessions;
    QList<FocusSession> out;
    for (const FocusSession &s : sessions)
        if (!cleared(s)) out << s;
    return out;
}

QList<FocusSession> dropScopeClearedFocusSessions(const QList<FocusSession> &sessions,
                                                  const QList<FocusScopeClear> &marks) {
    if (marks.isEmpty()) return sessions;
    // One matching mark is enough to drop a session, so the order of the marks and any repeats
    // among them make no difference.
    const auto covered = [&](const FocusSession &s) {
        return std::any_of(marks.begin(), marks.end(), [&](const FocusScopeClear &m) { return m.covers(s); });
    };
    if (std::none_of(sessions.begin(), sessions.end(), covered)) return sessions;
    QList<FocusSession> out;
    for (const FocusSession &s : sessions)
        if (!covered(s)) out << s;
    return out;
}

}  // namespace quillory
