/*
 * Paints five blurred particles per source on their way to the centre, and a faint curved trail
 * for each source. The sources value sets the overall strength through flowStrength(), while the
 * particles value moves the particles through particleProgress(). Positions are worked out afresh
 * from these values and the size on each call.
 */
#include "features/sign_in/ui/login/particle_flow.painter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "config/look.h"
#include "ui/soft_paint.h"

namespace quillory {

namespace {
// The upper two come first; trailControl() relies on that order when it tests index < 2.
constexpr std::array<QPointF, 4> kOffsets{{{-90, -45}, {90, -45}, {-90, 45}, {90, 45}}};
}  // namespace

ParticleFlowPainter::ParticleFlowPainter(qreal particles, qreal sources, std::array<QColor, 4> colors, qreal scale)
    : _particles(particles), _sources(sources), _colors(colors), _scale(scale) {}

qreal ParticleFlowPainter::flowStrength() const {
    return _sources < 0.5 ? 0 : std::clamp<qreal>((_sources - 0.5) * 2, 0, 1);
}

QPointF ParticleFlowPainter::sourcePosition(int index, QSizeF size) const {
    return QPointF(size.width() / 2, size.height() / 2) + kOffsets[size_t(std::clamp(index, 0, 3))] * _scale;
}

qreal ParticleFlowPainter::particleProgress(int j) const {
    // The particles are a fifth of the way apart, and each makes two trips while _particles goes
    // from 0 to 1. With j = 3 and _particles = 0.4 the sum 1.4 wraps to 0.4. Two being a whole
    // number, a restart from 1 to 0 shows no jump.
    const qreal t = std::fmod(0.2 * j + 2 * _particles, 1.0);
    // fmod() keeps the sign of its argument, so -0.3 has to become 0.7.
    return t < 0 ? t + 1 : t;
}

QPointF ParticleFlowPainter::trailControl(int index, QSizeF size) const {
    const QPointF c(size.width() / 2, size.height() / 2);
    const QPointF source = sourcePosition(index, size);
    // Upper sources bow to the right, lower ones to the left.
    const qreal side = index < 2 ? 20 * _scale : -20 * _scale;
    return (source + c) / 2 + QPointF(side, 0);
}

void ParticleFlowPainter::paint(QPainter &painter, QSizeF size) const {
    const qreal f = flowStrength();
    if (f <= 0) return;
    const qreal s = _scale;
    const QPointF c(size.width() / 2, size.height() / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 4; ++i) {
        const QPointF source = sourcePosition(i, size);
        const QColor color = _colors[size_t(i)];
        for (int j = 0; j < 5; ++j) {
            const qreal t = particleProgress(j);
            // Particles move on the straight line to the centre; only the trail bows.
            const QPointF at = source + (c - source) * t;
            const qreal a = (1 - 0.3 * t) * f;
            const qreal r = 3 * s * (1 - 0.5 * t);
            soft::drawBlurredDisc(painter, at, r, Theme::alpha(color, 0.8 * a), 2 * s);
            soft::drawBlurredDisc(painter, at, 2 * r, Theme::alpha(color, 0.3 * a), 6 * s);
        }
        QPainterPath trail(source);
        trail.quadTo(trailControl(i, size), c);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::alpha(color, 0.15 * f), 1.5 * s));
        painter.drawPath(trail);
    }
    painter.restore();
}

}  // namespace quillory
