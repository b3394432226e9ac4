#pragma once

#include <QEasingCurve>
#include <QObject>

#include "ui/animation_clock.h"

class QVariantAnimation;

namespace quillory {

// The easing curves the screens name.
namespace Curves {
QEasingCurve linear();
QEasingCurve easeIn();
QEasingCurve easeOut();
QEasingCurve easeInOut();
QEasingCurve easeOutCubic();
QEasingCurve easeInOutCubic();
QEasingCurve easeOutQuint();
QEasingCurve easeInOutSine();
QEasingCurve easeOutBack();
QEasingCurve fastOutSlowIn();
QEasingCurve decelerate();
QEasingCurve elasticIn();
QEasingCurve elasticOut();
QEasingCurve bounceOut();
}  // namespace Curves

// A value that runs between 0 and 1 over a duration: forward, reverse, to a
// target, or repeating. Owned by the view that animates; deleting it stops it.
// Its durations are at the pace of the `AnimationClock` it is given (real
// time without one); its frames come from Qt's one animation timer, which a
// test's manual clock steps, so motion runs on the clock the pace reads.
class AnimationController : public QObject {
    Q_OBJECT
public:
    enum class Status { Dismissed, Forward, Reverse, Completed };

    explicit AnimationController(int durationMs, QObject *parent = nullptr);
    AnimationController(int durationMs, const AnimationClock &pace, QObject *parent = nullptr);
    ~AnimationController() override;

    qreal value() const { return _value; }
    // Jumps to `value` (stops a running animation).
    void setValue(qreal value);
    Status status() const { return _status; }
    bool isAnimating() const;
    // At real time; each run takes it at the pace.
    int duration() const { return _durationMs; }
    void setDuration(int durationMs) { _durationMs = durationMs; }
    const AnimationClock &pace() const { return _pace; }

    // Run to 1 (or 0) over the part of the duration that is left.
    void forward();
    void reverse();
    // Runs to `target` over `durationMs` (the remaining share of the duration
    // when negative) along `curve`.
    void animateTo(qreal target, int durationMs = -1, const QEasingCurve &curve = Curves::linear());
    // Loops 0→1 (and back when `reverse`) until stopped.
    void repeat(bool reverse = false);
    // Stops where it stands.
    void stop();

Q_SIGNALS:
    void valueChanged(qreal value);
    void statusChanged(Status status);

private:
    void run(qreal target, int durationMs, const QEasingCurve &curve, Status direction);
    void setStatus(Status status);
    void apply(qreal value);

    QVariantAnimation *_animation = nullptr;
    AnimationClock _pace;
    int _durationMs;
    qreal _value = 0;
    Status _status = Status::Dismissed;
    bool _repeating = false;
    bool _repeatReverse = false;
};

}  // namespace quillory
