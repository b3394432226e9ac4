#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

class QPainter;
class QPointF;

namespace quillory::MenuIcons {

// A single-colour picture (an SVG resource drawn in any one colour) at
// `size` logical pixels, recoloured with `color` (its alpha included) for a
// device pixel ratio of `dpr`. Cached; a missing resource gives a null pixmap.
QPixmap tinted(const QString &resource, qreal size, const QColor &color, qreal dpr = 1.0);

// The tinted picture drawn `size` square, centred on `centre`, sharp at the
// painter's device pixel ratio.
void draw(QPainter &painter, const QString &resource, const QPointF &centre, qreal size, const QColor &color);

}  // namespace quillory::MenuIcons
