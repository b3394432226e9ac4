/*
 * Draws faint brown rules across a card, leaving its bottom edge without one.
 */
#include "features/study/ui/paper_lines_painter.h"

#include <QPainter>

namespace quillory {

QList<QLineF> PaperLinesPainter::lines(QSizeF size) {
    QList<QLineF> out;
    // A height of 84 gives lines at 28 and 56 only.
    for (double y = 28; y < size.height(); y += 28) out.append(QLineF(56, y, size.width() - 16, y));
    return out;
}

void PaperLinesPainter::paint(QPainter &p, QSizeF size) {
    p.save();
    QColor ink(0x8B, 0x45, 0x13);
    ink.setAlphaF(0.1);
    p.setPen(QPen(ink, 0.5));
    for (const QLineF &line : lines(size)) p.drawLine(line);
    p.restore();
}

}  // namespace quillory
