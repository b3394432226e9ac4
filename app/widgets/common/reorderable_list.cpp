/*
 * Stacks rows vertically and lets the user drag one to a new place. A listener on each row or its
 * grip starts the drag through beginDrag; from then on the event filter feeds mouse moves to
 * dragTo and the release to drop. _dragIndex is the shared state: -1 means at rest, any other
 * value names the lifted row and makes place() open a gap for it. The list never reorders _rows
 * itself; it reports the move through onReorder and expects new rows through setRows.
 */
#include "widgets/common/reorderable_list.h"

#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTimer>

#include "ui/haptics.h"
#include "widgets/common/adaptive_draggable.h"

namespace quillory {

// The listener belongs to the row or grip and owns the draggable, so both vanish with that widget.
// The index is fixed at creation, which works because setRows makes new listeners for each set of
// rows.
DesktopReorderDragListener::DesktopReorderDragListener(QWidget *child, int index, bool enabled, ReorderableList *list,
                                                       Clock &clock)
    : QObject(child), _draggable(new AdaptiveDraggable(child, clock)), _enabled(enabled) {
    _draggable->setParent(this);
    _draggable->mayStart = [this] { return _enabled; };
    // Guarded, since a drag may be about to start after the list is gone; it is then refused.
    QPointer<ReorderableList> target = list;
    _draggable->runDrag = [target, index](QPoint origin) {
        if (!target) return false;
        target->beginDrag(index, origin);
        return true;
    };
}

ReorderableList::ReorderableList(int rowHeight, int spacing, Clock &clock, QWidget *parent)
    : QWidget(parent), _rowHeight(rowHeight), _spacing(spacing), _clock(clock) {}

// Pass new widgets: the previous rows are hidden and deleted, even if they appear in the new list.
// A drag in progress is abandoned without a report.
void ReorderableList::setRows(const QList<QWidget *> &rows, bool reorderable) {
    _dragIndex = -1;
    // Rows may be replaced from their own click: they go on the next turn.
    for (QWidget *old : std::as_const(_rows)) {
        old->hide();
        old->deleteLater();
    }
    _rows = rows;
    _grips.clear();
    for (int i = 0; i < _rows.size(); ++i) {
        QWidget *row = _rows[i];
        row->setParent(this);
        row->setProperty("lift", 0.0);
        row->installEventFilter(this);
        QWidget *grip = gripOf ? gripOf(row) : nullptr;
        if (grip && grip != row) grip->installEventFilter(this);
        // Null entries are kept so that _grips and _rows share their indexes.
        _grips << grip;
        new DesktopReorderDragListener(grip ? grip : row, i, reorderable, this, _clock);
        row->show();
    }
    setMinimumHeight(sizeHint().height());
    place();
    updateGeometry();
}

// A positive _rowHeight applies to every row; otherwise each row is asked, with 200 standing in
// for a width not yet known.
int ReorderableList::heightOf(int index) const {
    if (_rowHeight > 0) return _rowHeight;
    QWidget *row = _rows[index];
    const int w = width() > 0 ? width() : 200;
    return row->hasHeightForWidth() ? row->heightForWidth(w) : row->sizeHint().height();
}

// The resting position, ignoring any drag: with rows of 40 and a spacing of 8, row 2 starts at 96.
int ReorderableList::topOf(int index) const {
    int y = 0;
    for (int i = 0; i < index; ++i) y += heightOf(i) + _spacing;
    return y;
}

QSize ReorderableList::sizeHint() const {
    const int n = int(_rows.size());
    return {200, n == 0 ? 0 : topOf(n - 1) + heightOf(n - 1)};
}

void ReorderableList::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

// Compares with the resting midpoints, not the shifted ones, so the gap can't flicker as rows move
// aside. With rows of 40 and a spacing of 8, dragging row 0 to a centre of 70 passes row 1's
// midpoint at 68 and gives slot 2.
int ReorderableList::slotFor(int centreY) const {
    // The slot before which the dragged row lands, counted before the move.
    int slot = 0;
    for (int i = 0; i < _rows.size(); ++i) {
        if (i == _dragIndex) continue;
        const int mid = topOf(i) + heightOf(i) / 2;
        if (centreY > mid) slot = i + 1;
    }
    return slot;
}

void ReorderableList::place() {
    if (_dragIndex < 0) {
        int y = 0;
        for (int i = 0; i < _rows.size(); ++i) {
            const int h = heightOf(i);
            _rows[i]->setGeometry(0, y, width(), h);
            y += h + _spacing;
        }
        if (_rowHeight <= 0 && minimumHeight() != sizeHint().height()) setMinimumHeight(sizeHint().height());
        return;
    }
    // The others close the gap the dragged row left and open one where it
    // would land.
    const int draggedHeight = heightOf(_dragIndex);
    const int slot = slotFor(_dragY + draggedHeight / 2);
    // Slots count the dragged row, positions among the others don't: slot 2 for row 0 is landing
    // 1, between rows 1 and 2.
    const int landing = slot > _dragIndex ? slot - 1 : slot;
    int position = 0, y = 0;
    for (int i = 0; i < _rows.size(); ++i) {
        if (i == _dragIndex) continue;
        if (position == landing) y += draggedHeight + _spacing;
        const int h = heightOf(i);
        _rows[i]->setGeometry(0, y, width(), h);
        y += h + _spacing;
        ++position;
    }
    QWidget *dragged = _rows[_dragIndex];
    dragged->setGeometry(0, _dragY, width(), draggedHeight);
    dragged->raise();
}

void ReorderableList::beginDrag(int index, QPoint grabInRow) {
    if (index < 0 || index >= _rows.size()) return;
    // A grip reports where it was grabbed in its own frame.
    if (QWidget *grip = _grips.value(index); grip && grip != _rows[index] && _rows[index]->isAncestorOf(grip))
        grabInRow = grip->mapTo(_rows[index], grabInRow);
    _dragIndex = index;
    _grabY = grabInRow.y();
    _dragY = topOf(index);
    Haptics::mediumImpact();
    if (onDragStarted) onDragStarted();
    auto *lift = new QPropertyAnimation(_rows[index], "lift", _rows[index]);
    lift->setDuration(150);
    lift->setStartValue(0.0);
    lift->setEndValue(1.0);
    lift->setEasingCurve(QEasingCurve::OutCubic);
    lift->start(QAbstractAnimation::DeleteWhenStopped);
    place();
}

void ReorderableList::dragTo(int y) {
    if (_dragIndex < 0) return;
    // Keeps the row inside the list; the inner max keeps the upper bound from falling below zero.
    _dragY = std::clamp(y, 0, std::max(0, height() - heightOf(_dragIndex)));
    place();
}

void ReorderableList::drop() {
    if (_dragIndex < 0) return;
    const int oldIndex = _dragIndex;
    // Computed while _dragIndex is still set, because slotFor must skip the dragged row.
    const int slot = slotFor(_dragY + heightOf(oldIndex) / 2);
    _rows[oldIndex]->setProperty("lift", 0.0);
    _dragIndex = -1;
    place();
    // The rows are rebuilt by the answer, not inside their own event.
    if (reportsUnmovedDrops || (slot != oldIndex && slot != oldIndex + 1))
        QTimer::singleShot(0, this, [this, oldIndex, slot] {
            if (onReorder) onReorder(oldIndex, slot);
        });
}

bool ReorderableList::event(QEvent *event) {
    // Rows of their own heights that grow or shrink (a row on its way out)
    // move the ones below.
    if (event->type() == QEvent::LayoutRequest && _rowHeight <= 0) {
        place();
        updateGeometry();
    }
    return QWidget::event(event);
}

bool ReorderableList::eventFilter(QObject *watched, QEvent *event) {
    if (_dragIndex >= 0 &&
        (watched == _rows[_dragIndex] || (_grips.value(_dragIndex) && watched == _grips[_dragIndex]))) {
        if (event->type() == QEvent::MouseMove) {
            auto *e = static_cast<QMouseEvent *>(event);
            // Goes through global coordinates because the watched widget itself moves during the
            // drag. Subtracting _grabY keeps the grabbed point under the pointer.
            dragTo(mapFromGlobal(e->globalPosition().toPoint()).y() - _grabY);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            drop();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillory
