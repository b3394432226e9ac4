#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <Qt>
#include <functional>

class QWidget;

namespace quillory {

struct DeckLook;
class OverlayEntry;

// What the "Remove Card?" dialog shows of one card, and the names its parts
// go by (`<names>Dialog`, `<names>Title`, `<names>Preview`, and the two
// sides' texts `frontName`, `backName`).
struct RemoveCardPrompt {
    QString front, back;  // a side left empty is not shown
    QString frontLabel, backLabel;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QString names = QStringLiteral("cardRemove");
    QString frontName, backName;
};

// Asks whether to remove the card, in a dialog over `context`'s window: true
// for "Remove", false for "Cancel", a dismissal or no window. `opened` hears
// of the dialog as it shows.
QCoro::Task<bool> confirmCardRemoval(QWidget *context, const DeckLook &look, RemoveCardPrompt prompt,
                                     std::function<void(OverlayEntry *)> opened = {});

}  // namespace quillory
