#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "channels/menu_bar_actions.h"
#include "features/focus/focus_timer.model.h"
#include "features/focus/ui/focus_permission_dialog.h"
#include "features/todo/todo.model.h"
#include "features/todo/ui/todo_editor_sheet.h"

class QWidget;

namespace quillory {

class MenuBarModule;
class MenuBarTexts;
class Clock;
class FocusPermissionsPlatform;
class FocusProvider;
class LocaleProvider;
class MacReminderStore;
class MacRemindersService;
class MenuBarService;
class StudyReminderPrefs;
class TodoProvider;
enum class MacReminderResult;

// Joins the runner's menu-bar panel to the App: pushes the panel's tasks,
// reminders and session, and carries out every panel action against the todo
// lists, the focus timers, the reminder store and the study reminder. Work
// that waits remembers the epoch (bumped by every binding and by the logout)
// and drops its result when it changed.
class MenuBarPanelBinder : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPanelSyncGapMs = 30'000;
    static constexpr int kMaxTasks = 50;

    struct Seams {
        // The bearer token; empty when signed out. Unset: the REST client's.
        std::function<QString()> token;
        // Unset: the app's permission gateway.
        FocusPermissionsPlatform *permissions = nullptr;
        // The widget dialogs open over in the main window. Unset: the root
        // navigator's current page.
        std::function<QWidget *()> rootContext;
        // Unset: the todo editor sheet.
        std::function<QCoro::Task<std::optional<TodoEditorResult>>(QWidget *, TodoItem)> showEditor;
    };

    explicit MenuBarPanelBinder(MenuBarModule &context, QObject *parent = nullptr);
    MenuBarPanelBinder(MenuBarModule &context, Seams seams, QObject *parent = nullptr);
    ~MenuBarPanelBinder() override;

    // After the home screen's first frame. Binds (again when any object
    // differs), then pushes everything and syncs the reminders.
    void attach(FocusProvider &focus, LocaleProvider &locale, TodoProvider &todo);
    // The logout wipe, before the menu bar's "clear".
    void onLogout();
    // The panel-action callback of the menu-bar service: the reply map.
    QCoro::Task<QVariant> onAction(QString action, QVariantMap arguments);

    bool attached() const { return _attached; }
    int epoch() const { return _epoch; }
    const QString &permission() const { return _permission; }
    // Set by the home screen while it exists: shows its planner tab with the
    // lists when it is the current route, and says whether it did.
    void setTodosSectionOpener(std::function<bool()> opener) { _todosSectionOpener = std::move(opener); }
    // Whether native syncs are queued or running.
    bool syncing() const { return _syncRunning || !_syncQueue.isEmpty(); }

Q_SIGNALS:
    // The native sync queue ran dry.
    void syncsIdle();
    // "panelShown" started the todo and focus syncs.
    void panelSyncStarted();

private:
    bool _signedIn() const;
    QString _token() const;
    const MenuBarTexts &_l10n();
    void _unlisten();
    void _pushAll();
    void _pushTasks();
    void _sendReminders();
    QCoro::Task<void> _loadReminders();
    void _syncNative();
    QCoro::Task<void> _runSyncs();
    QCoro::Task<void> _refreshPermission();
    void _onPanelShown();
    QCoro::Task<bool> _ensureNotifications(bool study);
    QCoro::Task<bool> _askNotifications(bool study);
    QVariant _reminderReply(MacReminderResult result);

    QCoro::Task<QVariant> _dispatch(QString action, QVariantMap args);
    QVariant _updateTask(const MenuBarTaskUpdate &update);
    QVariant _editInApp(const TodoItem &task);
    QCoro::Task<void> _openEditor(QString taskId);
    QCoro::Task<QVariant> _focusTask(MenuBarTaskFocus call);
    QCoro::Task<QVariant> _quickTimer(MenuBarQuickTimer call);
    QCoro::Task<QVariant> _createTimer(MenuBarTimerCreate call);
    QCoro::Task<QVariant> _updateTimer(MenuBarTimerUpdate call);
    QCoro::Task<QVariant> _deleteTimer(QString id);
    QCoro::Task<QVariant> _restoreTimer(QString id);
    QCoro::Task<QVariant> _timerLabel(MenuBarTimerLabel call);
    QCoro::Task<QVariant> _saveReminder(MenuBarReminderSave call);
    QCoro::Task<QVariant> _toggleReminder(QString id, bool enabled);
    QCoro::Task<QVariant> _undoReminder(QString id);
    QCoro::Task<QVariant> _setStudyReminder(MenuBarStudyReminderSet call);
    void _openSection(const std::optional<QString> &section);

    MenuBarModule &_context;
    Clock &_clock;
    MenuBarService &_menuBar;
    MacReminderStore &_store;
    MacRemindersService &_reminders;
    StudyReminderPrefs &_study;
    Seams _seams;

    QPointer<FocusProvider> _focus;
    QPointer<TodoProvider> _todo;
    QPointer<LocaleProvider> _locale;
    bool _attached = false;
    int _epoch = 0;
    int _pushCounter = 0;
    std::optional<qint64> _lastPanelSync;
    QString _permission = QStringLiteral("notDetermined");
    // The one permission request in flight, shared by whoever asks meanwhile.
    struct Request;
    std::shared_ptr<Request> _request;
    std::function<bool()> _todosSectionOpener;
    QHash<QString, TodoItem> _undoTasks;
    QHash<QString, FocusTimer> _undoTimers;
    QList<int> _syncQueue;  // the epoch each queued sync was asked in
    bool _syncRunning = false;
    std::unique_ptr<MenuBarTexts> _catalogue;
    QString _catalogueCode;
    QList<QMetaObject::Connection> _listeners;
};

}  // namespace quillory
