#include "features/todo/todo.repository.h"

#include <QDebug>
#include <algorithm>
#include <exception>
#include <stdexcept>

#include "services/preferences.h"
#include "utils/async.h"

namespace quillory {

namespace {

void log(const QString &line) {
    qDebug().noquote() << line;
}

// A QSet iterates in no fixed order. Sorting makes equal sets encode to the same text.
QStringList sortedIds(const QSet<QString> &ids) {
    QStringList out(ids.begin(), ids.end());
    std::sort(out.begin(), out.end());
    return out;
}

Json idList(const QSet<QString> &ids) {
    Json out = Json::array();
    for (const QString &id : sortedIds(ids)) out.push_back(id.toStdString());
    return out;
}

QSet<QString> idsOf(const Json &list) {
    QSet<QString> out;
    for (const Json &v : list) out.insert(todo_json::textOf(&v).value_or(QString()));
    return out;
}

// Treats a member of the wrong type like a missing one. load() uses it for the members it can do
// without; for "items" and "deletes" it checks the type itself and gives up on the whole entry.
const Json *listMember(const Json &root, const char *key) {
    const Json *v = todo_json::member(root, key);
    return v && v->is_array() ? v : nullptr;
}

}  // namespace

// These strings end up in stored data, so changing one orphans the selections already saved under
// the old name.
QString todoSurfaceName(TodoSurface surface) {
    switch (surface) {
        case TodoSurface::page:
            return QStringLiteral("page");
        case TodoSurface::home:
            return QStringLiteral("home");
        case TodoSurface::panel:
            return QStringLiteral("panel");
    }
    return QString();
}

TodoRepository::PrefsSource TodoRepository::of(std::shared_ptr<Preferences> prefs) {
    return [prefs = std::move(prefs)]() -> Preferences & { return *prefs; };
}

// The source holds only a reference, so the caller must keep the store alive for as long as the
// repository or a copy of this source is used.
TodoRepository::PrefsSource TodoRepository::of(Preferences &prefs) {
    return [&prefs]() -> Preferences & { return prefs; };
}

TodoRepository::TodoRepository(PrefsSource prefs) : _prefs(std::move(prefs)) {}

// Has its own try block, so a failure while reading the selection does not stop load() from
// reading the cache.
QMap<QString, QString> TodoRepository::_readSelection(Preferences &store) const {
    QMap<QString, QString> out;
    try {
        const QString raw = store.getString(QLatin1String(kSelectionKey));
        if (raw.isEmpty()) return out;
        // With exceptions switched off, bad JSON gives a discarded value, which is not an object
        // and so ends as an empty selection.
        const Json root = Json::parse(raw.toStdString(), nullptr, false);
        if (!root.is_object()) return out;
        for (auto it = root.begin(); it != root.end(); ++it)
            if (it.value().is_string() && !it.value().get_ref<const std::string &>().empty())
                out.insert(QString::fromStdString(it.key()), QString::fromStdString(it.value().get<std::string>()));
    } catch (...) {
        log(QStringLiteral("[Todo] selection read failed: ") + errorText(std::current_exception()));
        return {};
    }
    return out;
}

TodoSnapshot TodoRepository::load() const {
    TodoSnapshot s;
    // Declared outside the try block so that the handler can tell how far the read got: only when
    // the store was reached and text was read is there something to put aside.
    Preferences *store = nullptr;
    QString raw;
    try {
        store = &_prefs();
        s.selection = _readSelection(*store);
        raw = store->getString(QLatin1String(kCacheKey));
        // No entry yet is a normal first start, not an error; the snapshot goes back with just the
        // selection filled in.
        if (raw.isEmpty()) return s;
        const Json root = Json::parse(raw.toStdString(), nullptr, false);
        if (root.is_discarded()) throw std::runtime_error("not JSON");
        if (!root.is_object()) throw std::runtime_error("not an object");
        const Json *items = todo_json::member(root, "items");
        // A missing list counts as empty, but one of another type throws, which sends the raw text
        // to the unreadable key instead of letting the next save overwrite it.
        if (items && !items->is_array()) throw std::runtime_error("items is not a list");
        const Json *deletes = todo_json::member(root, "deletes");
        if (deletes && !deletes->is_array()) throw std::runtime_error("deletes is not a list");
        if (items) {
            s.items.reserve(qsizetype(items->size()));
            for (const Json &row : *items) {
                // A bad row costs only itself: rows that are not objects or have no id are passed
                // over and the rest still load.
                if (!row.is_object()) continue;
                TodoItem t = TodoItem::fromJson(row);
                if (!t.todoUgid.isEmpty()) s.items << std::move(t);
            }
        }
        if (deletes) s.pendingDeletes = idsOf(*deletes);
        if (const Json *out = listMember(root, "out")) s.sentDeletes = idsOf(*out);
        if (const Json *lists = listMember(root, "lists"))
            for (const Json &row : *lists) {
                if (!row.is_object()) continue;
                TodoList l = TodoList::fromJson(row);
                if (!l.listUgid.value_or(QString()).isEmpty()) s.lists << l;
            }
        if (const Json *ld = listMember(root, "list_deletes")) s.pendingListDeletes = idsOf(*ld);
        const Json *synced = todo_json::member(root, "lists_synced");
        // Anything but a literal true, such as a missing member or the number 1, reads as not
        // synced.
        s.listsSynced = synced && synced->is_boolean() && synced->get<bool>();
        return s;
    } catch (...) {
        log(QStringLiteral("[Todo] cache read failed: ") + errorText(std::current_exception()));
        // The next save replaces the entry; what it held goes aside first.
        if (store && !raw.isEmpty()) {
            if (store->setString(QLatin1String(kUnreadableKey), raw))
                log(QStringLiteral("[Todo] unreadable cache kept as ") + QLatin1String(kUnreadableKey));
            else
                log(QStringLiteral("[Todo] unreadable cache could not be kept aside"));
        }
        return TodoSnapshot{};
    }
}

// The selection is left out because it has an entry of its own. Member names must match those
// load() looks up.
QString TodoRepository::encode(const TodoSnapshot &s) {
    Json root = Json::object();
    root["v"] = 1;
    Json items = Json::array();
    for (const TodoItem &t : s.items) items.push_back(t.toCache());
    root["items"] = std::move(items);
    root["deletes"] = idList(s.pendingDeletes);
    root["out"] = idList(s.sentDeletes);
    Json lists = Json::array();
    for (const TodoList &l : s.lists) lists.push_back(l.toCache());
    root["lists"] = std::move(lists);
    root["list_deletes"] = idList(s.pendingListDeletes);
    root["lists_synced"] = s.listsSynced;
    // The replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw
    // and the whole save would be lost.
    return QString::fromStdString(root.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void TodoRepository::save(const TodoSnapshot &snapshot, const std::function<bool()> &stillCurrent) const {
    try {
        Preferences &store = _prefs();
        // Asked after the store has been obtained and right before the write, so a save that is
        // out of date by then writes nothing. An empty function means no check.
        if (stillCurrent && !stillCurrent()) return;
        // A false result becomes an exception so that both kinds of failure reach the same log
        // line. The caller is not told.
        if (!store.setString(QLatin1String(kCacheKey), encode(snapshot)))
            throw std::runtime_error("the preference file could not be written");
    } catch (...) {
        log(QStringLiteral("[Todo] cache write failed: ") + errorText(std::current_exception()));
    }
}

void TodoRepository::saveSelection(const QMap<QString, QString> &selection,
                                   const std::function<bool()> &stillCurrent) const {
    try {
        Preferences &store = _prefs();
        if (stillCurrent && !stillCurrent()) return;
        // The entry is rebuilt from the map alone, so a surface missing from the map loses its
        // stored choice.
        Json root = Json::object();
        for (auto it = selection.cbegin(); it != selection.cend(); ++it)
            root[it.key().toStdString()] = it.value().toStdString();
        if (!store.setString(QLatin1String(kSelectionKey), QString::fromStdString(root.dump())))
            throw std::runtime_error("the preference file could not be written");
    } catch (...) {
        log(QStringLiteral("[Todo] selection write failed: ") + errorText(std::current_exception()));
    }
}

void TodoRepository::clear() const {
    try {
        Preferences &store = _prefs();
        store.remove(QLatin1String(kCacheKey));
        store.remove(QLatin1String(kSelectionKey));
        store.remove(QLatin1String(kUnreadableKey));
    } catch (...) {
    }
}

}  // namespace quillory
