#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <array>

class QPainter;

namespace quillory {

// Three travelling waves that calm down and shrink while a ring chart of four
// slices grows in their place. An immutable value, made anew for every frame.
class WaveToPiePainter {
public:
    WaveToPiePainter(qreal wave, qreal morph, qreal rotation, std::array<QColor, 4> colors, qreal scale);

    void paint(QPainter &painter, QSizeF size) const;
    bool shouldRepaint(const WaveToPiePainter &old) const {
        return old._wave != _wave || old._morph != _morph || old._rotation != _rotation;
    }

    // Strength of the waves and of the chart (0: not drawn).
    qreal waveFade() const;
    qreal chartStrength() const;
    // Length the waves span, centred on the area.
    qreal waveLength(QSizeF size) const;
    // The points of wave `index` (0..2), left to right.
    QList<QPointF> wavePoints(int index, QSizeF size) const;
    qreal ringRadius() const { return 35 * _scale * _morph; }
    // Start angle of slice `index` (0..3) and its sweep, in radians clockwise
    // from three o'clock (screen coordinates, y down).
    std::pair<qreal, qreal> sliceAngles(int index) const;

private:
    qreal _wave;
    qreal _morph;
    qreal _rotation;
    std::array<QColor, 4> _colors;
    qreal _scale;
};

}  // namespace quillory
