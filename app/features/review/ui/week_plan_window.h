#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "features/todo/todo.model.h"

class QWidget;

namespace quillory {

class ReviewApi;
class TodoProvider;

// What a saved week plan changed, to take it back.
struct WeekPlanUndo {
    QList<QString> created;
    QList<TodoItem> moved;
    void undo(TodoProvider &todos) const;
};

// The plan for next week; none when nothing was planned.
QCoro::Task<std::optional<WeekPlanUndo>> showWeekPlan(QWidget *from, ReviewApi &api, QString weekStart, int goalDays);

}  // namespace quillory
