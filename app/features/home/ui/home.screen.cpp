/*
 * Shows the app's tabs in one stack, with a side rail on wide windows and a bottom menu on narrow
 * ones, and runs the work that starts with the home screen. Tabs are built on their first visit
 * and refreshed on later ones, at most once per throttle interval. The constructor builds the
 * layout and connects the signals; the first show then queues the startup work, so that painting
 * comes before dialogs, syncs and version checks. Much of that work is coroutines that may outlast
 * the screen, so they hold a QPointer to it and test it after waiting.
 */
#include "features/home/ui/home.screen.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/core.h"
#include "features/cloud/cloud_files.provider.h"
#include "features/cloud/cloud_module.h"
#include "features/decks/box_sync.service.h"
#include "features/decks/decks_module.h"
#include "features/decks/full_sync.service.h"
#include "features/decks/test_sync.service.h"
#include "features/decks/ui/deck_sync_banner.h"
#include "features/decks/ui/home_main_widget.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/goal/daily_goal.service.h"
#include "features/goal/goal_module.h"
#include "features/goal/ui/goal_island_card.h"
#include "features/goal/ui/goal_reached_sheet.h"
#include "features/home/home_module.h"
#include "features/home/open_with.service.h"
#include "features/home/ui/home_decks_tab.h"
#include "features/home/ui/home_review.h"
#include "features/home/ui/modern.menu.h"
#include "features/home/ui/tablet_navigation_rail.h"
#include "features/home/ui/top_bar.h"
#include "features/home/version_check.service.h"
#include "features/library/library_module.h"
#include "features/menu_bar/menu_bar_module.h"
#include "features/menu_bar/ui/menu_bar_panel_binder.h"
#include "features/notebooks/note.provider.h"
#include "features/notebooks/notebooks_module.h"
#include "features/notebooks/ui/notebooks_main.h"
#include "features/planner/planner_module.h"
#include "features/planner/ui/planner_screen.h"
#include "features/reminders/notification.service.h"
#include "features/reminders/reengagement_notification.service.h"
#include "features/reminders/reminders_module.h"
#include "features/reminders/study_reminder.service.h"
#include "features/reports/ui/reports_view.h"
#include "features/settings/ui/settings.widget.h"
#include "features/store/ui/update_pill.h"
#include "features/text_actions/text_actions.service.h"
#include "features/text_actions/text_actions_module.h"
#include "features/todo/todo_module.h"
#include "features/todo/ui/todo_home_card.h"
#include "l10n/texts/home_texts.h"
#include "providers/connection.provider.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/preferences.h"
#include "services/secure_storage.service.h"
#include "services/session_cleanup.service.h"
#include "services/stores/deck.store.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/app_lifecycle.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/device_helper.h"
#include "utils/value_notifier.h"
#include "widgets/common/app_direction.h"
#include "widgets/common/modal_sheet.h"

namespace quillory {

namespace {

QString currentToken() {
    return ApiService::token().value_or(QString());
}

// The English texts are set first when no locale is current yet, so the pointer is not
// dereferenced before a locale was chosen.
const HomeTexts &texts() {
    if (!HomeTexts::current()) HomeTexts::setCurrentLocale(QStringLiteral("en"));
    return *HomeTexts::current();
}

QString tabName(int tab) {
    const HomeTexts &l = texts();
    switch (tab) {
        case HomeScreen::Library:
            return l.navLibrary();
        case HomeScreen::Cloud:
            return l.navMyCloud();
        case HomeScreen::Dashboard:
            return l.navHome();
        case HomeScreen::Decks:
            return l.navFlashcards();
        case HomeScreen::Settings:
            return l.commonSettings();
        case HomeScreen::Notebooks:
            return l.navNotebooks();
        default:
            return l.navTodos();
    }
}

bool isPaper(Core &c) {
    return c.themeProvider().themeName() == QLatin1String("papercraft");
}

// A tab whose feature is not built yet says so plainly.
class TabPlaceholder : public QWidget {
public:
    TabPlaceholder(HomeModule &context, int tab, QWidget *parent) : QWidget(parent), _context(context), _tab(tab) {
        setObjectName(QStringLiteral("tab%1").arg(tab));
        auto *column = new QVBoxLayout(this);
        // One part of the free height goes above the texts and two below, so they sit about a
        // third of the way down rather than in the middle.
        column->addStretch(1);
        _title = new QLabel(this);
        _title->setObjectName(QStringLiteral("tabTitle"));
        _title->setTextFormat(Qt::PlainText);
        _title->setAlignment(Qt::AlignCenter);
        _note = new QLabel(this);
        _note->setObjectName(QStringLiteral("tabNote"));
        _note->setTextFormat(Qt::PlainText);
        _note->setAlignment(Qt::AlignCenter);
        _note->setWordWrap(true);
        column->addWidget(_title);
        column->addWidget(_note);
        column->addStretch(2);
        retranslate();
    }
    // Sets the texts and the colours together, because HomeScreen::retranslate calls it for a
    // change of language as well as for a change of theme. The constructor uses it for the first
    // fill too.
    void retranslate() {
        const QString name = tabName(_tab);
        const bool paper = isPaper(_context);
        _title->setText(name);
        _note->setText(texts().dialogModuleAvailableSoon(name));
        const QString fg = paper ? QStringLiteral("#4E342E") : QStringLiteral("white");
        _title->setStyleSheet(QStringLiteral("color:%1;font-size:28px;font-weight:bold;").arg(fg));
        _note->setStyleSheet(
            QStringLiteral("color:%1;font-size:15px;")
                .arg(paper ? QStringLiteral("rgba(78,52,46,170)") : QStringLiteral("rgba(255,255,255,170)")));
    }

private:
    HomeModule &_context;
    int _tab;
    QLabel *_title;
    QLabel *_note;
};

// The home tab until the dashboard's own layout exists: the todo card.
class HomeCardsTab : public QScrollArea {
public:
    HomeCardsTab(HomeModule &context, std::function<void()> openTodos, QWidget *parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("tab%1").arg(int(HomeScreen::Dashboard)));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(24, 20, 24, 110);
        // The island on top until the dashboard places its tiles.
        _island = makeGoalIslandTile(context, true, content);
        _island->setMaximumWidth(720);
        column->addWidget(_island);
        column->setAlignment(_island, Qt::AlignHCenter | Qt::AlignTop);
        column->addSpacing(16);
        // As wide as the island, centred: aligned alone it would keep the
        // width its texts ask for.
        auto *card = new TodoHomeCard(context, std::move(openTodos), content);
        card->setMaximumWidth(720);
        auto *cardRow = new QHBoxLayout;
        // The card's stretch of 1000 against 1 on each side gives it nearly the whole row until it
        // reaches its maximum of 720. Beyond that the two side stretches share the rest equally,
        // which centres it: in a row of 1000, about 140 stays free on each side.
        cardRow->addStretch(1);
        cardRow->addWidget(card, 1000);
        cardRow->addStretch(1);
        column->addLayout(cardRow);
        // The presenter is passed as a function, so it is looked up when the watcher asks for it
        // and not fixed while the tab is being built.
        auto *watcher = new GoalHomeWatcher([&context] { return context.goal().goalReachedPresenter(); },
                                            &context.goal().dailyGoalService(), AppLifecycle::instance(), content);
        column->addWidget(watcher);
        column->addStretch(1);
        setWidget(content);
        content->setAutoFillBackground(false);
        // The island's texts, digits and side are taken when it is made: a
        // change of language or theme makes it again.
        LocaleProvider &locale = context.core().localeProvider();
        // Both signals below lead here, and the key, such as "en|papercraft", tells whether
        // language or theme really differs from what the island was made with. A signal that
        // leaves both as they were makes nothing new.
        const auto remake = [this, &context, column, content, &locale] {
            const QString key = locale.languageCode() + QLatin1Char('|') + context.core().themeProvider().themeName();
            if (key == _islandKey || !_island) return;
            _islandKey = key;
            // The position is read before the insert: the new island takes the old one's place and
            // pushes it one down. The old one is hidden at once, since deleteLater leaves it alive
            // until the event loop runs and both would show until then.
            const int at = column->indexOf(_island);
            GoalIslandTile *fresh = makeGoalIslandTile(context, true, content);
            fresh->setMaximumWidth(720);
            column->insertWidget(at, fresh, 0, Qt::AlignHCenter | Qt::AlignTop);
            _island->hide();
            _island->deleteLater();
            _island = fresh;
        };
        // Stored for the island made above, so that a first change signal with the same language
        // and theme does not replace it.
        _islandKey = locale.languageCode() + QLatin1Char('|') + context.core().themeProvider().themeName();
        connect(&locale, &LocaleProvider::changed, this, remake);
        connect(&context.core().themeProvider(), &ThemeProvider::changed, this, remake);
    }
    GoalIslandTile *island() const { return _island; }

private:
    QPointer<GoalIslandTile> _island;
    QString _islandKey;
};

}  // namespace

// An initial tab outside the range is clamped, so -1 opens tab 0 and TabCount opens the last one.
// updateIndex, in contrast, ignores such an index.
HomeScreen::HomeScreen(HomeModule &context, int initialTab, QWidget *parent)
    : QWidget(parent), _context(context), _currentIndex(qBound(0, initialTab, TabCount - 1)) {
    setObjectName(QStringLiteral("home"));
    // The list needs one entry per tab before buildLayout runs, because ensureBuilt reads and
    // writes it by index. A null entry means that the tab has not been built.
    for (int i = 0; i < TabCount; ++i) _screens << nullptr;
    _visitedScreens.insert(_currentIndex);
    // The focus screens open the reports through this.
    registerReportsScreen(_context.planner().reportsDeps());
    buildLayout();
    AppDirection::apply(this, _context.core().localeProvider());

    connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this,
            [this](AppLifecycleState s) { onLifecycle(int(s)); });
    connect(&_context.core().connectionProvider(), &ConnectionProvider::changed, this, [this] {
        const bool online = _context.core().connectionProvider().isOnline();
        if (_rail) _rail->setOnline(online);
        if (_bottomMenu) _bottomMenu->setOnline(online);
    });
    connect(&_context.core().themeProvider(), &ThemeProvider::changed, this, [this] { retranslate(); });
    connect(&_context.core().localeProvider(), &LocaleProvider::changed, this, [this] { retranslate(); });
    FullSyncService &sync = _context.decks().fullSync();
    // The three signals drive one banner: started finds and shows it, progress changes its text,
    // finished hides it and lets go of it.
    connect(&sync, &FullSyncService::started, this, &HomeScreen::showSyncBanner);
    connect(&sync, &FullSyncService::progress, this, &HomeScreen::showSyncProgress);
    connect(&sync, &FullSyncService::finished, this, &HomeScreen::hideSyncBanner);

    detach(checkToken(), this, "Home: token check");
    detach(updateLastAppOpenTime(_context.core().preferences(), _context.core().clock()), this, "Home: last open time");
}

// The banner belongs to the app and not to this screen, so it would stay visible if the screen
// went away in the middle of a sync.
HomeScreen::~HomeScreen() {
    hideSyncBanner();
}

void HomeScreen::buildLayout() {
    // Must be known before ensureBuilt below, which picks the layout of the decks tab by it. The
    // value is worked out again on each resize.
    _wide = DeviceHelper::isTablet(this);
    _stack = new QStackedWidget(this);
    _stack->setObjectName(QStringLiteral("tabStack"));
    // An empty page per tab makes the stack's index equal the tab's number from the start.
    // ensureBuilt and resizeEvent swap pages in place to keep it so.
    for (int i = 0; i < TabCount; ++i) _stack->addWidget(new QWidget(_stack));  // never visited: empty
    ensureBuilt(_currentIndex);

    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto settings = [this] { showSettingsBottomSheet(); };
    auto select = [this](int tab) { updateIndex(tab); };

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The wide layout at desktop sizes; a narrow window gets the bottom menu.
    _rail = new TabletNavigationRail(
        _context, [select](int item) { select(TabletNavigationRail::tabForItem(item)); }, settings, this);
    _rail->setOnline(_context.core().connectionProvider().isOnline());
    row->addWidget(_rail);
    _topBar = new TopBar(_context, settings, _currentIndex == Dashboard, content);
    column->addWidget(_topBar);
    column->addWidget(_stack, 1);
    row->addWidget(content, 1);
    // The bottom menu and the update pill are children of the screen but in no layout: they lie
    // over the content, and resizeEvent has to place them by hand.
    _bottomMenu =
        new ModernMenu(_context, _currentIndex, select, _context.core().connectionProvider().isOnline(), this);
    _updatePill = new AppUpdatePill(this);
    // The initial tab has no refresh time yet: its first return refreshes.
    _stack->setCurrentIndex(_currentIndex);
    _rail->setSelectedItem(TabletNavigationRail::itemForTab(_currentIndex));
}

// Chooses between rail and bottom menu for the new size, and replaces a decks tab whose layout
// does not fit. The settings button of the top bar shows only when narrow, where the rail with its
// own settings entry is hidden.
void HomeScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _wide = DeviceHelper::isTablet(this);
    _sized = true;
    // A decks tab built before the window had its size gets its layout now:
    // the panel when wide, the phone list (made once) when narrow.
    const bool wrongDecks =
        _wide ? !dynamic_cast<HomeDecksTab *>(_screens[Decks])
              : !dynamic_cast<HomeDecksTab *>(_screens[Decks]) && !dynamic_cast<HomeMainWidget *>(_screens[Decks]);
    // Wide accepts only HomeDecksTab, while narrow accepts that or HomeMainWidget. Growing from
    // narrow to wide therefore swaps the list for the panel, but shrinking again keeps the panel.
    // A placeholder is replaced in either case, and a decks tab not yet built is left for its
    // first visit.
    if (_screens[Decks] && wrongDecks) {
        QWidget *old = _screens[Decks];
        // ensureBuilt returns at once for a tab that has an entry, so the entry is cleared first.
        // It also deletes the page it finds at the tab's index, so an empty page is put there and
        // the old view, now one further on, is taken out before the call.
        _screens[Decks] = nullptr;
        _stack->insertWidget(Decks, new QWidget(_stack));
        _stack->removeWidget(old);
        old->deleteLater();
        ensureBuilt(Decks);
        // Inserting and removing pages can move the stack's current page, so the selected tab is
        // set again.
        _stack->setCurrentIndex(_currentIndex);
    }
    if (_rail) _rail->setVisible(_wide);
    if (_topBar) _topBar->setSettingsVisible(!_wide);
    if (_bottomMenu) {
        _bottomMenu->setVisible(!_wide);
        _bottomMenu->setGeometry(0, height() - ModernMenu::kHeight, width(), ModernMenu::kHeight);
        // The menu shares its area with the content beneath it and has to be on top to be seen and
        // clicked.
        _bottomMenu->raise();
    }
    placeUpdatePill();
}

// Called after a resize and after a tab change, since the place depends on the size and the
// visibility on the tab. In a narrow window of 400 by 800, a pill of 120 by 40 goes to x 264 and y
// 664; the 96 below it keeps it off the bottom edge where the menu lies, while 16 is enough when
// wide.
void HomeScreen::placeUpdatePill() {
    if (!_updatePill) return;
    _updatePill->setVisible(_currentIndex == Dashboard);
    const int bottom = _wide ? 16 : 96;
    _updatePill->move(width() - 16 - _updatePill->width(), height() - bottom - _updatePill->height());
}

// Null both for an index out of range and for a tab that has not been built yet.
QWidget *HomeScreen::tabView(int index) const {
    return index >= 0 && index < TabCount ? _screens[index] : nullptr;
}

// Builds a tab once and puts it in place of its empty page. The index must be in range, which the
// callers see to. A Decks tab asked for while the window is not wide and has had no resize yet
// matches neither decks branch and gets the placeholder, which resizeEvent then replaces.
void HomeScreen::ensureBuilt(int index) {
    if (_screens[index]) return;
    QWidget *old = _stack->widget(index);
    // The decks tab waits for the window's size to pick its layout.
    QWidget *view = nullptr;
    if (index == Decks && _wide)
        view = new HomeDecksTab(_context, _stack, [this] { updateIndex(Library); });
    else if (index == Decks && _sized)
        view = new HomeMainWidget(
            _context, [this] { updateIndex(Library); }, _stack);
    else if (index == Settings)
        view = new SettingsWidget(_context, _stack);
    else if (index == Planner)
        view = new PlannerScreen(_context, _stack);
    else if (index == Library)
        view = _context.library().createTab([this] { showDecksAfterLibraryAdd(); }, _stack);
    else if (index == Notebooks)
        view = new NotebooksMain(_context.notebooks(), _stack);
    else if (index == Dashboard)
        view = new HomeCardsTab(
            _context, [this] { updateIndex(Planner); }, _stack);
    else
        view = new TabPlaceholder(_context, index, _stack);
    // The view goes in at the tab's index and moves the old page to the next one; removing that
    // page brings the later tabs back to their own numbers. removeWidget only takes the page out
    // of the stack, so it is deleted separately.
    _stack->insertWidget(index, view);
    _stack->removeWidget(old);
    delete old;
    _screens[index] = view;
}

// The one way to change tabs, used by rail, menu and the tabs' own callbacks, so that stack, rail,
// menu, top bar and pill agree on the selection. Choosing the current tab again counts as a return
// and may refresh it.
void HomeScreen::updateIndex(int index) {
    if (index < 0 || index >= TabCount) return;
    if (QWidget *focus = focusWidget()) focus->clearFocus();
    // Has to be read before the insert below, after which each tab would look visited.
    const bool firstVisit = !_visitedScreens.contains(index);
    _currentIndex = index;
    _visitedScreens.insert(index);
    ensureBuilt(index);
    _stack->setCurrentIndex(index);
    if (_rail) _rail->setSelectedItem(TabletNavigationRail::itemForTab(index));
    if (_bottomMenu) _bottomMenu->setCurrentIndex(index);
    if (_topBar) _topBar->setDashboardActive(index == Dashboard);
    placeUpdatePill();
    if (firstVisit)
        _lastTabRefresh.insert(index, _context.core().clock().nowMs());  // freshly built, nothing to refresh
    else
        maybeRefreshTab(index);
}

// The interval runs from the last refresh that fired, or from the tab's first visit; a throttled
// return does not extend it. With a stamp at time t, a return before t + kRefreshThrottleMs is
// skipped and one exactly then refreshes. A tab without a stamp refreshes at once.
void HomeScreen::maybeRefreshTab(int index) {
    const qint64 now = _context.core().clock().nowMs();
    const auto last = _lastTabRefresh.constFind(index);
    if (last != _lastTabRefresh.constEnd() && now - *last < kRefreshThrottleMs) {
        qDebug().noquote() << "[TabRefresh] tab=" + QString::number(index) + " throttled";
        return;
    }
    // Stamped before the work starts, so quick returns during a slow refresh do not start a second
    // one, and a failed refresh waits out the interval as well.
    _lastTabRefresh.insert(index, now);
    qDebug().noquote() << "[TabRefresh] tab=" + QString::number(index) + " fired";
    _refreshCount[index] += 1;
    switch (index) {
        case Dashboard:
            dashboardRefreshTick().bump();
            break;
        case Decks:
            homeMainRefreshTick().bump();
            // The tick is bumped for both decks layouts; the panel is also refreshed directly,
            // while for the phone list the cast gives null.
            if (auto *decks = dynamic_cast<HomeDecksTab *>(_screens[Decks])) decks->refresh();
            break;
        case Notebooks:
            detach(_context.notebooks().noteProvider().refreshAll(), this, "notebooks refresh");
            break;
        case Cloud:
            detach(_context.cloud().cloudFilesProvider().refreshAll(), this, "cloud refresh");
            break;
        default:
            break;  // the other tabs refresh themselves as they show
    }
}

bool HomeScreen::showTodosSection() {
    Navigator *nav = Navigator::of(this);
    // Another page over the home screen keeps the action for itself.
    if (!nav || nav->isCovered(this)) return false;
    updateIndex(Planner);
    return true;
}

void HomeScreen::showSettingsBottomSheet() {
    if (!OverlayHost::of(this)) return;
    // The qualifier is needed: inside the class the plain name finds this member, which hides the
    // free function of the same name.
    quillory::showSettingsBottomSheet(this, _context);
}

void HomeScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Show events come again whenever the screen is hidden and shown, so the flag keeps the
    // connection and the startup work to one run.
    if (_firstFrameDone) return;
    _firstFrameDone = true;
    if (Navigator *nav = Navigator::of(this))
        connect(nav, &Navigator::routesChanged, this, [this] { onRoutesChanged(); });
    // After the first frame is painted.
    QTimer::singleShot(0, this, [this] { firstFrame(); });
}

// Starts the work that needs a visible home screen. The detached tasks are not awaited here, so
// they may overlap; only the cloud's first refresh is made to wait, and only when a full sync is
// due.
void HomeScreen::firstFrame() {
    detach(checkAndShowReengagementDialog(), this, "Home: re-engagement dialog");
    OpenWithService::instance().notifyReady();
    MenuBarPanelBinder &panel = _context.menuBar().menuBarPanelBinder();
    // The panel keeps this function and may call it after the screen has gone. The QPointer is
    // null by then, and the answer is false.
    panel.setTodosSectionOpener([self = QPointer<HomeScreen>(this)] { return self && self->showTodosSection(); });
    panel.attach(_context.focus().focusProvider(), _context.core().localeProvider(), _context.todo().todoProvider());
    // A settings request from the runner that waited for the home screen.
    _context.textActions().textActions().openPending();
    // The review reminder lives as long as the home screen.
    new HomeReview(_context, this);
    // Planner loading, cloud files, the menu-bar panel and pending text
    // actions join here as they are built.
    qDebug().noquote() << "[Home] CloudFilesProvider.initialize() starting";
    detach(VersionCheckService::checkVersion(_context.core().api(), _context.core().sharedDatabase(),
                                             _context.core().clock(), _context.core().notices(), this),
           this, "Home: version check");
    detach(_context.decks().testSync().drain(), this, "Home: test answers");
    // The goal's local copy for every tab; the home tab's watcher asks the
    // server for today while it shows.
    detach(_context.goal().dailyGoalService().load(), this, "Home: daily goal");
    FullSyncService &sync = _context.decks().fullSync();
    CloudFilesProvider &cloud = _context.cloud().cloudFilesProvider();
    if (sync.isDue()) {
        // The full sync lists the cloud and fills its mirror; the cloud's own
        // first refresh follows it rather than racing it for the mirror.
        auto fullSyncThenCloud = [](FullSyncService *sync, QPointer<CloudFilesProvider> cloud,
                                    QPointer<HomeScreen> self) -> QCoro::Task<void> {
            // Service, provider and screen come in as parameters because the coroutine's frame
            // keeps those. Captures would live in the lambda object, which ends with this block
            // while the sync may still be waiting.
            co_await sync->run(self);
            // Both are tested again after the sync, during which either may have been destroyed.
            if (cloud && self) co_await cloud->initialize();
        };
        detach(fullSyncThenCloud(&sync, &cloud, this), this, "Home: full sync, then the cloud");
    } else {
        detach(cloud.initialize(), this, "Home: cloud files");
    }
    _startupWorkStarted = true;
}

// Reacts only to the step from covered to uncovered. Pushing a second page over the first, or a
// route change while the screen is on top, leaves the top bar alone.
void HomeScreen::onRoutesChanged() {
    Navigator *nav = Navigator::of(this);
    if (!nav) return;
    const bool covered = nav->isCovered(this);
    if (_wasCovered && !covered && _topBar) _topBar->becameVisibleAgain();
    _wasCovered = covered;
}

// The state arrives as an int from the constructor's connection and is turned back into the enum
// here. A resume records the time of use, and a pause schedules the reminders meant for the time
// away.
void HomeScreen::onLifecycle(int state) {
    switch (AppLifecycleState(state)) {
        case AppLifecycleState::Resumed:
            detach(updateLastAppOpenTime(_context.core().preferences(), _context.core().clock()), this,
                   "Home: last open time");
            break;
        case AppLifecycleState::Paused:
            detach(scheduleReengagementNotifications(), this, "Home: re-engagement notifications");
            break;
        default:
            break;
    }
}

// Runs for language and theme changes alike. Only placeholders are updated here, and entries not
// built yet are skipped because the cast of null gives null. The update call repaints the
// background, whose colours depend on the theme.
void HomeScreen::retranslate() {
    for (QWidget *w : _screens)
        if (auto *p = dynamic_cast<TabPlaceholder *>(w)) p->retranslate();
    update();
}

// Looks at the token in memory first and reads the secure storage only when there is none. A read
// that throws leaves the token empty, which ends the same way as having none stored: local data is
// cleared and the login page shown.
QCoro::Task<void> HomeScreen::checkToken() {
    QPointer<HomeScreen> self(this);
    QString token = currentToken();
    if (token.isEmpty()) {
        try {
            token = (co_await SecureStorageService::getToken(_context.core().preferences())).value_or(QString());
        } catch (const std::exception &e) {
            qDebug() << "[Home] token read failed:" << e.what();
        }
    }
    // The storage read may outlast the screen, so self is tested before the member call below.
    if (!self || !token.isEmpty()) co_return;
    co_await clearLocalDataAndLogout();
}

void HomeScreen::showDecksAfterLibraryAdd() {
    // The deck sync brings the new deck's cards, stored with its stamp.
    auto sync = [](std::shared_ptr<DatabaseService> database, ApiClient *api) -> QCoro::Task<void> {
        // The service is a local of the coroutine, so it stays alive until syncAll has ended. The
        // shared pointer taken by value does the same for the database.
        BoxSyncService boxes{DeckStore(*database), *api};
        co_await boxes.syncAll({});
    };
    // Tied to Core rather than to this screen, which the navigation below replaces while the sync
    // may still be running.
    detach(sync(_context.core().sharedDatabase(), &_context.core().api()), &_context.core(),
           "[Home] library deck sync");
    // After the library's add has ended, on the next turn: this screen goes with the stack.
    QMetaObject::invokeMethod(
        this,
        [this] {
            Navigator *nav = Navigator::of(this);
            if (!nav) {
                updateIndex(Decks);
                return;
            }
            // The predicate accepts no route, so all earlier ones are removed, and a new home
            // screen that opens on Decks is left alone on the stack.
            const auto none = [](const Route *) { return false; };
            nav->pushAndRemoveUntil(new HomeScreen(_context, Decks), none, QStringLiteral("/home"), int(Decks));
        },
        Qt::QueuedConnection);
}

// The data is wiped before the login page appears, so that page does not come up over the old
// session's data. The screen may have gone during the wipe, hence the test before the navigator is
// looked up.
QCoro::Task<void> HomeScreen::clearLocalDataAndLogout() {
    QPointer<HomeScreen> self(this);
    co_await _context.core().sessionCleanup().wipe();
    if (!self) co_return;
    Navigator *nav = Navigator::of(this);
    if (!nav) co_return;
    const auto none = [](const Route *) { return false; };
    if (nav->hasRoute(QStringLiteral("/login"))) {
        nav->pushNamedAndRemoveUntil(QStringLiteral("/login"), none);
    } else {
        // Without a registered login route a plain page takes its place under the same route name,
        // and the home screen is removed in either case.
        auto *page = new QLabel(QStringLiteral("Quillory"));
        page->setAlignment(Qt::AlignCenter);
        nav->pushAndRemoveUntil(page, none, QStringLiteral("/login"));
    }
}

// Empty when there is no banner or when it is hidden, so text left over from an earlier pass is
// not reported.
QString HomeScreen::syncBannerText() const {
    return _syncBanner && _syncBanner->isShown() ? _syncBanner->text() : QString();
}

void HomeScreen::showSyncBanner() {
    // The banner is the app's; it goes with the pass that showed it.
    _syncBanner = DeckSyncBanner::of(this);
    if (_syncBanner) _syncBanner->show(texts().syncInProgress());
}

// Only the count is taken from the progress text: from "Decks 12/340" the whole match is "12/340",
// which goes into the translated sentence. Text without such a pair shows the general sync
// message. The pattern is static, so it is compiled once.
void HomeScreen::showSyncProgress(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("(\\d+)/(\\d+)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (_syncBanner)
        _syncBanner->update(m.hasMatch() ? texts().cloudSyncingCount(m.captured(0)) : texts().syncInProgress());
}

void HomeScreen::hideSyncBanner() {
    if (_syncBanner) _syncBanner->hide();
    // Progress that arrives after this finds no banner and changes nothing until the next start
    // looks it up again.
    _syncBanner = nullptr;
}

// Does nothing without a token in memory. The daily study reminder is scheduled after the
// re-engagement notifications, and only when it is enabled in its own settings.
QCoro::Task<void> HomeScreen::scheduleReengagementNotifications() {
    QPointer<HomeScreen> self(this);
    if (currentToken().isEmpty()) co_return;
    const DeckStore decks(_context.core().database());
    co_await scheduleAllReengagementNotifications(_context.core().preferences(), decks, [](const QString &key) {
        // A key outside the known set falls back to the first message, so the lookup by name is
        // made only with keys that the list holds or with that one.
        const QString k = ReengagementMessages::allKeys().contains(key) ? key : QStringLiteral("reengagement2d_1");
        return texts().byName(k);
    });
    if (!self) co_return;
    const StudyReminder reminder = _context.reminders().studyReminderPrefs().load();
    if (reminder.enabled)
        co_await scheduleDailyNotification(reminder.time, texts().dailyReminderNotificationTitle(),
                                           texts().dailyReminderNotificationBody());
}

// Asks once: the stored flag ends later runs at the start. The half second lets the home screen
// settle first, and the run stops there if the wait reports that the screen has gone.
QCoro::Task<void> HomeScreen::checkAndShowReengagementDialog() {
    QPointer<HomeScreen> self(this);
    Preferences &prefs = _context.core().preferences();
    if (prefs.getBool(QLatin1String(reengagement_prefs::kDialogShown))) co_return;
    if (!co_await sleepWhileAlive(this, std::chrono::milliseconds(500), _context.core().clock())) co_return;
    const std::optional<bool> answer = co_await showReengagementPermissionDialog();
    // A dialog that went with the screen was not answered: it is asked again.
    if (!self || !answer) co_return;
    const bool allow = *answer;
    if (allow) co_await requestNotificationPermission();
    co_await setReengagementEnabled(prefs, allow);
    // Written last, after the choice has been stored. A run that ends earlier, for instance with
    // the screen closed during the dialog, leaves the flag unset.
    prefs.setBool(QLatin1String(reengagement_prefs::kDialogShown), true);
}

// Gives true for allow, false for not now, and nullopt when the dialog closed without a choice.
// The caller relies on the difference, because false is stored as an answer and nullopt is not.
QCoro::Task<std::optional<bool>> HomeScreen::showReengagementPermissionDialog() {
    if (!OverlayHost::of(this)) co_return false;
    const bool paper = isPaper(_context);
    const HomeTexts &l = texts();
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("reengagementDialog"));
    card->setMaximumWidth(340);
    card->setAttribute(Qt::WA_StyledBackground, true);
    const QString fg = paper ? QStringLiteral("#5D4037") : QStringLiteral("white");
    card->setStyleSheet(QStringLiteral("#reengagementDialog{background:%1;border-radius:20px;}QLabel{color:%2;}")
                            .arg(paper ? QStringLiteral("white") : QStringLiteral("#0B1D4A"), fg));
    // The first two letters are enough for the direction: "fa_IR" becomes "fa" and is laid out
    // right to left.
    const QString lang = _context.core().localeProvider().languageCode().left(2);
    card->setLayoutDirection(lang == QLatin1String("fa") || lang == QLatin1String("ar") ? Qt::RightToLeft
                                                                                        : Qt::LeftToRight);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 16);
    auto *heart = new QLabel(QString::fromUtf8("\u2665"), card);
    heart->setAlignment(Qt::AlignCenter);
    heart->setStyleSheet(QStringLiteral("font-size:56px;color:#FF6B81;"));
    column->addWidget(heart);
    // The heart above is the only one: the title is the text alone.
    auto *title = new QLabel(l.reengagementDialogTitle(), card);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:18px;"));
    title->setAlignment(Qt::AlignCenter);
    auto *message = new QLabel(l.reengagementDialogMessage(), card);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    auto *allow = new QPushButton(l.reengagementDialogAllow(), card);
    allow->setObjectName(QStringLiteral("reengagementAllow"));
    allow->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border-radius:12px;padding:10px;}")
                             .arg(paper ? QStringLiteral("#795548") : QStringLiteral("#61E4DC"),
                                  paper ? QStringLiteral("white") : QStringLiteral("#0B1D4A")));
    auto *notNow = new QPushButton(l.reengagementDialogNotNow(), card);
    notNow->setObjectName(QStringLiteral("reengagementNotNow"));
    notNow->setFlat(true);
    notNow->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;padding:8px;}").arg(fg));
    column->addWidget(title);
    column->addWidget(message);
    column->addWidget(allow);
    column->addWidget(notNow);
    // The value given to closeModal is what the co_await on showModalDialog below returns. The
    // card is the connection's context, so the handlers end with it.
    connect(allow, &QPushButton::clicked, card, [card] { closeModal(card, true); });
    connect(notNow, &QPushButton::clicked, card, [card] { closeModal(card, false); });
    // Not dismissible: it closes with an answer, or without one when it goes.
    QPointer<HomeScreen> self(this);
    ModalDialogOptions options;
    options.dismissible = false;
    const QVariant result = co_await showModalDialog(this, card, options);
    // An invalid result means that no button closed the dialog. self is tested too, since the
    // screen may have been destroyed while the dialog was open.
    if (!self || !result.isValid()) co_return std::nullopt;
    co_return result.typeId() == QMetaType::Bool &&result.toBool();
}

// Reached by clicks that no child widget took, so a click on empty space ends text input.
void HomeScreen::mousePressEvent(QMouseEvent *event) {
    if (QWidget *focus = focusWidget()) focus->clearFocus();
    QWidget::mousePressEvent(event);
}

// Paints the background behind all tabs: flat light grey for papercraft, flat dark blue for
// fantasy and anime, and a vertical gradient between two blues for other themes. The gradient
// spans the current height, so it follows the window's size.
void HomeScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QString theme = _context.core().themeProvider().themeName();
    if (theme == QLatin1String("papercraft")) {
        p.fillRect(rect(), QColor(0xF5, 0xF5, 0xF5));
    } else if (theme == QLatin1String("fantasy") || theme == QLatin1String("anime")) {
        p.fillRect(rect(), QColor(0x00, 0x12, 0x38));
    } else {
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0x00, 0x12, 0x3E));
        g.setColorAt(1, QColor(0x01, 0x1A, 0x53));
        p.fillRect(rect(), g);
    }
}

}  // namespace quillory
