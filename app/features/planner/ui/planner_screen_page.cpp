/*
 * Builds the widgets of a planner page from what the screen and its sections hold at that moment:
 * header, banners, the day, week or month view, and the side panel. The builders read state once
 * and do not refresh what they made, so a change of view, day or panel shows only after another
 * build. Clicks go the other way, through callbacks into the screen's navigation and sheets.
 * Several of those callbacks hold a bare reference to the screen, so the page must not outlive it.
 * The small classes at the top paint themselves from colours copied at construction.
 */
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/goal/daily_goal.service.h"
#include "features/goal/ui/focus_goal_bar.h"
#include "features/planner/planner.provider.h"
#include "features/planner/ui/planner_decision_banner.h"
#include "features/planner/ui/planner_header_buttons.h"
#include "features/planner/ui/planner_parts.h"
#include "features/planner/ui/planner_screen.h"
#include "features/planner/ui/planner_screen_sections.h"
#include "features/planner/ui/planner_views_day.h"
#include "features/planner/ui/planner_views_month.h"
#include "features/planner/ui/planner_views_panel.h"
#include "features/planner/ui/planner_views_week.h"
#include "features/review/week_plan.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/todo_texts.h"
#include "ui/text_width.h"
#include "utils/async.h"

namespace quillory {

namespace {

// A one-line bold title that ends in an ellipsis when it does not fit.
class PlannerTitle : public QWidget {
public:
    PlannerTitle(QString text, QFont font, QColor color, QWidget *parent)
        : QWidget(parent), _text(std::move(text)), _color(color) {
        setObjectName(QStringLiteral("plannerTitle"));
        // The size hints, the elision and the painter all measure with the widget's own font, so
        // it has to be set here and not just at paint time.
        setFont(font);
        // Painting is custom and may shorten the text, so assistive tools get the whole title from
        // here.
        setAccessibleName(_text);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    const QString &text() const { return _text; }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(_text) + 4, fontMetrics().height()}; }
    // Lets a crowded row squeeze the title to 24 pixels, while the height stays one full line.
    QSize minimumSizeHint() const override { return {24, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setPen(_color);
        // Shortened afresh at each paint from the current width; _text stays whole, so a wider
        // title shows more again.
        const QString shown = fontMetrics().elidedText(_text, Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, shown);
    }

private:
    QString _text;
    QColor _color;
};

// A chevron button of the header, pointing to the start or the end of the line.
class PlannerChevron : public QAbstractButton {
public:
    PlannerChevron(const TodoPalette &palette, bool forward, QString tooltip, QWidget *parent)
        : QAbstractButton(parent), _palette(palette), _forward(forward) {
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(_palette.field());
            p.drawEllipse(rect().adjusted(2, 2, -2, -2));
        }
        // The end of the line is on the left in right-to-left text.
        const bool right = _forward != (layoutDirection() == Qt::RightToLeft);
        // The factor d mirrors the drawing. At 36 pixels cx is 18: with d = 1 the x values run 15,
        // 21, 15 and the tip is on the right, with d = -1 they run 21, 15, 21 and it is on the
        // left. A forward chevron in right-to-left text gives true != true, so it points left.
        const qreal cx = width() / 2.0, cy = height() / 2.0, d = right ? 1 : -1;
        p.setPen(QPen(_palette.text(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{{cx - 3 * d, cy - 6}, {cx + 3 * d, cy}, {cx - 3 * d, cy + 6}});
    }

private:
    TodoPalette _palette;
    // Direction in reading order, not on the screen; paintEvent turns it into left or right.
    bool _forward;
};

// One segment of the view switch.
class PlannerSegment : public QAbstractButton {
public:
    PlannerSegment(const TodoPalette &palette, QString label, bool selected, QWidget *parent)
        : QAbstractButton(parent), _palette(palette), _selected(selected) {
        setText(label);
        setAccessibleName(label);
        // The checked state is for assistive tools and other readers of the button; paintEvent
        // goes by _selected.
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(36);
    }
    // The same hint whatever the label, so a long translation does not claim more of the row than
    // its neighbours.
    QSize sizeHint() const override { return {80, 36}; }
    QSize minimumSizeHint() const override { return {32, 36}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (_selected) {
            QColor tint = _palette.brand();
            tint.setAlphaF(_palette.papercraft ? 0.16f : 0.22f);
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 9, 9);
        }
        const QFont font = _palette.font(14, _selected ? QFont::Bold : QFont::Medium);
        p.setFont(font);
        p.setPen(_selected ? _palette.text() : _palette.dim());
        // Centred text with 12 pixels held back leaves at least 6 free on either side: a segment
        // 98 pixels wide has 86 for its label.
        const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, width() - 12);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
    // QAbstractButton would flip a checkable button on click. Doing nothing keeps the check mark
    // as the constructor set it, and clicked is still emitted, which is what the view switch
    // listens to.
    void nextCheckState() override {}

private:
    TodoPalette _palette;
    // Fixed for the life of the segment; another selection means another switch.
    bool _selected;
};

// Day, week and month as three equal segments; the current one does nothing.
QWidget *plannerViewSwitch(const TodoPalette &palette, PlannerView current, std::function<void(PlannerView)> onChange,
                           QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("plannerViewSwitch"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    const TodoTexts &l = todoTexts();
    const std::pair<PlannerView, QString> segments[] = {{PlannerView::day, l.plannerDay()},
                                                        {PlannerView::week, l.plannerWeek()},
                                                        {PlannerView::month, l.plannerMonth()}};
    for (const auto &[view, label] : segments) {
        auto *segment = new PlannerSegment(palette, label, view == current, box);
        segment->setObjectName(QStringLiteral("plannerSegment-") + plannerViewName(view));
        const PlannerView chosen = view;
        // Runs long after the loop and its array are gone, so it captures values only. Here
        // current is the view at build time, and an empty onChange is tolerated.
        QObject::connect(segment, &QAbstractButton::clicked, box, [onChange, chosen, current] {
            if (chosen != current && onChange) onChange(chosen);
        });
        row->addWidget(segment, 1);
    }
    return box;
}

// A clickable line of text in one colour, shown as plain text.
class PlannerTextRow : public QAbstractButton {
public:
    PlannerTextRow(const QString &text, QFont font, QColor color, QWidget *parent)
        : QAbstractButton(parent), _color(color) {
        setText(text);
        setAccessibleName(text);
        setFont(font);
        setCursor(Qt::PointingHandCursor);
    }
    // The 8 extra pixels of width match the 4-pixel insets on both sides in paintEvent; without
    // them the text would be cut short even at its preferred size.
    QSize sizeHint() const override { return {textWidth(font(), text()) + 8, fontMetrics().height() + 8}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setPen(_color);
        p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width() - 8));
    }

private:
    QColor _color;
};

}  // namespace

// Returns a box without a parent, which the caller has to place or delete, or null when there is
// nothing to show. Up to three rows are stacked in a fixed order: streak, decision, plan button.
QWidget *PlannerPageParts::banners(const std::optional<QString> &decision, bool planTime) {
    PlannerScreen &s = _screen;
    const TodoPalette &palette = s._palette;
    const TodoTexts &l = todoTexts();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    bool any = false;
    // Without a goal service, or before the goals are known, the streak row is left out instead of
    // showing a count of zero.
    if (s._goals && s._goals->goalsKnown()) {
        const bool liveReached = s._goals->live().reached;
        // Counts today as soon as the live state reaches the goal, before reachedToday() has
        // caught up. A streak of 4 then reads 5; once reachedToday() is true the extra one is
        // dropped, so today is not added twice.
        const int count = s._goals->streak().current + (liveReached && !s._goals->reachedToday() ? 1 : 0);
        const QString text =
            count > 0 ? days::localDigits(l.plannerGoalStreak(count), s._language()) : l.plannerGoalStreakStart();
        auto *streak = new PlannerTextRow(text, palette.font(14, QFont::DemiBold),
                                          liveReached ? palette.roles().goalReached : palette.dim(), box);
        streak->setObjectName(QStringLiteral("planner-goal-streak"));
        // The screen is the context object, so Qt drops the connection when the screen is
        // destroyed and the captured reference is not used after that.
        QObject::connect(streak, &QAbstractButton::clicked, &s, [&s] { openGoalIsland(&s, s._app); });
        column->addWidget(streak, 0, Qt::AlignLeading);
        any = true;
    }
    if (decision) {
        auto *banner = new PlannerDecisionBanner(
            palette, *decision, [&s] { detach(s._sheets->hideDecision(), &s, "[Planner] hide decision"); }, box);
        column->addWidget(banner, 0, Qt::AlignHCenter);
        any = true;
    }
    if (planTime) {
        column->addWidget(new PlanNextWeekButton(
            palette, [&s] { detach(s._sheets->openPlan(), &s, "[Planner] plan"); }, true, box));
        any = true;
    }
    // The box had to exist first as parent of the rows. Deleting it here lets the caller test for
    // null instead of laying out an empty strip.
    if (!any) {
        delete box;
        return nullptr;
    }
    return box;
}

// Creates all the controls first and arranges them afterwards, so both arrangements share the same
// buttons and handlers. Reports and the panel toggle stay null when not offered, and the layout
// code below checks for that.
QWidget *PlannerPageParts::header(QWidget *parent, const QString &title, bool offerSidePanel, bool hasReports) {
    PlannerScreen &s = _screen;
    const TodoPalette &palette = s._palette;
    const TodoTexts &l = todoTexts();
    const bool phone = s._layout == PlannerLayout::phone;
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("plannerHeader"));
    header->setProperty("compact", s._compactHeader);

    auto *nav = new QWidget(header);
    auto *navRow = new QHBoxLayout(nav);
    navRow->setContentsMargins(0, 0, 0, 0);
    navRow->setSpacing(4);
    auto *previous = new PlannerChevron(palette, false, l.plannerPrevious(), nav);
    previous->setObjectName(QStringLiteral("plannerPrevious"));
    QObject::connect(previous, &QAbstractButton::clicked, &s, [&s] { detach(s._nav->step(-1), &s, "[Planner] step"); });
    navRow->addWidget(previous);
    navRow->addWidget(new PlannerTitle(title, palette.font(phone ? 16 : 18, QFont::Bold), palette.text(), nav));
    auto *next = new PlannerChevron(palette, true, l.plannerNext(), nav);
    next->setObjectName(QStringLiteral("plannerNext"));
    QObject::connect(next, &QAbstractButton::clicked, &s, [&s] { detach(s._nav->step(1), &s, "[Planner] step"); });
    navRow->addWidget(next);
    // Compares days, not periods: in the week view, an anchor on another day of the current week
    // still gets the button. An unset anchor gets none.
    if (const auto anchor = s._nav->anchor(); anchor && *anchor != s._today) {
        auto *today =
            new TodoTextButton(std::nullopt, l.todoToday(), palette.brand(), palette.font(13, QFont::DemiBold), nav);
        today->setOutlined(true);
        today->setObjectName(QStringLiteral("plannerToday"));
        QObject::connect(today, &QAbstractButton::clicked, &s, [&s] { s._nav->toToday(); });
        navRow->addWidget(today);
    }
    // Takes the spare width, so the arrows stay beside the title instead of drifting apart.
    navRow->addStretch(1);

    QWidget *views = plannerViewSwitch(
        palette, s._view, [&s](PlannerView v) { s._nav->setView(v); }, header);
    auto *lists = new PlannerLabelButton(
        palette, PlannerIcon::checklist, l.plannerSimpleList(), [&s] { s._nav->setView(PlannerView::lists); },
        std::nullopt, header);
    lists->setObjectName(QStringLiteral("planner-simple-list"));
    PlannerSquareButton *reports = nullptr;
    if (hasReports) {
        reports = new PlannerSquareButton(
            palette, PlannerIcon::insights, l.reportsTitle(), [&s] { s._sheets->showReports(true); }, false, header);
        reports->setObjectName(QStringLiteral("planner-reports"));
    }
    PlannerSquareButton *panel = nullptr;
    if (offerSidePanel) {
        // The click handler asks for the panel's state when it runs, while the button's look is
        // given the state at build time.
        panel = new PlannerSquareButton(
            palette, PlannerIcon::sidebar, l.plannerLists(),
            [&s] { s._sheets->setSidePanel(!s._sheets->sidePanelOpen()); }, s._sheets->sidePanelOpen(), header);
        panel->setObjectName(QStringLiteral("planner-side-panel-toggle"));
    }
    auto *settings = new PlannerLabelButton(
        palette, PlannerIcon::tune, l.plannerSettingsShort(), [&s] { s._sheets->openSettings(); }, l.plannerSettings(),
        header);
    settings->setObjectName(QStringLiteral("planner-settings"));

    // The new header has not been laid out yet, so its caps come from the screen's width. At 390
    // pixels, int(390 * 0.42) limits the lists and settings buttons to 163 each. The caps are not
    // recomputed on a resize.
    const int w = std::max(s.width(), 1);
    if (s._compactHeader) {
        auto *rows = new QVBoxLayout(header);
        rows->setContentsMargins(12, 8, 12, 4);
        rows->setSpacing(6);
        auto *first = new QHBoxLayout;
        first->setSpacing(8);
        first->addWidget(views, 1);
        lists->setMaximumWidth(int(w * 0.42));
        first->addWidget(lists);
        if (reports) first->addWidget(reports);
        if (panel) first->addWidget(panel);
        auto *second = new QHBoxLayout;
        second->setSpacing(8);
        second->addWidget(nav, 1);
        settings->setMaximumWidth(int(w * 0.42));
        second->addWidget(settings);
        // Both rows have no parent until they are added here, which hands them to the outer
        // layout. The buttons were already children of the header, so filling the rows earlier is
        // fine.
        rows->addLayout(first);
        rows->addLayout(second);
    } else {
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(16, 10, 16, 6);
        row->setSpacing(10);
        row->addWidget(nav, 1);
        // Less the 2-pixel margins, 296 pixels are shared by three segments, about 98 each.
        views->setFixedWidth(300);
        row->addWidget(views);
        if (reports) row->addWidget(reports);
        lists->setMaximumWidth(220);
        row->addWidget(lists);
        if (panel) row->addWidget(panel);
        settings->setMaximumWidth(200);
        row->addWidget(settings);
    }
    return header;
}

// Week is the fallback and not a checked case: PlannerView::lists would also end up as a week, so
// the caller has to deal with the lists before coming here.
QWidget *PlannerPageParts::view(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                                const QMap<QString, QList<CalendarEvent>> &events) {
    const PlannerView shown = _screen._view;
    QWidget *view = shown == PlannerView::day     ? dayView(ctx, tasks, events)
                    : shown == PlannerView::month ? monthView(ctx, tasks, events)
                                                  : weekView(ctx, tasks, events);
    // The body centres the view; it still takes the width up to its cap.
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return view;
}

QWidget *PlannerPageParts::dayView(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                                   const QMap<QString, QList<CalendarEvent>> &events) {
    PlannerScreen &s = _screen;
    const QString day = ctx.frame.anchor;
    // Stays 0 when the statistics are not loaded or have no row for this day; the view cannot tell
    // the two apart.
    qint64 seconds = 0;
    if (const auto &stats = s._loads->stats())
        if (const auto row = stats->day(day)) seconds = row->focusSeconds;
    // Leftovers are reckoned against today, whichever day is being shown.
    return new PlannerDayView(ctx, day, tasks, events, leftovers(s._todos.items(), s._today), seconds, quickAddMaker(),
                              pickDay());
}

// Gives the views a factory for their quick-add fields. The seams are taken now and the screen is
// held weakly, so a call after the screen is gone still makes a new field.
PlannerQuickAddMaker PlannerPageParts::quickAddMaker() {
    return [seams = plannerQuickAddSeams(_screen._app), screen = QPointer<PlannerScreen>(&_screen)](
               const QString &day, const QString &hint, bool autofocus, bool compact, std::function<void()> onClose,
               QWidget *parent) -> QWidget * {
        // The field in use before the rebuild comes back, with what it holds.
        if (PlannerQuickAdd *kept = screen ? screen->takeKeptQuickAdd(day, compact, parent) : nullptr) {
            // A kept field ignores the hint and autofocus passed in, but its blur callback must be
            // replaced by the one from the view that now holds it.
            kept->setOnBlur(std::move(onClose));
            return kept;
        }
        return new PlannerQuickAdd(seams, day, hint, autofocus, std::move(onClose), compact, parent);
    };
}

PlannerPickDay PlannerPageParts::pickDay() {
    QPointer<PlannerScreen> self(&_screen);
    return [self](const TodoItem &task, std::function<void(const QString &day)> chosen) {
        if (!self) return;
        // The coroutine lambda captures nothing on purpose: captures live in the lambda object,
        // which is gone once the outer callback returns, whereas parameters are copied into the
        // coroutine's frame and last across the co_await.
        const auto pick = [](QPointer<PlannerScreen> screen, std::optional<QString> due,
                             std::function<void(const QString &)> done) -> QCoro::Task<void> {
            const auto choice = co_await showPlannerDatePicker(screen, screen->_planner, screen->_palette,
                                                               screen->_language(), screen->_today, std::move(due));
            // The screen may have been destroyed while the picker was open, hence the second
            // check. Without a choice, done is not called and the task keeps its day.
            if (screen && choice) done(choice->day);
        };
        detach(pick(self, task.dueDate, std::move(chosen)), self, "[Planner] another day");
    };
}

QWidget *PlannerPageParts::weekView(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                                    const QMap<QString, QList<CalendarEvent>> &events) {
    PlannerScreen &s = _screen;
    // Wide layouts return here, so the summary below is worked out only for the phone's cards.
    if (!ctx.isPhone()) return new PlannerWeekBoard(ctx, tasks, events, quickAddMaker(), s.weekBoxOpen());
    // The frame's week must hold at least one day, as its first and last are read unchecked.
    const PlannerRangeSummary summary =
        rangeSummary(s._todos.items(), ctx.frame.week.first(), ctx.frame.week.last(), s._today);
    return new PlannerWeekCards(ctx, tasks, events, summary, s._loads->focusByLabel(ctx.frame));
}

QWidget *PlannerPageParts::monthView(const PlannerCtx &ctx, const QMap<QString, PlannerDay> &tasks,
                                     const QMap<QString, QList<CalendarEvent>> &events) {
    PlannerScreen &s = _screen;
    const std::optional<QString> monthDay = s._nav->monthDay();
    // Tries the picked day, then today, then the first of the month, taking the first that fits.
    // After stepping to a month that holds neither the pick nor today, the first of that month is
    // selected. It stays empty only if the frame has no month either.
    QString selected;
    if (monthDay && ctx.frame.inMonth(*monthDay))
        selected = *monthDay;
    else if (ctx.frame.inMonth(s._today))
        selected = s._today;
    else if (ctx.frame.month)
        selected = ctx.frame.month->first;
    QPointer<PlannerScreen> self(&s);
    return new PlannerMonthView(ctx, tasks, events, selected, [self](const QString &day) {
        if (self) self->_nav->pickMonthDay(day);
    });
}

// Unlike the banners, the panel is created inside the given parent, which owns it.
QWidget *PlannerPageParts::sidePanel(QWidget *parent, const PlannerCtx &ctx, const PlannerRangeSummary &summary) {
    PlannerScreen &s = _screen;
    // Unset settings count as not being plan time, which also keeps weekStart from being read.
    const bool planTime = s._settings && isPlanNextWeekTime(s._today, s._settings->weekStart);
    // Left empty outside plan time and passed on that way, so the panel has to accept empty
    // functions.
    std::function<void()> openReview, plan;
    if (planTime) {
        openReview = [&s] { detach(s._sheets->openReview(), &s, "[Planner] review"); };
        plan = [&s] { detach(s._sheets->openPlan(), &s, "[Planner] plan"); };
    }
    auto *panel = new PlannerSidePanel(
        ctx, s._todos, summary, s._loads->focusByLabel(ctx.frame), s._sheets->panelList(),
        [&s](const std::optional<QString> &list) { s._sheets->setPanelList(list); },
        [&s] { s._nav->setView(PlannerView::lists); }, [&s] { s._sheets->setSidePanel(false); }, openReview, plan,
        parent);
    return panel;
}

}  // namespace quillory
