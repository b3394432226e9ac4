#include "features/todo/todo_focus_tasks.h"

#include "features/todo/todo.provider.h"
#include "utils/async.h"

namespace quillory {

TodoFocusTasks::TodoFocusTasks(TodoProvider &todos, QObject *parent) : FocusTaskSource(parent), _todos(&todos) {
    connect(&todos, &TodoProvider::changed, this, &FocusTaskSource::changed);
}

std::optional<FocusTask> TodoFocusTasks::task(const QString &todoUgid) const {
    // The QPointer becomes null once the provider is destroyed; lookups then find no task.
    if (!_todos) return std::nullopt;
    const auto item = _todos->byId(todoUgid);
    if (!item) return std::nullopt;
    return FocusTask{item->todoUgid, item->title, item->labelUgid, item->isCompleted};
}

void TodoFocusTasks::ensureLoaded() {
    if (_todos) detach(_todos->ensureLoaded(), _todos, "[Todo] load for focus");
}

bool TodoFocusTasks::isLoaded() const {
    return _todos && _todos->isLoaded();
}

}  // namespace quillory
