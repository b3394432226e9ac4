#pragma once

#include <QCoro/QCoroTask>
#include <functional>

class QWidget;

namespace quillory {

class Core;

// The decks' add sheet: "New Deck" makes a deck of one's own, "Ready-made
// Decks" leads to the library. Both deck lists open it.
QCoro::Task<void> showAddOptionsSheet(QWidget *host, Core &core, std::function<void()> onNewDeck,
                                      std::function<void()> onReadyDecks);

}  // namespace quillory
