#include "process_activity.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QPointer>

namespace quillory::runner {

void ProcessActivity::want(Options options, const QString &reason) {
    if (options == _options) return;
    ++_generation;
    _fd = QDBusUnixFileDescriptor();  // closing our copy ends the inhibitor
    _options = options;
    // Sleep is allowed anyway: only a countdown or focus round holds it off.
    if (options == Options::preventSleep) inhibit(reason);
}

void ProcessActivity::inhibit(const QString &reason) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        if (!_warned) qDebug().noquote() << "[MenuBar] no system bus: the machine may sleep through a countdown";
        _warned = true;
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("idle") << QStringLiteral("Quillory") << reason << QStringLiteral("block");
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    const int generation = _generation;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
        if (reply.isError()) {
            if (!_warned) qDebug().noquote() << "[MenuBar] no inhibitor:" << reply.error().message();
            _warned = true;
            return;
        }
        // Ended or changed while the answer was on its way: let it go.
        if (generation == _generation) _fd = reply.value();
    });
}

}  // namespace quillory::runner
