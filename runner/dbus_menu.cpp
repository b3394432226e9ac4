/*
 * Shows a QMenu to D-Bus clients as a tree of numbered items and turns their clicks back into
 * triggered actions. Walking the menu in fill() gives each action its id through idOf(); later
 * calls name items by that id, and actionOf() finds the action again. Id 0 is the menu itself and
 * has no action, which is why several methods treat it apart. Changes are announced by a signal
 * with a new revision, after which a client can fetch the layout again.
 */
#include "dbus_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QDBusMetaType>
#include <QMenu>
#include <QTimer>

namespace quillory::runner {

QDBusArgument &operator<<(QDBusArgument &out, const DBusMenuLayoutItem &item) {
    out.beginStructure();
    out << item.id << item.properties;
    // The element type is given up front because an array without children still needs its
    // signature. Each child travels inside a variant, and writing it comes back to this operator,
    // so the whole tree is written recursively.
    out.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DBusMenuLayoutItem &child : item.children) out << QDBusVariant(QVariant::fromValue(child));
    out.endArray();
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, DBusMenuLayoutItem &item) {
    in.beginStructure();
    in >> item.id >> item.properties;
    in.beginArray();
    item.children.clear();
    while (!in.atEnd()) {
        QDBusVariant child;
        in >> child;
        // The variant holds the child as a still unread QDBusArgument; the cast reads it with this
        // same operator, one level deeper.
        item.children << qdbus_cast<DBusMenuLayoutItem>(child.variant().value<QDBusArgument>());
    }
    in.endArray();
    in.endStructure();
    return in;
}

QDBusArgument &operator<<(QDBusArgument &out, const DBusMenuItem &item) {
    out.beginStructure();
    out << item.id << item.properties;
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, DBusMenuItem &item) {
    in.beginStructure();
    in >> item.id >> item.properties;
    in.endStructure();
    return in;
}

QDBusArgument &operator<<(QDBusArgument &out, const DBusMenuItemKeys &item) {
    out.beginStructure();
    out << item.id << item.names;
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, DBusMenuItemKeys &item) {
    in.beginStructure();
    in >> item.id >> item.names;
    in.endStructure();
    return in;
}

QDBusArgument &operator<<(QDBusArgument &out, const DBusMenuEvent &event) {
    out.beginStructure();
    out << event.id << event.eventId << event.data << event.timestamp;
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, DBusMenuEvent &event) {
    in.beginStructure();
    in >> event.id >> event.eventId >> event.data >> event.timestamp;
    in.endStructure();
    return in;
}

void DBusMenuExporter::registerTypes() {
    // The static's initializer runs once per process, however many exporters are made.
    static const bool once = [] {
        qDBusRegisterMetaType<DBusMenuLayoutItem>();
        qDBusRegisterMetaType<DBusMenuItem>();
        qDBusRegisterMetaType<DBusMenuItemList>();
        qDBusRegisterMetaType<DBusMenuItemKeys>();
        qDBusRegisterMetaType<DBusMenuItemKeysList>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<DBusMenuEventList>();
        return true;
    }();
    Q_UNUSED(once);
}

// Turns Qt's mnemonic marks into the menu protocol's, where "_" marks the key and "__" is a
// literal underscore: "Cut && &Paste_1" becomes "Cut & _Paste__1".
QString DBusMenuExporter::label(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'&') {
            // "&&" is a literal ampersand; "&x" marks x.
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out += u'&';
                ++i;
            } else {
                out += u'_';
            }
        } else if (c == u'_') {
            out += QStringLiteral("__");
        } else {
            out += c;
        }
    }
    return out;
}

DBusMenuExporter::DBusMenuExporter(QObject *parent) : QObject(parent) {
    registerTypes();
}

void DBusMenuExporter::setMenu(QMenu *menu) {
    _menu = menu;
    changed();
}

void DBusMenuExporter::changed() {
    // One layout update for a burst of changes, sent from the loop.
    if (_changePosted) return;
    _changePosted = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the signal goes out, so a change made by a receiver posts another update
        // instead of being lost.
        _changePosted = false;
        ++_revision;
        Q_EMIT LayoutUpdated(_revision, 0);
    });
}

QString DBusMenuExporter::textDirection() const {
    return _menu && _menu->layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

int DBusMenuExporter::idOf(QAction *action) const {
    auto it = _ids.constFind(action);
    // An entry counts only if its id still leads to this very action. A new action can get the
    // address of a deleted one, and must not inherit its id.
    if (it != _ids.constEnd() && _actions.value(*it) == action) return *it;
    const int id = _nextId++;
    _ids.insert(action, id);
    _actions.insert(id, action);
    // The action goes with its menu's rebuild; so does its id.
    QObject::connect(action, &QObject::destroyed, this, [this, action, id] {
        // The pointer serves only as a key here; when destroyed() is emitted the QAction part of
        // the object is already gone.
        _ids.remove(action);
        _actions.remove(id);
    });
    return id;
}

QAction *DBusMenuExporter::actionOf(int id) const {
    return _actions.value(id).data();
}

// An unknown id, an action without a submenu and a missing menu all give an empty list.
QList<QAction *> DBusMenuExporter::childrenOf(int id) const {
    if (id == 0) return _menu ? _menu->actions() : QList<QAction *>();
    QAction *action = actionOf(id);
    return action && action->menu() ? action->menu()->actions() : QList<QAction *>();
}

// Enabled and visible are the protocol's defaults, so those two are sent only when false.
QVariantMap DBusMenuExporter::propertiesOf(QAction *action) const {
    QVariantMap props;
    if (action->isSeparator()) {
        props.insert(QStringLiteral("type"), QStringLiteral("separator"));
    } else {
        props.insert(QStringLiteral("label"), label(action->text()));
    }
    if (!action->isEnabled()) props.insert(QStringLiteral("enabled"), false);
    if (!action->isVisible()) props.insert(QStringLiteral("visible"), false);
    if (action->isCheckable()) {
        props.insert(QStringLiteral("toggle-type"), action->actionGroup() && action->actionGroup()->isExclusive()
                                                        ? QStringLiteral("radio")
                                                        : QStringLiteral("checkmark"));
        props.insert(QStringLiteral("toggle-state"), action->isChecked() ? 1 : 0);
    }
    if (action->menu()) props.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    return props;
}

// A negative depth means no limit and is passed on as -1. Depth 1 gives the direct children only:
// each is filled with depth 0, which returns at once. An entry cut off this way still has its
// "children-display" property, so a client can tell that there is more to ask for.
void DBusMenuExporter::fill(DBusMenuLayoutItem &item, int depth) const {
    if (depth == 0) return;
    for (QAction *child : childrenOf(item.id)) {
        DBusMenuLayoutItem entry;
        entry.id = idOf(child);
        entry.properties = propertiesOf(child);
        fill(entry, depth < 0 ? -1 : depth - 1);
        item.children << entry;
    }
}

DBusMenuLayoutItem DBusMenuExporter::layout(int parentId, int depth) const {
    DBusMenuLayoutItem root;
    root.id = parentId;
    if (parentId == 0) {
        root.properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else if (QAction *action = actionOf(parentId)) {
        root.properties = propertiesOf(action);
    } else {
        // An unknown id gets a bare item, with neither properties nor children.
        return root;
    }
    fill(root, depth);
    return root;
}

uint DBusMenuExporter::GetLayout(int parentId, int recursionDepth, const QStringList &, DBusMenuLayoutItem &out) {
    out = layout(parentId, recursionDepth);
    return _revision;
}

DBusMenuItemList DBusMenuExporter::GetGroupProperties(const QList<int> &ids, const QStringList &names) {
    DBusMenuItemList out;
    for (int id : ids) {
        DBusMenuItem item{id, {}};
        if (id == 0)
            item.properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        else if (QAction *action = actionOf(id))
            item.properties = propertiesOf(action);
        else
            continue;
        // An empty list of names asks for all properties. erase() returns the next position, so
        // the loop steps forward only when it keeps an entry.
        if (!names.isEmpty())
            for (auto it = item.properties.begin(); it != item.properties.end();)
                it = names.contains(it.key()) ? std::next(it) : item.properties.erase(it);
        out << item;
    }
    return out;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString &name) {
    QAction *action = actionOf(id);
    return QDBusVariant(action ? propertiesOf(action).value(name) : QVariant());
}

// True means that the trigger is scheduled, not that it has run. Unknown ids, disabled actions and
// submenus are refused. The QPointer turns null if the action is deleted before the timer fires.
bool DBusMenuExporter::activate(int id) {
    QPointer<QAction> action = actionOf(id);
    if (!action || !action->isEnabled() || action->menu()) return false;
    // After the reply: the action may end the process or rebuild the menu.
    QTimer::singleShot(0, this, [action] {
        if (action) action->trigger();
    });
    return true;
}

void DBusMenuExporter::Event(int id, const QString &eventId, const QDBusVariant &, uint) {
    if (eventId == QLatin1String("clicked")) activate(id);
}

// Returns the ids that lead to no action; the other events are still handled. A click refused
// because its action is disabled is not reported.
QList<int> DBusMenuExporter::EventGroup(const DBusMenuEventList &events) {
    QList<int> unknown;
    for (const DBusMenuEvent &event : events) {
        if (!actionOf(event.id) && event.id != 0) {
            unknown << event.id;
            continue;
        }
        if (event.eventId == QLatin1String("clicked")) activate(event.id);
    }
    return unknown;
}

bool DBusMenuExporter::AboutToShow(int) {
    // The menu is rebuilt whenever what it lists changes, never on opening.
    return false;
}

// The returned list would name the menus to fetch again, and is empty for the same reason as in
// AboutToShow(). Unknown ids go to `idErrors`.
QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors) {
    for (int id : ids)
        if (id != 0 && !actionOf(id)) idErrors << id;
    return {};
}

}  // namespace quillory::runner
