/*
 * Reads card sides aloud through one speech engine, with state shared by the whole process.
 * initTts must set up an engine first; speakText then takes the text from a side's JSON, sets the
 * language, starts the engine and waits until speech ends. The engine's end reports, stop and
 * dispose clear the speaking flag and emit speechEnded, which releases that wait. Callbacks carry
 * no arguments, so listeners ask isSpeaking() for the new state.
 */
#include "features/study/tts_utils.h"

#include <QDebug>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>

#include "features/study/parsed_card.h"
#include "utils/async.h"

namespace quillory {

namespace tts_engine {

// The class-level state, and the one signal a speak request waits for.
class TtsState : public QObject {
    Q_OBJECT
public:
    // Becomes null by itself when the engine is destroyed, so it is tested before the engine is
    // used.
    QPointer<TtsEngine> engine;
    QMetaObject::Connection handlers;
    bool speaking = false;
    bool stopping = false;
    std::function<void()> speechCallback;
    std::function<void()> onChange;

    void ended() { Q_EMIT speechEnded(); }

Q_SIGNALS:
    void speechEnded();
};

TtsState &state() {
    static TtsState *s = new TtsState;  // lives as long as the process
    return *s;
}

void callCallback() {
    // Called through a copy, so a callback may replace or clear speechCallback while it runs.
    if (auto callback = state().speechCallback) callback();
}

// The completion, cancel and error handlers: one per transition out of
// speaking.
void engineStateChanged(TtsEngine::State engineState) {
    TtsState &s = state();
    if (engineState == TtsEngine::State::Speaking) return;
    if (engineState == TtsEngine::State::Error)
        qDebug().noquote() << "[TTS] Error handler called:" << (s.engine ? s.engine->errorString() : QString());
    else if (s.stopping)
        qDebug().noquote() << "[TTS] Cancel handler called";
    else
        qDebug().noquote() << "[TTS] Completion handler called";
    // The flags are reset before the callbacks and the signal, so a callback that asks
    // isSpeaking() reads false.
    s.stopping = false;
    s.speaking = false;
    callCallback();
    if (auto onChange = s.onChange) onChange();
    s.ended();
}

}  // namespace tts_engine

const QList<std::pair<QString, QString>> &TtsUtils::languageCodeMap() {
    // Names must be lower case, as lookups lower the subject first. Elvish has the fallback's
    // locale, yet needs its entry to count as supported.
    static const QList<std::pair<QString, QString>> map = {
        {"english", "en-US"}, {"french", "fr-FR"},  {"german", "de-DE"},  {"italian", "it-IT"},
        {"spanish", "es-ES"}, {"arabic", "ar-SA"},  {"chinese", "zh-CN"}, {"japanese", "ja-JP"},
        {"russian", "ru-RU"}, {"turkish", "tr-TR"}, {"norsk", "no-NO"},   {"dutch", "nl-NL"},
        {"swedish", "sv-SE"}, {"greek", "el-GR"},   {"korean", "ko-KR"},  {"elvish", "en-US"},
    };
    return map;
}

QStringList TtsUtils::supportedLanguages() {
    QStringList names;
    for (const auto &[subject, locale] : languageCodeMap()) names << subject;
    return names;
}

bool TtsUtils::isLanguageSupported(const QString &subject) {
    return supportedLanguages().contains(subject.toLower());
}

QString TtsUtils::localeFor(const QString &subject) {
    const QString key = subject.toLower();
    for (const auto &[name, locale] : languageCodeMap())
        if (name == key) return locale;
    return QStringLiteral("en-US");
}

bool TtsUtils::isSpeaking() {
    return tts_engine::state().speaking;
}

QCoro::Task<void> TtsUtils::initTts(TtsEngine &engine, std::function<void()> onChange) {
    tts_engine::TtsState &s = tts_engine::state();
    // The old engine's connection goes first, so its late reports cannot change the state of the
    // new one.
    if (s.engine != &engine) {
        QObject::disconnect(s.handlers);
        s.engine = &engine;
        s.speaking = false;
        s.stopping = false;
    }
    TtsEngine *tts = &engine;
    co_await tts->prepare();
    // A later set-up or a dispose during the wait wins.
    if (s.engine != tts) co_return;
    QString reason;
    if (!tts->isAvailable(&reason)) {
        qDebug().noquote() << "[TTS] Init error:" << reason;
        co_return;
    }
    // A repeated set-up of the same engine would otherwise connect twice and handle each change
    // twice.
    QObject::disconnect(s.handlers);
    s.handlers = QObject::connect(tts, &TtsEngine::stateChanged, &s, &tts_engine::engineStateChanged);
    s.onChange = std::move(onChange);
    tts->setVolume(1.0);
    // 0.5 and 1.0 are the normal rate and pitch of a 0–1 rate and 0.5–2
    // pitch scale; the engine's normal is 0 on both.
    tts->setRate(0.5 * 2 - 1);
    tts->setPitch(1.0 - 1);
    qDebug().noquote() << "[TTS] Available languages:" << tts->languages().size();
    co_return;
}

QCoro::Task<void> TtsUtils::speakText(QString side, QString subject, std::function<void()> callback) {
    tts_engine::TtsState &s = tts_engine::state();
    // Stored before the speaking check: a request during speech only stops it, without speaking
    // the new text, and it is the new callback that hears of the stop.
    s.speechCallback = std::move(callback);
    TtsEngine *tts = s.engine.data();
    if (s.speaking) {
        qDebug().noquote() << "[TTS] Stopping current speech";
        s.stopping = true;
        if (tts) tts->stop();
        // The state is reset here without relying on the engine to report the stop.
        s.speaking = false;
        tts_engine::callCallback();
        s.ended();
        co_return;
    }
    QString text;
    if (!side.isEmpty()) {
        const auto decoded = nlohmann::ordered_json::parse(side.toStdString(), nullptr, false);
        if (decoded.is_discarded() || !decoded.is_object()) {
            qDebug().noquote() << "[TTS] Error: the side is not a JSON object";
            s.speaking = false;
            tts_engine::callCallback();
            co_return;
        }
        const auto it = decoded.find("text");
        // A missing or null text counts as empty and ends quietly below; another type is an error
        // and calls the callback.
        if (it != decoded.end() && !it->is_null()) {
            if (!it->is_string()) {
                qDebug().noquote() << "[TTS] Error: text is not a string";
                s.speaking = false;
                tts_engine::callCallback();
                co_return;
            }
            text = QString::fromStdString(it->get<std::string>());
        }
    }
    if (text.isEmpty()) {
        qDebug().noquote() << "[TTS] Text is empty, returning";
        co_return;
    }
    if (!tts) {
        qDebug().noquote() << "[TTS] No engine set up, returning";
        co_return;
    }
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    text.remove(tags);
    qDebug().noquote() << "[TTS] Speaking text:" << text.left(50) + QStringLiteral("...");
    // A subject outside the map is read as en-US; a language the engine refuses is only logged,
    // and speech goes on.
    const QString locale = localeFor(subject);
    QString reason;
    if (tts->setLanguage(locale, &reason))
        qDebug().noquote() << "[TTS] Language set to:" << locale;
    else
        qDebug().noquote() << "[TTS] Language set error:" << reason;
    s.speaking = true;
    s.stopping = false;
    // The callback also runs at the start, here with isSpeaking() true.
    tts_engine::callCallback();
    qDebug().noquote() << "[TTS] Starting speak...";
    // The engine reports the end (or a failure) through its state; a stop
    // or dispose ends the wait too.
    tts->say(text);
    const auto ended =
        co_await waitForSignal(&s, &tts_engine::TtsState::speechEnded, nullptr, std::chrono::milliseconds(-1));
    qDebug().noquote() << "[TTS] Speak result:" << (ended ? 1 : 0);
    // The usual ways out have cleared the flag already, so this acts only if it is still set.
    if (tts_engine::state().speaking) {
        qDebug().noquote() << "[TTS] Fallback: resetting state after speak completed";
        tts_engine::state().speaking = false;
        tts_engine::callCallback();
    }
}

void TtsUtils::stop() {
    tts_engine::TtsState &s = tts_engine::state();
    if (s.engine) {
        // Set before the engine stops, because the handler reads it if the state change arrives
        // inside stop(); an idle stop leaves it false.
        s.stopping = s.speaking;
        s.engine->stop();
    }
    s.speaking = false;
    tts_engine::callCallback();
    s.ended();
}

void TtsUtils::dispose() {
    tts_engine::TtsState &s = tts_engine::state();
    if (s.engine) {
        s.stopping = s.speaking;
        s.engine->stop();
    }
    // Cleared after the engine's stop, so a change reported during it still reaches the callbacks;
    // later ones do not.
    s.speechCallback = nullptr;
    s.onChange = nullptr;
    QObject::disconnect(s.handlers);
    s.engine = nullptr;
    s.speaking = false;
    // Releases a speakText still waiting, now that speaking is false.
    s.ended();
}

}  // namespace quillory

#include "tts_utils.moc"
