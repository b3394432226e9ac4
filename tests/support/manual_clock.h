#pragma once

#include <functional>
#include <map>

#include "utils/clock.h"

namespace quillory::test {

// The one clock of tests: it moves only when told to. Timers fire in order of
// their due time (then of arming) while it advances. The wall clock can also
// jump on its own (a suspend, the user changing the time): timers keep their
// remaining time, as Qt's do.
class ManualClock : public Clock {
public:
    explicit ManualClock(qint64 startMs = 1'700'000'000'000) : _wallOffset(startMs) {}

    qint64 nowMs() const override { return _elapsed + _wallOffset; }
    TimerId callLater(qint64 delayMs, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    // Moves time forward by `ms`, firing every timer that falls due on the way
    // and letting the event loop run after each one (for coroutines).
    void advance(qint64 ms);
    // Runs the event loop, firing timers as they fall due, until nothing is
    // left to fire or `maxMs` have passed.
    void runPending(qint64 maxMs = 24 * 3600 * 1000);
    // The wall clock moves by `ms` (either way); no timer fires.
    void jump(qint64 ms) { _wallOffset += ms; }

    // When set, every timer armed fires on the next turn of the event loop,
    // time moving on to its due time, so awaited work never waits for a test
    // to advance the clock.
    void setAutoAdvance(bool on) { _autoAdvance = on; }
    // Called with the delay of every timer armed.
    void onArm(std::function<void(qint64)> observer) { _onArm = std::move(observer); }

    int pendingTimers() const { return int(_timers.size()); }
    // Wall time at which the earliest pending timer is due, or -1.
    qint64 nextDue() const;

private:
    struct Entry {
        qint64 due;  // on the elapsed axis
        std::function<void()> fn;
    };
    void fire(std::map<TimerId, Entry>::iterator it);

    qint64 _elapsed = 0;
    qint64 _wallOffset;
    TimerId _next = 0;
    std::map<TimerId, Entry> _timers;
    bool _autoAdvance = false;
    std::function<void(qint64)> _onArm;
};

}  // namespace quillory::test
