/*
 * Paints a ball that hops along a baseline, with the trace behind it, for one progress value. That
 * value is a fraction of the width, shared by the baseline's end, the dots, the trace and the
 * ball, which keeps them in step. hopPoint() gives the curve for both trace and ball. The hops
 * must be sorted by start, because the searches stop or settle according to list order.
 */
#include "features/sign_in/ui/login/single_graph.painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "config/look.h"
#include "ui/soft_paint.h"

namespace quillory {

SingleGraphPainter::SingleGraphPainter(qreal progress, QList<BounceData> hops, QColor color, qreal scale)
    : _progress(progress), _hops(std::move(hops)), _color(color), _scale(scale) {}

QPointF SingleGraphPainter::hopPoint(const BounceData &hop, qreal t, QSizeF size) {
    const qreal w = size.width();
    // 4 * t * (1 - t) is a parabola that is 0 at both ends and 1 at t = 0.5. In a 180 by 35 graph
    // the baseline is at 29.75 and a hop of height 1 peaks 26.25 above it, at y = 3.5.
    return {hop.start * w + (hop.end - hop.start) * w * t,
            baselineY(size) - 4 * hop.height * maxHopHeight(size) * t * (1 - t)};
}

QPointF SingleGraphPainter::ballCentre(QSizeF size) const {
    const qreal p = _progress;
    qreal restX = 0;
    for (const BounceData &hop : _hops) {
        // Where two hops meet, the earlier one wins with t = 1, which is the same baseline point
        // as the next one's start. A hop without width counts as finished, which avoids dividing
        // by zero.
        if (hop.start <= p && p <= hop.end) {
            const qreal span = hop.end - hop.start;
            return hopPoint(hop, span > 0 ? (p - hop.start) / span : 1, size);
        }
        // In a gap or after the last hop, the ball rests where the latest finished hop ended.
        if (p > hop.end) restX = hop.end * size.width();
    }
    return {restX, baselineY(size)};
}

QList<QPointF> SingleGraphPainter::tracePoints(QSizeF size) const {
    QList<QPointF> points;
    const qreal p = _progress;
    for (const BounceData &hop : _hops) {
        if (hop.start > p) break;
        const qreal span = hop.end - hop.start;
        const qreal f = p >= hop.end || span <= 0 ? 1 : (p - hop.start) / span;
        // Each hop is cut into 16 steps and only whole ones are taken: f = 0.6 gives 9, so the
        // trace ends at 9/16, slightly behind the ball.
        const int last = int(std::floor(16 * f));
        for (int j = 0; j <= last; ++j) points.append(hopPoint(hop, j / 16.0, size));
    }
    return points;
}

int SingleGraphPainter::hopDotAlpha(const BounceData &hop, qreal progress) {
    if (hop.start > progress) return -1;
    // The dot reaches its full alpha of 102 once progress is 0.125 past the start; halfway there
    // it is 51.
    return int(std::lround(std::min<qreal>((progress - hop.start) * 8, 1) * 0.4 * 255));
}

void SingleGraphPainter::paint(QPainter &painter, QSizeF size) const {
    const qreal p = _progress;
    if (p <= 0) return;
    const qreal s = _scale;
    const qreal w = size.width();
    const qreal y0 = baselineY(size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // Baseline, with an arrow head fading in over the last 5 %.
    QPen line(Theme::alpha(Qt::white, 0.25), 1.5 * s, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(line);
    painter.drawLine(QPointF(0, y0), QPointF(p * w, y0));
    if (p > 0.95) {
        line.setColor(Theme::alpha(Qt::white, (p - 0.95) / 0.05 * 0.25));
        painter.setPen(line);
        painter.drawLine(QPointF(w - 4, y0 - 4), QPointF(w, y0));
        painter.drawLine(QPointF(w - 4, y0 + 4), QPointF(w, y0));
    }

    // A dot where each hop the ball has reached begins.
    painter.setPen(Qt::NoPen);
    for (const BounceData &hop : _hops) {
        const int alpha = hopDotAlpha(hop, p);
        if (alpha < 0) continue;
        painter.setBrush(QColor(255, 255, 255, alpha));
        painter.drawEllipse(QPointF(hop.start * w, y0), 2.5 * s, 2.5 * s);
    }

    const QList<QPointF> points = tracePoints(size);
    if (!points.isEmpty()) {
        QPainterPath trace(points.first());
        for (qsizetype i = 1; i < points.size(); ++i) trace.lineTo(points[i]);
        // The brush left over from the dots would fill the area under the trace.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::alpha(_color, 0.6), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(trace);
    }

    const QPointF ball = ballCentre(size);
    soft::drawBlurredDisc(painter, ball, 3 + 4 * s, Theme::alpha(_color, 0.3), 6);
    QRadialGradient fill(ball, 4 * s);
    fill.setColorAt(0, Theme::alpha(_color, 0.9));
    fill.setColorAt(1, _color);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(ball, 4 * s, 4 * s);
    painter.setBrush(Theme::alpha(Qt::white, 0.5));
    painter.drawEllipse(ball - QPointF(1.5, 1.5), s, s);
    painter.restore();
}

}  // namespace quillory
