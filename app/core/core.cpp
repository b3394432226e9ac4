/*
 * Makes the app's shared services on first request and takes them down in a fixed order. Asking
 * for one piece can make others: the session cleanup and the outbox both bring up the database.
 * Features leave bindings in lists that run once the piece they wait for exists. Two events then
 * drive the running app: the connection coming back and the local store being replaced, and both
 * send queued work out and bump the refresh ticks. The members are checked and filled without a
 * lock, so the calls belong on one thread.
 */
#include "core/core.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <exception>
#include <utility>

#include "core/feature_store.h"
#include "core/imageloader.service.h"
#include "core/media.h"
#include "core/user_stars.service.h"
#include "features/ai/math/math_service.h"
#include "l10n/current_text.h"
#include "l10n/texts/shared_texts.h"
#include "providers/connection.provider.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "services/connection.service.h"
#include "services/database.service.h"
#include "services/notices.h"
#include "services/outbox.service.h"
#include "services/preferences.h"
#include "services/session_cleanup.service.h"
#include "utils/app_dirs.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/value_notifier.h"
#include "widgets/common/ai_markdown_text.h"

namespace quillory {

namespace {

// The cores alive, oldest first.
QList<Core *> &alive() {
    static QList<Core *> cores;
    return cores;
}

// The manager goes on the loop once its last holder has let go (a reply
// finishing may still be on the stack) and the replies it made have been
// dropped by their holders; it lives with the application till then.
void releaseWhenRepliesEnd(QNetworkAccessManager *manager) {
    // The manager is the parent of the replies it makes, so its direct children are the replies
    // not yet deleted.
    const QList<QNetworkReply *> replies = manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    if (replies.isEmpty()) {
        manager->deleteLater();
        return;
    }
    // The callbacks share one counter: with three replies left it starts at 3 and the third reply
    // destroyed brings it to 0. The manager is also the connections' context, so they end if the
    // application deletes it first.
    auto left = std::make_shared<qsizetype>(replies.size());
    for (QNetworkReply *reply : replies)
        QObject::connect(reply, &QObject::destroyed, manager, [manager, left] {
            // destroyed is emitted from inside the reply's destructor, while the reply is still a
            // child of the manager, so the manager must be deleted from the loop and not here.
            if (--*left == 0) manager->deleteLater();
        });
}

}  // namespace

Core::Core(Clock &clock, std::shared_ptr<Preferences> preferences, QObject *parent)
    : QObject(parent), _clock(clock), _animationClock(clock), _preferences(std::move(preferences)) {
    // Read before this core joins the list; otherwise the first core would find itself as the
    // oldest and copy its own null pointer.
    _credentials = alive().isEmpty() ? std::make_shared<ApiCredentials>() : alive().first()->_credentials;
    alive().append(this);
}

// Requests end before the services go, because code resumed by that ending may still call them. A
// subclass may have run both steps already; on pieces already released they do nothing.
Core::~Core() {
    alive().removeAll(this);
    endRequests();
    releaseServices();
}

void Core::endRequests() {
    _requests.reset();
}

void Core::releaseServices() {
    // These are children of the core, but QObject would delete them only after the members they
    // were built on are destroyed. Deleting them here puts them ahead of the preferences and the
    // network.
    for (QObject *p : {static_cast<QObject *>(_localeProvider), static_cast<QObject *>(_themeProvider),
                       static_cast<QObject *>(_connectionProvider)})
        delete p;
    _localeProvider = nullptr;
    _themeProvider = nullptr;
    _connectionProvider = nullptr;
    // The stores go before the cleanup because each registered one calls it from its destructor.
    // The cleanup and the outbox were built on the database, so they precede it, and the notices
    // go last, after the API client and the outbox that hold them.
    _featureStores.clear();
    _sessionCleanup.reset();
    _outbox.reset();
    _api.reset();
    _network.reset();
    _speechEngine.reset();
    _database.reset();
    _notices.reset();
}

StarTotal &Core::starTotal() {
    if (!_starTotal) _starTotal = std::make_unique<StarTotal>(preferences());
    return *_starTotal;
}

Notices &Core::notices() {
    if (!_notices) _notices = std::make_unique<Notices>();
    return *_notices;
}

std::shared_ptr<QNetworkAccessManager> Core::network() {
    if (!_network) {
        // The application is the parent, so the manager can outlive this core while replies are
        // still running.
        auto *manager = new QNetworkAccessManager(QCoreApplication::instance());
        _network = std::shared_ptr<QNetworkAccessManager>(
            manager, [guard = QPointer<QNetworkAccessManager>(manager)](QNetworkAccessManager *) {
                // The guard is null when the application has already deleted its child; the raw
                // pointer passed to the deleter would dangle then, which is why it is ignored.
                if (guard) releaseWhenRepliesEnd(guard.data());
            });
    }
    return _network;
}

TtsEngine &Core::speechEngine() {
    if (!_speechEngine) _speechEngine = makeSystemTtsEngine();
    return *_speechEngine;
}

// Replacing an engine destroys the previous one, so references obtained from speechEngine() before
// this call end here. Passing null makes the next speechEngine() call create the platform's
// engine.
void Core::setSpeechEngine(std::unique_ptr<TtsEngine> engine) {
    _speechEngine = std::move(engine);
}

ApiClient &Core::api() {
    if (!_api)
        _api = std::make_unique<ApiClient>(_clock, notices(), preferences(), network(), _credentials, _requests.get());
    return *_api;
}

std::shared_ptr<DatabaseService> Core::sharedDatabase() {
    // Called for its effect: it makes the store and sets its repair callback, so the pointer
    // returned below is not null.
    database();
    return _database;
}

DatabaseService &Core::database() {
    if (!_database) {
        _database = std::make_shared<DatabaseService>(_clock);
        // The store may outlive the core (work in flight holds it).
        _database->setOnRepaired([self = QPointer<Core>(this)] {
            if (self) self->storeRepaired();
        });
    }
    return *_database;
}

Outbox &Core::outbox() {
    if (!_outbox) {
        _outbox = std::make_unique<Outbox>(_clock, notices(), database());
        // _outbox is already set, so a binding that calls outbox() gets this object. A binding
        // registered from inside another runs at once in whenOutboxMade() and is absent from the
        // copy being walked, so it runs once, not twice.
        for (const auto &bind : QList(_onOutbox)) bind(*_outbox);
    }
    return *_outbox;
}

void Core::whenOutboxMade(std::function<void(Outbox &)> bind) {
    if (_outbox) bind(*_outbox);
    // Kept even when it has just run: an outbox made again after releaseServices() gets the same
    // bindings.
    _onOutbox.append(std::move(bind));
}

SessionCleanup &Core::sessionCleanup() {
    if (!_sessionCleanup) {
        _sessionCleanup = std::make_unique<SessionCleanup>(_clock, preferences(), database());
        // Formulas and AI texts read so far are the user's own: at logout
        // they go from memory as their disk cache goes with the cache folder.
        _sessionCleanup->registerReset(ResetStage::ImageCaches, 20, QStringLiteral("formulas and AI texts"),
                                       SessionCleanup::SyncReset([] {
                                           MathService::instance().clearCaches();
                                           AiMarkdownText::forgetParsedTexts();
                                       }));
        for (const auto &bind : QList(_onSessionCleanup)) bind(*_sessionCleanup);
    }
    return *_sessionCleanup;
}

std::shared_ptr<Preferences> Core::featureStore(const QString &name, const QStringList &keys) {
    // The name alone identifies a store; on a later call with the same name `keys` is ignored.
    for (const auto &store : std::as_const(_featureStores))
        if (store->name() == name) return store->shared();
    auto store = std::make_shared<FeatureStore>(preferences(), name, keys);
    _featureStores.append(store);
    // The binding stays in _onSessionCleanup after releaseServices() has cleared the stores, so it
    // holds the store weakly and does nothing once that is gone.
    whenSessionCleanupMade([weak = std::weak_ptr<FeatureStore>(store)](SessionCleanup &cleanup) {
        if (const auto held = weak.lock()) held->registerWith(cleanup);
    });
    return store->shared();
}

void Core::whenSessionCleanupMade(std::function<void(SessionCleanup &)> bind) {
    if (_sessionCleanup) bind(*_sessionCleanup);
    _onSessionCleanup.append(std::move(bind));
}

void Core::whenConnectionMade(std::function<void(ConnectionProvider &)> bind) {
    if (_connectionProvider) bind(*_connectionProvider);
    _onConnection.append(std::move(bind));
}

void Core::whenLocaleMade(std::function<void(LocaleProvider &)> bind) {
    if (_localeProvider) bind(*_localeProvider);
    _onLocale.append(std::move(bind));
}

void Core::whenStoreRepaired(std::function<void()> run) {
    // Unlike the when...Made() functions this does not run anything at registration, even after an
    // earlier repair; the callback runs at each repair from now on.
    _onStoreRepaired.append(std::move(run));
}

ImageLoaderService &Core::imageLoader() {
    if (!_imageLoader) {
        // Assigned before sessionCleanup() is called, since that may make the cleanup and run its
        // bindings; one that asks for the loader finds this object.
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

// Takes effect only on theme and locale objects made afterwards, as they copy these values when
// constructed. The flag keeps them from reading the preferences instead.
void Core::setInitialSettings(QString languageCode, QString themeName) {
    _initialLanguage = std::move(languageCode);
    _initialTheme = std::move(themeName);
    _initialRead = true;
}

ConnectionProvider &Core::connectionProvider() {
    if (!_connectionProvider) {
        _connectionProvider = new ConnectionProvider(this);
        // Reachability: a plain GET of the service's origin on the core's
        // HTTP client.
        _connectionProvider->setReachabilityCheck(
            [this] { return ConnectionService::isOnline(preferences(), *network()); });
        // Monitoring starts and the features wire what the connection drives
        // (the test-answer queue's drain, its online test) as it is made.
        _onlineServices.flushOutbox = [this] { return outbox().process(true); };
        for (const auto &bind : QList(_onConnection)) bind(*_connectionProvider);
        // connectionBackOnline() reads _onlineServices when it fires, so a service may be wired
        // after this point and still be driven.
        _connectionProvider->appendOnOnline(QStringLiteral("connection"), [this] { connectionBackOnline(); });
    }
    return *_connectionProvider;
}

ThemeProvider &Core::themeProvider() {
    if (!_themeProvider) {
        // One flag covers both settings, so both are read here; reading the theme alone would
        // leave localeProvider() with an empty language.
        if (!_initialRead)
            setInitialSettings(LocaleProvider::getInitialLocale(preferences()),
                               ThemeProvider::getInitialTheme(preferences()));
        _themeProvider = new ThemeProvider(preferences(), _initialTheme, this);
        // Answers with a status number: 200 on success, the exception's own status when it has
        // one, such as 404, and 0 when it has none. Other exception types pass through to the
        // caller. A coroutine lambda's captures live in the closure and not in the frame, so this
        // one captures nothing and takes its arguments by value.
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

LocaleProvider &Core::localeProvider() {
    if (!_localeProvider) {
        if (!_initialRead)
            setInitialSettings(LocaleProvider::getInitialLocale(preferences()),
                               ThemeProvider::getInitialTheme(preferences()));
        _localeProvider = new LocaleProvider(preferences(), _initialLanguage, this);
        // The menu bar sends its first labels, then the text actions bind.
        for (const auto &bind : QList(_onLocale)) bind(*_localeProvider);
    }
    return *_localeProvider;
}

void Core::connectionBackOnline() {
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
void Core::storeRepaired() {
    qWarning().noquote() << "[DB] the local store was damaged and has been replaced";
    notices().showError(currentText(&SharedTexts::splashLocalDataUnavailable, "The local data could not be opened."));
    for (const auto &run : QList(_onStoreRepaired)) run();
    // Tests the pointer and does not call outbox(), so a repair does not create an outbox that
    // nobody has asked for yet.
    if (_outbox) detach(_outbox->process(true), this, "Store repaired: outbox");
    dashboardRefreshTick().bump();
    homeMainRefreshTick().bump();
}

QCoro::Task<void> Core::flushOutboxThenMirror() {
    // The copy lives in the coroutine's frame, so the step after the co_await needs neither the
    // core nor its current wiring.
    const OnlineServices services = _onlineServices;
    try {
        // The mirror waits for the outbox pass, and an exception from that pass skips it. With no
        // flush wired the mirror starts straight away.
        if (services.flushOutbox) co_await services.flushOutbox();
        if (services.syncMirror) services.syncMirror();
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Connection] outbox pass failed: " << e.what();
    }
}

}  // namespace quillory
