#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include "features/planner/planner_events.h"
#include "features/todo/todo.model.h"

namespace quillory {

// The todos of one day. Leftovers, the open todos of earlier days, are only
// ever on today.
struct PlannerDay {
    QList<TodoItem> open;
    QList<TodoItem> done;
    QList<TodoItem> skipped;
    QList<TodoItem> leftovers;

    bool isEmpty() const { return open.isEmpty() && done.isEmpty() && skipped.isEmpty() && leftovers.isEmpty(); }
    bool operator==(const PlannerDay &) const = default;
};

// The four counts of the week summary over the todos due in a span.
struct PlannerRangeSummary {
    int done = 0;
    int overdue = 0;
    int total = 0;  // all but the skipped ones
    int skipped = 0;
    bool operator==(const PlannerRangeSummary &) const = default;
};

// Day content, only for days that have some.
QMap<QString, PlannerDay> tasksByDay(const QList<TodoItem> &todos, const QString &from, const QString &to,
                                     const QString &today);
// Open todos due before today that no later repeat supersedes.
QList<TodoItem> leftovers(const QList<TodoItem> &todos, const QString &today);
QMap<QString, QList<CalendarEvent>> eventsByDay(const QList<CalendarEvent> &events, const QString &from,
                                                const QString &to);
PlannerRangeSummary rangeSummary(const QList<TodoItem> &todos, const QString &from, const QString &to,
                                 const QString &today);

// The orders of a day's lists, as "a goes before b".
bool _byOpenOrder(const TodoItem &a, const TodoItem &b);
bool _byDueThenOrder(const TodoItem &a, const TodoItem &b);
bool _byDoneOrder(const TodoItem &a, const TodoItem &b);

}  // namespace quillory
