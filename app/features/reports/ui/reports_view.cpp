/*
 * Loads focus figures for a chosen span and shows them as a scrolling list of cards. A control
 * changes the period, anchor or filter and then runs load(), which works out the span, fetches
 * figures and sessions, stores them and ends in _rebuild(), where the whole list is built again
 * from the view's state. Signals from the focus provider lead back to the same two steps: new or
 * removed data loads again, changed labels only rebuild. The coroutines rest on two guards checked
 * after a co_await: _alive says whether the view still exists, _loadGen whether a newer load has
 * begun. ReportsScreen wraps the view as a page, and registerReportsScreen hands the navigation a
 * factory for it.
 */
#include "features/reports/ui/reports_view.h"

#include <QAccessible>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/common/reports_nav.h"
#include "features/common/ui/focus_palette.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_editor_sheet.h"
#include "features/focus/ui/focus_style.h"
#include "features/reports/ui/reports_cards.h"
#include "features/review/review.model.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo_module.h"
#include "features/todo/todo_ticks.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "l10n/texts/focus_texts.h"
#include "l10n/texts/shared_texts.h"
#include "providers/locale.provider.h"
#include "ui/animation_controller.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/toast.service.h"

namespace quillory {

namespace reports_view {

Core &coreOf(const ReportsDeps &deps) {
    return deps.focus->core();
}

QString languageOf(const ReportsDeps &deps) {
    return coreOf(deps).localeProvider().languageCode();
}

}  // namespace reports_view

// The limits are exclusive below and inclusive above: 860 is wide and 859 is not, 560 is no longer
// stacked. Between 560 and 599 the header sits on one line while the year's labels are still
// thinned out.
ReportsShape ReportsShape::at(int width) {
    return {width >= 860, width < 560, width < 600};
}

bool reportsTotalsInOneRow(int width) {
    return width >= 640;
}

// The first day counts as 0, so in a week starting on Monday, Thursday gives 3 and is too early,
// while Friday gives 4 and passes.
bool reportsPlanNextWeekTime(const QString &today, int weekStart) {
    return days::diffDays(days::startOfWeek(today, weekStart), today) >= 4;
}

// The initialisers read _deps and not the parameter, which has been moved from by then. This
// relies on _deps being declared before the members that are built from it.
ReportsView::ReportsView(ReportsDeps deps, std::function<void()> onBack, int bottomPadding, QWidget *parent)
    : QWidget(parent),
      _deps(std::move(deps)),
      _focus(&_deps.focus->focusProvider()),
      _clock(reports_view::coreOf(_deps).clock()),
      _api(_deps.request),
      _onBack(std::move(onBack)),
      _bottomPadding(bottomPadding) {
    setObjectName(QStringLiteral("planner-reports-view"));
    _periodMotion = new AnimationController(kPeriodMotionMs, this);
    // At 1 the highlight rests on the current period, as there has been no switch to animate yet.
    _periodMotion->setValue(1);
    Core &core = reports_view::coreOf(_deps);
    // The cards receive the palette by value, so a change of theme or locale has to fetch it again
    // and rebuild them; wrapping alone would leave the old colours in the list.
    _palette = TodoPalette::of(core.themeProvider(), core.localeProvider(), this, [this] {
        Core &c = reports_view::coreOf(_deps);
        _palette = TodoPalette::of(c.themeProvider(), c.localeProvider());
        _palette.wrap(this);
        _rebuild();
    });
    _palette.wrap(this);
    // Showing the view is enough to make the reports reachable from the focus screens; with a live
    // registration in place the call does nothing.
    registerReportsScreen(_deps);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("reports-scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(_scroll);
    // Asks for more rows once fewer than 400 pixels remain below: with a maximum of 2000 that
    // starts at 1601. The handler may fire on each scroll step, as maybeLoadMore() turns away
    // calls that come too early or twice.
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (_scroll->verticalScrollBar()->maximum() - value < 400) maybeLoadMore();
    });

    _anchor = today();
    // The revisions are noted before connecting, so that the first change signal is measured
    // against the present state and does not reload for history that was already there.
    _seenHistoryRev = _focus->historyRevision();
    _seenDataRev = _focus->removalRevision();
    _seenCatalogueRev = _focus->labelsRevision();
    connect(_focus, &FocusProvider::changed, this, [this] { _onFocus(); });
    connect(_focus, &FocusProvider::sessionFiled, this, [this] { _onSessionFiled(); });
    if (_deps.todo)
        connect(&_deps.todo->todoProvider(), &TodoProvider::changed, this, [this] {
            // Task titles and completion are looked up while the cards are built, so a changed
            // task needs a rebuild but no load. Before the first statistics arrive this is
            // skipped.
            if (_stats) _rebuild();
        });
    // Runs with no range and no statistics yet, so the card builder has to cope with both being
    // empty.
    _rebuild();
}

ReportsView::~ReportsView() {
    *_alive = false;
    // The clock does not belong to the view, so a reload still pending is withdrawn here.
    if (_reloadTimer) _clock.cancel(*_reloadTimer);
}

void ReportsView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A widget is shown again each time it returns from being hidden; only the first time starts
    // the initial loads.
    if (_started) return;
    _started = true;
    // After the first frame: the cached figures, then fresh ones.
    QTimer::singleShot(0, this, [this] {
        // Neither task is awaited, so the figures and the review history load side by side and a
        // slow history does not hold up the cards.
        _firstLoads();
        loadHistory();
    });
}

QCoro::Task<void> ReportsView::_firstLoads() {
    // The copy lives in the coroutine's frame and shares the flag with the view. After a co_await
    // it can be read even when the view is gone, which a member could not.
    const auto alive = _alive;
    // The refresh has to wait for this one: starting both together would raise _loadGen twice and
    // the cached figures would be thrown away as outdated.
    co_await load(false);
    if (!*alive) co_return;
    co_await load(true);
}

// The day comes from the focus provider's time and not from the system clock directly, so the
// reports and the focus timers agree on when a day ends.
QString ReportsView::today() const {
    return days::localDate(QDateTime::fromMSecsSinceEpoch(_focus->nowMs()));
}

bool ReportsView::reviewUnlocked() const {
    return reportsPlanNextWeekTime(today(), _weekStart);
}

// With no range loaded this answers true, the state in which there is nothing later to move to.
bool ReportsView::atToday() const {
    return !_range || _range->holds(today());
}

ReportsLookup ReportsView::lookup() const {
    ReportsLookup l;
    l.timers = _focus->timers();
    l.labels = _focus->sortedLabels();
    if (_deps.todo) {
        TodoProvider *todos = &_deps.todo->todoProvider();
        l.todo = [todos](const QString &id) -> std::optional<ReportsTodo> {
            const auto item = todos->byId(id);
            if (!item) return std::nullopt;
            return ReportsTodo{item->title, item->isCompleted, item->labelUgid};
        };
    }
    l.noLabel = SharedTexts::texts().focusLabelNone();
    l.deletedLabel = focusTexts().focusLabelDeleted();
    l.deletedTimer = focusTexts().focusDeletedTimer();
    l.faint = _palette.faint();
    return l;
}

// ---- Moving the span ---------------------------------------------------------

void ReportsView::_closeSessions() {
    // A new span or filter starts again with three sessions, so pages opened for the span before
    // are not fetched for the next one.
    _sessionLimit = 3;
    _sessionsOpen = false;
}

QCoro::Task<void> ReportsView::_reload() {
    _closeSessions();
    co_await load(true);
}

QCoro::Task<void> ReportsView::setPeriod(ReportsPeriod period) {
    // Choosing the current period again must stop here, or _periodBefore would equal _period and
    // the anchor would jump back to today.
    if (period == _period) co_return;
    _periodBefore = _period;
    _period = period;
    if (MotionPrefs::reduceMotion())
        _periodMotion->setValue(1);
    else {
        _periodMotion->setValue(0);
        _periodMotion->animateTo(1, kPeriodMotionMs);
    }
    // A new period opens on the span holding today, whatever span was shown before.
    _anchor = today();
    co_await _reload();
}

QCoro::Task<void> ReportsView::step(int direction) {
    // Steps forward end at the span that holds today. Without a loaded range there is nothing to
    // step from, so the call is dropped.
    if (!_range || (direction > 0 && atToday())) co_return;
    const auto alive = _alive;
    const QString next = co_await reportsStepAnchor(*_deps.calendar, reports_view::languageOf(_deps), _period, *_range,
                                                    direction, today());
    if (!*alive) co_return;
    _anchor = next;
    co_await _reload();
}

QCoro::Task<void> ReportsView::toToday() {
    _anchor = today();
    co_await _reload();
}

QCoro::Task<void> ReportsView::chooseLabel(QString value) {
    // "No label" is kept as a flag beside an empty _labelFilter, since an empty filter alone
    // already means all labels. So "label:none" gives true and nullopt, "" gives false and
    // nullopt, and an id gives false and that id.
    _unlabelled = value == QLatin1String("label:none");
    _labelFilter = value.isEmpty() || _unlabelled ? std::nullopt : std::optional<QString>(value);
    co_await _reload();
}

QCoro::Task<void> ReportsView::chooseTimer(QString value) {
    _timerFilter = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    co_await _reload();
}

// ---- Loading -------------------------------------------------------------------

bool ReportsView::_matches(const FocusSession &session) const {
    return reportsMatches(session, _timerFilter, _labelFilter, _unlabelled);
}

void ReportsView::_applySessions(const QList<FocusSession> &all, bool fromServer) {
    QList<FocusSession> kept;
    for (const FocusSession &s : all)
        if (_matches(s)) kept.append(s);
    _sessions = kept.mid(0, _sessionLimit);
    // With a limit of 3, four rows are asked for. Four matches show three and report more. If only
    // two of the four match, two are shown, yet a server answer longer than the limit still
    // reports more, as further matches may follow. At the limit of 500 no extra row is asked for,
    // so paging ends there.
    _hasMore = kept.size() > _sessionLimit || (all.size() > _sessionLimit && fromServer);
}

QCoro::Task<void> ReportsView::load(bool refresh) {
    // The newest load wins: if load 5 is still waiting when load 6 starts, load 5 finds _loadGen
    // at 6 after its next wait and leaves without touching the state.
    const int gen = ++_loadGen;
    const auto alive = _alive;
    const QString weekStart = co_await _calendarWeekStart();
    // The call is made for _weekStart, which it sets and reviewUnlocked() reads; the date it
    // returns is not needed here.
    Q_UNUSED(weekStart);
    if (!*alive || gen != _loadGen) co_return;
    const ReportsRange range =
        co_await reportsRangeFor(*_deps.calendar, reports_view::languageOf(_deps), _period, _anchor, today());
    if (!*alive || gen != _loadGen) co_return;
    const std::optional<QString> label = _labelArg();
    FocusStatsQuery query{label, refresh, _timerFilter, _unlabelled};
    FocusProvider *focus = _focus;
    // All three requests are made before the first is awaited, so they can overlap instead of
    // adding up their waiting times.
    auto current = focus->loadStats(range.from, range.to, query);
    auto before = focus->loadStats(range.prevFrom, range.prevTo, query);
    auto sessions =
        focus->loadRangeSessions(range.from, range.to, label, _timerFilter, _unlabelled, askFor(_sessionLimit));
    const FocusStats stats = co_await current;
    const FocusStats prev = co_await before;
    const FocusRangeSessions rows = co_await sessions;
    // Nothing is stored until all three answers are in, so the range, its figures, the comparison
    // and the sessions change together and the cards do not mix two spans.
    if (!*alive || gen != _loadGen) co_return;
    _range = range;
    _stats = stats;
    _prevSeconds = prev.focusSeconds;
    _applySessions(rows.sessions, rows.fromServer);
    _rebuild();
    ++_loadsApplied;
    Q_EMIT loaded();
}

QCoro::Task<void> ReportsView::_loadSessions() {
    if (!_range) co_return;
    // Reads the generation without raising it: a page must not cancel a full load, but a full load
    // begun meanwhile makes this page outdated.
    const int gen = _loadGen;
    const auto alive = _alive;
    const ReportsRange range = *_range;
    const FocusRangeSessions rows = co_await _focus->loadRangeSessions(range.from, range.to, _labelArg(), _timerFilter,
                                                                       _unlabelled, askFor(_sessionLimit));
    if (!*alive || gen != _loadGen) co_return;
    _applySessions(rows.sessions, rows.fromServer);
    _rebuild();
    ++_loadsApplied;
    Q_EMIT loaded();
}

QCoro::Task<void> ReportsView::seeAllSessions() {
    // Set before loading, because maybeLoadMore() pages on scrolling only while the list is open.
    _sessionsOpen = true;
    co_await loadMoreSessions();
}

QCoro::Task<void> ReportsView::loadMoreSessions() {
    if (_loadingMore || !_hasMore || _sessionLimit >= kMaxSessions) co_return;
    const auto alive = _alive;
    // Has to be set before _rebuild(), which moves the scroll bar and can so reach
    // maybeLoadMore(); the flag keeps that from starting a second page.
    _loadingMore = true;
    // The limit grows from 3 to 13 to 23 and so on up to 500. Each page asks for the list from its
    // start with the larger limit, so rows added or removed in between leave no gaps or doubles.
    _sessionLimit = nextLimit(_sessionLimit);
    _rebuild();
    co_await _loadSessions();
    if (!*alive) co_return;
    // Cleared even when the page was dropped for a newer load, or paging would stay blocked.
    _loadingMore = false;
    _rebuild();
    // Checked again from the event loop, since a page that leaves the end still within reach
    // causes no scrolling that would ask for the next one.
    QTimer::singleShot(0, this, [this] { maybeLoadMore(); });
}

void ReportsView::maybeLoadMore() {
    if (!_sessionsOpen || !_hasMore || _loadingMore) return;
    const QScrollBar *bar = _scroll->verticalScrollBar();
    if (bar->maximum() - bar->value() < 400) loadMoreSessions();
}

void ReportsView::setAllTasks() {
    _allTasks = true;
    _rebuild();
}

QCoro::Task<QString> ReportsView::_calendarWeekStart() {
    const ReportsCalendarSettings s = co_await _deps.calendar->settings(reports_view::languageOf(_deps));
    _weekStart = s.weekStart;
    co_return days::startOfWeek(today(), s.weekStart);
}

// An empty _history means not loaded yet, an empty list in it means nothing to show. A failed
// request therefore keeps weeks shown earlier and puts in an empty list only when there were none;
// historyLoaded is emitted either way.
QCoro::Task<void> ReportsView::loadHistory() {
    const auto alive = _alive;
    const QString weekStart = co_await _calendarWeekStart();
    if (!*alive) co_return;
    try {
        const QList<ReviewHistoryWeek> weeks = co_await _api.history(weekStart, today(), 12);
        if (!*alive) co_return;
        QList<ReportsHistoryWeek> shown;
        for (const ReviewHistoryWeek &w : weeks) shown.append({w.weekStart, w.focusSeconds});
        _history = shown;
    } catch (...) {
        if (!*alive) co_return;
        if (!_history) _history = QList<ReportsHistoryWeek>{};
    }
    _rebuild();
    Q_EMIT historyLoaded();
}

// ---- Reacting to the focus controller ----------------------------------------------

void ReportsView::_onFocus() {
    // The provider's signal also comes for changes that do not concern the reports, so the
    // revisions decide: new history or a removal loads again, a label change alone rebuilds, and
    // anything else is ignored.
    if (_focus->historyRevision() == _seenHistoryRev && _focus->removalRevision() == _seenDataRev) {
        if (_focus->labelsRevision() != _seenCatalogueRev) {
            _seenCatalogueRev = _focus->labelsRevision();
            _rebuild();
        }
        return;
    }
    _seenHistoryRev = _focus->historyRevision();
    _seenDataRev = _focus->removalRevision();
    load(true);
    loadHistory();
}

void ReportsView::_onSessionFiled() {
    // A burst of sessions gives one reload, after the last.
    if (_reloadTimer) _clock.cancel(*_reloadTimer);
    QPointer<ReportsView> self(this);
    // Sessions filed at 0, 1000 and 1500 ms lead to a single load at 3500 ms, as each one cancels
    // the timer before it.
    _reloadTimer = _clock.callLater(kReloadAfterSessionMs, [self] {
        if (!self) return;
        // The timer has fired, so its id is forgotten; otherwise the next session or the
        // destructor would cancel a timer that no longer exists.
        self->_reloadTimer.reset();
        self->load(true);
    });
}

// ---- Destructive actions -----------------------------------------------------------

QCoro::Task<void> ReportsView::deleteSession(FocusSession session) {
    // The session is taken by value because it is read again after the dialog, when a load may
    // have replaced the list it came from.
    const auto alive = _alive;
    const FocusTexts &l = focusTexts();
    const FocusPalette palette = FocusPalette::of(reports_view::coreOf(_deps));
    const bool ok = co_await showFocusConfirm(this, SharedTexts::texts().commonDelete(), l.focusDeleteSessionConfirm(),
                                              palette, l.focusDeleteSessionTitle());
    if (!ok || !*alive) co_return;
    const bool deleted = co_await _focus->deleteSession(session.sessionUgid);
    if (!*alive) co_return;
    if (deleted) {
        // The row goes at once, without waiting for a load. Matching by id makes this harmless
        // when the list has been replaced during the request and the row is already gone.
        _sessions.erase(std::remove_if(_sessions.begin(), _sessions.end(),
                                       [&](const FocusSession &s) { return s.sessionUgid == session.sessionUgid; }),
                        _sessions.end());
        _rebuild();
    }
    ToastService::show(this, deleted ? l.focusSessionDeleted() : l.focusSessionDeleteFailed(),
                       deleted ? ToastIcon::Success : ToastIcon::Cloud, std::chrono::seconds(3));
}

QCoro::Task<void> ReportsView::clearScope(QString name, std::optional<QString> labelUgid,
                                          std::optional<QString> timerUgid, bool unlabelled) {
    const auto alive = _alive;
    const FocusTexts &l = focusTexts();
    const FocusPalette palette = FocusPalette::of(reports_view::coreOf(_deps));
    const bool ok = co_await showFocusConfirm(this, l.reportsClearSessions(), l.reportsClearConfirm(), palette,
                                              l.reportsClearTitle(name));
    // _busy is tested after the dialog, since another clearing may have begun while it was open.
    if (!ok || !*alive || _busy) co_return;
    _busy = true;
    _rebuild();
    const std::optional<qint64> count = co_await _focus->clearScope(labelUgid, timerUgid, unlabelled);
    if (!*alive) co_return;
    _busy = false;
    // The test is whether a count came back, not its size: clearing a scope with zero sessions is
    // a success, and only nullopt is a failure.
    ToastService::show(this, count ? l.reportsCleared() : l.reportsClearFailed(),
                       count ? ToastIcon::Success : ToastIcon::Cloud, std::chrono::seconds(3));
    if (!count) {
        _rebuild();
        co_return;
    }
    // A filter on the timer just cleared is lifted, so that the following load shows the remaining
    // focus and not an empty report.
    if (timerUgid && timerUgid == _timerFilter) _timerFilter.reset();
    co_await load(true);
}

QCoro::Task<void> ReportsView::clearHistory() {
    const auto alive = _alive;
    const FocusTexts &l = focusTexts();
    const FocusPalette palette = FocusPalette::of(reports_view::coreOf(_deps));
    const bool ok = co_await showFocusConfirm(this, l.focusClearHistory(), l.focusClearHistoryConfirm(), palette,
                                              l.focusClearHistoryTitle());
    if (!ok || !*alive || _busy) co_return;
    _busy = true;
    _rebuild();
    const bool cleared = co_await _focus->clearHistory();
    if (!*alive) co_return;
    _busy = false;
    _rebuild();
    ToastService::show(this, cleared ? l.focusHistoryCleared() : l.focusClearHistoryFailed(),
                       cleared ? ToastIcon::Success : ToastIcon::Cloud, std::chrono::seconds(3));
}

// ---- Doors out -------------------------------------------------------------------------

QCoro::Task<void> ReportsView::openReview(std::optional<QString> weekStart) {
    const auto alive = _alive;
    const QString current = co_await _calendarWeekStart();
    if (!*alive || !_deps.openReview) co_return;
    co_await _deps.openReview(this, weekStart.value_or(current));
    if (!*alive) co_return;
    // The history is read again once the review has closed, so the chart reflects what is stored
    // by then.
    co_await loadHistory();
}

QCoro::Task<void> ReportsView::openHistory() {
    const auto alive = _alive;
    const QString current = co_await _calendarWeekStart();
    if (!*alive || !_deps.openHistory) co_return;
    const std::optional<QString> picked = co_await _deps.openHistory(this, current);
    if (!*alive || !picked) co_return;
    co_await openReview(*picked);
}

QCoro::Task<void> ReportsView::openTask(QString todoUgid) {
    if (!_deps.todo) co_return;
    TodoProvider &todos = _deps.todo->todoProvider();
    const std::optional<TodoItem> item = todos.byId(todoUgid);
    if (!item) co_return;
    const auto alive = _alive;
    const std::optional<TodoEditorResult> result = co_await showTodoEditor(this, *_deps.todo, *item);
    if (!result || !*alive) co_return;
    const TodoTexts &t = todoTexts();
    QString message;
    QList<TodoItem> before;
    // Each case fills the earlier items and the message together, and only when the provider
    // really changed something. An empty list below therefore means there is nothing to undo, as
    // after the focus outcome.
    switch (*result) {
        case TodoEditorResult::deleted:
            if (const auto removed = todos.deleteItem(todoUgid)) before = {*removed}, message = t.todoDeleted();
            break;
        case TodoEditorResult::focus:
            break;
        case TodoEditorResult::completed:
            if (const auto earlier = todos.setCompleted(todoUgid, true))
                before = {*earlier}, message = t.todoMovedToArchive();
            break;
        case TodoEditorResult::skipped:
            if (const auto earlier = todos.skip(todoUgid)) before = {*earlier}, message = t.plannerMarkedWontDo();
            break;
        case TodoEditorResult::deletedFollowing: {
            const auto gone = todos.deleteFollowing(todoUgid);
            if (gone.count >= 1) before = gone.undo, message = SharedTexts::texts().todoDeletedAll(gone.count);
            break;
        }
    }
    if (before.isEmpty()) co_return;
    // One offer at a time, on the view: a new one lets the one before lapse.
    if (!_undoOffer)
        _undoOffer = std::make_unique<TodoTicks>(
            &todos, _clock, TodoTicks::Flush::quiet, [] { return QString(); }, [this] { _syncUndoBar(); });
    _undoOffer->offerItems(message, std::move(before));
}

QString ReportsView::undoMessage() const {
    return _undoOffer ? _undoOffer->offerMessage() : QString();
}

void ReportsView::undoNow() {
    if (_undoOffer) _undoOffer->undoNow();
}

void ReportsView::_syncUndoBar() {
    if (_undoBar) {
        // The old bar is hidden at once so that two never show, but deleted later, because this
        // can run from a click on its own undo button.
        _undoBar->hide();
        _undoBar->deleteLater();
    }
    // The pointer clears itself only when the widget is really deleted, so until then it has to be
    // reset by hand.
    _undoBar = nullptr;
    if (!_undoOffer || !_undoOffer->hasOffer()) return;
    _undoBar = new TodoUndoBar(
        _palette, _undoOffer->offerMessage(), todoTexts().pdfEditorUndo(), [this] { undoNow(); }, this);
    _undoBar->setObjectName(QStringLiteral("reports-undo-bar"));
    _placeUndo();
    _undoBar->show();
    _undoBar->raise();
    // The bar appears without taking the keyboard focus, so screen readers are told about it with
    // an alert.
    QAccessibleEvent alert(_undoBar->messageLabel(), QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void ReportsView::_placeUndo() {
    if (!_undoBar) return;
    // A view 800 wide and 600 high with a bottom padding of 32 gives a bar 560 wide at x 120 and y
    // 528, since the gap is max(24, 22). At 400 wide the bar shrinks to 368, leaving 16 on each
    // side.
    const int w = std::min(width() - 32, 560);
    const int h = 48;
    _undoBar->setGeometry((width() - w) / 2, height() - std::max(24, _bottomPadding - 10) - h, w, h);
}

// ---- Chips -----------------------------------------------------------------------------

QList<std::pair<QString, QString>> ReportsView::labelOptions() const {
    QList<std::pair<QString, QString>> out{{QString(), focusTexts().reportsAllLabels()},
                                           {QStringLiteral("label:none"), SharedTexts::texts().focusLabelNone()}};
    bool seen = false;
    for (const FocusLabel &label : _focus->sortedLabels()) {
        out.append({label.labelUgid, label.name});
        seen = seen || label.labelUgid == _labelFilter;
    }
    // A label deleted while it is the filter is no longer in the list, but keeps an option so that
    // the chip can still show what is being filtered.
    if (_labelFilter && !seen) out.append({*_labelFilter, focusTexts().focusLabelDeleted()});
    return out;
}

QList<std::pair<QString, QString>> ReportsView::timerOptions() const {
    const ReportsLookup l = lookup();
    const FocusStats *stats = _stats ? &*_stats : nullptr;
    QList<std::pair<QString, QString>> out{{QString(), focusTexts().reportsAllTimers()}};
    bool seen = false;
    for (const FocusTimer &timer : l.timers) {
        out.append({timer.timerUgid, reportsTimerName(l, timer.timerUgid, stats)});
        seen = seen || timer.timerUgid == _timerFilter;
    }
    if (_timerFilter && !seen) out.append({*_timerFilter, reportsTimerName(l, *_timerFilter, stats)});
    return out;
}

QList<qint64> ReportsView::chartValues() const {
    if (!_range || !_stats) return {};
    QList<qint64> values = bucketSeconds(_stats->days, _range->buckets);
    if (_palette.rtl) std::reverse(values.begin(), values.end());
    return values;
}

// ---- Building ------------------------------------------------------------------------

void ReportsView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const ReportsShape shape = ReportsShape::at(width());
    // Packs the three layout flags into one number: 900 gives 1, 700 gives 0, 580 gives 4 and 500
    // gives 6. Resizing from 700 to 650 keeps the key and the cards; going below 600 changes it
    // and rebuilds.
    const int key = int(shape.wide) | int(shape.headerStacked) << 1 | int(shape.sparseYear) << 2;
    if (key != _shapeKey) _rebuild();
    _placeUndo();
}

void ReportsView::_rebuild() {
    const ReportsShape shape = ReportsShape::at(width());
    _shapeKey = int(shape.wide) | int(shape.headerStacked) << 1 | int(shape.sparseYear) << 2;
    // Read before the content is swapped, which can reset the bar; it is put back below, and Qt
    // limits it to the new range if the list got shorter.
    const int scrollValue = _scroll->verticalScrollBar()->value();
    ReportsCardsInput in{*this, _palette, shape, reports_view::languageOf(_deps), _onBack, _bottomPadding, _deps};
    QWidget *content = buildReportsContent(in);
    // Taken out first because setWidget() would delete the old content on the spot, while a
    // rebuild is often caused by a control inside it. Deleting it later lets that control finish
    // its handler.
    QWidget *old = _scroll->takeWidget();
    _scroll->setWidget(content);
    content->setAutoFillBackground(false);  // the page's own background shows through
    _content = content;
    if (old) old->deleteLater();
    _scroll->verticalScrollBar()->setValue(scrollValue);
    if (_undoBar) _undoBar->raise();
    Q_EMIT rebuilt();
}

// ---- The page ----------------------------------------------------------------------------

ReportsScreen::ReportsScreen(ReportsDeps deps, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reportsScreen"));
    Core &core = reports_view::coreOf(deps);
    _palette = TodoPalette::of(core.themeProvider(), core.localeProvider());
    FocusPalette::of(core).wrap(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QPointer<ReportsScreen> self(this);
    _view = new ReportsView(
        std::move(deps),
        [self] {
            if (!self) return;
            if (Navigator *nav = Navigator::of(self)) nav->pop();
        },
        32, this);
    column->addWidget(_view);
}

void ReportsScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (_palette.papercraft) {
        p.fillRect(rect(), QColor::fromRgba(0xFFF5F0E8));
        return;
    }
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor::fromRgba(0xFF00123E));
    g.setColorAt(1, QColor::fromRgba(0xFF011A53));
    p.fillRect(rect(), g);
}

void registerReportsScreen(ReportsDeps deps) {
    // The pieces the factory holds die with their app; a later app registers anew.
    static QPointer<QObject> owner;
    // Both conditions are needed: the factory stays registered after its focus provider is gone,
    // and only the cleared owner then lets a new registration through.
    if (ReportsNav::registered() && owner) return;
    owner = &deps.focus->focusProvider();
    // Each factory keeps its own pointer to the provider it was made with, because owner moves on
    // at the next registration. Once that provider is gone the factory returns null and does not
    // touch the pointers in deps.
    QPointer<QObject> alive = owner;
    ReportsNav::registerFactory([deps, alive]() -> QWidget * { return alive ? new ReportsScreen(deps) : nullptr; });
}

}  // namespace quillory
