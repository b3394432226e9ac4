/*
 * Keeps one tray icon visible by moving it between two places: a StatusNotifierItem on D-Bus and a
 * Qt tray icon. Setters store the new value first and then tell whichever place exists, since a
 * host reads the properties back through StatusNotifierItem. Showing the item starts an
 * asynchronous registration, whose answers decide the place. _shown, _onBus and _pending together
 * say whether the Qt icon is wanted, and _attempt makes answers to older registrations void.
 */
#include "tray_item.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDebug>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QUuid>
#include <QtEndian>
#include <atomic>

#include "dbus_menu.h"

namespace quillory::runner {

namespace {

const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kWatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
constexpr int kCallTimeoutMs = 5000;

SniPixmap pixmapOf(const QImage &image) {
    // Icons may come premultiplied, as TrayArt's do; this conversion gives the plain ARGB32 that
    // goes out.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    SniPixmap out{argb.width(), argb.height(), {}};
    out.bytes.resize(qsizetype(argb.width()) * argb.height() * 4);
    auto *to = reinterpret_cast<quint32 *>(out.bytes.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(argb.constScanLine(y));
        // Big-endian order puts alpha first in memory on any machine: 0xFF102030 goes out as the
        // bytes FF 10 20 30. A 22 by 22 icon takes 1936 bytes.
        for (int x = 0; x < argb.width(); ++x) *to++ = qToBigEndian<quint32>(line[x]);
    }
    return out;
}

}  // namespace

// The order of the streamed fields makes the D-Bus signature, so it must match the reading
// operator and the struct's (iiay).
QDBusArgument &operator<<(QDBusArgument &out, const SniPixmap &pixmap) {
    out.beginStructure();
    out << pixmap.width << pixmap.height << pixmap.bytes;
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, SniPixmap &pixmap) {
    in.beginStructure();
    in >> pixmap.width >> pixmap.height >> pixmap.bytes;
    in.endStructure();
    return in;
}

QDBusArgument &operator<<(QDBusArgument &out, const SniToolTip &tip) {
    out.beginStructure();
    out << tip.iconName << tip.pixmaps << tip.title << tip.text;
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, SniToolTip &tip) {
    in.beginStructure();
    in >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    in.endStructure();
    return in;
}

void StatusNotifierItem::registerTypes() {
    // The static's initialiser runs once per process, however many items are made. The pixmap goes
    // first because the list and the tooltip are built from it.
    static const bool once = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        return true;
    }();
    Q_UNUSED(once);
}

// The owner is also the QObject parent, so this object is deleted with it and the reference needs
// no check.
StatusNotifierItem::StatusNotifierItem(TrayItem &owner) : QObject(&owner), _owner(owner) {
    registerTypes();
}

QString StatusNotifierItem::id() const {
    return _owner.id();
}

SniPixmaps StatusNotifierItem::iconPixmap() const {
    SniPixmaps out;
    for (const QImage &size : _owner.icon()) out << pixmapOf(size);
    return out;
}

SniToolTip StatusNotifierItem::toolTip() const {
    // The whole text as the title: hosts show the title and may drop the rest.
    return SniToolTip{QString(), {}, _owner.toolTip(), QString()};
}

QDBusObjectPath StatusNotifierItem::menu() const {
    // The choice follows the exporter, not the QMenu: once connectBus has made one, the real path
    // is given even with no menu set.
    return QDBusObjectPath(_owner.menuExporter() ? TrayItem::kMenuPath : QStringLiteral("/NO_DBUSMENU"));
}

QString StatusNotifierItem::label() const {
    return _owner.label();
}

QString StatusNotifierItem::labelGuide() const {
    return _owner.labelGuide();
}

void StatusNotifierItem::Activate(int x, int y) {
    // (0, 0) counts as "no position given", so the last known click point is kept; (0, 40) is
    // taken as a point.
    _owner.hostActivated(x || y ? std::optional(QPoint(x, y)) : std::nullopt);
}

void StatusNotifierItem::SecondaryActivate(int x, int y) {
    Activate(x, y);
}

void StatusNotifierItem::ContextMenu(int x, int y) {
    _owner.hostContextMenu(QPoint(x, y));
}

// Scrolling does nothing, but the slot stays exported so that a host's call finds a method.
void StatusNotifierItem::Scroll(int, const QString &) {}

const QString TrayItem::kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString TrayItem::kItemPath = QStringLiteral("/StatusNotifierItem");
const QString TrayItem::kMenuPath = QStringLiteral("/MenuBar");

TrayItem::TrayItem(const QString &id, const QString &busAddress, QObject *parent)
    : QObject(parent), _id(id), _busAddress(busAddress) {
    // Connection names are shared across the process, so each item needs its own. In process 4242
    // the first item's service name ends in -4242-101.
    static std::atomic<int> count{0};
    const int n = ++count;
    _connectionName = QStringLiteral("quillory-tray-%1-%2").arg(n).arg(QUuid::createUuid().toString(QUuid::Id128));
    // Numbered apart from the names Qt's own tray icons would take.
    _service = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(100 + n);
}

TrayItem::~TrayItem() {
    // The Qt icon has no parent and must be deleted here; the item, the exporter and the watcher
    // are children and go with QObject.
    delete _fallback;
    if (_bus) {
        _bus->unregisterService(_service);
        _bus->unregisterObject(kItemPath);
        _bus->unregisterObject(kMenuPath);
        // The handle is dropped before the named connection is closed, after the name and both
        // objects are withdrawn.
        _bus.reset();
        QDBusConnection::disconnectFromBus(_connectionName);
    }
}

void TrayItem::setIcon(const QList<QImage> &sizes) {
    _icon = sizes;
    // NewIcon carries no data, so _icon must already hold the new images when a host reads
    // IconPixmap in reply.
    if (_item) Q_EMIT _item->NewIcon();
    updateFallback();
}

void TrayItem::setToolTip(const QString &text) {
    if (text == _toolTip) return;
    _toolTip = text;
    if (_item) Q_EMIT _item->NewToolTip();
    if (_fallback) _fallback->setToolTip(text);
}

void TrayItem::setLabel(const QString &label, const QString &guide) {
    if (label == _label && guide == _labelGuide) return;
    _label = label;
    _labelGuide = guide;
    if (_item) Q_EMIT _item->XAyatanaNewLabel(_label, _labelGuide);
}

void TrayItem::setContextMenu(QMenu *menu) {
    _menu = menu;
    if (_exporter) _exporter->setMenu(menu);
    if (_fallback) _fallback->setContextMenu(menu);
}

void TrayItem::menuChanged() {
    if (_exporter) _exporter->changed();
}

void TrayItem::showMessage(const QString &title, const QString &body) {
    if (_fallback && !_onBus) _fallback->showMessage(title, body);
}

void TrayItem::show() {
    if (_shown) return;
    _shown = true;
    connectBus();
    // No answer can have come yet, so _onBus is still false. With a registration under way
    // updateFallback holds back; with no bus or no watcher the Qt icon appears at once.
    if (!_onBus) updateFallback();
}

void TrayItem::hide() {
    if (!_shown) return;
    _shown = false;
    // Makes answers still on their way stale, so none can put a hidden item back on the bus.
    ++_attempt;
    _pending = false;
    if (_bus && _onBus) _bus->unregisterService(_service);
    // Written directly, not through setOnBus, so hiding does not emit placeChanged.
    _onBus = false;
    updateFallback();
}

std::optional<QRect> TrayItem::geometry() const {
    if (_fallback && !_onBus) {
        const QRect at = _fallback->geometry();
        if (at.isValid() && !at.isEmpty()) return at;
    }
    // With no usable frame from the Qt icon, the last click stands in as a rectangle of one pixel.
    if (_clickedAt) return QRect(*_clickedAt, QSize(1, 1));
    return std::nullopt;
}

void TrayItem::hostActivated(const std::optional<QPoint> &at) {
    // Stored before the signal, so a listener that asks for geometry() gets this click.
    if (at) _clickedAt = at;
    Q_EMIT activated();
}

void TrayItem::hostContextMenu(const QPoint &at) {
    if (!_menu) return;
    _clickedAt = at;
    // popup returns at once, unlike exec, so the host's D-Bus call is not held up while the menu
    // is open.
    _menu->popup(at.isNull() ? QCursor::pos() : at);
}

void TrayItem::connectBus() {
    // Setup is tried once per item. _connected means tried, not succeeded: after a failure
    // _watcher stays null and later shows use the Qt icon.
    if (_connected) {
        if (_watcher && _bus->interface()->isServiceRegistered(kWatcher).value()) registerWithWatcher();
        return;
    }
    _connected = true;
    _bus = std::make_unique<QDBusConnection>(
        _busAddress.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, _connectionName)
                              : QDBusConnection::connectToBus(_busAddress, _connectionName));
    if (!_bus->isConnected()) return;
    _item = new StatusNotifierItem(*this);
    _exporter = new DBusMenuExporter(this);
    _exporter->setMenu(_menu);
    const auto everything =
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties;
    // Both objects are in place before the service is announced, so a host that reacts at once
    // finds them.
    if (!_bus->registerObject(kItemPath, _item, everything) ||
        !_bus->registerObject(kMenuPath, _exporter, everything)) {
        qWarning().noquote() << "[Tray] item not served:" << _bus->lastError().message();
        return;
    }
    _watcher = new QDBusServiceWatcher(
        kWatcher, *_bus, QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
    connect(_watcher, &QDBusServiceWatcher::serviceRegistered, this, &TrayItem::watcherAppeared);
    connect(_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        // The host went: the XEmbed icon stands in until one comes back.
        ++_attempt;
        _pending = false;
        setOnBus(false);
        // setOnBus does nothing if the item was not on the bus yet; this call still brings up the
        // icon when a pending registration was cut short.
        updateFallback();
    });
    // A host that starts after the watcher is there.
    _bus->connect(kWatcher, kWatcherPath, kWatcherInterface, QStringLiteral("StatusNotifierHostRegistered"), this,
                  SLOT(watcherAppeared()));
    // Asked only after subscribing, so a watcher that starts in between is not missed.
    if (_bus->interface()->isServiceRegistered(kWatcher).value()) registerWithWatcher();
}

void TrayItem::watcherAppeared() {
    // Ignored while hidden, as the next show() looks for the watcher itself.
    if (_shown) registerWithWatcher();
}

void TrayItem::registerWithWatcher() {
    if (!_bus || !_shown) return;
    const int attempt = ++_attempt;
    _pending = true;
    // A refused request is fatal only if the name does not already belong to this connection, as
    // it may on a repeated registration.
    if (!_bus->registerService(_service) && _bus->interface()->serviceOwner(_service).value() != _bus->baseService()) {
        qWarning().noquote() << "[Tray] bus name" << _service << "taken:" << _bus->lastError().message();
        _pending = false;
        updateFallback();
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kWatcher, kWatcherPath, kWatcherInterface, "RegisterStatusNotifierItem");
    call << _service;
    auto *pending = new QDBusPendingCallWatcher(_bus->asyncCall(call, kCallTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, attempt](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        // A newer attempt or hide() has since set _pending, so a stale answer must leave all state
        // alone.
        if (attempt != _attempt || !_shown) return;
        if (done->isError()) {
            qDebug().noquote() << "[Tray] not registered:" << done->error().message();
            _pending = false;
            setOnBus(false);
            updateFallback();
            return;
        }
        // A watcher without a host shows nothing: then XEmbed still stands in.
        QDBusMessage get = QDBusMessage::createMethodCall(
            kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << kWatcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
        auto *host = new QDBusPendingCallWatcher(_bus->asyncCall(get, kCallTimeoutMs), this);
        connect(host, &QDBusPendingCallWatcher::finished, this, [this, attempt](QDBusPendingCallWatcher *answer) {
            answer->deleteLater();
            // Checked again, since the item may have been hidden or registered anew during the
            // second call.
            if (attempt != _attempt || !_shown) return;
            const QDBusPendingReply<QDBusVariant> reply = *answer;
            // Cleared before setOnBus, because the updateFallback inside it reads this flag.
            _pending = false;
            // A watcher that does not say counts as one with a host.
            setOnBus(reply.isError() || reply.value().variant().toBool());
            // Needed when the place stays off the bus: setOnBus then returns early, yet the end of
            // the wait now allows the Qt icon.
            updateFallback();
        });
    });
}

void TrayItem::setOnBus(bool onBus) {
    if (onBus == _onBus) return;
    _onBus = onBus;
    // The Qt icon is settled before listeners of placeChanged look at the item.
    updateFallback();
    Q_EMIT placeChanged();
}

void TrayItem::updateFallback() {
    // Not while a registration is answered: Qt's own icon would take the
    // bus itself if a host is there.
    const bool wanted = _shown && !_onBus && !_pending;
    if (!wanted) {
        if (_fallback) _fallback->hide();
        return;
    }
    // Made on first need and afterwards only hidden, so later switches reuse it.
    if (!_fallback) {
        _fallback = new QSystemTrayIcon();
        _fallback->setObjectName(_id);
        _fallback->setContextMenu(_menu);
        connect(_fallback, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger) Q_EMIT activated();
        });
    }
    // Filled anew on each pass, which picks up images set while the icon was hidden.
    QIcon icon;
    for (const QImage &size : std::as_const(_icon)) icon.addPixmap(QPixmap::fromImage(size));
    _fallback->setIcon(icon);
    _fallback->setToolTip(_toolTip);
    if (_menu != _fallback->contextMenu()) _fallback->setContextMenu(_menu);
    _fallback->show();
}

}  // namespace quillory::runner
