/*
 * Repeats one drawing under a series of clips, each at most kBandRows device rows high, or draws
 * once when the area is low enough or the transform shears or rotates.
 */
#include "ui/banded_paint.h"

#include <QPaintDevice>
#include <QTransform>
#include <cmath>

namespace quillory {

void paintInBands(QPainter &p, const QRectF &rect, const std::function<void()> &draw) {
    const QTransform world = p.worldTransform();
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Bands need a transform that keeps rows as rows.
    if (world.type() > QTransform::TxScale || !(dpr > 0)) {
        draw();
        return;
    }
    const QRectF logical = world.mapRect(rect);
    const int top = int(std::floor(logical.top() * dpr)), bottom = int(std::ceil(logical.bottom() * dpr));
    if (bottom - top <= kBandRows) {
        draw();
        return;
    }
    const double left = std::floor(logical.left() * dpr) / dpr - 1, right = std::ceil(logical.right() * dpr) / dpr + 1;
    // Device rows 0 to 50 give the bands 0–24, 24–48 and 48–50. Each clip is set without the world
    // transform, as its edges are already mapped, and narrows the caller's own clip.
    for (int row = top; row < bottom; row += kBandRows) {
        p.save();
        p.resetTransform();
        p.setClipRect(QRectF(QPointF(left, row / dpr), QPointF(right, std::min(row + kBandRows, bottom) / dpr)),
                      Qt::IntersectClip);
        p.setWorldTransform(world);
        draw();
        p.restore();
    }
}

}  // namespace quillory
