#pragma once

#include <QByteArray>

#include "services/api.service.h"
#include "services/stores/card_fields.h"

namespace quillory::api_detail {

// The cards a card list reply held.
struct CardListCards {
    CardRows rows;
    bool allObjects = true;  // false: an item of the list was no object
};

// decodeReplyBody for the reply of a deck's card list, in one pass: `out`
// gets the reply with its data.cardsList list left empty, and that list's
// cards go straight into `cards` as the store reads them, no tree built for
// them. On any error `cards` is empty. The same bytes give what
// decodeReplyBody and card_fields::fromList give.
DecodeError decodeCardListReply(const QByteArray &body, const QByteArray &contentType, Json &out, CardListCards &cards);

}  // namespace quillory::api_detail
