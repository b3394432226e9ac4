/*
 * Builds the app's object graph and hands out its parts. The context is itself the Core; its
 * constructor builds the feature modules on that core, makes itself the target of the static
 * service calls, and adds the cloud and notes steps to the decks' full sync. Module accessors
 * return members of one Modules struct, and the forwarders below them ask a module for one of its
 * objects. Living contexts stand in a process-wide list, so the static calls fall back to an older
 * context when the newest goes. Teardown runs in a fixed order: statics, requests, modules, core
 * services, preferences.
 */
#include "app_context.h"

#include "core/imageloader.service.h"
#include "core/user_stars.service.h"
#include "feature_pages.h"
#include "features/ai/ai_module.h"
#include "features/cards/cards_module.h"
#include "features/cloud/cloud_files.provider.h"
#include "features/cloud/cloud_module.h"
#include "features/dashboard/dashboard_module.h"
#include "features/decks/box_sync.service.h"
#include "features/decks/decks_module.h"
#include "features/decks/full_sync.service.h"
#include "features/decks/test_sync.service.h"
#include "features/decks/ui/module_factory.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_minimal_view.h"
#include "features/focus/focus_module.h"
#include "features/focus/label_suggestions.h"
#include "features/focus/ui/focus_permission_dialog.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_sheet_hooks.h"
#include "features/goal/daily_goal.service.h"
#include "features/goal/focus_goal_source.h"
#include "features/goal/goal_module.h"
#include "features/goal/goal_sheet_switch.h"
#include "features/goal/island/island_data.h"
#include "features/goal/island/island_images.h"
#include "features/goal/ui/goal_reached_sheet.h"
#include "features/goal/ui/goal_screen_hooks.h"
#include "features/home/home_module.h"
#include "features/library/library_module.h"
#include "features/media/audio_player.provider.h"
#include "features/media/media_module.h"
#include "features/media/video_player.provider.h"
#include "features/menu_bar/focus_menu_bar_feed.h"
#include "features/menu_bar/menu_bar.service.h"
#include "features/menu_bar/menu_bar_module.h"
#include "features/menu_bar/ui/menu_bar_panel_binder.h"
#include "features/notebooks/note.provider.h"
#include "features/notebooks/notebooks_module.h"
#include "features/planner/planner.provider.h"
#include "features/planner/planner_module.h"
#include "features/planner/ui/planner_hooks.h"
#include "features/reminders/app.settings.h"
#include "features/reminders/mac_reminder.store.h"
#include "features/reminders/mac_reminders.service.h"
#include "features/reminders/reminders_module.h"
#include "features/reminders/study_reminder.service.h"
#include "features/settings/settings_module.h"
#include "features/settings/ui/settings_pages.h"
#include "features/sign_in/google_sign_in.service.h"
#include "features/sign_in/sign_in_module.h"
#include "features/store/store_module.h"
#include "features/study/study_module.h"
#include "features/study/tts_utils.h"
#include "features/text_actions/text_action_decks.h"
#include "features/text_actions/text_actions.service.h"
#include "features/text_actions/text_actions_module.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo_focus_tasks.h"
#include "features/todo/todo_module.h"
#include "l10n/current_text.h"
#include "l10n/texts/shared_texts.h"
#include "providers/connection.provider.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/notices.h"
#include "services/outbox.service.h"
#include "services/preferences.h"
#include "services/session_cleanup.service.h"
#include "services/stores/deck.store.h"
#include "ui/navigator.h"
#include "utils/app_dirs.h"
#include "utils/app_lifecycle.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

// One module per feature, in the order the features stand: each is handed
// the core and the modules below it. They go in the reverse order, the state
// objects of a feature before those of the features it stands on. A new
// feature adds its line here.
struct AppContext::Modules {
    // Has to stay the first member: members are initialised in the order they are declared, and
    // the modules below read it in their initialisers. Modules{*this} fills this one alone and
    // leaves the rest to those initialisers.
    Core &core;
    // The callback names modules that are declared further down, so it may run only once the whole
    // struct is built. It captures the struct's address, which stays put because the struct lives
    // on the heap and is not moved.
    SettingsModule settings{core, [this](SettingsPages &pages) {
                                addFeatureSettingsSections(pages, {reminders, focus, goal, textActions});
                            }};
    NotebooksModule notebooks{core};
    CloudModule cloud{core};
    MediaModule media{core};
    FocusModule focus{core};
    RemindersModule reminders{core, focus};
    GoalModule goal{core, focus};
    TodoModule todo{core, focus};
    PlannerModule planner{core, focus, goal, todo};
    MenuBarModule menuBar{core, media, focus, reminders, todo};
    StoreModule store{core};
    AiModule aiGeneration{core};
    // Study and cards are themselves built on decks, so they cannot be passed in here as goal is.
    // The callback closes that circle: it reaches them later, when both exist.
    DecksModule decks{core, goal, [this](DeckModules &modules) { addFeatureDeckModules(modules, {study, cards}); }};
    CardsModule cards{core, decks};
    StudyModule study{core, decks};
    TextActionsModule textActions{core, menuBar};
    LibraryModule library{core};
    DashboardModule dashboard{core};
    SignInModule signIn{core};
    // Stands last because it is handed modules from all over the list. For the same reason it is
    // the first to be destroyed, while the modules it refers to are still there.
    HomeModule home{core,
                    {settings, focus, reminders, goal, todo, planner, menuBar, decks, study, textActions, library,
                     signIn, notebooks, cloud}};
};

namespace {

// The contexts alive, oldest first.
QList<AppContext *> &contextsAlive() {
    // The pointers do not own the contexts: the constructor appends one and the destructor takes
    // it out again. The list itself is made on first use.
    static QList<AppContext *> contexts;
    return contexts;
}

// The static calls the app makes by name reach the newest context alive.
void serveStatics(AppContext *context) {
    // Null means no context is left. The lambdas set further down hold a bare context pointer, so
    // they have to be replaced before that context goes.
    if (!context) {
        ApiService::serve({});
        DatabaseService::serve({});
        OutboxService::serve({});
        SessionCleanupService::serve({});
        UserStars::serve({});
        return;
    }
    // The accessor call sits inside the lambda, so the service is looked up when the static call
    // needs it and not fetched by this line.
    ApiService::serve([context]() -> ApiClient & { return context->api(); });
    DatabaseService::serve([context]() -> DatabaseService & { return context->database(); });
    OutboxService::serve([context]() -> Outbox & { return context->outbox(); });
    SessionCleanupService::serve([context]() -> SessionCleanup & { return context->sessionCleanup(); });
    UserStars::serve([context]() -> StarTotal & { return context->starTotal(); });
}

}  // namespace

// The public constructors differ only in where the clock and the preferences come from; they all
// end in the private one that takes a shared store.
AppContext::AppContext(QObject *parent) : AppContext(Clock::system(), parent) {}

AppContext::AppContext(Clock &clock, QObject *parent) : AppContext(clock, Preferences::current(), parent) {}

AppContext::AppContext(Clock &clock, const QString &preferencesPath, QObject *parent)
    : AppContext(clock, std::make_shared<Preferences>(preferencesPath), parent) {}

// The store is handed to Core without a move because the body still needs it and gives it away
// there. The modules are built before the body runs, so with context A alive and B under
// construction, the static calls set below still reach A from the constructors of B's modules.
AppContext::AppContext(Clock &clock, std::shared_ptr<Preferences> preferences, QObject *parent)
    : Core(clock, preferences, parent), _modules(new Modules{*this}) {
    // The context's address identifies who serves the store; the destructor passes the same
    // address to stop.
    Preferences::serve(this, std::move(preferences));
    contextsAlive().append(this);
    // Comes after the append, so the list and the target of the static calls agree: the last entry
    // is the one that serves.
    serveStatics(this);
    // The cloud's files follow the decks in the first full sync.
    _modules->decks.fullSync().registerStep(QStringLiteral("cloud files"), [this](FullSyncService::Progress progress) {
        return cloud().firstFullSync(std::move(progress));
    });
    // The notes follow the decks in the full sync.
    fullSync().registerStep(QStringLiteral("notes"), [this](FullSyncService::Progress progress) {
        return notebooks().syncStep(std::move(progress));
    });
}

// Defined here rather than in the header because the unique_ptr needs the complete Modules type to
// delete it.
AppContext::~AppContext() {
    contextsAlive().removeAll(this);
    // With A, B and C alive, destroying C hands the static calls to B; destroying A instead leaves
    // C serving. When the last context goes, the null clears them.
    serveStatics(contextsAlive().isEmpty() ? nullptr : contextsAlive().last());
    // Runs while the modules still exist, so whatever it sets off can still reach them through the
    // accessors.
    endRequests();
    // The features' state objects go before the core's services, which go in
    // the reverse order of their seams.
    _modules.reset();
    releaseServices();
    // Last: what the state objects save as they go reaches this store.
    Preferences::stopServing(this);
}

// This and the module accessors after it return a member that was built with the context. The
// reference holds until the destructor resets the struct.
SettingsModule &AppContext::settings() {
    return _modules->settings;
}
NotebooksModule &AppContext::notebooks() {
    return _modules->notebooks;
}
CloudModule &AppContext::cloud() {
    return _modules->cloud;
}
MediaModule &AppContext::media() {
    return _modules->media;
}
FocusModule &AppContext::focus() {
    return _modules->focus;
}
RemindersModule &AppContext::reminders() {
    return _modules->reminders;
}
GoalModule &AppContext::goal() {
    return _modules->goal;
}
TodoModule &AppContext::todo() {
    return _modules->todo;
}
PlannerModule &AppContext::planner() {
    return _modules->planner;
}
MenuBarModule &AppContext::menuBar() {
    return _modules->menuBar;
}
DecksModule &AppContext::decks() {
    return _modules->decks;
}
CardsModule &AppContext::cards() {
    return _modules->cards;
}
StudyModule &AppContext::study() {
    return _modules->study;
}
// The class has no conversion operator for this module, unlike the other accessors' types, so
// callers have to name it.
AiModule &AppContext::aiGeneration() {
    return _modules->aiGeneration;
}
// Carries the longer name because textActions() gives the service inside the module.
TextActionsModule &AppContext::textActionsModule() {
    return _modules->textActions;
}
SignInModule &AppContext::signIn() {
    return _modules->signIn;
}
HomeModule &AppContext::home() {
    return _modules->home;
}
LibraryModule &AppContext::library() {
    return _modules->library;
}

DashboardModule &AppContext::dashboard() {
    return _modules->dashboard;
}

// From here to videoPlayerProvider() the calls go through a module accessor to an object the
// module keeps, so the first call may be the one that creates it.
GoogleSignInService &AppContext::googleSignIn() {
    return signIn().googleSignIn();
}
void AppContext::setSignInBrowser(std::function<bool(const QUrl &)> open) {
    signIn().setSignInBrowser(std::move(open));
}
FullSyncService &AppContext::fullSync() {
    return decks().fullSync();
}
TestSyncService &AppContext::testSync() {
    return decks().testSync();
}
StudyReminderPrefs &AppContext::studyReminderPrefs() {
    return reminders().studyReminderPrefs();
}
GoalSheetSwitch &AppContext::goalSheetSwitch() {
    return goal().goalSheetSwitch();
}
// These settings are kept by the reminders module, not by the settings module.
AppSettingsStore &AppContext::appSettings() {
    return reminders().appSettings();
}
MacReminderStore &AppContext::macReminderStore() {
    return reminders().macReminderStore();
}
MacRemindersService &AppContext::macRemindersService() {
    return reminders().macRemindersService();
}
MenuBarPanelBinder &AppContext::menuBarPanelBinder() {
    return menuBar().menuBarPanelBinder();
}
TextActionsService &AppContext::textActions() {
    return textActionsModule().textActions();
}
SettingsPages &AppContext::settingsPages() {
    return settings().settingsPages();
}
DeckModules &AppContext::deckModules() {
    return decks().deckModules();
}
TodoProvider &AppContext::todoProvider() {
    return todo().todoProvider();
}
FocusProvider &AppContext::focusProvider() {
    return focus().focusProvider();
}
FocusGoalSource &AppContext::focusGoalSource() {
    return goal().focusGoalSource();
}
FocusPermissionsPlatform &AppContext::focusPermissions() {
    return focus().focusPermissions();
}
FocusPermissionGuard &AppContext::focusPermissionGuard() {
    return focus().focusPermissionGuard();
}
FocusScreenHooks &AppContext::focusScreenHooks() {
    return focus().focusScreenHooks();
}
TodoScreenHooks &AppContext::todoScreenHooks() {
    return todo().todoScreenHooks();
}
LabelSuggestions &AppContext::labelSuggestions() {
    return focus().labelSuggestions();
}
MenuBarService &AppContext::menuBarService() {
    return menuBar().menuBarService();
}
DailyGoalService &AppContext::dailyGoalService() {
    return goal().dailyGoalService();
}
// The one forwarder that gives a pointer, so callers have to allow for null.
GoalReachedPresenter *AppContext::goalReachedPresenter() {
    return goal().goalReachedPresenter();
}
IslandDataSource &AppContext::islandData() {
    return goal().islandData();
}
IslandImageStore &AppContext::islandImages() {
    return goal().islandImages();
}
GoalRouteWatch &AppContext::goalRouteWatch() {
    return goal().goalRouteWatch();
}
PlannerProvider &AppContext::plannerProvider() {
    return planner().plannerProvider();
}
NoteProvider &AppContext::noteProvider() {
    return notebooks().noteProvider();
}
CloudFilesProvider &AppContext::cloudFilesProvider() {
    return cloud().cloudFilesProvider();
}
AudioPlayerProvider &AppContext::audioPlayerProvider() {
    return media().audioPlayerProvider();
}
VideoPlayerProvider &AppContext::videoPlayerProvider() {
    return media().videoPlayerProvider();
}

// Calls the accessors for their side effect and drops the results. The order holds only for
// objects nobody has asked for yet, since one that exists is not made again. A state object that
// must exist up front needs its line here.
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

}  // namespace quillory
