/*
 * Paints an option row by hand: a framed background, a gradient tile with the icon, and the label
 * elided to the space left. The constructor fixes colours and font from the theme and language of
 * that moment, and paintEvent() combines them with the pressed, hover and direction state it
 * finds. Clicking is inherited from QAbstractButton.
 */
#include "features/decks/ui/fancy_option_button.h"

#include <QPainter>
#include <QPainterPath>

#include "config/app_themes.h"
#include "core/core.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "widgets/common/menu_icons.h"

namespace quillory {

FancyOptionButton::FancyOptionButton(Core &context, QString icon, QString label, QList<QColor> gradient,
                                     QWidget *parent)
    : QAbstractButton(parent), _icon(std::move(icon)), _gradient(std::move(gradient)) {
    setObjectName(QStringLiteral("fancyOptionButton"));
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(56);
    _paper = context.themeProvider().themeName() == AppThemes::kPapercraft;
    _text = _paper ? QColor(0x5D, 0x40, 0x37) : QColor(255, 255, 255, 235);
    _frame = _paper ? QColor(0x8B, 0x5E, 0x3C, 70) : QColor(255, 255, 255, 30);
    _font =
        QFont(_paper ? QStringLiteral("LucidaGrande")
                     : AppThemes::getFontFamily(context.localeProvider().languageCode(), QStringLiteral("LexendDeca")));
    _font.setPixelSize(14);
    _font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
}

// Returns at least two colours, which paintEvent() relies on when it takes the first two. A
// gradient of one colour is filled up with blue, an empty one becomes blue twice, and papercraft
// ignores the gradient.
QList<QColor> FancyOptionButton::tileColours() const {
    if (_paper) return {QColor(0xC8, 0x9F, 0x6E), QColor(0x8B, 0x5E, 0x3C)};
    QList<QColor> out;
    for (QColor c : _gradient) {
        c.setAlphaF(0.9);
        out << c;
    }
    while (out.size() < 2) out << QColor(0x42, 0x85, 0xF4);
    return out;
}

void FancyOptionButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the 1 px frame on pixel centres, so it is drawn sharp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath row;
    row.addRoundedRect(box, 14, 14);
    // Pressed wins over hovered: the white overlay has alpha 30 pressed, 20 hovered and 12 at
    // rest. Papercraft tells only pressed from not pressed.
    p.fillPath(row, _paper ? QColor(0xFF, 0xF8, 0xE7, isDown() ? 255 : 200)
                           : QColor(255, 255, 255, isDown() ? 30 : (underMouse() ? 20 : 12)));
    p.setPen(QPen(_frame, 1));
    p.drawPath(row);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF tile(rtl ? box.right() - 12 - 32 : box.left() + 12, box.center().y() - 16, 32, 32);
    const QList<QColor> colours = tileColours();
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0, colours[0]);
    fill.setColorAt(1, colours[1]);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, 9, 9);
    p.fillPath(tileShape, fill);
    MenuIcons::draw(p, _icon, tile.center(), 18, Qt::white);
    p.setFont(_font);
    p.setPen(_text);
    // The label keeps 14 px from the tile and 12 from the far edge. At a width of 320 the tile
    // spans 12.5 to 44.5 and the text gets 58.5 to 307.5, 249 px; right to left it is 12.5 to
    // 261.5, the same width.
    const QRectF textBox =
        rtl ? QRectF(box.left() + 12, box.top(), tile.left() - 14 - box.left() - 12, box.height())
            : QRectF(tile.right() + 14, box.top(), box.right() - 12 - tile.right() - 14, box.height());
    // The side is already chosen by direction, so AlignAbsolute keeps Qt from flipping it a second
    // time.
    p.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, int(textBox.width())));
}

}  // namespace quillory
