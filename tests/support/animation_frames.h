#pragma once

#include <QAnimationDriver>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QtGlobal>
#include <chrono>
#include <functional>

namespace quillory::test {

class ManualClock;

// Qt's animation timer for the whole test process (the test main installs
// it): every QVariantAnimation, QPropertyAnimation, AnimationController and
// frame ticker takes its frames and time from here. It runs on real time, a
// frame every 16 ms as Qt's own driver does, so a test that never steps it
// still sees its animations end. A test takes control with `follow` (its
// manual clock then steps the frames as it advances), `stepAnimations` or
// `ManualFrames`: from then on frames come only from steps, and time moves
// only by what was stepped, until control is given back (at the latest when
// the test ends, or when the clock followed goes). Time never runs backwards
// across a change of hands.
class AnimationFrames : public QAnimationDriver {
public:
    static constexpr qint64 kFrameMs = 16;

    // The installed driver, installed on first use.
    static AnimationFrames &instance();

    bool stepped() const { return _stepped; }
    // Frames and time only from `step` from now on.
    void takeControl();
    // Back on real time.
    void release();
    // Frames move with `clock` from now on, a frame every 16 ms of its
    // `advance`, until it goes or `release`.
    void follow(ManualClock &clock);
    const ManualClock *follower() const { return _follower.data(); }
    // The followed clock stands `elapsedMs` from its start (it calls this).
    void followTo(qint64 elapsedMs);
    // One frame `ms` later (taking control first if need be).
    void step(qint64 ms);
    // What `ms` of real time would do to the animations, at once: frames of
    // 16 ms with the event loop run between them. Back on real time after,
    // unless the frames were held before.
    void stepFor(qint64 ms);
    // The driver's own time, monotonic, in milliseconds.
    qint64 now() const { return _stepped ? _steppedMs : _wall.elapsed() + _wallOffset; }

    qint64 elapsed() const override { return now() - _startedAt; }

protected:
    void start() override;
    void stop() override;
    void timerEvent(QTimerEvent *event) override;

private:
    AnimationFrames();

    QElapsedTimer _wall;
    qint64 _wallOffset = 0;
    qint64 _steppedMs = 0;
    qint64 _startedAt = 0;
    bool _stepped = false;
    QBasicTimer _ticks;
    QPointer<ManualClock> _follower;
    QMetaObject::Connection _followerGone;
    qint64 _followedMs = 0;  // the followed clock's elapsed time last stepped to
};

// Qt's animations (AnimationController's, the fades, the frame tickers)
// move with `clock` from now on instead of on real time.
inline void driveAnimations(ManualClock &clock) {
    AnimationFrames::instance().follow(clock);
}

// The animations `span` on (`AnimationFrames::stepFor`): where a test would
// wait for a fade or a transition to end.
inline void stepAnimations(std::chrono::milliseconds span) {
    AnimationFrames::instance().stepFor(span.count());
}

// Steps the animations a frame (16 ms) at a time until `done` holds, for at
// most `limit` of their time, and says whether it does: where a test would
// wait for an animation to reach a point.
bool stepAnimationsUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(5));

}  // namespace quillory::test
