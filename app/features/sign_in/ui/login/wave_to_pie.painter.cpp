/*
 * Draws one frame in which three sine waves give way to a ring chart, using just the values handed
 * to the constructor. paint() asks waveFade() and chartStrength() how visible each half is and
 * skips a half at 0. At morph 0 it draws waves alone, at 1 the chart alone, and in between both,
 * the chart on top. wavePoints() and sliceAngles() supply the geometry from the size passed in,
 * and nothing is kept between calls.
 */
#include "features/sign_in/ui/login/wave_to_pie.painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "config/look.h"
#include "ui/soft_paint.h"

namespace quillory {

namespace {
// `color` indexes the painter's colours, `phase` counts half turns and `amplitude` multiplies the
// common wave height.
struct Wave {
    int color;
    qreal phase;
    qreal amplitude;
};
constexpr std::array<Wave, 3> kWaves{{{0, 0.0, 2.0}, {1, 0.3, 1.5}, {2, 0.6, 1.8}}};
// The shares must add up to 1, or the four slices would leave a gap or overlap.
constexpr std::array<qreal, 4> kShares{0.35, 0.25, 0.25, 0.15};
const QColor kHole(0xFF0D1B3F);
}  // namespace

WaveToPiePainter::WaveToPiePainter(qreal wave, qreal morph, qreal rotation, std::array<QColor, 4> colors, qreal scale)
    : _wave(wave), _morph(morph), _rotation(rotation), _colors(colors), _scale(scale) {}

qreal WaveToPiePainter::waveFade() const {
    return _morph < 1 ? std::clamp<qreal>(1 - _morph, 0, 1) : 0;
}

qreal WaveToPiePainter::chartStrength() const {
    return _morph > 0 ? std::clamp<qreal>(_morph, 0, 1) : 0;
}

qreal WaveToPiePainter::waveLength(QSizeF size) const {
    // A width of 300 gives 240 at morph 0 and 120 at morph 1.
    return 0.8 * size.width() * (1 - 0.5 * _morph);
}

QList<QPointF> WaveToPiePainter::wavePoints(int index, QSizeF size) const {
    QList<QPointF> points;
    const Wave &wave = kWaves[size_t(std::clamp(index, 0, 2))];
    const qreal length = waveLength(size);
    // The angle below divides by the length, so an empty area ends here with no points.
    if (length <= 0) return points;
    const QPointF c(size.width() / 2, size.height() / 2);
    const qreal amplitude = 30 * _scale * (1 - _morph) * wave.amplitude;
    points.reserve(int(length / 2) + 1);
    for (qreal x = 0; x <= length; x += 2) {
        // The wave shows one and a half periods. Raising _wave by 1 adds a full turn, so running
        // it from 0 to 1 repeats without a jump.
        const qreal angle =
            3 * std::numbers::pi * x / length + std::numbers::pi * wave.phase + 2 * std::numbers::pi * _wave;
        points.append({c.x() - length / 2 + x, c.y() + amplitude * std::sin(angle)});
    }
    return points;
}

std::pair<qreal, qreal> WaveToPiePainter::sliceAngles(int index) const {
    // Rotation counts full turns from twelve o'clock. Unrotated, slice 1 starts at -90 + 0.35 *
    // 360 = 36 degrees and sweeps 90.
    qreal start = 2 * std::numbers::pi * _rotation - std::numbers::pi / 2;
    for (int i = 0; i < index; ++i) start += 2 * std::numbers::pi * kShares[size_t(i)];
    return {start, 2 * std::numbers::pi * kShares[size_t(std::clamp(index, 0, 3))]};
}

void WaveToPiePainter::paint(QPainter &painter, QSizeF size) const {
    const qreal s = _scale;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);

    if (const qreal v = waveFade(); v > 0) {
        for (int i = 0; i < int(kWaves.size()); ++i) {
            const QList<QPointF> points = wavePoints(i, size);
            if (points.isEmpty()) continue;
            // The waves are smooth, so their outlines can be filled directly.
            const QColor color = _colors[size_t(kWaves[size_t(i)].color)];
            painter.fillPath(soft::strokeOutline(points, 2.5 * s), Theme::alpha(color, 0.6 * v));
            soft::drawBlurredFill(painter, soft::strokeOutline(points, 6 * s), Theme::alpha(color, 0.2 * v), 4 * s);
        }
    }

    if (const qreal g = chartStrength(); g > 0) {
        const QPointF c(size.width() / 2, size.height() / 2);
        const qreal r = ringRadius();
        const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
        constexpr qreal toDegrees = 180 / std::numbers::pi;
        for (int i = 0; i < 4; ++i) {
            const auto [start, sweep] = sliceAngles(i);
            // Qt counts angles counter-clockwise; these run clockwise on screen.
            QPainterPath wedge(c);
            // arcTo() first draws a line from the centre to the arc's start; closing the path
            // leads back to the centre.
            wedge.arcTo(box, -start * toDegrees, -sweep * toDegrees);
            wedge.closeSubpath();
            painter.fillPath(wedge, Theme::alpha(_colors[size_t(i)], 0.7 * g));
            painter.strokePath(wedge, QPen(Theme::alpha(_colors[size_t(i)], g), 2 * s));
        }
        soft::drawBlurredDisc(painter, c, r + 5 * s, Theme::alpha(_colors[0], 0.2 * g), 10 * s);
        painter.setPen(Qt::NoPen);
        // The hole covers the wedges' inner part and the halo, so it has to come after both.
        painter.setBrush(Theme::alpha(kHole, g));
        painter.drawEllipse(c, 0.4 * r, 0.4 * r);
        if (r > 0) {
            QRadialGradient glow(c, 0.4 * r);
            glow.setColorAt(0, Theme::alpha(_colors[0], 0.3 * g));
            glow.setColorAt(1, Theme::alpha(_colors[0], 0));
            painter.setBrush(glow);
            painter.drawEllipse(c, 0.4 * r, 0.4 * r);
        }
    }
    painter.restore();
}

}  // namespace quillory
