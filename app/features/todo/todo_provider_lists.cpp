// The user lists of the todo state: create, rename, re-icon, delete, reorder.

#include "features/common/sync_clock.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo_rules.h"

namespace quillory {

std::optional<TodoList> TodoProvider::_userList(const QString &listUgid) const {
    for (const TodoList &l : _lists)
        if (l.listUgid == listUgid) return l;
    return std::nullopt;
}

// Matches by listUgid and overwrites the stored row. A list that is no longer stored is not added
// back, but _invalidate() runs either way.
void TodoProvider::_replaceList(const TodoList &list) {
    for (TodoList &l : _lists)
        if (l.listUgid == list.listUgid) {
            l = list;
            break;
        }
    _invalidate();
}

// Gives the lists evenly spaced orders that follow the sequence. Rows are matched by ugid, so a
// list without one keeps its old order, although its place in the sequence still uses up a number.
void TodoProvider::_applyListOrders(const QList<TodoList> &sequence, qint64 stamp) {
    const QList<qint64> orders = TodoRules::renumber(int(sequence.size()));
    QHash<QString, qint64> target;
    for (int i = 0; i < sequence.size(); ++i)
        if (sequence[i].listUgid) target.insert(*sequence[i].listUgid, orders[i]);
    for (TodoList &l : _lists) {
        if (!l.listUgid || !target.contains(*l.listUgid)) continue;
        const qint64 order = target.value(*l.listUgid);
        // A list that already has its number keeps its stamp and dirty flag, so only real moves
        // are marked as changes.
        if (order == l.sortOrder) continue;
        l.sortOrder = order;
        l.clientUpdatedAtMs = stamp;
        l.dirty = true;
    }
    _invalidate();
}

// Tries the slot after the last list first. When the top of the range is used up, for example with
// a last order of 999999, all lists are renumbered in display order and the slot is asked for
// again: three lists become 498976, 500000 and 501024, and the new one gets 502048.
qint64 TodoProvider::_listAppendOrder(qint64 stamp) {
    const auto ordersOfLists = [this] {
        QList<qint64> orders;
        for (const TodoList &l : TodoList::sorted(_lists)) orders << l.sortOrder;
        return orders;
    };
    QList<qint64> orders = ordersOfLists();
    if (const auto order = TodoRules::orderAt(orders, int(orders.size()))) return *order;
    _applyListOrders(TodoList::sorted(_lists), stamp);
    orders = ordersOfLists();
    return TodoRules::orderAt(orders, int(orders.size())).value_or(TodoItem::kMaxSortOrder);
}

std::optional<TodoList> TodoProvider::createList(const QString &name, const std::optional<QString> &icon) {
    const QString clean = TodoList::cleanName(name);
    // Nothing is created before the lists have synced, at the kMaxLists limit, or when cleaning
    // leaves no name.
    if (clean.isEmpty() || !_listsSynced || _lists.size() >= kMaxLists) return std::nullopt;
    const qint64 stamp = _stamp();
    TodoList l;
    l.listUgid = newUgid();
    l.name = clean;
    l.icon = TodoList::cleanIcon(icon);
    // Runs before the new list joins _lists, because it may renumber the stored ones and must not
    // count the new one among them.
    l.sortOrder = _listAppendOrder(stamp);
    l.clientUpdatedAtMs = stamp;
    l.dirty = true;
    _lists << l;
    _changed();
    return l;
}

void TodoProvider::renameList(const QString &listUgid, const QString &name) {
    const auto list = _userList(listUgid);
    const QString clean = TodoList::cleanName(name);
    // An unknown list, an empty name or the same name returns before a stamp is taken, so nothing
    // is marked dirty.
    if (!list || clean.isEmpty() || clean == list->name) return;
    TodoList next = *list;
    next.name = clean;
    next.clientUpdatedAtMs = _stamp(list->clientUpdatedAtMs);
    next.dirty = true;
    _replaceList(next);
    _changed();
}

void TodoProvider::setListIcon(const QString &listUgid, const std::optional<QString> &icon) {
    const auto list = _userList(listUgid);
    const QString clean = TodoList::cleanIcon(icon);
    if (!list || clean == list->icon) return;
    TodoList next = *list;
    next.icon = clean;
    next.clientUpdatedAtMs = _stamp(list->clientUpdatedAtMs);
    next.dirty = true;
    _replaceList(next);
    _changed();
}

void TodoProvider::deleteList(const QString &listUgid) {
    if (!_userList(listUgid)) return;
    _lists.removeIf([&](const TodoList &l) { return l.listUgid == listUgid; });
    // The row is gone from _lists by now, so this set is what still remembers the deletion.
    _pendingListDeletes.insert(listUgid);
    // The server moves them itself; sending each would be a needless change.
    for (TodoItem &t : _items)
        if (t.listUgid == listUgid) t.listUgid.reset();
    bool forgot = false;
    // erase() returns the next entry, so the iterator advances only in the other branch; advancing
    // in both would skip entries.
    for (auto it = _selection.begin(); it != _selection.end();) {
        if (it.value() == listUgid) {
            it = _selection.erase(it);
            forgot = true;
        } else {
            ++it;
        }
    }
    if (forgot) _persistSelection();
    _changed();
}

// The target index counts positions after the moving list has been taken out. With A, B, C, D,
// moving 0 to 2 leaves B, C, D and asks for the slot between C and D, which gives B, C, A, D.
void TodoProvider::reorderLists(int from, int to) {
    const QList<TodoList> shown = TodoList::sorted(_lists);
    const int count = int(shown.size());
    if (from < 0 || from >= count) return;
    to = std::clamp(to, 0, count - 1);
    if (to == from) return;
    QList<TodoList> rest = shown;
    const TodoList moving = rest.takeAt(from);
    const qint64 stamp = _stamp(moving.clientUpdatedAtMs);
    QList<qint64> orders;
    for (const TodoList &l : rest) orders << l.sortOrder;
    // With a free number between the neighbours, only the moved list changes. Without one, the
    // whole sequence is renumbered below.
    if (const auto order = TodoRules::orderAt(orders, to)) {
        TodoList next = moving;
        next.sortOrder = *order;
        next.clientUpdatedAtMs = stamp;
        next.dirty = true;
        _replaceList(next);
    } else {
        rest.insert(to, moving);
        _applyListOrders(rest, stamp);
    }
    _changed();
}

}  // namespace quillory
