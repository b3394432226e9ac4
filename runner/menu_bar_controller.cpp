/*
 * Keeps the state last pushed over the menu channel and derives the tray items, their menus, the
 * title, the tick and the process activity from it. Pushes come in through handle(), are stored
 * first, and then the views are rebuilt from the stored state. Clicks go the other way through
 * onMenuAction(), which acts locally or passes them to sendAction(). Title, tooltip, icon, check
 * mark and tick share one choice, shownTimer(), so a change to the timers or to the chosen id has
 * to be followed by refreshTimers().
 */
#include "menu_bar_controller.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QWidget>
#include <cmath>

#include "channels/binary_messenger.h"
#include "channels/channel_args.h"
#include "channels/channel_names.h"
#include "channels/menu_bar_actions.h"
#include "panel/panel_controller.h"
#include "update_check.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory::runner {

namespace {

const QString kRunningReason = QStringLiteral("Focus round (rings on time)");
const QString kTimerReason = QStringLiteral("Focus timer");

// Offsets of the user-perceived characters of a text.
QList<int> graphemeStarts(const QString &text) {
    QList<int> starts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toStart();
    // The finder returns -1 once it is past the last boundary, and the size check leaves out the
    // boundary at the end of the text. The list's length is therefore the number of characters:
    // "ab" gives 0 and 1, an empty text gives an empty list.
    for (qsizetype at = 0; at >= 0 && at < text.size(); at = finder.toNextBoundary()) starts << int(at);
    return starts;
}

// A list of maps, or an empty list for anything else.
QColor panelInk() {
    // Looked up at each call, so an icon takes the palette's text colour of the moment it is
    // drawn.
    return QGuiApplication::palette().color(QPalette::WindowText);
}

}  // namespace

// The clock and both messengers are held by reference and must outlive the controller. The labels
// start as the built-in table, so menus can be built before the first "setLabels" arrives.
MenuBarController::MenuBarController(Clock &clock, BinaryMessenger &runnerSide, BinaryMessenger &appSide,
                                     QObject *parent)
    : QObject(parent), _clock(clock), _runnerSide(runnerSide), _appSide(appSide), _labels(defaultLabels()) {}

MenuBarController::~MenuBarController() {
    // The panel was built with references to this controller and the clock, so it is destroyed
    // while both are still whole.
    _panel.reset();
    stopTick();
    // Only a controller that installed the handler removes it; one that was not attached leaves
    // the channel alone.
    if (_attached) MethodChannel(channels::kMenuBar, _runnerSide).clearMethodCallHandler();
}

const QHash<QString, QString> &MenuBarController::defaultLabels() {
    // Built on the first call and shared afterwards, so the returned reference stays valid. Words
    // in braces, such as {count}, are kept as they are.
    static const QHash<QString, QString> table = [] {
        const char *pairs[][2] = {
            {"openApp", "Open Quillory"},
            {"play", "Play"},
            {"pause", "Pause"},
            {"resume", "Resume"},
            {"stop", "Stop"},
            {"next", "Next"},
            {"previous", "Previous"},
            {"close", "Close"},
            {"showInMenuBar", "Show in Tray"},
            {"quit", "Quit Quillory"},
            {"timersTab", "Timers"},
            {"tasksTab", "Tasks"},
            {"remindersTab", "Reminders"},
            {"signedOut", "Sign in to see your timers and tasks"},
            {"pin", "Keep open"},
            {"undo", "Undo"},
            {"save", "Save"},
            {"cancel", "Cancel"},
            {"delete", "Delete"},
            {"back", "Back"},
            {"done", "Done"},
            {"moreActions", "More"},
            {"moreTasks", "+{count} more"},
            {"start", "Start"},
            {"skip", "Skip"},
            {"paused", "Paused"},
            {"quickStart", "Quick start"},
            {"pomodoro", "Pomodoro"},
            {"stopwatch", "Stopwatch"},
            {"countdown", "Countdown"},
            {"minUnit", "min"},
            {"emptyTimers", "No timers yet"},
            {"newTimer", "New timer"},
            {"editTimer", "Edit timer"},
            {"timerName", "Name"},
            {"duration", "Duration"},
            {"minutes", "{minutes} min"},
            {"minutesRange", "Between 1 and 1440"},
            {"deleteTimer", "Delete timer"},
            {"deleteTimerConfirm", "Delete this timer? Your stats stay."},
            {"timerDeleted", "Timer deleted"},
            {"startPomodoro", "Start a Pomodoro"},
            {"focusLabel", "Label"},
            {"noLabel", "No label"},
            {"labelWhatFor", "What are you working on?"},
            {"deleteLabel", "Delete label"},
            {"deleteLabelConfirm", "Delete this label? Your stats stay."},
            {"taskHint", "Add a task…"},
            {"emptyTasks", "All clear! Add a task to get started."},
            {"taskList", "List"},
            {"today", "Today"},
            {"tomorrow", "Tomorrow"},
            {"movedToArchive", "Moved to archive"},
            {"editTask", "Edit task"},
            {"taskDeleted", "Task deleted"},
            {"dueDate", "Due date"},
            {"dueNone", "No date"},
            {"pickDate", "Pick a date"},
            {"priority", "Priority"},
            {"priorityNone", "None"},
            {"priorityLow", "Low"},
            {"priorityMedium", "Medium"},
            {"priorityHigh", "High"},
            {"focusOnThis", "Focus on this"},
            {"focusStartOverTitle", "Start over?"},
            {"focusStartOver", "Start over"},
            {"focusStartOverBody", "\"{timer}\" is running. Start it over for \"{task}\"? The time so far is kept."},
            {"studyReminder", "Daily Reminder"},
            {"reminderTime", "Reminder Time"},
            {"reminderAdd", "Add reminder"},
            {"reminderHint", "Remind me to…"},
            {"daily", "Daily"},
            {"weekly", "Weekly"},
            {"monthly", "Monthly"},
            {"everyDay", "Every day · {time}"},
            {"everyWeek", "Every {weekday} · {time}"},
            {"everyMonth", "Monthly, day {day} · {time}"},
            {"dayOfMonth", "Day {day}"},
            {"reminderDeleted", "Reminder deleted"},
            {"reminderLimit", "You can have up to {count} reminders"},
            {"notificationsOff", "Notifications are off for Quillory"},
            {"openSettings", "Open Settings"},
            {"taMakeCard", "Make a Card"},
            {"taMakeCards", "Make Cards"},
            {"taExplain", "Explain"},
            {"taTranslate", "Translate"},
            {"taSettings", "Settings"},
            {"taHint",
             "Select text in any app, then run a Quillory action from its launcher entry or a keyboard shortcut."},
            {"taWorking", "Working…"},
            {"taFront", "Front"},
            {"taBack", "Back"},
            {"taSaveCount", "Save {count}"},
            {"taSelectAll", "Select all"},
            {"taEdit", "Edit"},
            {"taCopy", "Copy"},
            {"taCopied", "Copied"},
            {"taTargetLanguage", "Translate to"},
            {"taExplainLanguage", "Explanation language"},
            {"taSaveTo", "Save to"},
            {"taDeckHint", "Cards are made to fit this deck's subject."},
            {"taExplainLength", "Explanation length"},
            {"taShort", "Short"},
            {"taLong", "Detailed"},
            {"taNoBoxes", "Create a deck in Quillory first"},
            {"taSignIn", "Sign in to Quillory"},
            {"taEmpty", "Select some text first"},
            {"taTooLong", "Too much text. Select up to {count} characters."},
            {"taExample", "Example"},
            {"taNeedsNewerMac", "This needs macOS 12 or later."},
            {"taError", "An error occurred"},
            {"taRetry", "Retry"},
        };
        QHash<QString, QString> out;
        // Read as UTF-8 because some texts hold characters beyond ASCII, such as "…" and "·". If a
        // key were listed twice, the later text would win.
        for (const auto &pair : pairs) out.insert(QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1]));
        return out;
    }();
    return table;
}

void MenuBarController::attach(QWidget *window) {
    attachChannel(window);
    ensureMainItem();
}

void MenuBarController::attachChannel(QWidget *window) {
    _window = window;
    // The handler holds a weak pointer: a call that arrives after the controller is gone is
    // answered as not implemented instead of reaching a destroyed object.
    QPointer<MenuBarController> self = this;
    MethodChannel(channels::kMenuBar, _runnerSide)
        .setMethodCallHandler(MethodChannel::SyncHandler(
            [self](const MethodCall &call) { return self ? self->handle(call) : MethodResult::notImplemented(); }));
    // Opens sendAction(), which refuses to send before this point, and tells the destructor that
    // there is a handler to clear.
    _attached = true;
}

MethodResult MenuBarController::handle(const MethodCall &call) {
    const QString &m = call.method;
    const QVariantMap a = call.argumentsMap();
    if (m == QLatin1String("setLabels"))
        setLabels(a);
    else if (m == QLatin1String("setAudio"))
        setAudio(a);
    else if (m == QLatin1String("setTimers"))
        setTimers(MenuBarTimers::fromMap(a));
    else if (m == QLatin1String("setTasks")) {
        // Tasks and reminders go straight to the panel's model and are not stored here. Without a
        // panel the push is dropped, yet still answered with success.
        if (_panel) _panel->model().setTasks(a);
    } else if (m == QLatin1String("setReminders")) {
        if (_panel) _panel->model().setReminders(a);
    } else if (m == QLatin1String("setSession"))
        setSession(MenuBarSession::fromMap(a).signedIn);
    else if (m == QLatin1String("showMainWindow"))
        showMainWindow();
    else if (m == QLatin1String("clear"))
        clear();
    else
        return MethodResult::notImplemented();
    return MethodResult::success();
}

void MenuBarController::setLabels(const QVariantMap &arguments) {
    const MenuBarLabelTable pushed = MenuBarLabelTable::fromMap(arguments);
    // Merged over the present table: a pushed text replaces the one under its key, and keys
    // missing from the push keep the text they had. Table and direction are both set before the
    // rebuilds below, which read them.
    _labels.insert(pushed.texts);
    _rightToLeft = pushed.rtl;
    if (_panel) _panel->model().setLabels(_labels, _rightToLeft, pushed.lang());
    if (onLabels) onLabels(_labels, _rightToLeft, pushed.lang());
    rebuildAudioMenu();
    rebuildMainMenu();
    updateMainItem();
}

void MenuBarController::setAudio(const QVariantMap &arguments) {
    _audio = MenuBarAudio::fromMap(arguments);
    if (_audio) {
        // The item comes first, because rebuildAudioMenu() returns without doing anything while
        // the item or its menu is missing.
        ensureAudioItem();
        rebuildAudioMenu();
    } else {
        removeAudioItem();
    }
}

void MenuBarController::setTimers(const MenuBarTimers &message) {
    _timers = message.timers;
    _focusLabels = message.labels;
    const double nowSeconds = double(_clock.nowMs()) / 1000.0;
    QSet<QString> ids;
    for (const MenuBarTimer &t : std::as_const(_timers)) {
        ids.insert(t.id);
        if (isRunning(t)) {
            // The stamp is set by the first push that has the timer running and left alone by
            // later ones, so it orders timers by when their run was first seen. With A seen at 100
            // s and B at 160 s, a push at 200 s changes neither, and B stays the most recent. A
            // pause removes the stamp, so a resumed timer counts as newly started.
            if (!_runningSince.contains(t.id)) _runningSince.insert(t.id, nowSeconds);
        } else {
            _runningSince.remove(t.id);
        }
    }
    // Stamps of timers that are no longer in the list go too. erase() returns the following
    // iterator, so the loop must not advance again after it.
    for (auto it = _runningSince.begin(); it != _runningSince.end();)
        it = ids.contains(it.key()) ? std::next(it) : _runningSince.erase(it);
    // A choice is dropped only when its timer is gone. One that is merely idle keeps the choice
    // and is shown again once it becomes active.
    if (_chosenId && !ids.contains(*_chosenId)) _chosenId.reset();
    refreshTimers();
    updateActivity();
}

void MenuBarController::setSession(bool signedIn) {
    _signedIn = signedIn;
    if (_panel) _panel->model().setSignedIn(signedIn);
}

// All stored state is emptied before the views are refreshed, since they are rebuilt from it.
// Labels and text direction stay, so the menus keep their language.
void MenuBarController::clear() {
    _audio.reset();
    _timers.clear();
    _focusLabels.clear();
    _chosenId.reset();
    _runningSince.clear();
    _signedIn = false;
    removeAudioItem();
    stopTick();
    if (_panel) _panel->model().reset();
    refreshTimers();
    updateActivity();
}

bool MenuBarController::keepsAppAlive() const {
    if (_signedIn) return true;
    for (const MenuBarTimer &t : _timers)
        if (!isIdle(t)) return true;
    // The audio item stands for loaded audio here, as setAudio() and clear() create or remove it
    // together with `_audio`.
    return _audioItem != nullptr;
}

void MenuBarController::showMainWindow() {
    if (!_window) return;
    // Clears just the minimized bit, so a window that was maximized before comes back maximized.
    if (_window->isMinimized()) _window->setWindowState(_window->windowState() & ~Qt::WindowMinimized);
    _window->show();
    _window->raise();
    _window->activateWindow();
}

void MenuBarController::createPanel(QSettings &settings) {
    // A second call changes nothing: the panel and the settings of the first call stay in use.
    if (_panel) return;
    _panel = std::make_unique<PanelController>(*this, _clock, settings);
    // Hands the new panel what was pushed before it existed: labels and session here, the timers
    // through refreshTimers(). The pushed language is not stored, hence the nullopt.
    _panel->model().setLabels(_labels, _rightToLeft, std::nullopt);
    _panel->model().setSignedIn(_signedIn);
    refreshTimers();
}

std::optional<QRect> MenuBarController::trayGeometry() const {
    if (!_mainItem) return std::nullopt;
    return _mainItem->geometry();
}

void MenuBarController::showPanel(const QString &tab) {
    // The panel is placed by the tray item's geometry, so without an item the main window is shown
    // instead, just as without a panel.
    if (!_panel || !_mainItem) {
        showMainWindow();
        return;
    }
    _panel->show(trayGeometry(), tabFromName(tab));
}

void MenuBarController::togglePanel() {
    if (!_panel) {
        showMainWindow();
        return;
    }
    _panel->toggle(trayGeometry());
}

// The id is not checked here. An unknown or idle one is passed over by shownTimer(), and the next
// setTimers() drops it if no timer has it.
void MenuBarController::chooseShown(const QString &id) {
    _chosenId = id;
    refreshTimers();
}

void MenuBarController::sendAction(const QString &action, QVariantMap arguments, Completion completion) {
    // Inserted into the caller's arguments last, so it replaces an entry they may already hold
    // under the same key.
    arguments.insert(MenuBarAction::actionKey(), action);
    if (!_attached) {
        // Runs before sendAction() returns, unlike a reply from the channel, so callers must be
        // ready for either.
        if (completion) completion(std::nullopt);
        return;
    }
    // The lambda captures nothing and takes what it needs as parameters. Parameters are moved into
    // the coroutine's frame and survive the co_await, while captures would be lost with the lambda
    // object when sendAction() returns.
    auto send = [](BinaryMessenger *messenger, QVariantMap arguments, Completion completion) -> QCoro::Task<void> {
        std::optional<QVariantMap> reply;
        try {
            const QVariant value = co_await MethodChannel(channels::kMenuBar, *messenger)
                                       .invokeMethod(QStringLiteral("onAction"), QVariant(arguments));
            // A reply that is not a map and a call that throws both leave `reply` empty, so the
            // completion cannot tell the two apart.
            if (value.typeId() == QMetaType::QVariantMap) reply = value.toMap();
        } catch (...) {
        }
        if (completion) completion(reply);
    };
    detach(send(&_appSide, std::move(arguments), std::move(completion)), this, "[MenuBar] onAction");
}

// The window is shown before the action is sent, so it appears even if the channel is not attached
// and the section goes nowhere.
void MenuBarController::openApp(const std::optional<QString> &section) {
    showMainWindow();
    const MenuBarOpenApp call{section};
    sendAction(menuBarActionName(call.action), call.toMap());
}

// Picks in three steps: the user's choice if it is not idle, then the running timer with the
// latest stamp, then the first one in the list that is not idle. With A paused, B running since
// 100 s and C since 160 s, C is shown; choosing A shows A, and once A is idle C is back.
std::optional<MenuBarTimer> MenuBarController::shownTimer() const {
    if (_chosenId)
        for (const MenuBarTimer &t : _timers)
            if (t.id == *_chosenId && !isIdle(t)) return t;
    const MenuBarTimer *best = nullptr;
    double bestSince = 0;
    for (const MenuBarTimer &t : _timers) {
        if (!isRunning(t)) continue;
        const double since = _runningSince.value(t.id, 0);
        // The strict comparison keeps the earlier timer in the list when two share a stamp, as
        // happens when both start in one push.
        if (!best || since > bestSince) {
            best = &t;
            bestSince = since;
        }
    }
    if (best) return *best;
    for (const MenuBarTimer &t : _timers)
        if (!isIdle(t)) return t;
    return std::nullopt;
}

QString MenuBarController::text(const QString &key) const {
    // A key without a label is returned as it is, so a missing text shows up as its key and not as
    // a blank entry.
    return _labels.value(key, key);
}

QString MenuBarController::toolTip() const {
    const std::optional<MenuBarTimer> shown = shownTimer();
    if (!shown) return QStringLiteral("Quillory");
    QString tip = shown->label;
    if (!shown->taskTitle.isEmpty()) tip += QStringLiteral(" · ") + shown->taskTitle;
    // Uses the stored title, so updateMainItem() sets `_title` before it asks for the tooltip. A
    // timer labelled "Reading" with the task "Chapter 2" gives the title, a line break and
    // "Reading · Chapter 2".
    return _title + u'\n' + tip;
}

TrayLook MenuBarController::look() const {
    TrayLook look;
    look.rightToLeft = _rightToLeft;
    look.title = _title;
    const std::optional<MenuBarTimer> shown = shownTimer();
    if (!shown) return look;
    const double at = std::max(0.0, timeAt(*shown, double(_clock.nowMs())));
    // Counting down, the ring fills as the time left shrinks: 1,125,000 ms left of 1,500,000 gives
    // 0.25, and a total of zero gives 0 instead of a division by zero. Counting up, it goes round
    // once a minute: 90,000 ms gives 0.5.
    if (countsDown(*shown))
        look.progress = shown->totalMs > 0 ? 1.0 - std::min(1.0, at / double(shown->totalMs)) : 0.0;
    else
        look.progress = std::fmod(at, 60'000.0) / 60'000.0;
    // Drawn in steps: the icon changes only when the ring moves.
    look.progress = std::round(look.progress * TrayArt::kRingSteps) / TrayArt::kRingSteps;
    // A tag's colour is shown only while its timer runs; a paused timer gets the paused mark
    // whether it has a tag or not.
    if (isRunning(*shown) && !shown->tagName.isEmpty()) {
        look.mark = TrayLook::Mark::tag;
        // A colour that cannot be parsed is replaced by the palette's placeholder colour, so the
        // tag still gets a mark.
        look.tagColor = TrayArt::parseColor(shown->tagColor.value_or(QString()))
                            .value_or(QGuiApplication::palette().color(QPalette::PlaceholderText));
    } else {
        look.mark = isRunning(*shown) ? TrayLook::Mark::running : TrayLook::Mark::paused;
    }
    return look;
}

void MenuBarController::ensureMainItem() {
    if (_mainItem) return;
    _mainItem = new TrayItem(QStringLiteral("quillory"), _trayBus, this);
    _mainItem->setObjectName(QStringLiteral("Quillory.main"));
    // A QMenu takes only a widget as parent, which the controller is not, so a unique_ptr owns it.
    _mainMenu = std::make_unique<QMenu>();
    rebuildMainMenu();
    _mainItem->setContextMenu(_mainMenu.get());
    connect(_mainItem, &TrayItem::activated, this, &MenuBarController::togglePanel);
    updateMainItem();
    // Shown last, once the menu, icon, label and tooltip are in place, so the item does not appear
    // half filled.
    _mainItem->show();
}

void MenuBarController::rebuildMainMenu() {
    if (!_mainMenu) return;
    rebuildContextMenu(*_mainMenu);
    // Announced after the entries are in place, so that whoever reads the menu in response finds
    // the new ones.
    if (_mainItem) _mainItem->menuChanged();
}

void MenuBarController::refreshTimers() {
    if (_panel) {
        const std::optional<MenuBarTimer> shown = shownTimer();
        _panel->model().setTimers(_timers, shown ? std::optional(shown->id) : std::nullopt, _focusLabels);
    }
    rebuildMainMenu();
    updateMainItem();
    scheduleTick();
    // Emitted last, so that a listener asking for the title, the menu or the tick's delay gets the
    // values for the new timers.
    Q_EMIT timersChanged();
}

void MenuBarController::updateMainItem() {
    const std::optional<MenuBarTimer> shown = shownTimer();
    QString title;
    if (shown) {
        // Held at zero, so a countdown that has passed its end does not show a negative time.
        title = format(std::max(0.0, timeAt(*shown, double(_clock.nowMs()))), countsDown(*shown));
        if (!shown->tagName.isEmpty()) {
            QString tag = shown->tagName;
            const QList<int> starts = graphemeStarts(tag);
            // starts[15] is where the 16th character begins, so left() keeps 15 whole characters
            // and the ellipsis makes 16. A tag of 16 stays as it is; one of 17 becomes 15 plus
            // "…". Cutting at these offsets does not split an emoji or an accented letter.
            if (starts.size() > 16) tag = tag.left(starts[15]) + QStringLiteral("…");
            title = tag + u' ' + title;
        }
    }
    // Stored before the early return, so title() is right without a tray item too, and before
    // look() and toolTip(), which read it.
    _title = title;
    if (!_mainItem) return;
    TrayLook drawn = look();
    // The text goes beside the icon; the icon carries the mark and the ring.
    drawn.title.clear();
    // With the title cleared, a tick that changes only the text leaves the looks equal and the
    // icon is not drawn again. An empty `_drawn` differs from any look, so the first call draws.
    if (drawn != _drawn) {
        _drawn = drawn;
        _mainItem->setIcon(TrayArt::ringSizes(drawn, panelInk()));
    }
    // With its digits set to 0 the guide stays the same while the time runs: "Math 24:59" and
    // "Math 24:58" both give "Math 00:00", so the label can keep one width.
    QString guide = title;
    for (QChar &c : guide)
        if (c.isDigit()) c = u'0';
    _mainItem->setLabel(title, guide);
    _mainItem->setToolTip(toolTip());
}

void MenuBarController::stopTick() {
    // Cancelled only while armed: after the tick has fired, `_tick` still holds the old id.
    if (_tickArmed) _clock.cancel(_tick);
    _tickArmed = false;
    _tickDelay = -1;
}

void MenuBarController::scheduleTick() {
    // Dropping the earlier tick first keeps at most one pending, however often the timers are
    // refreshed.
    stopTick();
    if (!_mainItem) return;
    const std::optional<MenuBarTimer> shown = shownTimer();
    if (!shown || !isRunning(*shown)) return;
    const double next = msToNextChange(*shown, double(_clock.nowMs()));
    // No finite time means no change to wait for. The check also has to come before the cast, as
    // converting an infinite value to an integer is undefined.
    if (!std::isfinite(next)) return;
    // Rounded up with 10 ms added, so that the tick lands after the change and not just before it,
    // when the old text would be drawn again: 312.4 ms becomes 323.
    _tickDelay = qint64(std::ceil(next)) + 10;
    _tickArmed = true;
    QPointer<MenuBarController> self = this;
    _tick = _clock.callLater(_tickDelay, [self] {
        if (!self) return;
        // Cleared first, because scheduleTick() below begins with stopTick(), which would
        // otherwise cancel a tick that has already fired.
        self->_tickArmed = false;
        self->updateMainItem();
        // Each tick runs once and arms the next, so the chain ends by itself when the shown timer
        // stops running.
        self->scheduleTick();
    });
}

void MenuBarController::updateActivity() {
    ProcessActivity::Options wanted = ProcessActivity::Options::none;
    QString reason;
    for (const MenuBarTimer &t : std::as_const(_timers)) {
        if (!isRunning(t)) continue;
        const bool round = (t.kind == MenuBarTimerKind::pomodoro && t.phaseKey == QLatin1String("focus")) ||
                           t.kind == MenuBarTimerKind::countdown;
        // A running focus phase or countdown settles the matter and ends the search. Other running
        // timers ask only for the weaker option and let the loop go on: a stopwatch followed by a
        // countdown first sets allowSleep, then preventSleep.
        if (round) {
            wanted = ProcessActivity::Options::preventSleep;
            reason = kRunningReason;
            break;
        }
        if (wanted == ProcessActivity::Options::none) {
            wanted = ProcessActivity::Options::allowSleep;
            reason = kTimerReason;
        }
    }
    // Called with `none` as well, so a request made for an earlier set of timers is replaced once
    // nothing runs.
    _activity.want(wanted, reason);
}

QAction *MenuBarController::actionItem(QMenu &menu, const QString &title, const QString &action,
                                       const std::optional<QString> &id) {
    QAction *item = menu.addAction(title);
    QVariantMap data{{QStringLiteral("action"), action}};
    if (id) data.insert(QStringLiteral("id"), *id);
    item->setData(data);
    // The click carries its own copy of the data, so it does not depend on the item, which a
    // rebuild may already have taken out of the menu.
    connect(item, &QAction::triggered, this, [this, data] { onMenuAction(data); });
    return item;
}

void MenuBarController::rebuildContextMenu(QMenu &menu) {
    // Later: the rebuild may come from one of these items' own click.
    for (QAction *item : menu.actions()) {
        menu.removeAction(item);
        // A submenu's own action belongs to the submenu and not to this menu, so it is skipped
        // here and goes when the submenu is deleted below.
        if (item->parent() == &menu) item->deleteLater();
    }
    // The last build's submenu goes with its items.
    for (QMenu *sub : menu.findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Detached at once, because deletion waits for the event loop and another rebuild before
        // then would find the submenu again.
        sub->setParent(nullptr);
        sub->deleteLater();
    }
    menu.setLayoutDirection(_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    actionItem(menu, text(QStringLiteral("openApp")), QStringLiteral("openApp"));
    // Updates are checked from here: the tray menu is the app's only menu.
    actionItem(menu, _labels.value(QStringLiteral("checkForUpdates"), UpdateCheck::menuTitle()),
               QStringLiteral("checkForUpdates"));
    QList<MenuBarTimer> active;
    for (const MenuBarTimer &t : std::as_const(_timers))
        if (!isIdle(t)) active << t;
    if (!active.isEmpty()) {
        QMenu *sub = menu.addMenu(text(QStringLiteral("showInMenuBar")));
        sub->setLayoutDirection(menu.layoutDirection());
        const std::optional<MenuBarTimer> shown = shownTimer();
        for (const MenuBarTimer &t : std::as_const(active)) {
            QAction *item = actionItem(*sub, t.label, QStringLiteral("showInMenuBar"), t.id);
            item->setCheckable(true);
            // Follows the timer actually shown, not the stored choice, so an automatic pick is
            // ticked too and one without a user's choice is still visible.
            item->setChecked(shown && shown->id == t.id);
        }
    }
    menu.addSeparator();
    actionItem(menu, text(QStringLiteral("quit")), QStringLiteral("quit"));
}

void MenuBarController::onMenuAction(const QVariantMap &item) {
    const std::optional<QString> action = args::text(item, QStringLiteral("action"));
    if (!action) return;
    if (*action == QLatin1String("openApp")) {
        showMainWindow();
    } else if (*action == QLatin1String("quit")) {
        // Only announced: ending the process is left to whoever is connected to the signal.
        Q_EMIT quitWanted();
    } else if (*action == QLatin1String("checkForUpdates")) {
        if (_updateCheck) _updateCheck();
    } else if (*action == QLatin1String("showInMenuBar")) {
        if (const auto id = args::text(item, QStringLiteral("id"))) chooseShown(*id);
    } else {
        // Whatever is not handled above, such as the audio entries, goes to the UI program, with
        // the timer's id if the item carried one.
        QVariantMap arguments;
        if (const auto id = args::text(item, QStringLiteral("id"))) arguments.insert(MenuBarAction::idKey(), *id);
        sendAction(*action, arguments);
    }
}

void MenuBarController::ensureAudioItem() {
    if (_audioItem) return;
    _audioItem = new TrayItem(QStringLiteral("quillory-audio"), _trayBus, this);
    _audioItem->setObjectName(QStringLiteral("Quillory.audio"));
    _audioItem->setIcon({TrayArt::note(panelInk(), 1.0), TrayArt::note(panelInk(), 2.0)});
    _audioMenu = std::make_unique<QMenu>();
    // The menu is still empty here; setAudio() fills it through rebuildAudioMenu() right after
    // this method.
    _audioItem->setContextMenu(_audioMenu.get());
    // Any click opens the menu.
    connect(_audioItem, &TrayItem::activated, this, [this] {
        // A removed item lives until the event loop deletes it, so a late click can arrive when
        // both pointers are already null.
        if (!_audioMenu || !_audioItem) return;
        const std::optional<QRect> at = _audioItem->geometry();
        // Without a known position for the item, the menu opens at the mouse pointer.
        _audioMenu->popup(at ? at->bottomLeft() : QCursor::pos());
    });
    _audioItem->show();
}

void MenuBarController::removeAudioItem() {
    if (!_audioItem) return;
    _audioItem->hide();
    _audioItem->setContextMenu(nullptr);
    // Its own bus connection goes with it: the host drops the item.
    _audioItem->deleteLater();
    // Set to null at once although the object still exists, so that keepsAppAlive() stops counting
    // it and the next ensureAudioItem() builds a new one.
    _audioItem = nullptr;
    // release() gives up ownership before the delayed deletion; otherwise the unique_ptr would
    // delete the same menu a second time.
    if (_audioMenu) _audioMenu.release()->deleteLater();
}

void MenuBarController::rebuildAudioMenu() {
    if (!_audioItem || !_audioMenu || !_audio) return;
    QMenu &menu = *_audioMenu;
    menu.setLayoutDirection(_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    menu.clear();
    QString line = _audio->title;
    const QList<int> starts = graphemeStarts(line);
    // Shortens in the middle so that the start and the end both stay readable: 19 characters, the
    // ellipsis and the last 20 make 40. A title of 50 loses the 11 characters in between, one of
    // exactly 40 is kept whole.
    if (starts.size() > 40) line = line.left(starts[19]) + QStringLiteral("…") + line.mid(starts[starts.size() - 20]);
    // Disabled, so the title reads as a heading and cannot be clicked.
    menu.addAction(line)->setEnabled(false);
    menu.addSeparator();
    // The label names what a click will do, so it is "pause" while playing; the action sent is the
    // same toggle in both states.
    actionItem(menu, text(_audio->playing ? QStringLiteral("pause") : QStringLiteral("play")),
               menuBarActionName(MenuBarActionKind::audioToggle));
    actionItem(menu, text(QStringLiteral("next")), menuBarActionName(MenuBarActionKind::audioNext))
        ->setEnabled(_audio->hasNext);
    actionItem(menu, text(QStringLiteral("previous")), menuBarActionName(MenuBarActionKind::audioPrevious))
        ->setEnabled(_audio->hasPrevious);
    actionItem(menu, text(QStringLiteral("close")), menuBarActionName(MenuBarActionKind::audioClose));
    menu.addSeparator();
    actionItem(menu, text(QStringLiteral("openApp")), QStringLiteral("openApp"));
    // The tooltip gets the full title, not the shortened line.
    _audioItem->setToolTip(_audio->title);
    _audioItem->menuChanged();
}

}  // namespace quillory::runner
