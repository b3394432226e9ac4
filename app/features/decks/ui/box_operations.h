#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

#include "features/decks/deck_removal.service.h"

namespace quillory {

class HomeMainWidget;

// Delete, archive and restore from the phone deck list: an open sheet over
// the list (the deck's options) closes first, the confirmation follows, then
// the request; success refreshes the list, failure shows its toast, and
// neither happens once the list has gone.
class BoxOperations {
public:
    using Json = nlohmann::ordered_json;

    static QCoro::Task<void> handleDelete(HomeMainWidget *list, Json deck);
    static QCoro::Task<void> handleArchive(HomeMainWidget *list, Json deck);
    // No confirmation.
    static QCoro::Task<void> handleUnarchive(HomeMainWidget *list, QString boxUgid);

private:
    static QCoro::Task<void> _executeDelete(HomeMainWidget *list, DeckRemovalService removal, Json deck);
    static QCoro::Task<void> _executeArchive(HomeMainWidget *list, DeckRemovalService removal, Json deck);
};

}  // namespace quillory
