#include "widgets/common/reorderable_list.h"

#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTimer>

#include "ui/haptics.h"
#include "widgets/common/adaptive_draggable.h"

namespace quillory {

DesktopReorderDragListener::DesktopReorderDragListener(QWidget *child, int index, bool enabled, ReorderableList *list)
    : QObject(child), _draggable(new AdaptiveDraggable(child)), _enabled(enabled) {
    _draggable->setParent(this);
    _draggable->mayStart = [this] { return _enabled; };
    QPointer<ReorderableList> target = list;
    _draggable->runDrag = [target, index](QPoint origin) {
        if (!target) return false;
        target->beginDrag(index, origin);
        return true;
    };
}

ReorderableList::ReorderableList(int rowHeight, int spacing, QWidget *parent)
    : QWidget(parent), _rowHeight(rowHeight), _spacing(spacing) {}

void ReorderableList::setRows(const QList<QWidget *> &rows, bool reorderable) {
    _dragIndex = -1;
    // Rows may be replaced from their own click: they go on the next turn.
    for (QWidget *old : std::as_const(_rows)) {
        old->hide();
        old->deleteLater();
    }
    _rows = rows;
    for (int i = 0; i < _rows.size(); ++i) {
        QWidget *row = _rows[i];
        row->setParent(this);
        row->setProperty("lift", 0.0);
        row->installEventFilter(this);
        new DesktopReorderDragListener(row, i, reorderable, this);
        row->show();
    }
    setMinimumHeight(sizeHint().height());
    place();
    updateGeometry();
}

QSize ReorderableList::sizeHint() const {
    const int n = int(_rows.size());
    return {200, n == 0 ? 0 : n * _rowHeight + (n - 1) * _spacing};
}

void ReorderableList::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

int ReorderableList::slotFor(int centreY) const {
    // The slot before which the dragged row lands, counted before the move.
    int slot = 0;
    for (int i = 0; i < _rows.size(); ++i) {
        if (i == _dragIndex) continue;
        const int mid = i * (_rowHeight + _spacing) + _rowHeight / 2;
        if (centreY > mid) slot = i + 1;
    }
    return slot;
}

void ReorderableList::place() {
    const int step = _rowHeight + _spacing;
    if (_dragIndex < 0) {
        for (int i = 0; i < _rows.size(); ++i) _rows[i]->setGeometry(0, i * step, width(), _rowHeight);
        return;
    }
    // The others close the gap the dragged row left and open one where it
    // would land.
    const int slot = slotFor(_dragY + _rowHeight / 2);
    int position = 0;
    for (int i = 0; i < _rows.size(); ++i) {
        if (i == _dragIndex) continue;
        if (position == (slot > _dragIndex ? slot - 1 : slot)) ++position;
        _rows[i]->setGeometry(0, position * step, width(), _rowHeight);
        ++position;
    }
    QWidget *dragged = _rows[_dragIndex];
    dragged->setGeometry(0, _dragY, width(), _rowHeight);
    dragged->raise();
}

void ReorderableList::beginDrag(int index, QPoint grabInRow) {
    if (index < 0 || index >= _rows.size()) return;
    _dragIndex = index;
    _grabY = grabInRow.y();
    _dragY = index * (_rowHeight + _spacing);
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
    _dragY = std::clamp(y, 0, std::max(0, height() - _rowHeight));
    place();
}

void ReorderableList::drop() {
    if (_dragIndex < 0) return;
    const int oldIndex = _dragIndex;
    const int slot = slotFor(_dragY + _rowHeight / 2);
    _rows[oldIndex]->setProperty("lift", 0.0);
    _dragIndex = -1;
    place();
    // The rows are rebuilt by the answer, not inside their own event.
    if (reportsUnmovedDrops || (slot != oldIndex && slot != oldIndex + 1))
        QTimer::singleShot(0, this, [this, oldIndex, slot] {
            if (onReorder) onReorder(oldIndex, slot);
        });
}

bool ReorderableList::eventFilter(QObject *watched, QEvent *event) {
    if (_dragIndex >= 0 && watched == _rows[_dragIndex]) {
        if (event->type() == QEvent::MouseMove) {
            auto *e = static_cast<QMouseEvent *>(event);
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
