/*
 * Builds the week in two forms and the summary that goes with it. PlannerWeekBoard lays out a
 * PlannerWeekBox for each day in a grid of two or four columns, while PlannerWeekCards stacks the
 * days with one card open and ends with a PlannerWeekSummary. Both take a day's rows from itemsOf,
 * so the order is the same in either. Opening a day changes a small piece of state, _expanded or
 * _open, and then rebuilds the content through a queued call, because the tapped widget is among
 * those replaced. Resizing the board just moves its boxes.
 */
#include "features/planner/ui/planner_views_week.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "config/look.h"
#include "features/common/day_keys.h"
#include "features/focus/ui/focus_style.h"
#include "features/planner/ui/planner_views.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "l10n/texts/todo_texts.h"

namespace quillory {

namespace {

// A week day's box or card: tinted under a drag, marked for today.
auto weekDaySurface(const TodoPalette &pal, bool today) {
    // The closure holds its own copy of the palette and so can outlive the constructor that made
    // it.
    return [pal, today](bool hovering) {
        PlannerDayDrop::Surface s;
        s.radius = 16;
        // Hovering is tested first, so a drag over today shows the drop tint in place of today's
        // mark.
        if (hovering) {
            s.fill = plannerDropTint(pal);
            s.border = pal.brand();
        } else if (today) {
            s.fill = Theme::alpha(pal.brand(), 0.08);
            s.border = Theme::alpha(pal.brand(), 0.55);
        } else {
            s.fill = pal.tile();
            s.border = pal.tileBorder();
        }
        return s;
    };
}

}  // namespace

namespace {

// What a day lists, in order: events, then leftovers (today only), open and
// done tasks; skipped tasks never.
struct DayItem {
    // Exactly one of the two pointers is set. Both point into the lists given to itemsOf and own
    // nothing, so those lists have to outlive the item.
    const CalendarEvent *event = nullptr;
    const TodoItem *task = nullptr;
    bool overdue = false;
};

// The order also settles what a week box cuts off at its limit: done tasks come last and are the
// first to drop out.
QList<DayItem> itemsOf(const PlannerDay &content, const QList<CalendarEvent> &events) {
    QList<DayItem> out;
    // These loops must go by reference. Taking the address of a loop copy would leave each pointer
    // dangling after its turn.
    for (const CalendarEvent &e : events) out.append({&e, nullptr, false});
    for (const TodoItem &t : content.leftovers) out.append({nullptr, &t, true});
    for (const TodoItem &t : content.open) out.append({nullptr, &t, false});
    for (const TodoItem &t : content.done) out.append({nullptr, &t, false});
    return out;
}

QLabel *plainText(const QString &text, const QFont &font, const QColor &color, QWidget *parent) {
    QLabel *label = todoPlainLabel(text, font, color, parent);
    // Lets a press on the text reach the tap area or card beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

// ---- Day box --------------------------------------------------------------

PlannerWeekBox::PlannerWeekBox(const PlannerCtx &ctx, const QString &day, const PlannerDay &content,
                               const QList<CalendarEvent> &events, bool expanded, std::function<void(bool)> expand,
                               const PlannerQuickAddMaker &quickAdd, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("plannerWeekBox-") + day);
    const TodoTexts &l = todoTexts();
    const TodoPalette &pal = ctx.palette;
    const bool today = day == ctx.today;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *drop = new PlannerDayDrop(ctx, day, weekDaySurface(pal, today), this);
    drop->setMinimumHeight(160);
    if (ctx.isPast(day)) drop->setOpacity(0.75);
    outer->addWidget(drop);
    auto *column = new QVBoxLayout(drop);
    column->setContentsMargins(10, 10, 10, 8);
    column->setSpacing(2);

    // The lambda copies ctx and day, because the constructor has them by reference and the tap
    // comes long after it has returned.
    auto *header = new PlannerTapArea(
        [ctx, day] {
            if (ctx.onOpenDay) ctx.onOpenDay(day);
        },
        drop);
    header->setObjectName(QStringLiteral("plannerWeekBoxHeader"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 4);
    headerRow->setSpacing(6);
    headerRow->addWidget(
        plainText(ctx.dayLabel(day), pal.font(17, QFont::ExtraBold), today ? pal.brand() : pal.text(), header), 0,
        Qt::AlignBaseline);
    if (ctx.goalHit(day)) headerRow->addWidget(new PlannerGoalTick(14, l.plannerGoalReached(), header));
    QString weekday = _weekdayLong(ctx, day);
    if (today) weekday += QStringLiteral(" · ") + l.todoToday();
    // Today's colour wins over red, so a red day that is also today is drawn in the brand colour.
    const QColor weekdayColour = today ? pal.brand() : ctx.redDay(day) ? plannerRed(pal) : pal.dim();
    QLabel *weekdayText = plainText(weekday, pal.font(12, today ? QFont::Bold : QFont::Medium), weekdayColour, header);
    // Ignored makes the text take whatever room is left over. Its own width would otherwise set a
    // minimum for the box, and a long weekday name could widen the whole grid column.
    weekdayText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headerRow->addWidget(weekdayText, 1, Qt::AlignBaseline);
    if (const auto second = ctx.secondLabel(day))
        headerRow->addWidget(plainText(*second, pal.font(10.5), pal.faint(), header), 0, Qt::AlignBaseline);
    header->setAccessibleName(weekday);
    column->addWidget(header);

    const QList<DayItem> items = itemsOf(content, events);
    // A day with kMaxItems + 2 items shows kMaxItems and leaves _more at 2; a day at or under the
    // limit has _more at 0 and gets no button.
    _shown = int(std::min<qsizetype>(items.size(), kMaxItems));
    _more = int(items.size()) - _shown;
    for (int i = 0; i < _shown; ++i) {
        // The pointers in item lead into content and events, which live as long as this
        // constructor runs; the tiles are made within that time.
        const DayItem &item = items[i];
        if (item.event) {
            column->addWidget(new PlannerEventTile(ctx, *item.event, false, drop));
            continue;
        }
        std::optional<QString> note;
        if (item.overdue) {
            // A leftover notes the day it was due, but just when ctx.shortDays has a text for that
            // day. With no due date or an unknown one the tile goes without a note.
            const QString due = item.task->dueDate.value_or(QString());
            if (ctx.shortDays.contains(due)) note = ctx.shortDays.value(due);
        }
        column->addWidget(new PlannerTaskTile(ctx, *item.task, false, note, false, false, drop));
    }
    if (_more > 0) {
        auto *more =
            new TodoTextButton(std::nullopt, l.plannerMore(ctx.number(_more)), pal.dim(), pal.font(11.5), drop);
        more->setObjectName(QStringLiteral("plannerMore"));
        QObject::connect(more, &QAbstractButton::clicked, more, [ctx, day] {
            if (ctx.onOpenDay) ctx.onOpenDay(day);
        });
        column->addWidget(more, 0, Qt::AlignLeading);
    }
    if (expanded) {
        // The callback handed over reports expand(false), which the board answers with a rebuild
        // that brings the plain add row back.
        column->addWidget(plannerQuickAddFor(
            ctx, quickAdd, day, l.todoAddTask(), true, true,
            [expand] {
                if (expand) expand(false);
            },
            drop));
        // Holds the rows at the top when the grid makes the box taller than its content.
        column->addStretch(1);
    } else {
        // The add row takes all the height left under the items, so a tap anywhere in the empty
        // part of the box opens the field, not just one on the text at the bottom.
        auto *add = new PlannerTapArea(
            [expand] {
                if (expand) expand(true);
            },
            drop);
        add->setObjectName(QStringLiteral("plannerWeekBoxAdd"));
        add->setMinimumHeight(30);
        add->setAccessibleName(l.todoAddTask());
        add->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        auto *addRow = new QHBoxLayout(add);
        addRow->setContentsMargins(2, 0, 0, 0);
        addRow->setSpacing(4);
        const QColor faint = Theme::alpha(pal.faint(), 0.7);
        addRow->addWidget(new PlannerGlyph(TodoIcon::add, 14, faint, add), 0, Qt::AlignBottom);
        addRow->addWidget(plainText(l.todoAddTask(), pal.font(11.5), faint, add), 1, Qt::AlignBottom);
        column->addWidget(add, 1);
    }
}

// ---- Board ----------------------------------------------------------------

PlannerWeekBoard::PlannerWeekBoard(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                                   const QMap<QString, QList<CalendarEvent>> &events, PlannerQuickAddMaker quickAdd,
                                   std::shared_ptr<std::optional<QString>> expanded, QWidget *parent)
    : QWidget(parent),
      _ctx(ctx),
      _tasks(tasks),
      _events(events),
      _quickAdd(std::move(quickAdd)),
      _expanded(expanded ? std::move(expanded) : std::make_shared<std::optional<QString>>()) {
    // From here on _expanded is not null. It is the caller's pointer if one was given, so the open
    // day can outlast this board, or else a new one with no day open.
    setObjectName(QStringLiteral("plannerView-week"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // _rebuild adds to layout(), so the column has to be made first.
    _rebuild();
}

// Takes new data without making a new board. _expanded is left alone, so an open day is open again
// after the rebuild.
void PlannerWeekBoard::setContext(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                                  const QMap<QString, QList<CalendarEvent>> &events) {
    _ctx = ctx;
    _tasks = tasks;
    _events = events;
    _rebuild();
}

void PlannerWeekBoard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Four columns from kWideFrom up and two below it; the boxes are laid out again just when that
    // number changes.
    const int wanted = event->size().width() >= kWideFrom ? 4 : 2;
    if (wanted != _columns) _place(wanted);
}

void PlannerWeekBoard::_place(int columns) {
    // The same boxes move to their new cells: an open day box keeps what is
    // typed in it and the keyboard while the window is resized.
    _columns = columns;
    // A widget can hold one layout, so the old grid has to go before the new one is made on
    // _boxes. Deleting a layout does not delete its widgets: the boxes are children of _boxes and
    // stay alive.
    delete _grid;
    _grid = new QGridLayout(_boxes);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setSpacing(10);
    // Equal stretch keeps the columns equally wide, as far as the boxes' minimum widths allow.
    for (int c = 0; c < columns; ++c) _grid->setColumnStretch(c, 1);
    int i = 0;
    for (PlannerWeekBox *box : std::as_const(_dayBoxes)) {
        // Fills row by row. The day at index 5 goes to row 1, column 1 with four columns, and to
        // row 2, column 1 with two.
        _grid->addWidget(box, i / columns, i % columns);
        ++i;
    }
}

// Makes new boxes for all days of the week, unlike _place, which moves the ones there are. It is
// meant for changed data or a changed open day, not for a resize.
void PlannerWeekBoard::_rebuild() {
    // In the constructor the board has not been laid out yet, so this can be a wrong guess;
    // resizeEvent then corrects it.
    const int columns = width() >= kWideFrom ? 4 : 2;
    if (_boxes) {
        layout()->removeWidget(_boxes);
        _boxes->hide();
        _boxes->deleteLater();
    }
    _boxes = new QWidget(this);
    // The old grid belongs to the old _boxes and goes with it. Cleared here, the delete in _place
    // does nothing.
    _grid = nullptr;
    // The pointers lead to children of the old _boxes, which is about to be deleted, and _place
    // must not put them in the new grid.
    _dayBoxes.clear();
    // The boxes' callbacks hold this guarded pointer, not this, and do nothing once the board is
    // gone.
    QPointer<PlannerWeekBoard> self(this);
    for (const QString &day : _ctx.frame.week) {
        auto expand = [self, day](bool open) {
            if (!self) return;
            // A single optional holds the open day, so opening Tuesday while Monday is open closes
            // Monday. The state is written at once and just the rebuild is put off.
            if (open)
                *self->_expanded = day;
            else
                self->_expanded->reset();
            // The box that asked is replaced; let its click finish first.
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self) self->_rebuild();
                },
                Qt::QueuedConnection);
        };
        // value() gives an empty day or list for a day with no entry, so the box is built all the
        // same. With no day open, the comparison with the empty optional is false for all of them.
        _dayBoxes << new PlannerWeekBox(_ctx, day, _tasks.value(day), _events.value(day), *_expanded == day, expand,
                                        _quickAdd, _boxes);
    }
    _place(columns);
    layout()->addWidget(_boxes);
}

// ---- Summary --------------------------------------------------------------

int PlannerWeekSummary::_goalDays(const PlannerCtx &ctx) {
    int n = 0;
    // Counts over frame.days(), not over frame.week as the board's boxes do.
    for (const QString &day : ctx.frame.days())
        if (ctx.goalHit(day)) ++n;
    return n;
}

namespace {

// The share of done tasks as a bar: a full-width track with the filled part painted over it.
class SummaryBar : public QWidget {
public:
    SummaryBar(const TodoPalette &palette, qreal value, QWidget *parent)
        : QWidget(parent), _palette(palette), _value(value) {
        setFixedHeight(6);
        setObjectName(QStringLiteral("plannerSummaryBar"));
    }
    qreal value() const { return _value; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_palette.field());
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        // With nothing done just the track is drawn.
        if (_value <= 0) return;
        // A value above 1 is cut to the full width. At 200 px wide, 0.25 fills 50 px, starting at
        // x = 0, or at x = 150 right to left, so that it grows from the leading edge.
        const qreal w = width() * std::min<qreal>(1, _value);
        const qreal x = layoutDirection() == Qt::RightToLeft ? width() - w : 0;
        p.setBrush(_palette.brand());
        p.drawRoundedRect(QRectF(x, 0, w, height()), 4, 4);
    }

private:
    TodoPalette _palette;
    qreal _value;
};

// Marks the colour of a focus row in the summary.
class Dot : public QWidget {
public:
    Dot(QColor color, QWidget *parent) : QWidget(parent), _color(std::move(color)) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor _color;
};

// Rounds down to whole minutes and treats a negative amount as 0. 3599 seconds give 59 minutes;
// 5400 give 1 hour and 30 minutes.
QString focusAmount(const TodoTexts &l, qint64 seconds) {
    seconds = std::max<qint64>(0, seconds);
    if (seconds < 3600) return l.focusMinutes(int(seconds / 60));
    return l.focusHoursMinutes(int(seconds / 3600), int(seconds % 3600 / 60));
}

}  // namespace

PlannerWeekSummary::PlannerWeekSummary(const PlannerCtx &ctx, const PlannerRangeSummary &summary,
                                       const QList<FocusStatsLabel> &focusByLabel, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("plannerWeekSummary"));
    const TodoTexts &l = todoTexts();
    const TodoPalette &pal = ctx.palette;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *box = new PlannerDashedBox(Theme::alpha(pal.faint(), 0.5), 16, this);
    outer->addWidget(box);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    column->addWidget(todoPlainLabel(l.plannerThisWeek(), pal.font(12, QFont::Bold), pal.dim(), box));
    QLabel *doneOf = todoPlainLabel(l.plannerDoneOf(ctx.number(summary.done), ctx.number(summary.total)), pal.font(14),
                                    pal.text(), box);
    doneOf->setObjectName(QStringLiteral("plannerDoneOf"));
    column->addWidget(doneOf);
    // 3 done of 12 gives 0.25. The cast comes before the division, which would otherwise be cut to
    // 0, and an empty week gets 0 in place of a division by zero.
    column->addWidget(new SummaryBar(pal, summary.total > 0 ? qreal(summary.done) / summary.total : 0, box));
    // Counts of zero are left out, and with both at zero there is no line at all.
    QStringList counts;
    if (summary.overdue > 0) counts << l.plannerLeftCount(ctx.number(summary.overdue));
    if (summary.skipped > 0) counts << l.plannerSkippedCount(ctx.number(summary.skipped));
    if (!counts.isEmpty()) {
        QLabel *line = todoPlainLabel(counts.join(QStringLiteral(" · ")), pal.font(11.5), pal.faint(), box);
        line->setObjectName(QStringLiteral("plannerSummaryCounts"));
        column->addWidget(line);
    }
    if (const int goals = _goalDays(ctx); goals > 0) {
        auto *row = new QWidget(box);
        row->setObjectName(QStringLiteral("planner-week-goal-days"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addWidget(new PlannerGoalTick(14, l.plannerGoalReached(), row));
        // The text is made from a plain int, so its digits are turned into the language's own
        // afterwards; the counts above go through ctx.number first.
        line->addWidget(todoPlainLabel(days::localDigits(l.plannerGoalDays(goals), ctx.language),
                                       pal.font(12.5, QFont::Bold), TodoPalette::done(), row),
                        1);
        column->addWidget(row);
    }
    // Takes the first three labels with any focus time in the order given. Nothing is sorted here,
    // so the caller's order decides which ones show.
    QList<FocusStatsLabel> rows;
    for (const FocusStatsLabel &r : focusByLabel)
        if (r.focusSeconds > 0 && rows.size() < 3) rows << r;
    if (!rows.isEmpty()) {
        QLabel *caption = todoPlainLabel(l.plannerFocus(), pal.font(10.5), pal.faint(), box);
        QFont f = caption->font();
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        caption->setFont(f);
        column->addWidget(caption);
        const QColor muted = Theme::alpha(pal.text(), 0.55);
        for (const FocusStatsLabel &r : rows) {
            // Points into ctx.focusLabels and is used within this turn of the loop. It is null for
            // time without a label or with one the context does not know.
            const FocusLabel *known =
                r.labelUgid && ctx.focusLabels.contains(*r.labelUgid) ? &*ctx.focusLabels.find(*r.labelUgid) : nullptr;
            // The row's own colour comes first, then the known label's, and if neither can be
            // parsed the dot is a pale shade of the text colour.
            std::optional<QColor> colour = parseFocusColor(r.color);
            if (!colour && known) colour = parseFocusColor(known->color);
            auto *line = new QHBoxLayout;
            line->setSpacing(6);
            line->addWidget(new Dot(colour.value_or(Theme::alpha(pal.text(), 0.35)), box));
            // The name falls back the same way: the row's own, the known label's, then the text
            // for no label.
            const QString name = r.name.value_or(known ? known->name : l.focusLabelNone());
            QLabel *nameLabel = todoPlainLabel(name, pal.font(12), muted, box);
            // The name gives way to the time beside it, so a long one cannot push the fixed-width
            // panel wider.
            nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            line->addWidget(nameLabel, 1);
            line->addWidget(todoPlainLabel(days::localDigits(focusAmount(l, r.focusSeconds), ctx.language),
                                           pal.font(12), muted, box));
            column->addLayout(line);
        }
    }
}

// ---- Week cards -----------------------------------------------------------

QString PlannerWeekCards::closedTitles(const PlannerCtx &ctx, const PlannerDay &content,
                                       const QList<CalendarEvent> &events) {
    QStringList titles;
    // Takes in all items, leftovers and done tasks too, with no limit on their number. The item
    // pointers stay valid because content and events belong to the caller.
    for (const DayItem &item : itemsOf(content, events)) titles << (item.event ? item.event->title : item.task->title);
    // Right to left the titles are joined with the Arabic comma.
    return titles.join(ctx.palette.rtl ? QStringLiteral("، ") : QStringLiteral(", "));
}

PlannerWeekCards::PlannerWeekCards(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                                   const QMap<QString, QList<CalendarEvent>> &events,
                                   const PlannerRangeSummary &summary, const QList<FocusStatsLabel> &focusByLabel,
                                   QWidget *parent)
    : QWidget(parent), _ctx(ctx), _tasks(tasks), _events(events), _summary(summary), _focus(focusByLabel) {
    setObjectName(QStringLiteral("plannerView-week"));
    const QStringList &week = ctx.frame.week;
    // Starts on today when the week has it, otherwise on the first day. value(0) gives an empty
    // string for an empty week, where [0] would be out of range.
    _open = week.contains(ctx.today) ? ctx.today : week.value(0);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _rebuild();
}

void PlannerWeekCards::openCard(const QString &day) {
    // Tapping the open card changes nothing, so there is no way to close it except by opening
    // another.
    if (day == _open) return;
    _open = day;
    _rebuild();
}

// Replaces all cards even when just one opens or closes, which keeps the open state in _open alone
// and not in the widgets.
void PlannerWeekCards::_rebuild() {
    if (_content) {
        layout()->removeWidget(_content);
        _content->hide();
        _content->deleteLater();
    }
    const TodoTexts &l = todoTexts();
    const PlannerCtx &ctx = _ctx;
    const TodoPalette &pal = ctx.palette;
    _content = new QWidget(this);
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QPointer<PlannerWeekCards> self(this);
    for (const QString &day : ctx.frame.week) {
        const bool today = day == ctx.today;
        const bool open = day == _open;
        auto *card = new PlannerDayDrop(ctx, day, weekDaySurface(pal, today), _content);
        card->setObjectName(QStringLiteral("plannerWeekCard-") + day);
        auto *inner = new QVBoxLayout(card);
        inner->setContentsMargins(12, 10, 12, 10);
        inner->setSpacing(4);
        auto *header = new PlannerTapArea(
            [self, day] {
                if (!self) return;
                // Rebuilding deletes the header that was tapped, so it waits until the tap has
                // been handled. The pointer is checked again inside, as the view may be gone by
                // then.
                QMetaObject::invokeMethod(
                    self,
                    [self, day] {
                        if (self) self->openCard(day);
                    },
                    Qt::QueuedConnection);
            },
            card);
        header->setObjectName(QStringLiteral("plannerWeekCardHeader"));
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(
            plainText(_weekdayLong(ctx, day), pal.font(13, QFont::Bold), today ? pal.brand() : pal.text(), header));
        row->addWidget(plainText(ctx.dayLabel(day), pal.font(13), pal.dim(), header));
        if (ctx.goalHit(day)) row->addWidget(new PlannerGoalTick(14, l.plannerGoalReached(), header));
        row->addStretch(1);
        if (const auto second = ctx.secondLabel(day))
            row->addWidget(plainText(*second, pal.font(10.5), pal.faint(), header));
        inner->addWidget(header);
        // Named copies, since the items made from them below are pointers into these two. A
        // temporary from value() passed straight to itemsOf in the loop head could be gone before
        // the first turn.
        const PlannerDay content = _tasks.value(day);
        const QList<CalendarEvent> events = _events.value(day);
        if (!open) {
            QLabel *titles = plainText(closedTitles(ctx, content, events), pal.font(12), pal.faint(), card);
            titles->setObjectName(QStringLiteral("plannerWeekCardTitles"));
            // The line takes the card's width, however long the titles are, and what does not fit
            // is not shown.
            titles->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            inner->addWidget(titles);
        } else {
            // The open card lists the whole day; it has no limit like the one in PlannerWeekBox.
            for (const DayItem &item : itemsOf(content, events)) {
                if (item.event) {
                    inner->addWidget(new PlannerEventTile(ctx, *item.event, true, card));
                    continue;
                }
                std::optional<QString> note;
                if (item.overdue) {
                    const QString due = item.task->dueDate.value_or(QString());
                    if (ctx.shortDays.contains(due)) note = ctx.shortDays.value(due);
                }
                inner->addWidget(new PlannerTaskTile(ctx, *item.task, true, note, false, false, card));
            }
            auto *add = new TodoTextButton(TodoIcon::add, l.todoAddTask(), pal.dim(), pal.font(13), card);
            add->setObjectName(QStringLiteral("add-") + day);
            // ctx is a reference to _ctx here, but capturing it by value copies the whole context,
            // so the click does not depend on the view's member.
            QObject::connect(add, &QAbstractButton::clicked, add, [ctx, day] {
                if (ctx.onAddOnDay) ctx.onAddOnDay(day);
            });
            inner->addWidget(add, 0, Qt::AlignLeading);
        }
        column->addWidget(card);
    }
    // The summary is part of the rebuilt content and comes after the last day, so it scrolls and
    // is replaced together with the cards.
    column->addWidget(new PlannerWeekSummary(ctx, _summary, _focus, _content));
    layout()->addWidget(_content);
}

}  // namespace quillory
