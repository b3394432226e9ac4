#pragma once

#include <QtGlobal>
#include <chrono>
#include <functional>

#include "utils/clock_fwd.h"

class QObject;

namespace quillory {

// The pace of the interface's own motion and waits: animation durations, the
// steps of an introduction, how long a screen stays up at least. The steps
// wait on a `Clock`, so a test can run them on its manual clock; `scale` 1 is
// real time. The app context owns the one its screens read; a view copies it
// when it is made.
class AnimationClock {
public:
    explicit AnimationClock(Clock &clock = systemClock(), qreal scale = 1.0) : _clock(&clock) { setScale(scale); }

    Clock &clock() const { return *_clock; }
    qreal scale() const { return _scale; }
    // A negative scale means real time.
    void setScale(qreal scale) { _scale = scale >= 0 ? scale : 1.0; }

    // `ms` at this pace, never negative.
    int scaled(qint64 ms) const;
    std::chrono::milliseconds scaled(std::chrono::milliseconds d) const {
        return std::chrono::milliseconds(scaled(qint64(d.count())));
    }

    // Runs `step` `ms` (at this pace) from now on the clock, unless `owner`
    // is gone by then: its destruction cancels the step.
    ClockTimerId after(qint64 ms, QObject *owner, std::function<void()> step) const;

private:
    Clock *_clock;
    qreal _scale = 1.0;
};

}  // namespace quillory
