#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace quillory {

// The line icons of the text actions, in the settings rows' stroke style.
enum class TextActionIcon {
    explain,    // a light bulb
    translate,  // the translate sign
    makeCards,  // a stack of cards
    makeCard,   // a card with a plus
    settings,   // a gear
    copy,
    check,
    close,
    person,
    hourglass,
    box,
    offline,
    error,
};

void paintTextActionIcon(QPainter &painter, TextActionIcon icon, const QRectF &box, const QColor &color);
// The icon of an action name; the error mark for any other text.
TextActionIcon textActionIconOf(const QString &action);
// The icon as a button icon `size` pixels square.
QIcon textActionQIcon(TextActionIcon icon, int size, const QColor &color, qreal dpr = 2.0);

}  // namespace quillory
