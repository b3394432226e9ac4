#pragma once

#include <QString>
#include <limits>

#include "channels/menu_bar_messages.h"

namespace quillory::runner {

// The runner's clock maths over the channel's timer record.
inline bool isRunning(const MenuBarTimer &t) {
    return t.state == MenuBarTimerState::running;
}
inline bool isIdle(const MenuBarTimer &t) {
    return t.state == MenuBarTimerState::idle;
}
inline bool countsDown(const MenuBarTimer &t) {
    return t.mode == MenuBarTimerMode::countdown;
}
// Milliseconds shown at `nowMs` (not floored).
double timeAt(const MenuBarTimer &t, double nowMs);
// Milliseconds until the shown text next changes; infinity when it does not
// change by itself.
double msToNextChange(const MenuBarTimer &t, double nowMs);

inline constexpr double kNever = std::numeric_limits<double>::infinity();

// "m:ss" below an hour, "h:mm:ss" from there; a countdown rounds up to the
// second, a count-up down. Negative or not-finite times read 0:00; times
// beyond a 64-bit count of seconds are capped there.
QString formatTime(double ms, bool countdown);

}  // namespace quillory::runner
