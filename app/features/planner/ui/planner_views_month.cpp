/*
 * Builds the month grid of the planner, one cell for each day in the frame, and on a phone the
 * chosen day's events and tasks below it. A cell paints its label, items and overflow text itself,
 * with small child widgets just for the goal tick and the focus dots. Painting, hit testing,
 * tooltips and child placement all take their geometry from the same rectangle helpers, so a
 * change to one of those moves what is drawn and what can be clicked together. A press stores what
 * was hit and the release acts if it hits the same thing, while a drag begun on a task runs a
 * session and suppresses the tap. Results leave through the callbacks in the context.
 */
#include "features/planner/ui/planner_views_month.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

#include "config/look.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/planner/ui/planner_views.h"
#include "features/planner/ui/planner_views_day.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "l10n/texts/todo_texts.h"
#include "services/text.service.h"
#include "ui/haptics.h"
#include "utils/clock.h"
#include "widgets/common/adaptive_draggable.h"

namespace quillory {

namespace {

// Borrows its data and owns nothing. Exactly one of the two pointers is set, and that tells an
// event from a task.
struct CellItem {
    bool done = false;
    const CalendarEvent *event = nullptr;
    const TodoItem *task = nullptr;
};

// The order decides what survives the cap in a cell: events come first, then leftovers, open tasks
// and done tasks, so done tasks are the first to fall into the "more" count.
QList<CellItem> cellItems(const PlannerDay &content, const QList<CalendarEvent> &events) {
    QList<CellItem> out;
    for (const CalendarEvent &e : events) out.append({false, &e, nullptr});
    for (const TodoItem &t : content.leftovers) out.append({false, nullptr, &t});
    for (const TodoItem &t : content.open) out.append({false, nullptr, &t});
    for (const TodoItem &t : content.done) out.append({true, nullptr, &t});
    return out;
}

// The desktop has no text scale of its own beyond the fonts' pixel sizes.
qreal textScale() {
    return 1;
}

}  // namespace

// The base is 54 on a phone, 78 on a tablet and 124 otherwise. A scale above 1 enlarges it and a
// smaller one is ignored: on a phone 1.5 gives 81, while 0.8 still gives 54.
qreal PlannerMonthView::cellHeight(PlannerLayout layout, qreal scale) {
    const qreal base = layout == PlannerLayout::phone ? 54 : layout == PlannerLayout::tablet ? 78 : 124;
    return scale > 1 ? base * scale : base;
}

PlannerMonthView::PlannerMonthView(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                                   const QMap<QString, QList<CalendarEvent>> &events, const QString &selected,
                                   std::function<void(const QString &)> onSelect, QWidget *parent)
    : QWidget(parent), _ctx(ctx), _tasks(tasks), _events(events), _selected(selected), _onSelect(std::move(onSelect)) {
    setObjectName(QStringLiteral("plannerView-month"));
    // Everything below relies on a first row for the weekday names, so an empty frame ends here as
    // a widget of no size.
    if (ctx.frame.rows.isEmpty()) {
        setFixedSize(0, 0);
        return;
    }
    const TodoTexts &l = todoTexts();
    const TodoPalette &pal = ctx.palette;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    // The names come from the dates of the first week, so the columns follow whatever day the
    // frame starts its weeks on.
    const QStringList &first = ctx.frame.rows.first();
    for (int c = 0; c < first.size(); ++c) {
        QLabel *name = todoPlainLabel(
            days::weekdayName(first[c], ctx.language, ctx.isPhone() ? QStringLiteral("EEEEE") : QStringLiteral("E")),
            pal.font(11), pal.faint(), this);
        name->setAlignment(Qt::AlignHCenter);
        name->setObjectName(QStringLiteral("plannerMonthWeekday"));
        grid->addWidget(name, 0, c);
        // Equal stretch, together with the cells' ignored width hint, shares the width evenly
        // however long a day's content is.
        grid->setColumnStretch(c, 1);
    }
    const int height = int(cellHeight(ctx.layout, textScale()));
    for (int r = 0; r < ctx.frame.rows.size(); ++r)
        for (int c = 0; c < ctx.frame.rows[r].size(); ++c) {
            PlannerDayDrop *cell = _cell(ctx.frame.rows[r][c]);
            cell->setFixedHeight(height);
            cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);  // equal widths
            // Grid row 0 holds the weekday names, so week r goes into row r + 1.
            grid->addWidget(cell, r + 1, c);
        }
    column->addLayout(grid);

    if (!ctx.isPhone()) return;
    // The click handlers run long after this constructor, so they capture copies of the day and
    // the context instead of the references passed in.
    const QString day = selected;
    auto *open = new PlannerTapArea(
        [ctx, day] {
            if (ctx.onOpenDay) ctx.onOpenDay(day);
        },
        this);
    open->setObjectName(QStringLiteral("plannerMonthDayTitle"));
    auto *openRow = new QHBoxLayout(open);
    openRow->setContentsMargins(4, 8, 4, 4);
    auto *longDay = new PlannerLongDayText(ctx.calendar, day, ctx.today, ctx.settings, ctx.language, open);
    longDay->setFont(pal.font(13, QFont::Bold));
    QPalette lp = longDay->palette();
    lp.setColor(QPalette::WindowText, pal.dim());
    longDay->setPalette(lp);
    longDay->setTextFormat(Qt::PlainText);
    // The label covers the tap area, so it lets the mouse through for the title to be clickable.
    longDay->setAttribute(Qt::WA_TransparentForMouseEvents);
    openRow->addWidget(longDay);
    column->addWidget(open, 0, Qt::AlignLeading);
    for (const CalendarEvent &e : events.value(day)) column->addWidget(new PlannerEventTile(ctx, e, true, this));
    // The events were added just above, so an empty list is passed for them here. What remains are
    // tasks, which is why item.task can be dereferenced unchecked.
    for (const CellItem &item : cellItems(tasks.value(day), {}))
        column->addWidget(new PlannerTaskTile(ctx, *item.task, true, std::nullopt, false, false, this));
    auto *add =
        new TodoTextButton(TodoIcon::add, l.plannerAddFor(_weekdayLong(ctx, day)), pal.dim(), pal.font(13), this);
    add->setObjectName(QStringLiteral("add-") + day);
    connect(add, &QAbstractButton::clicked, this, [ctx, day] {
        if (ctx.onAddOnDay) ctx.onAddOnDay(day);
    });
    column->addWidget(add, 0, Qt::AlignLeading);
}

// Cuts the day's items to kMaxItems and hands the cell the number left out. If the cap were 4,
// nine items would give 4 shown and 5 more. A day absent from the maps yields an empty cell.
PlannerDayDrop *PlannerMonthView::_cell(const QString &day) {
    const PlannerCtx &ctx = _ctx;
    const QList<CellItem> all = cellItems(_tasks.value(day), _events.value(day));
    const int shown = int(std::min<qsizetype>(all.size(), kMaxItems));
    QList<PlannerMonthCell::Item> items;
    items.reserve(shown);
    for (int i = 0; i < shown; ++i) {
        PlannerMonthCell::Item item;
        item.done = all[i].done;
        // Copied out of the borrowed pointers, so the cell holds its own events and tasks for as
        // long as it lives.
        if (all[i].event) item.event = *all[i].event;
        if (all[i].task) item.task = *all[i].task;
        items << item;
    }
    // The selection is passed on just for a phone, where the chosen day is listed below the grid.
    auto *cell = new PlannerMonthCell(ctx, day, items, int(all.size()) - shown, ctx.isPhone() && day == _selected,
                                      _onSelect, this);
    cell->setProperty("more", cell->more());
    cell->setProperty("shown", shown);
    return cell;
}

// ---- Cell -----------------------------------------------------------------

namespace {

// Draws a user's text in its own direction at the start of its box.
void drawOwnText(QPainter &p, const QRect &box, const QString &text, const QFont &font, const QColor &colour) {
    const Qt::LayoutDirection direction = TextService::getTextDirection(text);
    // Font, pen and layout direction are all changed below; saving the painter keeps a title's
    // direction from leaking into what is drawn next.
    p.save();
    p.setFont(font);
    p.setPen(colour);
    p.setLayoutDirection(direction);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width());
    // AlignAbsolute stops Qt from swapping left and right under the right-to-left direction set
    // above. Without it a right-to-left title would end up at the left edge.
    p.drawText(box,
               int((direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter |
                   Qt::AlignAbsolute | Qt::TextSingleLine),
               shown);
    p.restore();
}

constexpr int kInset = 4;  // the cell's content margin at the sides
constexpr int kTop = 3;
constexpr int kGap = 1;

}  // namespace

// The base class gets an empty Look because paintEvent() here draws the surface itself. Label,
// colour and event times are worked out once at construction, so repainting does not format them
// again.
PlannerMonthCell::PlannerMonthCell(const PlannerCtx &ctx, const QString &day, QList<Item> shown, int more,
                                   bool selected, std::function<void(const QString &)> onSelect, QWidget *parent)
    : PlannerDayDrop(ctx, day, {}, parent),
      _ctx(ctx),
      _items(std::move(shown)),
      _more(more),
      _today(day == ctx.today),
      _selected(selected),
      _inMonth(ctx.frame.inMonth(day)),
      _label(ctx.dayLabel(day)),
      _second(ctx.secondLabel(day)),
      _onSelect(std::move(onSelect)) {
    setObjectName(QStringLiteral("plannerMonthCell-") + day);
    setCursor(Qt::PointingHandCursor);
    const TodoPalette &pal = ctx.palette;
    // Today's colour wins over the red of a red day, and other days use a slightly faded text
    // colour.
    _labelColour = _today ? pal.brand() : ctx.redDay(day) ? plannerRed(pal) : Theme::alpha(pal.text(), 0.88);
    // The rows are painted and not widgets, so their texts are collected into the accessible name
    // for a screen reader.
    QStringList spoken{_label};
    for (const Item &item : std::as_const(_items)) {
        // Kept parallel to _items, with an empty string for a task, so that one index serves both
        // lists.
        _times << (item.event ? eventTime(*item.event, ctx.language) : QString());
        spoken << (item.event ? item.event->title : item.task->title);
    }
    if (_more > 0) spoken << moreText();
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    if (ctx.goalHit(day)) _tick = new PlannerGoalTick(ctx.isPhone() ? 10 : 13, todoTexts().plannerGoalReached(), this);
    if (ctx.layout == PlannerLayout::desktop) {
        // Without tracking, moves arrive just while a button is held, and the tooltips for events
        // depend on plain hovering.
        setMouseTracking(true);
        for (int i = 0; i < _items.size(); ++i) {
            const std::optional<TodoItem> &task = _items[i].task;
            // A dot needs an open task that the focus provider reports in a state other than 0.
            if (!task || task->isCompleted || !ctx.focus || ctx.focus->taskFocusState(task->todoUgid) == 0) continue;
            auto *dot = new FocusTaskDot(ctx.focus, task->todoUgid, 7, this);
            // Keeps the dot from swallowing presses meant for the task row under it.
            dot->setAttribute(Qt::WA_TransparentForMouseEvents);
            _dots << dot;
            // Rows without a dot leave gaps, so each dot remembers its item index for placement in
            // resizeEvent().
            _dotRows << i;
        }
    }
}

PlannerMonthCell::~PlannerMonthCell() = default;

QString PlannerMonthCell::moreText() const {
    return _more > 0 ? todoTexts().plannerMore(_ctx.number(_more)) : QString();
}

// Takes a rectangle laid out from the left and flips it within the cell when the layout runs right
// to left: in a cell 100 wide, x 4 with width 30 becomes x 66. Flipping a second time undoes the
// first, so callers must know whether a rectangle is already mirrored.
QRect PlannerMonthCell::_mirrored(QRect logical) const {
    if (layoutDirection() == Qt::RightToLeft) logical.moveLeft(width() - logical.x() - logical.width());
    return logical;
}

int PlannerMonthCell::_topHeight() const {
    return _ctx.isPhone() ? 18 : 22;
}

int PlannerMonthCell::_labelWidth() const {
    // Fractional font sizes: the whole label, rounded up, with its margins.
    const QFontMetricsF fm(_ctx.palette.font(_ctx.isPhone() ? 12.5 : 13.5, QFont::Bold));
    // Of the extra 6, paintEvent() takes 2 off at each side and 2 remain as slack against eliding.
    // An advance of 17.3 gives 18 + 6 = 24. In a narrow cell the width is capped to the room
    // between the insets, and never goes below 0.
    return std::min(int(std::ceil(fm.horizontalAdvance(_label))) + 6, std::max(0, width() - 2 * kInset));
}

QRect PlannerMonthCell::labelRect() const {
    return _mirrored(QRect(kInset, kTop, _labelWidth(), _topHeight()));
}

// Rows exist on the desktop; other layouts and bad indexes give a null rectangle, which contains
// no point. _hitAt() relies on that to find no items on a phone or tablet.
QRect PlannerMonthCell::itemRect(int index) const {
    if (_ctx.layout != PlannerLayout::desktop || index < 0 || index >= _items.size()) return {};
    // The first row starts at 3 + 22 + 1 = 26. Each row before the wanted one adds its own height
    // and the gap, because events and tasks differ in height.
    int y = kTop + _topHeight() + kGap;
    for (int i = 0; i < index; ++i) y += (_items[i].event ? kEventRow : kTaskRow) + kGap;
    // A row reaches from inset to inset, so mirroring leaves it where it was. The paint methods
    // count on this when they offset from row.x() and mirror the result.
    return _mirrored(QRect(kInset, y, width() - 2 * kInset, _items[index].event ? kEventRow : kTaskRow));
}

// A square at the row's leading end, larger than the drawn circle so that it is easy to hit. It
// must match the square in _paintTask(), or clicks would miss the circle.
QRect PlannerMonthCell::circleRect(int index) const {
    if (index < 0 || index >= _items.size() || !_items[index].task) return {};
    const QRect row = itemRect(index);
    if (row.isNull()) return {};
    // QRect::right() is the last pixel inside, hence the + 1. For a row from x 4 to 95 and a
    // kTaskRow of 26 the square starts at 70 and ends at 95.
    const int x = layoutDirection() == Qt::RightToLeft ? row.right() - kTaskRow + 1 : row.x();
    return QRect(x, row.y(), kTaskRow, kTaskRow);
}

// Joins title, time and calendar name, for example "Dentist · 9:30 · Home". An empty time, an
// unknown calendar or an unnamed one is left out, and a task or bad index gives an empty string.
QString PlannerMonthCell::tooltipOf(int index) const {
    if (index < 0 || index >= _items.size() || !_items[index].event) return {};
    const CalendarEvent &e = *_items[index].event;
    QStringList parts{e.title};
    if (!_times[index].isEmpty()) parts << _times[index];
    const auto calendar = _ctx.calendars.find(e.subUgid);
    if (calendar != _ctx.calendars.end() && !calendar->name.isEmpty()) parts << calendar->name;
    return parts.join(QStringLiteral(" · "));
}

// The label's cap and the mirroring depend on the width, so the child widgets are placed again at
// each resize.
void PlannerMonthCell::resizeEvent(QResizeEvent *event) {
    PlannerDayDrop::resizeEvent(event);
    if (_tick) {
        const int size = _tick->width();
        // The tick sits 3 px after the label, centred in the top row: at 13 px high on the desktop
        // its y is 3 + (22 - 13) / 2 = 7.
        _tick->move(
            _mirrored(QRect(kInset + _labelWidth() + 3, kTop + (_topHeight() - size) / 2, size, size)).topLeft());
    }
    for (int i = 0; i < _dots.size(); ++i) {
        const QRect row = itemRect(_dotRows[i]);
        // Ends 4 px before the row's end and is 7 wide. _paintTask() keeps the same space free, so
        // the two have to change together.
        const QRect logical(width() - kInset - 4 - 7, row.y() + (row.height() - 7) / 2, 7, 7);
        _dots[i]->setGeometry(_mirrored(logical));
    }
}

void PlannerMonthCell::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TodoPalette &pal = _ctx.palette;
    // Days outside the month fade as a whole, surface and all.
    const qreal base = _inMonth ? 1.0 : 0.4;
    p.setOpacity(base);
    Surface s;
    s.radius = 10;
    // The first match wins: a hovering drag hides the marking of today, which in turn hides the
    // selection.
    if (hovering()) {
        s.fill = plannerDropTint(pal);
        s.border = pal.brand();
    } else if (_today) {
        s.fill = Theme::alpha(pal.brand(), 0.10);
        s.border = Theme::alpha(pal.brand(), 0.55);
    } else if (_selected) {
        s.fill = Theme::alpha(pal.text(), 0.08);
        s.border = Theme::alpha(pal.text(), 0.35);
    } else {
        s.fill = pal.tile();
        s.border = pal.tileBorder();
    }
    // The half pixel puts the 1 px border on whole pixels and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(s.border, 1));
    p.setBrush(s.fill);
    p.drawRoundedRect(box, s.radius, s.radius);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), s.radius, s.radius);
    // Set after the surface is drawn, so the clip does not cut the border. It keeps rows that run
    // past a short cell out of the rounded corners.
    p.setClipPath(clip);

    // Top row: the day's label at the start, the second calendar's at the end.
    const QFont labelFont = pal.font(_ctx.isPhone() ? 12.5 : 13.5, QFont::Bold);
    const QRect label = labelRect().adjusted(2, 0, -2, 0);
    p.setFont(labelFont);
    p.setPen(_labelColour);
    p.drawText(label, int(Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine),
               QFontMetrics(labelFont).elidedText(_label, Qt::ElideRight, label.width()));
    if (_second) {
        // Starts after the label, the tick if there is one, and a gap of 3 before each. With a
        // label 24 wide and a 13 px tick that is 4 + 24 + 16 + 3 = 47. If no room is left the
        // width becomes 0.
        const int from = kInset + _labelWidth() + (_tick ? 3 + _tick->width() : 0) + 3;
        const QRect second = _mirrored(QRect(from, kTop, std::max(0, width() - kInset - from), _topHeight()));
        const QFont secondFont = pal.font(9.5);
        p.setFont(secondFont);
        p.setPen(pal.faint());
        p.drawText(second, int(Qt::AlignVCenter | Qt::AlignTrailing | Qt::TextSingleLine), *_second);
    }

    const int bodyTop = kTop + _topHeight() + kGap;
    if (_ctx.layout == PlannerLayout::desktop) {
        int bottom = bodyTop;
        for (int i = 0; i < _items.size(); ++i) {
            const QRect row = itemRect(i);
            // setOpacity() replaces the previous value, so the month fade is multiplied in again.
            // A dragged row outside the month is painted at 0.4 times kDraggedOpacity.
            p.setOpacity(base * (i == _dragging ? PlannerDraggable::kDraggedOpacity : 1.0));
            if (_items[i].event)
                _paintEvent(p, row, i);
            else
                _paintTask(p, row, *_items[i].task, _items[i].done);
            // Tracks the next free line below the items; in a cell without items it stays at the
            // top of the body. The + 1 makes up for QRect::bottom() being inclusive.
            bottom = row.bottom() + 1 + kGap;
        }
        p.setOpacity(base);
        if (_more > 0) {
            const QFont font = pal.font(10.5);
            const QRect line =
                _mirrored(QRect(kInset + 2, bottom, width() - 2 * kInset - 4, QFontMetrics(font).height()));
            p.setFont(font);
            p.setPen(pal.faint());
            p.drawText(line, int(Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine), moreText());
        }
        return;
    }
    // Tablet and phone: one bar per shown item.
    const QColor noLabel = Theme::alpha(pal.text(), 0.55);
    p.setPen(Qt::NoPen);
    qreal y = bodyTop + 1;
    for (const Item &item : std::as_const(_items)) {
        // Stops at the first bar that would cross the bottom margin. In a phone cell 54 high the
        // bars start at 23, 29, 35, 41 and 47; the next, at 53, no longer fits, so at most five
        // are drawn.
        if (y + 3 > height() - kTop) break;
        QColor colour;
        qreal opacity = 1;
        if (item.event) {
            colour = _ctx.calendarColor(item.event->subUgid);
            opacity = 0.6;
        } else {
            colour = _ctx.labelColor(*item.task).value_or(noLabel);
            opacity = item.done ? 0.35 : 1.0;
        }
        // The opacity scales the alpha the colour already has, so a translucent label colour stays
        // translucent.
        p.setBrush(Theme::alpha(colour, colour.alphaF() * opacity));
        p.drawRoundedRect(QRectF(kInset + 2, y, width() - 2 * kInset - 4, 3), 2, 2);
        y += 6;
    }
}

void PlannerMonthCell::_paintTask(QPainter &p, const QRect &row, const TodoItem &task, bool done) const {
    const TodoPalette &pal = _ctx.palette;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The completion circle, 14 across, in a 26 square at the start.
    const QRect hit(rtl ? row.right() - kTaskRow + 1 : row.x(), row.y(), kTaskRow, kTaskRow);
    const QRectF circle(QPointF(hit.center()) + QPointF(0.5, 0.5) - QPointF(7, 7), QSizeF(14, 14));
    if (done) {
        p.setPen(Qt::NoPen);
        p.setBrush(TodoPalette::done());
        p.drawEllipse(circle);
        const qreal icon = 14 * 0.7;
        paintTodoIcon(p, TodoIcon::check, QRectF(circle.center() - QPointF(icon / 2, icon / 2), QSizeF(icon, icon)),
                      Theme::paperOrDark(false).onPrimary);
    } else {
        p.setPen(QPen(_ctx.labelColor(task).value_or(pal.faint()), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    // Markers at the end: the repeat glyph and room for a focus dot.
    int end = row.width() - 4;
    const bool dotted = !task.isCompleted && _ctx.focus && _ctx.focus->taskFocusState(task.todoUgid) != 0;
    if (dotted) end -= 7 + 2;
    if (task.seriesUgid) {
        const QRect glyph = _mirrored(QRect(row.x() + end - 11, row.y() + (row.height() - 11) / 2, 11, 11));
        paintTodoIcon(p, TodoIcon::repeat, glyph, pal.faint());
        end -= 11 + 2;
    }
    QFont font = pal.font(12.5);
    font.setStrikeOut(task.isCompleted);
    const int from = kTaskRow + 2;
    // A narrow row can leave no space between circle and markers; the width then stops at 0
    // instead of going negative.
    const QRect title = _mirrored(QRect(row.x() + from, row.y(), std::max(0, end - from), row.height()));
    drawOwnText(p, title, task.title, font, task.isCompleted ? pal.dim() : pal.text());
}

void PlannerMonthCell::_paintEvent(QPainter &p, const QRect &row, int index) const {
    const TodoPalette &pal = _ctx.palette;
    const CalendarEvent &e = *_items[index].event;
    const int cy = row.y() + row.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(_ctx.calendarColor(e.subUgid));
    p.drawRoundedRect(QRectF(_mirrored(QRect(row.x() + 2, cy - 4, 8, 8))), 2, 2);
    // The 8 px square has 2 before it and 6 after it, so the text starts at 16. A time 30 wide
    // moves the title on to 52; without a time the title starts at 16.
    int x = 2 + 8 + 6;
    const QString &time = _times[index];
    if (!time.isEmpty()) {
        const QFont font = pal.font(11);
        const int w = QFontMetrics(font).horizontalAdvance(time);
        p.setFont(font);
        p.setPen(pal.faint());
        p.drawText(_mirrored(QRect(row.x() + x, row.y(), w + 1, row.height())),
                   int(Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute | Qt::TextSingleLine), time);
        x += w + 6;
    }
    drawOwnText(p, _mirrored(QRect(row.x() + x, row.y(), std::max(0, row.width() - x - 2), row.height())), e.title,
                pal.font(11.5), pal.dim());
}

// The label is tested first, then the rows. An event counts as the cell itself but keeps its
// index, so a tap on it acts like a tap on the background while the hover code can still tell
// which event it is.
PlannerMonthCell::Hit PlannerMonthCell::_hitAt(const QPoint &pos) const {
    if (!rect().contains(pos)) return {};
    if (labelRect().contains(pos)) return {Part::label, -1};
    for (int i = 0; i < _items.size(); ++i) {
        if (!itemRect(i).contains(pos)) continue;
        if (_items[i].event) return {Part::cell, i};
        return {circleRect(i).contains(pos) ? Part::circle : Part::item, i};
    }
    return {Part::cell, -1};
}

void PlannerMonthCell::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return PlannerDayDrop::mousePressEvent(event);
    event->accept();
    _press = _hitAt(event->position().toPoint());
    _dragged = false;
    // Just a task's row can start a drag; a press on the circle, the label or the background waits
    // for the release.
    if (_press.part != Part::item) return;
    // The drag source of this press: a mouse past the slop or a held touch.
    _dropSource();
    _drag = new PointerAdaptiveDraggable(this, _ctx.clock ? *_ctx.clock : Clock::system());
    const int index = _press.index;
    // The index is captured by value because _runDrag() clears _press while the drag is running.
    _drag->runDrag = [this, index](QPoint) { return _runDrag(index); };
    // The press has already been delivered to this cell, so the new source is told of it by hand.
    _drag->pointerDown(pointerKindOf(event), event->position());
}

void PlannerMonthCell::mouseMoveEvent(QMouseEvent *event) {
    if (event->buttons() != Qt::NoButton) return event->accept();
    // Events explain themselves after a moment under the pointer.
    const Hit hit = _hitAt(event->position().toPoint());
    const int over = hit.index >= 0 && _items[hit.index].event ? hit.index : -1;
    // Moving about within one event must not restart the timer, or the tooltip would come up only
    // once the pointer stood still.
    if (over == _tipFor) return;
    _tipFor = over;
    QToolTip::hideText();
    if (over < 0) {
        if (_tipTimer) _tipTimer->stop();
        return;
    }
    if (!_tipTimer) {
        _tipTimer = new QTimer(this);
        _tipTimer->setSingleShot(true);
        _tipTimer->setInterval(PlannerEventTile::kTooltipMs);
        connect(_tipTimer, &QTimer::timeout, this, [this] {
            // _tipFor is read when the timer fires, not when it was started, so the tooltip
            // belongs to the event now under the pointer.
            if (_tipFor < 0) return;
            const QRect row = itemRect(_tipFor);
            QToolTip::showText(mapToGlobal(row.bottomLeft()), plannerPlainTip(tooltipOf(_tipFor)), this);
        });
    }
    _tipTimer->start();
}

void PlannerMonthCell::leaveEvent(QEvent *event) {
    PlannerDayDrop::leaveEvent(event);
    // Forgetting the event lets the delay start afresh when the pointer comes back to the same
    // row.
    _tipFor = -1;
    if (_tipTimer) _tipTimer->stop();
    QToolTip::hideText();
}

bool PlannerMonthCell::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) return true;  // shown by our own delay
    return PlannerDayDrop::event(event);
}

void PlannerMonthCell::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return PlannerDayDrop::mouseReleaseEvent(event);
    event->accept();
    const Hit press = _press;
    // Taken and cleared before anything is called, so one press leads to one tap at most.
    _press = {};
    _dropSource();
    if (_dragged) return;
    const Hit release = _hitAt(event->position().toPoint());
    // Pressing one thing and letting go over another does nothing, which lets the user back out of
    // a click by moving away.
    if (press.part == Part::none || release.part != press.part || release.index != press.index) return;
    _tap(press);
}

// Labels and free space depend on the layout. A phone selects the day for both; a tablet opens it
// for both; the desktop opens it from the label and adds a task from the free space.
void PlannerMonthCell::_tap(const Hit &hit) {
    const PlannerCtx &ctx = _ctx;
    const QString d = day();
    switch (hit.part) {
        case Part::label:
            if (ctx.isPhone()) {
                if (_onSelect) _onSelect(d);
            } else if (ctx.onOpenDay) {
                ctx.onOpenDay(d);
            }
            return;
        case Part::circle:
            Haptics::lightImpact();
            // The circle and item parts are returned by _hitAt() for rows that hold a task, so the
            // task can be dereferenced here and in the next case.
            if (ctx.onToggle) ctx.onToggle(*_items[hit.index].task);
            return;
        case Part::item:
            if (ctx.onOpen) ctx.onOpen(*_items[hit.index].task);
            return;
        case Part::cell:
            if (ctx.layout == PlannerLayout::desktop) {
                if (ctx.onAddOnDay) ctx.onAddOnDay(d);
            } else if (ctx.layout == PlannerLayout::tablet) {
                if (ctx.onOpenDay) ctx.onOpenDay(d);
            } else if (_onSelect) {
                _onSelect(d);
            }
            return;
        case Part::none:
            return;
    }
}

// Called by the drag source, and returns after the nested event loop of the session has ended. An
// index without a task starts nothing.
bool PlannerMonthCell::_runDrag(int index) {
    if (index < 0 || index >= _items.size() || !_items[index].task) return false;
    _dragged = true;
    _press = {};
    // Read by paintEvent(), which fades this row until the drag ends.
    _dragging = index;
    update();
    QPointer<PlannerMonthCell> self(this);
    bool dropped = false;
    {
        // The cell outlives the session: a rebuild during the drag postpones
        // its deletion until the drag has unwound.
        PlannerDragSession session(_ctx, *_items[index].task, window(),
                                   PlannerDraggable::anchorFor(lastDragPointerKind()), this);
        dropped = session.exec();
    }
    // Members may be touched below this line only if the cell still exists; the result is a local
    // and can be returned either way.
    if (!self) return dropped;
    _dragging = -1;
    // The drag ate the release; the next press makes its own source.
    _dropSource();
    update();
    return dropped;
}

// Does nothing without a source, so press, release and the end of a drag can all call it.
void PlannerMonthCell::_dropSource() {
    if (!_drag) return;
    // It still watches this cell until it goes: it starts nothing more.
    _drag->mayStart = [] { return false; };
    _drag->pointerUp();
    // _runDrag() is called from inside this object's own callback, so deleting it at once would
    // destroy it while its code is still on the stack.
    _drag->deleteLater();
    _drag = nullptr;
}

}  // namespace quillory
