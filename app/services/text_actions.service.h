#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

#include "utils/value_notifier.h"

namespace quillory {

class AppContext;

// A deck the text actions can save cards into.
struct TextActionDeck {
    QString id;
    QString title;
    QString theme;
};

// The text actions' settings record ("text_actions_v1": the language to
// translate into, the language of explanations, their length and the deck
// for new cards). The runner's text panel and the in-app text actions read
// it only through here; whoever stores a change raises settingsRevision.
class TextActionsService : public QObject {
public:
    static constexpr const char *kPreferenceKey = "text_actions_v1";

    struct Seams {
        // The REST client's bearer token, empty when signed out.
        std::function<QString()> token;
        // The stored decks in the user's order.
        std::function<QCoro::Task<QList<TextActionDeck>>()> loadBoxes;
        // The app language's canonical code.
        std::function<QString()> appLanguage;
        // Whether the desktop can offer the text actions outside the app
        // (the runner's text-action entry points exist).
        std::function<bool()> settingsVisible;
    };

    explicit TextActionsService(Seams seams, QObject *parent = nullptr);
    // The context's own service over its store, made on first use and owned
    // by the context.
    static TextActionsService &of(AppContext &context);
    // Gives the context a service over other seams, in place of its own.
    static TextActionsService &install(AppContext &context, Seams seams);

    // {"signedIn", "targetLang", "explainLang", "explainLength", "boxUgid",
    //  "boxes": [{"id", "title"}], "languages": [{"code", "name"}]}
    QCoro::Task<QVariantMap> settings();
    // Applies the valid values among `changes` when signed in, stores them
    // and raises settingsRevision; answers the settings as they now stand.
    QCoro::Task<QVariantMap> updateSettings(QVariantMap changes);
    bool settingsVisible() const;

    // Raised after every stored change.
    IntNotifier &settingsRevision() { return _settingsRevision; }
    // Raised to ask an open settings page to show the text-action settings.
    IntNotifier &revealSettings() { return _revealSettings; }

    // The 16 languages in their order, as (code, own name).
    static const QList<std::pair<QString, QString>> &languages();
    static bool isLanguage(const QString &code);

private:
    QString appLanguage() const;

    Seams _seams;
    IntNotifier _settingsRevision;
    IntNotifier _revealSettings;
};

}  // namespace quillory
