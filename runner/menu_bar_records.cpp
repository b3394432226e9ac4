/*
 * Turns a timer record and a wall-clock reading into the time shown, the wait until that text
 * changes, and the text itself. A running timer is worked out from its anchor on every call, so no
 * state is kept between calls.
 */
#include "menu_bar_records.h"

#include <cmath>

namespace quillory::runner {

double timeAt(const MenuBarTimer &t, double nowMs) {
    if (isRunning(t) && t.anchorEpochMs) {
        const double anchor = double(*t.anchorEpochMs);
        return countsDown(t) ? anchor - nowMs : nowMs - anchor;
    }
    return double(t.frozenMs);
}

double msToNextChange(const MenuBarTimer &t, double nowMs) {
    if (!isRunning(t) || !t.anchorEpochMs) return kNever;
    const double anchor = double(*t.anchorEpochMs);
    if (countsDown(t)) {
        const double remaining = anchor - nowMs;
        // The negated comparison also catches NaN, which compares false with everything.
        if (!(remaining > 0)) return kNever;
        // With 61,300 ms left the text reads 1:02 and changes in 300 ms; on an exact second it
        // stands for a full one.
        const double r = std::fmod(remaining, 1000.0);
        return r == 0 ? 1000.0 : r;
    }
    const double elapsed = nowMs - anchor;
    if (std::isnan(elapsed) || elapsed < 0) return 1000.0;
    return 1000.0 - std::fmod(elapsed, 1000.0);
}

QString formatTime(double ms, bool countdown) {
    double seconds = ms / 1000.0;
    seconds = countdown ? std::ceil(seconds) : std::trunc(seconds);
    if (!(seconds > 0)) seconds = 0;  // negative and NaN
    // 2^63 seconds and beyond (infinity too) are capped: no conversion overflows.
    constexpr double kCap = 9223372036854775807.0;
    const qint64 total = seconds >= kCap ? std::numeric_limits<qint64>::max() : qint64(seconds);
    if (total < 3600) return QString::asprintf("%d:%02d", int(total / 60), int(total % 60));
    return QString::asprintf("%lld:%02d:%02d", static_cast<long long>(total / 3600), int(total / 60 % 60),
                             int(total % 60));
}

}  // namespace quillory::runner
