#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "services/api.service.h"

namespace quillory {

class Clock;
class DatabaseService;

// The refresh of one deck for the deck screen: from the deck list, else from
// the single-deck reply; the result is written to the deck's row.
class RefreshBoxService {
public:
    RefreshBoxService(DatabaseService &db, Clock &clock);

    // The refreshed copy of `deck`, or nothing when the server has no data
    // for it. Its `last_update` becomes the local time, so the next list
    // merge fetches the deck's cards again. Request failures reach the caller.
    QCoro::Task<std::optional<Json>> refreshBox(Json deck);

private:
    DatabaseService &_db;
    Clock &_clock;
};

}  // namespace quillory
