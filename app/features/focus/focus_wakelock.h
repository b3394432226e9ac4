#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace quillory {

// Keeps the display awake while held. Calls never block: `done` hears the
// outcome later, with an empty text on success.
class WakeLock : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(QString error)>;
    using QObject::QObject;
    virtual void setHeld(bool on, Done done) = 0;
};

// The session's screen saver inhibitor, else logind's idle inhibitor (held by
// its file descriptor; closing it releases).
class FreedesktopWakeLock : public WakeLock {
    Q_OBJECT
public:
    using WakeLock::WakeLock;
    ~FreedesktopWakeLock() override;
    void setHeld(bool on, Done done) override;

private:
    void _askScreenSaver(Done done);
    void _askLogind(QString earlier, Done done);
    void _release();

    bool _wanted = false;
    bool _asking = false;
    std::optional<uint> _cookie;
    std::optional<QDBusUnixFileDescriptor> _fd;
};

}  // namespace quillory
