#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include "features/todo/todo.provider.h"
#include "support/app_test.h"

namespace quillory::test {

// A todo as tests write it.
inline TodoItem todo(const QString &id, const QString &title, bool done = false) {
    TodoItem t;
    t.todoUgid = id;
    t.title = title;
    t.isCompleted = done;
    return t;
}

// Makes the provider's items exactly `items` through its own operations:
// loaded first, then each put back as an undo would and the others deleted.
inline void putTodos(TodoProvider &todos, const QList<TodoItem> &items) {
    await(todos.ensureLoaded());
    QSet<QString> wanted;
    for (const TodoItem &t : items) wanted.insert(t.todoUgid);
    for (const TodoItem &t : todos.items())
        if (!wanted.contains(t.todoUgid)) todos.deleteItem(t.todoUgid);
    for (const TodoItem &t : items) {
        const auto live = todos.byId(t.todoUgid);
        if (live && live->title == t.title && live->isCompleted == t.isCompleted && live->labelUgid == t.labelUgid)
            continue;
        todos.undo(t);
    }
}

}  // namespace quillory::test
