// Decks of an account: lists, one deck, create, edit, archive, delete, the
// test schedule.
#include <httplib.h>

#include "crypto.h"
#include "decks.h"
#include "quota.h"
#include "router.h"
#include "routes/deck_access.h"
#include "routes/routes.h"
#include "services.h"
#include "store.h"

namespace qserver {

namespace {

// One path segment: the client percent-encodes ids, the router decodes them.
const std::string kSegment = "([^/]{1,200})";

// Reads the first capture group of the route's pattern, so it fits only routes whose path holds
// kSegment; index 0 would give the whole matched path.
std::string pathId(const Call &call) {
    return call.request.matches[1].str();
}

// A deck's picture is a name or an address: bounded like one.
constexpr std::size_t kMaxPictureLength = 2048;

// An empty string passes, which lets a deck be saved without a picture. The limit counts bytes, as
// std::string does, so text outside ASCII reaches it with fewer characters.
std::string requireText(const Call &call, const char *key, std::size_t maxLength = kMaxPictureLength) {
    const auto &o = call.object();
    const auto it = o.find(key);
    // The type test must come before get: on a number or null, get<std::string> would throw the
    // JSON library's own type error instead of the 400 that names the field.
    if (it == o.end() || !it->is_string() || it->get<std::string>().size() > maxLength)
        throw ApiError(400, std::string("Missing or invalid field: ") + key);
    return it->get<std::string>();
}

// Both bounds are inclusive: with 1 and 8760, the values 1 and 8760 pass while 0 and 8761 are
// refused. A number written with a fraction, even 5.0, is refused as well, because the JSON
// library holds it as a float.
std::int64_t requireInteger(const Call &call, const char *key, std::int64_t min, std::int64_t max) {
    const auto &o = call.object();
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer() || it->get<std::int64_t>() < min || it->get<std::int64_t>() > max)
        throw ApiError(400, std::string("Missing or invalid field: ") + key);
    return it->get<std::int64_t>();
}

// Serves both archive routes. The UPDATE has no account condition of its own, so the id must come
// from requireOwnDeck and not straight from the request.
void setArchived(Call &call, bool archived) {
    const std::string boxUgid = requireOwnDeck(call);
    call.services.store->exec("UPDATE decks SET archived = ? WHERE box_ugid = ?",
                              {std::int64_t{archived ? 1 : 0}, boxUgid});
    // Each UPDATE of a deck in these routes is followed by decks::touch with the same id; a new
    // one needs the same call.
    decks::touch(call.services, boxUgid);
}

}  // namespace

// Handlers report failure by throwing ApiError and return only the success body: reads answer
// under "data", edits with a "message", and create with both.
void addBoxRoutes(Router &router) {
    // The fixed paths first: the single-deck pattern would take them too.
    router.get("/v1/box/list/all", Access::Account, [](Call &call) -> nlohmann::json {
        // The last argument is the only difference between this list and the archived one.
        return {{"data", decks::list(call.services, call.account().ugid, false)}};
    });
    router.get("/v1/box/list/archived", Access::Account, [](Call &call) -> nlohmann::json {
        return {{"data", decks::list(call.services, call.account().ugid, true)}};
    });
    router.get("/v1/box/balance/" + kSegment, Access::Account, [](Call &call) -> nlohmann::json {
        const std::string boxUgid = requireOwnPathDeck(call);
        // The row is used without a test because requireOwnPathDeck has just supplied the id; with
        // an unchecked id the result could be empty and must not be dereferenced.
        const auto row = call.services.store->queryOne("SELECT balance_cards FROM decks WHERE box_ugid = ?", {boxUgid});
        // NULL means that no balance was ever set. The default is answered but not stored, so such
        // decks follow a later change of kDefaultBalance, while a stored 0 comes back as 0.
        const std::int64_t balance = isNull((*row)[0]) ? decks::kDefaultBalance : asInt((*row)[0]);
        return {{"data", {{"balance_cards", balance}}}};
    });
    router.get("/v1/box/" + kSegment, Access::Account, [](Call &call) -> nlohmann::json {
        // The account goes in with the id, and one 404 answers for every empty result, so the
        // caller is not told why the deck was not found.
        const auto deck = decks::find(call.services, call.account().ugid, pathId(call));
        if (!deck) throw ApiError(404, "Box not found!");
        const auto &d = *deck;
        // Turns the stored snake_case keys into the client's names. The status and the test
        // interval sit beside boxInfo, not inside it, and clients depend on that nesting.
        return {{"data",
                 {{"boxInfo",
                   {{"boxUgid", d["box_ugid"]},
                    {"boxTitle", d["box_title"]},
                    {"boxImage", d["box_image"]},
                    {"timeLastFinish", d["time_last_finish"]},
                    {"boxTestPositions", d["test_positions"]},
                    {"boxTheme", d["box_theme"]}}},
                  {"boxStatus", d["boxStatus"]},
                  {"boxTestTimeInterval", d["test_time_interval"]}}}};
    });

    // A repeated create (same Idempotency-Key) makes no second deck.
    router.post(
        "/v1/box", Access::Account, idempotent([](Call &call) -> nlohmann::json {
            // All three fields are checked before the id is made and the row inserted, so a
            // refused request leaves nothing behind.
            const std::string title = call.requireString("boxTitle");
            const std::string image = requireText(call, "boxImage");
            const std::string theme = call.requireString("boxTheme");
            const std::string boxUgid = crypto::randomHex(12);
            Services &s = call.services;
            // The row gets two separate random ids, and box_ugid is the one the other routes look
            // up. The clock counts seconds, hence the factor for stamp_ms: 1700000000 becomes
            // 1700000000000.
            s.store->exec(
                "INSERT INTO decks (box_ugid, account_ugid, ugid, box_title, box_theme, box_image, time_created, "
                "stamp_ms) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {boxUgid, call.account().ugid, crypto::randomHex(12), title, theme, image, isoUtc(s.now()),
                 s.now() * 1000});
            // The deck is read back under the same account and id that were just inserted, so the
            // answer also holds what the insert did not set. Its keys are those of decks::find,
            // not the renamed ones of the single-deck route.
            return {{"message", "Box created successfully"}, {"data", *decks::find(s, call.account().ugid, boxUgid)}};
        }));
    router.put("/v1/box", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string boxUgid = requireOwnDeck(call);
        // Editing changes the title and the picture; the subject stays.
        const std::string title = call.requireString("boxTitle");
        // The picture has to be sent with every edit: leaving it out gives 400 and does not mean
        // "keep the old one", while an empty string clears it.
        const std::string image = requireText(call, "boxImage");
        call.services.store->exec("UPDATE decks SET box_title = ?, box_image = ? WHERE box_ugid = ?",
                                  {title, image, boxUgid});
        decks::touch(call.services, boxUgid);
        return {{"message", "Box updated successfully"}};
    });
    router.del("/v1/box", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string boxUgid = requireOwnDeck(call);
        Store &store = *call.services.store;
        // One transaction, so a failure between the two statements cannot leave a deck stripped of
        // its cards. The cards go first because they refer to the deck.
        store.transaction([&] {
            store.exec("DELETE FROM deck_cards WHERE box_ugid = ?", {boxUgid});
            store.exec("DELETE FROM decks WHERE box_ugid = ?", {boxUgid});
        });
        return {{"message", "Box deleted successfully"}};
    });
    router.put("/v1/box/archive", Access::Account, [](Call &call) -> nlohmann::json {
        setArchived(call, true);
        return {{"message", "Box archived successfully"}};
    });
    router.put("/v1/box/unarchive", Access::Account, [](Call &call) -> nlohmann::json {
        setArchived(call, false);
        return {{"message", "Box unarchived successfully"}};
    });

    router.post("/v1/box/change-test-interval", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string boxUgid = requireOwnDeck(call);
        // Whole hours, from 1 to 8760 (365 days). The column takes text, so 48 is stored as "48".
        // Clearing due_at also drops a due time set earlier through subtract-time.
        const std::int64_t hours = requireInteger(call, "testTimeInterval", 1, 24 * 365);
        // The next test falls due by the new interval from the last finish.
        call.services.store->exec("UPDATE decks SET test_time_interval = ?, due_at = NULL WHERE box_ugid = ?",
                                  {std::to_string(hours), boxUgid});
        decks::touch(call.services, boxUgid);
        return {{"message", "Test interval updated successfully"}};
    });
    router.put("/v1/box/subtract-time", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string boxUgid = requireOwnDeck(call);
        // Sets the due time to the present moment, whatever time was left; the interval itself is
        // not changed.
        call.services.store->exec("UPDATE decks SET due_at = ? WHERE box_ugid = ?", {call.services.now(), boxUgid});
        decks::touch(call.services, boxUgid);
        return {{"message", "Test time updated successfully"}};
    });
    router.put("/v1/box/balance", Access::Account, [](Call &call) -> nlohmann::json {
        const std::string boxUgid = requireOwnDeck(call);
        // Zero is a valid balance and is stored as such, so it stays distinct from a deck that has
        // none.
        const std::int64_t cards = requireInteger(call, "balanceCards", 0, 10000);
        call.services.store->exec("UPDATE decks SET balance_cards = ? WHERE box_ugid = ?", {cards, boxUgid});
        decks::touch(call.services, boxUgid);
        return {{"message", "Balance updated successfully"}};
    });
}

}  // namespace qserver
