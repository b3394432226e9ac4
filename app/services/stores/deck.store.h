#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "services/stores/card_fields.h"

namespace quillory {

class DatabaseService;

// The deck tables (box, archived_box), the cards and the deck library's
// cached lists. Decks and cards travel as JSON objects in the server's own
// shape; lists are JSON arrays of objects. The four bulk writers run under
// the store's busy retry and repair.
class DeckStore {
public:
    explicit DeckStore(DatabaseService &db) : _db(db) {}

    QCoro::Task<nlohmann::ordered_json> getBoxes();
    QCoro::Task<nlohmann::ordered_json> getArchivedBoxes();  // never throws
    QCoro::Task<void> saveBoxes(nlohmann::ordered_json decks);
    QCoro::Task<void> updateBox(nlohmann::ordered_json deck);
    QCoro::Task<void> replaceArchivedBoxes(nlohmann::ordered_json decks);
    QCoro::Task<void> deleteBox(QString boxUgid);
    // Forgets every deck's server stamp, so the next sync fetches the cards
    // of each (after the store lost them).
    QCoro::Task<void> forgetStamps();
    QCoro::Task<void> replaceCardsForBox(QString boxUgid, nlohmann::ordered_json cards);
    QCoro::Task<void> replaceCardsForBox(QString boxUgid, CardRows cards);
    // The same, and the deck's row written in the same transaction: a sync
    // stores a changed deck's cards and its new stamp together.
    QCoro::Task<void> replaceCardsAndSaveBox(QString boxUgid, CardRows cards, nlohmann::ordered_json deck);
    QCoro::Task<void> saveCards(QString boxUgid, nlohmann::ordered_json cards);
    QCoro::Task<nlohmann::ordered_json> getCardsForBox(QString boxUgid);
    QCoro::Task<void> deleteCard(QString cardUgid);
    QCoro::Task<void> updateCardColor(QString cardUgid, QStringList colors);
    QCoro::Task<void> updateCardContent(QString cardUgid, QString front, QString back);
    QCoro::Task<qint64> countCardsWithPositionGreaterThanOne();  // never throws
    QCoro::Task<void> saveSharedBoxes(QString languageCode, QString category, QString subject,
                                      nlohmann::ordered_json decks);
    // nullopt when that combination was never saved.
    QCoro::Task<std::optional<nlohmann::ordered_json>> getSharedBoxes(QString languageCode, QString category,
                                                                      QString subject);

private:
    DatabaseService &_db;
};

}  // namespace quillory
