#pragma once

#include <QImage>
#include <QRect>

class QColor;
class QPainter;
class QRectF;
class QWidget;

namespace quillory {

// A Gaussian-looking blur (three box passes) of `image` with standard
// deviation `sigma` in pixels; edges repeat their border pixels. Large sigmas
// are blurred at a reduced size and scaled back, which looks the same.
QImage blurImage(const QImage &image, qreal sigma);

// What is drawn behind `widget` inside `rect` (widget coordinates): its
// parent's own painting and the siblings stacked below it. Nothing of the
// widget itself or of what lies above it. Safe to call from the widget's
// paint event.
QImage grabBehind(const QWidget *widget, const QRect &rect);

// A filled rounded rectangle blurred with `sigma` (glows, paper shadows),
// drawn from a small cache since the same few shapes repeat on every frame.
void drawSoftRoundedRect(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal sigma);

}  // namespace quillory
