/*
 * Tracks whether a service can be reached by running an injected asynchronous check on a timer, on
 * gate activation and when the app is resumed. These triggers meet in startCheck; checkNow lets
 * one check run at a time and hands its result to setOnline, which signals a change and runs the
 * callbacks on the way back online. Hiding the app destroys the timer, and resuming creates a new
 * one.
 */
#include "providers/connection.provider.h"

#include <QDebug>
#include <QGuiApplication>
#include <QTimer>
#include <exception>

#include "utils/async.h"
#include "utils/idle_gate.h"

namespace quillory {

ConnectionProvider::ConnectionProvider(QObject *parent) : QObject(parent) {}

// Defined here, where QTimer is a complete type, because destroying the unique_ptr needs its
// destructor.
ConnectionProvider::~ConnectionProvider() = default;

void ConnectionProvider::appendOnOnline(QString owner, std::function<void()> run) {
    _onlineCallbacks.push_back(OnlineCallback{std::move(owner), std::move(run)});
}

void ConnectionProvider::setIdleGate(IdleGate *gate) {
    if (_gate) disconnect(_gate, nullptr, this, nullptr);
    _gate = gate;
    // Before monitoring starts the gate is only remembered; startMonitoring calls this again to
    // make the connection.
    if (_started && _gate) {
        connect(_gate, &IdleGate::activeChanged, this, [this](bool active) {
            if (active) startCheck();
        });
    }
}

void ConnectionProvider::startMonitoring() {
    if (_started) return;
    _started = true;
    if (!_gate) _gate = &IdleGate::instance();
    setIdleGate(_gate);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            switch (state) {
                case Qt::ApplicationActive:
                    // Activation reported late for a window hidden since is no resume.
                    if (_windowShown) didChangeAppLifecycleState(AppLifecycleState::Resumed);
                    break;
                case Qt::ApplicationInactive:
                    didChangeAppLifecycleState(AppLifecycleState::Inactive);
                    break;
                case Qt::ApplicationHidden:
                    didChangeAppLifecycleState(AppLifecycleState::Hidden);
                    break;
                case Qt::ApplicationSuspended:
                    didChangeAppLifecycleState(AppLifecycleState::Paused);
                    break;
            }
        });
    }
    // Window shown / hidden / minimised, which the desktop does not report as
    // an application state.
    AppLifecycle::instance().trackWindows();
    connect(&AppLifecycle::instance(), &AppLifecycle::windowsChanged, this,
            &ConnectionProvider::updateWindowVisibility);
    startPolling();
    startCheck();
}

bool ConnectionProvider::isPolling() const {
    return _pollTimer != nullptr;
}

void ConnectionProvider::startPolling() {
    // A resume can arrive while the timer is running; keeping that timer avoids restarting its
    // interval.
    if (_pollTimer) return;
    _pollTimer = std::make_unique<QTimer>();
    // The interval is read here, so a new value takes effect the next time polling starts.
    _pollTimer->setInterval(_pollInterval);
    connect(_pollTimer.get(), &QTimer::timeout, this, &ConnectionProvider::tick);
    _pollTimer->start();
}

void ConnectionProvider::stopPolling() {
    _pollTimer.reset();
}

void ConnectionProvider::tick() {
    // Ticks under an inactive gate are not counted; activation starts a check by itself.
    if (_gate && !_gate->active()) return;
    if (_isOnline) {
        // While online only every third tick checks; the count never resets.
        ++_ticks;
        // With the default 20 s period, checks run on ticks 3, 6 and 9, so once a minute online
        // but every 20 s offline.
        if (_ticks % 3 != 0) return;
    }
    startCheck();
}

void ConnectionProvider::startCheck() {
    // Deliberately not awaited: the check applies its own result.
    detach(checkNow(), this, "Connection: check");
}

QCoro::Task<void> ConnectionProvider::checkNow() {
    if (_checking) co_return;
    _checking = true;
    // The provider may be destroyed while the check is suspended, so no member is touched
    // afterwards until this pointer has been tested.
    QPointer<ConnectionProvider> self(this);
    bool online = false;
    try {
        online = co_await _check();
    } catch (...) {
        // Any failure counts as offline, including the exception thrown by calling an empty
        // _check.
        online = false;
    }
    if (!self) co_return;
    // Cleared before the result is applied, so a listener or callback may start another check.
    _checking = false;
    setOnline(online);
}

void ConnectionProvider::setOnline(bool online) {
    // The state starts as online, so a successful first check neither signals nor runs callbacks.
    if (online == _isOnline) return;
    _isOnline = online;
    Q_EMIT changed();
    if (!online) return;
    // A copy: callbacks appended while these run wait for the next reconnection.
    const std::vector<OnlineCallback> callbacks = _onlineCallbacks;
    for (const OnlineCallback &callback : callbacks) {
        try {
            if (callback.run) callback.run();
        } catch (const std::exception &e) {
            qDebug().noquote() << "[Connection] onOnline callback failed:" << e.what();
        } catch (...) {
            qDebug().noquote() << "[Connection] onOnline callback failed: unknown error";
        }
    }
}

void ConnectionProvider::didChangeAppLifecycleState(AppLifecycleState state) {
    switch (state) {
        case AppLifecycleState::Resumed:
            startPolling();
            startCheck();
            break;
        case AppLifecycleState::Paused:
        case AppLifecycleState::Hidden:
        case AppLifecycleState::Detached:
            stopPolling();
            break;
        // Losing focus alone leaves polling as it is.
        case AppLifecycleState::Inactive:
            break;
    }
}

void ConnectionProvider::updateWindowVisibility() {
    const bool shown = AppLifecycle::anyWindowShown();
    // One of several windows closing leaves the overall answer unchanged; only a real transition
    // is passed on.
    if (shown == _windowShown) return;
    _windowShown = shown;
    didChangeAppLifecycleState(shown ? AppLifecycleState::Resumed : AppLifecycleState::Hidden);
}

}  // namespace quillory
