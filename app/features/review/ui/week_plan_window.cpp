#include "features/review/ui/week_plan_window.h"

#include "features/todo/todo.provider.h"

namespace quillory {

void WeekPlanUndo::undo(TodoProvider &todos) const {
    for (const QString &id : created) todos.deleteItem(id);
    todos.restoreMany(moved);
}

QCoro::Task<std::optional<WeekPlanUndo>> showWeekPlan(QWidget *, ReviewApi &, QString, int) {
    // The week plan comes with the weekly review; until then nothing is planned.
    co_return std::nullopt;
}

}  // namespace quillory
