#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

namespace quillory {

// What the session needs of a text-to-speech engine. Values are on the
// engine's own scales: rate and pitch from -1 to 1 with 0 as normal.
class TtsEngine : public QObject {
    Q_OBJECT
public:
    enum class State { Ready, Speaking, Error };

    using QObject::QObject;
    // Whether a working engine is behind it; the reason when not.
    virtual bool isAvailable(QString *reason = nullptr) const = 0;
    virtual void setVolume(double volume) = 0;
    virtual void setRate(double rate) = 0;
    virtual void setPitch(double pitch) = 0;
    virtual QStringList languages() const = 0;
    // False (with the reason) when the engine has no such language.
    virtual bool setLanguage(const QString &locale, QString *reason = nullptr) = 0;
    virtual void say(const QString &text) = 0;
    virtual void stop() = 0;
    virtual State state() const = 0;
    virtual QString errorString() const = 0;

Q_SIGNALS:
    void stateChanged(quillory::TtsEngine::State state);
};

// The platform's engine (Qt TextToSpeech): the named back end ("flite",
// "speechd"), or the default one.
std::unique_ptr<TtsEngine> makeSystemTtsEngine(const QString &backEnd = {});

// Reads card sides aloud for the session screen. Class-level: one engine and
// one callback for whichever session screen is open; the engine is its
// owner's (the app context's), handed in when the session sets up.
class TtsUtils {
public:
    // Deck subjects that have a voice, and the locale each speaks with.
    static const QList<std::pair<QString, QString>> &languageCodeMap();
    static QStringList supportedLanguages();
    static bool isLanguageSupported(const QString &subject);
    // The subject's locale; "en-US" for any other.
    static QString localeFor(const QString &subject);

    static bool isSpeaking();

    // Speaks through `engine` (which outlives the session) from now on;
    // `onChange` is told after every end of speech (completion, cancel,
    // error). An engine that does not work ends the set-up quietly.
    static QCoro::Task<void> initTts(TtsEngine &engine, std::function<void()> onChange);
    // Speaks the side's text (tags removed) in the subject's language, or
    // stops the speech when some is playing. Completes when the speech ended
    // or was stopped; never throws.
    static QCoro::Task<void> speakText(QString side, QString subject, std::function<void()> callback);
    static void stop();
    // Stops without waiting and forgets the callback and the engine.
    static void dispose();
};

}  // namespace quillory
