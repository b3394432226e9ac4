#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <array>

class QPainter;

namespace quillory {

// Particles flowing from four sources into the centre along faint curved
// trails. An immutable value, made anew for every frame.
class ParticleFlowPainter {
public:
    ParticleFlowPainter(qreal particles, qreal sources, std::array<QColor, 4> colors, qreal scale);

    void paint(QPainter &painter, QSizeF size) const;
    bool shouldRepaint(const ParticleFlowPainter &old) const {
        return old._particles != _particles || old._sources != _sources;
    }

    // Flow strength: 0 (nothing drawn) while the sources value is 0.5 or less.
    qreal flowStrength() const;
    // Where source `index` (0..3) sits.
    QPointF sourcePosition(int index, QSizeF size) const;
    // Fraction of the way to the centre of particle `j` (0..4).
    qreal particleProgress(int j) const;
    // Control point of the trail of source `index`.
    QPointF trailControl(int index, QSizeF size) const;

private:
    qreal _particles;
    qreal _sources;
    std::array<QColor, 4> _colors;
    qreal _scale;
};

}  // namespace quillory
