#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "ui/animation_clock.h"

class QNetworkAccessManager;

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
class TodoFocusTasks;
class DailyGoalService;
class PlannerProvider;
class NoteProvider;
class CloudFilesProvider;
class AudioPlayerProvider;
class VideoPlayerProvider;
class Clock;
class Notices;
class ApiClient;
struct ApiCredentials;
class GoogleSignInService;
class DatabaseService;
class Outbox;
class SessionCleanup;
class FullSyncService;
class TestSyncService;
class StudyReminderPrefs;
class GoalSheetSwitch;
class AppSettingsStore;
class MacReminderStore;
class MacRemindersService;
class MenuBarPanelBinder;
class TextActionsService;
class TextActionDecks;
class SettingsPages;
class DeckModules;
class IslandDataSource;
class IslandImageStore;
class GoalReachedPresenter;
class GoalRouteWatch;
class ImageLoaderService;
class TtsEngine;
class Preferences;
struct FocusScreenHooks;
struct TodoScreenHooks;
class StarTotal;

// Owns the services and the twelve app-wide state objects. Each is created
// on first use and lives as long as the context (the root view); creating one
// binds it to the others it serves. Every service gets its seams from here:
// the one clock, the notices, the store, the network manager. While it lives
// the context serves the static calls the app makes by name (ApiService::get,
// DatabaseService::instance, OutboxService::process,
// SessionCleanupService::wipe …); the newest context alive serves them.
class AppContext : public QObject {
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

    Clock &clock() { return _clock; }
    // The context's preference store; the static calls reach it while this
    // is the newest context alive.
    Preferences &preferences() { return *_preferences; }
    // The pace of the screens' motion and waits, on the context's clock;
    // screens read it when they are made.
    AnimationClock &animationClock() { return _animationClock; }
    // The text-to-speech engine the study sessions read aloud with: the
    // platform's, made on first use, unless one was handed in first.
    TtsEngine &speechEngine();
    void setSpeechEngine(std::unique_ptr<TtsEngine> engine);
    Notices &notices();
    // The one network manager of the services, made on first use on this
    // thread; a holder or a reply still running keeps it.
    std::shared_ptr<QNetworkAccessManager> network();
    ApiClient &api();
    // Google sign-in in the user's browser, or in the one handed in (a
    // stand-in, an embedding's own view); handing one in makes a new service.
    GoogleSignInService &googleSignIn();
    void setSignInBrowser(std::function<bool(const QUrl &)> open);
    DatabaseService &database();
    // The user's star total, which UserStars serves while this context is
    // the newest alive.
    StarTotal &starTotal();
    // The same store, for work that may outlive this context (requests in
    // flight when a screen or the context goes): it keeps the store alive.
    std::shared_ptr<DatabaseService> sharedDatabase();
    Outbox &outbox();
    SessionCleanup &sessionCleanup();
    // The card pictures' loader over <documents>/images; the wipes clear it.
    ImageLoaderService &imageLoader();
    FullSyncService &fullSync();
    // The queue of test answers and finishes, bound to the connection object,
    // the refresh ticks and both wipes.
    TestSyncService &testSync();
    // The daily study reminder's keys and their change counter.
    StudyReminderPrefs &studyReminderPrefs();
    // Whether the island opens when the daily goal is reached.
    GoalSheetSwitch &goalSheetSwitch();
    // The app settings page's store.
    AppSettingsStore &appSettings();
    // The user's reminders and the runner's reminders channel.
    MacReminderStore &macReminderStore();
    MacRemindersService &macRemindersService();
    // Joins the runner's menu-bar panel to the todo lists, timers and reminders.
    MenuBarPanelBinder &menuBarPanelBinder();
    // The runner's text panel and the in-app text actions; bound to the
    // locale object when that is made.
    TextActionsService &textActions();
    // The sections the features add to the settings pages, and the module
    // views they give the deck host; filled on first use where the features
    // are composed.
    SettingsPages &settingsPages();
    DeckModules &deckModules();

    ConnectionProvider &connectionProvider();
    ThemeProvider &themeProvider();
    LocaleProvider &localeProvider();
    TodoProvider &todoProvider();
    FocusProvider &focusProvider();
    FocusGoalSource &focusGoalSource();
    // The runner's notification permission, for the focus timers, the alarm
    // settings and the menu-bar panel.
    FocusPermissionsPlatform &focusPermissions();
    // Asks for what started timers need, one dialog at a time.
    FocusPermissionGuard &focusPermissionGuard();
    // Where the focus screens open their sheets: the app's editor, managers
    // and cards unless a test puts others in.
    FocusScreenHooks &focusScreenHooks();
    TodoScreenHooks &todoScreenHooks();
    // The names offered for new focus labels.
    LabelSuggestions &labelSuggestions();
    // The App's side of the runner's menu bar.
    MenuBarService &menuBarService();
    DailyGoalService &dailyGoalService();
    // Made and replaced with the goal service.
    GoalReachedPresenter *goalReachedPresenter() { return _goalReachedPresenter.get(); }
    // The island's description and its art, shared by every island view.
    IslandDataSource &islandData();
    IslandImageStore &islandImages();
    // The root navigator's top route, for the goal-reached sheet.
    GoalRouteWatch &goalRouteWatch();
    PlannerProvider &plannerProvider();
    NoteProvider &noteProvider();
    CloudFilesProvider &cloudFilesProvider();
    AudioPlayerProvider &audioPlayerProvider();
    VideoPlayerProvider &videoPlayerProvider();

    // Creates every state object in registration order.
    void createAll();

    // The language and theme the locale and theme objects start with; read
    // from the preferences when the start-up did not set them.
    void setInitialSettings(QString languageCode, QString themeName);

    // Services the connection's callback drives; each is wired by the service
    // once it exists and skipped while unset.
    struct OnlineServices {
        std::function<void()> drainTestAnswers;          // TestSyncService::drain
        std::function<QCoro::Task<void>()> flushOutbox;  // OutboxService::process(force)
        std::function<void()> syncMirror;                // CloudFileCacheService::syncAll
    };
    OnlineServices &onlineServices() { return _onlineServices; }

private:
    AppContext(Clock &clock, std::shared_ptr<Preferences> preferences, QObject *parent);
    void connectionBackOnline();
    void storeRepaired();
    QCoro::Task<void> flushOutboxThenMirror();

    QString _initialLanguage;
    QString _initialTheme;
    bool _initialRead = false;
    // The store was replaced: the next deck step fetches every deck's cards.
    bool _storeReplaced = false;
    OnlineServices _onlineServices;

    Clock &_clock;
    AnimationClock _animationClock;
    std::shared_ptr<Preferences> _preferences;
    std::unique_ptr<Notices> _notices;
    std::unique_ptr<StarTotal> _starTotal;
    // The lifetime of the requests: it ends first, so what they resume still
    // finds every service.
    std::unique_ptr<QObject> _requests = std::make_unique<QObject>();
    std::shared_ptr<QNetworkAccessManager> _network;
    // The credentials are the process's: every context alive shares them.
    std::shared_ptr<ApiCredentials> _credentials;
    std::unique_ptr<ApiClient> _api;
    std::function<bool(const QUrl &)> _signInOpener;
    std::unique_ptr<GoogleSignInService> _googleSignIn;
    std::unique_ptr<TtsEngine> _speechEngine;
    // Shared with work that may outlive the context (a full sync in flight),
    // which keeps the store it writes to until it ends.
    std::shared_ptr<DatabaseService> _database;
    std::unique_ptr<Outbox> _outbox;
    std::unique_ptr<SessionCleanup> _sessionCleanup;
    std::unique_ptr<FullSyncService> _fullSync;
    std::unique_ptr<TestSyncService> _testSync;
    std::unique_ptr<StudyReminderPrefs> _studyReminderPrefs;
    std::unique_ptr<GoalSheetSwitch> _goalSheetSwitch;
    std::unique_ptr<AppSettingsStore> _appSettings;
    std::unique_ptr<IslandDataSource> _islandData;
    std::unique_ptr<IslandImageStore> _islandImages;
    std::unique_ptr<GoalRouteWatch> _goalRouteWatch;
    std::unique_ptr<GoalReachedPresenter> _goalReachedPresenter;
    std::unique_ptr<FocusScreenHooks> _focusScreenHooks;
    std::unique_ptr<TodoScreenHooks> _todoScreenHooks;
    ImageLoaderService *_imageLoader = nullptr;  // a child
    MacReminderStore *_macReminderStore = nullptr;
    std::unique_ptr<MacRemindersService> _macRemindersService;
    MenuBarPanelBinder *_menuBarPanelBinder = nullptr;
    std::unique_ptr<TextActionDecks> _textActionDecks;
    std::unique_ptr<TextActionsService> _textActions;
    std::unique_ptr<SettingsPages> _settingsPages;
    std::unique_ptr<DeckModules> _deckModules;
    int _testSyncReset = 0;

    ConnectionProvider *_connectionProvider = nullptr;
    ThemeProvider *_themeProvider = nullptr;
    LocaleProvider *_localeProvider = nullptr;
    TodoProvider *_todoProvider = nullptr;
    FocusProvider *_focusProvider = nullptr;
    FocusGoalSource *_focusGoalSource = nullptr;
    FocusPermissionsPlatform *_focusPermissions = nullptr;
    FocusPermissionGuard *_focusPermissionGuard = nullptr;
    LabelSuggestions *_labelSuggestions = nullptr;
    MenuBarService *_menuBarService = nullptr;
    TodoFocusTasks *_todoFocusTasks = nullptr;
    DailyGoalService *_dailyGoalService = nullptr;
    PlannerProvider *_plannerProvider = nullptr;
    NoteProvider *_noteProvider = nullptr;
    CloudFilesProvider *_cloudFilesProvider = nullptr;
    AudioPlayerProvider *_audioPlayerProvider = nullptr;
    VideoPlayerProvider *_videoPlayerProvider = nullptr;
};

}  // namespace quillory
