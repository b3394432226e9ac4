#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "services/api.service.h"
#include "utils/value_notifier.h"

namespace quillory {

class SettingsTexts;
class BinaryMessenger;
class Clock;
class LocaleProvider;
class Preferences;

// A deck the text actions can save cards into.
struct TextActionDeck {
    QString id;
    QString title;
    QString theme;
};

// The decks as the text actions see them; the deck feature serves it.
class TextActionDecks {
public:
    virtual ~TextActionDecks() = default;
    // The stored decks in the user's order (may throw).
    virtual QCoro::Task<QList<TextActionDeck>> list() = 0;
    // Whether a deck subject may be sent as "theme".
    virtual bool isSubject(const QString &theme) const = 0;
    // Cards were saved into a deck: the deck list reloads.
    virtual void cardsAdded() = 0;
};

// The App's side of "quillory/text_actions": answers the runner's text panel
// ("run", "save", "getSettings", "setSettings", "openApp"), runs the four text
// actions against the service, saves cards into a deck and keeps the
// text-action settings ("text_actions_v1"). The in-app sheet and the settings
// page use the same operations.
class TextActionsService : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kPreferenceKey = "text_actions_v1";
    static constexpr int kTokenWaitMs = 8000;
    static constexpr int kTokenPollMs = 200;
    static constexpr int kPendingTtlMs = 30000;

    // What the service reaches beyond its constructor's seams.
    struct Hooks {
        // The REST client's bearer token, empty when signed out.
        std::function<QString()> token;
        // The home screen is up (the menu-bar panel is attached).
        std::function<bool()> homeReady;
        // The root navigator's top route name; nullopt without a navigator.
        std::function<std::optional<QString>()> topRoute;
        // Pushes the text-action settings page with its reveal flag.
        std::function<void()> pushSettings;
        // The quota's reset-time text for a "resetsAt" value, in a language.
        std::function<QString(const std::optional<Json> &resetsAt, const QString &language)> quotaWaitText;
    };

    // `out` reaches the runner's handlers, `in` holds the App's own.
    TextActionsService(Clock &clock, ApiClient &api, Preferences &prefs, TextActionDecks &decks, BinaryMessenger &out,
                       BinaryMessenger &in, Hooks hooks, QObject *parent = nullptr);

    // The locale object is made: installs the handler once and sends "ready".
    void bind(LocaleProvider &locale);

    QCoro::Task<QVariantMap> run(QString action, QString text);
    QCoro::Task<QVariantMap> save(std::optional<QString> boxUgid, QVariant cards);
    // {"signedIn", "targetLang", "explainLang", "explainLength", "boxUgid",
    //  "boxes": [{"id", "title"}], "languages": [{"code", "name"}]}
    QCoro::Task<QVariantMap> settings();
    // Applies the valid values among `changes` when signed in, stores them
    // and raises settingsRevision; answers the settings as they now stand.
    QCoro::Task<QVariantMap> updateSettings(QVariantMap changes);
    // Only "settings" is taken; carried out once signed in with the home
    // screen up, within 30 s.
    void openApp(std::optional<QString> section);
    // Tried by openApp and by the home screen's first frame.
    void openPending();
    // Hands the selection to the runner's text panel; false when it refused.
    QCoro::Task<bool> showPanel(QString action, QString text);
    // Pending work dropped, runs in flight answer stale, the runner clears.
    QCoro::Task<void> onLogout();

    // The runner offers the text actions outside the app (it reported its
    // entry points); false until it does.
    bool settingsVisible() const { return _entryPoints; }
    static int maxLength(const QString &action);

    // Raised after every stored change.
    IntNotifier &settingsRevision() { return _settingsRevision; }
    // Raised to ask an open settings page to show the text-action settings.
    IntNotifier &revealSettings() { return _revealSettings; }

    static const QStringList &actions();
    // The 16 languages in their order, as (code, own name).
    static const QList<std::pair<QString, QString>> &languages();
    static bool isLanguage(const QString &code);

Q_SIGNALS:
    void settingsVisibleChanged();

private:
    QString appLanguage() const;
    QString token() const;
    QCoro::Task<QList<TextActionDeck>> boxList();
    QCoro::Task<bool> waitForToken();
    QCoro::Task<void> askCapabilities();
    QCoro::Task<void> send(QString method);
    QVariantMap apiFailure(const ApiException &error, const QString &action, const SettingsTexts &l) const;
    QJsonObject readPrefs() const;
    void installHandler();

    Clock &_clock;
    ApiClient &_api;
    Preferences &_prefs;
    TextActionDecks &_decks;
    BinaryMessenger &_out;
    BinaryMessenger &_in;
    Hooks _hooks;
    QPointer<LocaleProvider> _locale;
    std::optional<qint64> _boundAt;
    bool _handlerInstalled = false;
    bool _entryPoints = false;
    int _generation = 0;
    std::optional<QString> _pendingSection;
    qint64 _pendingSince = 0;
    IntNotifier _settingsRevision;
    IntNotifier _revealSettings;
};

}  // namespace quillory
