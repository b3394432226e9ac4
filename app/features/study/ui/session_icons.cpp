/*
 * Draws line icons from QPainter primitives and supplies a bare clickable widget whose whole look
 * comes from a callback. The icon function keeps no state and hands the painter back as it got it.
 * The widget turns a left press and release, or an activation key, into clicked(), and passes its
 * pressed flag to the callback on each repaint. The two halves don't call each other; a callback
 * can draw an icon with the painter and rectangle it is given.
 */
#include "features/study/ui/session_icons.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/button_keys.h"

namespace quillory {

// Shapes use a 24-unit grid, and only the box's width sets the scale. A box 48 wide and 60 high
// gives s = 2: grid point (12, 12) lands 24 right of and below the corner, and the bottom 12 stay
// empty.
void paintSessionIcon(QPainter &p, SessionIcon icon, const QRectF &box, const QColor &color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    const double s = box.width() / 24.0;
    p.scale(s, s);
    // The width is in grid units, so strokes grow with the icon: 2.2 becomes 4.4 at s = 2.
    QPen pen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
        case SessionIcon::close:
            p.drawLine(QPointF(6, 6), QPointF(18, 18));
            p.drawLine(QPointF(18, 6), QPointF(6, 18));
            break;
        case SessionIcon::check:
            p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19, 7)}));
            break;
        case SessionIcon::layers:
            p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(21, 8), QPointF(12, 13), QPointF(3, 8)}));
            p.drawPolyline(QPolygonF({QPointF(3, 12.5), QPointF(12, 17.5), QPointF(21, 12.5)}));
            p.drawPolyline(QPolygonF({QPointF(3, 16.5), QPointF(12, 21.5), QPointF(21, 16.5)}));
            break;
        case SessionIcon::volumeUp:
            p.setBrush(color);
            p.drawPolygon(QPolygonF(
                {QPointF(3, 9), QPointF(7, 9), QPointF(12, 4.5), QPointF(12, 19.5), QPointF(7, 15), QPointF(3, 15)}));
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
            // Running from -60 through 120 degrees ends at +60, so both waves bulge right, centred
            // on y = 12 like the speaker.
            p.drawArc(QRectF(10, 8, 6, 8), -60 * 16, 120 * 16);
            p.drawArc(QRectF(10, 4.5, 10, 15), -60 * 16, 120 * 16);
            break;
        case SessionIcon::stop:
            p.setBrush(color);
            p.drawRoundedRect(QRectF(6, 6, 12, 12), 2, 2);
            break;
        case SessionIcon::talkingHead: {
            // The path is left open and has no brush, so no line closes the neck between (12, 21)
            // and (5, 21).
            QPainterPath head;
            head.moveTo(5, 21);
            head.lineTo(5, 16);
            head.cubicTo(2, 13, 3, 4, 10, 4);
            head.cubicTo(15, 4, 16, 8, 16, 11);
            head.lineTo(18, 14);
            head.lineTo(16, 14);
            head.lineTo(16, 17);
            head.lineTo(12, 17);
            head.lineTo(12, 21);
            p.drawPath(head);
            p.drawArc(QRectF(16, 6, 5, 8), -60 * 16, 120 * 16);
            break;
        }
        case SessionIcon::sparkle: {
            p.setBrush(color);
            QPainterPath star;
            // Control points close to the centre (11, 11) pull the sides inward, leaving four
            // sharp tips 9 units out.
            star.moveTo(11, 2);
            star.quadTo(12, 10, 20, 11);
            star.quadTo(12, 12, 11, 20);
            star.quadTo(10, 12, 2, 11);
            star.quadTo(10, 10, 11, 2);
            p.setPen(Qt::NoPen);
            p.drawPath(star);
            p.drawEllipse(QPointF(19, 4.5), 2, 2);
            p.drawEllipse(QPointF(19.5, 19), 1.6, 1.6);
            break;
        }
        case SessionIcon::edit:
            p.drawPolygon(
                QPolygonF({QPointF(4, 20), QPointF(5, 15.5), QPointF(15.5, 5), QPointF(19, 8.5), QPointF(8.5, 19)}));
            p.drawLine(QPointF(13, 7.5), QPointF(16.5, 11));
            break;
        case SessionIcon::visibility:
        case SessionIcon::visibilityOff: {
            QPainterPath eye;
            // A quadratic curve reaches only halfway to its control point: y = 1 puts the upper
            // lid at 6.5 and y = 23 the lower at 17.5, clear of the pupil's 8.7 to 15.3.
            eye.moveTo(2, 12);
            eye.quadTo(12, 1, 22, 12);
            eye.quadTo(12, 23, 2, 12);
            p.drawPath(eye);
            p.drawEllipse(QPointF(12, 12), 3.3, 3.3);
            if (icon == SessionIcon::visibilityOff) p.drawLine(QPointF(4, 3), QPointF(20, 21));
            break;
        }
        case SessionIcon::image:
            p.drawRoundedRect(QRectF(3.5, 4.5, 17, 15), 2.5, 2.5);
            p.drawEllipse(QPointF(9, 9.5), 1.6, 1.6);
            p.drawPolyline(
                QPolygonF({QPointF(4, 18), QPointF(10, 12.5), QPointF(14, 16), QPointF(16.5, 13.5), QPointF(20, 17)}));
            break;
        case SessionIcon::arrowBack:
            // The shaft ends on the head's tip, as in the other arrows; move both points together.
            p.drawLine(QPointF(20, 12), QPointF(4.5, 12));
            p.drawPolyline(QPolygonF({QPointF(11, 5.5), QPointF(4.5, 12), QPointF(11, 18.5)}));
            break;
        case SessionIcon::arrowForward:
            p.drawLine(QPointF(4, 12), QPointF(19.5, 12));
            p.drawPolyline(QPolygonF({QPointF(13, 5.5), QPointF(19.5, 12), QPointF(13, 18.5)}));
            break;
        case SessionIcon::arrowUp:
            p.drawLine(QPointF(12, 20), QPointF(12, 4.5));
            p.drawPolyline(QPolygonF({QPointF(5.5, 11), QPointF(12, 4.5), QPointF(18.5, 11)}));
            break;
        case SessionIcon::checkCircle:
            p.setBrush(color);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(12, 12), 10, 10);
            // The mark is white whatever colour is passed, so it shows only on a disc that
            // contrasts with white.
            p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 8.5)}));
            break;
        case SessionIcon::cancel:
            p.setBrush(color);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(12, 12), 10, 10);
            p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 8), QPointF(16, 16));
            p.drawLine(QPointF(16, 8), QPointF(8, 16));
            break;
    }
    // Cases leave by break, not return, so that this undoes their scale, pen and brush changes.
    p.restore();
}

PaintedButton::PaintedButton(std::function<void(QPainter &, const QRectF &, bool)> paint, QWidget *parent)
    : QWidget(parent), _paint(std::move(paint)) {
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab, not taken by a click, as the toolkit's flat buttons.
    setFocusPolicy(Qt::TabFocus);
}

// Keys emit on the press itself and never set the pressed flag, so the callback sees no pressed
// look.
void PaintedButton::keyPressEvent(QKeyEvent *event) {
    if (isActivationKey(event) && isEnabled()) {
        Q_EMIT clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PaintedButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An empty callback leaves the widget unpainted, yet it still takes clicks.
    if (_paint) _paint(p, QRectF(rect()), _down);
}

void PaintedButton::mousePressEvent(QMouseEvent *event) {
    // An ignored event goes on to the parent widget.
    if (event->button() != Qt::LeftButton) return event->ignore();
    _down = true;
    update();
}

void PaintedButton::mouseReleaseEvent(QMouseEvent *event) {
    // A release without an accepted press does nothing.
    if (!_down) return;
    _down = false;
    update();
    // Dragging off cancels: on a 40-wide button, a release at x = 50 emits nothing. The signal
    // goes last, so slots find the button already up.
    if (rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

}  // namespace quillory
