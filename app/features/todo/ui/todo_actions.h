#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace quillory {

class TodoModule;
class FocusProvider;
class TodoProvider;
struct TodoItem;

// What the todo views do with an item beyond editing it. `focus` is the
// focus controller the view was given; none where the view has none.
namespace TodoActions {

// Whether a focus controller is there to focus with.
bool canFocus(const FocusProvider *focus);
// Picks a timer and starts it on the item (its label, title and id); nothing
// without a focus controller.
QCoro::Task<void> focusOn(QWidget *context, TodoModule &app, TodoItem item);
// The focus seconds spent on the todo, 0 without a focus controller. While
// `view` lives, `onChange` runs whenever that one number changes (the last
// callback given for the todo wins); the totals are asked for when stale.
qint64 focusSecondsOf(QObject *view, FocusProvider *focus, const QString &todoUgid, std::function<void()> onChange);
// Runs `onChange` on each change of the todos while `view` lives, and loads
// them, or syncs them (`forceSync`) when they are loaded already; `syncWhat`
// and `loadWhat` name the step in the log.
void follow(QObject *view, TodoProvider &todos, bool forceSync, const char *syncWhat, const char *loadWhat,
            std::function<void()> onChange);

}  // namespace TodoActions

}  // namespace quillory
