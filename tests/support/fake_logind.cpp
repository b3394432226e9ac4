/*
 * Plays logind's manager on the bus it is given: the object is exported before the service name is
 * claimed, requests for inhibitors are recorded, and the sleep signal goes out when a test calls
 * sleep().
 */
#include "support/fake_logind.h"

#include <unistd.h>

namespace quillory::test {

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
}  // namespace

FakeLogind::FakeLogind(QDBusConnection bus) : _bus(bus) {
    _registered =
        _bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
        _bus.registerService(kService);
}

FakeLogind::~FakeLogind() {
    if (!_registered) return;
    _bus.unregisterService(kService);
    _bus.unregisterObject(kPath);
}

void FakeLogind::sleep(bool start) {
    Q_EMIT PrepareForSleep(start);
}

QDBusUnixFileDescriptor FakeLogind::Inhibit(const QString &what, const QString &who, const QString &why,
                                            const QString &mode) {
    inhibitors << QStringList{what, who, why, mode}.join(u'|');
    // The caller holds the inhibitor as long as it keeps its end open.
    int ends[2];
    // The request is already recorded here, so it counts even when the pipe fails and the caller
    // gets an invalid descriptor.
    if (::pipe(ends) != 0) return {};
    // QDBusUnixFileDescriptor duplicates what it is given, so closing the local ends leaves the
    // reply's copy open.
    QDBusUnixFileDescriptor out(ends[0]);
    ::close(ends[0]);
    ::close(ends[1]);
    return out;
}

}  // namespace quillory::test
