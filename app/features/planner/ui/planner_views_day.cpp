/*
 * Builds the planner's page for one day: a strip of the week, a section of overdue tasks, and a
 * panel with the day's events and tasks. PlannerDayView stacks these parts and hands each the same
 * PlannerCtx, which carries the palette, the dates and the callbacks that taps lead to. The
 * widgets are filled once, in their constructors, and offer no way to refresh, so changed data
 * calls for a new view. Click handlers keep their own copies of the context and task, and test a
 * callback before calling it, so a handler may be left unset.
 */
#include "features/planner/ui/planner_views_day.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "config/look.h"
#include "features/common/day_keys.h"
#include "features/focus/ui/focus_style.h"
#include "features/planner/ui/planner_views.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "l10n/texts/todo_texts.h"
#include "ui/haptics.h"

namespace quillory {

QString _weekdayLong(const PlannerCtx &ctx, const QString &day) {
    return days::weekdayName(day, ctx.language, QStringLiteral("EEEE"));
}

// Tries the maker first and falls back to a button when there is no maker or it returns null. The
// fallback uses neither `autofocus` nor `onClose`; by then `onClose` may already have been moved
// into the maker, so it must not be called after that point.
QWidget *plannerQuickAddFor(const PlannerCtx &ctx, const PlannerQuickAddMaker &quickAdd, const QString &day,
                            const QString &hint, bool autofocus, bool compact, std::function<void()> onClose,
                            QWidget *parent) {
    QWidget *field = nullptr;
    if (quickAdd) field = quickAdd(day, hint, autofocus, compact, std::move(onClose), parent);
    if (!field) {
        auto *button =
            new TodoTextButton(TodoIcon::add, hint, ctx.palette.faint(), ctx.palette.font(compact ? 11.5 : 13), parent);
        // The button is the context object, so the connection ends with it; the copied `ctx` and
        // `day` keep the handler valid after this function returns.
        QObject::connect(button, &QAbstractButton::clicked, button, [ctx, day] {
            if (ctx.onAddOnDay) ctx.onAddOnDay(day);
        });
        field = button;
    }
    // Field and button get the same name, so a lookup by day finds whichever was made.
    field->setObjectName(QStringLiteral("add-") + day);
    return field;
}

// ---- Week strip -----------------------------------------------------------

QString PlannerWeekStrip::countText(const PlannerCtx &ctx, const QString &day, const PlannerDay &content) {
    // Leftovers belong to earlier days but count towards today's work, so they are added for today
    // alone. With 2 open, 1 done and 3 leftovers, today reads 1/6, while another day with the same
    // content reads 1/3.
    const int overdue = day == ctx.today ? int(content.leftovers.size()) : 0;
    const int done = int(content.done.size());
    // Skipped tasks are left out of both numbers, so a day holding nothing but skipped tasks has a
    // total of 0 and gets no count.
    const int total = int(content.open.size()) + done + overdue;
    if (total == 0) return {};
    return ctx.number(done) + QLatin1Char('/') + ctx.number(total);
}

// Makes one cell per day, nested as drop target, tap area, labels: the outer layer takes a dragged
// task, the middle one a tap.
PlannerWeekStrip::PlannerWeekStrip(const PlannerCtx &ctx, const QString &shownDay,
                                   const QMap<QString, PlannerDay> &tasks, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("plannerWeekStrip"));
    const TodoPalette &pal = ctx.palette;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The days come from the context's frame and not from `shownDay`; if that day is not in the
    // frame, no cell is highlighted.
    for (const QString &day : ctx.frame.week) {
        const bool shown = day == shownDay;
        auto *cell = new PlannerDayDrop(
            ctx, day,
            [pal, shown](bool hovering) {
                PlannerDayDrop::Surface s;
                s.radius = 12;
                if (hovering) {
                    s.fill = plannerDropTint(pal);
                    s.border = pal.brand();
                } else if (shown) {
                    s.fill = Theme::alpha(pal.brand(), pal.papercraft ? 0.14 : 0.18);
                    s.border = Theme::alpha(pal.brand(), 0.6);
                } else {
                    s.fill = pal.tile();
                    s.border = pal.tileBorder();
                }
                return s;
            },
            this);
        cell->setObjectName(QStringLiteral("plannerStrip-") + day);
        auto *fill = new QVBoxLayout(cell);
        fill->setContentsMargins(0, 0, 0, 0);
        // The tap covers the cell; the labels on it are only drawn.
        auto *tap = new PlannerTapArea(
            [ctx, day] {
                if (ctx.onOpenDay) ctx.onOpenDay(day);
            },
            cell);
        tap->setObjectName(QStringLiteral("plannerStripTap"));
        // The visible text sits in child labels and the button has no text of its own, so a screen
        // reader needs this name.
        tap->setAccessibleName(_weekdayLong(ctx, day) + QLatin1Char(' ') + ctx.dayLabel(day));
        fill->addWidget(tap);
        auto *column = new QVBoxLayout(tap);
        column->setContentsMargins(2, 6, 2, 6);
        column->setSpacing(1);
        // Only the weekday name turns red; the day number below keeps its own colour, which
        // depends on whether the day is today.
        const QColor weekdayColour = ctx.redDay(day) ? plannerRed(pal) : pal.faint();
        // A phone gets the narrow weekday form (EEEEE), since the cells share the width; wider
        // layouts get the abbreviated one (E).
        QLabel *weekday = todoPlainLabel(
            days::weekdayName(day, ctx.language, ctx.isPhone() ? QStringLiteral("EEEEE") : QStringLiteral("E")),
            pal.font(10.5), weekdayColour, tap);
        weekday->setAlignment(Qt::AlignHCenter);
        column->addWidget(weekday);
        QLabel *label = todoPlainLabel(ctx.dayLabel(day), pal.font(15, QFont::Bold),
                                       day == ctx.today ? pal.brand() : pal.text(), tap);
        label->setAlignment(Qt::AlignHCenter);
        column->addWidget(label);
        // A day missing from `tasks` yields a default PlannerDay and so an empty count.
        QLabel *count = todoPlainLabel(countText(ctx, day, tasks.value(day)), pal.font(10), pal.faint(), tap);
        count->setObjectName(QStringLiteral("plannerStripCount"));
        count->setAlignment(Qt::AlignHCenter);
        // The fixed height keeps the line's space when the count is empty, so day numbers stay
        // level across the strip.
        count->setFixedHeight(13);
        column->addWidget(count);
        if (ctx.goalHit(day)) {
            // At 3 from the top and the end; placed by the cell's layout edge.
            auto *tick = new PlannerGoalTick(12, todoTexts().plannerGoalReached(), tap);
            // The stretch pushes the tick to the trailing end, which is the left side in a
            // right-to-left layout.
            auto *corner = new QHBoxLayout;
            corner->setContentsMargins(0, 0, 0, 0);
            corner->addStretch(1);
            corner->addWidget(tick);
            column->insertLayout(0, corner);
            column->setContentsMargins(2, 3, 3, 6);
        }
        // Past days are faded, except the shown one, which keeps its full highlight.
        if (ctx.isPast(day) && !shown) cell->setOpacity(0.6);
        // Without this the labels could take the mouse events in place of the tap area beneath
        // them.
        for (QLabel *l : {weekday, label, count}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Equal stretch shares the spare width evenly between the days.
        row->addWidget(cell, 1);
    }
}

// ---- Leftovers ------------------------------------------------------------

void PlannerLeftovers::_anotherDay(const PlannerCtx &ctx, const PlannerPickDay &pickDay, const TodoItem &task) {
    // The picker may answer long after this returns, so the inner callback copies the context and
    // task. If it is dismissed, the callback never runs and the task stays where it is.
    if (!pickDay) return;
    pickDay(task, [ctx, task](const QString &day) {
        if (ctx.onMove) ctx.onMove(task, day);
    });
}

namespace {

// A square icon button for one action on a leftover. It relies on the inherited `clicked` signal
// and declares none of its own, so it needs no Q_OBJECT.
class SquareAction : public QAbstractButton {
public:
    SquareAction(const TodoPalette &palette, TodoIcon icon, QColor color, const QString &tip,
                 std::function<void()> action, QWidget *parent)
        : QAbstractButton(parent), _palette(palette), _icon(icon), _color(std::move(color)) {
        setFixedSize(36, 36);
        setToolTip(tip);
        setAccessibleName(tip);
        setCursor(Qt::PointingHandCursor);
        // The haptic click comes before the action and is given even when the action is empty.
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
            Haptics::selectionClick();
            if (action) action();
        });
    }
    TodoIcon icon() const { return _icon; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? _palette.tileBorder() : _palette.field());
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        // The 18-wide icon is centred in the 36-wide button: 9 + 18 + 9. A disabled button shows
        // it fainter.
        paintTodoIcon(p, _icon, QRectF(9, 9, 18, 18), isEnabled() ? _color : Theme::alpha(_color, 0.4));
    }

private:
    TodoPalette _palette;
    TodoIcon _icon;
    QColor _color;
};

// A 14 ring that only marks.
class RingMark : public QWidget {
public:
    RingMark(QColor color, QWidget *parent) : QWidget(parent), _color(std::move(color)) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_color, 2));
        // The 2-wide pen is centred on the outline, so a circle from 1 to 13 paints from 0 to 14
        // and fills the widget without being cut off.
        p.drawEllipse(QRectF(1, 1, 12, 12));
    }

private:
    QColor _color;
};

}  // namespace

// Each row runs from ring and title to the focus dot, the origin day and three actions: done,
// another day, won't do. Rows are not removed here after an action; they reflect the list given at
// construction.
PlannerLeftovers::PlannerLeftovers(const PlannerCtx &ctx, const QList<TodoItem> &leftovers, PlannerPickDay pickDay,
                                   QWidget *parent)
    : QWidget(parent), _palette(ctx.palette) {
    setObjectName(QStringLiteral("plannerLeftovers"));
    const TodoTexts &l = todoTexts();
    const TodoPalette &pal = ctx.palette;
    const QColor accent = plannerAmber(pal);
    const QColor marker = Theme::alpha(pal.text(), 0.35);
    const QColor iconDim = Theme::alpha(pal.text(), 0.55);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto *header = new QHBoxLayout;
    QLabel *title =
        todoPlainLabel(l.plannerLeftOver(ctx.number(leftovers.size())), pal.font(13, QFont::Bold), accent, this);
    title->setObjectName(QStringLiteral("plannerLeftOverTitle"));
    header->addWidget(title, 1);
    auto *all = new TodoTextButton(std::nullopt, l.plannerMoveAllToday(), accent, pal.font(12, QFont::Bold), this);
    all->setObjectName(QStringLiteral("plannerMoveAllToday"));
    // Sends the list as it was when the section was built, in a single call instead of one move
    // per task.
    connect(all, &QAbstractButton::clicked, this, [ctx, leftovers] {
        if (ctx.onMoveMany) ctx.onMoveMany(leftovers, ctx.today);
    });
    header->addWidget(all);
    column->addLayout(header);
    for (const TodoItem &task : leftovers) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        // A task without a label colour gets the neutral marker colour.
        row->addWidget(new RingMark(ctx.labelColor(task).value_or(marker), this));
        auto *open = new PlannerTapArea(
            [ctx, task] {
                if (ctx.onOpen) ctx.onOpen(task);
            },
            this);
        open->setObjectName(task.todoUgid);
        auto *openBox = new QHBoxLayout(open);
        openBox->setContentsMargins(0, 0, 0, 0);
        QLabel *name = todoPlainLabel(task.title, pal.font(14), pal.text(), open);
        // Ignoring the label's width hint lets the title take just the space left over, so a long
        // title cannot widen the row or push the actions out.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        openBox->addWidget(name);
        open->setAccessibleName(task.title);
        row->addWidget(open, 1);
        row->addWidget(new FocusTaskDot(ctx.focus, task.todoUgid, 9, this));
        const QString due = task.dueDate.value_or(QString());
        // The origin is shown only when the due date has a short name in the context, and is
        // dropped on phones to leave the title more room.
        if (ctx.shortDays.contains(due) && !ctx.isPhone()) {
            QLabel *from = todoPlainLabel(l.plannerFrom(ctx.shortDays.value(due)), pal.font(11), marker, this);
            from->setObjectName(QStringLiteral("plannerFromText"));
            row->addWidget(from);
        }
        row->addWidget(new SquareAction(
            pal, TodoIcon::check, TodoPalette::done(), l.plannerMarkDone(),
            [ctx, task] {
                if (ctx.onToggle) ctx.onToggle(task);
            },
            this));
        auto *another = new SquareAction(
            pal, TodoIcon::calendar, iconDim, l.plannerAnotherDay(),
            [ctx, pickDay, task] { _anotherDay(ctx, pickDay, task); }, this);
        another->setObjectName(QStringLiteral("plannerAnotherDay"));
        // Without a picker the button stays in place but disabled, so the rows keep the same
        // shape.
        another->setEnabled(bool(pickDay));
        row->addWidget(another);
        row->addWidget(new SquareAction(
            pal, TodoIcon::cross, marker, l.plannerWontDo(),
            [ctx, task] {
                if (ctx.onSkip) ctx.onSkip(task);
            },
            this));
        column->addLayout(row);
    }
}

void PlannerLeftovers::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = plannerAmber(_palette);
    p.setPen(QPen(Theme::alpha(accent, 0.35), 1));
    p.setBrush(Theme::alpha(accent, 0.07));
    // The half-pixel inset puts the centre of the 1-wide pen inside the edge pixels, so the border
    // is neither clipped nor blurred over two rows at normal scale.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// ---- Day view -------------------------------------------------------------

namespace {

// The rounded card behind the day's events; it only paints, and the tiles in its layout do the
// rest.
class EventBox : public QWidget {
public:
    EventBox(const TodoPalette &palette, QWidget *parent) : QWidget(parent), _palette(palette) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_palette.tileBorder(), 1));
        p.setBrush(_palette.tile());
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    TodoPalette _palette;
};

}  // namespace

// Stacks strip, leftovers, panel and focus line from top to bottom. The strip's count takes
// leftovers from `tasks`, the section takes them from `leftovers`, so the caller must fill both
// from the same data for the numbers to agree.
PlannerDayView::PlannerDayView(const PlannerCtx &ctx, const QString &day, const QMap<QString, PlannerDay> &tasks,
                               const QMap<QString, QList<CalendarEvent>> &events, const QList<TodoItem> &leftovers,
                               qint64 focusSeconds, PlannerQuickAddMaker quickAdd, PlannerPickDay pickDay,
                               QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("plannerView-day"));
    const TodoTexts &l = todoTexts();
    const TodoPalette &pal = ctx.palette;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new PlannerWeekStrip(ctx, day, tasks, this));
    const bool today = day == ctx.today;
    // Leftovers are offered on today's page alone; for other days the argument is ignored.
    const bool showLeftovers = today && !leftovers.isEmpty();
    if (showLeftovers) column->addWidget(new PlannerLeftovers(ctx, leftovers, pickDay, this));

    // The panel is a drop target for the shown day, next to the strip's cells for the whole week.
    // At rest its fill and border keep their transparent defaults, so it becomes visible only
    // while hovered.
    auto *panel = new PlannerDayDrop(
        ctx, day,
        [pal](bool hovering) {
            PlannerDayDrop::Surface s;
            s.radius = 16;
            s.borderWidth = 2;
            if (hovering) {
                s.fill = plannerDropTint(pal);
                s.border = Theme::alpha(pal.brand(), 0.6);
            }
            return s;
        },
        this);
    panel->setObjectName(QStringLiteral("plannerDayPanel"));
    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(8, 8, 8, 8);
    inner->setSpacing(6);
    // The field takes the panel's width, so its hint has room; the stand-in
    // button without a field keeps its own size at the start.
    QWidget *add =
        plannerQuickAddFor(ctx, quickAdd, day, l.plannerAddFor(_weekdayLong(ctx, day)), false, false, {}, panel);
    inner->addWidget(add, 0, qobject_cast<TodoTextButton *>(add) ? Qt::AlignLeading : Qt::Alignment());
    // A local copy, which also keeps the list pointers used further down valid for the whole
    // constructor.
    const PlannerDay content = tasks.value(day);
    const QList<CalendarEvent> dayEvents = events.value(day);
    if (!dayEvents.isEmpty()) {
        auto *box = new EventBox(pal, panel);
        box->setObjectName(QStringLiteral("plannerDayEvents"));
        auto *list = new QVBoxLayout(box);
        list->setContentsMargins(4, 4, 4, 4);
        list->setSpacing(0);
        for (const CalendarEvent &event : dayEvents) list->addWidget(new PlannerEventTile(ctx, event, true, box));
        inner->addWidget(box);
    }
    for (const TodoItem &task : content.open)
        inner->addWidget(new PlannerTaskTile(ctx, task, true, std::nullopt, true, true, panel));
    // Leftovers count as content: a today with nothing else on it shows their section and no
    // empty-day text. Focus time does not count, so that text and the focus line can appear
    // together.
    const bool empty = content.open.isEmpty() && content.done.isEmpty() && content.skipped.isEmpty() &&
                       dayEvents.isEmpty() && !showLeftovers;
    if (empty) {
        QLabel *none = todoPlainLabel(l.plannerEmptyDay(), pal.font(13), pal.faint(), panel);
        none->setObjectName(QStringLiteral("plannerEmptyDay"));
        none->setAlignment(Qt::AlignHCenter);
        inner->addWidget(none);
    }
    if (!content.done.isEmpty() || !content.skipped.isEmpty()) {
        QLabel *caption = todoPlainLabel(l.plannerDoneSection(), pal.font(12), pal.faint(), panel);
        caption->setObjectName(QStringLiteral("plannerDoneSection"));
        inner->addWidget(caption);
        // Both lists share one caption, with done tasks before skipped ones; pointers avoid
        // copying the lists.
        for (const QList<TodoItem> *list : {&content.done, &content.skipped})
            for (const TodoItem &task : *list)
                inner->addWidget(new PlannerTaskTile(ctx, task, true, std::nullopt, true, true, panel));
    }
    column->addWidget(panel);
    if (focusSeconds > 0) {
        // The duration is formatted first and its digits are localised afterwards, so the whole
        // text ends up in the language's numerals. Zero seconds gives no line at all.
        QLabel *focus =
            todoPlainLabel(l.plannerFocusOn(days::localDigits(formatFocusDuration(l, focusSeconds), ctx.language)),
                           pal.font(12), pal.faint(), this);
        focus->setObjectName(QStringLiteral("plannerFocusOn"));
        focus->setAlignment(Qt::AlignHCenter);
        column->addWidget(focus);
    }
}

}  // namespace quillory
