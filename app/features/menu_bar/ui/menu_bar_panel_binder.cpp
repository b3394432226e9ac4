/*
 * Connects the menu bar panel to the to-do, focus and reminder features: state is pushed out to
 * the panel, and actions come back in by name and end in a reply map. Attaching stores the three
 * providers, listens for their changes and registers the action handler, so it has to come before
 * signed-in actions can work. A session number, raised on attach to new providers and on logout,
 * lets work that was suspended across a wait notice that its session is over and stop. Completed
 * or deleted items are kept by id so that a later undo action can bring them back. Reminder edits
 * also queue a sync that hands the stored list to the native service.
 */
#include "features/menu_bar/ui/menu_bar_panel_binder.h"

#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>
#include <QWidget>
#include <algorithm>
#include <exception>

#include "channels/menu_bar_actions.h"
#include "core/core.h"
#include "features/common/day_keys.h"
#include "features/common/sync_clock.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/focus/focus_permissions.h"
#include "features/focus/ui/focus_style.h"
#include "features/menu_bar/menu_bar.service.h"
#include "features/menu_bar/menu_bar_module.h"
#include "features/menu_bar/ui/panel_binder_views.h"
#include "features/reminders/mac_reminder.store.h"
#include "features/reminders/mac_reminders.service.h"
#include "features/reminders/reminders_module.h"
#include "features/reminders/study_reminder.service.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/menu_bar_texts.h"
#include "providers/locale.provider.h"
#include "services/api.service.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/value_notifier.h"

namespace quillory {

namespace {

QVariant panelOk() {
    return MenuBarActionReply::done().toMap();
}
QVariant panelFail() {
    return MenuBarActionReply::refused().toMap();
}
QVariant panelOkId(const QString &id) {
    return MenuBarActionReply::done(id).toMap();
}
// The message travels to the panel with the refusal. The variant without one is for requests that
// are malformed or name something that no longer exists.
QVariant panelFailWith(const QString &message) {
    return MenuBarActionReply::refused(message).toMap();
}

// A timer's length in minutes as the focus screen allows it.
std::optional<qint64> panelMinutes(const std::optional<qint64> &minutes) {
    if (!minutes) return std::nullopt;
    // With the bounds of one minute and one day, 0 becomes 1 and 2000 becomes 1440, while a
    // missing value stays missing so callers can tell "not given" from "given".
    return std::clamp<qint64>(*minutes, 1, 1440);
}

}  // namespace

// One permission question in progress, shared by the callers that wait for it. The result has to
// be stored before the event fires, because waiters read it as soon as they resume.
struct MenuBarPanelBinder::Request {
    AsyncEvent done;
    bool result = false;
};

MenuBarPanelBinder::MenuBarPanelBinder(MenuBarModule &context, QObject *parent)
    : MenuBarPanelBinder(context, Seams{}, parent) {}

// Members are bound by reference to services owned elsewhere, so the module must outlive this
// object. Seams the caller leaves empty are filled with the real implementations below, which lets
// a caller replace just one of them.
MenuBarPanelBinder::MenuBarPanelBinder(MenuBarModule &context, Seams seams, QObject *parent)
    : QObject(parent),
      _context(context),
      _clock(context.core().clock()),
      _menuBar(context.menuBarService()),
      _store(context.reminders().macReminderStore()),
      _reminders(context.reminders().macRemindersService()),
      _study(context.reminders().studyReminderPrefs()),
      _seams(std::move(seams)) {
    // A missing token becomes an empty string, which the sign-in check treats as signed out.
    if (!_seams.token) _seams.token = [] { return ApiService::token().value_or(QString()); };
    if (!_seams.permissions) _seams.permissions = &context.focus().focusPermissions();
    if (!_seams.rootContext) _seams.rootContext = [] { return focusDialogContext(); };
    if (!_seams.showEditor) {
        // The stored function captures the module pointer and not this binder, so it stays usable
        // as long as the module lives.
        MenuBarModule *app = &context;
        _seams.showEditor = [app](QWidget *where, TodoItem item) { return showTodoEditor(where, *app, item); };
    }
}

MenuBarPanelBinder::~MenuBarPanelBinder() {
    _unlisten();
}

QString MenuBarPanelBinder::_token() const {
    return _seams.token ? _seams.token() : QString();
}

// Both conditions matter: a token may be present before the providers are attached, and after
// logout the attached flag is already down whatever the token says.
bool MenuBarPanelBinder::_signedIn() const {
    return _attached && !_token().isEmpty();
}

// Returns a reference into a cached catalogue that is replaced when the language changes. Don't
// hold it across a wait: fetch it again after resuming, as the timer methods do for their error
// messages.
const MenuBarTexts &MenuBarPanelBinder::_l10n() {
    const QString code = _locale ? LocaleProvider::canonicalCode(_locale->languageCode()) : QStringLiteral("en");
    if (!_catalogue || _catalogueCode != code) {
        try {
            _catalogue = MenuBarTexts::lookup(code);
        } catch (...) {
            // The English fallback is cached under the requested code, so a language without a
            // catalogue fails the lookup once and not on each call.
            _catalogue = MenuBarTexts::lookup(QStringLiteral("en"));
        }
        _catalogueCode = code;
    }
    return *_catalogue;
}

// Drops the connections by their handles, so those to the reminder store and study settings go
// too, although these live on after a logout. The action handler stays registered; the sign-in
// check is what refuses its calls afterwards.
void MenuBarPanelBinder::_unlisten() {
    for (const auto &c : std::as_const(_listeners)) disconnect(c);
    _listeners.clear();
    _focus.clear();
    _todo.clear();
    _locale.clear();
}

// May be called repeatedly. With the same providers the connections are kept and just the loads
// and pushes run again; with any different provider the wiring is rebuilt as a new session.
void MenuBarPanelBinder::attach(FocusProvider &focus, LocaleProvider &locale, TodoProvider &todo) {
    if (!_attached || _focus != &focus || _locale != &locale || _todo != &todo) {
        _unlisten();
        _focus = &focus;
        _locale = &locale;
        _todo = &todo;
        _attached = true;
        // Work started for the earlier providers compares its saved number with this one and
        // stops, so its results don't land in the new session.
        ++_epoch;
        // A language change pushes the tasks again because the "done today" label and the default
        // list's name are translated text inside that data.
        _listeners << connect(&todo, &TodoProvider::changed, this, [this] { _pushTasks(); })
                   << connect(&locale, &LocaleProvider::changed, this, [this] { _pushTasks(); })
                   << connect(&_store, &MacReminderStore::changed, this, [this] { _sendReminders(); })
                   << connect(&_study.revision(), &IntNotifier::valueChanged, this, [this] { _sendReminders(); });
        // The handler is held by the service and may be called after this object is gone, so it
        // carries a guarded pointer and answers with an empty value in that case.
        QPointer<MenuBarPanelBinder> self = this;
        _menuBar.onPanelAction([self](QString action, QVariantMap args) -> QCoro::Task<QVariant> {
            if (!self) co_return QVariant();
            co_return co_await self->onAction(action, args);
        });
    }
    detach(focus.initialize(), this, "[MenuBarPanel] focus load");
    detach(todo.ensureLoaded(), this, "[MenuBarPanel] todo load");
    // The panel gets what is in memory at this point without waiting for the loads above. Later
    // changes reach it through the connections.
    _pushAll();
    detach(_loadReminders(), this, "[MenuBarPanel] reminders load");
}

// The session number is raised first, so suspended work finds itself outdated. Queued syncs aren't
// cleared here; they carry the old number and are skipped when their turn comes.
void MenuBarPanelBinder::onLogout() {
    ++_epoch;
    _attached = false;
    // Undo copies belong to the account that is leaving and must not be restorable in the next
    // session. Clearing the sync time lets the next session sync on its first panel opening.
    _undoTasks.clear();
    _undoTimers.clear();
    _lastPanelSync.reset();
    _unlisten();
    _menuBar.setSession(false);
}

void MenuBarPanelBinder::_pushAll() {
    _menuBar.setSession(_signedIn());
    _pushTasks();
    _sendReminders();
}

// Builds a full snapshot for the list chosen in the panel, so the panel needs no earlier state to
// apply it. Does nothing once detached.
void MenuBarPanelBinder::_pushTasks() {
    if (!_attached || !_todo) return;
    TodoProvider &todo = *_todo;
    const MenuBarTexts &l = _l10n();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(_clock.nowMs());
    const auto listId = todo.selectedListFor(TodoSurface::panel);
    const QList<TodoItem> open = todo.activeIn(listId);
    MenuBarTasks tasks;
    for (const TodoItem &t : open) {
        // Just the rows are capped. The total further down counts all open tasks, so the panel can
        // still show how many there are beyond the rows it received.
        if (tasks.items.size() >= kMaxTasks) break;
        MenuBarTask task;
        task.id = t.todoUgid;
        task.title = TodoItem::cap(t.title, TodoItem::kTitleCap);
        // Keeps an unexpected stored priority within the panel's four levels: 7 becomes 3 and -1
        // becomes 0.
        task.priority = std::clamp(t.priority, 0, 3);
        task.dueDate = t.dueDate;
        if (t.dueDate) task.dueDays = dueInDays(*t.dueDate, now);
        // A task due today has 0 days left and isn't overdue; -1 is. A task without a date has no
        // day count and is not overdue either.
        task.overdue = task.dueDays && *task.dueDays < 0;
        tasks.items << task;
    }
    tasks.total = int(open.size());
    tasks.doneToday = todo.doneTodayCount();
    tasks.doneTodayLabel = l.todoDoneToday(tasks.doneToday);
    for (const TodoList &list : todo.lists()) {
        MenuBarTaskList entry;
        // The list without an id is the default one. It is sent with an empty id and the
        // translated to-do title, and the selected list id below uses the same empty form, so the
        // two match.
        entry.id = list.listUgid.value_or(QString());
        entry.name = list.listUgid ? list.name : l.todoTitle();
        entry.count = todo.activeCountIn(list.listUgid);
        tasks.lists << entry;
    }
    tasks.listId = listId.value_or(QString());
    _menuBar.setTasks(tasks);
}

void MenuBarPanelBinder::_sendReminders() {
    // Numbers this push. If loading the study settings leads to another push, the nested one is
    // newer and has already gone out, so this one gives up and doesn't overwrite it with older
    // data.
    const int counter = ++_pushCounter;
    const int epoch = _epoch;
    const StudyReminder study = _study.load();
    if (counter != _pushCounter || epoch != _epoch || !_attached) return;
    MenuBarReminders out;
    out.study = {study.enabled, study.time.hour(), study.time.minute()};
    for (const MacReminder &r : _store.items()) {
        MenuBarReminder item;
        item.id = r.id;
        item.text = r.text;
        item.freq = macReminderFreqName(r.freq);
        item.hour = r.hour;
        item.minute = r.minute;
        item.weekday = r.weekday;
        item.day = r.day;
        item.enabled = r.enabled;
        out.items << item;
    }
    out.permission = _permission;
    out.max = MacReminderStore::kMax;
    _menuBar.setReminders(out);
}

// Fills the store, then brings the native reminders in line with it. If the session changed during
// the load, the sync is left out, since the attach of the new session starts its own load.
QCoro::Task<void> MenuBarPanelBinder::_loadReminders() {
    QPointer<MenuBarPanelBinder> self = this;
    const int epoch = _epoch;
    co_await _store.load();
    if (!self || epoch != _epoch) co_return;
    _syncNative();
}

// Queues a sync under the current session and starts the worker unless one is already running. The
// running worker checks the queue again after each sync, so a request made meanwhile is still
// picked up.
void MenuBarPanelBinder::_syncNative() {
    _syncQueue << _epoch;
    if (!_syncRunning) detach(_runSyncs(), this, "[MenuBarPanel] reminder sync");
}

// One sync at a time, in the order asked.
QCoro::Task<void> MenuBarPanelBinder::_runSyncs() {
    QPointer<MenuBarPanelBinder> self = this;
    // Set before the first wait, so requests that arrive while a sync is suspended join the queue
    // and don't start a second worker beside this one.
    _syncRunning = true;
    while (self && !_syncQueue.isEmpty()) {
        // The queue holds session numbers, not reminders. The list is read from the store when the
        // entry's turn comes, so a late entry sends the latest edits and one from a past session
        // is dropped.
        const int epoch = _syncQueue.takeFirst();
        if (epoch != _epoch || !_signedIn()) continue;
        try {
            co_await _reminders.sync(nativeReminderSpecs(_store.items()));
            if (!self) co_return;
            // A sync may leave the notification permission in a different state, so it is read
            // again, provided the session is still the same.
            if (epoch == _epoch) co_await _refreshPermission();
        } catch (...) {
            qDebug().noquote() << "[MenuBarPanel] reminder sync failed: " + errorText(std::current_exception());
        }
    }
    if (!self) co_return;
    _syncRunning = false;
    Q_EMIT syncsIdle();
}

// Pushes the reminders again just when the status text differs from the last one, so the frequent
// calls from panel openings and syncs stay cheap.
QCoro::Task<void> MenuBarPanelBinder::_refreshPermission() {
    QPointer<MenuBarPanelBinder> self = this;
    const int epoch = _epoch;
    const QString text = co_await _reminders.permissionStatus();
    if (!self || epoch != _epoch || text == _permission) co_return;
    _permission = text;
    _sendReminders();
}

// Refreshes the panel from memory at once, then starts network work in the background if signed in
// and if enough time has passed since the last opening that did so.
void MenuBarPanelBinder::_onPanelShown() {
    if (!_attached) {
        _menuBar.setSession(false);
        return;
    }
    _pushAll();
    // The permission can be changed in the system settings while the app runs, so it is read on
    // each opening and isn't subject to the time gap below.
    detach(_refreshPermission(), this, "[MenuBarPanel] permission");
    if (!_signedIn()) return;
    const qint64 now = _clock.nowMs();
    if (_lastPanelSync && now - *_lastPanelSync < kPanelSyncGapMs) return;
    // Recorded before the syncs start and whatever their outcome, so opening and closing the panel
    // quickly, or a failing server, doesn't cause a burst of requests.
    _lastPanelSync = now;
    if (_todo) detach(_todo->syncNow(), this, "[MenuBarPanel] todo sync");
    if (_focus) detach(_focus->syncNow(), this, "[MenuBarPanel] focus sync");
    Q_EMIT panelSyncStarted();
}

// Resolves to whether notifications may be used. Calls made while a question is open join it and
// share its answer, so the user sees one dialog; the dialog's wording then follows the first
// caller's flag.
QCoro::Task<bool> MenuBarPanelBinder::_ensureNotifications(bool study) {
    QPointer<MenuBarPanelBinder> self = this;
    std::shared_ptr<Request> request = _request;
    if (!request) {
        request = std::make_shared<Request>();
        _request = request;
        // The lambda captures nothing and takes its state as parameters. Parameters are copied
        // into the coroutine frame, while captures would live in the lambda object, which is gone
        // once this block ends.
        auto run = [](QPointer<MenuBarPanelBinder> self, std::shared_ptr<Request> request,
                      bool study) -> QCoro::Task<void> {
            bool result = false;
            try {
                result = co_await self->_askNotifications(study);
            } catch (...) {
                qDebug().noquote() << "[MenuBarPanel] permission failed: " + errorText(std::current_exception());
            }
            request->result = result;
            if (self) {
                // The slot is freed before the event fires, so a caller that resumes and asks
                // again starts a fresh question and doesn't receive this finished answer.
                if (self->_request == request) self->_request.reset();
                detach(self->_refreshPermission(), self.data(), "[MenuBarPanel] permission");
            }
            request->done.fire();
        };
        detach(run(self, request, study), this, "[MenuBarPanel] permission request");
    }
    // The request may have finished without suspending, or before this caller got here. Its signal
    // is then already past, and waiting for it would not end.
    if (!request->done.isFired())
        co_await waitForSignal(&request->done, &AsyncEvent::fired, nullptr, std::chrono::milliseconds(-1));
    co_return request->result;
}

QCoro::Task<bool> MenuBarPanelBinder::_askNotifications(bool study) {
    QPointer<MenuBarPanelBinder> self = this;
    QPointer<FocusPermissionsPlatform> platform = _seams.permissions;
    if (!platform) co_return false;
    const FocusPermissionState state = co_await platform->status(FocusPermission::notifications);
    // A platform without this permission counts as allowed, since there is nothing to ask. Neither
    // case brings up the main window.
    if (state == FocusPermissionState::granted || state == FocusPermissionState::unsupported) co_return true;
    if (!self) co_return false;
    const int epoch = _epoch;
    // The dialog needs a window to sit on, so the main window is shown first and the parent widget
    // is looked up afterwards. A logout in between counts as a refusal.
    co_await _menuBar.showMainWindow();
    if (!self || epoch != _epoch) co_return false;
    QPointer<QWidget> where = _seams.rootContext ? _seams.rootContext() : nullptr;
    if (!where) co_return false;
    const MenuBarTexts &l = _l10n();
    FocusAskOptions options;
    options.platform = platform;
    if (study) {
        options.icon = FocusPermissionIcon::ringingBell;
        options.title = l.reminderDialogTitle();
        options.body = l.reminderDialogMessage();
    } else {
        options.icon = FocusPermissionIcon::alarmClock;
        options.title = l.menuBarRemindersTab();
        options.body = l.macRemindersPermBody();
    }
    const bool granted = co_await askFocusPermission(where, _context, FocusPermission::notifications, options);
    // A grant that arrives after a logout counts as false, so the old session's action doesn't go
    // on as allowed.
    co_return self &&granted &&epoch == _epoch;
}

// Common ending for the reminder actions. Success also queues the native sync, so call this after
// the last change to the store.
QVariant MenuBarPanelBinder::_reminderReply(MacReminderResult result) {
    switch (result) {
        case MacReminderResult::ok:
            _syncNative();
            return panelOk();
        case MacReminderResult::limit:
            return panelFailWith(_l10n().reminderLimit(QString::number(MacReminderStore::kMax)));
        case MacReminderResult::invalid:
        case MacReminderResult::notFound:
            break;
    }
    return panelFail();
}

QCoro::Task<QVariant> MenuBarPanelBinder::onAction(QString action, QVariantMap args) {
    co_return co_await _dispatch(action, args);
}

QCoro::Task<QVariant> MenuBarPanelBinder::_dispatch(QString action, QVariantMap args) {
    using Kind = MenuBarActionKind;
    const std::optional<Kind> kind = menuBarActionFromName(action);
    if (!kind) co_return panelFail();
    // Opening the panel and opening the app are served before the sign-in check, because both must
    // work for a signed-out user too.
    if (*kind == Kind::panelShown) {
        _onPanelShown();
        co_return panelOk();
    }
    if (*kind == Kind::openApp) {
        const auto call = MenuBarOpenApp::fromMap(args);
        if (!call) co_return panelFail();
        _openSection(call->section);
        co_return panelOk();
    }
    if (!_signedIn()) co_return panelFail();
    // Each action reads its own record; one that cannot be read is refused.
    const std::optional<MenuBarItemAction> item = MenuBarItemAction::fromMap(*kind, args);

    switch (*kind) {
        case Kind::taskAdd: {
            const auto call = MenuBarTaskAdd::fromMap(args);
            if (!call || !_todo) co_return panelFail();
            const auto added =
                _todo->add(call->title, true, std::nullopt, std::nullopt, _todo->selectedListFor(TodoSurface::panel));
            co_return added ? panelOkId(added->todoUgid) : panelFail();
        }
        case Kind::taskList: {
            if (!_todo) co_return panelFail();
            _todo->selectList(TodoSurface::panel, MenuBarListChoice::fromMap(args)->listId);
            _pushTasks();
            co_return panelOk();
        }
        case Kind::taskComplete: {
            if (!item || !_todo) co_return panelFail();
            const auto before = _todo->setCompleted(item->id, true);
            if (!before) co_return panelFail();
            // The provider hands back the task as it was before the change, and that copy is what
            // undo restores. It is keyed by task id, so a later change to the same task replaces
            // it.
            _undoTasks.insert(item->id, *before);
            co_return panelOk();
        }
        case Kind::taskUndo: {
            if (!item) co_return panelFail();
            const auto it = _undoTasks.find(item->id);
            if (it == _undoTasks.end() || !_todo) co_return panelFail();
            // Copied out because erasing ends the iterator's life. Erasing before the undo also
            // makes each copy good for one use: a second undo for the same id is refused.
            const TodoItem earlier = *it;
            _undoTasks.erase(it);
            _todo->undo(earlier);
            co_return panelOk();
        }
        case Kind::taskUpdate: {
            const auto call = MenuBarTaskUpdate::fromMap(args);
            co_return call ? _updateTask(*call) : panelFail();
        }
        case Kind::taskDelete: {
            if (!item || !_todo) co_return panelFail();
            const auto task = _todo->byId(item->id);
            if (!task) co_return panelFail();
            // Deleting a repeating task raises the question of this one or the following ones too,
            // which the app's editor can answer, so it is passed there and not deleted here.
            if (task->seriesUgid) co_return _editInApp(*task);
            const auto removed = _todo->deleteItem(item->id);
            if (!removed) co_return panelFail();
            _undoTasks.insert(item->id, *removed);
            co_return panelOk();
        }
        case Kind::taskFocus: {
            const auto call = MenuBarTaskFocus::fromMap(args);
            if (!call) co_return panelFail();
            co_return co_await _focusTask(*call);
        }
        case Kind::timerQuick: {
            const auto call = MenuBarQuickTimer::fromMap(args);
            if (!call) co_return panelFail();
            co_return co_await _quickTimer(*call);
        }
        case Kind::timerCreate: {
            const auto call = MenuBarTimerCreate::fromMap(args);
            if (!call) co_return panelFail();
            co_return co_await _createTimer(*call);
        }
        case Kind::timerUpdate: {
            const auto call = MenuBarTimerUpdate::fromMap(args);
            if (!call) co_return panelFail();
            co_return co_await _updateTimer(*call);
        }
        case Kind::timerDelete:
            if (!item) co_return panelFail();
            co_return co_await _deleteTimer(item->id);
        case Kind::timerRestore:
            if (!item) co_return panelFail();
            co_return co_await _restoreTimer(item->id);
        case Kind::timerLabel: {
            const auto call = MenuBarTimerLabel::fromMap(args);
            if (!call) co_return panelFail();
            co_return co_await _timerLabel(*call);
        }
        case Kind::labelDelete:
            if (!item || !_focus || !_focus->labelById(item->id)) co_return panelFail();
            co_await _focus->deleteLabel(item->id);
            co_return panelOk();
        case Kind::reminderSave: {
            const auto call = MenuBarReminderSave::fromMap(args);
            if (!call) co_return panelFail();
            co_return co_await _saveReminder(*call);
        }
        case Kind::reminderToggle: {
            const auto call = MenuBarReminderToggle::fromMap(args);
            if (!call) co_return panelFail();
            co_return co_await _toggleReminder(call->id, call->enabled);
        }
        case Kind::reminderDelete: {
            if (!item) co_return panelFail();
            // The store call suspends, so this object may be gone when it resumes. The guard is
            // tested before the reply method touches any member.
            QPointer<MenuBarPanelBinder> self = this;
            const MacReminderResult result = co_await _store.remove(item->id);
            if (!self) co_return panelFail();
            co_return _reminderReply(result);
        }
        case Kind::reminderUndo:
            if (!item) co_return panelFail();
            co_return co_await _undoReminder(item->id);
        case Kind::studyReminderSet: {
            const auto call = MenuBarStudyReminderSet::fromMap(args);
            if (!call) co_return panelFail();
            co_return co_await _setStudyReminder(*call);
        }
        default:
            // The timer buttons and audio are served by the menu-bar service.
            co_return panelFail();
    }
}

// Changes just the fields that were sent. The provider call takes the whole set, so fields that
// weren't sent are filled from the current task. Repeating tasks go to the app's editor.
QVariant MenuBarPanelBinder::_updateTask(const MenuBarTaskUpdate &update) {
    const QString &id = update.id;
    if (!_todo) return panelFail();
    const auto task = _todo->byId(id);
    if (!task) return panelFail();
    if (task->seriesUgid) return _editInApp(*task);
    std::optional<QString> due = task->dueDate;
    // A missing date keeps the old one, an empty text clears it, and "today" and "tomorrow" are
    // counted from the injected clock. Other text must parse as a local date, or the whole update
    // is refused before anything is changed.
    if (update.dueDate) {
        const QString &text = *update.dueDate;
        const QDate today = QDateTime::fromMSecsSinceEpoch(_clock.nowMs()).date();
        if (text.isEmpty())
            due.reset();
        else if (text == QLatin1String("today"))
            due = days::localDate(QDateTime(today, QTime(12, 0)));
        else if (text == QLatin1String("tomorrow"))
            due = days::localDate(QDateTime(today.addDays(1), QTime(12, 0)));
        else if (days::parseLocalDate(text))
            due = text;
        else
            return panelFail();
    }
    const QString title = update.title.value_or(task->title);
    const int priority = update.priority ? int(std::clamp<qint64>(*update.priority, 0, 3)) : task->priority;
    _todo->updateItem(id, due, task->notes, priority, title);
    return panelOk();
}

// Answers at once while the editor opens in the background, so the panel isn't kept waiting until
// the user closes it. The flag in the reply tells the panel that the task continues in the app.
QVariant MenuBarPanelBinder::_editInApp(const TodoItem &task) {
    QWidget *where = _seams.rootContext ? _seams.rootContext() : nullptr;
    if (!where) return panelFail();
    detach(_openEditor(task.todoUgid), this, "[MenuBarPanel] task editor");
    MenuBarActionReply reply = MenuBarActionReply::done();
    reply.inApp = true;
    return reply.toMap();
}

QCoro::Task<void> MenuBarPanelBinder::_openEditor(QString taskId) {
    QPointer<MenuBarPanelBinder> self = this;
    const int epoch = _epoch;
    co_await _menuBar.showMainWindow();
    if (!self || epoch != _epoch || !_todo) co_return;
    QPointer<QWidget> where = _seams.rootContext ? _seams.rootContext() : nullptr;
    // Looked up again by id after the wait, since the task may have been changed or deleted while
    // the window was coming up.
    const auto task = _todo->byId(taskId);
    if (!where || !task) co_return;
    const auto shown = co_await _seams.showEditor(where, *task);
    if (!self || epoch != _epoch || !where || !_todo || !shown) co_return;
    // The undo actions below outlive this coroutine and maybe this binder. They hold a guarded
    // provider pointer and copies of the tasks, and do nothing if the provider is gone.
    QPointer<TodoProvider> todo = _todo;
    const MenuBarTexts &l = _l10n();
    switch (*shown) {
        case TodoEditorResult::deleted:
            if (const auto removed = todo->deleteItem(taskId)) {
                const TodoItem earlier = *removed;
                offerPanelUndo(where, l.todoDeleted(), l.pdfEditorUndo(), [todo, earlier] {
                    if (todo) todo->undo(earlier);
                });
            }
            break;
        case TodoEditorResult::deletedFollowing: {
            const auto gone = todo->deleteFollowing(taskId);
            // Undo is offered just when something was removed. It restores the whole group in one
            // call, unlike the single-task cases.
            if (gone.count > 0) {
                const QList<TodoItem> undo = gone.undo;
                offerPanelUndo(where, l.todoDeletedAll(gone.count), l.pdfEditorUndo(), [todo, undo] {
                    if (todo) todo->restoreMany(undo);
                });
            }
            break;
        }
        case TodoEditorResult::completed:
            if (const auto earlier = todo->setCompleted(taskId, true)) {
                const TodoItem before = *earlier;
                offerPanelUndo(where, l.todoMovedToArchive(), l.pdfEditorUndo(), [todo, before] {
                    if (todo) todo->undo(before);
                });
            }
            break;
        case TodoEditorResult::skipped:
            if (const auto earlier = todo->skip(taskId)) {
                const TodoItem before = *earlier;
                offerPanelUndo(where, l.plannerMarkedWontDo(), l.pdfEditorUndo(), [todo, before] {
                    if (todo) todo->undo(before);
                });
            }
            break;
        case TodoEditorResult::focus:
            break;
    }
}

// Starts focus on a task with either a chosen timer or a new one. Asking for a new timer wins even
// if a timer id was sent along.
QCoro::Task<QVariant> MenuBarPanelBinder::_focusTask(MenuBarTaskFocus call) {
    const QString taskId = call.id;
    QPointer<MenuBarPanelBinder> self = this;
    if (!_focus || !_todo) co_return panelFail();
    const auto task = _todo->byId(taskId);
    if (!task) co_return panelFail();
    QPointer<FocusProvider> focus = _focus;
    // Timers are looked up after this finishes; before it, a valid id could be missing simply
    // because the timers weren't loaded yet.
    co_await focus->initialize();
    if (!self || !focus) co_return panelFail();
    QString timerId;
    if (call.timerId && !call.newTimer) {
        timerId = *call.timerId;
        if (!focus->timerById(timerId)) co_return panelFail();
    } else {
        const auto label = task->labelUgid ? focus->labelById(task->labelUgid) : std::nullopt;
        // A new timer takes the name of the task's label, or the general focus word if the task
        // has no label or the label no longer exists.
        const QString name = label ? label->name : _l10n().focusPhaseFocus();
        const auto created = co_await focus->createTimer(name);
        if (!self || !focus) co_return panelFail();
        if (!created) co_return panelFailWith(_l10n().focusLimitReached());
        timerId = created->timerUgid;
    }
    const auto timer = co_await focus->focusTask(timerId, taskId, task->labelUgid);
    if (!self) co_return panelFail();
    co_return timer ? panelOkId(timer->timerUgid) : panelFail();
}

// Starts a timer with one click. It prefers an idle timer that an earlier quick start could have
// made, so repeated clicks don't fill up the timer limit, and creates one just when none fits.
QCoro::Task<QVariant> MenuBarPanelBinder::_quickTimer(MenuBarQuickTimer call) {
    QPointer<MenuBarPanelBinder> self = this;
    if (!_focus) co_return panelFail();
    const std::optional<qint64> minutes = call.minutes;
    QPointer<FocusProvider> focus = _focus;
    co_await focus->initialize();
    if (!self || !focus) co_return panelFail();
    const MenuBarTexts &l = _l10n();
    const QList<FocusTimer> timers = focus->timers();
    QStringList names;
    for (const FocusTimer &t : timers) names << t.name;

    QString name;
    std::optional<QString> emoji;
    FocusNewTimer options;
    std::optional<FocusTimer> reuse;
    if (call.kind == MenuBarTimerKind::pomodoro) {
        const FocusFunName fun = pickFocusFunName(l, names);
        name = fun.name;
        emoji = fun.emoji;
        options.kind = FocusKind::pomodoro;
        // Names are compared in lower case against the plain pomodoro word and the fun names in
        // the current language. A timer with a name of the user's own isn't taken over.
        QStringList known{l.focusKindPomodoro().toLower()};
        for (const FocusFunName &f : focusFunNameList(l)) known << f.name.toLower();
        for (const FocusTimer &t : timers)
            if (t.kind == FocusKind::pomodoro && t.state == FocusState::idle && t.phase == FocusPhase::focus &&
                known.contains(t.name.toLower())) {
                reuse = t;
                break;
            }
    } else if (call.kind == MenuBarTimerKind::stopwatch) {
        name = l.focusKindStopwatch();
        options.kind = FocusKind::stopwatch;
        for (const FocusTimer &t : timers)
            if (t.kind == FocusKind::stopwatch && t.state == FocusState::idle && t.name == name) {
                reuse = t;
                break;
            }
    } else {
        // Without a length, ten minutes are used. A request for 25 gives 1500 seconds and a name
        // made of "25", a space and the translated unit.
        const qint64 m = std::clamp<qint64>(minutes.value_or(10), 1, 1440);
        const qint64 seconds = m * 60;
        name = QString::number(m) + QLatin1Char(' ') + l.focusMinUnit();
        emoji = QStringLiteral("\u23f3");
        options.kind = FocusKind::countdown;
        options.settings.focusSeconds = seconds;
        // Matches names built by the rule above, whatever their number. The unit is escaped
        // because a translation may contain a dot, which a pattern would read as any character.
        const QRegularExpression quick(QStringLiteral("^\\d+ ") + QRegularExpression::escape(l.focusMinUnit()) +
                                       QStringLiteral("$"));
        const auto isQuick = [&](const FocusTimer &t) {
            return t.kind == FocusKind::countdown && t.state == FocusState::idle &&
                   t.emoji.value_or(QString()).trimmed() == QStringLiteral("\u23f3") && quick.match(t.name).hasMatch();
        };
        for (const FocusTimer &t : timers)
            if (isQuick(t) && t.focusSeconds == seconds) {
                reuse = t;
                break;
            }
        // An exact length is preferred; failing that, any idle quick timer is adapted. With just a
        // 10-minute one idle, a request for 25 renames it and sets it to 1500 seconds.
        if (!reuse)
            for (const FocusTimer &t : timers)
                if (isQuick(t)) {
                    reuse = t;
                    break;
                }
        // The name is checked as well as the length, since a timer's length can be edited without
        // its name. One still named for 10 minutes but set to 1500 seconds gets its matching name
        // back here.
        if (reuse && (reuse->focusSeconds != seconds || reuse->name != name)) {
            FocusTimerChanges changes;
            changes.name = name;
            changes.focusSeconds = seconds;
            co_await focus->updateTimer(reuse->copyWith(changes));
            if (!self || !focus) co_return panelFail();
        }
    }
    if (!reuse) {
        options.settings.emoji = emoji;
        options.start = true;
        const auto created = co_await focus->createTimer(name, options);
        if (!self) co_return panelFail();
        co_return created ? panelOk() : panelFailWith(_l10n().focusLimitReached());
    }
    // Starts by id, so the local copy, which predates any rename just made, isn't written back.
    co_await focus->start(reuse->timerUgid);
    co_return panelOk();
}

QCoro::Task<QVariant> MenuBarPanelBinder::_createTimer(MenuBarTimerCreate call) {
    QPointer<MenuBarPanelBinder> self = this;
    FocusNewTimer options;
    switch (call.kind) {
        case MenuBarTimerKind::pomodoro:
            options.kind = FocusKind::pomodoro;
            break;
        case MenuBarTimerKind::countdown:
            options.kind = FocusKind::countdown;
            break;
        case MenuBarTimerKind::stopwatch:
            options.kind = FocusKind::stopwatch;
            break;
    }
    if (!_focus) co_return panelFail();
    const auto minutes = panelMinutes(call.minutes);
    QPointer<FocusProvider> focus = _focus;
    co_await focus->initialize();
    if (!self || !focus) co_return panelFail();
    const MenuBarTexts &l = _l10n();
    QString name = call.name.trimmed();
    std::optional<QString> emoji;
    // A countdown gets its emoji even with a typed name, whereas a pomodoro gets one just together
    // with a picked fun name. A stopwatch has none.
    if (options.kind == FocusKind::countdown) {
        if (name.isEmpty()) name = l.focusKindCountdown();
        emoji = QStringLiteral("\u23f2\ufe0f");
    } else if (options.kind == FocusKind::stopwatch) {
        if (name.isEmpty()) name = l.focusKindStopwatch();
    } else if (name.isEmpty()) {
        QStringList names;
        for (const FocusTimer &t : focus->timers()) names << t.name;
        const FocusFunName fun = pickFocusFunName(l, names);
        name = fun.name;
        emoji = fun.emoji;
    }
    options.settings.emoji = emoji;
    // A stopwatch has no set length, so minutes sent for it are ignored. For the other kinds 30
    // minutes become 1800 seconds, and no value leaves the default in place.
    if (minutes && options.kind != FocusKind::stopwatch) options.settings.focusSeconds = *minutes * 60;
    options.start = call.start;
    const auto created = co_await focus->createTimer(name, options);
    if (!self) co_return panelFail();
    co_return created ? panelOkId(created->timerUgid) : panelFailWith(_l10n().focusLimitReached());
}

QCoro::Task<QVariant> MenuBarPanelBinder::_updateTimer(MenuBarTimerUpdate call) {
    QPointer<MenuBarPanelBinder> self = this;
    if (!_focus) co_return panelFail();
    const QString id = call.id;
    const auto minutes = panelMinutes(call.minutes);
    QPointer<FocusProvider> focus = _focus;
    co_await focus->initialize();
    if (!self || !focus) co_return panelFail();
    const auto timer = focus->timerById(id);
    if (!timer) co_return panelFail();
    FocusTimerChanges changes;
    // A name of spaces alone counts as not given, so a timer can't lose its name this way.
    if (call.name && !call.name->trimmed().isEmpty()) changes.name = call.name->trimmed();
    // The length changes just while the timer is idle. For a running or paused one a new name
    // still goes through and the reply is still positive, but the length stays.
    if (minutes && timer->kind != FocusKind::stopwatch && timer->state == FocusState::idle)
        changes.focusSeconds = *minutes * 60;
    co_await focus->updateTimer(timer->copyWith(changes));
    co_return panelOk();
}

QCoro::Task<QVariant> MenuBarPanelBinder::_deleteTimer(QString id) {
    QPointer<MenuBarPanelBinder> self = this;
    if (!_focus) co_return panelFail();
    const int epoch = _epoch;
    QPointer<FocusProvider> focus = _focus;
    const auto removed = co_await focus->deleteTimer(id);
    // After a logout during the wait the removed timer isn't kept, because the undo copies were
    // already cleared and this would carry it into the next session.
    if (!self || !removed || epoch != _epoch) co_return panelFail();
    _undoTimers.insert(id, *removed);
    co_return panelOk();
}

QCoro::Task<QVariant> MenuBarPanelBinder::_restoreTimer(QString id) {
    QPointer<MenuBarPanelBinder> self = this;
    const auto it = _undoTimers.find(id);
    if (it == _undoTimers.end() || !_focus) co_return panelFail();
    const FocusTimer timer = *it;
    // Taken out before the wait, so a second restore request arriving meanwhile finds nothing and
    // can't bring the timer back twice. A failed restore doesn't put it back.
    _undoTimers.erase(it);
    QPointer<FocusProvider> focus = _focus;
    const bool restored = co_await focus->restoreTimer(timer);
    if (restored) co_return panelOk();
    // Finds the reason for the failure: if another timer could still be created, the limit wasn't
    // the cause and a plain refusal is sent. Otherwise the user is told about the limit.
    if (!self || !focus || focus->canCreateTimer()) co_return panelFail();
    co_return panelFailWith(_l10n().focusLimitReached());
}

QCoro::Task<QVariant> MenuBarPanelBinder::_timerLabel(MenuBarTimerLabel call) {
    if (!_focus || !_focus->timerById(call.id)) co_return panelFail();
    // A missing label id is allowed and passed on as it is; a given one must belong to an existing
    // label.
    if (call.labelId && !_focus->labelById(call.labelId)) co_return panelFail();
    co_await _focus->setTimerLabel(call.id, call.labelId);
    co_return panelOk();
}

QCoro::Task<QVariant> MenuBarPanelBinder::_saveReminder(MenuBarReminderSave call) {
    QPointer<MenuBarPanelBinder> self = this;
    const auto freq = macReminderFreqOf(call.freq);
    if (!freq) co_return panelFail();
    const qint64 hour = call.hour;
    const qint64 minute = call.minute;
    const auto weekday = call.weekday;
    const auto day = call.day;
    const QString text = call.text;
    const std::optional<QString> id = call.id;
    if (!id) {
        co_await _store.load();
        if (!self) co_return panelFail();
        // Checked before the permission question, so the user isn't asked to allow notifications
        // for a reminder that can't be added. Edits skip this, as they don't raise the count.
        if (_store.items().size() >= MacReminderStore::kMax) co_return _reminderReply(MacReminderResult::limit);
    }
    // A refusal doesn't discard the user's input: the reminder is saved switched off. The same
    // flag goes into an edit, so saving also switches the reminder on or off according to the
    // answer.
    const bool enabled = co_await _ensureNotifications(false);
    if (!self) co_return panelFail();
    const MacReminderResult result = id ? co_await _store.update(*id, text, *freq, hour, minute, weekday, day, enabled)
                                        : co_await _store.add(text, *freq, hour, minute, weekday, day, enabled);
    if (!self) co_return panelFail();
    co_return _reminderReply(result);
}

QCoro::Task<QVariant> MenuBarPanelBinder::_toggleReminder(QString id, bool enabled) {
    QPointer<MenuBarPanelBinder> self = this;
    // Switching off needs no permission. If switching on is refused, the store keeps its state and
    // the reply is still positive, with no native sync queued.
    if (enabled) {
        const bool allowed = co_await _ensureNotifications(false);
        if (!self) co_return panelFail();
        if (!allowed) co_return panelOk();
    }
    const MacReminderResult result = co_await _store.toggle(id, enabled);
    if (!self) co_return panelFail();
    co_return _reminderReply(result);
}

QCoro::Task<QVariant> MenuBarPanelBinder::_undoReminder(QString id) {
    QPointer<MenuBarPanelBinder> self = this;
    const MacReminderResult result = co_await _store.undoDelete(id);
    if (!self) co_return panelFail();
    // The reminder is restored before the question, so it isn't lost if the user refuses. It is
    // then switched off, and the sync queued by the reply sees that final state.
    if (result == MacReminderResult::ok) {
        const auto restored = _store.byId(id);
        if (restored && restored->enabled) {
            const bool allowed = co_await _ensureNotifications(false);
            if (!self) co_return panelFail();
            if (!allowed) co_await _store.toggle(id, false);
            if (!self) co_return panelFail();
        }
    }
    co_return _reminderReply(result);
}

QCoro::Task<QVariant> MenuBarPanelBinder::_setStudyReminder(MenuBarStudyReminderSet call) {
    QPointer<MenuBarPanelBinder> self = this;
    const qint64 hour = call.hour;
    const qint64 minute = call.minute;
    const bool enabled = call.enabled;
    // Unlike the panel's own reminders, a study reminder isn't stored switched off after a
    // refusal: the settings stay as they were and the action is refused.
    if (enabled) {
        const bool allowed = co_await _ensureNotifications(true);
        if (!self) co_return panelFail();
        if (!allowed) co_return panelFail();
    }
    const bool stored = co_await _study.set(enabled, hour, minute, _l10n());
    if (!self) co_return panelFail();
    detach(_refreshPermission(), this, "[MenuBarPanel] permission");
    // Permission was granted by this point if the reminder was being switched on, so this message
    // covers the case where the settings service itself reports that it couldn't store the change.
    co_return stored ? panelOk() : panelFailWith(_l10n().reminderNotificationsOff());
}

// Without a section, or when signed out, nothing is opened here.
void MenuBarPanelBinder::_openSection(const std::optional<QString> &section) {
    if (!section || !_signedIn()) return;
    if (*section == QLatin1String("tasks")) {
        // The page takes over the list selected in the panel before it opens, so the user lands on
        // the tasks they were just looking at.
        if (_todo) _todo->selectList(TodoSurface::page, _todo->selectedListFor(TodoSurface::panel));
        // An installed opener may handle the navigation itself by returning true; otherwise the
        // standard way of opening the section is used.
        if (_todosSectionOpener && _todosSectionOpener()) return;
        openPanelTasksSection(_context);
    } else if (*section == QLatin1String("timers")) {
        if (_focus) openPanelFocusSection(_context, *_focus);
    }
}

}  // namespace quillory
