#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>

class QPainter;

namespace quillory {

// One hop of a memory graph: where it begins and ends (fractions of the
// graph's width) and its peak (a fraction of the highest possible hop).
struct BounceData {
    qreal start = 0;
    qreal end = 0;
    qreal height = 0;
};

// The bouncing-ball memory graph: baseline, hop dots, the trace of the hops
// so far and the ball. An immutable value, made anew for every frame.
class SingleGraphPainter {
public:
    SingleGraphPainter(qreal progress, QList<BounceData> hops, QColor color, qreal scale);

    void paint(QPainter &painter, QSizeF size) const;
    // Only the progress moves between frames.
    bool shouldRepaint(const SingleGraphPainter &old) const { return old._progress != _progress; }

    // Baseline height and the highest hop's rise above it.
    static qreal baselineY(QSizeF size) { return 0.85 * size.height(); }
    static qreal maxHopHeight(QSizeF size) { return 0.75 * size.height(); }
    // The point at fraction t (0..1) of a hop.
    static QPointF hopPoint(const BounceData &hop, qreal t, QSizeF size);

    // Centre of the ball for the current progress.
    QPointF ballCentre(QSizeF size) const;
    // The points of the trace, in order (empty: nothing stroked).
    QList<QPointF> tracePoints(QSizeF size) const;
    // Opacity (0..255) of the dot where `hop` begins; -1 while the ball has
    // not reached it.
    static int hopDotAlpha(const BounceData &hop, qreal progress);

private:
    qreal _progress;
    QList<BounceData> _hops;
    QColor _color;
    qreal _scale;
};

}  // namespace quillory
