/*
 * Lays out a month as a grid of day cells that accept dropped tasks, under a row of weekday names.
 * The frame in the context decides which days appear and in what order, and the layout decides
 * both what a cell shows and what a tap does. Desktop cells hold real event and task tiles, while
 * tablet and phone cells draw thin coloured bars. On a phone the selected day is spelled out below
 * the grid with its title, its tiles and an add button. The constructor builds everything once,
 * and callbacks carry their own copy of the context.
 */
#include "features/productivity/planner/ui/planner_views_month.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "config/look.h"
#include "features/productivity/planner/planner_calendar.h"
#include "features/productivity/planner/ui/planner_views.h"
#include "features/productivity/planner/ui/planner_views_day.h"
#include "features/productivity/todo/ui/todo_editor_sheet.h"
#include "l10n/app_localizations.h"

namespace quillory {

namespace {

// Borrows one entry for a cell: exactly one of the two pointers is set, and neither may be used
// once the list data it points into is gone.
struct CellItem {
    bool done = false;
    const CalendarEvent *event = nullptr;
    const TodoItem *task = nullptr;
};

// The order sets what survives the cell's item limit: events come first, then leftovers and open
// tasks, and done tasks are the first to be cut.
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

// The bars of a tablet or phone cell: one per shown item.
class Bars : public QWidget {
public:
    Bars(QList<std::pair<QColor, qreal>> bars, QWidget *parent) : QWidget(parent), _bars(std::move(bars)) {
        // Lets clicks fall through to the tap area underneath, which otherwise would not react
        // where the bars lie.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("plannerMonthBars"));
        setMinimumHeight(3);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // Counts the bars handed in, which can be more than the height lets paintEvent draw.
    int count() const { return int(_bars.size()); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        qreal y = 0;
        for (const auto &[colour, opacity] : _bars) {
            // Bars are 3 pixels high and start every 6, and one that would be cut off is not
            // drawn. A height of 20 fits those at 0, 6 and 12; the next would end at 21.
            if (y + 3 > height()) break;
            // Multiplies the opacity into the colour's own alpha, so a translucent label colour
            // stays translucent.
            p.setBrush(Theme::alpha(colour, colour.alphaF() * opacity));
            p.drawRoundedRect(QRectF(2, y, width() - 4, 3), 2, 2);
            y += 6;
        }
    }

private:
    QList<std::pair<QColor, qreal>> _bars;
};

}  // namespace

// Scaling only enlarges: a phone cell at 1.5 becomes 81 pixels, but at 0.8 it stays at 54.
qreal PlannerMonthView::cellHeight(PlannerLayout layout, qreal scale) {
    const qreal base = layout == PlannerLayout::phone ? 54 : layout == PlannerLayout::tablet ? 78 : 124;
    return scale > 1 ? base * scale : base;
}

PlannerMonthView::PlannerMonthView(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                                   const QMap<QString, QList<CalendarEvent>> &events, const QString &selected,
                                   std::function<void(const QString &)> onSelect, QWidget *parent)
    : QWidget(parent), _ctx(ctx), _tasks(tasks), _events(events), _selected(selected), _onSelect(std::move(onSelect)) {
    setObjectName(QStringLiteral("plannerView-month"));
    // Without rows there is no first week to take weekday names from, so the view collapses to
    // nothing before rows.first() is reached.
    if (ctx.frame.rows.isEmpty()) {
        setFixedSize(0, 0);
        return;
    }
    const AppLocalizations &l = todoTexts();
    const TodoPalette &pal = ctx.palette;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    const QStringList &first = ctx.frame.rows.first();
    // The first row's days stand in for their columns, which holds as long as each row starts on
    // the same weekday.
    for (int c = 0; c < first.size(); ++c) {
        QLabel *name = todoPlainLabel(
            planner::weekdayName(first[c], ctx.language, ctx.isPhone() ? QStringLiteral("EEEEE") : QStringLiteral("E")),
            pal.font(11), pal.faint(), this);
        name->setAlignment(Qt::AlignHCenter);
        name->setObjectName(QStringLiteral("plannerMonthWeekday"));
        grid->addWidget(name, 0, c);
        grid->setColumnStretch(c, 1);
    }
    const int height = int(cellHeight(ctx.layout, textScale()));
    // Grid row 0 holds the weekday names, so the weeks are placed one row lower.
    for (int r = 0; r < ctx.frame.rows.size(); ++r)
        for (int c = 0; c < ctx.frame.rows[r].size(); ++c) {
            PlannerDayDrop *cell = _cell(ctx.frame.rows[r][c]);
            cell->setFixedHeight(height);
            cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);  // equal widths
            grid->addWidget(cell, r + 1, c);
        }
    column->addLayout(grid);

    // The rest is the selected day's details; on larger layouts tapping a day leads to the day
    // view or to adding a task instead.
    if (!ctx.isPhone()) return;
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
    longDay->setAttribute(Qt::WA_TransparentForMouseEvents);
    openRow->addWidget(longDay);
    column->addWidget(open, 0, Qt::AlignLeading);
    for (const CalendarEvent &e : events.value(day)) column->addWidget(new PlannerEventTile(ctx, e, true, this));
    // Events already have their tiles from the loop above, so none are passed here. That also
    // guarantees a task pointer in every item, which the dereference needs.
    for (const CellItem &item : cellItems(tasks.value(day), {}))
        column->addWidget(new PlannerTaskTile(ctx, *item.task, true, std::nullopt, false, false, this));
    auto *add =
        new TodoTextButton(TodoIcon::add, l.plannerAddFor(_weekdayLong(ctx, day)), pal.dim(), pal.font(13), this);
    add->setObjectName(QStringLiteral("add-") + day);
    // Captures a copy of the context, since the click comes long after the constructor's reference
    // argument may have ended.
    connect(add, &QAbstractButton::clicked, this, [ctx, day] {
        if (ctx.onAddOnDay) ctx.onAddOnDay(day);
    });
    column->addWidget(add, 0, Qt::AlignLeading);
}

// Nests the tap areas: the drop target holds a tap area for the whole cell, and that holds a
// smaller one for the day label, so the number can act differently from the space around it.
PlannerDayDrop *PlannerMonthView::_cell(const QString &day) {
    const PlannerCtx &ctx = _ctx;
    const TodoPalette &pal = ctx.palette;
    const bool today = day == ctx.today;
    const bool selected = ctx.isPhone() && day == _selected;
    // The surface is chosen by priority: a hovering drag beats today, and today beats the
    // selection, so a selected today keeps its brand tint.
    auto *cell = new PlannerDayDrop(
        ctx, day,
        [pal, today, selected](bool hovering) {
            PlannerDayDrop::Surface s;
            s.radius = 10;
            if (hovering) {
                s.fill = plannerDropTint(pal);
                s.border = pal.brand();
            } else if (today) {
                s.fill = Theme::alpha(pal.brand(), 0.10);
                s.border = Theme::alpha(pal.brand(), 0.55);
            } else if (selected) {
                s.fill = Theme::alpha(pal.text(), 0.08);
                s.border = Theme::alpha(pal.text(), 0.35);
            } else {
                s.fill = pal.tile();
                s.border = pal.tileBorder();
            }
            return s;
        },
        this);
    cell->setObjectName(QStringLiteral("plannerMonthCell-") + day);
    // Days that only fill up the first and last weeks are dimmed but still take taps and drops.
    if (!ctx.frame.inMonth(day)) cell->setOpacity(0.4);
    auto onSelect = _onSelect;
    // Tapping the cell's free space adds a task on desktop, opens the day on tablet and selects it
    // on phone.
    std::function<void()> tapCell;
    if (ctx.layout == PlannerLayout::desktop)
        tapCell = [ctx, day] {
            if (ctx.onAddOnDay) ctx.onAddOnDay(day);
        };
    else if (ctx.layout == PlannerLayout::tablet)
        tapCell = [ctx, day] {
            if (ctx.onOpenDay) ctx.onOpenDay(day);
        };
    else
        tapCell = [onSelect, day] {
            if (onSelect) onSelect(day);
        };
    auto *fill = new QVBoxLayout(cell);
    fill->setContentsMargins(0, 0, 0, 0);
    auto *tap = new PlannerTapArea(tapCell, cell);
    tap->setObjectName(QStringLiteral("plannerMonthCellTap"));
    fill->addWidget(tap);
    auto *column = new QVBoxLayout(tap);
    column->setContentsMargins(4, 3, 4, 3);
    column->setSpacing(1);
    auto *top = new QHBoxLayout;
    top->setSpacing(3);
    // Today's colour wins over the red of a red day, so a holiday that is today shows in the brand
    // colour.
    const QColor labelColour = today ? pal.brand() : ctx.redDay(day) ? plannerRed(pal) : Theme::alpha(pal.text(), 0.88);
    // The label opens the day on desktop and tablet. On a phone it selects, just like the cell,
    // because opening is left to the title below the grid.
    std::function<void()> tapLabel;
    if (ctx.isPhone())
        tapLabel = [onSelect, day] {
            if (onSelect) onSelect(day);
        };
    else
        tapLabel = [ctx, day] {
            if (ctx.onOpenDay) ctx.onOpenDay(day);
        };
    auto *label = new PlannerTapArea(tapLabel, tap);
    label->setObjectName(QStringLiteral("plannerMonthDayLabel"));
    label->setAccessibleName(ctx.dayLabel(day));
    auto *labelBox = new QHBoxLayout(label);
    labelBox->setContentsMargins(2, 0, 2, 0);
    QLabel *number =
        todoPlainLabel(ctx.dayLabel(day), pal.font(ctx.isPhone() ? 12.5 : 13.5, QFont::Bold), labelColour, label);
    // The text would otherwise sit on top of the label's tap area and receive the press itself.
    number->setAttribute(Qt::WA_TransparentForMouseEvents);
    labelBox->addWidget(number);
    label->setFixedHeight(ctx.isPhone() ? 18 : 22);
    top->addWidget(label);
    if (ctx.goalHit(day))
        top->addWidget(new PlannerGoalTick(ctx.isPhone() ? 10 : 13, todoTexts().plannerGoalReached(), tap));
    top->addStretch(1);
    if (const auto second = ctx.secondLabel(day)) {
        QLabel *s = todoPlainLabel(*second, pal.font(9.5), pal.faint(), tap);
        s->setAttribute(Qt::WA_TransparentForMouseEvents);
        top->addWidget(s);
    }
    column->addLayout(top);
    column->setAlignment(top, Qt::AlignTop);
    const QList<CellItem> items = cellItems(_tasks.value(day), _events.value(day));
    // At most kMaxItems entries are shown and the remainder is counted: two entries over the limit
    // give more = 2, and a day within it gives 0.
    const int shown = int(std::min<qsizetype>(items.size(), kMaxItems));
    const int more = int(items.size()) - shown;
    // Exposes both counts on the cell in every layout, although only the desktop cell writes the
    // remainder out as text.
    cell->setProperty("more", more);
    cell->setProperty("shown", shown);
    if (ctx.layout == PlannerLayout::desktop) {
        for (int i = 0; i < shown; ++i) {
            const CellItem &item = items[i];
            if (item.event) {
                column->addWidget(new PlannerEventTile(ctx, *item.event, false, tap));
            } else {
                auto *tile = new PlannerTaskTile(ctx, *item.task, false, std::nullopt, false, false, tap);
                tile->setFixedHeight(26);
                column->addWidget(tile);
            }
        }
        if (more > 0) {
            QLabel *moreText =
                todoPlainLabel(todoTexts().plannerMore(ctx.number(more)), pal.font(10.5), pal.faint(), tap);
            moreText->setObjectName(QStringLiteral("plannerMore"));
            moreText->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(moreText);
        }
        column->addStretch(1);
    } else {
        QList<std::pair<QColor, qreal>> bars;
        // Stands in for tasks without a label colour, so they still get a visible bar.
        const QColor noLabel = Theme::alpha(pal.text(), 0.55);
        for (int i = 0; i < shown; ++i) {
            const CellItem &item = items[i];
            if (item.event)
                bars.append({ctx.calendarColor(item.event->subUgid), 0.6});
            else
                bars.append({ctx.labelColor(*item.task).value_or(noLabel), item.done ? 0.35 : 1.0});
        }
        // The stretch gives the bars all the height left under the label row, and that height
        // decides how many of them fit.
        column->addWidget(new Bars(bars, tap), 1);
    }
    return cell;
}

}  // namespace quillory
