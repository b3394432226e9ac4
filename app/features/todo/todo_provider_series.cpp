// Edits of a repeating todo from one occurrence on.

#include <algorithm>

#include "features/todo/todo.provider.h"
#include "features/todo/todo_repeat.h"

namespace quillory {

namespace {

// An undated row yields the empty string, which sorts before every day and is never on or after a
// real one.
QString seriesDayOf(const TodoItem &t) {
    return t.dueDate.value_or(QString());
}

}  // namespace

QList<TodoItem> TodoProvider::seriesRows(const QString &seriesUgid) const {
    QList<TodoItem> out;
    for (const TodoItem &t : _items)
        if (t.seriesUgid == seriesUgid) out << t;
    // Days are compared as text, which matches date order for zero-padded year-month-day strings.
    // The ugid settles ties, so the result does not depend on the order of _items.
    std::stable_sort(out.begin(), out.end(), [](const TodoItem &a, const TodoItem &b) {
        const QString da = seriesDayOf(a), db = seriesDayOf(b);
        return da != db ? da < db : a.todoUgid < b.todoUgid;
    });
    return out;
}

QList<TodoItem> TodoProvider::thisAndFollowing(const TodoItem &item) const {
    // An item without a series or a day stands alone. The stored row is preferred over the passed
    // copy, which may be older.
    if (!item.seriesUgid || !item.dueDate) return {byId(item.todoUgid).value_or(item)};
    const QString day = *item.dueDate;
    QList<TodoItem> out;
    // The ugid test keeps the chosen occurrence in the result even if its stored day is now
    // earlier than the day of the passed copy.
    for (const TodoItem &t : seriesRows(*item.seriesUgid))
        if (t.todoUgid == item.todoUgid || seriesDayOf(t) >= day) out << t;
    return out;
}

// Removes the occurrence and the later ones, and ends the series for those that stay. The returned
// rows are the states before the edit, both deleted and shortened ones, while the count covers the
// deleted ones only.
TodoProvider::FollowingDeleted TodoProvider::deleteFollowing(const QString &todoUgid) {
    const auto item = byId(todoUgid);
    if (!item) return {};
    if (!item->seriesUgid || !item->dueDate) {
        deleteItem(todoUgid);
        return {1, {*item}};
    }
    const QList<TodoItem> deleted = thisAndFollowing(*item);
    QSet<QString> gone;
    for (const TodoItem &t : deleted) gone.insert(t.todoUgid);
    // The last day the series may still have: deleting from 2024-03-01 on ends it on 2024-02-29.
    const QString end = TodoRepeat::addDays(*item->dueDate, -1);
    QList<TodoItem> earlier;
    QList<TodoItem> out;
    for (const TodoItem &t : _items) {
        if (gone.contains(t.todoUgid)) continue;
        // Earlier rows that already end on that day are left alone, so they get no new stamp and
        // are not returned.
        if (t.seriesUgid == item->seriesUgid && t.seriesUntil != end) {
            earlier << t;
            TodoItem e = t;
            e.seriesUntil = end;
            e.clientUpdatedAtMs = _stamp(t.clientUpdatedAtMs);
            e.dirty = true;
            out << e;
        } else {
            out << t;
        }
    }
    _items = out;
    _pendingDeletes += gone;
    _changed();
    return {int(deleted.size()), deleted + earlier};
}

// Applies one set of values to the occurrences from firstDay on, completed ones included. An empty
// title leaves each row its own title, an invalid label clears the label, and the priority is held
// within 0 to 3.
void TodoProvider::updateSeriesFrom(const QString &seriesUgid, const QString &firstDay, const QString &title,
                                    const std::optional<QString> &notes, int priority,
                                    const std::optional<QString> &listUgid, const std::optional<QString> &labelUgid) {
    const QString cleanTitle = _cleanTitle(title);
    const auto cleanNotes = _cleanNotes(notes);
    const auto target = _norm(listUgid);
    const auto label = TodoItem::isValidId(labelUgid) ? labelUgid : std::nullopt;
    const int p = std::clamp(priority, 0, 3);
    const auto inScope = [&](const TodoItem &t) { return t.seriesUgid == seriesUgid && seriesDayOf(t) >= firstDay; };

    bool anyMoves = false;
    for (const TodoItem &t : _items)
        if (inScope(t) && !t.isCompleted && listOf(t) != target) anyMoves = true;
    // One place at the end of the target list for every open occurrence.
    std::optional<qint64> order;
    if (anyMoves) order = _appendOrder(_stamp(), target);

    bool changedAny = false;
    QList<TodoItem> out;
    for (const TodoItem &t : _items) {
        if (!inScope(t)) {
            out << t;
            continue;
        }
        const bool moves = listOf(t) != target;
        TodoItem next = t;
        next.title = cleanTitle.isEmpty() ? t.title : cleanTitle;
        next.notes = cleanNotes;
        next.priority = p;
        next.listUgid = target;
        next.labelUgid = label;
        if (moves && !t.isCompleted && order) next.sortOrder = *order;
        // The list is compared through listOf(), not the raw listUgid, so a row whose effective
        // list stays the same does not count as moved. A row without any difference is kept as it
        // was, with its old stamp.
        if (next.title == t.title && next.notes == t.notes && next.priority == t.priority &&
            next.labelUgid == t.labelUgid && next.sortOrder == t.sortOrder && !moves) {
            out << t;
            continue;
        }
        next.clientUpdatedAtMs = _stamp(t.clientUpdatedAtMs);
        next.dirty = true;
        changedAny = true;
        out << next;
    }
    _items = out;
    _invalidate();
    if (changedAny) _changed();
}

}  // namespace quillory
