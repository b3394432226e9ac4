/*
 * Fades thirty small shapes in and out on a see-through widget, each with its own controller and
 * opacity. An element waits a random time on the clock, fades in, holds, fades out, then takes a
 * new place, size and shape before the next wait. Control passes between _startSingleAnimation,
 * which begins a cycle, and onStatus, which moves it on when a fade ends. A run number per element
 * ties a wait to the loop start that armed it, so a wait left from an older run does nothing when
 * it fires.
 */
#include "features/decks/ui/floating_fantasy_elements.h"

#include <QPainter>
#include <QTimer>

#include "ui/animation_controller.h"
#include "ui/idle_pausable_loops.h"
#include "utils/clock.h"

namespace quillory {

void FloatingElementsPainter::paint(QPainter &canvas, const QSizeF &) const {
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setBrush(Qt::NoBrush);
    // The lists can differ in length: the constructor fills the opacities at once, while the
    // elements arrive on a later pass of the event loop. A paint before that draws nothing.
    for (int i = 0; i < _elements.size() && i < _opacities.size(); ++i) {
        const FloatingElementData &e = _elements[i];
        QColor c = e.color;
        // An opacity of 0.5 gives an alpha of 0.2; the bound keeps the alpha within 0 to 0.4.
        c.setAlphaF(float(qBound<qreal>(0, _opacities[i], 1) * 0.4));
        canvas.setPen(QPen(c, 1.5));
        if (e.type == QLatin1String("plus")) {
            canvas.drawLine(e.position - QPointF(e.size, 0), e.position + QPointF(e.size, 0));
            canvas.drawLine(e.position - QPointF(0, e.size), e.position + QPointF(0, e.size));
        } else if (e.type == QLatin1String("circle")) {
            canvas.drawEllipse(e.position, 0.8 * e.size, 0.8 * e.size);
        }
    }
    canvas.restore();
}

FloatingFantasyElements::FloatingFantasyElements(Clock &clock, QString themeMode, QWidget *parent, IdleActivity *gate)
    : QWidget(parent),
      _clock(clock),
      _themeMode(std::move(themeMode)),
      _gate(gate ? *gate : IdleActivity::instance()),
      _random(QRandomGenerator::securelySeeded()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    for (int i = 0; i < kCount; ++i) {
        auto *c = new AnimationController(1500 + int(_random.bounded(1500)), this);
        connect(c, &AnimationController::valueChanged, this, [this, i](qreal v) {
            if (_disposed) return;
            _opacities[i] = v;
            update();
        });
        connect(c, &AnimationController::statusChanged, this, [this, i] { onStatus(i); });
        _controllers << c;
        _opacities << 0.0;
    }
    // After the first frame, when the view has its box.
    QTimer::singleShot(0, this, [this] { createElements(); });
}

FloatingFantasyElements::~FloatingFantasyElements() {
    // Set first, so that a value or status signal sent while the controllers are being stopped
    // returns early. The waits hold a raw pointer to this view and must be cancelled before it
    // goes.
    _disposed = true;
    for (Clock::TimerId &w : _waits) {
        if (w) _clock.cancel(w);
        w = 0;
    }
    for (AnimationController *c : std::as_const(_controllers)) c->stop();
    delete _loops;
    _loops = nullptr;
}

QColor FloatingFantasyElements::colorOf(const QString &themeMode) {
    if (themeMode == QLatin1String("purple")) return QColor::fromRgba(0xFF9C27B0);
    if (themeMode == QLatin1String("green")) return QColor::fromRgba(0xFF4CAF50);
    if (themeMode == QLatin1String("yellow")) return QColor::fromRgba(0xFFFFC107);
    return QColor::fromRgba(0xFF2196F3);
}

QColor FloatingFantasyElements::_getElementColor() const {
    return colorOf(_themeMode);
}

QPointF FloatingFantasyElements::_generateRandomPosition(const QSizeF &box) {
    const double x = _random.generateDouble() * box.width();
    const double y = _random.generateDouble() * box.height();
    return {x, y};
}

int FloatingFantasyElements::controllerDuration(int index) const {
    // value() yields null for an index outside the list, which gives 0 here.
    return _controllers.value(index) ? _controllers[index]->duration() : 0;
}

int FloatingFantasyElements::pendingWaits() const {
    int n = 0;
    for (const Clock::TimerId w : _waits) n += w != 0;
    return n;
}

QSizeF FloatingFantasyElements::box() const {
    // A view that was never laid out has no box of its own yet.
    if (!testAttribute(Qt::WA_WState_Visible) || width() <= 0 || height() <= 0) return {300, 400};
    return QSizeF(size());
}

// Sizes run from 3.2 to just under 8, so a ring's radius runs from 2.56 to just under 6.4.
FloatingElementData FloatingFantasyElements::newElement(const QSizeF &area) {
    FloatingElementData e;
    e.position = _generateRandomPosition(area);
    e.size = 3.2 + 4.8 * _random.generateDouble();
    e.color = _getElementColor();
    e.type = _random.generateDouble() < 0.5 ? QStringLiteral("plus") : QStringLiteral("circle");
    return e;
}

void FloatingFantasyElements::createElements() {
    if (_disposed) return;
    const QSizeF area = box();
    _elements.clear();
    // The elements must exist before the loops start, because onStatus writes to them by index.
    for (int i = 0; i < kCount; ++i) _elements << newElement(area);
    _startAnimations();
    update();
}

void FloatingFantasyElements::_startAnimations() {
    if (_disposed) return;
    if (!_loops) _loops = new IdlePausableLoops(this, _gate);
    for (int i = 0; i < kCount; ++i) {
        _loops->idleLoop(
            _controllers[i],
            [this, i] {
                // A new run number makes whatever the previous run still has pending fail
                // stillRunning.
                ++_runs[size_t(i)];
                _startSingleAnimation(i);
            },
            0.0);
    }
}

bool FloatingFantasyElements::stillRunning(int index, int run) const {
    return !_disposed && _runs[size_t(index)] == run && _gate.isActive();
}

void FloatingFantasyElements::_startSingleAnimation(int index) {
    const int run = _runs[size_t(index)];
    if (!stillRunning(index, run)) return;
    // Held by reference, so the id armed below lands in the array, where a restart or the
    // destructor can find and cancel it.
    Clock::TimerId &wait = _waits[size_t(index)];
    if (wait) _clock.cancel(wait);
    // Leaving the fading phases makes onStatus ignore a late status from the fade that this start
    // replaces.
    _phases[size_t(index)] = Phase::Waiting;
    _phaseRuns[size_t(index)] = run;
    wait = _clock.callLater(qint64(_random.bounded(1500)), [this, index, run] {
        _waits[size_t(index)] = 0;
        if (!stillRunning(index, run)) return;
        _phases[size_t(index)] = Phase::FadingIn;
        _controllers[index]->animateTo(1, _controllers[index]->duration(), Curves::linear());
    });
}

// Acts on two pairs: fading in with Completed, and fading out with Dismissed. Ignoring wait times
// lost to the event loop, a cycle takes from 4000 ms (0 + 1500 + 1000 + 1500) to 9496 ms (1499 +
// 2999 + 1999 + 2999).
void FloatingFantasyElements::onStatus(int index) {
    if (_disposed) return;
    const size_t i = size_t(index);
    const int run = _phaseRuns[i];
    const AnimationController::Status status = _controllers[index]->status();
    if (_phases[i] == Phase::FadingIn && status == AnimationController::Status::Completed) {
        if (!stillRunning(index, run)) return;
        _phases[i] = Phase::Holding;
        _waits[i] = _clock.callLater(1000 + qint64(_random.bounded(1000)), [this, index, run] {
            _waits[size_t(index)] = 0;
            if (!stillRunning(index, run)) return;
            _phases[size_t(index)] = Phase::FadingOut;
            _controllers[index]->animateTo(0, _controllers[index]->duration(), Curves::linear());
        });
    } else if (_phases[i] == Phase::FadingOut && status == AnimationController::Status::Dismissed) {
        if (!stillRunning(index, run)) return;
        // Replaced while faded out, so the jump is not seen. The box is read anew, so after a
        // resize the elements move into the new area one at a time.
        _elements[index] = newElement(box());
        _startSingleAnimation(index);
    }
}

void FloatingFantasyElements::paintEvent(QPaintEvent *) {
    QPainter p(this);
    FloatingElementsPainter(_elements, _opacities).paint(p, QSizeF(size()));
}

}  // namespace quillory
