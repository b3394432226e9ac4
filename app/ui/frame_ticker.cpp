/*
 * An endless child animation serves as the frame clock, and its updates become tick() signals.
 * start(), stop() and setMuted() only change flags and leave it to _sync() to run or stop the
 * animation; _frame() then drops the frames the cap rules out.
 */
#include "ui/frame_ticker.h"

#include <QAbstractAnimation>
#include <QElapsedTimer>
#include <memory>

namespace quillory {

// An endless animation on Qt's animation timer: one update per frame.
class FrameTicker::Frames : public QAbstractAnimation {
public:
    explicit Frames(FrameTicker *owner) : QAbstractAnimation(owner), _owner(owner) {}
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { _owner->_frame(); }

private:
    FrameTicker *_owner;
};

FrameTicker::FrameTicker(QObject *parent, MonotonicUs source)
    : QObject(parent), _source(std::move(source)), _frames(new Frames(this)) {
    if (!_source) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        _source = [timer] { return timer->nsecsElapsed() / 1000; };
    }
}

FrameTicker::~FrameTicker() {
    // The child is deleted by the QObject destructor, after the members here are gone, so it must
    // stop calling back first.
    _frames->stop();
}

void FrameTicker::start() {
    if (_active) return;
    _active = true;
    _startUs = _source();
    _lastUs = -1;
    _sync();
}

void FrameTicker::stop() {
    if (!_active) return;
    _active = false;
    _sync();
}

void FrameTicker::setMuted(bool muted) {
    if (muted == _muted) return;
    _muted = muted;
    _sync();
}

void FrameTicker::_sync() {
    const bool run = _active && !_muted;
    if (run && _frames->state() != QAbstractAnimation::Running)
        _frames->start();
    else if (!run && _frames->state() != QAbstractAnimation::Stopped)
        _frames->stop();
}

void FrameTicker::_frame() {
    if (!_active || _muted) return;
    const qint64 elapsed = _source() - _startUs;
    // The first frame passes, as _lastUs is -1. With a cap of 30, _capUs is 33333: a frame 16667
    // µs after the last is skipped, and one from 31333 µs on is delivered, so slight timer jitter
    // costs no frame.
    if (_capUs > 0 && _lastUs > 0 && elapsed - _lastUs < _capUs - 2000) return;
    _lastUs = elapsed;
    Q_EMIT tick(elapsed);
}

}  // namespace quillory
