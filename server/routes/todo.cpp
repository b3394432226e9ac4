// Todo paths: the whole set of the account's todos and lists, and the sync
// that applies a batch of upserts and deletes, last writer by the client's
// stamp, under the service's own limits: every field checked before anything
// is written, and what one account holds and reads at once bounded.
#include <httplib.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "router.h"
#include "routes/routes.h"
#include "routes/todo_rows.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

using nlohmann::json;

}  // namespace

namespace todo_routes {

using namespace todo_rows;

// The count limits apply to rows with deleted = 0 and to each table on its own. Tombstones have a
// separate bound, passed to tombstone() as `keep`.
constexpr int kMaxLiveTodos = 5000;
constexpr int kMaxLists = 100;

// Lets the same functions serve both tables. name and idKey are pasted straight into the SQL text
// because a placeholder cannot stand for an identifier, so they must stay fixed strings from the
// code; account and id values are bound instead.
struct Table {
    const char *name;
    const char *idKey;
    int limit;
};
const Table kTodos{"todos", "todo_ugid", kMaxLiveTodos};
const Table kLists{"todo_lists", "list_ugid", kMaxLists};

// COUNT(*) gives one row even for an account with nothing stored, so the result is dereferenced
// without a check.
std::int64_t liveCount(Store &store, const std::string &account, const Table &t) {
    return asInt((*store.queryOne(
        std::string("SELECT COUNT(*) FROM ") + t.name + " WHERE account_ugid = ? AND deleted = 0", {account}))[0]);
}

std::int64_t liveBytes(Store &store, const std::string &account) {
    return asInt(
        (*store.queryOne("SELECT (SELECT COALESCE(SUM(LENGTH(body)), 0) FROM todos WHERE account_ugid = ? "
                         "AND deleted = 0) + (SELECT COALESCE(SUM(LENGTH(body)), 0) FROM todo_lists WHERE "
                         "account_ugid = ? AND deleted = 0)",
                         {account, account}))[0]);
}

// Applies the rows a newer stamp allows; gives the ids refused for the limits
// (the live count, and the stored size `bytes` may reach up to `maxBytes`).
std::vector<std::string> upsert(Store &store, const std::string &account, const Table &t, const json &rows,
                                std::int64_t &bytes, std::int64_t maxBytes) {
    std::vector<std::string> refused;
    // Counted once, then kept in step by hand below, which spares a COUNT per row.
    std::int64_t live = liveCount(store, account, t);
    for (const auto &row : rows) {
        const std::string id = idOf(row, t.idKey);
        const std::int64_t stamp = integerOf(row, "client_updated_at_ms");
        // Read again for each row, so a second row with the same id in one batch is compared with
        // what the first one just wrote.
        const auto stored = store.queryOne(std::string("SELECT stamp_ms, deleted, LENGTH(body) FROM ") + t.name +
                                               " WHERE account_ugid = ? AND " + t.idKey + " = ?",
                                           {account, id});
        // With stamp 100 held on a live row, an incoming 100 is applied and 99 is passed over.
        // With 100 held on a tombstone, 100 is passed over too and only 101 or later revives it.
        // Rows passed over this way are not reported as refused.
        const bool wasLive = stored && asInt((*stored)[1]) == 0;
        // Older than what is held: not applied; over a tombstone only newer.
        if (stored && (wasLive ? stamp < asInt((*stored)[0]) : stamp <= asInt((*stored)[0]))) continue;
        const std::string body = row.dump();
        // A live row already counts in `bytes`, so only the difference matters: 260 replacing 300
        // gives -40. A tombstone is not in that sum, so reviving one adds the whole body.
        const std::int64_t grows =
            static_cast<std::int64_t>(body.size()) - (wasLive ? asInt((*stored)[2]) : std::int64_t(0));
        // At the count limit a row that is already live can still be edited; only new or revived
        // rows are refused. A row that shrinks or keeps its size passes the size test even when
        // the account is above maxBytes, so a full account can still be trimmed.
        if ((!wasLive && live >= t.limit) || (grows > 0 && bytes + grows > maxBytes)) {
            refused.push_back(id);
            continue;
        }
        store.exec(std::string("INSERT INTO ") + t.name + " (account_ugid, " + t.idKey +
                       ", body, sort_order, stamp_ms, deleted) VALUES (?, ?, ?, ?, ?, 0) ON CONFLICT DO UPDATE SET "
                       "body = excluded.body, sort_order = excluded.sort_order, stamp_ms = excluded.stamp_ms, "
                       "deleted = 0",
                   {account, id, body, integerOf(row, "sort_order"), stamp});
        bytes += grows;
        if (!wasLive) ++live;
    }
    return refused;
}

// Deletes carry no client stamp, so they apply whatever stamp is held and take the server's time.
// An id that was never stored gets a tombstone as well, which keeps out an upsert of it that
// arrives later with an older stamp.
void tombstone(Store &store, const std::string &account, const Table &t, const json &ids, std::int64_t nowMs,
               std::int64_t keep) {
    for (const auto &value : ids) {
        const std::string id = value.get<std::string>();
        const auto row = store.queryOne(
            std::string("SELECT body FROM ") + t.name + " WHERE account_ugid = ? AND " + t.idKey + " = ?",
            {account, id});
        const std::string body = row ? asText((*row)[0]) : json{{t.idKey, id}}.dump();
        store.exec(std::string("INSERT INTO ") + t.name + " (account_ugid, " + t.idKey +
                       ", body, stamp_ms, deleted) VALUES (?, ?, ?, ?, 1) ON CONFLICT DO UPDATE SET stamp_ms = "
                       "excluded.stamp_ms, deleted = 1",
                   {account, id, body, nowMs});
    }
    // Rows deleted in one batch share nowMs, so the pruning below needs rowid as a tie-break to
    // decide which of them stay. With keep = 2 and stamps 10, 20, 20, the row stamped 10 goes.
    if (ids.empty()) return;
    // Tombstones are bounded too: the oldest go.
    store.exec(std::string("DELETE FROM ") + t.name + " WHERE account_ugid = ? AND deleted = 1 AND rowid NOT IN " +
                   "(SELECT rowid FROM " + t.name +
                   " WHERE account_ugid = ? AND deleted = 1 ORDER BY stamp_ms DESC, rowid DESC LIMIT ?)",
               {account, account, keep});
}

// The todos of a deleted list go to the default list; their stamps stay.
void moveToDefault(Store &store, const std::string &account, const json &listIds) {
    for (const auto &value : listIds) {
        const std::string list = value.get<std::string>();
        for (const auto &row :
             store.query("SELECT todo_ugid, body FROM todos WHERE account_ugid = ? AND deleted = 0", {account})) {
            // Parsed without exceptions: text that is not JSON gives a discarded value, which is
            // not an object, so the row is left as it is and the sync goes on.
            json body = json::parse(asText(row[1]), nullptr, false);
            if (!body.is_object()) continue;
            const auto it = body.find("list_ugid");
            if (it == body.end() || *it != list) continue;
            *it = nullptr;
            store.exec("UPDATE todos SET body = ? WHERE account_ugid = ? AND todo_ugid = ?",
                       {body.dump(), account, asText(row[0])});
        }
    }
}

// The stored rows are JSON text already: the reply is written once, as text,
// without a parsed copy of the whole set.
void appendRows(std::string &out, Store &store, const std::string &account, const Table &t, const char *order) {
    // `order` goes into the SQL as text and must be a literal from the code. Each body is copied
    // unchecked, so whatever writes that column has to store valid JSON or the whole reply stops
    // parsing.
    out += '[';
    bool first = true;
    for (const auto &row : store.query(
             std::string("SELECT body FROM ") + t.name + " WHERE account_ugid = ? AND deleted = 0 ORDER BY " + order,
             {account})) {
        if (!first) out += ',';
        first = false;
        out += asText(row[0]);
    }
    out += ']';
}

// limit_reached follows from `skipped` alone: an empty array gives false, one refused row gives
// true.
std::string replyText(Store &store, const std::string &account, std::int64_t nowMs, const json &skipped) {
    std::string out = R"({"data":{"todos":)";
    appendRows(out, store, account, kTodos, "rowid");
    out += R"(,"lists":)";
    appendRows(out, store, account, kLists, "sort_order, rowid");
    out += R"(,"skipped":)" + skipped.dump() + R"(,"server_now_ms":)" + std::to_string(nowMs) + R"(,"limit_reached":)" +
           (skipped.empty() ? "false" : "true") + "}}";
    return out;
}

// Whole-set replies of one account built at once; over the limit, 429.
class Readers {
public:
    // The slot is counted only after the limit test, because a constructor that throws never gets
    // its destructor run. With a limit of 2, a third reader finds n = 2 and throws, leaving the
    // count at 2.
    Readers(const std::string &account, int limit) : _account(account) {
        std::lock_guard lock(mutex());
        int &n = counts()[_account];
        if (n >= limit) {
            // operator[] has just created the entry if it was absent; with a limit of 0 it would
            // otherwise stay in the map for good.
            if (n == 0) counts().erase(_account);
            throw ApiError(429, "Too many requests at once");
        }
        ++n;
        _held = true;
    }
    ~Readers() {
        if (!_held) return;
        std::lock_guard lock(mutex());
        // The entry goes with its last reader, so the map holds only accounts that have a reply in
        // progress.
        if (--counts()[_account] <= 0) counts().erase(_account);
    }
    // A copy would give the same slot back twice.
    Readers(const Readers &) = delete;
    Readers &operator=(const Readers &) = delete;

private:
    // Shared by all Readers in the process; counts() is touched only while this is held.
    static std::mutex &mutex() {
        static std::mutex m;
        return m;
    }
    static std::map<std::string, int> &counts() {
        static std::map<std::string, int> c;
        return c;
    }
    std::string _account;
    bool _held = false;
};

json wholeSet(Call &call) {
    const std::string account = call.account().ugid;
    // Held until the function returns, so the slot covers both the queries and the building of the
    // text.
    Readers reading(account, call.services.options.todos.readersPerAccount);
    call.replyRaw(replyText(*call.services.store, account, call.services.nowMs(), json::array()), kJsonType);
    return nullptr;
}

json sync(Call &call) {
    const json &body = call.object();
    // Must come first: idOf() throws on a row without its id, and the code below relies on each
    // list having the right shape.
    checkSyncBody(body);
    const json &upserts = listField(body, "upserts", kMaxBatchTodos);
    const json &deletes = listField(body, "deletes", kMaxBatchTodos);
    const json &lists = listField(body, "lists", kMaxBatchLists);
    const json &listDeletes = listField(body, "list_deletes", kMaxBatchLists);
    Store &store = *call.services.store;
    const std::string account = call.account().ugid;
    const TodoLimits &limits = call.services.options.todos;
    // Taken before the transaction, so a 429 leaves the account's rows untouched.
    Readers reading(account, limits.readersPerAccount);
    std::string text = store.transaction([&] {
        const std::int64_t nowMs = call.services.nowMs();
        json skipped = json::array();
        // Deletes go before the size is summed, so the room they free is available to this batch's
        // upserts. An id in both lists comes back only if its stamp is later than nowMs.
        tombstone(store, account, kTodos, deletes, nowMs, limits.tombstones);
        std::int64_t bytes = liveBytes(store, account);
        const auto maxBytes = static_cast<std::int64_t>(limits.accountBytes);
        for (const auto &id : upsert(store, account, kTodos, upserts, bytes, maxBytes))
            skipped.push_back({{"todo_ugid", id}, {"reason", "limit"}});
        tombstone(store, account, kLists, listDeletes, nowMs, limits.tombstones);
        moveToDefault(store, account, listDeletes);
        for (const auto &id : upsert(store, account, kLists, lists, bytes, maxBytes))
            skipped.push_back({{"list_ugid", id}, {"reason", "limit"}});
        // Built inside the transaction, so the set sent back is the one these writes produced.
        return replyText(store, account, nowMs, skipped);
    });
    call.replyRaw(std::move(text), kJsonType);
    return nullptr;
}

}  // namespace todo_routes

void addTodoRoutes(Router &router) {
    router.get("/v1/todo", Access::Account, todo_routes::wholeSet);
    router.post("/v1/todo/sync", Access::Account, todo_routes::sync);
}

}  // namespace qserver
