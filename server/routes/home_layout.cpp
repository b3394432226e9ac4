// The account's home tile arrangement, kept as it was posted.
#include <httplib.h>

#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

// A layout is a few hundred bytes; anything past this is not one.
constexpr std::size_t kMaxLayoutBytes = 16 * 1024;

}  // namespace

void addHomeLayoutRoutes(Router &router) {
    router.get("/v1/home/layout", Access::Account, [](Call &call) -> nlohmann::json {
        const auto row = call.services.store->queryOne("SELECT layout FROM home_layouts WHERE account_ugid = ?",
                                                       {call.account().ugid});
        // The stored text goes out as it came in, members in their order.
        const std::string layout = row ? asText(row->at(0)) : std::string("null");
        call.replyRaw(R"({"status":200,"data":{"layout":)" + layout + "}}", kJsonType);
        return nullptr;
    });
    router.post("/v1/home/layout", Access::Account, [](Call &call) -> nlohmann::json {
        call.object();
        const auto body = nlohmann::ordered_json::parse(call.bodyText, nullptr, false);
        const auto it = body.is_object() ? body.find("layout") : body.end();
        if (it == body.end() || !it->is_object()) throw ApiError(400, "Missing or invalid field: layout");
        const std::string text = it->dump();
        if (text.size() > kMaxLayoutBytes) throw ApiError(413, "Layout too large");
        call.services.store->exec(
            "INSERT INTO home_layouts (account_ugid, layout, updated_ms) VALUES (?, ?, ?) "
            "ON CONFLICT (account_ugid) DO UPDATE SET layout = excluded.layout, updated_ms = excluded.updated_ms",
            {call.account().ugid, text, std::int64_t{call.services.nowMs()}});
        return {{"status", 200}, {"message", "Layout saved"}};
    });
}

}  // namespace qserver
