#pragma once

#include <QObject>
#include <QtGlobal>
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
};

}  // namespace quillory
