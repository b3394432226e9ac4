#include "features/productivity/todo/todo_actions.h"

#include "app_context.h"
#include "features/productivity/focus/focus.provider.h"
#include "features/productivity/focus/ui/focus_timer_picker.h"
#include "features/productivity/todo/todo.provider.h"
#include "ui/haptics.h"

namespace quillory {

bool TodoActions::canFocus(QWidget *context) {
    return context != nullptr && !AppContext::current().focusProvider().disposed();
}

// The item comes by value so its strings outlive the wait.
QCoro::Task<void> TodoActions::focusOn(QWidget *context, TodoItem item) {
    if (!canFocus(context)) co_return;
    Haptics::selectionClick();
    co_await focusOnTask(context, item.labelUgid, item.title, item.todoUgid);
}

}  // namespace quillory
