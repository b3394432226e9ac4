/*
 * Draws a colour swatch from its hex text, with the selection shown by a ring and an optional
 * check mark. The owner sets the selection through setSelected(), and paintEvent() reads it.
 */
#include "features/focus/ui/focus_swatch.h"

#include <QPainter>
#include <QPainterPath>

#include "features/focus/ui/focus_style.h"

namespace quillory {

FocusSwatchButton::FocusSwatchButton(QString hex, QColor ring, bool checkMark, QWidget *parent)
    : QAbstractButton(parent), _hex(std::move(hex)), _ring(std::move(ring)), _checkMark(checkMark) {
    setFixedSize(32, 32);
    setCursor(Qt::PointingHandCursor);
    setCheckable(true);
    setAccessibleName(_hex);
    setToolTip(_hex);
}

void FocusSwatchButton::setSelected(bool selected) {
    _selected = selected;
    // The checked state carries the selection to assistive tools, while painting uses _selected;
    // both are set here so they agree.
    setChecked(selected);
    update();
}

void FocusSwatchButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = parseFocusColor(_hex).value_or(Qt::gray);
    // The 3 px inset leaves room for the ring, whose 2.5 px stroke, centred 1.5 px in, covers 0.25
    // to 2.75 px from the edge.
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(box);
    if (!_selected) return;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(_ring, 2.5));
    p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    if (_checkMark) {
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = box.center();
        p.drawPolyline(QList<QPointF>{c + QPointF(-5, 0), c + QPointF(-1.5, 3.5), c + QPointF(5, -4)});
    }
}

}  // namespace quillory
