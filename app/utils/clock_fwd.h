#pragma once

#include <QtGlobal>

namespace quillory {

// What a header needs to hold or take a clock without including clock.h:
// most of the build reaches these headers, and only the sources that start
// or read timers need the class itself.
class Clock;
// Clock::TimerId.
using ClockTimerId = quint64;
// Clock::system(), for default arguments.
Clock &systemClock();

}  // namespace quillory
