#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "utils/app_lifecycle.h"

class QTimer;

namespace quillory {

class IdleGate;

// Whether the REST service is reachable. Polls every 20 s while the user is
// active (while online, only every third tick), not at all while the app is
// hidden, and runs the reconnect callbacks each time the service comes back.
class ConnectionProvider : public QObject {
    Q_OBJECT
public:
    // Work run on each reconnection, with the name of the object it is for.
    struct OnlineCallback {
        QString owner;
        std::function<void()> run;
    };
    using ReachabilityCheck = std::function<QCoro::Task<bool>()>;

    explicit ConnectionProvider(QObject *parent = nullptr);
    ~ConnectionProvider() override;

    bool isOnline() const { return _isOnline; }
    // Callbacks run in order, once per reconnection, each failure on its own.
    // Exactly three are registered by the app-wide objects, in this order: the
    // connection's own ("connection": test-answer queue, outbox then offline
    // mirror, tab refresh), the todo sync ("todo") and the focus sync ("focus").
    void appendOnOnline(QString owner, std::function<void()> run);
    const std::vector<OnlineCallback> &onlineCallbacks() const { return _onlineCallbacks; }

    void startMonitoring();
    // One check; returns at once when one is already running.
    QCoro::Task<void> checkNow();
    void setOnline(bool online);
    void didChangeAppLifecycleState(AppLifecycleState state);

    bool isPolling() const;
    // The poll timer's handler.
    void tick();

    // Injection points: the check (the owner sets the real one; tests their
    // own), the poll period and the gate.
    void setReachabilityCheck(ReachabilityCheck check) { _check = std::move(check); }
    void setPollInterval(std::chrono::milliseconds interval) { _pollInterval = interval; }
    void setIdleGate(IdleGate *gate);

Q_SIGNALS:
    void changed();

private:
    void startPolling();
    void stopPolling();
    void startCheck();
    void updateWindowVisibility();

    bool _isOnline = true;
    bool _checking = false;
    bool _started = false;
    bool _windowShown = true;
    long long _ticks = 0;
    std::chrono::milliseconds _pollInterval{20000};
    std::unique_ptr<QTimer> _pollTimer;
    std::vector<OnlineCallback> _onlineCallbacks;
    ReachabilityCheck _check;
    QPointer<IdleGate> _gate;
};

}  // namespace quillory
