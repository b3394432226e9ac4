// How much of the AI allowances an account has used.
#include <array>
#include <vector>

#include "quota.h"
#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

// Units per bucket of `width` seconds, oldest first; the last bucket is the
// one holding `end - 1`.
std::vector<std::int64_t> buckets(Store &store, const std::string &ugid, std::int64_t end, std::int64_t width,
                                  int count) {
    std::vector<std::int64_t> out(static_cast<std::size_t>(count), 0);
    const std::int64_t start = end - width * count;
    for (const auto &row : store.query("SELECT at, units FROM ai_usage WHERE account_ugid = ? AND at >= ? AND at < ?",
                                       {ugid, start, end})) {
        const std::int64_t index = (asInt(row[0]) - start) / width;
        if (index >= 0 && index < count) out[static_cast<std::size_t>(index)] += asInt(row[1]);
    }
    return out;
}

// {"used", "limit"?}: a period without a limit has none.
nlohmann::json window(std::int64_t used, std::int64_t limit) {
    nlohmann::json w = {{"used", used}};
    if (limit > 0) w["limit"] = limit;
    return w;
}

nlohmann::json aiUsageReply(Call &call) {
    Services &s = call.services;
    const std::string &ugid = call.account().ugid;
    const std::int64_t now = s.now();
    const nlohmann::json used = aiUsage(s, ugid);
    const AiLimits &limits = s.options.ai;
    nlohmann::json generation = window(used["day"].get<std::int64_t>(), limits.daily);
    // Hours up to and including the current one; UTC days up to today.
    generation["hourlyCounts"] = buckets(*s.store, ugid, (now / kHour + 1) * kHour, kHour, 24);
    generation["dailyCounts"] = buckets(*s.store, ugid, periodBounds("day", now).end, kDay, 30);
    generation["weekly"] = window(used["week"].get<std::int64_t>(), limits.weekly);
    generation["monthly"] = window(used["month"].get<std::int64_t>(), limits.monthly);
    // The files allowance of the AI card jobs; notes have no AI of their own yet.
    const nlohmann::json files = fileUsage(s, ugid);
    const AiLimits &fileLimits = s.options.aiFiles.files;
    nlohmann::json fileAi = window(files["day"].get<std::int64_t>(), fileLimits.daily);
    fileAi["weekly"] = window(files["week"].get<std::int64_t>(), fileLimits.weekly);
    fileAi["monthly"] = window(files["month"].get<std::int64_t>(), fileLimits.monthly);
    return {{"data",
             {{"aiGeneration", generation},
              {"fileAi", fileAi},
              {"noteUsage", {{"used", 0}, {"limit", 1}, {"logs", nlohmann::json::array()}}}}}};
}

}  // namespace

void addAnalyticsRoutes(Router &router) {
    router.get("/v1/analytics/ai-usage", Access::Account, aiUsageReply);
}

}  // namespace qserver
