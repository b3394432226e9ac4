#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace quillory {

class AdaptiveDraggable;
class Clock;
class ReorderableList;

// The drag handle of one row of a ReorderableList: pressing the row and
// moving past the pointer's slop starts the drag of the row at `index`.
class DesktopReorderDragListener : public QObject {
public:
    DesktopReorderDragListener(QWidget *child, int index, bool enabled, ReorderableList *list, Clock &clock);
    bool enabled() const { return _enabled; }

private:
    AdaptiveDraggable *_draggable;
    bool _enabled;
};

// A column of rows that rows can be dragged within: of one height, or each
// of its own (a row height of 0). The
// dragged row follows the pointer lifted (its "lift" property runs 0 to 1);
// a drop reports the old index and the slot before which it landed, counted
// before the move. The rows' drag gestures are timed on `clock`, the owner's,
// which outlives the list.
class ReorderableList : public QWidget {
    Q_OBJECT
public:
    ReorderableList(int rowHeight, int spacing, Clock &clock, QWidget *parent = nullptr);

    // Takes the rows; the old ones are deleted.
    void setRows(const QList<QWidget *> &rows, bool reorderable);
    const QList<QWidget *> &rows() const { return _rows; }
    bool isDragging() const { return _dragIndex >= 0; }

    std::function<void(int oldIndex, int newIndex)> onReorder;
    // Also report drops back where the row was (a filtered list places even
    // those by its neighbours).
    bool reportsUnmovedDrops = false;
    std::function<void()> onDragStarted;
    // The part of a row that starts its drag (a handle); the whole row when
    // unset or when it gives null.
    std::function<QWidget *(QWidget *row)> gripOf;

    // The in-list drag (the listener starts it; public for tests).
    void beginDrag(int index, QPoint grabInRow);
    void dragTo(int y);
    void drop();

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    int slotFor(int centreY) const;
    int heightOf(int index) const;
    int topOf(int index) const;

    int _rowHeight;
    int _spacing;
    Clock &_clock;
    QList<QWidget *> _rows;
    QList<QPointer<QWidget>> _grips;
    int _dragIndex = -1;
    int _grabY = 0;
    int _dragY = 0;
};

}  // namespace quillory
