#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "core/core.h"

namespace quillory {

class ConnectionProvider;
class ThemeProvider;
class LocaleProvider;
class TodoProvider;
class FocusProvider;
class FocusGoalSource;
class FocusPermissionGuard;
class FocusPermissionsPlatform;
class LabelSuggestions;
class MenuBarService;
class DailyGoalService;
class PlannerProvider;
class NoteProvider;
class CloudFilesProvider;
class AudioPlayerProvider;
class VideoPlayerProvider;
class GoogleSignInService;
class FullSyncService;
class TestSyncService;
class StudyReminderPrefs;
class GoalSheetSwitch;
class AppSettingsStore;
class MacReminderStore;
class MacRemindersService;
class MenuBarPanelBinder;
class TextActionsService;
class SettingsPages;
class DeckModules;
class IslandDataSource;
class IslandImageStore;
class GoalReachedPresenter;
class GoalRouteWatch;
struct FocusScreenHooks;
struct TodoScreenHooks;

class SettingsModule;
class NotebooksModule;
class CloudModule;
class MediaModule;
class FocusModule;
class RemindersModule;
class GoalModule;
class TodoModule;
class PlannerModule;
class MenuBarModule;
class AiModule;
class DecksModule;
class CardsModule;
class StudyModule;
class TextActionsModule;
class SignInModule;
class HomeModule;
class LibraryModule;
class DashboardModule;

// The composition: the core and one module per feature on it, in the order
// the features stand (each is handed the core and the modules below it).
// Each module makes its state objects on first use; they live as long as the
// context (the root view). While it lives the context serves the static
// calls the app makes by name (ApiService::get, DatabaseService::instance,
// OutboxService::process, SessionCleanupService::wipe …); the newest context
// alive serves them. Views take the core or their feature's module; the
// context converts to each, and forwards the accessors for the root and the
// tests.
class AppContext : public Core {
    Q_OBJECT
public:
    // On the system clock.
    explicit AppContext(QObject *parent = nullptr);
    // `clock` outlives the context. The preferences are the process's: the
    // store its start serves already, else the file at the default location.
    explicit AppContext(Clock &clock, QObject *parent = nullptr);
    // On the preference file at `preferencesPath`, read afresh.
    AppContext(Clock &clock, const QString &preferencesPath, QObject *parent = nullptr);
    ~AppContext() override;

    SettingsModule &settings();
    NotebooksModule &notebooks();
    CloudModule &cloud();
    MediaModule &media();
    FocusModule &focus();
    RemindersModule &reminders();
    GoalModule &goal();
    TodoModule &todo();
    PlannerModule &planner();
    MenuBarModule &menuBar();
    AiModule &aiGeneration();
    DecksModule &decks();
    CardsModule &cards();
    StudyModule &study();
    TextActionsModule &textActionsModule();
    SignInModule &signIn();
    HomeModule &home();
    LibraryModule &library();
    DashboardModule &dashboard();

    operator SettingsModule &() { return settings(); }
    operator NotebooksModule &() { return notebooks(); }
    operator CloudModule &() { return cloud(); }
    operator MediaModule &() { return media(); }
    operator FocusModule &() { return focus(); }
    operator RemindersModule &() { return reminders(); }
    operator GoalModule &() { return goal(); }
    operator TodoModule &() { return todo(); }
    operator PlannerModule &() { return planner(); }
    operator MenuBarModule &() { return menuBar(); }
    operator DecksModule &() { return decks(); }
    operator CardsModule &() { return cards(); }
    operator StudyModule &() { return study(); }
    operator TextActionsModule &() { return textActionsModule(); }
    operator SignInModule &() { return signIn(); }
    operator HomeModule &() { return home(); }
    operator LibraryModule &() { return library(); }
    operator DashboardModule &() { return dashboard(); }

    // The modules' pieces, forwarded.
    GoogleSignInService &googleSignIn();
    void setSignInBrowser(std::function<bool(const QUrl &)> open);
    FullSyncService &fullSync();
    TestSyncService &testSync();
    StudyReminderPrefs &studyReminderPrefs();
    GoalSheetSwitch &goalSheetSwitch();
    AppSettingsStore &appSettings();
    MacReminderStore &macReminderStore();
    MacRemindersService &macRemindersService();
    MenuBarPanelBinder &menuBarPanelBinder();
    TextActionsService &textActions();
    SettingsPages &settingsPages();
    DeckModules &deckModules();
    TodoProvider &todoProvider();
    FocusProvider &focusProvider();
    FocusGoalSource &focusGoalSource();
    FocusPermissionsPlatform &focusPermissions();
    FocusPermissionGuard &focusPermissionGuard();
    FocusScreenHooks &focusScreenHooks();
    TodoScreenHooks &todoScreenHooks();
    LabelSuggestions &labelSuggestions();
    MenuBarService &menuBarService();
    DailyGoalService &dailyGoalService();
    GoalReachedPresenter *goalReachedPresenter();
    IslandDataSource &islandData();
    IslandImageStore &islandImages();
    GoalRouteWatch &goalRouteWatch();
    PlannerProvider &plannerProvider();
    NoteProvider &noteProvider();
    CloudFilesProvider &cloudFilesProvider();
    AudioPlayerProvider &audioPlayerProvider();
    VideoPlayerProvider &videoPlayerProvider();

    // Creates every state object in registration order.
    void createAll();

private:
    AppContext(Clock &clock, std::shared_ptr<Preferences> preferences, QObject *parent);

    struct Modules;
    std::unique_ptr<Modules> _modules;
};

}  // namespace quillory
