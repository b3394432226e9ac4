#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/planner/planner.provider.h"
#include "features/planner/planner_module.h"
#include "features/planner/ui/planner_parts.h"
#include "features/planner/ui/planner_review.h"
#include "features/planner/ui/planner_screen.h"
#include "features/planner/ui/planner_screen_sections.h"
#include "features/planner/ui/planner_settings_sheet.h"
#include "features/review/ui/week_plan_window.h"
#include "features/review/week_plan.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "l10n/texts/todo_texts.h"
#include "ui/haptics.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/async.h"

namespace quillory {

namespace {

// Keyboard positions as X11 and Wayland number them (evdev codes + 8).
std::optional<int> plannerKeyAtPosition(quint32 scanCode) {
    // Matching by position keeps the shortcuts on the same physical keys whatever layout is
    // active, so a layout that types no Latin letters still reaches them. Positions outside the
    // list give nullopt, and the caller falls back to the key Qt reports.
    switch (scanCode) {
        case 40:
            return Qt::Key_D;
        case 25:
            return Qt::Key_W;
        case 58:
            return Qt::Key_M;
        case 46:
            return Qt::Key_L;
        case 28:
            return Qt::Key_T;
        case 57:
            return Qt::Key_N;
        case 113:
            return Qt::Key_Left;
        case 114:
            return Qt::Key_Right;
        default:
            return std::nullopt;
    }
}

bool plannerTypingIn(const QWidget *widget) {
    // The focused widget may be a child inside an editor, so the parents are searched too. With no
    // focus widget the loop doesn't run and the answer is false.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
            qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
            return true;
    }
    return false;
}

}  // namespace

// ---- Views and steps --------------------------------------------------------

void PlannerNavigation::setView(PlannerView view, std::optional<QString> day, bool haptic) {
    PlannerScreen &s = _screen;
    // Until the settings are there, no view change is accepted.
    if (!s._settings) return;
    if (haptic) Haptics::selectionClick();
    _listsWanted = false;
    s._planner.setView(s._languageOfBuild, view);
    // Today is stored as no anchor, so the view follows the current day when it changes instead of
    // staying on a fixed date. Without a day argument the anchor stays, and a switch from week to
    // month keeps the period the user had reached.
    if (day) _anchor = *day == s._today ? std::nullopt : day;
    _monthDay.reset();
    s._scheduleBuild();
}

// Moves the anchor by n periods of the current view, where -1 is the previous one. The calendar
// works out the target day, so the length of a step depends on the view and settings. The lists
// have no periods and ignore it.
QCoro::Task<void> PlannerNavigation::step(int n) {
    PlannerScreen &s = _screen;
    if (!s._settings || s._view == PlannerView::lists) co_return;
    QPointer<PlannerScreen> self(&s);
    const QString next =
        co_await plannerStep(s._planner.calendar(), _anchor.value_or(s._today), n, *s._settings, s._today, s._view);
    // The screen may have been destroyed during the wait, and this object belongs to it, so no
    // member may be touched before this check.
    if (!self) co_return;
    _anchor = next == s._today ? std::nullopt : std::optional<QString>(next);
    _monthDay.reset();
    s._scheduleBuild();
}

// Drops the picked month day along with the anchor, as it would otherwise still point into the
// period just left.
void PlannerNavigation::toToday() {
    _anchor.reset();
    _monthDay.reset();
    _screen._scheduleBuild();
}

// Leaves the anchor alone: picking a day within the month must not move the month itself.
void PlannerNavigation::pickMonthDay(const QString &day) {
    _monthDay = day;
    _screen._scheduleBuild();
}

// ---- Input ------------------------------------------------------------------

bool PlannerNavigation::onKey(QKeyEvent *event) {
    // Returning true means the key was used; each early return of false leaves it to other
    // handlers. Auto-repeat is ignored, so a held arrow makes one step.
    PlannerScreen &s = _screen;
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat()) return false;
    if (s._disposed || !s._visible || !s.isVisible() || s._view == PlannerView::lists || !s._settings ||
        s._sheets->reportsShown())
        return false;
    // A page or modal on top owns the keyboard, and without these two checks the planner would
    // change underneath it.
    if (const Navigator *nav = Navigator::of(&s); nav && nav->isCovered(&s)) return false;
    if (const OverlayHost *overlay = OverlayHost::of(&s); overlay && overlay->topModal()) return false;
    // Shift is not in the mask, so a shifted letter still works, while combinations with Ctrl,
    // Meta or Alt are left for other shortcuts.
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) return false;
    if (plannerTypingIn(QApplication::focusWidget())) return false;
    const int key = plannerKeyAtPosition(event->nativeScanCode()).value_or(event->key());
    // In right-to-left languages time runs leftwards, so the arrows swap: with "fa", Left calls
    // step(1) and moves on, while with "en" it calls step(-1).
    const bool mirrored = s._languageOfBuild == QLatin1String("fa") || s._languageOfBuild == QLatin1String("ar");
    switch (key) {
        case Qt::Key_D:
            setView(PlannerView::day);
            return true;
        case Qt::Key_W:
            setView(PlannerView::week);
            return true;
        case Qt::Key_M:
            setView(PlannerView::month);
            return true;
        case Qt::Key_L:
            setView(PlannerView::lists);
            return true;
        case Qt::Key_T:
            toToday();
            return true;
        case Qt::Key_N:
            // The day view adds to the day on screen, the other views to today. Before a build has
            // produced a context there is no anchor to read, so the key is used up without opening
            // anything.
            if (s._ctx) s._sheets->openAdd(s._view == PlannerView::day ? s._ctx->frame.anchor : s._today);
            return true;
        case Qt::Key_Left:
            detach(step(mirrored ? 1 : -1), &s, "[Planner] step");
            return true;
        case Qt::Key_Right:
            detach(step(mirrored ? -1 : 1), &s, "[Planner] step");
            return true;
        default:
            return false;
    }
}

void PlannerNavigation::onSwipe(qreal velocityX) {
    // Slow drags are not steps. At the threshold of 350, a velocity of -200 is ignored, while -500
    // in a left-to-right layout steps forward by one.
    if (std::abs(velocityX) < PlannerScreen::kSwipeVelocity) return;
    Haptics::selectionClick();
    // Towards the start of the reading direction moves on.
    const bool towardsStart = _screen._palette.rtl ? velocityX > 0 : velocityX < 0;
    detach(step(towardsStart ? 1 : -1), &_screen, "[Planner] swipe");
}

// ---- Todo actions -------------------------------------------------------------

void PlannerTodoActions::toggle(const TodoItem &todo) {
    PlannerScreen &s = _screen;
    const TodoItem current = s._todos.byId(todo.todoUgid).value_or(todo);
    if (current.isCompleted) {
        s._todos.setCompleted(current.todoUgid, false);
        return;
    }
    const auto before = s._todos.setCompleted(current.todoUgid, true, s._today);
    if (!before) return;
    const TodoItem earlier = *before;
    s._bars->showUndo(s._palette, todoTexts().plannerMarkedDone(), [&s, earlier] { s._todos.undo(earlier); });
}

void PlannerTodoActions::skip(const TodoItem &todo) {
    PlannerScreen &s = _screen;
    const auto before = s._todos.skip(todo.todoUgid);
    if (!before) return;
    Haptics::selectionClick();
    const TodoItem earlier = *before;
    s._bars->showUndo(s._palette, todoTexts().plannerMarkedWontDo(), [&s, earlier] { s._todos.undo(earlier); });
}

void PlannerTodoActions::add(const QString &day, const QString &title, const std::optional<QString> &labelUgid) {
    _screen._todos.add(title, true, day, labelUgid);
}

void PlannerTodoActions::move(const TodoItem &todo, const QString &day) {
    moveMany({todo}, day);
}

void PlannerTodoActions::moveMany(const QList<TodoItem> &todos, const QString &day) {
    QList<TodoItem> earlier;
    for (const TodoItem &t : todos)
        if (const auto before = _screen._todos.setDueDate(t.todoUgid, day)) earlier << *before;
    detach(moved(earlier, day), &_screen, "[Planner] moved");
}

// Takes its arguments by value because it outlives the call that starts it. The raw day key serves
// as label if there are no settings to format it with.
QCoro::Task<void> PlannerTodoActions::moved(QList<TodoItem> earlier, QString day) {
    if (earlier.isEmpty()) co_return;
    PlannerScreen &s = _screen;
    QPointer<PlannerScreen> self(&s);
    QString label = day;
    if (s._settings) label = co_await plannerShortDay(s._planner.calendar(), day, *s._settings, s._languageOfBuild);
    if (!self) co_return;
    s._bars->showUndo(s._palette, todoTexts().plannerMovedTo(label), [&s, earlier] {
        for (const TodoItem &t : earlier) s._todos.undo(t);
    });
}

// The editor only reports what the user chose; the change itself happens here, after it closes. A
// dismissed editor gives no result and changes nothing.
QCoro::Task<void> PlannerTodoActions::open(TodoItem todo) {
    PlannerScreen &s = _screen;
    QPointer<PlannerScreen> self(&s);
    const auto result = co_await showTodoEditor(&s, s._app, todo);
    if (!self || !result) co_return;
    const TodoItem current = s._todos.byId(todo.todoUgid).value_or(todo);
    const TodoTexts &l = todoTexts();
    switch (*result) {
        case TodoEditorResult::deleted:
            if (const auto removed = s._todos.deleteItem(current.todoUgid)) {
                const TodoItem earlier = *removed;
                s._bars->showUndo(s._palette, l.todoDeleted(), [&s, earlier] { s._todos.undo(earlier); });
            }
            break;
        case TodoEditorResult::completed:
            if (!current.isCompleted) toggle(current);
            break;
        case TodoEditorResult::skipped:
            skip(current);
            break;
        case TodoEditorResult::deletedFollowing: {
            const auto gone = s._todos.deleteFollowing(current.todoUgid);
            if (gone.count > 0) {
                const QList<TodoItem> undo = gone.undo;
                s._bars->showUndo(s._palette, l.todoDeletedAll(gone.count), [&s, undo] { s._todos.restoreMany(undo); });
            }
            break;
        }
        case TodoEditorResult::focus:
            break;
    }
}

// ---- Side panel, reports and sheets -------------------------------------------

PlannerSheets::PlannerSheets(PlannerScreen &screen)
    : _screen(screen), _panelStore([&screen]() -> Preferences & { return screen._app.core().preferences(); }) {}

// The stored panel state replaces the members once it is read, and the build scheduled afterwards
// applies it.
QCoro::Task<void> PlannerSheets::loadPanel() {
    QPointer<PlannerScreen> self(&_screen);
    const PlannerPanelState state = co_await _panelStore.load();
    if (!self) co_return;
    _sidePanelOpen = state.open;
    _panelList = state.list;
    _screen._scheduleBuild();
}

void PlannerSheets::setSidePanel(bool open) {
    _sidePanelOpen = open;
    _screen._scheduleBuild();
    // The store writes the open flag and the list together, so each setter passes the other's
    // current value along to keep it from being lost.
    detach(_panelStore.save(_panelList, open), &_screen, "[Planner] panel");
}

void PlannerSheets::setPanelList(std::optional<QString> list) {
    _panelList = list;
    _screen._scheduleBuild();
    detach(_panelStore.save(list, _sidePanelOpen), &_screen, "[Planner] panel");
}

void PlannerSheets::showReports(bool shown) {
    Haptics::selectionClick();
    _reportsShown = shown;
    _screen._scheduleBuild();
}

QCoro::Task<void> PlannerSheets::openReview() {
    PlannerScreen &s = _screen;
    if (!s._settings) co_return;
    QPointer<PlannerScreen> self(&s);
    const QString week = days::startOfWeek(s._today, s._settings->weekStart);
    ReviewScreenArgs args = plannerReviewArgs(s._app, *s._settings, s._palette, s._language(), s._today, week);
    co_await ReviewScreen::route(&s, std::move(args));
    if (!self) co_return;
    // The review may have changed what there is to decide. Clearing the key lets the next
    // askDecision() load again even for the same week, day and revision.
    _decisionAskKey.reset();
    s._scheduleBuild();
}

QCoro::Task<void> PlannerSheets::openPlan() {
    PlannerScreen &s = _screen;
    if (!s._settings) co_return;
    QPointer<PlannerScreen> self(&s);
    const QSet<QString> goalDays = s._goalDays();
    int hits = 0;
    // Counts the days of the current week on which the focus goal was met: goal days on Monday and
    // Wednesday give 2.
    for (const QString &day : days::weekDays(s._today, s._settings->weekStart)) hits += goalDays.contains(day) ? 1 : 0;
    const auto plan = co_await showWeekPlan(
        &s, plannerWeekPlanArgs(s._app, s._planner.reviewApi(), *s._settings, s._palette, s._language(), s._today,
                                days::startOfWeek(s._today, s._settings->weekStart), hits));
    if (!self || !plan) co_return;
    // The undo callback must be copyable, so the plan's undo state sits behind a shared pointer
    // that lives as long as the callback does.
    auto undo = std::make_shared<WeekPlanUndo>(*plan);
    s._bars->showUndo(s._palette, todoTexts().planSaved(), [&s, undo] { undo->undo(s._todos); });
}

void PlannerSheets::openSettings() {
    PlannerScreen &s = _screen;
    if (!s._settings) return;
    detach(showPlannerSettings(&s, s._app, s._language(), s._today), &s, "[Planner] settings");
}

QCoro::Task<void> PlannerSheets::hideDecision() {
    PlannerScreen &s = _screen;
    Haptics::selectionClick();
    QPointer<PlannerScreen> self(&s);
    const bool hidden = co_await s._planner.hideDecision(s._today);
    // Success needs no message here; only a failed request shows the connection toast.
    if (!self || hidden) co_return;
    ToastService::show(&s, todoTexts().errorConnectionFailed(), ToastIcon::WifiOff, std::chrono::seconds(3));
}

void PlannerSheets::openAdd(const QString &day) {
    PlannerScreen &s = _screen;
    qDebug().noquote() << "[Planner] add on " + day;
    // Remembers the last day asked for; it is not reset when the sheet closes.
    _addingOn = day;
    detach(showPlannerAddSheet(&s, s._app, s._language(), s._today, day), &s, "[Planner] add");
}

void PlannerSheets::askDecision(const QString &weekStart) {
    PlannerScreen &s = _screen;
    const QString key = plannerCacheKey({weekStart, s._today, QString::number(s._planner.decisionRevision())});
    // Builds can ask repeatedly, so an unchanged week, day and decision revision is loaded once. A
    // new day or revision gives a new key and another load.
    if (_decisionAskKey == key) return;
    _decisionAskKey = key;
    const QString today = s._today;
    // The zero timer puts the load off until control is back in the event loop, so the provider
    // isn't changed in the middle of the caller's work. With the screen as context, the call is
    // dropped if the screen goes first.
    QTimer::singleShot(
        0, &s, [&s, weekStart, today] { detach(s._planner.loadDecision(weekStart, today), &s, "[Planner] decision"); });
}

}  // namespace quillory
