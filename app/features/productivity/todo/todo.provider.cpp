#include "features/productivity/todo/todo.provider.h"

#include "app_context.h"

namespace quillory {

TodoProvider::TodoProvider(AppContext &context, QObject *parent) : QObject(parent), _context(context) {}

void TodoProvider::ensureLoaded() {
    if (_loaded) return;
    // No todo store is kept on this device yet: the local list is empty.
    _loaded = true;
    Q_EMIT changed();
}

void TodoProvider::syncNow(bool force) {
    Q_UNUSED(force);
    ensureLoaded();
}

std::optional<TodoItem> TodoProvider::byId(const QString &todoUgid) const {
    for (const TodoItem &item : _items)
        if (item.todoUgid == todoUgid) return item;
    return std::nullopt;
}

void TodoProvider::setItems(QList<TodoItem> items) {
    if (_loaded && items == _items) return;
    _items = std::move(items);
    _loaded = true;
    Q_EMIT changed();
}

}  // namespace quillory
