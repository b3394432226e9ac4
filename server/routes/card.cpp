// The cards of a deck: the list, create, partial update and delete.
#include <httplib.h>

#include <cctype>

#include "crypto.h"
#include "decks.h"
#include "router.h"
#include "routes/deck_access.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

// Counts entries, so a colour that appears twice takes two places.
constexpr std::size_t kMaxColorTags = 4;

// A side string as sent, byte for byte; nothing when absent or null.
std::optional<std::string> sideOf(const Call &call, const char *key) {
    // An empty string is a value, not an absence: an update with "" clears the side, while a
    // missing or null field leaves it alone.
    const auto &o = call.object();
    const auto it = o.find(key);
    if (it == o.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw ApiError(400, std::string("Missing or invalid field: ") + key);
    return it->get<std::string>();
}

// Wants "#" and exactly six hex digits, in either case: "#8EA2CC" passes, "#8EA2C" and "8EA2CC" do
// not.
bool isColor(const nlohmann::json &value) {
    if (!value.is_string()) return false;
    const std::string text = value.get<std::string>();
    if (text.size() != 7 || text[0] != '#') return false;
    // The cast is needed because isxdigit is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    for (std::size_t i = 1; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// The colour tags of an update: the JSON text of a list of at most four
// "#RRGGBB" texts; kept as that list's JSON, or NULL when it is empty.
std::optional<Value> colorsOf(const Call &call) {
    // Three outcomes: no value when the field was not sent, a NULL value for the text "[]", and
    // the list's text otherwise. The field must be a string that contains JSON; a real array, or
    // null, is refused.
    const auto &o = call.object();
    const auto it = o.find("cardColor");
    if (it == o.end()) return std::nullopt;
    const auto invalid = [] { return ApiError(400, "Missing or invalid field: cardColor"); };
    if (!it->is_string()) throw invalid();
    // Parsing without exceptions lets malformed text end in the same 400 as a wrong type or a
    // fifth colour.
    const auto list = nlohmann::json::parse(it->get<std::string>(), nullptr, false);
    if (list.is_discarded() || !list.is_array() || list.size() > kMaxColorTags) throw invalid();
    for (const auto &color : list)
        if (!isColor(color)) throw invalid();
    // The list is written out afresh, so spaces in the text that was sent are not kept.
    return list.empty() ? Value(nullptr) : Value(list.dump());
}

// The deck of one of the caller's cards.
std::string ownCardDeck(Call &call, const std::string &cardUgid) {
    // Ownership is decided through the deck, by joining on its account. A card of another account
    // gives the same 404 as one that does not exist, and the deck id returned is what callers need
    // for touch.
    const auto row = call.services.store->queryOne(
        "SELECT c.box_ugid FROM deck_cards c JOIN decks d ON d.box_ugid = c.box_ugid WHERE c.card_ugid = ? AND "
        "d.account_ugid = ?",
        {cardUgid, call.account().ugid});
    if (!row) throw ApiError(404, "Card doesn't exist");
    return asText((*row)[0]);
}

}  // namespace

void addCardRoutes(Router &router) {
    router.get("/v1/card/list/([^/]{1,200})", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string boxUgid = call.request.matches[1].str();
        // decks::cards gets no account, so ownership has to be settled before it is called.
        if (!decks::owns(*call.services.store, call.account().ugid, boxUgid)) throw ApiError(404, "Box not found!");
        return {{"data", {{"cardsList", decks::cards(*call.services.store, boxUgid)}}}};
    });

    // New cards start in the first box with no history.
    router.post("/v1/card", Access::Account, idempotent([](Call &call) -> nlohmann::json {
                    const std::string boxUgid = requireOwnDeck(call);
                    // On create, a side that is absent or null is stored as an empty string, so a
                    // card may start with both sides blank.
                    const std::string top = sideOf(call, "cardTop").value_or("");
                    const std::string bottom = sideOf(call, "cardBottom").value_or("");
                    const std::string cardUgid = crypto::randomHex(12);
                    decks::insertCard(*call.services.store, boxUgid,
                                      {{"card_ugid", cardUgid},
                                       {"card_top", top},
                                       {"card_bottom", bottom},
                                       {"card_position", 1},
                                       {"cardColor", nlohmann::json::array()}});
                    decks::touch(call.services, boxUgid);
                    return {{"message", "Card created successfully"}, {"data", {{"card_ugid", cardUgid}}}};
                }));

    // Only what is sent changes: an absent side or cardColor is kept.
    router.put("/v1/card", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string cardUgid = call.requireString("cardUgid");
        // A deck id in the body is optional and is only checked; the deck that gets touched is
        // looked up from the card.
        if (call.object().contains("boxUgid") && !call.object()["boxUgid"].is_null()) requireOwnDeck(call);
        const std::string boxUgid = ownCardDeck(call, cardUgid);
        // All fields are read before the transaction starts, so a malformed colour cannot leave a
        // new front already saved.
        const auto top = sideOf(call, "cardTop");
        const auto bottom = sideOf(call, "cardBottom");
        const auto colors = colorsOf(call);
        Store &store = *call.services.store;
        // The field updates and the deck's touch succeed or fail together. The touch runs even
        // when no field was sent.
        store.transaction([&] {
            if (top) store.exec("UPDATE deck_cards SET card_top = ? WHERE card_ugid = ?", {*top, cardUgid});
            if (bottom) store.exec("UPDATE deck_cards SET card_bottom = ? WHERE card_ugid = ?", {*bottom, cardUgid});
            // This tests whether the field was sent, not what it holds: an empty list arrives as a
            // present NULL and must be written to clear the tags.
            if (colors) store.exec("UPDATE deck_cards SET card_color = ? WHERE card_ugid = ?", {*colors, cardUgid});
            decks::touch(call.services, boxUgid);
        });
        return {{"message", "Card updated successfully"}};
    });

    router.del("/v1/card", Access::Account, [](Call &call) -> nlohmann::json {
        const auto &o = call.object();
        const auto it = o.find("cardUgid");
        // An empty id is refused as a bad request here, so it never reaches the lookup and its
        // 404.
        if (it == o.end() || !it->is_string() || it->get<std::string>().empty())
            throw ApiError(400, "Missing or invalid field: cardUgid");
        const std::string cardUgid = it->get<std::string>();
        // Must come before the deletes: once the card is gone, the join can no longer tell which
        // deck to touch.
        const std::string boxUgid = ownCardDeck(call, cardUgid);
        Store &store = *call.services.store;
        // The card's rows in deck_test_cards go before the card itself, in one transaction, so no
        // test row is left pointing at a deleted card.
        store.transaction([&] {
            store.exec("DELETE FROM deck_test_cards WHERE card_ugid = ?", {cardUgid});
            store.exec("DELETE FROM deck_cards WHERE card_ugid = ?", {cardUgid});
            decks::touch(call.services, boxUgid);
        });
        return {{"message", "Card deleted successfully"}};
    });
}

}  // namespace qserver
