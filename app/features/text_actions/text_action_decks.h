#pragma once

#include "features/text_actions/text_actions.service.h"

namespace quillory {

class DatabaseService;
class Preferences;

// The stored decks in the user's order, for the text actions.
class StoredTextActionDecks : public TextActionDecks {
public:
    StoredTextActionDecks(DatabaseService &database, Preferences &prefs) : _database(database), _prefs(prefs) {}

    QCoro::Task<QList<TextActionDeck>> list() override;
    bool isSubject(const QString &theme) const override;
    void cardsAdded() override;

private:
    DatabaseService &_database;
    Preferences &_prefs;
};

}  // namespace quillory
