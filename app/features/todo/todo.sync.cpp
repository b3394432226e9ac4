#include "features/todo/todo.sync.h"

#include <algorithm>

#include "features/common/sync_errors.h"
#include "services/api.service.h"
#include "utils/async.h"

namespace quillory {

using todo_json::member;

// ---- Failures -------------------------------------------------------------

QString TodoSyncException::toString() const {
    static const char *const names[] = {"offline", "retriable", "rejected", "aborted"};
    return QStringLiteral("%1: %2").arg(QLatin1String(names[int(_failure)]), _message);
}

// Rethrows the pointer to sort the error by type. An error that is already classified passes
// through unchanged, so the failures thrown by fromEnvelope() keep their kind when pull() and
// push() catch them. A null pointer falls through to the last line.
TodoSyncException TodoSyncException::classify(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const TodoSyncException &e) {
        return e;
    } catch (const ApiException &e) {
        // No status means no HTTP answer came. With one, 404 gives rejected, while 500 gives
        // retriable.
        if (!e.status())
            return TodoSyncException(e.message() == QLatin1String(api_messages::kNoInternet)
                                         ? TodoSyncFailure::offline
                                         : TodoSyncFailure::retriable,
                                     e.message());
        if (*e.status() >= 400 && *e.status() <= 499) return TodoSyncException(TodoSyncFailure::rejected, e.message());
        return TodoSyncException(TodoSyncFailure::retriable, e.message());
    } catch (...) {
        return TodoSyncException(TodoSyncFailure::retriable, errorText(std::current_exception()));
    }
    return TodoSyncException(TodoSyncFailure::retriable, QStringLiteral("unknown error"));
}

// ---- Replies --------------------------------------------------------------

TodoServerReply TodoServerReply::fromEnvelope(const Json &reply) {
    const Json *data = member(reply, "data");
    if (!data || !data->is_object()) throw TodoSyncException(TodoSyncFailure::retriable, QStringLiteral("no data"));
    TodoServerReply r;
    // Without its list of todos a reply says nothing of them; taken as an
    // empty set it would drop every clean item.
    const Json *todos = member(*data, "todos");
    if (!todos || !todos->is_array()) throw TodoSyncException(TodoSyncFailure::retriable, QStringLiteral("no data"));
    for (const Json &row : *todos) {
        if (!row.is_object()) continue;
        TodoItem t = TodoItem::fromJson(row);
        if (t.todoUgid.isEmpty()) continue;
        // A row from the server is not a local edit. Left dirty, it would survive the next merge
        // as if it were unsent.
        t.dirty = false;
        r.todos << t;
    }
    // Missing or null means nothing was skipped. Another type throws, because a refused edit would
    // otherwise be taken for an accepted one.
    if (const Json *skipped = member(*data, "skipped"); skipped && !skipped->is_null()) {
        if (!skipped->is_array())
            throw TodoSyncException(TodoSyncFailure::retriable, QStringLiteral("skipped is not a list"));
        for (const Json &s : *skipped) {
            if (!s.is_object()) continue;
            const QString reason = todo_json::textOf(member(s, "reason")).value_or(QString());
            if (const Json *id = member(s, "todo_ugid"); id && !id->is_null())
                r.skipped.insert(*todo_json::textOf(id), reason);
            else if (const Json *lid = member(s, "list_ugid"); lid && !lid->is_null())
                r.skippedLists.insert(*todo_json::textOf(lid), reason);
        }
    }
    // A missing list leaves r.lists unset, and mergeTodoListReply() then keeps the local lists. An
    // empty array is different: it sets an empty list, and the merge drops the clean local ones.
    if (const Json *lists = member(*data, "lists"); lists && lists->is_array()) {
        QList<TodoList> out;
        for (const Json &row : *lists) {
            if (!row.is_object()) continue;
            TodoList l = TodoList::fromJson(row);
            l.dirty = false;
            if (l.listUgid.value_or(QString()).isEmpty()) continue;
            out << l;
        }
        r.lists = out;
    }
    if (const Json *now = member(*data, "server_now_ms"); now && now->is_number()) {
        const auto ms = todo_json::intOf(now);
        // Zero or a negative time counts as no time, so the merge does not move stamps by it.
        if (ms && *ms > 0) r.serverNowMs = ms;
    }
    if (const Json *limit = member(*data, "limit_reached")) r.limitReached = limit->is_boolean() && limit->get<bool>();
    return r;
}

// ---- Requests -------------------------------------------------------------

Json TodoBatch::toBody() const {
    Json body = Json::object();
    body["upserts"] = Json::array();
    for (const Json &row : upserts) body["upserts"].push_back(row);
    body["deletes"] = Json::array();
    for (const QString &id : deletes) body["deletes"].push_back(id.toStdString());
    if (!lists.isEmpty()) {
        body["lists"] = Json::array();
        for (const Json &row : lists) body["lists"].push_back(row);
    }
    if (!listDeletes.isEmpty()) {
        body["list_deletes"] = Json::array();
        for (const QString &id : listDeletes) body["list_deletes"].push_back(id.toStdString());
    }
    return body;
}

TodoSyncClient::Transport TodoSyncClient::apiTransport() {
    return [](QString path, QString method, std::optional<Json> body) -> QCoro::Task<Json> {
        ApiRequestOptions options;
        options.method = method;
        if (method.compare(QLatin1String("GET"), Qt::CaseInsensitive) != 0)
            options.body = body ? *body : Json::object();
        options.silent = true;
        // The merge is written in the step that takes the reply: a worker's
        // decode would leave a gap in which a kill loses it.
        options.decodeInStep = true;
        return ApiService::get(std::move(path), std::move(options));
    };
}

TodoSyncClient::TodoSyncClient(Transport transport) : _transport(std::move(transport)) {}

// Upserts are cut by count and by size, the other kinds by count alone. Batch i takes piece i of
// upserts, deletes and lists, and list deletes follow in batches of their own. With 1200 small
// upserts, 600 deletes and 150 list deletes, the upserts give 500, 500 and 200, the deletes 500
// and 100, the list deletes 100 and 50: three mixed batches, then two more.
QList<TodoBatch> TodoSyncClient::planBatches(const QList<Json> &upserts, const QStringList &deletes,
                                             const QStringList &listDeletes, const QList<Json> &lists) {
    QList<QList<Json>> chunks;
    qint64 chunkBytes = 0;
    for (const Json &row : upserts) {
        // Measured in bytes of the encoded row, plus one for the comma between rows.
        const qint64 size = qint64(row.dump(-1, ' ', false, Json::error_handler_t::replace).size()) + 1;
        // A new chunk starts only if the current one has a row, so a single row above the byte
        // limit still goes out, alone in its chunk.
        if (!chunks.isEmpty() && !chunks.last().isEmpty() &&
            (chunks.last().size() >= kMaxUpserts || chunkBytes + size > kMaxUpsertBytes)) {
            chunks.append(QList<Json>());
            chunkBytes = 0;
        }
        if (chunks.isEmpty()) chunks.append(QList<Json>());
        chunks.last() << row;
        chunkBytes += size;
    }
    auto pieces = [](const auto &all, int n) {
        QList<std::decay_t<decltype(all)>> out;
        for (qsizetype i = 0; i < all.size(); i += n) out << all.mid(i, n);
        return out;
    };
    const auto deletePieces = pieces(deletes, kMaxDeletes);
    const auto listPieces = pieces(lists, kMaxLists);
    const auto listDeletePieces = pieces(listDeletes, kMaxListDeletes);
    const qsizetype n = std::max({chunks.size(), deletePieces.size(), listPieces.size()});
    QList<TodoBatch> out;
    for (qsizetype i = 0; i < n; ++i) {
        TodoBatch b;
        if (i < chunks.size()) b.upserts = chunks[i];
        if (i < deletePieces.size()) b.deletes = deletePieces[i];
        if (i < listPieces.size()) b.lists = listPieces[i];
        out << b;
    }
    // Placed last, so that the upserts of this push have gone out before a list is deleted.
    for (const QStringList &piece : listDeletePieces) {
        TodoBatch b;
        b.listDeletes = piece;
        out << b;
    }
    // With nothing to send there is still one empty batch, which makes push() perform a request
    // and bring back the server's state.
    if (out.isEmpty()) out << TodoBatch{};
    return out;
}

QCoro::Task<TodoServerReply> TodoSyncClient::pull() const {
    // The copy lives in the coroutine's frame, so the code after the wait does not depend on the
    // client still existing.
    const Transport transport = _transport;
    TodoServerReply reply;
    try {
        const Json raw = co_await transport(QStringLiteral("/v1/todo"), QStringLiteral("GET"), std::nullopt);
        reply = TodoServerReply::fromEnvelope(raw);
    } catch (...) {
        throw TodoSyncException::classify(std::current_exception());
    }
    co_return reply;
}

QCoro::Task<TodoServerReply> TodoSyncClient::push(QList<Json> upserts, QStringList deletes, QStringList listDeletes,
                                                  QList<Json> lists, std::function<bool(const QString &)> stillDeleted,
                                                  std::function<bool()> stillValid) const {
    const Transport transport = _transport;
    const QList<TodoBatch> batches = planBatches(upserts, deletes, listDeletes, lists);
    TodoServerReply combined;
    bool sent = false;
    // One request at a time, each waiting for the reply before it. A failure ends the push,
    // although the batches before it have already been sent.
    for (TodoBatch batch : batches) {
        if (!stillValid()) throw TodoSyncException(TodoSyncFailure::aborted, QStringLiteral("session changed"));
        QStringList kept;
        // A delete may be taken back while an earlier batch is on its way, so the ids are filtered
        // here and not when the batches are planned.
        for (const QString &id : batch.deletes)
            if (stillDeleted(id)) kept << id;
        batch.deletes = kept;
        // Filtering can leave a batch empty. The first goes out regardless, since its reply is
        // needed; later ones are dropped.
        if (sent && batch.isEmpty()) continue;
        sent = true;
        TodoServerReply reply;
        try {
            const Json body = batch.toBody();
            const Json raw = co_await transport(QStringLiteral("/v1/todo/sync"), QStringLiteral("POST"), body);
            reply = TodoServerReply::fromEnvelope(raw);
        } catch (...) {
            throw TodoSyncException::classify(std::current_exception());
        }
        for (auto it = reply.skipped.cbegin(); it != reply.skipped.cend(); ++it)
            combined.skipped.insert(it.key(), it.value());
        for (auto it = reply.skippedLists.cbegin(); it != reply.skippedLists.cend(); ++it)
            combined.skippedLists.insert(it.key(), it.value());
        combined.limitReached = combined.limitReached || reply.limitReached;
        combined.todos = reply.todos;
        combined.lists = reply.lists;
        combined.serverNowMs = reply.serverNowMs;
    }
    co_return combined;
}

// ---- Merges ---------------------------------------------------------------

namespace {
// The merges look up reasons by lower-case id, so a reply that spells an id in another case still
// matches.
QHash<QString, QString> lowered(const QHash<QString, QString> &map) {
    QHash<QString, QString> out;
    for (auto it = map.cbegin(); it != map.cend(); ++it) out.insert(it.key().toLower(), it.value());
    return out;
}
}  // namespace

TodoMergeResult mergeTodoReply(const QList<TodoItem> &items, const QSet<QString> &pendingDeletes,
                               const TodoServerReply &reply, const QSet<QString> &held,
                               const QHash<QString, qint64> &sentStamps, const QSet<QString> &sentDeletes) {
    const QHash<QString, QString> reasons = lowered(reply.skipped);
    TodoMergeResult r;
    QSet<QString> conflicts;
    QList<TodoItem> kept;
    for (const TodoItem &t : items) {
        if (!t.dirty) continue;
        const auto sent = sentStamps.constFind(t.todoUgid);
        // Equal stamps mean the item has not changed since it was sent. Sent at 1000 and still at
        // 1000, it gives way to the server's row; edited to 1500 meanwhile, it stays dirty for the
        // next push.
        if (sent != sentStamps.constEnd() && *sent == t.clientUpdatedAtMs) {
            const auto reason = reasons.constFind(t.todoUgid.toLower());
            // A "limit" refusal keeps the edit, still dirty, and reports its id. A "conflict"
            // drops the item and also bars a row with that id in the reply.
            if (reason != reasons.constEnd() && *reason == QLatin1String("limit")) {
                kept << t;
                r.limitIds.insert(t.todoUgid);
            } else if (reason != reasons.constEnd() && *reason == QLatin1String("conflict")) {
                conflicts.insert(t.todoUgid);
            }
            continue;
        }
        TodoItem keep = t;
        // An item that is back after its delete was sent, or that is held, must carry a stamp
        // later than the server's clock. With a stamp of 1500 and a server time of 2000 it becomes
        // 2001; with a server time of 1400 it stays 1500.
        if ((sentDeletes.contains(t.todoUgid) || held.contains(t.todoUgid)) && reply.serverNowMs &&
            *reply.serverNowMs >= t.clientUpdatedAtMs)
            keep.clientUpdatedAtMs = *reply.serverNowMs + 1;
        kept << keep;
    }
    r.pendingDeletes = pendingDeletes - sentDeletes;
    QSet<QString> ids;
    for (const TodoItem &t : kept) ids.insert(t.todoUgid);
    r.items = kept;
    for (TodoItem t : reply.todos) {
        if (ids.contains(t.todoUgid) || conflicts.contains(t.todoUgid) || r.pendingDeletes.contains(t.todoUgid))
            continue;
        t.dirty = false;
        // Adding the id as rows are taken also stops a second row with the same id.
        ids.insert(t.todoUgid);
        r.items << t;
    }
    return r;
}

TodoListMergeResult mergeTodoListReply(const QList<TodoList> &lists, const QSet<QString> &pendingListDeletes,
                                       const TodoServerReply &reply, const QHash<QString, qint64> &sentListStamps,
                                       const QSet<QString> &sentListDeletes) {
    TodoListMergeResult r;
    // A reply without lists says nothing about them, so everything stays, including deletes that
    // were sent, and can be sent again.
    if (!reply.lists) {
        r.lists = lists;
        r.pendingListDeletes = pendingListDeletes;
        return r;
    }
    const QHash<QString, QString> reasons = lowered(reply.skippedLists);
    QSet<QString> dropped;
    QList<TodoList> kept;
    for (const TodoList &l : lists) {
        // Lists without an id are left out here, so each entry of kept has a value for the later
        // *l.listUgid.
        if (!l.dirty || !l.listUgid || l.listUgid->isEmpty()) continue;
        const auto sent = sentListStamps.constFind(*l.listUgid);
        if (sent != sentListStamps.constEnd() && *sent == l.clientUpdatedAtMs) {
            const QString reason = reasons.value(l.listUgid->toLower());
            if (reason == QLatin1String("limit")) {
                r.refused << l;
                dropped.insert(*l.listUgid);
            } else if (reason == QLatin1String("conflict")) {
                dropped.insert(*l.listUgid);
            }
            continue;
        }
        kept << l;
    }
    r.pendingListDeletes = pendingListDeletes - sentListDeletes;
    QHash<QString, TodoList> keptById;
    for (const TodoList &l : kept) keptById.insert(*l.listUgid, l);
    QSet<QString> seen;
    for (const TodoList &server : *reply.lists) {
        // Relies on the reply's lists having an id, which fromEnvelope() ensures; a reply built
        // elsewhere must do the same.
        const QString id = *server.listUgid;
        if (dropped.contains(id) || r.pendingListDeletes.contains(id) || seen.contains(id)) continue;
        seen.insert(id);
        // The server sets the order, but an unsent local edit supplies the content. With A, B, C
        // from the server, B edited locally and D new, the result is A, local B, C, D.
        r.lists << keptById.value(id, server);
    }
    for (const TodoList &l : kept)
        if (!seen.contains(*l.listUgid)) r.lists << l;
    return r;
}

}  // namespace quillory
