/*
 * Paints a title-bar button by hand: a disc for hover or keyboard focus, then one of three line
 * symbols laid out in a 24-unit box. The focus handlers record how focus arrived, and paintEvent()
 * reads that flag together with the pointer state.
 */
#include "widgets/common/bar_button.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace quillory {

BarButton::BarButton(Symbol symbol, QWidget *parent) : QToolButton(parent), _symbol(symbol) {
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
}

void BarButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || _keyboardFocus) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 30));
        p.drawEllipse(rect().adjusted(2, 2, -2, -2));
    }
    p.translate(width() / 2.0 - 12, height() / 2.0 - 12);  // 24 × 24 symbol box
    if (_symbol == Back && layoutDirection() == Qt::RightToLeft) {
        // Mirrors the box in place: x becomes 24 - x, so the arrow tip at 5 lands on 19. Without
        // the shift the flipped symbol would be drawn left of its box.
        p.translate(24, 0);  // back points to the start edge
        p.scale(-1, 1);
    }
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (_symbol) {
        case Back:
            p.drawLine(QPointF(5, 12), QPointF(19, 12));
            p.drawPolyline(QPolygonF({QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)}));
            break;
        case Share:
            p.drawLine(QPointF(17, 6), QPointF(7, 12));
            p.drawLine(QPointF(7, 12), QPointF(17, 18));
            p.setBrush(Qt::white);
            for (const QPointF c : {QPointF(17, 6), QPointF(7, 12), QPointF(17, 18)}) p.drawEllipse(c, 2.6, 2.6);
            break;
        case OpenInBrowser: {
            QPainterPath box;
            box.moveTo(11, 5);
            box.lineTo(5, 5);
            box.lineTo(5, 19);
            box.lineTo(19, 19);
            box.lineTo(19, 13);
            p.drawPath(box);
            p.drawLine(QPointF(11, 13), QPointF(19, 5));
            p.drawPolyline(QPolygonF({QPointF(14, 5), QPointF(19, 5), QPointF(19, 10)}));
            break;
        }
    }
}

void BarButton::focusInEvent(QFocusEvent *event) {
    // Focus set by code or by window activation leaves the flag off, so the disc appears for Tab
    // and Shift+Tab. It must be set before the base class handles the event.
    _keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QToolButton::focusInEvent(event);
}

void BarButton::focusOutEvent(QFocusEvent *event) {
    _keyboardFocus = false;
    QToolButton::focusOutEvent(event);
}

}  // namespace quillory
