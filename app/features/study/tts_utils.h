#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

#include "core/media.h"

namespace quillory {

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
