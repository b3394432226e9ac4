/*
 * Acts as the tray's watcher on a given bus and lets a test drive the items as a panel would.
 * Items register over D-Bus and are stored as strings that hold a service name, with an object
 * path behind it where one was given. The other methods take such a string, split it again with
 * serviceAndPath(), and call the item or ask the bus about its owner. Typically a test gets the
 * string from liveItem() and passes it to toolTipOf() or activate().
 */
#include "support/fake_tray_host.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDebug>

namespace quillory::test {

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");

// An item registers by its service name, or by its path on the caller's own name.
std::pair<QString, QString> serviceAndPath(const QString &item) {
    // Bus names contain no slash, so the first one starts the path: ":1.42/Item" gives ":1.42" and
    // "/Item", while "org.example.App" gives itself and the default item path.
    const qsizetype slash = item.indexOf(u'/');
    if (slash < 0) return {item, kItemPath};
    return {item.left(slash), item.mid(slash)};
}

}  // namespace

FakeTrayHost::FakeTrayHost(QDBusConnection bus) : _bus(bus) {
    // The object goes up before the name is claimed, so whoever sees the name appear can call it
    // at once. Properties are exported as well because clients read the host and item state
    // through them.
    _registered = _bus.registerObject(kWatcherPath, this,
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                          QDBusConnection::ExportAllProperties) &&
                  _bus.registerService(kWatcher);
}

FakeTrayHost::~FakeTrayHost() {
    if (!_registered) return;
    _bus.unregisterService(kWatcher);
    _bus.unregisterObject(kWatcherPath);
}

// message() is filled only while a D-Bus call is being delivered, so a bare path works only from
// the bus. "/Item" sent by ":1.42" is stored as ":1.42/Item". An item that registers twice is
// listed twice.
void FakeTrayHost::RegisterStatusNotifierItem(const QString &service) {
    // A bare path names an object on the caller's connection.
    const QString item = service.startsWith(u'/') ? message().service() + service : service;
    items << item;
    Q_EMIT StatusNotifierItemRegistered(item);
}

void FakeTrayHost::RegisterStatusNotifierHost(const QString &) {
    Q_EMIT StatusNotifierHostRegistered();
}

std::optional<QString> FakeTrayHost::toolTipOf(const QString &item) {
    const auto [service, path] = serviceAndPath(item);
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("ToolTip");
    // Waits up to five seconds without running this thread's event loop. An error, a timeout or an
    // empty reply all end as nullopt.
    const QDBusMessage reply = _bus.call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    // (icon name, [(width, height, pixels)], title, text)
    const QDBusArgument tip = reply.arguments().constFirst().value<QDBusVariant>().variant().value<QDBusArgument>();
    QString iconName, title, text;
    tip.beginStructure();
    tip >> iconName;
    tip.beginArray();
    // A QDBusArgument can only be read front to back, so the icons are read and thrown away to
    // reach the title behind them.
    while (!tip.atEnd()) {
        int width = 0, height = 0;
        QByteArray pixels;
        tip.beginStructure();
        tip >> width >> height >> pixels;
        tip.endStructure();
    }
    tip.endArray();
    tip >> title >> text;
    tip.endStructure();
    return title;
}

bool FakeTrayHost::activate(const QString &item, int x, int y) {
    const auto [service, path] = serviceAndPath(item);
    QDBusMessage click = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.kde.StatusNotifierItem"),
                                                        QStringLiteral("Activate"));
    click << x << y;
    // The item may call back into this process (the fake servers live here)
    // while it handles the click, so the wait keeps answering.
    const QDBusPendingCall pending = _bus.asyncCall(click, 30000);
    // One second longer than the call's own timeout, so an unanswered click normally ends as a
    // D-Bus error that the warning below can name.
    const QDeadlineTimer deadline(31000);
    while (!pending.isFinished() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (pending.isFinished() && !pending.isError()) return true;
    qWarning().noquote() << "tray activate of" << item << "failed:" << pending.error().name()
                         << pending.error().message();
    return false;
}

std::optional<QString> FakeTrayHost::liveItem() {
    // Searched from the back, since the newest registration is last and entries of items that have
    // gone stay in the list.
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        if (stillThere(*it)) return *it;
    return std::nullopt;
}

bool FakeTrayHost::stillThere(const QString &item) {
    // Only the service half is looked up, so this says nothing about the object path. A failed
    // query counts as gone.
    return _bus.interface()->isServiceRegistered(serviceAndPath(item).first).value();
}

}  // namespace quillory::test
