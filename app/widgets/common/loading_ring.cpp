/*
 * Draws an arc whose start angle a timer advances, while an event filter on `_over` keeps the ring
 * centred on it. Showing starts the timer and hiding stops it.
 */
#include "widgets/common/loading_ring.h"

#include <QEvent>
#include <QPainter>

namespace quillory {

LoadingRing::LoadingRing(QWidget *over, QWidget *parent, QColor color) : QWidget(parent), _over(over), _color(color) {
    setFixedSize(40, 40);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _timer.setInterval(16);
    connect(&_timer, &QTimer::timeout, this, [this] {
        // Six degrees every 16 ms is 60 steps, about a second a turn.
        _angle = (_angle + 6) % 360;
        update();
    });
    if (_over) _over->installEventFilter(this);
    centre();
}

void LoadingRing::centre() {
    if (!_over) return;
    // geometry() is in the parent's coordinates, as move() expects, so both widgets need the same
    // parent.
    move(_over->geometry().center() - QPoint(width() / 2, height() / 2));
    raise();
}

bool LoadingRing::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _over && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) centre();
    return QWidget::eventFilter(watched, event);
}

void LoadingRing::showEvent(QShowEvent *) {
    centre();
    _timer.start();
}

void LoadingRing::hideEvent(QHideEvent *) {
    _timer.stop();
}

void LoadingRing::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(_color, 4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise; the minus turns the ring clockwise.
    p.drawArc(QRectF(rect()).adjusted(4, 4, -4, -4), -_angle * 16, 270 * 16);
}

}  // namespace quillory
