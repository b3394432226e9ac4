#include "app_context.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <exception>
#include <utility>

#include "channels/binary_messenger.h"
#include "feature_pages.h"
#include "features/cloud/cloud_files.provider.h"
#include "features/decks/box_sync.service.h"
#include "features/decks/full_sync.service.h"
#include "features/decks/test_sync.service.h"
#include "features/decks/ui/module_factory.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_minimal_view.h"
#include "features/focus/label_suggestions.h"
#include "features/focus/ui/focus_permission_dialog.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_sheet_hooks.h"
#include "features/goal/daily_goal.service.h"
#include "features/goal/focus_goal_source.h"
#include "features/goal/goal_sheet_switch.h"
#include "features/goal/island/island_data.h"
#include "features/goal/island/island_images.h"
#include "features/goal/ui/goal_reached_sheet.h"
#include "features/goal/ui/goal_screen_hooks.h"
#include "features/media/audio_player.provider.h"
#include "features/media/video_player.provider.h"
#include "features/menu_bar/focus_menu_bar_feed.h"
#include "features/menu_bar/menu_bar.service.h"
#include "features/menu_bar/menu_bar_panel_binder.h"
#include "features/notebooks/note.provider.h"
#include "features/planner/planner.provider.h"
#include "features/planner/ui/planner_hooks.h"
#include "features/reminders/app.settings.h"
#include "features/reminders/mac_reminder.store.h"
#include "features/reminders/mac_reminders.service.h"
#include "features/reminders/study_reminder.service.h"
#include "features/settings/ui/settings_pages.h"
#include "features/sign_in/google_sign_in.service.h"
#include "features/study/tts_utils.h"
#include "features/text_actions/text_action_decks.h"
#include "features/text_actions/text_actions.service.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo_focus_tasks.h"
#include "l10n/app_localizations.h"
#include "l10n/current_text.h"
#include "providers/connection.provider.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "services/connection.service.h"
#include "services/database.service.h"
#include "services/imageloader.service.h"
#include "services/notices.h"
#include "services/outbox.service.h"
#include "services/preferences.h"
#include "services/session_cleanup.service.h"
#include "services/stores/deck.store.h"
#include "services/user_stars.service.h"
#include "ui/navigator.h"
#include "utils/app_dirs.h"
#include "utils/app_lifecycle.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/focus_time_sources.h"
#include "utils/value_notifier.h"
#include "widgets/common/quota_exhausted_dialog.h"

namespace quillory {

namespace {

// Holds the store until the step ends, even past its context. After the
// store was replaced, deck rows that a pass in flight wrote into the new file
// carry stamps without their cards: they are forgotten first. The deck list
// is asked of the context's client, while the context is there.
QCoro::Task<void> syncDecks(QPointer<AppContext> context, std::shared_ptr<DatabaseService> database, bool storeReplaced,
                            FullSyncService::Progress progress) {
    if (storeReplaced) co_await DeckStore(*database).forgetStamps();
    if (!context) co_return;
    BoxSyncService sync{DeckStore(*database), context->api()};
    co_await sync.syncAll(std::move(progress));
}

// The contexts alive, oldest first.
QList<AppContext *> &alive() {
    static QList<AppContext *> contexts;
    return contexts;
}

// The static calls the app makes by name reach the newest context alive.
void serveStatics(AppContext *context) {
    if (!context) {
        ApiService::serve({});
        DatabaseService::serve({});
        OutboxService::serve({});
        SessionCleanupService::serve({});
        UserStars::serve({});
        return;
    }
    ApiService::serve([context]() -> ApiClient & { return context->api(); });
    DatabaseService::serve([context]() -> DatabaseService & { return context->database(); });
    OutboxService::serve([context]() -> Outbox & { return context->outbox(); });
    SessionCleanupService::serve([context]() -> SessionCleanup & { return context->sessionCleanup(); });
    UserStars::serve([context]() -> StarTotal & { return context->starTotal(); });
}

}  // namespace

AppContext::AppContext(QObject *parent) : AppContext(Clock::system(), parent) {}

AppContext::AppContext(Clock &clock, QObject *parent) : AppContext(clock, Preferences::current(), parent) {}

AppContext::AppContext(Clock &clock, const QString &preferencesPath, QObject *parent)
    : AppContext(clock, std::make_shared<Preferences>(preferencesPath), parent) {}

AppContext::AppContext(Clock &clock, std::shared_ptr<Preferences> preferences, QObject *parent)
    : QObject(parent), _clock(clock), _animationClock(clock), _preferences(std::move(preferences)) {
    _credentials = alive().isEmpty() ? std::make_shared<ApiCredentials>() : alive().first()->_credentials;
    alive().append(this);
    Preferences::serve(this, _preferences);
    serveStatics(this);
}

AppContext::~AppContext() {
    alive().removeAll(this);
    serveStatics(alive().isEmpty() ? nullptr : alive().last());
    _requests.reset();
    _googleSignIn.reset();
    // The state objects go before the services they use, the services in the
    // reverse order of their seams.
    delete _menuBarPanelBinder;
    _menuBarPanelBinder = nullptr;
    _textActions.reset();
    _goalReachedPresenter.reset();
    for (QObject *p : {static_cast<QObject *>(_videoPlayerProvider), static_cast<QObject *>(_audioPlayerProvider),
                       static_cast<QObject *>(_cloudFilesProvider), static_cast<QObject *>(_noteProvider),
                       static_cast<QObject *>(_plannerProvider), static_cast<QObject *>(_dailyGoalService),
                       static_cast<QObject *>(_focusGoalSource), static_cast<QObject *>(_focusPermissionGuard),
                       static_cast<QObject *>(_focusProvider), static_cast<QObject *>(_todoProvider),
                       static_cast<QObject *>(_localeProvider), static_cast<QObject *>(_themeProvider),
                       static_cast<QObject *>(_connectionProvider)})
        delete p;
    if (_testSync && _sessionCleanup) _sessionCleanup->unregisterReset(_testSyncReset);
    _testSync.reset();
    _fullSync.reset();
    _sessionCleanup.reset();
    _outbox.reset();
    _api.reset();
    _network.reset();
    _speechEngine.reset();
    _database.reset();
    _notices.reset();
    // Last: what the state objects save as they go reaches this store.
    Preferences::stopServing(this);
}

StarTotal &AppContext::starTotal() {
    if (!_starTotal) _starTotal = std::make_unique<StarTotal>(preferences());
    return *_starTotal;
}

Notices &AppContext::notices() {
    if (!_notices) _notices = std::make_unique<Notices>();
    return *_notices;
}

namespace {

// The manager goes on the loop once its last holder has let go (a reply
// finishing may still be on the stack) and the replies it made have been
// dropped by their holders; it lives with the application till then.
void releaseWhenRepliesEnd(QNetworkAccessManager *manager) {
    const QList<QNetworkReply *> replies = manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    if (replies.isEmpty()) {
        manager->deleteLater();
        return;
    }
    auto left = std::make_shared<qsizetype>(replies.size());
    for (QNetworkReply *reply : replies)
        QObject::connect(reply, &QObject::destroyed, manager, [manager, left] {
            if (--*left == 0) manager->deleteLater();
        });
}

}  // namespace

std::shared_ptr<QNetworkAccessManager> AppContext::network() {
    if (!_network) {
        auto *manager = new QNetworkAccessManager(QCoreApplication::instance());
        _network = std::shared_ptr<QNetworkAccessManager>(
            manager, [guard = QPointer<QNetworkAccessManager>(manager)](QNetworkAccessManager *) {
                if (guard) releaseWhenRepliesEnd(guard.data());
            });
    }
    return _network;
}

TtsEngine &AppContext::speechEngine() {
    if (!_speechEngine) _speechEngine = makeSystemTtsEngine();
    return *_speechEngine;
}

void AppContext::setSpeechEngine(std::unique_ptr<TtsEngine> engine) {
    _speechEngine = std::move(engine);
}

ApiClient &AppContext::api() {
    if (!_api)
        _api = std::make_unique<ApiClient>(_clock, notices(), preferences(), network(), _credentials, _requests.get());
    return *_api;
}

GoogleSignInService &AppContext::googleSignIn() {
    if (!_googleSignIn)
        _googleSignIn =
            std::make_unique<GoogleSignInService>(_clock, network(), GoogleSignInService::Browser{_signInOpener});
    return *_googleSignIn;
}

void AppContext::setSignInBrowser(std::function<bool(const QUrl &)> open) {
    _signInOpener = std::move(open);
    _googleSignIn.reset();
}

std::shared_ptr<DatabaseService> AppContext::sharedDatabase() {
    database();
    return _database;
}

DatabaseService &AppContext::database() {
    if (!_database) {
        _database = std::make_shared<DatabaseService>(_clock);
        // The store may outlive the context (work in flight holds it).
        _database->setOnRepaired([self = QPointer<AppContext>(this)] {
            if (self) self->storeRepaired();
        });
    }
    return *_database;
}

Outbox &AppContext::outbox() {
    if (!_outbox) _outbox = std::make_unique<Outbox>(_clock, notices(), database());
    return *_outbox;
}

SessionCleanup &AppContext::sessionCleanup() {
    if (!_sessionCleanup) {
        _sessionCleanup = std::make_unique<SessionCleanup>(_clock, preferences(), database());
        // The default minimal view goes back to the hourglass; its stored
        // value goes with the preferences.
        _sessionCleanup->registerReset(ResetStage::LogoutOnly, 10, QStringLiteral("focus minimal view"),
                                       SessionCleanup::SyncReset([] { FocusMinimalViewStore::instance().onLogout(); }));
        // The panel signs out, then the menu bar forgets what it was sent.
        _sessionCleanup->registerReset(ResetStage::PanelLogout, 10, QStringLiteral("menu-bar panel"),
                                       SessionCleanup::SyncReset([this] {
                                           if (_menuBarPanelBinder) _menuBarPanelBinder->onLogout();
                                       }));
        _sessionCleanup->registerReset(ResetStage::MenuBar, 10, QStringLiteral("menu bar"),
                                       SessionCleanup::Reset([this] { return menuBarService().clear(); }));
        // The runner may hold reminders of an earlier run even when this one
        // never opened the store, so both always run.
        _sessionCleanup->registerReset(ResetStage::Notifications, 10, QStringLiteral("reminder store"),
                                       SessionCleanup::SyncReset([this] { macReminderStore().resetForLogout(); }));
        _sessionCleanup->registerReset(ResetStage::Notifications, 20, QStringLiteral("runner reminders"),
                                       SessionCleanup::Reset([this] { return macRemindersService().cancelAll(); }));
        // Runs in flight answer stale and the runner's text panel clears.
        _sessionCleanup->registerAwaitedReset(ResetStage::Bridges, 0, QStringLiteral("text actions"),
                                              SessionCleanup::Reset([this] { return textActions().onLogout(); }));
    }
    return *_sessionCleanup;
}

ImageLoaderService &AppContext::imageLoader() {
    if (!_imageLoader) {
        _imageLoader = new ImageLoaderService(_clock, preferences(), *network(),
                                              QDir(app_dirs::documents()).filePath(QStringLiteral("images")), this);
        // The cleanup may be gone before this child is.
        sessionCleanup().registerAwaitedReset(
            ResetStage::ImageCaches, 10, QStringLiteral("card images"),
            SessionCleanup::Reset([self = QPointer<ImageLoaderService>(_imageLoader)] {
                return ImageLoaderService::clearAllCaches(self);
            }));
    }
    return *_imageLoader;
}

FullSyncService &AppContext::fullSync() {
    if (!_fullSync) {
        _fullSync = std::make_unique<FullSyncService>();
        // The decks and their cards first; notes and cloud files follow as
        // they are built.
        _fullSync->registerStep(QStringLiteral("decks"), [this](FullSyncService::Progress progress) {
            return syncDecks(this, sharedDatabase(), std::exchange(_storeReplaced, false), std::move(progress));
        });
    }
    return *_fullSync;
}

StudyReminderPrefs &AppContext::studyReminderPrefs() {
    if (!_studyReminderPrefs) _studyReminderPrefs = std::make_unique<StudyReminderPrefs>(preferences());
    return *_studyReminderPrefs;
}

GoalSheetSwitch &AppContext::goalSheetSwitch() {
    if (!_goalSheetSwitch) _goalSheetSwitch = std::make_unique<GoalSheetSwitch>(preferences());
    return *_goalSheetSwitch;
}

AppSettingsStore &AppContext::appSettings() {
    if (!_appSettings) _appSettings = std::make_unique<AppSettingsStore>(preferences(), studyReminderPrefs());
    return *_appSettings;
}

MacReminderStore &AppContext::macReminderStore() {
    if (!_macReminderStore) _macReminderStore = new MacReminderStore(_clock, preferences(), this);
    return *_macReminderStore;
}

MacRemindersService &AppContext::macRemindersService() {
    if (!_macRemindersService) _macRemindersService = std::make_unique<MacRemindersService>();
    return *_macRemindersService;
}

MenuBarPanelBinder &AppContext::menuBarPanelBinder() {
    if (!_menuBarPanelBinder) _menuBarPanelBinder = new MenuBarPanelBinder(*this, this);
    return *_menuBarPanelBinder;
}

SettingsPages &AppContext::settingsPages() {
    if (!_settingsPages) {
        _settingsPages = std::make_unique<SettingsPages>();
        addFeatureSettingsSections(*_settingsPages);
    }
    return *_settingsPages;
}

DeckModules &AppContext::deckModules() {
    if (!_deckModules) {
        _deckModules = std::make_unique<DeckModules>();
        addFeatureDeckModules(*_deckModules);
    }
    return *_deckModules;
}

TextActionsService &AppContext::textActions() {
    if (!_textActions) {
        _textActionDecks = std::make_unique<StoredTextActionDecks>(database(), preferences());
        TextActionsService::Hooks hooks;
        hooks.token = [] { return ApiService::token().value_or(QString()); };
        hooks.homeReady = [this] { return _menuBarPanelBinder && _menuBarPanelBinder->attached(); };
        hooks.topRoute = []() -> std::optional<QString> {
            Navigator *navigator = rootNavigator();
            if (!navigator) return std::nullopt;
            const Route *top = navigator->currentRoute();
            return top ? top->name() : QString();
        };
        hooks.pushSettings = [] {
            if (Navigator *navigator = rootNavigator())
                navigator->pushNamed(QStringLiteral("/extension-settings"),
                                     QVariantMap{{QStringLiteral("reveal"), true}});
        };
        hooks.quotaWaitText = [](const std::optional<Json> &resetsAt, const QString &language) {
            return QuotaExhaustedDialog::waitMessage(resetsAt, language);
        };
        _textActions = std::make_unique<TextActionsService>(_clock, api(), preferences(), *_textActionDecks,
                                                            BinaryMessenger::instance(), BinaryMessenger::appSide(),
                                                            std::move(hooks));
    }
    return *_textActions;
}

TestSyncService &AppContext::testSync() {
    if (!_testSync) {
        TestSyncService::Seams seams;
        seams.token = [] { return ApiService::token().value_or(QString()); };
        seams.isOwner = [this] { return sessionCleanup().isLocalDataOwner(); };
        seams.ownerOf = [](const QString &token) { return SessionCleanupService::ownerOf(token); };
        _testSync =
            std::make_unique<TestSyncService>(_clock, std::make_unique<ApiTestSyncTransport>(api()),
                                              std::make_unique<DbTestActionStore>(database()), std::move(seams));
        _testSync->isOnline = [this] { return !_connectionProvider || _connectionProvider->isOnline(); };
        _testSync->checkConnection = [this] {
            if (_connectionProvider) detach(_connectionProvider->checkNow(), this, "TestSync: connection check");
        };
        _testSync->onFinishResolved = [] {
            dashboardRefreshTick().bump();
            homeMainRefreshTick().bump();
        };
        // Before the wipes empty the table.
        _testSyncReset = sessionCleanup().registerReset(ResetStage::Bridges, 30, QStringLiteral("test answers"),
                                                        SessionCleanup::SyncReset([this] { _testSync->reset(); }));
    }
    return *_testSync;
}

void AppContext::setInitialSettings(QString languageCode, QString themeName) {
    _initialLanguage = std::move(languageCode);
    _initialTheme = std::move(themeName);
    _initialRead = true;
}

ConnectionProvider &AppContext::connectionProvider() {
    if (!_connectionProvider) {
        _connectionProvider = new ConnectionProvider(*this, this);
        // Reachability: a plain GET of the service's origin on the context's
        // HTTP client.
        _connectionProvider->setReachabilityCheck(
            [this] { return ConnectionService::isOnline(preferences(), *network()); });
        // Monitoring starts and the test-answer queue's online test, connection
        // check and finish-confirmed hook are wired here by the connection
        // object and the queue.
        _onlineServices.flushOutbox = [this] { return outbox().process(true); };
        _onlineServices.drainTestAnswers = [this] { detach(testSync().drain(), this, "Connection: test answers"); };
        _connectionProvider->appendOnOnline(QStringLiteral("connection"), [this] { connectionBackOnline(); });
    }
    return *_connectionProvider;
}

ThemeProvider &AppContext::themeProvider() {
    if (!_themeProvider) {
        if (!_initialRead) setInitialSettings(LocaleProvider::getInitialLocale(), ThemeProvider::getInitialTheme());
        _themeProvider = new ThemeProvider(*this, _initialTheme, this);
        _themeProvider->setProfileThemeRequest([](QString method, QString name) -> QCoro::Task<int> {
            Json body = Json::object();
            body["themeName"] = name.toStdString();
            try {
                co_await ApiService::get(QStringLiteral("/v1/gamification/profile-theme"), method, body, true);
                co_return 200;
            } catch (const ApiException &e) {
                co_return e.status().value_or(0);
            }
        });
    }
    return *_themeProvider;
}

LocaleProvider &AppContext::localeProvider() {
    if (!_localeProvider) {
        if (!_initialRead) setInitialSettings(LocaleProvider::getInitialLocale(), ThemeProvider::getInitialTheme());
        _localeProvider = new LocaleProvider(*this, _initialLanguage, this);
        // The menu bar sends its first labels, then the text actions bind.
        menuBarService().bindLocale(*_localeProvider);
        textActions().bind(*_localeProvider);
    }
    return *_localeProvider;
}

TodoProvider &AppContext::todoProvider() {
    if (!_todoProvider) {
        _todoProvider = new TodoProvider(*this, this);
        connectionProvider().appendOnOnline(QStringLiteral("todo"), [this] {
            if (_todoProvider->isLoaded()) detach(_todoProvider->syncNow(true), _todoProvider, "[Todo] back online");
        });
    }
    return *_todoProvider;
}

FocusProvider &AppContext::focusProvider() {
    if (!_focusProvider) {
        FocusProvider::Seams seams;
        seams.sleepMonitor = std::make_unique<LogindSleepMonitor>();
        seams.clockSteps = std::make_unique<TimerfdClockSteps>();
        _focusProvider = new FocusProvider(*this, std::move(seams), this);
        // Reading the todo object first keeps its on-online callback ahead of
        // the focus one.
        _focusProvider->bindLocale(&localeProvider());
        _todoFocusTasks = new TodoFocusTasks(todoProvider(), this);
        _focusProvider->bindTasks(_todoFocusTasks);
        bindFocusToMenuBar(*_focusProvider, menuBarService());
        _focusProvider->setOnlineCheck([this] { return connectionProvider().isOnline(); });
        _focusProvider->setPermissionNeedsHandler([this](FocusPermissionNeeds needs) {
            detach(focusPermissionGuard().handle(needs), this, "[FocusPermissions] guard");
        });
        connectionProvider().appendOnOnline(QStringLiteral("focus"), [this] { _focusProvider->onOnline(); });
    }
    return *_focusProvider;
}

FocusPermissionsPlatform &AppContext::focusPermissions() {
    if (!_focusPermissions)
        _focusPermissions =
            new FocusPermissionsPlatform(BinaryMessenger::instance(), _clock, AppLifecycle::instance(), this);
    return *_focusPermissions;
}

// The features above focus and todo fill in the slots of their views.
FocusScreenHooks &AppContext::focusScreenHooks() {
    if (!_focusScreenHooks) {
        _focusScreenHooks = std::make_unique<FocusScreenHooks>(focusSheetHooks());
        addGoalScreenHooks(*_focusScreenHooks);
        addPlannerHooks(*_focusScreenHooks);
    }
    return *_focusScreenHooks;
}

TodoScreenHooks &AppContext::todoScreenHooks() {
    if (!_todoScreenHooks) {
        _todoScreenHooks = std::make_unique<TodoScreenHooks>();
        addPlannerHooks(*_todoScreenHooks);
    }
    return *_todoScreenHooks;
}

FocusPermissionGuard &AppContext::focusPermissionGuard() {
    if (!_focusPermissionGuard) {
        QPointer<FocusProvider> focus(&focusProvider());
        _focusPermissionGuard = new FocusPermissionGuard(
            *this, &focusDialogContext,
            [focus](FocusPermission permission) {
                if (focus) focus->permissionGranted(permission);
            },
            focusPermissions(), focus->switches(), this);
    }
    return *_focusPermissionGuard;
}

MenuBarService &AppContext::menuBarService() {
    if (!_menuBarService) _menuBarService = new MenuBarService(nullptr, nullptr, this);
    return *_menuBarService;
}

LabelSuggestions &AppContext::labelSuggestions() {
    if (!_labelSuggestions) {
        _labelSuggestions = new LabelSuggestions(_clock, this);
        QPointer<LabelSuggestions> suggestions = _labelSuggestions;
        sessionCleanup().registerReset(ResetStage::StateObjects, 41, QStringLiteral("label suggestions"),
                                       SessionCleanup::SyncReset([suggestions] {
                                           if (suggestions) suggestions->reset();
                                       }));
    }
    return *_labelSuggestions;
}

FocusGoalSource &AppContext::focusGoalSource() {
    if (!_focusGoalSource) {
        _focusGoalSource = new FocusGoalSource(focusProvider(), this);
    }
    return *_focusGoalSource;
}

DailyGoalService &AppContext::dailyGoalService() {
    if (!_dailyGoalService) {
        _dailyGoalService = new DailyGoalService(*this, this);
        // Bound to the focus object both ways.
        _dailyGoalService->watchFocus(focusProvider());
        // The celebration follows the service it watches.
        _goalReachedPresenter.reset();
        _goalReachedPresenter = std::make_unique<GoalReachedPresenter>(GoalReachedPresenter::Seams::of(*this),
                                                                       focusProvider(), *_dailyGoalService);
    }
    return *_dailyGoalService;
}

IslandDataSource &AppContext::islandData() {
    if (!_islandData) _islandData = std::make_unique<IslandDataSource>();
    return *_islandData;
}

IslandImageStore &AppContext::islandImages() {
    if (!_islandImages) _islandImages = std::make_unique<IslandImageStore>(_clock);
    return *_islandImages;
}

GoalRouteWatch &AppContext::goalRouteWatch() {
    if (!_goalRouteWatch) _goalRouteWatch = std::make_unique<GoalRouteWatch>();
    return *_goalRouteWatch;
}

PlannerProvider &AppContext::plannerProvider() {
    if (!_plannerProvider) _plannerProvider = new PlannerProvider(*this, this);
    return *_plannerProvider;
}

NoteProvider &AppContext::noteProvider() {
    if (!_noteProvider) _noteProvider = new NoteProvider(*this, this);
    return *_noteProvider;
}

CloudFilesProvider &AppContext::cloudFilesProvider() {
    if (!_cloudFilesProvider) _cloudFilesProvider = new CloudFilesProvider(*this, this);
    return *_cloudFilesProvider;
}

AudioPlayerProvider &AppContext::audioPlayerProvider() {
    if (!_audioPlayerProvider) {
        _audioPlayerProvider = new AudioPlayerProvider(*this, this);
        menuBarService().bindAudio(*_audioPlayerProvider);
    }
    return *_audioPlayerProvider;
}

VideoPlayerProvider &AppContext::videoPlayerProvider() {
    if (!_videoPlayerProvider) _videoPlayerProvider = new VideoPlayerProvider(*this, this);
    return *_videoPlayerProvider;
}

void AppContext::createAll() {
    connectionProvider();
    themeProvider();
    localeProvider();
    todoProvider();
    focusProvider();
    focusGoalSource();
    dailyGoalService();
    plannerProvider();
    noteProvider();
    cloudFilesProvider();
    audioPlayerProvider();
    videoPlayerProvider();
}

void AppContext::connectionBackOnline() {
    qDebug().noquote() << "[Connection] back online → outbox+mirror+tabs";
    if (_onlineServices.drainTestAnswers) _onlineServices.drainTestAnswers();
    // Runs on; the tabs refresh without waiting for it.
    detach(flushOutboxThenMirror(), this, "Connection: outbox and mirror");
    dashboardRefreshTick().bump();
    homeMainRefreshTick().bump();
}

// A damaged store was replaced by a fresh one that kept only the queued
// work: the user hears of it once, the decks and cards come back from the
// service and the queues go out.
void AppContext::storeRepaired() {
    qWarning().noquote() << "[DB] the local store was damaged and has been replaced";
    notices().showError(
        currentText(&AppLocalizations::splashLocalDataUnavailable, "The local data could not be opened."));
    _storeReplaced = true;
    fullSync().runAgain();
    if (_testSync) detach(_testSync->drain(), this, "Store repaired: test answers");
    if (_outbox) detach(_outbox->process(true), this, "Store repaired: outbox");
    dashboardRefreshTick().bump();
    homeMainRefreshTick().bump();
}

QCoro::Task<void> AppContext::flushOutboxThenMirror() {
    const OnlineServices services = _onlineServices;
    try {
        if (services.flushOutbox) co_await services.flushOutbox();
        if (services.syncMirror) services.syncMirror();
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Connection] outbox pass failed: " << e.what();
    }
}

}  // namespace quillory
