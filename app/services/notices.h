#pragma once

#include <QObject>
#include <QString>
#include <chrono>

namespace quillory {

// What the user must be told, said by code that has no window: services,
// state objects and models emit here; the root view shows each notice as a
// toast. Tests listen to the signals.
class Notices : public QObject {
    Q_OBJECT
public:
    // How a notice looks (its icon).
    enum class Kind { Plain, Error, Success, Offline, SyncProblem, Info };
    Q_ENUM(Kind)

    static constexpr std::chrono::milliseconds kDefaultDuration{3000};

    explicit Notices(QObject *parent = nullptr) : QObject(parent) {}

    void showError(const QString &message, std::chrono::milliseconds duration = kDefaultDuration,
                   Kind kind = Kind::Error) {
        Q_EMIT error(message, duration, kind);
    }
    // A request failed for want of a connection (the crossed-out Wi-Fi icon).
    void showOffline(const QString &message, std::chrono::milliseconds duration = kDefaultDuration) {
        Q_EMIT offline(message, duration, Kind::Offline);
    }
    // The app goes on from its local data (an error toast). While it shows,
    // requests that fail for want of a connection say nothing new.
    void showOfflineMode(const QString &message, std::chrono::milliseconds duration = kDefaultDuration) {
        Q_EMIT offline(message, duration, Kind::Error);
    }
    void showInfo(const QString &message, std::chrono::milliseconds duration = kDefaultDuration,
                  Kind kind = Kind::Plain) {
        Q_EMIT info(message, duration, kind);
    }

Q_SIGNALS:
    // A failure the user should know of.
    void error(const QString &message, std::chrono::milliseconds duration, quillory::Notices::Kind kind);
    // The service cannot be reached.
    void offline(const QString &message, std::chrono::milliseconds duration, quillory::Notices::Kind kind);
    // News that is not a failure.
    void info(const QString &message, std::chrono::milliseconds duration, quillory::Notices::Kind kind);
};

}  // namespace quillory
