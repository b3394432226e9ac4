#pragma once

#include <QEasingCurve>
#include <QObject>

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
class AnimationController : public QObject {
    Q_OBJECT
public:
    enum class Status { Dismissed, Forward, Reverse, Completed };

    explicit AnimationController(int durationMs, QObject *parent = nullptr);
    ~AnimationController() override;

    qreal value() const { return _value; }
    // Jumps to `value` (stops a running animation).
    void setValue(qreal value);
    Status status() const { return _status; }
    bool isAnimating() const;
    int duration() const { return _durationMs; }
    void setDuration(int durationMs) { _durationMs = durationMs; }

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
    int _durationMs;
    qreal _value = 0;
    Status _status = Status::Dismissed;
    bool _repeating = false;
    bool _repeatReverse = false;
};

}  // namespace quillory
