#pragma once

#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

class QRandomGenerator;

namespace quillory {

// The session's order of a fetched deck. Flip swaps every card but the
// multiple-choice ones, at every load. Without a previous order the cards
// come as sent, shuffled when asked; with one, the cards already seen keep
// their places and the new ones follow in the server's order.
nlohmann::ordered_json prepareCards(const nlohmann::ordered_json &cards, bool flip,
                                    const std::optional<QStringList> &previousOrder, bool shuffle,
                                    QRandomGenerator *random = nullptr);

}  // namespace quillory
