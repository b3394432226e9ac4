#include "ui/sign_in_backdrop.h"

#include <QLinearGradient>
#include <QPainter>

namespace quillory {

void paintSignInBackdrop(QPainter &painter, const QRect &rect) {
    QLinearGradient gradient(0, rect.top(), 0, rect.top() + rect.height());
    gradient.setColorAt(0, QColor(0x00, 0x12, 0x3E));
    gradient.setColorAt(1, QColor(0x01, 0x1A, 0x53));
    painter.fillRect(rect, gradient);
}

}  // namespace quillory
