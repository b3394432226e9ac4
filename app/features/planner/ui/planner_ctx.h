#pragma once

#include <QColor>
#include <QHash>
#include <QPoint>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

#include "features/focus/focus_label.model.h"
#include "features/planner/planner_events.h"
#include "features/planner/planner_frame.h"
#include "features/planner/planner_model.h"
#include "features/planner/planner_settings.h"
#include "features/todo/todo.model.h"
#include "features/todo/ui/todo_palette.h"
#include "l10n/texts/todo_texts.h"

class QPainter;

namespace quillory {

class TodoTexts;
class Clock;
class FocusProvider;
class PlannerCalendar;

enum class PlannerLayout { phone, tablet, desktop };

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
