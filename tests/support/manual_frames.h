#pragma once

#include <QtGlobal>

#include "support/animation_frames.h"

namespace quillory::test {

// Qt's animation timer on a hand-moved clock of its own: every animation
// (fades, the frame ticker) advances only when `step` says so, while this
// lives. For views that take no `Clock`; a test on a manual clock uses
// `driveAnimations` instead.
class ManualFrames {
public:
    ManualFrames() : _base(AnimationFrames::instance().now()) { AnimationFrames::instance().takeControl(); }
    ~ManualFrames() { AnimationFrames::instance().release(); }
    ManualFrames(const ManualFrames &) = delete;
    ManualFrames &operator=(const ManualFrames &) = delete;

    qint64 elapsed() const { return AnimationFrames::instance().now() - _base; }
    // A monotonic time in microseconds for frame tickers.
    qint64 us() const { return elapsed() * 1000; }

    // One frame `ms` later.
    void step(qint64 ms) { AnimationFrames::instance().step(ms); }

private:
    qint64 _base;
};

}  // namespace quillory::test
