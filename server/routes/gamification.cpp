// Stars and the profile theme.
#include <array>
#include <string_view>

#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

constexpr std::array<std::string_view, 4> kThemes = {"default", "papercraft", "fantasy", "anime"};

std::string themeOf(const Call &call) {
    const std::string name = call.requireString("themeName");
    for (const auto theme : kThemes)
        if (theme == name) return name;
    throw ApiError(400, "Unknown theme: " + name);
}

}  // namespace

void addGamificationRoutes(Router &router) {
    router.get("/v1/gamification/user/stars", Access::Account, [](Call &call) -> nlohmann::json {
        const auto row =
            call.services.store->queryOne("SELECT stars FROM accounts WHERE ugid = ?", {call.account().ugid});
        return {{"data", row ? asInt((*row)[0]) : 0}};
    });
    // PUT changes the chosen theme; the app falls back to POST, which sets
    // it, when the account has none yet (400).
    router.put("/v1/gamification/profile-theme", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string theme = themeOf(call);
        Store &store = *call.services.store;
        const bool changed = store.transaction([&] {
            store.exec("UPDATE accounts SET profile_theme = ? WHERE ugid = ? AND profile_theme IS NOT NULL",
                       {theme, call.account().ugid});
            return store.changes() > 0;
        });
        if (!changed) throw ApiError(400, "No profile theme is set yet");
        return {{"data", {{"themeName", theme}}}};
    });
    router.post("/v1/gamification/profile-theme", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string theme = themeOf(call);
        call.services.store->exec("UPDATE accounts SET profile_theme = ? WHERE ugid = ?", {theme, call.account().ugid});
        return {{"data", {{"themeName", theme}}}};
    });
}

}  // namespace qserver
