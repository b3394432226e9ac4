#pragma once

#include <QDBusArgument>
#include <QDBusVariant>
#include <QHash>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

namespace quillory::runner {

// One entry of a menu's layout: (ia{sv}av), its children as variants.
struct DBusMenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

// An item's properties by id: (ia{sv}).
struct DBusMenuItem {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemList = QList<DBusMenuItem>;

// Names of properties an item no longer has: (ias).
struct DBusMenuItemKeys {
    int id = 0;
    QStringList names;
};
using DBusMenuItemKeysList = QList<DBusMenuItemKeys>;

// One event of a group: (isvu).
struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

QDBusArgument &operator<<(QDBusArgument &out, const DBusMenuLayoutItem &item);
const QDBusArgument &operator>>(const QDBusArgument &in, DBusMenuLayoutItem &item);
QDBusArgument &operator<<(QDBusArgument &out, const DBusMenuItem &item);
const QDBusArgument &operator>>(const QDBusArgument &in, DBusMenuItem &item);
QDBusArgument &operator<<(QDBusArgument &out, const DBusMenuItemKeys &item);
const QDBusArgument &operator>>(const QDBusArgument &in, DBusMenuItemKeys &item);
QDBusArgument &operator<<(QDBusArgument &out, const DBusMenuEvent &event);
const QDBusArgument &operator>>(const QDBusArgument &in, DBusMenuEvent &event);

// A QMenu served as com.canonical.dbusmenu, so a tray host draws the menu
// itself at its own size. The menu is read when the host asks; `changed`
// tells the host to ask again. Ids are handed out per action and never
// reused, so a host's stale click finds nothing rather than the wrong item.
class DBusMenuExporter : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    static void registerTypes();
    // A menu label: "&" marks become "_", a literal "_" is doubled.
    static QString label(const QString &text);

    explicit DBusMenuExporter(QObject *parent = nullptr);

    void setMenu(QMenu *menu);
    QMenu *menu() const { return _menu; }
    // The menu's items changed: the host re-reads the layout.
    void changed();
    uint revision() const { return _revision; }

    uint version() const { return 3; }
    QString textDirection() const;
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

    // The layout from `parentId` down, as a host reads it.
    DBusMenuLayoutItem layout(int parentId, int depth) const;

    // Slots and signals name their types in full: the bus looks them up by name.
public Q_SLOTS:
    uint GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                   quillory::runner::DBusMenuLayoutItem &layout);
    QList<quillory::runner::DBusMenuItem> GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames);
    QDBusVariant GetProperty(int id, const QString &name);
    void Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp);
    QList<int> EventGroup(const QList<quillory::runner::DBusMenuEvent> &events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors);

Q_SIGNALS:
    void ItemsPropertiesUpdated(const QList<quillory::runner::DBusMenuItem> &updatedProps,
                                const QList<quillory::runner::DBusMenuItemKeys> &removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    int idOf(QAction *action) const;
    QAction *actionOf(int id) const;
    QVariantMap propertiesOf(QAction *action) const;
    QList<QAction *> childrenOf(int id) const;
    void fill(DBusMenuLayoutItem &item, int depth) const;
    // Runs a click once the host has its answer.
    bool activate(int id);

    QPointer<QMenu> _menu;
    mutable QHash<QAction *, int> _ids;
    mutable QHash<int, QPointer<QAction>> _actions;
    mutable int _nextId = 1;
    uint _revision = 1;
    bool _changePosted = false;
};

}  // namespace quillory::runner

Q_DECLARE_METATYPE(quillory::runner::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(quillory::runner::DBusMenuItem)
Q_DECLARE_METATYPE(quillory::runner::DBusMenuItemKeys)
Q_DECLARE_METATYPE(quillory::runner::DBusMenuEvent)
