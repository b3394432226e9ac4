/*
 * Runs a throwaway D-Bus daemon and a notification service that can be put on it. PrivateBus
 * writes a config into its temporary directory, starts the daemon and reads the address it prints,
 * which connect() and childBusEnvironment() then hand on. FakeNotificationServer exports itself on
 * a connection, stores each Notify call and answers clicks and closes with signals. Neither
 * constructor throws or asserts on failure, so a test has to look at started() and registered().
 */
#include "support/fake_notification_server.h"

#include <sys/prctl.h>

#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QFile>
#include <QUuid>
#include <csignal>

namespace quillory::test {

PrivateBus::PrivateBus() {
    const QString config = _dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    // Every early return in this constructor leaves _address empty, which is what started()
    // reports as false.
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                              "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                              "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                   .arg(_dir.path())
                   .toUtf8());
    file.close();
    // The daemon goes with the process that started it, also when that one is
    // killed (a child role the test ends with SIGKILL) and cannot stop it.
    _daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    _daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address")});
    if (!_daemon.waitForStarted(5000)) return;
    // The address may arrive in pieces, so it is taken only once a whole line is there. Each wait
    // lasts up to five seconds, and the loop ends without an address if the daemon stays silent or
    // exits.
    while (_address.isEmpty() && _daemon.waitForReadyRead(5000)) {
        if (_daemon.canReadLine()) _address = QString::fromUtf8(_daemon.readLine()).trimmed();
    }
}

PrivateBus::~PrivateBus() {
    // The connections are closed while the daemon still runs, so they do not see their bus vanish.
    for (const QString &name : std::as_const(_names)) QDBusConnection::disconnectFromBus(name);
    _daemon.terminate();
    _daemon.waitForFinished(3000);
}

QDBusConnection PrivateBus::connect(const QString &name) {
    // Qt hands back the existing connection when a name is reused, so the random suffix makes each
    // call open a separate one, even for equal names.
    const QString unique = name + QUuid::createUuid().toString(QUuid::WithoutBraces);
    _names << unique;
    return QDBusConnection::connectToBus(_address, unique);
}

FakeNotificationServer::FakeNotificationServer(QDBusConnection bus) : _bus(bus) {
    _registered = _bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                  _bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

FakeNotificationServer::~FakeNotificationServer() {
    if (!_registered) return;
    _bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    _bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

void FakeNotificationServer::click(uint id) {
    // The action comes before the close, so a client that forgets a notification once it is closed
    // still gets the click. Reason 2 means dismissed by the user in the notification
    // specification.
    Q_EMIT ActionInvoked(id, QStringLiteral("default"));
    Q_EMIT NotificationClosed(id, 2);
}

uint FakeNotificationServer::Notify(const QString &, uint replacesId, const QString &, const QString &summary,
                                    const QString &body, const QStringList &actions, const QVariantMap &hints, int) {
    // Zero asks for a new notification. Two calls with 0 get ids 1 and 2; a call replacing 1 gets
    // 1 again and leaves _next at 3. A replacement is appended to shown as a further entry and
    // does not overwrite the earlier one.
    const uint id = replacesId ? replacesId : _next++;
    shown.append({id, summary, body, actions, hints, replacesId, QDateTime::currentMSecsSinceEpoch()});
    return id;
}

void FakeNotificationServer::CloseNotification(uint id) {
    closedIds << id;
    // Reason 3 stands for a close requested through CloseNotification. The id is not checked
    // against shown, so an unknown one is recorded and signalled too.
    Q_EMIT NotificationClosed(id, 3);
}

QStringList FakeNotificationServer::GetCapabilities() {
    return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("sound")};
}

QString FakeNotificationServer::GetServerInformation(QString &vendor, QString &version, QString &specVersion) {
    // QtDBus sends the return value first and then the reference parameters in order, so the reply
    // reads name, vendor, version, specification version.
    vendor = QStringLiteral("Quillory tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}

QStringList childBusEnvironment(const PrivateBus &session, const PrivateBus &system) {
    return {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + session.address(),
            QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS=") + system.address()};
}

}  // namespace quillory::test
