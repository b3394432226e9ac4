#include "features/planner/planner_model.h"

#include <algorithm>

#include "config/look.h"
#include "features/common/day_keys.h"
#include "features/common/sync_clock.h"
#include "features/todo/todo_rules.h"

namespace quillory {

namespace {

// Limits how many days one all-day event can fill, so that an end date far away cannot make the
// loop run on. Counting starts at the first day shown, not at the event's own start.
constexpr int kMaxAllDaySpan = 400;

// The due day of a todo when it names a real day.
std::optional<QString> usableDue(const TodoItem &todo) {
    if (!todo.dueDate || !days::parseLocalDate(*todo.dueDate)) return std::nullopt;
    return todo.dueDate;
}

}  // namespace

bool _byOpenOrder(const TodoItem &a, const TodoItem &b) {
    if (a.priority != b.priority) return a.priority > b.priority;
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    // The ugid settles the last tie, so the order does not hang on how the list arrived.
    return a.todoUgid < b.todoUgid;
}

bool _byDueThenOrder(const TodoItem &a, const TodoItem &b) {
    const QString da = a.dueDate.value_or(QString());
    const QString db = b.dueDate.value_or(QString());
    if (da != db) return da < db;
    return _byOpenOrder(a, b);
}

bool _byDoneOrder(const TodoItem &a, const TodoItem &b) {
    return a.completedAtMs.value_or(0) < b.completedAtMs.value_or(0);
}

QList<TodoItem> leftovers(const QList<TodoItem> &todos, const QString &today) {
    const QSet<QString> superseded = TodoRules::superseded(todos, today);
    QList<TodoItem> out;
    for (const TodoItem &todo : todos) {
        if (todo.isCompleted) continue;
        const auto due = usableDue(todo);
        if (!due || *due >= today || superseded.contains(todo.todoUgid)) continue;
        out << todo;
    }
    std::stable_sort(out.begin(), out.end(), _byDueThenOrder);
    return out;
}

QMap<QString, PlannerDay> tasksByDay(const QList<TodoItem> &todos, const QString &from, const QString &to,
                                     const QString &today) {
    const bool todayShown = from <= today && today <= to;
    const QSet<QString> superseded = todayShown ? TodoRules::superseded(todos, today) : QSet<QString>();
    QMap<QString, PlannerDay> days;
    QList<TodoItem> late;
    for (const TodoItem &todo : todos) {
        const auto due = usableDue(todo);
        if (!due) continue;
        const QString &d = *due;
        const bool inRange = from <= d && d <= to;
        if (!todo.isCompleted) {
            // An open todo shows once, among today's leftovers, never on its own past day.
            if (d < today) {
                if (todayShown && !superseded.contains(todo.todoUgid)) late << todo;
            } else if (inRange) {
                // operator[] creates the day, so it is used only when there is something to add.
                days[d].open << todo;
            }
        } else if (inRange) {
            (todo.isSkipped ? days[d].skipped : days[d].done) << todo;
        }
    }
    // Without this test, the assignment would create an empty entry for today.
    if (!late.isEmpty()) {
        std::stable_sort(late.begin(), late.end(), _byDueThenOrder);
        days[today].leftovers = late;
    }
    for (PlannerDay &day : days) {
        std::stable_sort(day.open.begin(), day.open.end(), _byOpenOrder);
        std::stable_sort(day.done.begin(), day.done.end(), _byDoneOrder);
        std::stable_sort(day.skipped.begin(), day.skipped.end(), _byDoneOrder);
    }
    return days;
}

QMap<QString, QList<CalendarEvent>> eventsByDay(const QList<CalendarEvent> &events, const QString &from,
                                                const QString &to) {
    QMap<QString, QList<CalendarEvent>> days;
    for (const CalendarEvent &event : events) {
        if (event.allDay) {
            if (!days::isValidPlannerDay(event.startDate) || !days::isValidPlannerDay(event.endDate)) continue;
            // Clips the start to the span. An event from 2024-05-30 to the exclusive end
            // 2024-06-03, shown from 2024-06-01, fills June 1 and 2.
            QString day = std::max(*event.startDate, from);
            for (int n = 0; n < kMaxAllDaySpan && day < *event.endDate && day <= to; ++n) {
                days[day] << event;
                day = days::addDays(day, 1);
            }
        } else if (event.startMs) {
            // A start of 23:30 UTC on May 14 stays on May 14 when floating; as a real instant it
            // belongs to May 15 for a user at UTC+2.
            const QDateTime start = QDateTime::fromMSecsSinceEpoch(*event.startMs, Qt::UTC);
            // A floating time is a wall-clock time stored as UTC.
            const QString day = event.floating ? days::utcToIso(start) : days::localDate(start);
            if (from <= day && day <= to) days[day] << event;
        }
    }
    for (QList<CalendarEvent> &list : days)
        std::stable_sort(list.begin(), list.end(), [](const CalendarEvent &a, const CalendarEvent &b) {
            // All-day events come before timed ones. Those without a startMs tie at 0 and keep
            // their order.
            if (a.allDay != b.allDay) return a.allDay;
            return a.startMs.value_or(0) < b.startMs.value_or(0);
        });
    return days;
}

PlannerRangeSummary rangeSummary(const QList<TodoItem> &todos, const QString &from, const QString &to,
                                 const QString &today) {
    PlannerRangeSummary summary;
    for (const TodoItem &todo : todos) {
        const auto due = usableDue(todo);
        if (!due || *due < from || *due > to) continue;
        if (todo.isCompleted && todo.isSkipped) {
            ++summary.skipped;
            continue;
        }
        ++summary.total;
        if (todo.isCompleted)
            ++summary.done;
        else if (*due < today)
            ++summary.overdue;
    }
    return summary;
}

}  // namespace quillory
