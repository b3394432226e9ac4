#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "utils/clock.h"

namespace quillory {

// One drag to the desktop as the registry sees it; the tiles fill it from
// the toolkit's drag.
class DragSession {
public:
    virtual ~DragSession() = default;
    // Whether the system drag has started.
    virtual bool hasStarted() const = 0;
    // `done` runs once, when the drag is over (whatever the receiver did).
    virtual void whenCompleted(std::function<void()> done) = 0;
};

// The paths the app has handed to the desktop, so that a drag that ends on
// the app's own window is never uploaded again, and whether a drag-out runs.
// Timers run on the given clock.
class DesktopDragOut : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPaths = 150;
    static constexpr qint64 kStartWatchdogMs = 5000;
    static constexpr qint64 kEndDelayMs = 1500;

    explicit DesktopDragOut(Clock &clock, QObject *parent = nullptr);
    ~DesktopDragOut() override;

    // `fileUgid` is the cloud file the path copies; none for a folder.
    void registerPath(const QString &path, std::optional<QString> fileUgid = std::nullopt);
    void begin(std::shared_ptr<DragSession> session, bool folder = false);
    bool dragging() const { return _dragging; }
    bool draggingFolder() const { return _dragging && _isFolderDrag; }
    // The copied file's ugid, and whether the path is one of the app's own.
    std::pair<std::optional<QString>, bool> ownership(const QString &path) const;
    void reset();

    // The temporary folder the exports live in (the private temp root).
    static QString tempRoot();

Q_SIGNALS:
    void draggingChanged(bool dragging);

private:
    static QList<QString> variants(const QString &path);
    static QString resolve(const QString &path);
    void end();
    void setDragging(bool on);
    void cancelTimers();

    Clock &_clock;
    QList<std::pair<QString, std::optional<QString>>> _paths;  // oldest first
    bool _dragging = false;
    bool _isFolderDrag = false;
    std::optional<Clock::TimerId> _startWatchdog;
    std::optional<Clock::TimerId> _endDelay;
    // Bumped by each begin and reset: callbacks of an older drag do nothing.
    quint64 _generation = 0;
};

}  // namespace quillory
