#pragma once

#include <QObject>
#include <QtGlobal>
#include <functional>

#include "utils/clock_fwd.h"

namespace quillory {

// Wall clock and one-shot timers behind one seam, so back-off and debounce
// schedules can be tested without waiting for them. A QObject so that waits
// can tell when their clock is gone.
class Clock : public QObject {
public:
    using TimerId = ClockTimerId;

    Clock() = default;
    ~Clock() override = default;
    virtual qint64 nowMs() const = 0;
    // Calls `fn` once, `delayMs` from now, on the event loop.
    virtual TimerId callLater(qint64 delayMs, std::function<void()> fn) = 0;
    // Cancelling an id that fired or was never armed is harmless.
    virtual void cancel(TimerId id) = 0;

    // The real clock: epoch milliseconds and QTimer.
    static Clock &system();
};

}  // namespace quillory
