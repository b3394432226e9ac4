#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <optional>

namespace quillory::test {

// org.kde.StatusNotifierWatcher with a host registered, as a panel that shows
// tray items runs it: items register here, and their tooltips are read back
// from the items themselves.
class FakeTrayHost : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
public:
    explicit FakeTrayHost(QDBusConnection bus);
    ~FakeTrayHost() override;
    bool registered() const { return _registered; }

    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return items; }

    // Service names (or "name/path") of the items that registered, in order.
    QStringList items;

    // The tooltip's title of a registered item, or nothing when it does not answer.
    std::optional<QString> toolTipOf(const QString &item);
    // The newest registered item still on the bus (an item shown again can
    // register anew from another connection), or nothing.
    std::optional<QString> liveItem();
    // True while someone owns the item's service name.
    bool stillThere(const QString &item);
    // A left click on the item, as the panel reports it; true when the item answered.
    bool activate(const QString &item, int x = 0, int y = 0);

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service);
    void RegisterStatusNotifierHost(const QString &service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    QDBusConnection _bus;
    bool _registered = false;
};

}  // namespace quillory::test
