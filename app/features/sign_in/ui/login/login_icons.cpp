/*
 * Draws each login icon as vector paths on a 24 by 24 grid that is mapped onto the caller's box.
 * paintLoginIcon() sets up the transform, a round-capped pen and two small fill and stroke
 * helpers, then one switch case builds the shapes. Coordinates and pen widths in the cases are
 * grid units, so they scale with the box. The helpers above it supply the shapes that several
 * icons share.
 */
#include "features/sign_in/ui/login/login_icons.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <cmath>
#include <numbers>

#include "config/look.h"

namespace quillory {

namespace {

// A four-pointed sparkle of arm length r around c.
QPainterPath sparkle(QPointF c, qreal r) {
    // The control points lie close to the centre, which pulls the four sides inwards: r = 8 puts
    // them 1.12 away on each axis. At 0.5 * r they would lie on the straight line between two tips
    // and the sparkle would become a diamond.
    const qreal k = 0.14 * r;
    QPainterPath path(QPointF(c.x(), c.y() - r));
    path.quadTo(c + QPointF(k, -k), c + QPointF(r, 0));
    path.quadTo(c + QPointF(k, k), c + QPointF(0, r));
    path.quadTo(c + QPointF(-k, k), c + QPointF(-r, 0));
    path.quadTo(c + QPointF(-k, -k), c + QPointF(0, -r));
    path.closeSubpath();
    return path;
}

QPainterPath centredText(const QString &text, qreal pixelSize, QPointF centre) {
    // Outlines of the few words used, made once at 100 px.
    static QHash<QString, QPainterPath> outlines;
    // The text alone is the key because font and outline size are fixed here; varying either would
    // need a wider key. The static hash has no lock, so calls must stay on one thread.
    auto it = outlines.find(text);
    if (it == outlines.end()) {
        QFont font = quillory::font(100, QFont::Black, QStringLiteral("DejaVu Sans"));
        QPainterPath outline;
        outline.addText(0, 0, font, text);
        it = outlines.insert(text, outline);
    }
    QPainterPath path = *it;
    const qreal k = pixelSize / 100;
    QTransform t;
    t.scale(k, k);
    path = t.map(path);
    const QRectF r = path.boundingRect();
    // Centring uses the bounds of the drawn outline, not the baseline or advance width, so the
    // visible letters sit exactly around `centre`. The work is done on a copy, which leaves the
    // cached outline at 100 px.
    path.translate(centre - r.center());
    return path;
}

}  // namespace

void paintLoginIcon(QPainter &painter, LoginIcon icon, const QRectF &box, const QColor &color) {
    if (box.isEmpty() || color.alpha() == 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // A box 14 wide gives a factor of 14 / 24, so the 1.8 pen comes out about 1.05 wide.
    painter.scale(box.width() / 24, box.height() / 24);
    QPen line(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    auto fill = [&](const QPainterPath &path) { painter.fillPath(path, color); };
    // `line` is captured by reference, so a case that calls setWidthF() first gets its own width
    // in the strokes that follow.
    auto stroke = [&](const QPainterPath &path) { painter.strokePath(path, line); };

    // There is no default case: a new LoginIcon value draws nothing until it gets a case here.
    switch (icon) {
        case LoginIcon::Sparkle: {
            QPainterPath p = sparkle({10, 14}, 8);
            p.addPath(sparkle({18.5, 5.5}, 3.8));
            p.addPath(sparkle({19, 18.5}, 2.8));
            p.setFillRule(Qt::WindingFill);
            fill(p);
            break;
        }
        case LoginIcon::MagicWand: {
            QPainterPath stick(QPointF(4, 20));
            stick.lineTo(14.5, 9.5);
            line.setWidthF(2.6);
            stroke(stick);
            QPainterPath p = sparkle({17.5, 6.5}, 4.2);
            p.addPath(sparkle({20.5, 14}, 2.4));
            p.addPath(sparkle({10, 4}, 2.4));
            p.setFillRule(Qt::WindingFill);
            fill(p);
            break;
        }
        case LoginIcon::Moon: {
            QPainterPath disc;
            disc.addEllipse(QPointF(12, 12), 9, 9);
            QPainterPath bite;
            bite.addEllipse(QPointF(17, 7.5), 7.5, 7.5);
            // Cutting the circle at the upper right out of the disc leaves a crescent that opens
            // towards that corner.
            fill(disc.subtracted(bite));
            break;
        }
        case LoginIcon::Sun: {
            QPainterPath core;
            core.addEllipse(QPointF(12, 12), 4.2, 4.2);
            fill(core);
            QPainterPath rays;
            for (int i = 0; i < 8; ++i) {
                const qreal a = i * std::numbers::pi / 4;
                // Each moveTo() starts a separate ray, one every 45 degrees. The rays begin at
                // radius 7 while the core ends at 4.2, which leaves a visible ring between them.
                rays.moveTo(12 + 7 * std::cos(a), 12 + 7 * std::sin(a));
                rays.lineTo(12 + 9.8 * std::cos(a), 12 + 9.8 * std::sin(a));
            }
            stroke(rays);
            break;
        }
        case LoginIcon::Picture: {
            QPainterPath frame;
            frame.addRoundedRect(QRectF(3, 4, 18, 16), 2.5, 2.5);
            stroke(frame);
            QPainterPath hills(QPointF(5.5, 17.5));
            hills.lineTo(10, 11);
            hills.lineTo(13, 15);
            hills.lineTo(15, 12.5);
            hills.lineTo(18.5, 17.5);
            hills.closeSubpath();
            // The small disc ends at y = 10.3 and touches none of the hills, so the path's default
            // odd-even rule fills both without a hole.
            hills.addEllipse(QPointF(16, 8.5), 1.8, 1.8);
            fill(hills);
            break;
        }
        case LoginIcon::BoldLetter:
            fill(centredText(QStringLiteral("B"), 19, {12, 12}));
            break;
        case LoginIcon::GraduationCap: {
            QPainterPath board(QPointF(12, 3.5));
            board.lineTo(23, 9);
            board.lineTo(12, 14.5);
            board.lineTo(1, 9);
            board.closeSubpath();
            // The top edge of the base runs about 0.8 units below the lower edge of the board, so
            // a thin gap separates the two in a single colour.
            QPainterPath base(QPointF(5.5, 12));
            base.lineTo(12, 15.3);
            base.lineTo(18.5, 12);
            base.lineTo(18.5, 17);
            base.quadTo(12, 21.5, 5.5, 17);
            base.closeSubpath();
            board.addPath(base);
            board.setFillRule(Qt::WindingFill);
            fill(board);
            QPainterPath tassel(QPointF(21, 9.5));
            tassel.lineTo(21, 16);
            line.setWidthF(1.5);
            stroke(tassel);
            break;
        }
        case LoginIcon::Microphone: {
            QPainterPath capsule;
            capsule.addRoundedRect(QRectF(8.8, 2.5, 6.4, 11.5), 3.2, 3.2);
            fill(capsule);
            QPainterPath holder;
            holder.arcMoveTo(QRectF(5.5, 4.5, 13, 13), 180);
            // Qt counts angles counter-clockwise from three o'clock, so 180 degrees onwards from
            // the left end passes through the bottom. The cup reaches y = 17.5 there, where the
            // stem starts.
            holder.arcTo(QRectF(5.5, 4.5, 13, 13), 180, 180);
            holder.moveTo(12, 17.5);
            holder.lineTo(12, 21);
            holder.moveTo(8.5, 21);
            holder.lineTo(15.5, 21);
            stroke(holder);
            break;
        }
        case LoginIcon::PdfDocument: {
            QPainterPath page(QPointF(5, 2.5));
            page.lineTo(14, 2.5);
            page.lineTo(19.5, 8);
            page.lineTo(19.5, 21.5);
            page.lineTo(5, 21.5);
            page.closeSubpath();
            page.moveTo(14, 2.5);
            page.lineTo(14, 8);
            page.lineTo(19.5, 8);
            line.setWidthF(1.6);
            stroke(page);
            fill(centredText(QStringLiteral("PDF"), 5.5, {12.2, 15.5}));
            break;
        }
        case LoginIcon::TextField: {
            QPainterPath t;
            t.addRect(QRectF(2.5, 4, 11, 2.8));
            t.addRect(QRectF(6.6, 4, 2.8, 16));
            t.addRect(QRectF(13, 10, 8.5, 2.5));
            t.addRect(QRectF(15.95, 10, 2.6, 10));
            // The first two bars overlap where the stem meets the crossbar, as do the last two;
            // the odd-even rule would leave holes at those places.
            t.setFillRule(Qt::WindingFill);
            fill(t);
            break;
        }
    }
    painter.restore();
}

}  // namespace quillory
