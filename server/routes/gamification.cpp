// Stars, the activity streak and the profile theme.
#include <array>
#include <regex>
#include <string_view>

#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

// The whole list of accepted names. PUT and POST both pass their input through themeOf, so a new
// theme needs only an entry here, and the array size must grow with it.
constexpr std::array<std::string_view, 4> kThemes = {"default", "papercraft", "fantasy", "anime"};

// Matches exactly and by case, so "Anime" is refused with 400. Both callers run this before they
// touch the store, so a refused name changes nothing.
std::string themeOf(const Call &call) {
    const std::string name = call.requireString("themeName");
    for (const auto theme : kThemes)
        if (theme == name) return name;
    throw ApiError(400, "Unknown theme: " + name);
}

// A day key as the app writes it: year, two-digit month and day.
bool isDayKey(const std::string &key) {
    // regex_match must cover the whole key, so "2024-03-05x" fails, as does "2024-3-05" for its
    // one-digit month. The static makes the pattern compile once, not for each key.
    static const std::regex form("([0-9]{1,6})-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])");
    return std::regex_match(key, form);
}

// Bounds the work of one sync request, as each accepted day costs one statement.
constexpr std::size_t kMaxStreakDays = 400;

}  // namespace

void addGamificationRoutes(Router &router) {
    router.get("/v1/gamification/user/stars", Access::Account, [](Call &call) -> nlohmann::json {
        // An account row that isn't found reads as 0 stars, not as an error.
        const auto row =
            call.services.store->queryOne("SELECT stars FROM accounts WHERE ugid = ?", {call.account().ugid});
        return {{"data", row ? asInt((*row)[0]) : 0}};
    });
    router.get("/v1/gamification/user/streak", Access::Account, [](Call &call) -> nlohmann::json {
        // Day order; the reply keeps it.
        nlohmann::ordered_json days = nlohmann::ordered_json::object();
        for (const auto &row : call.services.store->query(
                 "SELECT day, active FROM streak_days WHERE account_ugid = ? ORDER BY day", {call.account().ugid}))
            days[asText(row[0])] = asInt(row[1]) != 0;
        // The handler's return type is plain json, whose objects sort their keys, so the ordered
        // reply is dumped and sent here and the handler returns null.
        const nlohmann::ordered_json reply = {{"status", 200}, {"data", {{"activityData", days}}}};
        call.replyRaw(reply.dump(), kJsonType);
        return nullptr;
    });
    // Merges the posted days: a day is active once either side says so.
    router.post("/v1/gamification/user/streak/sync", Access::Account, [](Call &call) -> nlohmann::json {
        const auto &body = call.object();
        const auto it = body.find("streakData");
        // Every check on the posted days runs before the transaction opens, so one bad day refuses
        // the whole post and writes none of them.
        if (it == body.end() || !it->is_object()) throw ApiError(400, "Missing or invalid field: streakData");
        if (it->size() > kMaxStreakDays) throw ApiError(400, "Too many days in streakData");
        for (const auto &[key, value] : it->items())
            if (!isDayKey(key) || !value.is_boolean()) throw ApiError(400, "Invalid day in streakData: " + key);
        Store &store = *call.services.store;
        // A stored 1 with a posted false stays 1, and a stored 0 with a posted true becomes 1.
        // Posting the same days twice therefore leaves the same rows.
        store.transaction([&] {
            for (const auto &[key, value] : it->items())
                store.exec(
                    "INSERT INTO streak_days (account_ugid, day, active) VALUES (?, ?, ?) "
                    "ON CONFLICT (account_ugid, day) DO UPDATE SET active = MAX(active, excluded.active)",
                    {call.account().ugid, key, std::int64_t{value.get<bool>() ? 1 : 0}});
        });
        return {{"status", 200}, {"message", "Streak synced"}};
    });
    // PUT changes the chosen theme; the app falls back to POST, which sets
    // it, when the account has none yet (400).
    router.put("/v1/gamification/profile-theme", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string theme = themeOf(call);
        Store &store = *call.services.store;
        const bool changed = store.transaction([&] {
            store.exec("UPDATE accounts SET profile_theme = ? WHERE ugid = ? AND profile_theme IS NOT NULL",
                       {theme, call.account().ugid});
            // The count belongs to the statement just run, so it must be read before any other
            // write. Zero means the theme was still NULL.
            return store.changes() > 0;
        });
        if (!changed) throw ApiError(400, "No profile theme is set yet");
        return {{"data", {{"themeName", theme}}}};
    });
    router.post("/v1/gamification/profile-theme", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string theme = themeOf(call);
        // There is no NULL condition here, unlike in PUT, so this sets a first theme and replaces
        // a later one alike.
        call.services.store->exec("UPDATE accounts SET profile_theme = ? WHERE ugid = ?", {theme, call.account().ugid});
        return {{"data", {{"themeName", theme}}}};
    });
}

}  // namespace qserver
