#pragma once

#include <QList>
#include <QPointF>
#include <optional>

namespace quillory {

// The pointer's velocity from its recent positions and their event time
// stamps (milliseconds): a least-squares line through the last 100 ms.
class VelocityTracker {
public:
    enum class Kind { Touch, Mouse };
    explicit VelocityTracker(Kind kind = Kind::Touch) : _kind(kind) {}

    void addPosition(qint64 timestampMs, QPointF position);
    // Pixels per second; none with fewer than two usable samples.
    std::optional<QPointF> estimate() const;
    Kind kind() const { return _kind; }

    static constexpr int kHorizonMs = 100;
    static constexpr int kMaxSamples = 20;
    // A pause this long at the end means the pointer stopped.
    static constexpr int kStopMs = 40;

private:
    struct Sample {
        qint64 at;
        QPointF position;
    };
    Kind _kind;
    QList<Sample> _samples;
};

}  // namespace quillory
