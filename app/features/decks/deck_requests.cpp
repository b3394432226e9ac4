#include "features/decks/deck_requests.h"

#include <memory>
#include <stdexcept>

#include "features/decks/card_list_decoding.h"
#include "services/api_paths.h"

namespace quillory::deck_requests {

QCoro::Task<Json> deckListReply(ApiClient &api) {
    // The panel, the home list and the deck screen's refresh all ask at
    // once after a change: one request answers them all.
    co_return co_await api.getShared(QStringLiteral("/v1/box/list/all"));
}

QCoro::Task<Json> deckList(ApiClient &api) {
    const Json reply = co_await deckListReply(api);
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_array())
        throw ApiException(QString::fromLatin1(api_messages::kInvalidResponse));
    co_return *data;
}

QCoro::Task<Json> archivedReply() {
    co_return co_await ApiService::get(QStringLiteral("/v1/box/list/archived"));
}

QCoro::Task<std::optional<CardRows>> cardsOf(QString boxUgid) {
    // The cards are decoded straight into rows: a large deck's list is never
    // built as a tree.
    auto cards = std::make_shared<api_detail::CardListCards>();
    ApiRequestOptions options;
    options.decode = [cards](const QByteArray &body, const QByteArray &contentType, Json &out) {
        return api_detail::decodeCardListReply(body, contentType, out, *cards);
    };
    const Json reply = co_await ApiService::get(api_paths::withId("/v1/card/list/", boxUgid), std::move(options));
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object()) co_return std::nullopt;
    const auto list = data->find("cardsList");
    if (list == data->end() || !list->is_array()) co_return std::nullopt;
    if (!cards->allObjects) throw std::invalid_argument("a card must be a JSON object");
    std::optional<CardRows> rows(std::move(cards->rows));
    co_return rows;
}

QCoro::Task<Json> deckReply(QString boxUgid) {
    co_return co_await ApiService::get(api_paths::withId("/v1/box/", boxUgid));
}

}  // namespace quillory::deck_requests
