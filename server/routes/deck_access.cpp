/*
 * Takes a deck id from the request's body or path and passes it through one ownership check, so
 * both ways give the same 404 when decks::owns says no.
 */
#include "routes/deck_access.h"

#include <httplib.h>

#include "decks.h"
#include "router.h"
#include "services.h"

namespace qserver {

namespace {

std::string requireOwned(Call &call, std::string boxUgid) {
    if (!decks::owns(*call.services.store, call.account().ugid, boxUgid)) throw ApiError(404, "Box not found!");
    return boxUgid;
}

}  // namespace

std::string requireOwnDeck(Call &call) {
    return requireOwned(call, call.requireString("boxUgid"));
}

std::string requireOwnPathDeck(Call &call) {
    return requireOwned(call, call.request.matches[1].str());
}

}  // namespace qserver
