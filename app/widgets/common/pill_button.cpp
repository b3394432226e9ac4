/*
 * Draws a push button by hand, from the rounded fill up to the icon and text, and reports a size
 * that matches that drawing. The setters store a value and schedule a repaint. sizeHint and
 * paintEvent share the gap and padding constants, so a button given its hinted width has room for
 * its whole text.
 */
#include "widgets/common/pill_button.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include "ui/focus_ring.h"

namespace quillory {

namespace {
constexpr int kIconGap = 6;
constexpr int kSidePadding = 16;
}  // namespace

PillButton::PillButton(QWidget *parent) : QPushButton(parent) {
    setAttribute(Qt::WA_Hover);
    setIconSize(QSize(18, 18));
}

void PillButton::setFill(const QBrush &fill) {
    _fill = fill;
    update();
}

void PillButton::setInk(const QColor &ink) {
    _ink = ink;
    update();
}

void PillButton::setRadius(qreal radius) {
    _radius = radius;
    update();
}

// An 18-pixel icon and a 50-pixel text give 18 + 6 + 50 + 32 = 106 pixels of width. The height
// never goes below 40.
QSize PillButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const int iconWidth = icon().isNull() ? 0 : iconSize().width() + kIconGap;
    return {iconWidth + metrics.horizontalAdvance(text()) + 2 * kSidePadding, qMax(40, metrics.height() + 16)};
}

void PillButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), _radius, _radius);
    QBrush fill = _fill;
    if (fill.gradient()) {
        // Gradients given in 0..1 stretch over the button.
        QLinearGradient stretched(*static_cast<const QLinearGradient *>(fill.gradient()));
        stretched.setCoordinateMode(QGradient::ObjectMode);
        fill = QBrush(stretched);
    }
    p.fillPath(shape, fill);
    // Hover and keyboard focus share a faint white veil, and a press makes it stronger.
    if (isDown() || underMouse() || FocusRing::keyboardFocused(this))
        p.fillPath(shape, QColor(255, 255, 255, isDown() ? 40 : 22));
    if (!isEnabled()) p.fillPath(shape, QColor(0, 0, 0, 70));

    const QFontMetrics metrics(font());
    const bool hasIcon = !icon().isNull();
    // In a button narrower than its hint the text gives way, not the icon: 100 pixels with an
    // 18-pixel icon leave 100 - 32 - 24 = 44 for the text.
    const int textWidth = qMin(metrics.horizontalAdvance(text()),
                               width() - 2 * kSidePadding - (hasIcon ? iconSize().width() + kIconGap : 0));
    const int groupWidth = textWidth + (hasIcon ? iconSize().width() + kIconGap : 0);
    int x = (width() - groupWidth) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRect iconRect, textRect;
    if (hasIcon) {
        // Right to left, the icon takes the group's right end and x stays put for the text.
        const int iconX = rtl ? x + groupWidth - iconSize().width() : x;
        iconRect = QRect(QPoint(iconX, (height() - iconSize().height()) / 2), iconSize());
        if (!rtl) x += iconSize().width() + kIconGap;
    }
    textRect = QRect(x, 0, textWidth, height());
    if (hasIcon) icon().paint(&p, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    p.setPen(_ink);
    p.setFont(font());
    const bool fits = metrics.horizontalAdvance(text()) <= textWidth;
    if (fits) textRect.adjust(-2, 0, 2, 0);  // shaped text can round a pixel wider than its advance
    p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
               fits ? text() : metrics.elidedText(text(), Qt::ElideRight, textWidth));
}

}  // namespace quillory
