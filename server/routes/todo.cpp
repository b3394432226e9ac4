// Todo paths: the whole set of the account's todos and lists, and the sync
// that applies a batch of upserts and deletes, last writer by the client's
// stamp, under the service's own limits.
#include <httplib.h>

#include <regex>
#include <string>
#include <vector>

#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

using nlohmann::json;

}  // namespace

namespace todo_routes {

constexpr int kMaxLiveTodos = 5000;
constexpr int kMaxLists = 100;
constexpr std::size_t kMaxBatchTodos = 500;
constexpr std::size_t kMaxBatchLists = 100;

bool isId(const std::string &text) {
    static const std::regex pattern("^[A-Za-z0-9-]{8,50}$");
    return std::regex_match(text, pattern);
}

ApiError invalid(const std::string &field) {
    return ApiError(400, "Missing or invalid field: " + field);
}

const json &listField(const json &body, const char *key, std::size_t cap) {
    static const json empty = json::array();
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return empty;
    if (!it->is_array() || it->size() > cap) throw invalid(key);
    return *it;
}

std::string idOf(const json &row, const char *key) {
    if (!row.is_object()) throw invalid(key);
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string() || !isId(it->get<std::string>())) throw invalid(key);
    return it->get<std::string>();
}

std::int64_t stampOf(const json &row) {
    const auto it = row.find("client_updated_at_ms");
    if (it == row.end() || it->is_null()) return 0;
    if (!it->is_number()) throw invalid("client_updated_at_ms");
    return it->is_number_integer() ? it->get<std::int64_t>() : static_cast<std::int64_t>(it->get<double>());
}

void requireText(const json &row, const char *key) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string() || it->get<std::string>().empty()) throw invalid(key);
}

struct Table {
    const char *name;
    const char *idKey;
    int limit;
};
const Table kTodos{"todos", "todo_ugid", kMaxLiveTodos};
const Table kLists{"todo_lists", "list_ugid", kMaxLists};

std::int64_t liveCount(Store &store, const std::string &account, const Table &t) {
    return asInt((*store.queryOne(
        std::string("SELECT COUNT(*) FROM ") + t.name + " WHERE account_ugid = ? AND deleted = 0", {account}))[0]);
}

// Applies the rows a newer stamp allows; gives the ids refused for the limit.
std::vector<std::string> upsert(Store &store, const std::string &account, const Table &t, const json &rows) {
    std::vector<std::string> refused;
    std::int64_t live = liveCount(store, account, t);
    for (const auto &row : rows) {
        const std::string id = idOf(row, t.idKey);
        const std::int64_t stamp = stampOf(row);
        const auto stored = store.queryOne(
            std::string("SELECT stamp_ms, deleted FROM ") + t.name + " WHERE account_ugid = ? AND " + t.idKey + " = ?",
            {account, id});
        const bool wasLive = stored && asInt((*stored)[1]) == 0;
        // Older than what is held: not applied; over a tombstone only newer.
        if (stored && (wasLive ? stamp < asInt((*stored)[0]) : stamp <= asInt((*stored)[0]))) continue;
        if (!wasLive && live >= t.limit) {
            refused.push_back(id);
            continue;
        }
        store.exec(std::string("INSERT INTO ") + t.name + " (account_ugid, " + t.idKey +
                       ", body, sort_order, stamp_ms, deleted) VALUES (?, ?, ?, ?, ?, 0) ON CONFLICT DO UPDATE SET "
                       "body = excluded.body, sort_order = excluded.sort_order, stamp_ms = excluded.stamp_ms, "
                       "deleted = 0",
                   {account, id, row.dump(),
                    row.value("sort_order", json(0)).is_number_integer() ? row["sort_order"].get<std::int64_t>()
                                                                         : std::int64_t(0),
                    stamp});
        if (!wasLive) ++live;
    }
    return refused;
}

void tombstone(Store &store, const std::string &account, const Table &t, const json &ids, std::int64_t nowMs) {
    for (const auto &value : ids) {
        if (!value.is_string() || !isId(value.get<std::string>())) throw invalid(t.idKey);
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
}

// The todos of a deleted list go to the default list; their stamps stay.
void moveToDefault(Store &store, const std::string &account, const json &listIds) {
    for (const auto &value : listIds) {
        const std::string list = value.get<std::string>();
        for (const auto &row :
             store.query("SELECT todo_ugid, body FROM todos WHERE account_ugid = ? AND deleted = 0", {account})) {
            json body = json::parse(asText(row[1]), nullptr, false);
            if (!body.is_object() || !body.contains("list_ugid") || body["list_ugid"] != list) continue;
            body["list_ugid"] = nullptr;
            store.exec("UPDATE todos SET body = ? WHERE account_ugid = ? AND todo_ugid = ?",
                       {body.dump(), account, asText(row[0])});
        }
    }
}

json liveRows(Store &store, const std::string &account, const Table &t, const char *order) {
    json out = json::array();
    for (const auto &row : store.query(
             std::string("SELECT body FROM ") + t.name + " WHERE account_ugid = ? AND deleted = 0 ORDER BY " + order,
             {account}))
        out.push_back(json::parse(asText(row[0]), nullptr, false));
    return out;
}

json reply(Store &store, const std::string &account, std::int64_t nowMs, json skipped) {
    const bool limit = !skipped.empty();
    return {{"data",
             {{"todos", liveRows(store, account, kTodos, "rowid")},
              {"lists", liveRows(store, account, kLists, "sort_order, rowid")},
              {"skipped", std::move(skipped)},
              {"server_now_ms", nowMs},
              {"limit_reached", limit}}}};
}

json sync(Call &call) {
    const json &body = call.object();
    const json &upserts = listField(body, "upserts", kMaxBatchTodos);
    const json &deletes = listField(body, "deletes", kMaxBatchTodos);
    const json &lists = listField(body, "lists", kMaxBatchLists);
    const json &listDeletes = listField(body, "list_deletes", kMaxBatchLists);
    for (const auto &row : upserts) {
        idOf(row, "todo_ugid");
        requireText(row, "title");
    }
    for (const auto &row : lists) {
        idOf(row, "list_ugid");
        requireText(row, "name");
    }
    for (const auto &id : listDeletes)
        if (!id.is_string() || !isId(id.get<std::string>())) throw invalid("list_deletes");
    Store &store = *call.services.store;
    const std::string account = call.account().ugid;
    return store.transaction([&] {
        const std::int64_t nowMs = call.services.nowMs();
        json skipped = json::array();
        tombstone(store, account, kTodos, deletes, nowMs);
        for (const auto &id : upsert(store, account, kTodos, upserts))
            skipped.push_back({{"todo_ugid", id}, {"reason", "limit"}});
        tombstone(store, account, kLists, listDeletes, nowMs);
        moveToDefault(store, account, listDeletes);
        for (const auto &id : upsert(store, account, kLists, lists))
            skipped.push_back({{"list_ugid", id}, {"reason", "limit"}});
        return reply(store, account, nowMs, std::move(skipped));
    });
}

}  // namespace todo_routes

void addTodoRoutes(Router &router) {
    router.get("/v1/todo", Access::Account, [](Call &call) -> json {
        return todo_routes::reply(*call.services.store, call.account().ugid, call.services.nowMs(), json::array());
    });
    router.post("/v1/todo/sync", Access::Account, todo_routes::sync);
}

}  // namespace qserver
