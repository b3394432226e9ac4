#pragma once

#include <QObject>
#include <QtGlobal>
#include <cmath>
#include <functional>

namespace quillory {

// The app's frame ticker: calls back once per frame of Qt's animation timer
// (the display rate) with the time since it started, in microseconds, while
// it runs and is not muted. The time comes from a monotonic source, a
// QElapsedTimer unless the owner hands another (tests do).
class FrameTicker : public QObject {
    Q_OBJECT
public:
    using MonotonicUs = std::function<qint64()>;

    explicit FrameTicker(QObject *parent = nullptr, MonotonicUs source = {});
    ~FrameTicker() override;

    void start();
    void stop();
    bool isActive() const { return _active; }
    // A muted ticker keeps its start but neither ticks nor keeps the
    // animation timer awake.
    void setMuted(bool muted);
    bool muted() const { return _muted; }
    // At most `fps` frames a second: a frame less than 1/fps − 2 ms after the
    // last one delivered is skipped, so a cap of 30 takes every other frame
    // of a 60 Hz display. 0 delivers every frame.
    void setFpsCap(double fps) { _capUs = fps > 0 ? qint64(std::llround(1'000'000.0 / fps)) : 0; }

Q_SIGNALS:
    void tick(qint64 elapsedUs);

private:
    class Frames;
    void _frame();
    void _sync();

    MonotonicUs _source;
    Frames *_frames;
    qint64 _startUs = 0;
    bool _active = false;
    bool _muted = false;
    qint64 _capUs = 0;
    qint64 _lastUs = -1;  // the last frame delivered since start, -1 before one
};

}  // namespace quillory
