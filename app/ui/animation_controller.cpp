/*
 * Moves one value towards a target over time and reports its changes by signals. The public calls
 * pick a target, a direction and whether to loop, and all timed motion then goes through run,
 * which makes a single QVariantAnimation on first use and keeps it for later runs. Its frames
 * reach apply, and its finish either starts the next lap or settles the status. The easing curves
 * here are built anew on each call.
 */
#include "ui/animation_controller.h"

#include <QPointF>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace quillory {

namespace Curves {

namespace {
// The curve starts at (0, 0) by itself; the two points are its handles and (1, 1) is its end. A
// handle may lie above 1, as in easeOutBack, and the value then passes 1 before it settles.
QEasingCurve bezier(qreal x1, qreal y1, qreal x2, qreal y2) {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return c;
}
}  // namespace

QEasingCurve linear() {
    return QEasingCurve(QEasingCurve::Linear);
}
QEasingCurve easeIn() {
    return bezier(0.42, 0.0, 1.0, 1.0);
}
QEasingCurve easeOut() {
    return bezier(0.0, 0.0, 0.58, 1.0);
}
QEasingCurve easeInOut() {
    return bezier(0.42, 0.0, 0.58, 1.0);
}
QEasingCurve easeOutCubic() {
    return bezier(0.215, 0.61, 0.355, 1.0);
}
QEasingCurve easeInOutCubic() {
    return bezier(0.645, 0.045, 0.355, 1.0);
}
QEasingCurve easeOutQuint() {
    return bezier(0.23, 1.0, 0.32, 1.0);
}
QEasingCurve easeInOutSine() {
    return bezier(0.445, 0.05, 0.55, 0.95);
}
QEasingCurve easeOutBack() {
    return bezier(0.175, 0.885, 0.32, 1.275);
}
QEasingCurve fastOutSlowIn() {
    return bezier(0.4, 0.0, 0.2, 1.0);
}
QEasingCurve decelerate() {
    return QEasingCurve(QEasingCurve::OutQuad);
}
QEasingCurve elasticIn() {
    QEasingCurve c(QEasingCurve::InElastic);
    c.setPeriod(0.4);
    c.setAmplitude(1.0);
    return c;
}
QEasingCurve elasticOut() {
    QEasingCurve c(QEasingCurve::OutElastic);
    c.setPeriod(0.4);
    c.setAmplitude(1.0);
    return c;
}
QEasingCurve bounceOut() {
    return QEasingCurve(QEasingCurve::OutBounce);
}

}  // namespace Curves

AnimationController::AnimationController(int durationMs, QObject *parent) : QObject(parent), _durationMs(durationMs) {}

// The pace is copied, so a later setScale on the caller's clock does not reach this controller.
AnimationController::AnimationController(int durationMs, const AnimationClock &pace, QObject *parent)
    : QObject(parent), _pace(pace), _durationMs(durationMs) {}

AnimationController::~AnimationController() {
    if (_animation) _animation->stop();
}

bool AnimationController::isAnimating() const {
    return _animation && _animation->state() == QAbstractAnimation::Running;
}

void AnimationController::setValue(qreal value) {
    stop();
    apply(qBound<qreal>(0, value, 1));
    // A value between the ends counts as Forward, though nothing runs; isAnimating tells the two
    // apart.
    setStatus(_value >= 1 ? Status::Completed : _value <= 0 ? Status::Dismissed : Status::Forward);
}

void AnimationController::forward() {
    _repeating = false;
    run(1, -1, Curves::linear(), Status::Forward);
}

void AnimationController::reverse() {
    _repeating = false;
    run(0, -1, Curves::linear(), Status::Reverse);
}

void AnimationController::animateTo(qreal target, int durationMs, const QEasingCurve &curve) {
    _repeating = false;
    target = qBound<qreal>(0, target, 1);
    run(target, durationMs, curve, target >= _value ? Status::Forward : Status::Reverse);
}

void AnimationController::repeat(bool reverse) {
    _repeating = true;
    _repeatReverse = reverse;
    // From 1 a run to 1 would end at once as already there, and the loop would never start.
    if (!reverse && _value >= 1) apply(0);
    // A back-and-forth loop that stands at its end starts by heading back.
    if (reverse && (_status == Status::Reverse || _value >= 1))
        run(0, -1, Curves::linear(), Status::Reverse);
    else
        run(1, -1, Curves::linear(), Status::Forward);
}

void AnimationController::stop() {
    _repeating = false;
    if (_animation) _animation->stop();
}

void AnimationController::run(qreal target, int durationMs, const QEasingCurve &curve, Status direction) {
    if (!_animation) {
        _animation = new QVariantAnimation(this);
        connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { apply(v.toReal()); });
        connect(_animation, &QVariantAnimation::finished, this, [this] {
            const qreal end = _animation->endValue().toReal();
            apply(end);
            if (_repeating) {
                if (_repeatReverse) {
                    const bool up = end <= 0;
                    run(up ? 1 : 0, _durationMs, Curves::linear(), up ? Status::Forward : Status::Reverse);
                } else {
                    apply(0);
                    run(1, _durationMs, Curves::linear(), Status::Forward);
                }
                return;
            }
            // A run that ends between 0 and 1 keeps the direction it ran in as its status.
            setStatus(end >= 1 ? Status::Completed : end <= 0 ? Status::Dismissed : _status);
        });
    }
    // Stopping short of the end does not emit finished, so a replaced run cannot settle the status
    // or start another lap.
    _animation->stop();
    // The share left sets the time: from 0.25 to 1 with a duration of 300 gives 225 ms, which a
    // scale of 0.5 turns into 113.
    int ms = durationMs >= 0 ? durationMs : int(std::lround(_durationMs * std::abs(target - _value)));
    // A run keeps at least a millisecond at any pace, so its end still comes
    // as an animation's, after the caller has returned.
    if (ms > 0) ms = std::max(1, _pace.scaled(ms));
    if (ms <= 0 || target == _value) {
        apply(target);
        setStatus(target >= 1 ? Status::Completed : target <= 0 ? Status::Dismissed : direction);
        return;
    }
    setStatus(direction);
    _animation->setStartValue(_value);
    _animation->setEndValue(target);
    _animation->setDuration(ms);
    _animation->setEasingCurve(curve);
    _animation->start();
}

void AnimationController::setStatus(Status status) {
    if (status == _status) return;
    _status = status;
    Q_EMIT statusChanged(status);
}

void AnimationController::apply(qreal value) {
    // The added 1 is there because qFuzzyCompare is relative and of no use near 0.
    if (qFuzzyCompare(value + 1, _value + 1)) return;
    _value = value;
    Q_EMIT valueChanged(value);
}

}  // namespace quillory
