#include "features/planner/ui/planner_screen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "config/look.h"
#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/common/ui/focus_palette.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/label_suggestions.h"
#include "features/focus/ui/focus_week_card.h"
#include "features/goal/daily_goal.service.h"
#include "features/goal/goal_module.h"
#include "features/goal/ui/focus_goal_bar.h"
#include "features/planner/planner.provider.h"
#include "features/planner/planner_module.h"
#include "features/planner/ui/planner_decision_banner.h"
#include "features/planner/ui/planner_header_buttons.h"
#include "features/planner/ui/planner_parts.h"
#include "features/planner/ui/planner_screen_sections.h"
#include "features/planner/ui/planner_settings_sheet.h"
#include "features/planner/ui/planner_views_day.h"
#include "features/planner/ui/planner_views_month.h"
#include "features/planner/ui/planner_views_panel.h"
#include "features/planner/ui/planner_views_week.h"
#include "features/reports/ui/reports_view.h"
#include "features/review/week_plan.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo_module.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_screen.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/todo_texts.h"
#include "providers/locale.provider.h"
#include "ui/typing_focus.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/device_helper.h"

namespace quillory {

// The helpers in the initialiser list receive the screen before the body has run, when `_loads`,
// the palette and today are not yet set, so their constructors must not depend on those. Loads
// start before the change signals are connected; nothing is lost by that, because the _build at
// the end reads whatever state is there by then.
PlannerScreen::PlannerScreen(PlannerModule &app, QWidget *parent)
    : QWidget(parent),
      _app(app),
      _clock(app.core().clock()),
      _todos(app.todo().todoProvider()),
      _planner(app.plannerProvider()),
      _focus(&app.focus().focusProvider()),
      _goals(&app.goal().dailyGoalService()),
      _nav(std::make_unique<PlannerNavigation>(*this)),
      _actions(std::make_unique<PlannerTodoActions>(*this)),
      _sheets(std::make_unique<PlannerSheets>(*this)),
      _parts(std::make_unique<PlannerPageParts>(*this)),
      _bars(std::make_unique<PlannerBars>(this, _clock)),
      _drag(std::make_unique<PlannerDrag>(this)) {
    setObjectName(QStringLiteral("plannerScreen"));
    // Today is handed over as a function, so the loads see the new date after _checkDay or
    // _becameVisible has moved it.
    _loads = new PlannerLoads(
        _planner, _focus, _clock, [this] { return _today; }, [this] { _scheduleBuild(); }, this);
    // The callback fetches the palette with the short form of `of`, which passes no callback, so a
    // theme change adds no further listener from here.
    _palette = TodoPalette::of(app.core().themeProvider(), app.core().localeProvider(), this, [this] {
        _palette = TodoPalette::of(_app.core().themeProvider(), _app.core().localeProvider());
        _palette.wrap(this);
        _scheduleBuild();
    });
    _palette.wrap(this);
    _today = days::todayIso(_clock);
    _root = new QVBoxLayout(this);
    _root->setContentsMargins(0, 0, 0, 0);
    _root->setSpacing(0);

    if (_todos.isLoaded())
        detach(_todos.syncNow(true), this, "[Planner] todo sync");
    else
        detach(_todos.ensureLoaded(), this, "[Planner] todos");
    detach(_planner.ensureLoaded(), this, "[Planner] settings");
    if (_focus)
        connect(_focus, &FocusProvider::goalReached, this, [this](const FocusGoalReached &e) { _onGoalReached(e); });
    _loadLabelSuggestions();
    detach(_sheets->loadPanel(), this, "[Planner] panel");
    // The filter sits on the application because keys and drag releases may be delivered to
    // widgets other than this one. The destructor takes it off again.
    qApp->installEventFilter(this);
    _armDayCheck();

    connect(&_todos, &TodoProvider::changed, this, [this] { _scheduleBuild(); });
    connect(&_planner, &PlannerProvider::changed, this, [this] { _scheduleBuild(); });
    connect(&_app.core().localeProvider(), &LocaleProvider::changed, this, [this] { _scheduleBuild(); });
    if (_goals) connect(_goals, &DailyGoalService::changed, this, [this] { _scheduleBuild(); });
    if (_focus) {
        // The provider tells every second while a timer runs; only what the
        // page shows of it rebuilds the page.
        _focusShown = _focusKey();
        connect(_focus, &FocusProvider::changed, this, [this] {
            QString key = _focusKey();
            if (key == _focusShown) return;
            _focusShown = std::move(key);
            _scheduleBuild();
        });
    }
    _build();
}

// The flag goes up first: a signal or helper that still calls in during destruction then finds
// _scheduleBuild and _build doing nothing.
PlannerScreen::~PlannerScreen() {
    _disposed = true;
    qApp->removeEventFilter(this);
    _clock.cancel(_dayTimer);
}

// This getter and those after it ask the helper that owns the state at the time of the call.
const std::optional<PlannerFrame> &PlannerScreen::frame() const {
    return _loads->frame();
}

std::optional<QString> PlannerScreen::anchor() const {
    return _nav->anchor();
}

std::optional<QString> PlannerScreen::monthDay() const {
    return _nav->monthDay();
}

bool PlannerScreen::reportsShown() const {
    return _sheets->reportsShown();
}

bool PlannerScreen::sidePanelOpen() const {
    return _sheets->sidePanelOpen();
}

std::optional<QString> PlannerScreen::panelList() const {
    return _sheets->panelList();
}

int PlannerScreen::prefetchedCount() const {
    return _loads->prefetchedCount();
}

int PlannerScreen::buildCounter() const {
    return _loads->buildCounter();
}

std::optional<QString> PlannerScreen::decisionAskKey() const {
    return _sheets->decisionAskKey();
}

std::optional<QString> PlannerScreen::addingOn() const {
    return _sheets->addingOn();
}

std::optional<QRect> PlannerScreen::dragRect() const {
    return _drag->rect();
}

QString PlannerScreen::undoMessage() const {
    return _bars->undoMessage();
}

void PlannerScreen::undoNow() {
    _bars->undoNow();
}

QString PlannerScreen::_language() const {
    return _app.core().localeProvider().languageCode();
}

// The timer fires once, so the callback arms the next one itself after checking. `_dayTimer`
// thereby holds the latest timer, the one the destructor has to cancel.
void PlannerScreen::_armDayCheck() {
    _dayTimer = _clock.callLater(kDayCheckMs, [self = QPointer<PlannerScreen>(this)] {
        if (!self) return;
        self->_checkDay();
        self->_armDayCheck();
    });
}

// With "2025-03-09" held and the clock on "2025-03-10", today moves and a build is queued; on the
// same date nothing happens. A page without an anchor follows along, since _buildCalendar falls
// back to today.
void PlannerScreen::_checkDay() {
    const QString now = days::todayIso(_clock);
    if (now == _today) return;
    // The anchor stays; only what "today" means moves.
    _today = now;
    _scheduleBuild();
}

// Three changes in one turn of the event loop give one build: the first sets the flag and the
// other two return. If buildNow runs before the timer fires, _build clears the flag and the timer
// then does nothing.
void PlannerScreen::_scheduleBuild() {
    if (_buildPending || _disposed) return;
    _buildPending = true;
    QTimer::singleShot(0, this, [this] {
        if (_buildPending) _build();
    });
}

void PlannerScreen::buildNow() {
    _build();
}

// The first show refreshes nothing, as the constructor has already started the loads. Later shows
// do so only after a hide, which is why `_visible` is tested before it is set.
void PlannerScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (_shownOnce && !_visible) _becameVisible();
    _shownOnce = true;
    _visible = true;
}

void PlannerScreen::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    _visible = false;
}

// Catches up on what may have changed while hidden. The date is read again without waiting for the
// day timer, and the decision is forgotten before the build that asks for it.
void PlannerScreen::_becameVisible() {
    if (_todos.isLoaded()) detach(_todos.syncNow(true), this, "[Planner] todo sync");
    _loadLabelSuggestions();
    _today = days::todayIso(_clock);
    _sheets->forgetDecision();
    _scheduleBuild();
}

void PlannerScreen::_loadLabelSuggestions() {
    // Quick add guesses labels from them; a load within 120 s asks nothing.
    LabelSuggestions &suggestions = _app.focus().labelSuggestions();
    // The suggestions object is given as the context, not this screen, because the load belongs to
    // the focus module.
    detach(suggestions.load(), &suggestions, "[Planner] label suggestions");
}

// The bars are placed at once, while the costlier rebuild is queued, so a run of resize events
// does not build the page for each of them.
void PlannerScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _bars->place();
    // Layout, header form and where the banners go follow the size.
    _scheduleBuild();
}

QString PlannerScreen::_focusKey() const {
    if (!_focus) return {};
    // Labels and history, the dots of tasks being focused on and their whole
    // minutes: the running clock itself is not shown here.
    QStringList parts{QString::number(_focus->labelsRevision()), QString::number(_focus->tasksRevision()),
                      QString::number(_focus->historyRevision()), QString::number(_focus->removalRevision())};
    for (const FocusTimer &t : _focus->timers()) {
        if (!t.runTodoUgid) continue;
        parts << *t.runTodoUgid + QLatin1Char(':') + QString::number(_focus->taskFocusState(*t.runTodoUgid)) +
                     QLatin1Char(':') + QString::number(_focus->todoFocusSeconds(*t.runTodoUgid) / 60);
    }
    return parts.join(QLatin1Char('|'));
}

// Today is added from the live state as well, so it counts as soon as the goal is reached even if
// the history does not say so yet. The set absorbs a day found in both.
QSet<QString> PlannerScreen::_goalDays() const {
    QSet<QString> days;
    if (!_goals) return days;
    if (const auto record = _goals->today())
        for (const DailyGoalDay &day : record->history)
            if (day.reached) days.insert(day.date);
    if (_goals->live().reached) days.insert(_today);
    return days;
}

// The field in use and the week card are children of the page and would be deleted with it, so
// both are moved to the screen first. With no page, nothing is removed, which lets the lists and
// reports branches call this on repeated builds.
void PlannerScreen::_clearPage() {
    _keepTyping();
    if (_page && _weekCard && _page->isAncestorOf(_weekCard)) {
        _weekCard->hide();
        _weekCard->setParent(this);
    }
    if (_page) {
        _root->removeWidget(_page);
        _page->hide();
        _page->deleteLater();
    }
    _page = nullptr;
    _body = nullptr;
}

// Only one field is kept. If one is already waiting to be placed, it stays and the page is not
// searched.
void PlannerScreen::_keepTyping() {
    if (!_page || _kept) return;
    // A field the user is typing in outlives the page: the new page takes it
    // back, so no rebuild drops what is typed or the keyboard.
    PlannerQuickAdd *kept = nullptr;
    for (PlannerQuickAdd *add : _page->findChildren<PlannerQuickAdd *>()) {
        if (!add->inUse()) continue;
        // The first field in use is taken unless a later one has the keyboard: with text left in
        // one and the cursor in the next, the next is kept.
        if (!kept || add->hasKeyboard()) kept = add;
    }
    if (!kept) return;
    // Read before the field is moved, since reparenting and hiding take the focus away.
    _keptHadKeyboard = kept->hasKeyboard();
    _kept = kept;
    kept->setParent(this);
    kept->hide();
}

// Hands over the kept field if it is for the same day and form, and makes `parent` its owner. Null
// tells the caller to create a new one. A second call in the same build gets null too, as the
// field is given out once. It is still hidden on return; _settleKept shows it.
PlannerQuickAdd *PlannerScreen::takeKeptQuickAdd(const QString &day, bool compact, QWidget *parent) {
    if (!_kept || _kept->day() != day || _kept->compact() != compact) return nullptr;
    PlannerQuickAdd *add = _kept;
    _kept = nullptr;
    add->setParent(parent);
    _placedKept = add;
    return add;
}

void PlannerScreen::_settleKept() {
    // A field no view took back (the view changed) goes now.
    if (_kept) {
        _kept->deleteLater();
        _kept = nullptr;
    }
    // Both values are cleared while being read, so the next build starts without leftovers. The
    // guarded pointer covers a field deleted since it was placed.
    QPointer<PlannerQuickAdd> placed = std::exchange(_placedKept, nullptr);
    const bool hadKeyboard = std::exchange(_keptHadKeyboard, false);
    if (!placed) return;
    // Changing the parent has hidden the field, so it must be shown before it gets the keyboard
    // back.
    placed->show();
    if (hadKeyboard) TypingFocus::giveBack(placed->field()->editor());
}

// The flag is cleared before building, so a change signalled during the build can queue another
// one. The kept field is settled last, when the views have had their chance to take it.
void PlannerScreen::_build() {
    _buildPending = false;
    if (_disposed) return;
    _buildPage();
    _settleKept();
}

void PlannerScreen::_buildPage() {
    const QString language = _language();
    // Taking the request uses it up. wantLists makes this very build show the lists, while setView
    // is put off until the build is over and skipped if the lists are no longer wanted by then.
    if (_planner.takeListsRequest()) {
        _nav->wantLists();
        QTimer::singleShot(0, this, [self = QPointer<PlannerScreen>(this)] {
            if (self && self->_nav->listsWanted()) self->_nav->setView(PlannerView::lists, std::nullopt, false);
        });
    }
    const PlannerSettings settings = _planner.settingsFor(language, days::localeFirstDay(language));
    _settings = settings;
    _languageOfBuild = language;
    const bool tablet = DeviceHelper::isTablet(this);
    // Width counts only on tablet-class devices: 1099 px gives the tablet layout, 1100 px the
    // desktop one, and a phone stays a phone at any width.
    const PlannerLayout layout =
        !tablet ? PlannerLayout::phone : (width() >= 1100 ? PlannerLayout::desktop : PlannerLayout::tablet);
    _layout = layout;
    const bool phone = layout == PlannerLayout::phone;
    // The calendar view the user chose wins; without one it is the day on a phone and the week
    // elsewhere. The line after lets a pending lists request override even a stored view.
    const PlannerView calendarView = settings.calendarView.value_or(phone ? PlannerView::day : PlannerView::week);
    _view = _nav->listsWanted() ? PlannerView::lists : settings.view.value_or(calendarView);
    const int bottomRoom = phone ? 110 : 32;
    if (_showInstead(bottomRoom)) return;
    _buildCalendar(settings, language, phone, bottomRoom);
}

// Returns true when the lists or the reports fill the screen, so that no calendar page is built.
// The lists are tested first and win when both are asked for. Whichever is not shown is deleted,
// while the shown one is reused by later builds and keeps its state.
bool PlannerScreen::_showInstead(int bottomRoom) {
    const auto dropReports = [this] {
        if (!_reports) return;
        _root->removeWidget(_reports);
        _reports->hide();
        _reports->deleteLater();
        _reports = nullptr;
    };
    if (_view == PlannerView::lists) {
        // Without a context, a late onAddOnDay from the old page opens no sheet.
        _ctx.reset();
        _clearPage();
        dropReports();
        if (!_lists) {
            _lists = new TodoScreen(
                _app,
                [self = QPointer<PlannerScreen>(this)] {
                    if (!self || !self->_settings) return;
                    const PlannerSettings s = *self->_settings;
                    const bool onPhone = self->_layout == PlannerLayout::phone;
                    self->_nav->setView(s.calendarView.value_or(onPhone ? PlannerView::day : PlannerView::week),
                                        self->_today);
                },
                this);
            _root->addWidget(_lists);
        }
        _lists->show();
        return true;
    }
    if (_lists) {
        _root->removeWidget(_lists);
        _lists->hide();
        _lists->deleteLater();
        _lists = nullptr;
    }
    if (_sheets->reportsShown()) {
        _ctx.reset();
        _clearPage();
        if (!_reports) {
            _reports = new ReportsView(
                _app.reportsDeps(), [this] { _sheets->showReports(false); }, bottomRoom, this);
            _root->addWidget(_reports);
        }
        _reports->show();
        return true;
    }
    dropReports();
    return false;
}

// Collects what the views need for one build: copies of palette, settings and frame, and callbacks
// into the helpers. `_layout` must be set before, as it is dereferenced. The callbacks hold a
// guarded pointer, so one that fires after the screen is gone does nothing.
std::optional<PlannerCtx> PlannerScreen::_ctxFor(const PlannerFrame &frame, const PlannerSettings &settings,
                                                 const QString &language) {
    PlannerCtx c;
    c.palette = _palette;
    c.l10n = &todoTexts();
    c.language = language;
    c.layout = *_layout;
    c.settings = settings;
    c.today = _today;
    c.frame = frame;
    if (_focus)
        for (const FocusLabel &label : _focus->sortedLabels()) c.focusLabels.insert(label.labelUgid, label);
    c.calendars = _loads->events().calendars;
    c.shortDays = _loads->shortDays();
    c.goalDays = _goalDays();
    c.focus = _focus;
    c.calendar = &_planner.calendar();
    c.clock = &_clock;
    QPointer<PlannerScreen> self(this);
    c.onToggle = [self](const TodoItem &t) {
        if (self) self->_actions->toggle(t);
    };
    c.onSkip = [self](const TodoItem &t) {
        if (self) self->_actions->skip(t);
    };
    c.onMove = [self](const TodoItem &t, const QString &day) {
        if (self) self->_actions->move(t, day);
    };
    c.onMoveMany = [self](const QList<TodoItem> &ts, const QString &day) {
        if (self) self->_actions->moveMany(ts, day);
    };
    c.onAdd = [self](const QString &day, const QString &title, const std::optional<QString> &label) {
        if (self) self->_actions->add(day, title, label);
    };
    c.onOpen = [self](const TodoItem &t) {
        if (self) detach(self->_actions->open(t), self, "[Planner] open");
    };
    c.onOpenDay = [self](const QString &day) {
        if (self) self->_nav->setView(PlannerView::day, day);
    };
    c.onAddOnDay = [self](const QString &day) {
        if (self && self->_ctx) self->_sheets->openAdd(day);
    };
    // The scroll area is looked up at each move, not captured, so a drag that goes on through a
    // rebuild works with the new body.
    c.onDragMoved = [self](const QPoint &pos) {
        if (self) self->_drag->moved(self->_body, pos);
    };
    c.onDragStopped = [self] {
        if (self) self->_drag->stopped();
    };
    return c;
}

void PlannerScreen::_buildCalendar(const PlannerSettings &settings, const QString &language, bool phone,
                                   int bottomRoom) {
    const QString anchorDay = _nav->anchor().value_or(_today);
    const std::optional<PlannerFrame> frame =
        _planner.isLoaded() ? _loads->frameFor(_view, anchorDay, settings, language) : std::nullopt;
    const QList<TodoItem> items = _todos.items();
    const QList<TodoItem> late = leftovers(items, _today);
    _loads->ensureShortDays(late, settings, language);

    const std::optional<PlannerCtx> ctx = frame ? _ctxFor(*frame, settings, language) : std::nullopt;
    _ctx = ctx;

    // The limits are separate: at 950 px outside the phone layout there is room for the side
    // panel, yet the header is compact, since that one needs 1000 px.
    const bool wide = !phone && width() >= 900;
    const QString weekStart = days::startOfWeek(_today, settings.weekStart);
    if (_planner.isLoaded()) _sheets->askDecision(weekStart);
    std::optional<QString> decision;
    if (const auto d = _planner.decisionFor(weekStart)) decision = d->text;
    const bool planTime = isPlanNextWeekTime(_today, settings.weekStart);
    _sidePanelShown = _sheets->sidePanelOpen() && wide && ctx.has_value();
    // Beside the side panel or in a window lower than 560 px, the banners move into the scrolling
    // body.
    _bannersScroll = _sidePanelShown || height() < 560;
    _compactHeader = phone || width() < 1000;

    // Read before _clearPage, which drops `_body`. Coming from the lists or reports there is no
    // body, so the page starts at the top.
    const int oldScroll = _body ? _body->verticalScrollBar()->value() : 0;
    _clearPage();
    _page = new QWidget(this);
    _page->setObjectName(QStringLiteral("plannerPage"));
    auto *column = new QVBoxLayout(_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top area: the focus card, and the banners when they do not scroll.
    auto *top = new QScrollArea(_page);
    top->setObjectName(QStringLiteral("plannerTopArea"));
    top->setFrameShape(QFrame::NoFrame);
    top->setWidgetResizable(true);
    top->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    top->viewport()->setAutoFillBackground(false);
    auto *topContent = new QWidget(top);
    topContent->setAutoFillBackground(false);
    auto *topColumn = new QVBoxLayout(topContent);
    topColumn->setContentsMargins(16, 12, 16, 0);
    topColumn->setSpacing(10);
    bool topUsed = false;
    if (_focus) {
        // The card is created once and then moved from page to page, with its palette renewed each
        // time.
        if (!_weekCard) {
            _weekCard = new FocusWeekCard(
                _app, FocusPalette::of(_app), [this] { _sheets->showReports(true); }, topContent);
            _weekCard->setObjectName(QStringLiteral("planner-reports-bar"));
            _weekCard->setMaximumWidth(1240);
        } else {
            _weekCard->setParent(topContent);
            _weekCard->setPalette(FocusPalette::of(_app));
        }
        topColumn->addWidget(_weekCard, 0, Qt::AlignHCenter);
        _weekCard->show();
        topUsed = true;
    }
    QWidget *banners = _parts->banners(decision, planTime);
    if (banners && !_bannersScroll) {
        topColumn->addWidget(banners);
        topUsed = true;
    }
    top->setWidget(topContent);
    // At a height of 800 px the top area takes 360 px at most; longer content scrolls inside it.
    top->setMaximumHeight(int(height() * 0.45));
    top->setVisible(topUsed);
    column->addWidget(top);

    column->addWidget(_parts->header(_page, frame ? frame->title : QString(), wide, !_focus));

    auto *bodyRow = new QHBoxLayout;
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    _body = new QScrollArea(_page);
    _body->setObjectName(QStringLiteral("plannerBody"));
    _body->setFrameShape(QFrame::NoFrame);
    _body->setWidgetResizable(true);
    _body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body->viewport()->setAutoFillBackground(false);
    auto *bodyContent = new QWidget(_body);
    bodyContent->setAutoFillBackground(false);
    auto *bodyColumn = new QVBoxLayout(bodyContent);
    bodyColumn->setContentsMargins(16, 8, 16, bottomRoom);
    bodyColumn->setSpacing(10);
    if (banners && _bannersScroll) bodyColumn->addWidget(banners);
    PlannerRangeSummary summary;
    if (ctx && frame && _todos.isLoaded()) {
        // The loads are asked for first and the data read afterwards, so the grouping uses what is
        // available now.
        _loads->ensureEvents(*frame);
        _loads->ensureFocus(*frame);
        const auto tasks = tasksByDay(items, frame->from, frame->to, _today);
        const auto events = eventsByDay(_loads->events().events, frame->from, frame->to);
        // The summary covers the frame's week, not the whole range the tasks are grouped over. The
        // week must not be empty, as first and last need an element.
        summary = rangeSummary(items, frame->week.first(), frame->week.last(), _today);
        QWidget *view = _parts->view(*ctx, tasks, events);
        view->setMaximumWidth(_view == PlannerView::day ? 760 : 1240);
        view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Centred, as wide as it may be.
        auto *centre = new QHBoxLayout;
        // With stretches of 1, 1000 and 1 the view takes nearly the full row until it meets its
        // maximum. In a row of 1568 px a day view stops at 760, and the remaining 808 px are split
        // into 404 on either side.
        centre->addStretch(1);
        centre->addWidget(view, 1000);
        centre->addStretch(1);
        bodyColumn->addLayout(centre);
    }
    bodyColumn->addStretch(1);
    _body->setWidget(bodyContent);
    _body->viewport()->installEventFilter(this);
    bodyRow->addWidget(_body, 1);
    // `_sidePanelShown` includes the test for a context, so dereferencing it is valid here.
    if (_sidePanelShown) bodyRow->addWidget(_parts->sidePanel(_page, *ctx, summary));
    column->addLayout(bodyRow, 1);

    _root->addWidget(_page);
    _page->show();
    // A scroll bar clamps to its current range, so the old position is set only once the new
    // content is in and the page shown.
    _body->verticalScrollBar()->setValue(oldScroll);
    // The new page is the youngest child and would lie above the bars.
    _bars->raise();
    // A week shown anew scrolls today's box into view, once.
    const QString revealKey =
        frame && _view == PlannerView::week ? frame->week.first() + QLatin1Char('|') + _today : QString();
    // The key joins the week's first day and today. Rebuilding the same week leaves the scroll
    // position alone, while a new day scrolls again. Paging to a week without today keeps the
    // stored key; leaving the week view clears it, so coming back reveals today anew.
    if (!revealKey.isEmpty() && revealKey != _revealedWeek && frame->week.contains(_today)) {
        _revealedWeek = revealKey;
        // Put off by one turn so the boxes have been laid out. By then another build may have
        // replaced the body, hence the lookup by name.
        QTimer::singleShot(0, this, [self = QPointer<PlannerScreen>(this), day = _today] {
            if (!self || !self->_body || !self->_body->widget()) return;
            if (auto *box = self->_body->widget()->findChild<QWidget *>(QStringLiteral("plannerWeekBox-") + day))
                self->_body->ensureWidgetVisible(box, 0, 16);
        });
    } else if (revealKey.isEmpty()) {
        _revealedWeek.clear();
    }
}

bool PlannerScreen::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto *widget = qobject_cast<QWidget *>(watched);
            // Each key once, where it is first delivered in this window.
            if (!widget || widget->window() != window()) break;
            // Qt offers an ignored key to the parents in turn and this filter sees each stop; the
            // widgets between the focused one and the window are passed over.
            if (widget != QApplication::focusWidget() && widget != window()) break;
            if (auto *keyEvent = dynamic_cast<QKeyEvent *>(event); keyEvent && _nav->onKey(keyEvent)) return true;
            break;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::TouchCancel:
        case QEvent::TouchEnd:
            // A release anywhere in the application ends a running drag. The event itself is not
            // swallowed and goes on to its widget.
            if (_drag->rect()) _drag->stopped();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// The page is rebuilt in any case, for the goal marks. The message appears only while the screen
// is visible and for a goal reached today, so one reported for another date stays quiet.
void PlannerScreen::_onGoalReached(const FocusGoalReached &event) {
    _scheduleBuild();
    if (!_visible || !isVisible() || event.localDate != _today) return;
    _bars->showGoalReached(_palette);
}

}  // namespace quillory
