// A deck's study run and its test: the open test's cards, answers and finish.
#include <httplib.h>

#include "decks.h"
#include "router.h"
#include "routes/deck_access.h"
#include "routes/goal.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace test_routes {

// Matches and captures one path segment of 1 to 200 characters, without a slash.
const std::string kSegment = "([^/]{1,200})";

// Shared by the know and dontknow routes, which differ only in the flag. Deck ownership is settled
// first, then the fields, and only then is anything written.
nlohmann::json answer(Call &call, bool know) {
    const std::string boxUgid = requireOwnDeck(call);
    const std::string cardUgid = call.requireString("cardUgid");
    const auto &o = call.object();
    const auto night = o.find("isNight");
    if (night != o.end() && !night->is_null() && !night->is_boolean())
        throw ApiError(400, "Missing or invalid field: isNight");
    // Missing and null both mean false; other non-boolean values were refused above.
    const bool isNight = night != o.end() && night->is_boolean() && night->get<bool>();
    // The first answer of a card counts toward the daily goal, not a repeat.
    const bool fresh = call.services.store
                           ->queryOne(
                               "SELECT 1 FROM deck_test_cards WHERE box_ugid = ? AND card_ugid = ? AND answer "
                               "IS NULL",
                               {boxUgid, cardUgid})
                           .has_value();
    // Throwing here keeps an answer that was not recorded from reaching the goal count below.
    if (!decks::recordAnswer(call.services, boxUgid, cardUgid, know, isNight))
        throw ApiError(404, "Card is not in the open test");
    // A repeated answer is still passed to recordAnswer and gets the same reply, but skips this.
    if (fresh) noteGoalAnswer(call.services, call.account().ugid);
    return {{"message", "Answer saved successfully"}};
}

}  // namespace test_routes

// The study and start routes take the deck from the path, the answer and finish routes through
// requireOwnDeck; each checks it before touching the test.
void addTestRoutes(Router &router) {
    router.get("/v1/test/study/" + test_routes::kSegment, Access::Account, [](Call &call) -> nlohmann::json {
        return {{"data", decks::studyCards(*call.services.store, requireOwnPathDeck(call))}};
    });
    // Opens the test when the deck is due; afterwards its unanswered cards.
    router.get("/v1/test/start/" + test_routes::kSegment, Access::Account, [](Call &call) -> nlohmann::json {
        const std::string boxUgid = requireOwnPathDeck(call);
        return {{"data", decks::testCards(call.services, call.account().ugid, boxUgid)}};
    });
    router.put("/v1/test/card/know", Access::Account, [](Call &call) { return test_routes::answer(call, true); });
    router.put("/v1/test/card/dontknow", Access::Account, [](Call &call) { return test_routes::answer(call, false); });
    router.put("/v1/test/finish", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string boxUgid = requireOwnDeck(call);
        return {{"message", "Test finished successfully"}, {"data", decks::finishTest(call.services, boxUgid)}};
    });
}

}  // namespace qserver
