// Reachability and the release version with its messages.
#include "router.h"
#include "routes/routes.h"
#include "services.h"

namespace qserver {

// Registers two public GET routes: "/" gives a fixed ok status, while "/v1/version" reads the
// release version and its texts from the options at each request and wraps every text as
// {"message": text}.
void addVersionRoutes(Router &router) {
    router.get("/", Access::Public, [](Call &) -> nlohmann::json { return {{"status", "ok"}}; });
    router.get("/v1/version", Access::Public, [](Call &call) -> nlohmann::json {
        const auto &o = call.services.options;
        nlohmann::json messages = nlohmann::json::array();
        for (const auto &text : o.releaseMessages) messages.push_back({{"message", text}});
        return {{"version", o.releaseVersion}, {"messages", messages}};
    });
}

}  // namespace qserver
