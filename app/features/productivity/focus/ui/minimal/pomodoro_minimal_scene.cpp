/*
 * Draws the layers of the minimal pomodoro view: backdrop gradient, hourglass, page dots and
 * progress ring. The three widgets share one controller, read their opacity and data from it at
 * paint time, and repaint when its animations or signals report a change. They let mouse events
 * through to whatever lies beneath. The scene creates the dots and places them near its bottom
 * edge, while the ring is a widget of its own.
 */
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app_context.h"
#include "config/look.h"
#include "features/productivity/focus/focus.provider.h"
#include "features/productivity/focus/focus_engine.h"
#include "features/productivity/focus/ui/minimal/hourglass_painter.h"
#include "features/productivity/focus/ui/minimal/pomodoro_minimal.h"
#include "ui/animation_controller.h"
#include "utils/app_lifecycle.h"
#include "utils/idle_gate.h"

namespace quillory {

// The clock belongs to the given context; the other three come from their shared instances.
MinimalSeams minimalSeamsOf(AppContext &context) {
    return MinimalSeams{context.clock(), IdleGate::instance(), AppLifecycle::instance(),
                        FocusMinimalViewStore::instance()};
}

namespace {
constexpr qreal kDotSlot = 14;
constexpr qreal kDotsAboveBottom = 18;

qreal dotsLerp(qreal a, qreal b, qreal t) {
    return a + (b - a) * t;
}
}  // namespace

// ---- Page dots ----------------------------------------------------------------------

ViewDots::ViewDots(PomodoroMinimalController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller), _move(new AnimationController(200, this)) {
    setObjectName(QStringLiteral("minimalViewDots"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
    // Both ends start on the current page with the move at 1, so the first paint shows the dots at
    // rest.
    _from = _to = controller->pageDots();
    _move->setValue(1);
    connect(_move, &AnimationController::valueChanged, this, [this] { update(); });
    // This animation fades the whole row, while `_move` only carries the highlight from one dot to
    // the next.
    connect(controller->dots(), &AnimationController::valueChanged, this, [this] { update(); });
    connect(controller, &PomodoroMinimalController::pageDotsChanged, this,
            [this](MinimalPageDots dots) { _take(dots); });
}

void ViewDots::_take(MinimalPageDots dots) {
    // A repeat of the current target must not restart a running move.
    if (dots == _to) return;
    _from = _to;
    _to = dots;
    // The width in `sizeHint` depends on the dot count, which may just have changed.
    updateGeometry();
    // With another count the old and new indexes no longer describe the same row, so the change
    // shows at once, as it does when animation is off.
    if (!_controller || _controller->noAnimation() || dots.count != _from.count) {
        _move->setValue(1);
    } else {
        _move->setValue(0);
        _move->animateTo(1, 200, Curves::easeInOut());
    }
    update();
}

QSize ViewDots::sizeHint() const {
    // At least one slot is reserved, so a count of 0 still gives a valid width of 14.
    return QSize(int(std::ceil(kDotSlot * std::max(_to.count, 1))), int(kDotSlot));
}

QPointF ViewDots::dotCentre(int i) const {
    const qreal row = kDotSlot * _to.count;
    const qreal left = (width() - row) / 2;
    // Right to left mirrors the order. With 3 dots in a width of 42, dot 0 has its centre at x =
    // 7, or at x = 35 when mirrored.
    const qreal slot = layoutDirection() == Qt::RightToLeft ? _to.count - 1 - i : i;
    return {left + kDotSlot * slot + kDotSlot / 2, height() / 2.0};
}

void ViewDots::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LayoutDirectionChange) update();
    QWidget::changeEvent(event);
}

void ViewDots::paintEvent(QPaintEvent *) {
    if (!_controller) return;
    const qreal fade = _controller->dots()->value();
    if (fade <= 0.001) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor ink = Theme::paperOrDark(_controller->paper()).ink;
    const qreal t = _move->value();
    for (int i = 0; i < _to.count; ++i) {
        // A dot that is neither the old nor the new one blends between equal values and stays at 6
        // and 0.28. Halfway through a move the dot being left and the one being reached are both
        // at 6.5 and 0.565.
        const bool was = i == _from.index, is = i == _to.index;
        const qreal size = dotsLerp(was ? 7 : 6, is ? 7 : 6, t);
        const qreal opacity = dotsLerp(was ? 0.85 : 0.28, is ? 0.85 : 0.28, t);
        p.setOpacity(fade * opacity);
        p.setBrush(ink);
        // `drawEllipse` takes radii, so the diameter is halved.
        p.drawEllipse(dotCentre(i), size / 2, size / 2);
    }
}

// ---- Scene ----------------------------------------------------------------------------

PomodoroMinimalScene::PomodoroMinimalScene(PomodoroMinimalController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller), _dots(new ViewDots(controller, this)) {
    setObjectName(QStringLiteral("pomodoroMinimalScene"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    for (AnimationController *a : {controller->backdrop(), controller->hourglass()})
        connect(a, &AnimationController::valueChanged, this, [this] { update(); });
    // Hourglass frames cause no repaint while the glass is faded out.
    connect(controller, &PomodoroMinimalController::hourglassRepaint, this, [this] {
        if (_controller && _controller->hourglass()->value() > 0.001) update();
    });
    // Another dot count changes the width of the row, so it must be centred again.
    connect(controller, &PomodoroMinimalController::pageDotsChanged, this, [this] { _placeDots(); });
}

void PomodoroMinimalScene::resizeEvent(QResizeEvent *) {
    _placeDots();
}

void PomodoroMinimalScene::_placeDots() {
    const QSize s = _dots->sizeHint();
    // Three dots in a 300 by 400 scene measure 42 by 14 and land at x = 129, y = 368.
    _dots->setGeometry((width() - s.width()) / 2, height() - int(kDotsAboveBottom) - s.height(), s.width(), s.height());
}

void PomodoroMinimalScene::paintEvent(QPaintEvent *) {
    if (!_controller) return;
    const qreal backdrop = _controller->backdrop()->value();
    const qreal glass = _controller->hourglass()->value();
    if (backdrop <= 0.001 && glass <= 0.001) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (backdrop > 0.001) {
        const ThemeRoles &roles = Theme::paperOrDark(_controller->paper());
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, roles.screenTop);
        fill.setColorAt(1, roles.screenBottom);
        // `setOpacity` replaces the earlier value rather than multiplying it, so each layer sets
        // its own.
        p.setOpacity(backdrop);
        p.fillRect(rect(), fill);
    }
    if (glass > 0.001) {
        p.setOpacity(glass);
        HourglassPainter::paint(p, QRectF(rect()), _controller->hourglassFrame(), devicePixelRatioF());
    }
}

// ---- Ring -------------------------------------------------------------------------------

OrganicRing::OrganicRing(PomodoroMinimalController *controller, qreal size, QWidget *parent)
    : QWidget(parent), _controller(controller), _size(size) {
    setObjectName(QStringLiteral("organicRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A null controller is accepted here: nothing is connected and `paintEvent` returns early.
    if (!controller) return;
    connect(controller->ring(), &AnimationController::valueChanged, this, [this] { update(); });
    // Without a provider the ring repaints only for its own fade, not for clock ticks.
    if (FocusProvider *provider = controller->provider())
        connect(&provider->clock(), &FocusClock::valueChanged, this, [this] {
            if (_controller && _controller->ring()->value() > 0.001) update();
        });
}

void OrganicRing::setRingSize(qreal size) {
    // Changes only the circle that is drawn; the widget's geometry stays as it is.
    _size = size;
    update();
}

void OrganicRing::paintEvent(QPaintEvent *) {
    if (!_controller) return;
    const qreal o = _controller->ring()->value();
    if (o <= 0.001) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(o);
    // The 6 taken off covers half of the 10 wide pen plus 1 to spare. A size of 200 gives a radius
    // of 114.23, and the stroke reaches out to 119.23.
    const qreal r = _size * 1.2023 / 2 - 6;
    const QPointF c(width() / 2.0, height() / 2.0);
    const auto t = _controller->timer();
    // Without a timer the progress is 0, which draws the full ring.
    const double progress = t ? FocusEngine::progress(*t, _controller->nowMs()) : 0;
    const QColor base = Theme::paperOrDark(_controller->paper()).accent;
    p.setPen(QPen(Theme::alpha(base, 0.2), 10, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(c, r, r);
    p.setPen(QPen(base, 10, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, from three o'clock and counterclockwise. The arc
    // so starts at the top, and its negative span runs clockwise over the part still left: a
    // progress of 0.25 gives -4320, which is 270 degrees.
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90 * 16, -int((1 - progress) * 360 * 16));
}

}  // namespace quillory
