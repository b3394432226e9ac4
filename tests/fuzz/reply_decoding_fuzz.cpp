// The app's REST reply decoding on arbitrary replies: the first line is the
// Content-Type, the rest the body. It gives an object or says why not, and
// the one pass decoding of a card list gives what the tree and the store's
// reading of its list give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "features/decks/card_list_decoding.h"
#include "services/api.service.h"

using namespace quillory;

namespace {

// The tree's card list, when it has one, left empty.
const Json *takeCardList(Json &reply, Json &list) {
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object()) return nullptr;
    const auto cards = data->find("cardsList");
    if (cards == data->end() || !cards->is_array()) return nullptr;
    list = std::move(*cards);
    *cards = Json::array();
    return &list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray contentType = newline < 0 ? QByteArray() : input.left(newline);
    const QByteArray body = newline < 0 ? input : input.mid(newline + 1);
    Json out;
    const auto result = api_detail::decodeReplyBody(body, contentType, out);
    if ((result == api_detail::DecodeError::None) != out.is_object()) std::abort();

    Json reply;
    api_detail::CardListCards cards;
    if (api_detail::decodeCardListReply(body, contentType, reply, cards) != result) std::abort();
    if (result != api_detail::DecodeError::None) {
        if (!cards.rows.empty()) std::abort();
        return 0;
    }
    Json list;
    if (const Json *treeList = takeCardList(out, list)) {
        try {
            if (card_fields::fromList(*treeList) != cards.rows || !cards.allObjects) std::abort();
        } catch (const std::invalid_argument &) {
            if (cards.allObjects) std::abort();
        }
    }
    if (reply != out) std::abort();
    return 0;
}
