#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

#include "features/focus/focus_label.model.h"
#include "features/planner/planner_events.h"
#include "features/planner/planner_frame.h"
#include "features/planner/planner_settings.h"
#include "features/todo/todo.model.h"
#include "features/todo/todo_palette.h"

class QPainter;

namespace quillory {

class TodoTexts;
class Clock;
class FocusProvider;
class PlannerCalendar;

enum class PlannerLayout { phone, tablet, desktop };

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

// The fill of a day a dragged todo hovers over.
QColor plannerDropTint(const TodoPalette &palette);

// The dashed rounded outline of an empty drop box.
struct DashedPainter {
    QColor color;
    qreal radius = 16;

    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const DashedPainter &old) const { return old.color != color; }
};

// What every planner view reads and how it acts on the screen; made anew by
// each build of the planner screen.
struct PlannerCtx {
    static constexpr QRgb kUnknownCalendarColor = 0xFF8EA2CC;

    TodoPalette palette;
    const TodoTexts *l10n = nullptr;
    QString language = QStringLiteral("en");
    PlannerLayout layout = PlannerLayout::desktop;
    PlannerSettings settings;
    QString today;
    PlannerFrame frame;
    QHash<QString, FocusLabel> focusLabels;
    QHash<QString, OutsideCalendar> calendars;
    QHash<QString, QString> shortDays;
    QSet<QString> goalDays;
    // For the tiles' focus dots and times and the long day titles; none in
    // views that have no focus controller or calendar service.
    FocusProvider *focus = nullptr;
    PlannerCalendar *calendar = nullptr;
    // The screen's clock: the drags' touch holds are timed on it (the
    // system's for views made without a screen).
    Clock *clock = nullptr;

    std::function<void(const TodoItem &)> onToggle;
    std::function<void(const TodoItem &)> onSkip;
    std::function<void(const TodoItem &, const QString &day)> onMove;
    std::function<void(const QList<TodoItem> &, const QString &day)> onMoveMany;
    std::function<void(const QString &day, const QString &title, const std::optional<QString> &labelUgid)> onAdd;
    std::function<void(const TodoItem &)> onOpen;
    std::function<void(const QString &day)> onOpenDay;
    std::function<void(const QString &day)> onAddOnDay;
    std::function<void(const QPoint &globalPos)> onDragMoved;
    std::function<void()> onDragStopped;

    std::optional<FocusLabel> labelOf(const TodoItem &todo) const;
    std::optional<QColor> labelColor(const TodoItem &todo) const;
    QColor calendarColor(const QString &subUgid) const;
    // In the language's number format ("no" read as "nb").
    QString number(qint64 value) const;
    bool isPhone() const { return layout == PlannerLayout::phone; }

    bool goalHit(const QString &day) const { return goalDays.contains(day); }
    QString dayLabel(const QString &day) const { return frame.text.label(day); }
    // Fridays in Persian; no other language marks a day.
    bool redDay(const QString &day) const;
    bool isPast(const QString &day) const { return day < today; }
    std::optional<QString> secondLabel(const QString &day) const;
};

}  // namespace quillory
