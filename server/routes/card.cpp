// The cards of a deck.
#include <httplib.h>

#include "decks.h"
#include "router.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

void addCardRoutes(Router &router) {
    router.get("/v1/card/list/([^/]{1,200})", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string boxUgid = call.request.matches[1].str();
        if (!decks::owns(*call.services.store, call.account().ugid, boxUgid)) throw ApiError(404, "Box not found!");
        return {{"data", {{"cardsList", decks::cards(*call.services.store, boxUgid)}}}};
    });
}

}  // namespace qserver
