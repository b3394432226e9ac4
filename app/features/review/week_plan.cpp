#include "features/review/week_plan.h"

#include <QHash>

#include "features/common/day_keys.h"
#include "features/todo/todo.provider.h"

namespace quillory {

bool isPlanNextWeekTime(const QString &today, int weekStart) {
    // Day offsets in a week run from 0 to 6. In a week that starts on Monday, Thursday gives 3 and
    // false, Friday gives 4 and true.
    return days::diffDays(days::startOfWeek(today, weekStart), today) >= 4;
}

bool WeekPlanUndo::undo(TodoProvider &todos) {
    if (_used) return false;
    _used = true;
    for (const QString &id : _createdIds)
        if (todos.byId(id)) todos.deleteItem(id);
    for (const TodoItem &item : _previous) todos.undo(item);
    return true;
}

QList<PlanDraft> draftsFromAi(const WeekPlanAi &plan, const QStringList &days, const QList<TodoItem> &todos,
                              const QSet<QString> &labelIds) {
    QHash<QString, const TodoItem *> byId;
    for (const TodoItem &t : todos) byId.insert(t.todoUgid, &t);
    QHash<QString, QSet<QString>> taken;
    for (const TodoItem &t : todos)
        if (!t.isCompleted && t.dueDate) taken[*t.dueDate].insert(t.title.trimmed().toLower());
    QSet<QString> moved;
    QList<PlanDraft> out;
    for (const QString &day : days) {
        const QList<PlanAiTask> *tasks = plan.tasksOf(day);
        if (!tasks) continue;
        // This reference stays valid because nothing more is inserted into `taken` until the next
        // day's turn.
        QSet<QString> &dayTaken = taken[day];
        int count = 0;
        for (const PlanAiTask &task : *tasks) {
            // Leaves this day only, but once the total is reached each later day stops at its
            // first task too. Five days of 4 already make 20, so the last days may get nothing.
            if (out.size() >= WeekPlanUndo::kInAll || count >= WeekPlanUndo::kPerDay) break;
            if (!task.todoId) {
                const QString title = task.title.trimmed();
                if (title.isEmpty()) continue;
                const QString key = title.toLower();
                if (dayTaken.contains(key)) continue;
                dayTaken.insert(key);
                std::optional<QString> label;
                // An unknown label is dropped and the task kept without one.
                if (task.labelId && labelIds.contains(*task.labelId)) label = task.labelId;
                out.append(PlanDraft{day, title, PlanDraftKind::suggested, label, std::nullopt});
                ++count;
                continue;
            }
            const TodoItem *todo = byId.value(*task.todoId);
            if (!todo || todo->isCompleted || todo->dueDate == day || moved.contains(*task.todoId)) continue;
            moved.insert(*task.todoId);
            // Keeps a later new task of the same title off this day.
            dayTaken.insert(todo->title.trimmed().toLower());
            out.append(PlanDraft{day, todo->title, PlanDraftKind::fromList, todo->labelUgid, todo->todoUgid});
            ++count;
        }
    }
    return out;
}

WeekPlanUndo applyWeekPlan(TodoProvider &todos, const QList<PlanDraft> &drafts) {
    QStringList created;
    QList<TodoItem> previous;
    for (const PlanDraft &draft : drafts) {
        const QString title = draft.title.trimmed();
        if (title.isEmpty()) continue;
        if (draft.kind != PlanDraftKind::fromList || !draft.todoId) {
            if (const std::optional<TodoItem> item = todos.add(title, false, draft.day, draft.labelId))
                created.append(item->todoUgid);
            continue;
        }
        const std::optional<TodoItem> before = todos.byId(*draft.todoId);
        if (!before || before->isCompleted) continue;
        if (title == before->title)
            todos.setDueDate(before->todoUgid, draft.day);
        else
            todos.updateItem(before->todoUgid, draft.day, before->notes, before->priority, title);
        if (draft.labelId != before->labelUgid) todos.setLabel(before->todoUgid, draft.labelId);
        const std::optional<TodoItem> after = todos.byId(*draft.todoId);
        // Recorded only if something really changed, so a draft that altered nothing leaves
        // nothing to undo.
        if (!after || !(*after == *before)) previous.append(*before);
    }
    return WeekPlanUndo(std::move(created), std::move(previous));
}

}  // namespace quillory
