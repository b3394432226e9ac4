#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

namespace quillory::test {

// A D-Bus daemon of the test's own, with no services to start: nothing
// answers on it but what the test puts there.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    bool started() const { return !_address.isEmpty(); }
    const QString &address() const { return _address; }
    // A new connection of this process to the bus.
    QDBusConnection connect(const QString &name);

private:
    QTemporaryDir _dir;
    QProcess _daemon;
    QString _address;
    QStringList _names;
};

// The environment entries that put a child process on these buses as its
// session and system bus.
QStringList childBusEnvironment(const PrivateBus &session, const PrivateBus &system);

// org.freedesktop.Notifications as a notification server answers it,
// keeping what it was asked to show.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint id;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        uint replaces;
        qint64 atMs;  // wall time it arrived
    };

    explicit FakeNotificationServer(QDBusConnection bus);
    ~FakeNotificationServer() override;
    bool registered() const { return _registered; }

    QList<Shown> shown;
    QList<uint> closedIds;

    // The user clicks a shown notification.
    void click(uint id);

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection _bus;
    bool _registered = false;
    uint _next = 1;
};

}  // namespace quillory::test
