/*
 * Makes a fixed-size button that paints just a centred symbol and runs a callback when clicked.
 */
#include "panel/kit/panel_icon_button.h"

#include <QPainter>

#include "panel/kit/brand_symbols.h"

namespace quillory::runner {

PanelIconButton::PanelIconButton(QString symbol, const QString &help, QColor tint, qreal size,
                                 std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), _symbol(std::move(symbol)), _tint(tint), _size(size) {
    setToolTip(help);
    setAccessibleName(help);
    setFixedSize(22, 22);
    setCursor(Qt::PointingHandCursor);
    // Without a focus policy a click leaves the keyboard focus where it was, such as in a field
    // being edited.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        // Calling an empty std::function throws, so a button without an action ignores the click.
        if (action) action();
    });
}

void PanelIconButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QRectF box(rect());
    paintPanelSymbol(p, QRectF(box.center().x() - _size / 2, box.center().y() - _size / 2, _size, _size), _symbol,
                     _tint);
}

}  // namespace quillory::runner
