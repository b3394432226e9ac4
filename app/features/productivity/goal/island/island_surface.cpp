/*
 * Wraps a `QPainter` in a small canvas with its own alpha and blend mode, which the drawing calls
 * hand to the painter just before they draw. `save` and `saveLayer` push that state on one stack
 * and `restore` pops it. A layer redirects drawing into an off-screen image until its restore puts
 * that image onto the painter it came from. `islandRecord` runs a drawing into a new image, and
 * `islandCatmull` samples a smooth curve through given points.
 */
#include "features/productivity/goal/island/island_surface.h"

#include <QPaintDevice>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace quillory {

// An open layer. `image` is declared before `painter`, so the painter is destroyed first; a paint
// device must outlive the painter working on it.
struct IslandSurface::Layer {
    QImage image;
    std::unique_ptr<QPainter> painter;
    QPainter *parent = nullptr;
    double opacity = 1;
    Blend mode = QPainter::CompositionMode_SourceOver;
};

// The painter is borrowed: it must stay active for as long as this surface lives, because the
// destructor may still draw open layers onto it.
IslandSurface::IslandSurface(QPainter &painter) : _p(&painter) {
    _p->setRenderHint(QPainter::Antialiasing, true);
    _p->setRenderHint(QPainter::SmoothPixmapTransform, true);
}

IslandSurface::~IslandSurface() {
    // Layers left open still end their painters before their images go.
    while (!_stack.empty()) restore();
}

void IslandSurface::setAlpha(double a) {
    // NaN is caught first because `clamp` would let it through, as comparisons with it are false.
    _alpha = std::isnan(a) ? 0.0 : std::clamp(a, 0.0, 1.0);
}

void IslandSurface::save() {
    _p->save();
    // The null layer tells `restore` that this was a plain save.
    _stack.push_back({_alpha, blend, nullptr});
}

void IslandSurface::saveLayer(double opacity, Blend mode) {
    auto layer = std::make_unique<Layer>();
    layer->parent = _p;
    layer->opacity = std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
    layer->mode = mode;
    QPaintDevice *device = _p->device();
    const qreal dpr = device->devicePixelRatioF();
    // An image's size is in pixels already; a widget's is not.
    const QSize pixels = device->devType() == QInternal::Image
                             ? static_cast<QImage *>(device)->size()
                             : QSize(int(std::ceil(device->width() * dpr)), int(std::ceil(device->height() * dpr)));
    // At least one pixel each way, since an image of zero size is null and cannot be painted on.
    layer->image = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // With the parent's pixel ratio, the same coordinates land on the same pixels in both.
    layer->image.setDevicePixelRatio(dpr);
    layer->image.fill(Qt::transparent);
    const QTransform transform = _p->worldTransform();
    const bool clipped = _p->hasClipping();
    // `clipPath` is in the parent's logical coordinates, so it is mapped by the transform that
    // shaped it.
    const QPainterPath clip = clipped ? transform.map(_p->clipPath()) : QPainterPath();
    // Paired with the parent's restore in `restore`, which undoes the transform, opacity and blend
    // mode set there for compositing.
    _p->save();
    layer->painter = std::make_unique<QPainter>(&layer->image);
    QPainter &lp = *layer->painter;
    lp.setRenderHints(_p->renderHints());
    // Set before the transform, because the path is already mapped and would otherwise be
    // transformed twice.
    if (clipped) lp.setClipPath(clip);
    lp.setWorldTransform(transform);
    // The current alpha stays in force inside the layer, and the layer's opacity comes on top: 0.5
    // within a layer of 0.5 ends up as 0.25.
    _stack.push_back({_alpha, blend, std::move(layer)});
    _p = &lp;
}

void IslandSurface::restore() {
    // A restore without a matching save does nothing.
    if (_stack.empty()) return;
    Saved saved = std::move(_stack.back());
    _stack.pop_back();
    if (saved.layer) {
        Layer &layer = *saved.layer;
        // Painting on the image has to be finished before the image itself is drawn.
        layer.painter->end();
        _p = layer.parent;
        // The layer's content was already transformed when it was drawn, so the image goes to the
        // origin untransformed. The parent's clip still applies.
        _p->resetTransform();
        _p->setOpacity(layer.opacity);
        _p->setCompositionMode(layer.mode);
        _p->drawImage(QPointF(0, 0), layer.image);
        _p->restore();
    } else {
        _p->restore();
    }
    // Alpha and blend live in this class, so the painter's own restore does not bring them back.
    _alpha = saved.alpha;
    blend = saved.blend;
}

void IslandSurface::rotate(double radians) {
    _p->rotate(radians * 180.0 / M_PI);
}

void IslandSurface::setUpFill(const IslandInk &ink) {
    // `setUpImage` may have switched antialiasing off for an earlier image.
    if (!smoothImageEdges) _p->setRenderHint(QPainter::Antialiasing, true);
    _p->setCompositionMode(blend);
    _p->setPen(Qt::NoPen);
    // A shader brush has no single colour to fade, so alpha goes through the painter's opacity. A
    // plain colour carries it itself, 0.5 times 0.5 giving 0.25, and the opacity returns to 1 so
    // that a value left by an earlier call is not applied too.
    if (ink.shader) {
        _p->setOpacity(_alpha);
        _p->setBrush(*ink.shader);
        return;
    }
    // Ink with neither shader nor colour draws black.
    QColor c = ink.color.value_or(QColor(Qt::black));
    c.setAlphaF(float(c.alphaF() * _alpha));
    _p->setOpacity(1.0);
    _brush.setStyle(Qt::SolidPattern);
    _brush.setColor(c);
    _p->setBrush(_brush);
}

void IslandSurface::setUpStroke(const IslandInk &ink, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
    if (!smoothImageEdges) _p->setRenderHint(QPainter::Antialiasing, true);
    _p->setCompositionMode(blend);
    _p->setBrush(Qt::NoBrush);
    if (ink.shader) {
        _p->setOpacity(_alpha);
        _pen.setBrush(*ink.shader);
    } else {
        QColor c = ink.color.value_or(QColor(Qt::black));
        c.setAlphaF(float(c.alphaF() * _alpha));
        _p->setOpacity(1.0);
        _brush.setStyle(Qt::SolidPattern);
        _brush.setColor(c);
        _pen.setBrush(_brush);
    }
    // The width is in the painter's current units and scales with its transform, except 0, which
    // Qt draws as a one pixel line at any scale.
    _pen.setWidthF(width);
    _pen.setCapStyle(cap);
    _pen.setJoinStyle(join);
    _pen.setStyle(Qt::SolidLine);
    _p->setPen(_pen);
}

bool IslandSurface::setUpImage() {
    // False tells the caller to skip drawing; the painter has not been touched by then.
    if (_alpha <= 0) return false;
    _p->setCompositionMode(blend);
    _p->setOpacity(_alpha);
    _p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!smoothImageEdges) _p->setRenderHint(QPainter::Antialiasing, false);
    return true;
}

void IslandSurface::fillRect(const QRectF &rect, const IslandInk &ink) {
    setUpFill(ink);
    _p->drawRect(rect);
}

void IslandSurface::fillCircle(double x, double y, double r, const IslandInk &ink) {
    setUpFill(ink);
    _p->drawEllipse(QPointF(x, y), r, r);
}

void IslandSurface::fillEllipse(double cx, double cy, double rx, double ry, const IslandInk &ink, double rot) {
    setUpFill(ink);
    // Without rotation the save and restore around the turn can be skipped.
    if (rot == 0) {
        _p->drawEllipse(QPointF(cx, cy), rx, ry);
        return;
    }
    _p->save();
    // Moving the origin to the centre first makes the ellipse turn about its own middle. `rot` is
    // in radians, while Qt takes degrees.
    _p->translate(cx, cy);
    _p->rotate(rot * 180.0 / M_PI);
    _p->drawEllipse(QPointF(0, 0), rx, ry);
    _p->restore();
}

void IslandSurface::fillPath(const QPainterPath &path, const IslandInk &ink) {
    setUpFill(ink);
    _p->drawPath(path);
}

void IslandSurface::strokePath(const QPainterPath &path, double width, const IslandInk &ink, Qt::PenCapStyle cap,
                               Qt::PenJoinStyle join) {
    setUpStroke(ink, width, cap, join);
    _p->drawPath(path);
}

void IslandSurface::strokeLine(QPointF p1, QPointF p2, const QColor &color, double width, Qt::PenCapStyle cap) {
    setUpStroke(IslandInk(color), width, cap, Qt::MiterJoin);
    _p->drawLine(p1, p2);
}

void IslandSurface::image(const QImage &img, const QRectF &src, const QRectF &dst) {
    if (!setUpImage()) return;
    _p->drawImage(dst, img, src);
}

void IslandSurface::imageAt(const QImage &img, double x, double y, double w, double h) {
    image(img, QRectF(0, 0, img.width(), img.height()), QRectF(x, y, w, h));
}

void IslandSurface::pixelImageAt(const QImage &img, double x, double y) {
    if (!setUpImage()) return;
    // In device pixels, which on a high-density canvas are not the
    // painter's own units.
    const QPointF at = _p->deviceTransform().map(QPointF(x, y));
    const qreal dpr = _p->device()->devicePixelRatioF();
    const QTransform transform = _p->worldTransform();
    // Makes one unit equal one device pixel. At a ratio of 2 a mapped x of 101.4 rounds to 101 and
    // lands at 50.5 in logical units, which is a whole device pixel.
    _p->setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    _p->drawImage(QPointF(std::round(at.x()), std::round(at.y())), img);
    _p->setWorldTransform(transform);
}

void IslandSurface::glow(const QImage &img, double x, double y, double r, double a) {
    // A glow this faint is skipped, and then the current alpha is left unchanged.
    if (a <= 0.003) return;
    // The alpha stays set after the call, so a caller that needs the earlier one must save it or
    // set it again.
    setAlpha(a);
    imageAt(img, x - r, y - r, 2 * r, 2 * r);
}

QImage islandRecord(const std::function<void(IslandSurface &)> &draw, double width, double height) {
    // Rounded up so that a fraction is not cut off: 10.2 gives 11 pixels. Zero or negative sizes
    // give 1.
    const int w = qMax(1, int(std::ceil(width)));
    const int h = qMax(1, int(std::ceil(height)));
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    {
        // The inner block ends the surface while the painter is still active, so layers that
        // `draw` left open are composited before `end`.
        IslandSurface g(painter);
        draw(g);
    }
    painter.end();
    return image;
}

QList<QPointF> islandCatmull(const QList<QPointF> &points) {
    QList<QPointF> out;
    const qsizetype n = points.size();
    if (n == 0) return out;
    out.reserve(41);
    if (n == 1) {
        // A single point is repeated, so a non-empty input gives 41 points in every case.
        for (int i = 0; i <= 40; ++i) out.append(points[0]);
        return out;
    }
    for (int i = 0; i <= 40; ++i) {
        // `s` runs from 0 to n - 1 over the whole curve. With 3 points, i = 30 gives 1.5, so
        // segment 1 is sampled at t = 0.5.
        const double s = i / 40.0 * double(n - 1);
        // The last sample would floor to n - 1, where no segment starts. Held at n - 2 it gets t =
        // 1, which is the last point.
        const qsizetype k = std::min<qsizetype>(qsizetype(std::floor(s)), n - 2);
        const double t = s - double(k);
        const QPointF p1 = points[k];
        const QPointF p2 = points[k + 1];
        // At either end the missing neighbour is replaced by the end point itself.
        const QPointF p0 = k == 0 ? points[0] : points[k - 1];
        const QPointF p3 = k + 2 >= n ? points[n - 1] : points[k + 2];
        const double t2 = t * t, t3 = t2 * t;
        // The Catmull-Rom formula: at t = 0 it reduces to `p1` and at t = 1 to `p2`, so the curve
        // passes through the given points and the segments join.
        out.append(0.5 *
                   (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 + (3 * p1 - p0 - 3 * p2 + p3) * t3));
    }
    return out;
}

}  // namespace quillory
