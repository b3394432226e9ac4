/*
 * Paints a procedural sheet of paper and keeps it as a pixmap. paint() stacks four layers from the
 * bottom up: an opaque gradient with fibres and stains, folds, small figures, and a fine grain.
 * Positions are mostly fractions of the sheet's size, while stroke widths and figure sizes are
 * fixed. The widget runs the painter when its size or pixel ratio changes and otherwise copies the
 * cached pixmap. Drawing helpers set the pen and brush they need and leave them set, so a new
 * helper must not rely on what it finds.
 */
#include "features/decks/ui/papercraft_background_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>
#include <cmath>
#include <random>

namespace quillory {

namespace {

QColor tone(QRgb rgb, qreal opacity) {
    QColor c = QColor::fromRgba(rgb);
    // The opacity replaces the alpha byte in rgb, so the 0xFF in the colour constants has no
    // effect here.
    c.setAlphaF(float(qBound<qreal>(0, opacity, 1)));
    return c;
}

QPen line(QRgb rgb, qreal opacity, qreal width, Qt::PenCapStyle cap = Qt::FlatCap) {
    QPen pen(tone(rgb, opacity), width);
    pen.setCapStyle(cap);
    return pen;
}

// A seeded uniform source in [0, 1).
class Seeded {
public:
    explicit Seeded(unsigned seed) : _engine(seed) {}
    // The engine yields 32-bit values, so dividing by 2 to the power of 32 keeps the result below
    // 1. The C++ standard fixes this engine's sequence but not that of its distributions, so the
    // plain division gives the same numbers with any standard library.
    double operator()() { return double(_engine()) / 4294967296.0; }

private:
    std::mt19937 _engine;
};

}  // namespace

void PapercraftBackgroundPainter::paint(QPainter &canvas, const QSizeF &size) const {
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    // The texture fills the whole area with opaque colour and would hide anything painted before
    // it.
    _drawPaperTexture(canvas, size);
    _drawPaperFolds(canvas, size);
    _drawFloatingOrigami(canvas, size);
    _drawPaperGrain(canvas, size);
    canvas.restore();
}

void PapercraftBackgroundPainter::_drawPaperTexture(QPainter &canvas, const QSizeF &size) const {
    const qreal w = size.width(), h = size.height();
    QLinearGradient paper(QPointF(0, 0), QPointF(w, h));
    const QRgb tones[6] = {0xFFFFFDF7, 0xFFFAF7F0, 0xFFF7F3E8, 0xFFF0EBE0, 0xFFEDE7DA, 0xFFE8DCC0};
    // The six stops fall at 0, 0.2, 0.4, 0.6, 0.8 and 1, from the top left corner to the bottom
    // right.
    for (int i = 0; i < 6; ++i) paper.setColorAt(i * 0.2, QColor::fromRgba(tones[i]));
    canvas.fillRect(QRectF(0, 0, w, h), paper);

    // One generator feeds the three loops below in turn. An added, removed or reordered draw
    // shifts the values that follow, so the rest of the sheet changes too.
    Seeded r(42);
    // Fibres are 8 to 28 long, 0.2 to 0.8 wide and point in any direction; those starting near an
    // edge may run off the sheet.
    for (int i = 0; i < 300; ++i) {
        const double opacity = 0.10 + 0.08 * r();
        const double width = 0.2 + 0.6 * r();
        const double x = r() * w, y = r() * h;
        const double length = 8 + 20 * r();
        const double direction = 2 * M_PI * r();
        canvas.setPen(line(0xFFD4C4A8, opacity, width, Qt::RoundCap));
        canvas.drawLine(QPointF(x, y), QPointF(x + length * std::cos(direction), y + length * std::sin(direction)));
    }
    // Without this the specks and stains would be outlined with the last fibre's pen.
    canvas.setPen(Qt::NoPen);
    for (int i = 0; i < 150; ++i) {
        const double opacity = 0.06 + 0.05 * r();
        const double x = r() * w, y = r() * h;
        const double radius = 0.3 + 1.8 * r();
        canvas.setBrush(tone(0xFFBCAA90, opacity));
        canvas.drawEllipse(QPointF(x, y), radius, radius);
    }
    for (int i = 0; i < 12; ++i) {
        const double opacity = 0.04 + 0.06 * r();
        const double x = r() * w, y = r() * h;
        const double radius = 15 + 35 * r();
        canvas.setBrush(tone(0xFFB8A082, opacity));
        canvas.drawEllipse(QPointF(x, y), radius, radius);
    }

    // The tint grows towards the corners. On a 400 by 800 sheet the radius is 480 and a corner
    // lies about 447 from the centre, at 0.93 of the gradient, just short of its strongest stop.
    QRadialGradient vignette(QPointF(w / 2, h / 2), 1.2 * std::min(w, h));
    vignette.setColorAt(0, Qt::transparent);
    vignette.setColorAt(0.7, tone(0xFF8B7355, 0.03));
    vignette.setColorAt(1, tone(0xFF6B5B47, 0.06));
    canvas.fillRect(QRectF(0, 0, w, h), vignette);
}

void PapercraftBackgroundPainter::_drawPaperFolds(QPainter &canvas, const QSizeF &size) const {
    _drawMajorFolds(canvas, size);
    _drawSecondaryCreases(canvas, size);
    _drawOrigamiFolds(canvas, size);
    _drawCornerFolds(canvas, size);
}

void PapercraftBackgroundPainter::_drawMajorFolds(QPainter &canvas, const QSizeF &size) const {
    const qreal w = size.width(), h = size.height();
    struct Fold {
        // Start, control, middle, control and end point as fractions of the sheet. The curve
        // passes through the first, third and fifth; the other two just pull it. On a 400 by 800
        // sheet the first fold starts at (40, 40), crosses (180, 400) and ends at (360, 760).
        qreal pts[5][2];
        qreal crease, highlight;
    };
    const Fold folds[2] = {
        {{{0.10, 0.05}, {0.30, 0.25}, {0.45, 0.50}, {0.65, 0.75}, {0.90, 0.95}}, 0.40, 0.60},
        {{{0.90, 0.10}, {0.70, 0.30}, {0.55, 0.60}, {0.35, 0.80}, {0.10, 0.90}}, 0.25, 0.40},
    };
    canvas.setBrush(Qt::NoBrush);
    for (const Fold &f : folds) {
        const auto at = [&](int i) { return QPointF(f.pts[i][0] * w, f.pts[i][1] * h); };
        QPainterPath path(at(0));
        path.quadTo(at(1), at(2));
        path.quadTo(at(3), at(4));
        canvas.setPen(line(0xFF8B7355, f.crease, 2.5, Qt::RoundCap));
        canvas.drawPath(path);
        // The narrower light stroke goes over the dark one and leaves 0.5 of it uncovered on each
        // side, which reads as a raised edge. In the reverse order the dark stroke would cover the
        // highlight.
        canvas.setPen(line(0xFFFFF8E1, f.highlight, 1.5, Qt::RoundCap));
        canvas.drawPath(path);
    }
}

void PapercraftBackgroundPainter::_drawSecondaryCreases(QPainter &canvas, const QSizeF &size) const {
    const qreal w = size.width(), h = size.height();
    canvas.setPen(line(0xFFCD853F, 0.30, 1));
    canvas.setBrush(Qt::NoBrush);
    for (int k = 1; k <= 4; ++k) {
        const qreal y0 = k * h / 5;
        QPolygonF wave;
        // A point every 15 units is enough for so gentle a wave, which strays at most 3 from y0.
        // Adding k shifts the phase, so the four lines do not run in step.
        for (qreal x = 0; x <= w; x += 15) wave << QPointF(x, y0 + 2 * std::sin(0.03 * x + k) + std::cos(0.05 * x));
        canvas.drawPolyline(wave);
    }
    for (int k = 1; k <= 3; ++k) {
        const qreal x0 = k * w / 4;
        QPolygonF wave;
        for (qreal y = 0; y <= h; y += 15)
            wave << QPointF(x0 + 3 * std::sin(0.03 * y + k) + 1.5 * std::cos(0.04 * y), y);
        canvas.drawPolyline(wave);
    }
}

void PapercraftBackgroundPainter::_drawOrigamiFolds(QPainter &canvas, const QSizeF &size) const {
    const qreal w = size.width(), h = size.height();
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(line(0xFF8B7355, 0.20, 1.2));
    // Each crease ends two eighths further right than it starts, so the last one ends beyond the
    // right edge and is cut off there. The sine, taken of i in radians, moves the control point
    // between 0.3 and 0.7 of the height to vary the bend.
    for (int i = 0; i < 8; ++i) {
        QPainterPath path(QPointF(i * w / 8, 0));
        path.quadTo(QPointF((i + 1) * w / 8, 0.5 * h + 0.2 * h * std::sin(i)), QPointF((i + 2) * w / 8, h));
        canvas.drawPath(path);
    }
    canvas.setPen(line(0xFFFFF8E1, 0.30, 0.8));
    // The same idea from left to right: each line drops by two sixths of the height, and the last
    // one leaves through the bottom edge.
    for (int j = 0; j < 6; ++j) {
        QPainterPath path(QPointF(0, j * h / 6));
        path.quadTo(QPointF(0.5 * w + 0.15 * w * std::cos(j), (j + 1) * h / 6), QPointF(w, (j + 2) * h / 6));
        canvas.drawPath(path);
    }
}

void PapercraftBackgroundPainter::_drawCornerFolds(QPainter &canvas, const QSizeF &size) const {
    const qreal w = size.width(), h = size.height();
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(tone(0xFF8B7355, 0.15));
    QPainterPath topLeft(QPointF(0, 0));
    topLeft.lineTo(0.15 * w, 0);
    // The control point lies on the straight line between the two ends (0.10 + 0.05 = 0.15), so
    // this edge comes out straight. Moving the point off that line would bend it.
    topLeft.quadTo(QPointF(0.10 * w, 0.05 * h), QPointF(0, 0.15 * h));
    topLeft.closeSubpath();
    canvas.drawPath(topLeft);
    // The first corner turned by half a circle: each x becomes w - x and each y becomes h - y. A
    // change to one corner needs the same change here.
    QPainterPath bottomRight(QPointF(w, h));
    bottomRight.lineTo(0.85 * w, h);
    bottomRight.quadTo(QPointF(0.90 * w, 0.95 * h), QPointF(w, 0.85 * h));
    bottomRight.closeSubpath();
    canvas.drawPath(bottomRight);
    canvas.setPen(line(0xFF8B7355, 0.30, 1));
    // At a tenth of each side, these creases fall inside the shaded corners, which reach 0.15.
    canvas.drawLine(QPointF(0, 0.1 * h), QPointF(0.1 * w, 0));
    canvas.drawLine(QPointF(0.9 * w, h), QPointF(w, 0.9 * h));
}

void PapercraftBackgroundPainter::_drawFloatingOrigami(QPainter &canvas, const QSizeF &size) const {
    const qreal w = size.width(), h = size.height();
    const qreal places[6][2] = {{0.15, 0.20}, {0.85, 0.15}, {0.10, 0.80}, {0.90, 0.85}, {0.20, 0.50}, {0.80, 0.60}};
    for (int i = 0; i < 6; ++i) {
        const QPointF centre(places[i][0] * w, places[i][1] * h);
        // The figures take turns, each kind appearing twice in two sizes: cranes of 15 and 21,
        // stars of 13.5 and 18, flowers of 23 and 30.5. The sizes do not grow with the sheet.
        switch (i % 3) {
            case 0:
                _drawOrigamiCrane(canvas, centre, 15 + 2 * i);
                break;
            case 1:
                _drawOrigamiStar(canvas, centre, 12 + 1.5 * i);
                break;
            default:
                _drawOrigamiFlower(canvas, centre, 18 + 2.5 * i);
                break;
        }
    }
}

void PapercraftBackgroundPainter::_drawOrigamiCrane(QPainter &canvas, const QPointF &c, qreal s) const {
    QPainterPath crane;
    // The body: an arrowhead pointing right, 0.4 s tall.
    crane.moveTo(c.x() - 0.3 * s, c.y() - 0.2 * s);
    crane.lineTo(c.x() + 0.5 * s, c.y());
    crane.lineTo(c.x() - 0.3 * s, c.y() + 0.2 * s);
    crane.lineTo(c.x() - 0.1 * s, c.y());
    crane.closeSubpath();
    // The wing, rising from the body to 0.4 s above the centre.
    crane.moveTo(c.x() - 0.15 * s, c.y() - 0.06 * s);
    crane.lineTo(c.x() + 0.05 * s, c.y() - 0.4 * s);
    crane.lineTo(c.x() + 0.2 * s, c.y() - 0.08 * s);
    crane.closeSubpath();
    canvas.setBrush(tone(0xFFDEB887, 0.30));
    canvas.setPen(line(0xFF8B4513, 0.15, 1));
    // Body and wing are filled as one path, so the translucent colour is not laid on twice where
    // they overlap.
    canvas.drawPath(crane);
    canvas.drawLine(QPointF(c.x() - 0.2 * s, c.y() - 0.1 * s), QPointF(c.x() + 0.2 * s, c.y() + 0.1 * s));
}

void PapercraftBackgroundPainter::_drawOrigamiStar(QPainter &canvas, const QPointF &c, qreal s) const {
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 == 0 ? s : 0.4 * s;
        // Starts at the top, since y grows downwards, and goes on in steps of 36 degrees. Even
        // points lie at the full radius and odd ones at 0.4 of it, which gives five tips.
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(tone(0xFFF4A460, 0.30));
    canvas.drawPolygon(star);
}

void PapercraftBackgroundPainter::_drawOrigamiFlower(QPainter &canvas, const QPointF &c, qreal s) const {
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(tone(0xFFBC8F8F, 0.30));
    for (int i = 0; i < 6; ++i) {
        const qreal a = qDegreesToRadians(60.0 * i);
        const auto polar = [&](qreal r, qreal angle) {
            return QPointF(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
        };
        QPainterPath petal(c);
        // The petal runs out to its tip at distance s and back. The control points sit half a
        // radian, about 29 degrees, to either side, so neighbouring petals, 60 degrees apart, stay
        // clear of each other.
        petal.quadTo(polar(0.6 * s, a - 0.5), polar(s, a));
        petal.quadTo(polar(0.6 * s, a + 0.5), c);
        petal.closeSubpath();
        canvas.drawPath(petal);
    }
    canvas.setBrush(tone(0xFFD2691E, 0.30));
    canvas.drawEllipse(c, 0.3 * s, 0.3 * s);
}

void PapercraftBackgroundPainter::_drawPaperGrain(QPainter &canvas, const QSizeF &size) const {
    const qreal w = size.width(), h = size.height();
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(line(0xFFDEB887, 0.10, 0.3));
    for (qreal y = 0; y < h; y += 3) {
        QPolygonF wave;
        // The small share of y in the phase moves each line's wave slightly against the one above,
        // so the grain does not look like a stamped pattern.
        for (qreal x = 0; x <= w; x += 10) wave << QPointF(x, y + std::sin(0.05 * x + 0.02 * y));
        canvas.drawPolyline(wave);
    }
    // Scratches lie differently at every paint.
    QRandomGenerator *r = QRandomGenerator::global();
    // A cosmetic pen of width 0 draws one device pixel wide whatever the painter's scale.
    QPen scratch = line(0xFFCD853F, 0.05, 0);
    scratch.setCosmetic(true);
    canvas.setPen(scratch);
    for (int i = 0; i < 200; ++i) {
        const double x = r->generateDouble() * w, y = r->generateDouble() * h;
        const double length = 5 + 10 * r->generateDouble();
        const double direction = 2 * M_PI * r->generateDouble();
        canvas.drawLine(QPointF(x, y), QPointF(x + length * std::cos(direction), y + length * std::sin(direction)));
    }
}

PapercraftBackground::PapercraftBackground(QWidget *parent) : QWidget(parent) {
    // Qt then skips clearing the background before a paint, which requires paintEvent() to cover
    // the whole widget; the opaque gradient in the cache does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PapercraftBackground::paintEvent(QPaintEvent *) {
    const qreal dpr = devicePixelRatioF();
    // The pixel ratio counts as well as the size: moved to a screen with another ratio, the old
    // pixmap would look blurred or be needlessly large.
    if (_cache.isNull() || _cachedSize != size() || _cachedDpr != dpr) {
        // The pixmap holds device pixels: 400 by 800 at a ratio of 2 gives 800 by 1600. With the
        // ratio set on it, the painter still works in 400 by 800 units.
        _cache = QPixmap(size() * dpr);
        _cache.setDevicePixelRatio(dpr);
        {
            // The inner block ends this painter before the pixmap is drawn on the widget.
            QPainter paper(&_cache);
            PapercraftBackgroundPainter().paint(paper, QSizeF(size()));
        }
        _cachedSize = size();
        _cachedDpr = dpr;
        // Counts rebuilds of the cache, not paint events. The random scratches also stay put
        // between rebuilds.
        ++_paints;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, _cache);
}

}  // namespace quillory
