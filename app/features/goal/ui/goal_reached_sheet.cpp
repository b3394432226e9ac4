/*
 * Decides when the goal-reached sheet may open, then builds and shows it. Signals from the goal
 * service and the focus provider, and home-tab reports from a watcher widget, lead to the
 * presenter's _check(), which arms a single clock timer once its conditions hold. When the timer
 * fires, _showStep() tests the conditions again, marks the day and waits for the sheet to close.
 * The route watch supplies the page to open over and the popup test, both through the presenter's
 * seams.
 */
#include "features/goal/ui/goal_reached_sheet.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDebug>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>
#include <algorithm>

#include "config/look.h"
#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_icons.h"
#include "features/focus/ui/focus_style.h"
#include "features/goal/daily_goal.service.h"
#include "features/goal/goal_module.h"
#include "features/goal/goal_sheet_switch.h"
#include "features/goal/ui/focus_goal_bar.h"
#include "features/goal/ui/goal_ui.h"
#include "l10n/current_text.h"
#include "l10n/texts/goal_texts.h"
#include "services/api.service.h"
#include "ui/haptics.h"
#include "ui/motion_prefs.h"
#include "ui/overlay_host.h"
#include "utils/app_lifecycle.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "widgets/common/modal_sheet.h"
#include "widgets/common/pill_button.h"

namespace quillory {

// ---- GoalRouteWatch -----------------------------------------------------------

GoalRouteWatch::~GoalRouteWatch() {
    // The QPointer is null once the navigator has been destroyed, so just a living navigator is
    // asked to drop this observer.
    if (_navigator) _navigator->removeObserver(this);
}

void GoalRouteWatch::attach(Navigator *navigator, OverlayHost *overlay) {
    // Leaving the old navigator first makes a second attach() possible without being observed
    // twice. A null navigator simply detaches.
    if (_navigator) _navigator->removeObserver(this);
    _navigator = navigator;
    _overlay = overlay;
    if (_navigator) _navigator->addObserver(this);
    // Routes pushed before this call sent no notice here, so the current one is read at once.
    _follow();
}

QWidget *GoalRouteWatch::context() const {
    return _top ? _top->page() : nullptr;
}

bool GoalRouteWatch::popupOpen() const {
    if (_overlay && _overlay->topModal()) return true;
    return QApplication::activeModalWidget() || QApplication::activePopupWidget();
}

void GoalRouteWatch::_follow() {
    // Reads the top route afresh instead of using the observer arguments, so removing a route
    // below the top leaves the answer right.
    _top = _navigator ? _navigator->currentRoute() : nullptr;
}

void GoalRouteWatch::didPush(Route *, Route *) {
    _follow();
}
void GoalRouteWatch::didPop(Route *, Route *) {
    _follow();
}
void GoalRouteWatch::didRemove(Route *, Route *) {
    _follow();
}
void GoalRouteWatch::didReplace(Route *, Route *) {
    _follow();
}

// ---- GoalReachedPresenter -----------------------------------------------------

GoalReachedPresenter::Seams GoalReachedPresenter::Seams::of(GoalModule &context) {
    // The closures below hold the watch and the module by reference, so both must outlive the
    // presenter that keeps these seams.
    GoalRouteWatch &watch = context.goalRouteWatch();
    return Seams{
        context.core().clock(),
        context.goalSheetSwitch(),
        [&watch] { return watch.context(); },
        [&watch] { return watch.popupOpen(); },
        [] {
            const AppLifecycleState s = AppLifecycle::instance().state();
            // Detached counts as active here, while GoalHomeWatcher accepts Resumed alone.
            return s == AppLifecycleState::Resumed || s == AppLifecycleState::Detached;
        },
        [] {
            const auto token = ApiService::token();
            return token && !token->isEmpty();
        },
        [&context](QWidget *over) { return showGoalReachedSheet(over, context); },
    };
}

GoalReachedPresenter::GoalReachedPresenter(Seams seams, FocusProvider &focus, DailyGoalService &service,
                                           QObject *parent)
    : QObject(parent), _seams(std::move(seams)), _focus(&focus), _service(&service) {
    connect(&service, &DailyGoalService::changed, this, [this] { _onGoals(); });
    connect(&focus, &FocusProvider::changed, this, [this] { _onFocus(); });
    connect(&focus, &FocusProvider::sessionFiled, this, [this](const FocusSession &s) { _onSession(s); });
    // Takes in a round that is already running, so that its end is noticed as a change later.
    _running = _roundRunning();
}

GoalReachedPresenter::~GoalReachedPresenter() {
    // The pending callback captures `this`, so it must not fire after destruction.
    _seams.clock.cancel(_timer);
}

bool GoalReachedPresenter::_roundRunning() const {
    if (!_focus) return false;
    const QList<FocusTimer> timers = _focus->timers();
    return std::any_of(timers.begin(), timers.end(), [](const FocusTimer &t) {
        // Both tests matter: a running break does not hold the sheet back, and neither does a
        // focus timer that is not running.
        return t.state == FocusState::running && t.phase == FocusPhase::focus;
    });
}

void GoalReachedPresenter::_noteRound() {
    const bool now = _roundRunning();
    // Stamps the time just on the change from running to not running. Later calls with nothing
    // running keep the old stamp, so the after-round window does not stretch itself.
    if (_running && !now) _lastRoundEnd = _seams.clock.nowMs();
    _running = now;
}

bool GoalReachedPresenter::_roundJustEnded() const {
    // With no round ended yet the answer is false. A round that ended at 1,000,000 ms counts until
    // 1,179,999 ms and no longer at 1,180,000 ms.
    return _lastRoundEnd && _seams.clock.nowMs() - *_lastRoundEnd < kRoundJustEndedMs;
}

// Asked twice for one showing: before the timer is armed and again when it fires. The last line
// lets a round that has just ended stand in for the home tab, so the sheet can open over another
// page.
bool GoalReachedPresenter::_ready() const {
    if (_showing || !_service) return false;
    if (!_seams.signedIn()) return false;
    if (!_service->reachedToday() || _service->sheetShownToday()) return false;
    if (_running) return false;
    if (!_seams.appActive()) return false;
    if (_seams.popupOpen()) return false;
    return _homeShown || _roundJustEnded();
}

void GoalReachedPresenter::_check() {
    _noteRound();
    // A non-zero _timer means a step is already waiting, so further signals neither restart nor
    // double it.
    if (_timer || !_ready()) return;
    ++_armed;
    // The after-round delay wins even on the home tab: a round that ended 60 s ago gives 2600 ms,
    // not 700.
    const qint64 delay = _roundJustEnded() ? kAfterRoundDelayMs : kHomeDelayMs;
    _timer = _seams.clock.callLater(delay, [this] {
        // Cleared before the step runs, so that if the step gives up, a later signal can arm a new
        // one.
        _timer = 0;
        detach(_showStep(), this, "Goal: reached sheet");
    });
}

QCoro::Task<void> GoalReachedPresenter::_showStep() {
    // The delay left time for a popup, a new round or a sign-out, hence the second test.
    if (!_ready() || !_seams.sheetSwitch.isOn()) co_return;  // off: the day stays unmarked
    QPointer<QWidget> context = _seams.context ? _seams.context() : nullptr;
    if (!context) co_return;
    // The presenter may be destroyed while this coroutine is suspended. After each wait, members
    // are touched only behind this guard.
    QPointer<GoalReachedPresenter> self(this);
    // Set before the first wait, so that _ready() refuses a second step while the day is still
    // being marked.
    _showing = true;
    try {
        // Marking comes before showing: if marking throws, no sheet opens, and if showing throws,
        // the day stays marked and the sheet is not tried again that day.
        co_await _service->markSheetShown(_service->todayDate());
        if (self && context) {
            Q_EMIT opening();
            co_await _seams.show(context);
        }
    } catch (const std::exception &e) {
        // A sheet that fails to show is not told as shown on: said and dropped.
        if (self) qDebug().noquote() << "[Goal] the goal-reached sheet failed: " + QString::fromUtf8(e.what());
    } catch (...) {
        if (self) qDebug().noquote() << "[Goal] the goal-reached sheet failed";
    }
    // Reached after success and after either catch. Left true, it would make _ready() refuse from
    // then on.
    if (self) _showing = false;
}

void GoalReachedPresenter::_onGoals() {
    if (_service && _focus && _service->reachedToday()) {
        const DailyGoals goals = _service->goals();
        // The focus target is widened to 64 bits before it is multiplied, so a target of 25 gives
        // 1500. A focus goal that is off gives 0.
        _focus->announceGoalFromServer(_service->todayDate(), _service->source() == DailyGoalSource::derived ? 0 : 15,
                                       goals.focus.on ? qint64(goals.focus.target) * 60 : 0);
    }
    _check();
}

void GoalReachedPresenter::_onFocus() {
    // Runs ahead of the test below, so the end of a round is recorded even when the goal is not
    // reached yet. If the service reports it within three minutes, _onGoals() can still use the
    // after-round window.
    _noteRound();
    if (_service && _service->reachedToday() && !_service->sheetShownToday()) _check();
}

void GoalReachedPresenter::_onSession(const FocusSession &session) {
    if (session.phase != FocusPhase::focus) return;
    // A filed focus session stamps the end directly, without relying on a running-to-stopped
    // change having been seen. Sessions of other phases return above.
    _lastRoundEnd = _seams.clock.nowMs();
    _check();
}

void GoalReachedPresenter::homeShown(bool shown) {
    // The watcher may report the same value many times; repeats must not start another refresh.
    if (shown == _homeShown) return;
    _homeShown = shown;
    // Leaving home does not cancel a waiting timer. _ready() decides when it fires, and passes
    // then only if a round has just ended.
    if (!shown) return;
    // The refresh is not waited for. The check below works with the present state, and a later
    // `changed` signal checks again through _onGoals().
    if (_service) detach(_service->refresh(), this, "Goal: home refresh");
    _check();
}

// ---- GoalHomeWatcher ------------------------------------------------------------

GoalHomeWatcher::GoalHomeWatcher(PresenterOf presenter, DailyGoalService *service, AppLifecycle &lifecycle,
                                 QWidget *parent)
    : QWidget(parent),
      _presenter(std::move(presenter)),
      _service(service),
      _active(lifecycle.state() == AppLifecycleState::Resumed) {
    setObjectName(QStringLiteral("goal-home-watcher"));
    // Takes no room, yet still gets the show and hide events that _report() depends on.
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&lifecycle, &AppLifecycle::stateChanged, this, [this](AppLifecycleState s) {
        _active = s == AppLifecycleState::Resumed;
        _report();
    });
}

GoalHomeWatcher::~GoalHomeWatcher() {
    // Told directly, because a deferred report bound to this widget would be dropped with it. The
    // presenter is fetched anew each time and may be null.
    if (GoalReachedPresenter *p = _presenter ? _presenter() : nullptr) p->homeShown(false);
}

void GoalHomeWatcher::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!_loaded) {
        _loaded = true;
        // Loads once in this widget's life, one event-loop turn later, so the show event finishes
        // first.
        QTimer::singleShot(0, this, [this] {
            if (_service) detach(_service->load(), this, "Goal: home load");
        });
    }
    Navigator *nav = Navigator::of(this);
    // The navigator is looked up on each show, but the connection moves only when it differs,
    // which avoids duplicate reports.
    if (nav != _navigator) {
        if (_navigator) disconnect(_navigator, nullptr, this, nullptr);
        _navigator = nav;
        if (_navigator) connect(_navigator, &Navigator::routesChanged, this, [this] { _report(); });
    }
    _report();
}

void GoalHomeWatcher::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    _report();
}

void GoalHomeWatcher::_report() {
    Route *route = Navigator::routeOf(this);
    const bool shown = _active && isVisible() && (!route || route->isCurrent());
    // The value is worked out now and delivered on the next event-loop turn, outside the show,
    // hide or route change that caused it. A widget without a route counts as being on top.
    QTimer::singleShot(0, this, [this, shown] {
        _reported = shown;
        if (GoalReachedPresenter *p = _presenter ? _presenter() : nullptr) p->homeShown(shown);
    });
}

// ---- GoalReachedSheet -------------------------------------------------------------

int goalReachedPart(const DailyGoalService &service) {
    int part = 0;
    const auto today = service.today();
    if (today && today->todayPart)
        part = *today->todayPart;
    else if (service.storedDay())
        part = service.storedDay()->parts;
    // With neither a new part nor a stored day the count is 0 and becomes 1. The upper bound lies
    // well above 300, so the sheet can still tell that the island was already full.
    return std::clamp(part, 1, 1 << 20);
}

QString GoalReachedSheet::lineText(int part, const QString &languageCode) {
    // Part 312 reads as 300 of 300. Digits are converted after the text is put together, so both
    // numbers change.
    return days::localDigits(GoalTexts::texts().goalReachedLine(std::clamp(part, 1, 300), 300), languageCode);
}

GoalReachedSheet::GoalReachedSheet(IslandSceneSeams seams, Look look, int part, std::function<void()> seeIsland,
                                   QWidget *parent)
    : QWidget(parent), _look(std::move(look)), _part(part) {
    setObjectName(QStringLiteral("goal-reached-sheet"));
    const ThemeRoles &roles = Theme::paperOrDark(_look.paper);
    // The same limit as in play(): part 300 still gets its reveal, part 301 does not.
    _controller = new IslandSceneController(part <= 300, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(10);

    // An empty widget that reserves the room; paintEvent() draws the visible grip at the same
    // place. The top margin of 10 and the size of 40 by 4 must match there.
    auto *handle = new QWidget(this);
    handle->setObjectName(QStringLiteral("goal-sheet-handle"));
    handle->setFixedSize(40, 4);
    column->addWidget(handle, 0, Qt::AlignHCenter);

    IslandScene::Options options;
    options.parts = std::clamp(part, 0, 300);
    options.controller = _controller;
    options.fps = 60;
    _scene = new IslandScene(std::move(seams), options, this);
    _scene->setObjectName(QStringLiteral("goal-sheet-scene"));
    _scene->setAccessibleName(QString());
    column->addWidget(_scene);

    _title = new QLabel(GoalTexts::texts().goalReachedTitle(), this);
    _title->setObjectName(QStringLiteral("goal-sheet-title"));
    _title->setTextFormat(Qt::PlainText);
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    _title->setFont(quillory::font(20, QFont::Bold, _look.fontFamily));
    QPalette tp = _title->palette();
    tp.setColor(QPalette::WindowText, roles.goalInk);
    _title->setPalette(tp);
    column->addWidget(_title);

    _line = new QLabel(lineText(part, _look.languageCode), this);
    _line->setObjectName(QStringLiteral("goal-sheet-line"));
    _line->setTextFormat(Qt::PlainText);
    _line->setAlignment(Qt::AlignCenter);
    _line->setWordWrap(true);
    _line->setFont(quillory::font(14, QFont::Normal, _look.fontFamily));
    QPalette lp = _line->palette();
    lp.setColor(QPalette::WindowText, roles.dim);
    _line->setPalette(lp);
    column->addWidget(_line);

    _see = new PillButton(this);
    _see->setObjectName(QStringLiteral("goal-sheet-see"));
    _see->setText(GoalTexts::texts().goalSeeIsland());
    _see->setFill(roles.goalOpen);
    _see->setInk(roles.onGoalOpen);
    _see->setFont(quillory::font(15, QFont::DemiBold, _look.fontFamily));
    _see->setMinimumHeight(44);
    _see->setRadius(22);
    // Sized in device pixels but painted in logical ones: at a ratio of 2 the pixmap is 40 by 40
    // and the glyph still fills 20 by 20.
    QPixmap glyph(QSize(20, 20) * devicePixelRatioF());
    glyph.setDevicePixelRatio(devicePixelRatioF());
    glyph.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the icon.
        QPainter gp(&glyph);
        paintGoalGlyph(gp, GoalGlyph::landscape, QRectF(0, 0, 20, 20), roles.onGoalOpen);
    }
    _see->setIcon(QIcon(glyph));
    _see->setIconSize(QSize(20, 20));
    connect(_see, &QPushButton::clicked, this, [see = std::move(seeIsland)] {
        Haptics::selectionClick();
        if (see) see();
    });
    _close = new PillButton(this);
    _close->setObjectName(QStringLiteral("goal-sheet-close"));
    _close->setText(GoalTexts::texts().commonClose());
    _close->setFill(Qt::transparent);
    _close->setInk(roles.goalInk);
    _close->setFont(quillory::font(15, QFont::DemiBold, _look.fontFamily));
    _close->setMinimumHeight(44);
    connect(_close, &QPushButton::clicked, this, [this] { closeModal(this); });
    _buttons = new QBoxLayout(QBoxLayout::LeftToRight);
    _buttons->setSpacing(12);
    _buttons->addStretch(1);
    _buttons->addWidget(_see);
    _buttons->addWidget(_close);
    _buttons->addStretch(1);
    column->addSpacing(6);
    column->addLayout(_buttons);
}

void GoalReachedSheet::play() {
    if (_played || _part > 300) return;
    _played = true;
    _controller->playGoal();
}

void GoalReachedSheet::_arrange() {
    const int room = width() - 40;
    // The 40 is the column's left and right margins and the 12 the button spacing. Buttons of 180
    // and 90 need 282, so they stack at a width of 320 (room 280) and stand side by side at 322.
    const bool stack = _see->sizeHint().width() + _close->sizeHint().width() + 12 > room;
    if (stack == _stacked) return;
    _stacked = stack;
    _buttons->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // An empty alignment lets the stacked button fill the width.
    _buttons->setAlignment(_see, stack ? Qt::Alignment() : Qt::AlignVCenter);
}

void GoalReachedSheet::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The cropped middle of the scene in a narrow window.
    IslandScene::Options options = _scene->options();
    const QWidget *top = window();
    // The window's width decides, since the sheet is opened with a maximum of 640 and would always
    // fall under 720. The crop takes 150 off each side: 150 + 1620 + 150 = 1920.
    options.viewRect = top && top->width() < 720 ? QRectF(150, 0, 1620, 1080) : QRectF(0, 0, 1920, 1080);
    _scene->setOptions(options);
    _arrange();
}

void GoalReachedSheet::paintEvent(QPaintEvent *) {
    const ThemeRoles &roles = Theme::paperOrDark(_look.paper);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 0);
    QPainterPath path;
    // The box runs 24 past the bottom edge, the same as the corner radius, so the lower corners
    // and bottom line are cut off and the sheet ends square.
    path.addRoundedRect(box.adjusted(0, 0, 0, 24), 24, 24);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, roles.sheetCardTop);
    fill.setColorAt(1, roles.sheetCardBottom);
    p.fillPath(path, fill);
    p.setPen(QPen(Theme::alpha(roles.goalOpen, 0.35), 1));
    p.drawPath(path);
    // The drag handle.
    const QRectF grip(width() / 2.0 - 20, 10, 40, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(roles.faint);
    p.drawRoundedRect(grip, 2, 2);
}

QCoro::Task<void> showGoalReachedSheet(QWidget *context, GoalModule &app) {
    const FocusPalette palette = FocusPalette::of(app);
    DailyGoalService &service = app.dailyGoalService();
    const int part = goalReachedPart(service);
    QPointer<QWidget> opener(context);
    // Shared, because the click handler writes it and this coroutine reads it after the sheet has
    // closed and may be gone.
    auto openPage = std::make_shared<bool>(false);
    auto *sheet = new GoalReachedSheet(
        islandSceneSeamsOf(app), {palette.paper, goalLocale(&app), palette.font}, part,
        [openPage] { *openPage = true; }, nullptr);
    palette.wrap(sheet);
    QPointer<GoalReachedSheet> guard(sheet);
    // Connected after the constructor's own click handler, so the flag is set before the sheet
    // starts to close.
    QObject::connect(sheet->findChild<PillButton *>(QStringLiteral("goal-sheet-see")), &QPushButton::clicked, sheet,
                     [sheet] { closeModal(sheet); });
    ModalSheetOptions options;
    options.maxWidth = 640;
    options.maxHeightFactor = 0.95;
    options.slideInMs = 950;
    options.slideOutMs = 280;
    // The reveal plays once the sheet has slid in (at once without motion).
    options.entered = [guard] {
        if (guard) guard->play();
    };
    co_await showModalSheet(context, sheet, options);
    // Any other way of closing leaves the flag false. The opener is tested because its page may
    // have gone in the meantime.
    if (*openPage && opener) openGoalIsland(opener, app);
}

}  // namespace quillory
