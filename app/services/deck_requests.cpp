#include "services/deck_requests.h"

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

QCoro::Task<std::optional<Json>> cardsOf(QString boxUgid) {
    Json reply = co_await ApiService::get(api_paths::withId("/v1/card/list/", boxUgid));
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object()) co_return std::nullopt;
    const auto cards = data->find("cardsList");
    if (cards == data->end() || !cards->is_array()) co_return std::nullopt;
    // Moved out: the list of a large deck is not copied.
    std::optional<Json> list(std::move(*cards));
    co_return list;
}

QCoro::Task<Json> deckReply(QString boxUgid) {
    co_return co_await ApiService::get(api_paths::withId("/v1/box/", boxUgid));
}

}  // namespace quillory::deck_requests
