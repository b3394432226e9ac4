#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QStringList>

namespace quillory::test {

// org.freedesktop.login1's manager as far as the runner uses it: the sleep
// signal, sent when the test says, and inhibitors it hands out and counts.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit FakeLogind(QDBusConnection bus);
    ~FakeLogind() override;
    bool registered() const { return _registered; }

    // The machine goes to sleep (true) or wakes (false).
    void sleep(bool start);

    // "what|who|why|mode" of each inhibitor asked for.
    QStringList inhibitors;

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode);

Q_SIGNALS:
    void PrepareForSleep(bool start);

private:
    QDBusConnection _bus;
    bool _registered = false;
};

}  // namespace quillory::test
