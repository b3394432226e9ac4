#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "services/api.service.h"
#include "services/stores/deck.store.h"

namespace quillory {

class Clock;

// The refresh of one deck for the deck screen: from the deck list, else from
// the single-deck reply; the result is written to the deck's row.
class RefreshBoxService {
public:
    RefreshBoxService(DeckStore store, ApiClient &api, Clock &clock);

    // The refreshed copy of `deck`, or nothing when the server has no data
    // for it. Its `last_update` becomes the local time, so the next list
    // merge fetches the deck's cards again. Request failures reach the caller.
    QCoro::Task<std::optional<Json>> refreshBox(Json deck);

private:
    DeckStore _db;
    ApiClient &_api;
    Clock &_clock;
};

}  // namespace quillory
