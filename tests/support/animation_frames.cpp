#include "support/animation_frames.h"

#include <QCoreApplication>
#include <QTimerEvent>
#include <algorithm>

#include "support/manual_clock.h"

namespace quillory::test {

AnimationFrames::AnimationFrames() {
    _wall.start();
}

AnimationFrames &AnimationFrames::instance() {
    // Made once and never deleted: Qt's animation timer keeps a pointer to
    // it until the process ends.
    static AnimationFrames *frames = [] {
        auto *made = new AnimationFrames;
        made->install();
        return made;
    }();
    return *frames;
}

void AnimationFrames::takeControl() {
    if (_stepped) return;
    _steppedMs = now();
    _stepped = true;
    _ticks.stop();
}

void AnimationFrames::release() {
    if (_follower) QObject::disconnect(_followerGone);
    _follower = nullptr;
    if (!_stepped) return;
    _wallOffset = _steppedMs - _wall.elapsed();
    _stepped = false;
    if (isRunning()) _ticks.start(int(kFrameMs), Qt::PreciseTimer, this);
}

void AnimationFrames::step(qint64 ms) {
    takeControl();
    QCoreApplication::processEvents();
    _steppedMs += std::max<qint64>(0, ms);
    if (isRunning()) advance();
    QCoreApplication::processEvents();
}

void AnimationFrames::follow(ManualClock &clock) {
    if (_follower == &clock) return;
    release();
    takeControl();
    _follower = &clock;
    _followedMs = -1;  // the clock's next report is where it starts from
    _followerGone = QObject::connect(&clock, &QObject::destroyed, this, [this] { release(); });
}

void AnimationFrames::followTo(qint64 elapsedMs) {
    if (_followedMs < 0 || elapsedMs < _followedMs) _followedMs = elapsedMs;
    const qint64 by = elapsedMs - _followedMs;
    _followedMs = elapsedMs;
    if (by > 0) step(by);
}

void AnimationFrames::stepFor(qint64 ms) {
    const bool held = _stepped;
    takeControl();
    // Animations started just before get the timer going first (Qt starts
    // it two posted calls later), so their first frame is not lost.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    for (qint64 left = ms; left > 0; left -= kFrameMs) step(std::min(kFrameMs, left));
    if (!held) release();
}

void AnimationFrames::start() {
    _startedAt = now();
    QAnimationDriver::start();
    if (!_stepped) _ticks.start(int(kFrameMs), Qt::PreciseTimer, this);
}

void AnimationFrames::stop() {
    _ticks.stop();
    QAnimationDriver::stop();
}

void AnimationFrames::timerEvent(QTimerEvent *event) {
    if (event->timerId() == _ticks.timerId() && !_stepped)
        advance();
    else
        QAnimationDriver::timerEvent(event);
}

bool stepAnimationsUntil(const std::function<bool()> &done, std::chrono::milliseconds limit) {
    AnimationFrames &frames = AnimationFrames::instance();
    const bool held = frames.stepped();
    frames.takeControl();
    // As in stepFor: animations just started get Qt's timer going first.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    bool hit = done();
    for (qint64 spent = 0; !hit && spent < limit.count(); spent += AnimationFrames::kFrameMs) {
        frames.step(AnimationFrames::kFrameMs);
        hit = done();
    }
    if (!held) frames.release();
    return hit;
}

}  // namespace quillory::test
