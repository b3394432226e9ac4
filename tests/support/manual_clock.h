#pragma once

#include <map>

#include "utils/clock.h"

namespace quillory::test {

// A clock that moves only when told to; due timers fire in order of their
// due time (then of arming) while it advances.
class ManualClock : public Clock {
public:
    explicit ManualClock(qint64 startMs = 1'700'000'000'000) : _now(startMs) {}

    qint64 nowMs() const override { return _now; }
    TimerId callLater(qint64 delayMs, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    // Moves time forward by `ms`, firing every timer that falls due on the way
    // and letting the event loop run after each one (for coroutines).
    void advance(qint64 ms);
    int pendingTimers() const { return int(_timers.size()); }
    // Due time of the earliest pending timer, or -1.
    qint64 nextDue() const;

private:
    struct Entry {
        qint64 due;
        std::function<void()> fn;
    };
    qint64 _now;
    TimerId _next = 0;
    std::map<TimerId, Entry> _timers;
};

}  // namespace quillory::test
