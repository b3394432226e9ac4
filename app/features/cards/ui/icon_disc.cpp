/*
 * Paints a filled circle and an optional icon into a transparent pixmap and returns it in a
 * centred label.
 */
#include "features/cards/ui/icon_disc.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace quillory {

QLabel *iconDisc(int size, const QColor &fill, const std::function<void(QPainter &)> &paintIcon, QWidget *parent) {
    QPixmap disc(size, size);
    disc.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the label takes the pixmap.
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(0, 0, size, size));
        if (paintIcon) paintIcon(p);
    }
    auto *label = new QLabel(parent);
    label->setPixmap(disc);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace quillory
