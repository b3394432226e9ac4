#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "services/api.service.h"
#include "services/stores/card_fields.h"

namespace quillory {

// The deck reads of the server, in one place: GET, not silent, the client's
// own time-out. Failures are the client's ApiException.
namespace deck_requests {

// The `data` list of /v1/box/list/all; a reply whose data is no list fails
// as "Invalid response format". Asked of `api`, sharing the request already
// on its way (the panel, the home list and the deck screen's refresh ask at
// once after a change).
QCoro::Task<Json> deckList(ApiClient &api);
// The reply of /v1/box/list/all as it came.
QCoro::Task<Json> deckListReply(ApiClient &api);
// The reply of /v1/box/list/archived as it came.
QCoro::Task<Json> archivedReply();
// The cards of the deck's `cardsList`, as the store reads them; nothing when
// the reply has no such list, std::invalid_argument when an item of it is no
// object.
QCoro::Task<std::optional<CardRows>> cardsOf(QString boxUgid);
// The reply of /v1/box/<id> as it came.
QCoro::Task<Json> deckReply(QString boxUgid);

}  // namespace deck_requests
}  // namespace quillory
