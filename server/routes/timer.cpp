// Focus timer paths.
#include <set>
#include <string>

#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

constexpr int kMaxSuggestions = 20;

}  // namespace

void addTimerRoutes(Router &router) {
    // Names the user might want as labels: the titles of their decks, each
    // once, newest deck first.
    router.get("/v1/timer/label-suggestions", Access::Account, [](Call &call) -> nlohmann::json {
        nlohmann::json suggestions = nlohmann::json::array();
        std::set<std::string> seen;
        const auto rows = call.services.store->query(
            "SELECT box_title FROM decks WHERE account_ugid = ? AND archived = 0 ORDER BY id DESC",
            {call.account().ugid});
        for (const auto &row : rows) {
            const std::string name = asText(row[0]);
            if (name.empty() || !seen.insert(name).second) continue;
            suggestions.push_back({{"name", name}, {"source", "deck"}});
            if (int(suggestions.size()) >= kMaxSuggestions) break;
        }
        return {{"data", {{"suggestions", suggestions}}}};
    });
}

}  // namespace qserver
