#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace quillory {

struct DeckLook;

enum class BoxConfirmAction { Delete, Archive };

// The sheet that asks before a deck is deleted or archived: true or false
// from its buttons, none when it was dismissed. It may take
// `maxHeightFactor` of the window's height.
QCoro::Task<std::optional<bool>> showBoxConfirmSheet(QWidget *context, BoxConfirmAction action, QString deckTitle,
                                                     DeckLook look, double maxHeightFactor = 0.9);
// The sheet's content alone (for its look test).
QWidget *buildBoxConfirmSheet(BoxConfirmAction action, const QString &deckTitle, const DeckLook &look);

}  // namespace quillory
