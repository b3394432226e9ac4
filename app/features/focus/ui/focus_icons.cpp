/*
 * Paints the focus glyphs as vector shapes and provides a round button that shows one of them.
 * paintFocusIcon() places points as fractions of a centred square, so a glyph scales to whatever
 * box it is given. The button keeps the look handed to setLook() and paints from it, combining it
 * with the enabled and pressed state at that moment.
 */
#include "features/focus/ui/focus_icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace quillory {

void paintFocusIcon(QPainter &p, FocusIcon icon, const QRectF &box, const QColor &color) {
    // The matching restore at the end gives the caller back its own pen, brush and render hints.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The largest centred square inside the box, so glyphs keep their proportions: a 40 by 24 box
    // gives s = 24 with the square starting 8 px in.
    const qreal s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    const QRectF r(c.x() - s / 2, c.y() - s / 2, s, s);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Maps fractions of the square to painter coordinates; (0, 0) is its top left and (1, 1) its
    // bottom right. Stroke widths and radii are multiples of s for the same reason.
    const auto at = [&](qreal x, qreal y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    // Filled glyphs use the pen and brush set above. Stroked ones set their own pen, and those
    // with closed or bent outlines also clear the brush so that they aren't filled.
    switch (icon) {
        case FocusIcon::play: {
            QPainterPath path(at(0.33, 0.21));
            path.lineTo(at(0.80, 0.5));
            path.lineTo(at(0.33, 0.79));
            path.closeSubpath();
            p.drawPath(path);
            break;
        }
        case FocusIcon::pause:
            p.drawRoundedRect(QRectF(at(0.25, 0.2), at(0.42, 0.8)), s * 0.03, s * 0.03);
            p.drawRoundedRect(QRectF(at(0.58, 0.2), at(0.75, 0.8)), s * 0.03, s * 0.03);
            break;
        case FocusIcon::stop:
            p.drawRoundedRect(QRectF(at(0.25, 0.25), at(0.75, 0.75)), s * 0.06, s * 0.06);
            break;
        case FocusIcon::skipNext: {
            QPainterPath path(at(0.25, 0.25));
            path.lineTo(at(0.62, 0.5));
            path.lineTo(at(0.25, 0.75));
            path.closeSubpath();
            p.drawPath(path);
            p.drawRect(QRectF(at(0.66, 0.25), at(0.75, 0.75)));
            break;
        }
        case FocusIcon::add:
            p.drawRect(QRectF(at(0.45, 0.2), at(0.55, 0.8)));
            p.drawRect(QRectF(at(0.2, 0.45), at(0.8, 0.55)));
            break;
        case FocusIcon::more:
            for (const qreal x : {0.25, 0.5, 0.75}) p.drawEllipse(at(x, 0.5), s * 0.08, s * 0.08);
            break;
        // Draws a diagonal cross, not a minus sign.
        case FocusIcon::remove:
            p.setPen(QPen(color, s * 0.1, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(at(0.28, 0.28), at(0.72, 0.72));
            p.drawLine(at(0.72, 0.28), at(0.28, 0.72));
            break;
        case FocusIcon::back:
            p.setPen(QPen(color, s * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QList<QPointF>{at(0.55, 0.25), at(0.3, 0.5), at(0.55, 0.75)});
            p.drawLine(at(0.3, 0.5), at(0.78, 0.5));
            break;
        // Drawn upright around the origin and then turned by 45 degrees, so the tip points to the
        // lower left. These coordinates are relative to the centre, which is why at() isn't used.
        // The shaft ends at 0.20 and the tip starts at 0.24, leaving a thin gap.
        case FocusIcon::edit: {
            p.save();
            p.translate(c);
            p.rotate(45);
            p.drawRect(QRectF(-s * 0.08, -s * 0.36, s * 0.16, s * 0.56));
            QPainterPath tip(QPointF(-s * 0.08, s * 0.24));
            tip.lineTo(QPointF(s * 0.08, s * 0.24));
            tip.lineTo(QPointF(0, s * 0.38));
            tip.closeSubpath();
            p.drawPath(tip);
            p.restore();
            break;
        }
        case FocusIcon::timer: {
            p.setPen(QPen(color, s * 0.09, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(at(0.5, 0.56), s * 0.3, s * 0.3);
            p.drawLine(at(0.5, 0.56), at(0.5, 0.38));
            p.drawLine(at(0.4, 0.12), at(0.6, 0.12));
            break;
        }
        case FocusIcon::settings: {
            p.setPen(QPen(color, s * 0.1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, s * 0.14, s * 0.14);
            p.setPen(QPen(color, s * 0.12, Qt::SolidLine, Qt::RoundCap));
            // Eight short spokes, 45 degrees apart, run from 0.27 to 0.36 of the size. They start
            // at the ring drawn below with radius 0.26, and together they read as the teeth of a
            // gear.
            for (int i = 0; i < 8; ++i) {
                const qreal a = i * M_PI / 4;
                p.drawLine(QPointF(c.x() + std::cos(a) * s * 0.27, c.y() + std::sin(a) * s * 0.27),
                           QPointF(c.x() + std::cos(a) * s * 0.36, c.y() + std::sin(a) * s * 0.36));
            }
            p.setPen(QPen(color, s * 0.08));
            p.drawEllipse(c, s * 0.26, s * 0.26);
            break;
        }
        case FocusIcon::tune:
            p.setPen(QPen(color, s * 0.08, Qt::SolidLine, Qt::RoundCap));
            for (const qreal y : {0.28, 0.5, 0.72}) p.drawLine(at(0.18, y), at(0.82, y));
            // The brush still holds the icon colour from the top, so dropping the pen gives solid
            // knobs on the three lines.
            p.setPen(Qt::NoPen);
            p.drawEllipse(at(0.35, 0.28), s * 0.08, s * 0.08);
            p.drawEllipse(at(0.65, 0.5), s * 0.08, s * 0.08);
            p.drawEllipse(at(0.42, 0.72), s * 0.08, s * 0.08);
            break;
        case FocusIcon::insights:
            p.setPen(QPen(color, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QList<QPointF>{at(0.15, 0.75), at(0.38, 0.48), at(0.58, 0.62), at(0.85, 0.3)});
            break;
    }
    p.restore();
}

FocusRoundButton::FocusRoundButton(int diameter, int iconSize, QWidget *parent)
    : QAbstractButton(parent), _diameter(diameter), _iconSize(iconSize) {
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    // The button takes no keyboard focus, neither by Tab nor by a click.
    setFocusPolicy(Qt::NoFocus);
}

// Replaces the whole look at once. A border or gradient end left out arrives as an invalid colour
// and so removes the one set earlier.
void FocusRoundButton::setLook(FocusIcon icon, const QColor &iconColor, const QColor &fill, const QColor &border,
                               const QColor &gradientEnd) {
    _icon = icon;
    _iconColor = iconColor;
    _fill = fill;
    _border = border;
    _gradientEnd = gradientEnd;
    update();
}

void FocusRoundButton::setLabel(const QString &label) {
    setToolTip(label);
    setAccessibleName(label);
}

void FocusRoundButton::setActionEnabled(bool enabled) {
    setEnabled(enabled);
    update();
}

void FocusRoundButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.3);
    // The 1 px inset keeps the border and its smoothed edge inside the widget.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    // A valid end colour selects the gradient, which starts from the fill at the top left;
    // otherwise the fill is plain, or clear if none was set.
    if (_gradientEnd.isValid()) {
        QLinearGradient g(circle.topLeft(), circle.bottomRight());
        g.setColorAt(0, _fill);
        g.setColorAt(1, _gradientEnd);
        p.setBrush(g);
    } else {
        p.setBrush(_fill.isValid() ? _fill : Qt::transparent);
    }
    p.setPen(_border.isValid() ? QPen(_border, 1) : Qt::NoPen);
    // Multiplies the opacity already set instead of replacing it, and comes before both the circle
    // and the icon so they dim together.
    if (isDown()) p.setOpacity(p.opacity() * 0.85);
    p.drawEllipse(circle);
    const qreal i = _iconSize;
    paintFocusIcon(p, _icon, QRectF((width() - i) / 2, (height() - i) / 2, i, i), _iconColor);
}

}  // namespace quillory
