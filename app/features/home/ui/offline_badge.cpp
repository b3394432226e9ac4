/*
 * Paints the offline sign in the shape picked at construction. A disc gets its fixed size in the
 * constructor, while a pill gets one only in setLabel, measured from the word and font, so a pill
 * needs setLabel before its size means anything. paintEvent places the icon and word with the same
 * spacing constants that setLabel adds up, so measuring and painting must change together.
 */
#include "features/home/ui/offline_badge.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "widgets/common/menu_icons.h"

namespace quillory {

namespace {

const QString kSignalIcon = QStringLiteral(":/images/menu/wifi_off.svg");
constexpr int kDisc = 28;
constexpr qreal kPillIcon = 12;
constexpr qreal kPillStart = 8;  // before the icon
constexpr qreal kPillGap = 4;    // between the icon and the word
constexpr qreal kPillEnd = 10;   // after the word

}  // namespace

OfflineBadge::OfflineBadge(Shape shape, QWidget *parent) : QWidget(parent), _shape(shape) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (_shape == Shape::Disc) setFixedSize(kDisc, kDisc);
}

// Call it again whenever the word or font changes, since nothing else resizes the pill. A disc
// keeps its size and uses the text only as its accessible name.
void OfflineBadge::setLabel(const QString &text, const QFont &font) {
    _text = text;
    _font = font;
    setAccessibleName(_text);
    if (_shape == Shape::Pill) {
        const QFontMetricsF fm(_font);
        const qreal h = qMax<qreal>(20, fm.height() + 6);
        // Rounded up so that the word is not cut: 40.3 wide gives 8 + 12 + 4 + 40.3 + 10 = 74.3,
        // so 75.
        setFixedSize(int(std::ceil(kPillStart + kPillIcon + kPillGap + fm.horizontalAdvance(_text) + kPillEnd)),
                     int(std::ceil(h)));
    }
    update();
}

void OfflineBadge::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (_shape == Shape::Disc) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The half-pixel inset keeps the smoothed edge inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(QColor::fromRgba(0xFFFF5252));
        p.drawEllipse(r);
        MenuIcons::draw(p, kSignalIcon, r.center(), 16, Qt::white);
        return;
    }
    p.setBrush(QColor(18, 16, 28, 225));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    MenuIcons::draw(p, kSignalIcon, QPointF(kPillStart + kPillIcon / 2, height() / 2.0), kPillIcon,
                    QColor(255, 120, 120));
    p.setFont(_font);
    p.setPen(Qt::white);
    // A box of the text's own width: right-to-left text aligns to its start,
    // which must not move it in a left-to-right pill.
    const qreal w = QFontMetricsF(_font).horizontalAdvance(_text) + 1;
    p.drawText(QRectF(kPillStart + kPillIcon + kPillGap, 0, w, height()),
               Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, _text);
}

}  // namespace quillory
