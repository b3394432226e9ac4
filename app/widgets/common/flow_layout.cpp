/*
 * Breaks children into rows in place(), the single routine behind both measuring and positioning.
 * heightForWidth() and lineCount() run it without moving anything, and setGeometry() runs it with
 * `apply` set, so the height promised and the rows drawn follow the same rules. The layout owns
 * its items until takeAt() hands one out.
 */
#include "widgets/common/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace quillory {

FlowLayout::FlowLayout(QWidget *parent, int spacing, int lineSpacing)
    : QLayout(parent), _gap(spacing), _lineGap(lineSpacing < 0 ? spacing : lineSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// takeAt() unlinks an item before it is deleted and gives null once the list is empty, which ends
// the loop.
FlowLayout::~FlowLayout() {
    while (QLayoutItem *item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem *item) {
    _items << item;
}
int FlowLayout::count() const {
    return int(_items.size());
}
QLayoutItem *FlowLayout::itemAt(int i) const {
    return i >= 0 && i < _items.size() ? _items[i] : nullptr;
}
QLayoutItem *FlowLayout::takeAt(int i) {
    return i >= 0 && i < _items.size() ? _items.takeAt(i) : nullptr;
}
Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}
bool FlowLayout::hasHeightForWidth() const {
    return true;
}
int FlowLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    return place(QRect(0, 0, width - m.left() - m.right(), 0), false) + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const {
    if (!_natural) return minimumSize();
    // One line when nothing bounds the width.
    const QMargins m = contentsMargins();
    // `shown` counts visible items, so a gap precedes each but the first: widths 30, 40 and 50
    // with a gap of 8 make 136.
    int w = 0, h = 0, shown = 0;
    for (QLayoutItem *item : _items) {
        if (item->isEmpty()) continue;
        const QSize s = item->sizeHint();
        w += s.width() + (shown++ ? _gap : 0);
        h = std::max(h, s.height());
    }
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

QSize FlowLayout::minimumSize() const {
    QSize s;
    for (QLayoutItem *item : _items)
        if (!item->isEmpty()) s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    place(rect.marginsRemoved(contentsMargins()), true);
}

int FlowLayout::lineCount(int width) const {
    const QMargins m = contentsMargins();
    int lines = 0;
    place(QRect(0, 0, width - m.left() - m.right(), 0), false, &lines);
    return lines;
}

int FlowLayout::place(const QRect &r, bool apply, int *lines) const {
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    struct Placed {
        QLayoutItem *item;
        QSize size;
        int x;
    };
    QList<QList<Placed>> rows;
    QList<int> heights;
    int x = 0;
    for (QLayoutItem *item : _items) {
        if (item->isEmpty()) continue;
        // A child wider than the row is narrowed to it, and the floor of 1 keeps the bound
        // positive when the margins use up the width.
        QSize s = item->sizeHint().boundedTo(QSize(std::max(1, r.width()), 100000));
        // Narrowing can make wrapped content taller, so the height is asked for again at the final
        // width.
        if (item->hasHeightForWidth()) s.setHeight(item->heightForWidth(s.width()));
        // In a width of 100 with a gap of 8, children of 40 and 50 end at 98 and share a row; the
        // next would start at 106 and wraps. A row's first child is never wrapped.
        if (rows.isEmpty() || (x > 0 && x + s.width() > r.width())) {
            rows.append(QList<Placed>());
            heights.append(0);
            x = 0;
        }
        rows.last().append({item, s, x});
        heights.last() = std::max(heights.last(), s.height());
        x += s.width() + _gap;
    }
    int y = r.y();
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0) y += _lineGap;
        if (apply)
            for (const Placed &p : rows[i]) {
                // Centred on their line, so a chip and a glyph share a middle.
                const int left = rtl ? r.right() + 1 - p.x - p.size.width() : r.x() + p.x;
                // Right to left mirrors the offset: in a row from 0 to 99, a first child 30 wide
                // lands at 70. The + 1 is there because QRect::right() is the last pixel inside.
                p.item->setGeometry(QRect(QPoint(left, y + (heights[i] - p.size.height()) / 2), p.size));
            }
        y += heights[i];
    }
    if (lines) *lines = int(rows.size());
    return y - r.y();
}

}  // namespace quillory
