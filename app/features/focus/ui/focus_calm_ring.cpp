#include "features/focus/ui/focus_calm_ring.h"

#include <QPainter>
#include <cmath>

#include "ui/animation_controller.h"
#include "ui/idle_pausable_loops.h"
#include "ui/motion_prefs.h"

namespace quillory {

qreal FocusCalmRingPainter::strokeWidth(qreal size) {
    return std::clamp(0.008 * size, 1.5, 3.0);
}

qreal FocusCalmRingPainter::radius(const QSizeF &area, qreal w) {
    return (std::min(area.width(), area.height()) - 6 * w) / 2;
}

qreal FocusCalmRingPainter::strength() const {
    if (still) return 0.5;
    return 0.5 - 0.5 * std::cos(2 * M_PI * breath);
}

void FocusCalmRingPainter::paint(QPainter &p, const QSizeF &area, qreal w) const {
    const qreal r = radius(area, w);
    if (r <= 0) return;
    const QPointF c(area.width() / 2, area.height() / 2);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const auto ringPen = [&](QColor color, qreal opacity, qreal width) {
        color.setAlphaF(float(color.alphaF() * opacity));
        p.setPen(QPen(color, width));
        p.drawEllipse(c, r, r);
    };
    switch (state) {
        case FocusState::idle:
            ringPen(track, 1.0, w);
            break;
        case FocusState::running: {
            const qreal s = strength();
            ringPen(ring, 0.1 * s + 0.04, 6 * w);
            ringPen(ring, 0.3 * s + 0.5, w);
            break;
        }
        case FocusState::paused:
            ringPen(track, 1.0, w);
            ringPen(ring, 0.35, w);
            break;
    }
}

FocusCalmRing::FocusCalmRing(qreal size, QWidget *parent)
    : QWidget(parent), _size(size), _loops(new IdlePausableLoops(this)) {
    setObjectName(QStringLiteral("focusCalmRing"));
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    MotionPrefs::onChange(this, [this] { _syncBreath(); });
}

FocusCalmRing::~FocusCalmRing() = default;

void FocusCalmRing::setRing(FocusState state, const QColor &ring, const QColor &track) {
    if (state == _state && ring == _ring && track == _track) return;
    _state = state;
    _ring = ring;
    _track = track;
    _syncBreath();
    update();
}

void FocusCalmRing::setBreathe(bool breathe) {
    if (breathe == _breathe) return;
    _breathe = breathe;
    _syncBreath();
    update();
}

void FocusCalmRing::setRingSize(qreal size) {
    if (qFuzzyCompare(size, _size)) return;
    _size = size;
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    update();
}

void FocusCalmRing::setChild(QWidget *child) {
    _child = child;
    if (!child) return;
    child->setParent(this);
    child->adjustSize();
    child->move((width() - child->width()) / 2, (height() - child->height()) / 2);
    child->show();
}

void FocusCalmRing::resizeEvent(QResizeEvent *) {
    if (_child) _child->move((width() - _child->width()) / 2, (height() - _child->height()) / 2);
}

void FocusCalmRing::_syncBreath() {
    const bool active = _breathe && _state == FocusState::running && !MotionPrefs::reduceMotion();
    if (active == _breathing) return;
    _breathing = active;
    if (active) {
        if (!_breath) {
            _breath = new AnimationController(6000, this);
            // Repaints only while it breathes; an idle or paused ring is painted once.
            connect(_breath, &AnimationController::valueChanged, this, [this] { update(); });
        }
        _loops->idleLoop(_breath, [b = _breath] { b->repeat(); });
    } else if (_breath) {
        _loops->cancelIdleLoop(_breath);
        _breath->stop();
    }
}

FocusCalmRingPainter FocusCalmRing::painter() const {
    FocusCalmRingPainter p;
    p.state = _state;
    p.still = !_breathing;
    p.breath = _breath ? _breath->value() : 0;
    p.ring = _ring;
    p.track = _track;
    return p;
}

void FocusCalmRing::paintEvent(QPaintEvent *) {
    ++_paints;
    QPainter p(this);
    painter().paint(p, QSizeF(width(), height()), FocusCalmRingPainter::strokeWidth(_size));
}

}  // namespace quillory
