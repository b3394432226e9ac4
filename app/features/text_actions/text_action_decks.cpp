/*
 * Feeds the text actions from the deck store: rows are read, put in the order kept in the
 * preferences and reduced to id, title and theme.
 */
#include "features/text_actions/text_action_decks.h"

#include "features/common/subjects.data.h"
#include "features/decks/box_order.service.h"
#include "services/stores/deck.store.h"
#include "utils/value_notifier.h"

namespace quillory {

QCoro::Task<QList<TextActionDeck>> StoredTextActionDecks::list() {
    const nlohmann::ordered_json stored = co_await DeckStore(_database).getBoxes();
    const nlohmann::ordered_json ordered = BoxOrderService::applyOrder(stored, BoxOrderService(_prefs).getOrder());
    QList<TextActionDeck> decks;
    for (const auto &row : ordered) {
        if (!row.is_object()) continue;
        // A missing or non-string field becomes an empty string instead of throwing. The row is
        // still listed, so callers must filter out decks without an id or title.
        const auto text = [&row](const char *key) {
            const auto it = row.find(key);
            return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
        };
        decks << TextActionDeck{text("box_ugid"), text("box_title"), text("box_theme")};
    }
    co_return decks;
}

bool StoredTextActionDecks::isSubject(const QString &theme) const {
    return !theme.isEmpty() && SubjectsData::indexOf(theme) >= 0;
}

void StoredTextActionDecks::cardsAdded() {
    homeMainRefreshTick().bump();
}

}  // namespace quillory
