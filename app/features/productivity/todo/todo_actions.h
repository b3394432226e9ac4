#pragma once

#include <QCoro/QCoroTask>

class QWidget;

namespace quillory {

struct TodoItem;

// What the todo views do with an item beyond editing it.
namespace TodoActions {

// Whether a focus controller is there to focus with.
bool canFocus(QWidget *context);
// Picks a timer and starts it on the item (its label, title and id); nothing
// without a focus controller.
QCoro::Task<void> focusOn(QWidget *context, TodoItem item);

}  // namespace TodoActions

}  // namespace quillory
