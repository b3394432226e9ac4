/*
 * Draws the deck screen's small icons as vector shapes, so they stay sharp at any size and take
 * any colour. Shapes are written in units of a 24 by 24 grid, and Grid turns those units into
 * positions and lengths inside the caller's box. draw sets up one round-capped outline pen for all
 * glyphs; the solid ones, Flame and Play, swap it for a brush, and Settings thins it.
 */
#include "features/decks/ui/deck_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace quillory::DeckGlyphs {

namespace {

// Points on a 24-unit grid mapped into the box.
struct Grid {
    // Unit (0, 0) is the top left corner of the box and (24, 24) the bottom right. In a box 48
    // wide whose left edge is at 10, x = 12 lands at 10 + 12 * 48 / 24 = 34.
    QRectF box;
    QPointF at(qreal x, qreal y) const {
        return {box.left() + x * box.width() / 24, box.top() + y * box.height() / 24};
    }
    // Lengths scale by the width alone, so strokes and radii match the positions in both
    // directions when the box is square.
    qreal len(qreal v) const { return v * box.width() / 24; }
};

}  // namespace

void draw(QPainter &p, Glyph glyph, const QRectF &box, const QColor &color) {
    // Paired with the restore at the end, so the caller gets its own pen, brush and render hints
    // back. A case must therefore leave by break, not by return.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const Grid g{box};
    // Two units wide: 2 px in a 24 px box, 1 px in a 12 px box.
    QPen pen(color, g.len(2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
        case Glyph::HourglassEmpty: {
            p.drawLine(g.at(6, 3), g.at(18, 3));
            p.drawLine(g.at(6, 21), g.at(18, 21));
            QPainterPath glass(g.at(7, 3));
            glass.lineTo(g.at(7, 7));
            glass.lineTo(g.at(12, 12));
            glass.lineTo(g.at(7, 17));
            glass.lineTo(g.at(7, 21));
            // Starts a second subpath for the right side; a lineTo here would draw a diagonal from
            // the bottom left to the top right.
            glass.moveTo(g.at(17, 3));
            glass.lineTo(g.at(17, 7));
            glass.lineTo(g.at(12, 12));
            glass.lineTo(g.at(17, 17));
            glass.lineTo(g.at(17, 21));
            p.drawPath(glass);
            break;
        }
        case Glyph::CheckCircle: {
            p.drawEllipse(QRectF(g.at(3, 3), g.at(21, 21)));
            p.drawPolyline(QPolygonF({g.at(8, 12.5), g.at(11, 15.5), g.at(16.5, 9)}));
            break;
        }
        case Glyph::Timer: {
            p.drawEllipse(QRectF(g.at(4.5, 6), g.at(19.5, 21)));
            p.drawLine(g.at(9.5, 2.5), g.at(14.5, 2.5));
            // The hand starts at the centre of the dial, which spans 6 to 21 vertically and so is
            // centred on 13.5.
            p.drawLine(g.at(12, 13.5), g.at(12, 9));
            p.drawLine(g.at(18, 6.5), g.at(19.5, 5));
            break;
        }
        case Glyph::Lock: {
            p.drawRoundedRect(QRectF(g.at(5, 10.5), g.at(19, 21)), g.len(2), g.len(2));
            QPainterPath shackle(g.at(8, 10.5));
            shackle.lineTo(g.at(8, 7.5));
            // Starts at 180 degrees, the left end (8, 7.5) just reached, and sweeps clockwise over
            // the top to (16, 7.5). A positive sweep would bulge downwards into the body.
            shackle.arcTo(QRectF(g.at(8, 3.5), g.at(16, 11.5)), 180, -180);
            shackle.lineTo(g.at(16, 10.5));
            p.drawPath(shackle);
            break;
        }
        case Glyph::Edit: {
            QPainterPath pencil(g.at(4, 20));
            pencil.lineTo(g.at(4.8, 16));
            pencil.lineTo(g.at(15.5, 5.3));
            pencil.lineTo(g.at(18.7, 8.5));
            pencil.lineTo(g.at(8, 19.2));
            pencil.closeSubpath();
            p.drawPath(pencil);
            p.drawLine(g.at(13.5, 7.3), g.at(16.7, 10.5));
            break;
        }
        case Glyph::Settings: {
            // Eight teeth round a ring.
            QPainterPath cog;
            const QPointF c = g.at(12, 12);
            // Each step covers 22.5 degrees at one radius: i = 0 runs from -11.25 to 11.25 at 9.5
            // units (a tooth), i = 1 from 11.25 to 33.75 at 7 units (a gap). Neighbouring steps
            // share an angle, so the line between them is a straight radial flank. The last step
            // ends at 348.75 degrees, the same direction as the first point, and closeSubpath
            // draws the final flank.
            for (int i = 0; i < 16; ++i) {
                const qreal a = qDegreesToRadians(i * 22.5 - 11.25);
                const qreal r = g.len(i % 2 == 0 ? 9.5 : 7);
                const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
                const qreal a2 = qDegreesToRadians(i * 22.5 + 11.25);
                const QPointF pt2(c.x() + r * std::cos(a2), c.y() + r * std::sin(a2));
                if (i == 0)
                    cog.moveTo(pt);
                else
                    cog.lineTo(pt);
                cog.lineTo(pt2);
            }
            cog.closeSubpath();
            pen.setWidthF(g.len(1.8));
            p.setPen(pen);
            p.drawPath(cog);
            p.drawEllipse(c, g.len(3), g.len(3));
            break;
        }
        case Glyph::Flame: {
            QPainterPath flame(g.at(12, 2.5));
            flame.cubicTo(g.at(13, 7), g.at(19, 9), g.at(19, 15));
            flame.cubicTo(g.at(19, 19), g.at(16, 21.5), g.at(12, 21.5));
            flame.cubicTo(g.at(8, 21.5), g.at(5, 19), g.at(5, 15));
            flame.cubicTo(g.at(5, 11), g.at(8, 10), g.at(8.5, 7));
            flame.cubicTo(g.at(10.5, 9), g.at(11, 10.5), g.at(10.5, 12));
            flame.cubicTo(g.at(12.5, 10), g.at(12.8, 6), g.at(12, 2.5));
            // A solid shape: the outline pen is switched off, as it would fatten the flame by one
            // unit all round.
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPath(flame);
            break;
        }
        case Glyph::Rocket: {
            QPainterPath body(g.at(12, 2));
            body.cubicTo(g.at(16, 5), g.at(16.5, 10), g.at(15.5, 16));
            body.lineTo(g.at(8.5, 16));
            body.cubicTo(g.at(7.5, 10), g.at(8, 5), g.at(12, 2));
            p.drawPath(body);
            p.drawEllipse(g.at(12, 9), g.len(1.6), g.len(1.6));
            p.drawPolyline(QPolygonF({g.at(8.8, 12.5), g.at(5.5, 16), g.at(5.5, 19), g.at(8.5, 16)}));
            p.drawPolyline(QPolygonF({g.at(15.2, 12.5), g.at(18.5, 16), g.at(18.5, 19), g.at(15.5, 16)}));
            p.drawLine(g.at(10.5, 19), g.at(10.5, 21.5));
            p.drawLine(g.at(13.5, 19), g.at(13.5, 21.5));
            break;
        }
        case Glyph::Play: {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPolygon(QPolygonF({g.at(8, 5), g.at(19, 12), g.at(8, 19)}));
            break;
        }
    }
    p.restore();
}

}  // namespace quillory::DeckGlyphs
