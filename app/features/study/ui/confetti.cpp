/*
 * Simulates falling paper pieces on a timer and paints them. A run begins with one burst; each
 * tick may then add another while the duration lasts, moves the pieces, drops those that left the
 * bounds and signals the view, which repaints straight from the controller's list. When the time
 * is up and no piece is left, the timer stops and the end is signalled.
 */
#include "features/study/ui/confetti.h"

#include <QPainter>
#include <QtMath>

namespace quillory {

namespace {
constexpr int kFrameMs = 16;
constexpr int kPerEmission = 20;
constexpr qreal kEmissionFrequency = 0.05;
constexpr qreal kMinForce = 5;
constexpr qreal kMaxForce = 20;
constexpr qreal kGravity = 0.1;
constexpr qreal kDrag = 0.05;
}  // namespace

ConfettiController::ConfettiController(int durationMs, QObject *parent)
    : QObject(parent), _durationMs(durationMs), _random(QRandomGenerator::global()->generate()) {
    _timer.setInterval(kFrameMs);
    connect(&_timer, &QTimer::timeout, this, &ConfettiController::step);
}

void ConfettiController::play(QRectF emitter, QList<QColor> colors, QRectF bounds) {
    _emitter = emitter;
    _colors = colors.isEmpty() ? QList<QColor>{Qt::white} : std::move(colors);
    _bounds = bounds;
    _particles.clear();
    _elapsed.start();
    emitBurst();
    _timer.start();
}

void ConfettiController::stop() {
    _timer.stop();
    _particles.clear();
    Q_EMIT ticked();
}

void ConfettiController::emitBurst() {
    for (int i = 0; i < kPerEmission; ++i) {
        Particle p;
        p.position = QPointF(_emitter.left() + _random.bounded(1.0) * _emitter.width(),
                             _emitter.top() + _random.bounded(1.0) * _emitter.height());
        const qreal direction = _random.bounded(2 * M_PI);
        const qreal force = kMinForce + _random.bounded(kMaxForce - kMinForce);
        p.velocity = QPointF(qCos(direction), qSin(direction)) * force;
        const qreal grow = _random.bounded(1.0);
        p.size = QSizeF(20 + 10 * grow, 10 + 5 * grow);
        // The upper limit of bounded() is exclusive and play() replaces an empty colour list with
        // white, so the index is valid.
        p.color = _colors.at(int(_random.bounded(quint32(_colors.size()))));
        p.angle = _random.bounded(360.0);
        p.spin = _random.bounded(20.0) - 10;
        _particles.append(p);
    }
}

void ConfettiController::step() {
    const bool emitting = _elapsed.elapsed() < _durationMs;
    // About one tick in twenty adds a burst, so at 16 ms a tick roughly three bursts, or 60
    // pieces, come each second.
    if (emitting && _random.bounded(1.0) < kEmissionFrequency) emitBurst();
    for (Particle &p : _particles) {
        // Drag and gravity settle at a fall of 0.981 / 0.05 = 19.62 pixels a tick. Every piece
        // therefore ends up leaving through the bottom, which is what lets the list run empty.
        p.velocity *= 1 - kDrag;
        p.velocity.ry() += kGravity * 9.81;
        p.position += p.velocity;
        p.angle += p.spin;
    }
    const QRectF keep = _bounds.adjusted(-60, -400, 60, 60);
    _particles.removeIf([&](const Particle &p) { return !keep.contains(p.position); });
    Q_EMIT ticked();
    // The list can also be empty between two bursts, so the time must be up too. The timer stops
    // first, so a handler of finished() sees isPlaying() as false and may call play() again.
    if (!emitting && _particles.isEmpty()) {
        _timer.stop();
        Q_EMIT finished();
    }
}

ConfettiView::ConfettiView(ConfettiController *controller, QWidget *parent) : QWidget(parent), _controller(controller) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    connect(controller, &ConfettiController::ticked, this, qOverload<>(&QWidget::update));
}

void ConfettiView::paintEvent(QPaintEvent *) {
    if (!_controller) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const auto &p : _controller->particles()) {
        painter.save();
        painter.translate(p.position);
        painter.rotate(p.angle);
        painter.setBrush(p.color);
        painter.drawRect(QRectF(-p.size.width() / 2, -p.size.height() / 2, p.size.width(), p.size.height()));
        painter.restore();
    }
}

}  // namespace quillory
