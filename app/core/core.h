#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "ui/animation_clock.h"

class QNetworkAccessManager;

namespace quillory {

class ApiClient;
struct ApiCredentials;
class Clock;
class ConnectionProvider;
class DatabaseService;
class FeatureStore;
class ImageLoaderService;
class LocaleProvider;
class Notices;
class Outbox;
class Preferences;
class SessionCleanup;
struct StarTotal;
class ThemeProvider;
class TtsEngine;

// What every feature stands on: the one clock, the preferences, the notices,
// the network manager, the REST client, the store and its queues, the
// session cleanup, and the connection, theme and locale objects. Each piece
// is made on first use and lives as long as the core. The features above it
// are handed the core and register with it; it knows none of them.
class Core : public QObject {
    Q_OBJECT
public:
    // `clock` outlives the core. The credentials are the process's: every
    // core alive shares those of the oldest.
    Core(Clock &clock, std::shared_ptr<Preferences> preferences, QObject *parent = nullptr);
    ~Core() override;

    // What a feature's module answers too: code handed the core or a module
    // reaches the core's pieces the same way.
    Core &core() { return *this; }

    Clock &clock() { return _clock; }
    Preferences &preferences() { return *_preferences; }
    // A feature's data in a file of its own beside the preferences, which
    // takes `keys` over from them on first ask; both wipes empty it. A
    // holder keeps the store alive.
    std::shared_ptr<Preferences> featureStore(const QString &name, const QStringList &keys);
    // The pace of the screens' motion and waits, on the core's clock;
    // screens read it when they are made.
    AnimationClock &animationClock() { return _animationClock; }
    Notices &notices();
    // The one network manager of the services, made on first use on this
    // thread; a holder or a reply still running keeps it.
    std::shared_ptr<QNetworkAccessManager> network();
    ApiClient &api();
    DatabaseService &database();
    // The same store, for work that may outlive the core (requests in
    // flight when a screen or the core goes): it keeps the store alive.
    std::shared_ptr<DatabaseService> sharedDatabase();
    Outbox &outbox();
    SessionCleanup &sessionCleanup();
    // The user's star total.
    StarTotal &starTotal();
    // The text-to-speech engine the study sessions read aloud with: the
    // platform's, made on first use, unless one was handed in first.
    TtsEngine &speechEngine();
    void setSpeechEngine(std::unique_ptr<TtsEngine> engine);
    // The card pictures' loader over <documents>/images; the wipes clear it.
    ImageLoaderService &imageLoader();

    ConnectionProvider &connectionProvider();
    ThemeProvider &themeProvider();
    LocaleProvider &localeProvider();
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

    // The features bind to the core's pieces through these: each runs when
    // its piece is made, at once when it is made already, in the order the
    // features registered (the order they are composed in). A binding may
    // register another: each runs over a copy of its list.
    void whenSessionCleanupMade(std::function<void(SessionCleanup &)> bind);
    void whenConnectionMade(std::function<void(ConnectionProvider &)> bind);
    void whenLocaleMade(std::function<void(LocaleProvider &)> bind);
    // The outbox's hooks (the cloud's mirror and change hook).
    void whenOutboxMade(std::function<void(Outbox &)> bind);
    // A damaged store was replaced: after the user heard of it, before the
    // outbox goes out.
    void whenStoreRepaired(std::function<void()> run);

    // The pieces made so far, for the features' teardown.
    SessionCleanup *sessionCleanupIfMade() const { return _sessionCleanup.get(); }
    ConnectionProvider *connectionIfMade() const { return _connectionProvider; }
    Outbox *outboxIfMade() const { return _outbox.get(); }

protected:
    // Ends the requests' lifetime: what they resume still finds every service.
    void endRequests();
    // The connection, theme and locale objects, then the services in the
    // reverse order of their seams; the preferences stay.
    void releaseServices();

private:
    void connectionBackOnline();
    void storeRepaired();
    QCoro::Task<void> flushOutboxThenMirror();

    QString _initialLanguage;
    QString _initialTheme;
    bool _initialRead = false;
    OnlineServices _onlineServices;
    QList<std::function<void(SessionCleanup &)>> _onSessionCleanup;
    QList<std::function<void(ConnectionProvider &)>> _onConnection;
    QList<std::function<void(LocaleProvider &)>> _onLocale;
    QList<std::function<void()>> _onStoreRepaired;

    Clock &_clock;
    AnimationClock _animationClock;
    std::shared_ptr<Preferences> _preferences;
    std::unique_ptr<Notices> _notices;
    std::unique_ptr<StarTotal> _starTotal;
    // The lifetime of the requests: it ends first, so what they resume still
    // finds every service.
    std::unique_ptr<QObject> _requests = std::make_unique<QObject>();
    std::shared_ptr<QNetworkAccessManager> _network;
    std::shared_ptr<ApiCredentials> _credentials;
    std::unique_ptr<ApiClient> _api;
    std::unique_ptr<TtsEngine> _speechEngine;
    // Shared with work that may outlive the core (a full sync in flight),
    // which keeps the store it writes to until it ends.
    std::shared_ptr<DatabaseService> _database;
    std::unique_ptr<Outbox> _outbox;
    QList<std::function<void(Outbox &)>> _onOutbox;
    std::unique_ptr<SessionCleanup> _sessionCleanup;
    // Before the cleanup they register with.
    QList<std::shared_ptr<FeatureStore>> _featureStores;
    ImageLoaderService *_imageLoader = nullptr;  // a child
    ConnectionProvider *_connectionProvider = nullptr;
    ThemeProvider *_themeProvider = nullptr;
    LocaleProvider *_localeProvider = nullptr;
};

}  // namespace quillory
