#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "features/review/review.model.h"
#include "features/todo/todo.model.h"

namespace quillory {

class TodoProvider;

// The last three days of the week (its fifth to seventh day), when the next
// one is planned.
bool isPlanNextWeekTime(const QString &today, int weekStart);

// Where a planned task came from.
enum class PlanDraftKind { manual, review, suggested, fromList };

// One task planned on a day of the coming week.
struct PlanDraft {
    QString day;
    QString title;
    PlanDraftKind kind = PlanDraftKind::manual;
    std::optional<QString> labelId;
    std::optional<QString> todoId;  // the todo a fromList draft moves
    bool operator==(const PlanDraft &) const = default;
};

// What a saved plan changed, enough to take it back once.
class WeekPlanUndo {
public:
    static constexpr int kPerDay = 4;
    static constexpr int kInAll = 20;

    WeekPlanUndo() = default;
    WeekPlanUndo(QStringList createdIds, QList<TodoItem> previous)
        : _createdIds(std::move(createdIds)), _previous(std::move(previous)) {}

    const QStringList &createdIds() const { return _createdIds; }
    const QList<TodoItem> &previous() const { return _previous; }
    bool isEmpty() const { return _createdIds.isEmpty() && _previous.isEmpty(); }
    // Not yet undone. A second undo would put stale copies back over edits
    // made since, so the first one uses the record up.
    bool canUndo() const { return !_used; }
    // Deletes what was created and puts the earlier records back; false when
    // it was already undone.
    bool undo(TodoProvider &todos);

private:
    QStringList _createdIds;
    QList<TodoItem> _previous;
    bool _used = false;
};

// The AI's plan as drafts for the seven days: new tasks not already open on
// their day, moves of open todos, at most 4 a day and 20 in all.
QList<PlanDraft> draftsFromAi(const WeekPlanAi &plan, const QStringList &days, const QList<TodoItem> &todos,
                              const QSet<QString> &labelIds);

// Creates and moves todos, in the drafts' order, through the provider.
WeekPlanUndo applyWeekPlan(TodoProvider &todos, const QList<PlanDraft> &drafts);

}  // namespace quillory
