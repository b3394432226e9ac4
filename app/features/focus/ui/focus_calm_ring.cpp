/*
 * Draws a timer's ring and makes it pulse while the timer runs. The widget's setters store state
 * and call _syncBreath, which starts or stops a looping animation. The animation's value goes
 * through painter() into a plain painter struct, which turns it into a strength in whole steps. A
 * repaint is asked for only when that step changes, and drawing reuses cached opaque pixmaps, so a
 * long-running ring stays cheap.
 */
#include "features/focus/ui/focus_calm_ring.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <cmath>

#include "ui/animation_controller.h"
#include "ui/idle_pausable_loops.h"
#include "ui/motion_prefs.h"

namespace quillory {

// Holds at 1.5 up to a size of 187.5 and at 3.0 from 375; between them a size of 250 gives 2.0.
qreal FocusCalmRingPainter::strokeWidth(qreal size) {
    return std::clamp(0.008 * size, 1.5, 3.0);
}

// The widest stroke, the glow, is 6 * w and reaches 3 * w beyond the radius. With a side of 200
// and w = 1.6 the radius is 95.2, so the glow ends exactly at 100, the edge.
qreal FocusCalmRingPainter::radius(const QSizeF &area, qreal w) {
    return (std::min(area.width(), area.height()) - 6 * w) / 2;
}

// The cosine gives 0 at breath 0 and 1 and peaks at 1 for 0.5, so the loop restarts without a
// jump. A still ring holds the middle strength.
qreal FocusCalmRingPainter::strength() const {
    if (still) return 0.5;
    return 0.5 - 0.5 * std::cos(2 * M_PI * breath);
}

namespace {

// A translucent anti-aliased stroke is costly in the raster engine (its blends
// go span by span through the drawing thread pool, about 60 times an opaque
// picture's cost): the ring is drawn opaque once, at its place within whole
// pixels, and laid down with the painter's opacity.
void drawRing(QPainter &p, QPointF centre, qreal r, qreal width, QColor color) {
    const qreal alpha = color.alphaF();
    if (alpha <= 0) return;
    // Alpha is taken out before the key is built, so every strength of one colour shares one
    // cached pixmap.
    color.setAlphaF(1);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const qreal reach = r + width / 2 + 1;
    // Flooring moves the fraction of the centre into `inner`, which is part of the key: rings at
    // different subpixel offsets must not share a picture.
    const QPointF origin(std::floor(centre.x() - reach), std::floor(centre.y() - reach));
    const QPointF inner = centre - origin;
    const QString key = QStringLiteral("calm-ring:%1:%2:%3:%4:%5:%6")
                            .arg(r)
                            .arg(width)
                            .arg(color.rgba(), 0, 16)
                            .arg(dpr)
                            .arg(inner.x())
                            .arg(inner.y());
    QPixmap ring;
    if (!QPixmapCache::find(key, &ring)) {
        const int side = int(std::ceil(std::max(inner.x(), inner.y()) + reach));
        ring = QPixmap(QSize(int(std::ceil(side * dpr)), int(std::ceil(side * dpr))));
        ring.setDevicePixelRatio(dpr);
        ring.fill(Qt::transparent);
        QPainter q(&ring);
        q.setRenderHint(QPainter::Antialiasing);
        q.setBrush(Qt::NoBrush);
        q.setPen(QPen(color, width));
        q.drawEllipse(inner, r, r);
        q.end();
        QPixmapCache::insert(key, ring);
    }
    const qreal before = p.opacity();
    // Multiplies into the opacity already set, then puts it back, because the running state draws
    // two rings with the same painter.
    p.setOpacity(before * alpha);
    p.drawPixmap(origin, ring);
    p.setOpacity(before);
}

}  // namespace

int FocusCalmRingPainter::step() const {
    return int(std::lround(strength() * kSteps));
}

void FocusCalmRingPainter::paint(QPainter &p, const QSizeF &area, qreal w) const {
    const qreal r = radius(area, w);
    if (r <= 0) return;
    const QPointF c(area.width() / 2, area.height() / 2);
    // The breath is drawn in whole steps: a repaint shows a new one.
    const qreal s = qreal(step()) / kSteps;
    const auto ringPen = [&](QColor color, qreal opacity, qreal width) {
        color.setAlphaF(float(color.alphaF() * opacity));
        drawRing(p, c, r, width, color);
    };
    switch (state) {
        case FocusState::idle:
            ringPen(track, 1.0, w);
            break;
        // The wide glow goes down first, the ring over it. At s = 0.5 their opacities are 0.09 and
        // 0.65.
        case FocusState::running: {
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

// Safe to call after any change: it acts only when the wanted state differs from the current one.
// The controller is made on the first breath and kept for later ones.
void FocusCalmRing::_syncBreath() {
    const bool active = _breathe && _state == FocusState::running && !MotionPrefs::reduceMotion();
    if (active == _breathing) return;
    _breathing = active;
    if (active) {
        if (!_breath) {
            _breath = new AnimationController(6000, this);
            // Repaints only while it breathes, and only for a new step of its
            // strength; an idle or paused ring is painted once.
            connect(_breath, &AnimationController::valueChanged, this, [this] {
                const int step = painter().step();
                if (step == _paintedStep) return;
                _paintedStep = step;
                update();
            });
        }
        _loops->idleLoop(_breath, [b = _breath] { b->repeat(); });
    } else if (_breath) {
        // Cancels the loop request before stopping, so that the helper does not hold on to an
        // animation meant to rest.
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
    // Records the step for repaints from any cause, so the next animation tick compares against
    // what is really on screen.
    _paintedStep = painter().step();
    QPainter p(this);
    painter().paint(p, QSizeF(width(), height()), FocusCalmRingPainter::strokeWidth(_size));
}

}  // namespace quillory
