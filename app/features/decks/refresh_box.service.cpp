/*
 * Refreshes one deck by overlaying server fields on the copy it was given, stamping it with the
 * local time and writing it to the store. The deck list is asked first; the single-deck request is
 * made only when the list does not contain the deck. The two replies name their fields
 * differently, and both are mapped to the same row keys.
 */
#include "features/decks/refresh_box.service.h"

#include <QDateTime>

#include "features/decks/deck_requests.h"
#include "models/deck.model.h"
#include "utils/clock.h"
#include "utils/field_box_theme_utils.h"

namespace quillory {

namespace {

// The fallback covers a missing key or a value that is no object; a key present with null returns
// that null.
Json member(const Json &object, const char *key, Json fallback = nullptr) {
    if (!object.is_object()) return fallback;
    const auto it = object.find(key);
    return it == object.end() ? fallback : *it;
}

}  // namespace

RefreshBoxService::RefreshBoxService(DeckStore store, ApiClient &api, Clock &clock)
    : _db(store), _api(api), _clock(clock) {}

QCoro::Task<std::optional<Json>> RefreshBoxService::refreshBox(Json given) {
    const QString id = deck::boxUgid(given);
    // Starting from the given deck keeps the keys that neither reply sets.
    Json result = given;
    bool found = false;
    const Json listReply = co_await deck_requests::deckListReply(_api);
    const Json list = member(listReply, "data");
    for (const Json &d : list.is_array() ? list : Json::array()) {
        if (deck::boxUgid(d) != id) continue;
        // A key the server left out is overwritten with null here, not kept from the given deck.
        for (const char *key : {"sections", "box_ugid", "box_title", "box_image", "time_last_finish", "test_positions",
                                "box_theme", "boxStatus"})
            result[key] = member(d, key);
        for (const char *key : {"test_time_interval", "total_cards_count", "position_one_cards_count"})
            result[key] = FieldBoxThemeUtils::safeParseInt(member(d, key));
        found = true;
        break;
    }
    if (!found) {
        const Json reply = co_await deck_requests::deckReply(id);
        const auto data = reply.find("data");
        // Returns before the store is touched, so the deck's row stays as it was.
        if (data == reply.end() || data->is_null()) co_return std::nullopt;
        const Json info = member(*data, "boxInfo", Json::object());
        result["box_ugid"] = member(info, "boxUgid");
        result["box_title"] = member(info, "boxTitle");
        result["box_image"] = member(info, "boxImage");
        result["time_last_finish"] = member(info, "timeLastFinish");
        result["test_positions"] = member(info, "boxTestPositions");
        result["box_theme"] = member(info, "boxTheme");
        const Json status = member(*data, "boxStatus");
        result["boxStatus"] = status.is_object() ? status : Json::object();
        // The single-deck branch does not set total_cards_count or position_one_cards_count, so
        // these keep the given deck's values.
        result["test_time_interval"] = FieldBoxThemeUtils::safeParseInt(member(*data, "boxTestTimeInterval"));
    }
    // Local time without a zone, like the other local stamps.
    result["last_update"] = QDateTime::fromMSecsSinceEpoch(_clock.nowMs())
                                .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"))
                                .toStdString();
    co_await _db.updateBox(result);
    co_return result;
}

}  // namespace quillory
