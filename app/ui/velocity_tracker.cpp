/*
 * Keeps the newest 20 pointer samples and, on request, fits a line through the latest unbroken run
 * of them to get a velocity.
 */
#include "ui/velocity_tracker.h"

namespace quillory {

void VelocityTracker::addPosition(qint64 timestampMs, QPointF position) {
    _samples.append({timestampMs, position});
    if (_samples.size() > kMaxSamples) _samples.removeFirst();
}

std::optional<QPointF> VelocityTracker::estimate() const {
    if (_samples.size() < 2) return std::nullopt;
    const Sample &newest = _samples.last();
    QList<Sample> used;
    qint64 previous = newest.at;
    for (int i = _samples.size() - 1; i >= 0; --i) {
        const Sample &s = _samples[i];
        // With samples at 0, 10 and 60 ms, the 50 ms gap exceeds kStopMs, so only the last is used
        // and the result is zero, not nullopt.
        if (newest.at - s.at > kHorizonMs || previous - s.at > kStopMs) break;
        used.prepend(s);
        previous = s.at;
    }
    if (used.size() < 2) return QPointF(0, 0);
    // Least-squares slope of position over time, time relative to the newest.
    double st = 0, sx = 0, sy = 0, stt = 0, stx = 0, sty = 0;
    for (const Sample &s : used) {
        const double t = double(s.at - newest.at) / 1000.0;
        st += t;
        sx += s.position.x();
        sy += s.position.y();
        stt += t * t;
        stx += t * s.position.x();
        sty += t * s.position.y();
    }
    const double n = used.size();
    const double denominator = n * stt - st * st;
    // Equal time stamps make this zero and would divide by zero below.
    if (denominator <= 0) return QPointF(0, 0);
    // x = 0 at -20 ms and x = 10 at 0 ms give 0.2 / 0.0004 = 500 pixels per second.
    return QPointF((n * stx - st * sx) / denominator, (n * sty - st * sy) / denominator);
}

}  // namespace quillory
