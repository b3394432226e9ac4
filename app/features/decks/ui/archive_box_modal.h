#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <nlohmann/json.hpp>

class QWidget;

namespace quillory {

class DeckRemovalService;
struct DeckLook;

// The archive confirmation with its request, for the wide panel and the deck
// screen: confirmed, the deck is archived and `onArchived` runs once; a
// failure shows the archive toast while `context` is still there. `look`
// is the opener's.
class ArchiveBoxModal {
public:
    static QCoro::Task<void> show(nlohmann::ordered_json deck, nlohmann::ordered_json displayValues, QWidget *context,
                                  std::function<void()> onArchived, DeckRemovalService &removal, DeckLook look);
};

}  // namespace quillory
