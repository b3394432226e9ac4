#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>

class QColor;
class QImage;
class QPainter;
class QPen;

namespace quillory::soft {

// Shapes drawn as if blurred by a Gaussian of standard deviation `sigma`
// (logical pixels, before the painter's transform). QPainter has no blur
// mask, so discs use a radial gradient with the exact blurred profile and
// other shapes go through a small offscreen layer, downsampled as far as the
// blur hides it.

// Sigma of a shadow's blur radius, the usual conversion for box shadows.
qreal sigmaForBlurRadius(qreal blurRadius);

// Intensity (0..1) at distance `u` from the centre of a disc of radius `k`
// convolved with a unit Gaussian; both in units of sigma.
qreal blurredDiscProfile(qreal k, qreal u);

// A filled disc of `radius` in `color`, blurred with `sigma` (a plain disc
// when sigma is 0).
void drawBlurredDisc(QPainter &painter, const QPointF &centre, qreal radius, const QColor &color, qreal sigma);

// The outline of a smooth polyline stroked `width` wide with round ends, as
// a path to fill: much cheaper than the general stroker for long curves
// that never bend tighter than half the width.
QPainterPath strokeOutline(const QList<QPointF> &points, qreal width);

// The band a closed smooth curve (through `loop`'s points) stroked `width`
// wide covers, as a path to fill; for loops that never bend tighter than half
// the width.
QPainterPath loopOutline(const QList<QPointF> &loop, qreal width);

// `path` filled with `color`, blurred with `sigma`.
void drawBlurredFill(QPainter &painter, const QPainterPath &path, const QColor &color, qreal sigma);

// `path` stroked with `pen` (its colour taken as the colour), blurred with `sigma`.
void drawBlurredStroke(QPainter &painter, const QPainterPath &path, const QPen &pen, qreal sigma);

// Gaussian blur (three box passes each way) of the alpha of a premultiplied
// ARGB image, in place; the result is recoloured to `color`. Exposed for the
// benchmark and the tests.
void blurAlphaInto(QImage &image, qreal sigmaPixels, const QColor &color);

}  // namespace quillory::soft
