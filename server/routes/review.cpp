// The weekly decision the planner shows as a banner, and its hidden flag.
#include <httplib.h>

#include <optional>

#include "ical_feed.h"
#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

using nlohmann::json;

std::string dayParam(const std::string &value, const char *name) {
    if (!ical::epochDay(value)) throw ApiError(400, std::string("Missing or invalid field: ") + name);
    return value;
}

json decisionOf(Store &store, const std::string &account, const std::string &start) {
    const auto row = store.queryOne("SELECT text, hidden FROM week_decisions WHERE account_ugid = ? AND week_start = ?",
                                    {account, start});
    if (!row || std::holds_alternative<std::nullptr_t>((*row)[0]) || asText((*row)[0]).empty()) return nullptr;
    return {{"week_start", start}, {"text", asText((*row)[0])}, {"hidden", asInt((*row)[1]) != 0}};
}

}  // namespace

void addReviewRoutes(Router &router) {
    router.get("/v1/review/decision", Access::Account, [](Call &call) -> json {
        const std::string start = dayParam(call.request.get_param_value("start"), "start");
        dayParam(call.request.get_param_value("today"), "today");
        return {{"data", {{"decision", decisionOf(*call.services.store, call.account().ugid, start)}}}};
    });
    router.post("/v1/review/week/decision", Access::Account, [](Call &call) -> json {
        const json &body = call.object();
        const std::string start = dayParam(call.requireString("start", 10), "start");
        // The whole request is checked before any of it is written.
        std::optional<bool> hidden;
        if (const auto it = body.find("hidden"); it != body.end() && !it->is_null()) {
            if (!it->is_boolean()) throw ApiError(400, "Missing or invalid field: hidden");
            hidden = it->get<bool>();
        }
        std::optional<Value> decision;
        if (const auto it = body.find("decision"); it != body.end()) {
            if (!it->is_null() && (!it->is_string() || it->get<std::string>().size() > 2000))
                throw ApiError(400, "Missing or invalid field: decision");
            decision = it->is_null() ? Value(nullptr) : Value(it->get<std::string>());
        }
        Store &store = *call.services.store;
        const std::string account = call.account().ugid;
        store.transaction([&] {
            store.exec("INSERT OR IGNORE INTO week_decisions (account_ugid, week_start) VALUES (?, ?)",
                       {account, start});
            if (hidden)
                store.exec("UPDATE week_decisions SET hidden = ? WHERE account_ugid = ? AND week_start = ?",
                           {std::int64_t(*hidden ? 1 : 0), account, start});
            if (decision)
                store.exec("UPDATE week_decisions SET text = ?, hidden = 0 WHERE account_ugid = ? AND week_start = ?",
                           {*decision, account, start});
        });
        return {{"data", {{"week", {{"week_start", start}, {"decision", decisionOf(store, account, start)}}}}}};
    });
}

}  // namespace qserver
