#pragma once

#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/planner/ui/planner_ctx.h"
#include "features/planner/ui/planner_views.h"

class QTimer;

namespace quillory {

class PointerAdaptiveDraggable;

// One day of the month grid, painted rather than built from tiles (a month
// shows a few hundred items): the day's label, its goal tick, the second
// calendar's label and its first items. Taps land by where they fall; a
// task's drag source is made when a press lands on it.
class PlannerMonthCell : public PlannerDayDrop {
public:
    struct Item {
        bool done = false;
        std::optional<CalendarEvent> event;
        std::optional<TodoItem> task;
    };
    static constexpr int kTaskRow = 26;
    static constexpr int kEventRow = 20;

    PlannerMonthCell(const PlannerCtx &ctx, const QString &day, QList<Item> shown, int more, bool selected,
                     std::function<void(const QString &)> onSelect, QWidget *parent = nullptr);
    ~PlannerMonthCell() override;

    const QList<Item> &shownItems() const { return _items; }
    int more() const { return _more; }
    QString moreText() const;
    // Where the parts are, in the cell's own coordinates.
    QRect labelRect() const;
    QRect itemRect(int index) const;
    QRect circleRect(int index) const;
    QString tooltipOf(int index) const;
    // The shown item being dragged, drawn faded; -1 when none.
    int draggedItem() const { return _dragging; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    enum class Part { none, label, circle, item, cell };
    struct Hit {
        Part part = Part::none;
        int index = -1;
    };
    Hit _hitAt(const QPoint &pos) const;
    QRect _mirrored(QRect logical) const;
    int _topHeight() const;
    int _labelWidth() const;
    bool _runDrag(int index);
    void _dropSource();
    void _tap(const Hit &hit);
    void _paintTask(QPainter &p, const QRect &row, const TodoItem &task, bool done) const;
    void _paintEvent(QPainter &p, const QRect &row, int index) const;

    PlannerCtx _ctx;
    QList<Item> _items;
    QStringList _times;  // of the shown events
    int _more = 0;
    bool _today = false;
    bool _selected = false;
    bool _inMonth = true;
    QString _label;
    std::optional<QString> _second;
    QColor _labelColour;
    std::function<void(const QString &)> _onSelect;
    QWidget *_tick = nullptr;
    QList<QWidget *> _dots;  // focus dots of shown tasks, by row
    QList<int> _dotRows;

    Hit _press;
    bool _dragged = false;
    int _dragging = -1;
    QPointer<PointerAdaptiveDraggable> _drag;
    int _tipFor = -1;
    QTimer *_tipTimer = nullptr;
};

// The month in the user's calendar as a grid of day cells; on the phone the
// selected day's list follows the grid.
class PlannerMonthView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxItems = 3;
    // The cell height of a layout at a text scale.
    static qreal cellHeight(PlannerLayout layout, qreal textScale);

    PlannerMonthView(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                     const QMap<QString, QList<CalendarEvent>> &events, const QString &selected,
                     std::function<void(const QString &)> onSelect, QWidget *parent = nullptr);
    int rows() const { return int(_ctx.frame.rows.size()); }

private:
    PlannerDayDrop *_cell(const QString &day);
    PlannerCtx _ctx;
    QMap<QString, PlannerDay> _tasks;
    QMap<QString, QList<CalendarEvent>> _events;
    QString _selected;
    std::function<void(const QString &)> _onSelect;
};

}  // namespace quillory
