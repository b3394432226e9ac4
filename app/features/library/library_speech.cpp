/*
 * Decides which deck subjects are spoken, in which locale and with what text, and drives one
 * speech engine for the sample cards. init() must finish before speak() can make a sound, because
 * it creates the engine, connects its state changes and sets `_ready`. The key of the front being
 * read lives in the shared LibraryState: speak() sets or clears it, and ended() clears it when the
 * engine reports an end or an error.
 */
#include "features/library/library_speech.h"

#include <QDebug>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include "core/media.h"
#include "features/library/library_state.h"

namespace quillory {

namespace library_speech {

// Names are matched as parts of the lower-cased subject, so "Business English" counts as a
// language. New words in the list must be lower case.
bool isLanguageSubject(const QString &subject, const QString &category) {
    const QString lowerCategory = category.toLower();
    if (lowerCategory.contains(QLatin1String("language")) || lowerCategory.contains(QLatin1String("lang"))) return true;
    static const char *const words[] = {
        "english", "german", "french",  "spanish",   "italian",   "portuguese", "russian", "chinese", "japanese",
        "korean",  "arabic", "persian", "dutch",     "turkish",   "hindi",      "urdu",    "farsi",   "language",
        "انگلیسی", "آلمانی", "فرانسه",  "اسپانیایی", "ایتالیایی", "فارسی",      "عربی"};
    const QString lower = subject.toLower();
    for (const char *word : words)
        if (lower.contains(QString::fromUtf8(word))) return true;
    return false;
}

QString localeFor(const QString &subjectKey) {
    static const QList<std::pair<QStringList, QString>> rows = {
        {{"german", "deutsch"}, "de-DE"},
        {{"french", "français"}, "fr-FR"},
        {{"spanish", "español"}, "es-ES"},
        {{"italian", "italiano"}, "it-IT"},
        {{"arabic", "عربي"}, "ar-SA"},
        {{"chinese", "中文"}, "zh-CN"},
        {{"japanese", "日本語"}, "ja-JP"},
        {{"korean", "한국어"}, "ko-KR"},
        {{"portuguese", "português"}, "pt-PT"},
        {{"russian", "русский"}, "ru-RU"},
        {{"dutch", "nederlands"}, "nl-NL"},
        {{"turkish", "türkçe"}, "tr-TR"},
        {{"persian", "farsi", "فارسی"}, "fa-IR"},
    };
    // The first row with a match wins: a key naming both French and German gets "de-DE", as the
    // German row comes first.
    const QString lower = subjectKey.toLower();
    for (const auto &[words, locale] : rows)
        for (const QString &word : words)
            if (lower.contains(word)) return locale;
    return QStringLiteral("en-US");
}

QString spokenText(const QString &side) {
    QString text = side;
    const auto parsed = nlohmann::ordered_json::parse(side.toStdString(), nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
        const auto it = parsed.find("text");
        if (it != parsed.end() && it->is_string()) text = QString::fromStdString(it->get<std::string>());
    }
    // "<b>Area</b> is $x^2$" is read as "Area is ". The dot in the display pattern stops at a line
    // break, while a pair of dollar signs may span lines.
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression display(QStringLiteral("\\\\\\[(.*?)\\\\\\]"));
    static const QRegularExpression dollars(QStringLiteral("\\$([^\\$]+)\\$"));
    text.remove(tags);
    text.remove(display);
    text.remove(dollars);
    return text;
}

}  // namespace library_speech

LibrarySpeech::LibrarySpeech(LibraryState &state, EngineFactory factory, QObject *parent)
    : QObject(parent), _state(&state), _factory(std::move(factory)) {}

LibrarySpeech::~LibrarySpeech() {
    // The members still exist at this point, so a state change raised by stop() can still reach
    // ended().
    if (_engine) _engine->stop();
}

QCoro::Task<void> LibrarySpeech::init() {
    QPointer<LibrarySpeech> self(this);
    if (!_engine && _factory) _engine = _factory();
    if (!_engine) co_return;
    co_await _engine->prepare();
    // The object may be deleted while prepare() is awaited; members must not be touched before
    // this check.
    if (!self) co_return;
    QString reason;
    if (!_engine->isAvailable(&reason)) {
        qDebug().noquote() << "[Library] no voice:" << reason;
        co_return;
    }
    // The engine's scales have 0 as the normal rate and pitch.
    _engine->setVolume(1.0);
    _engine->setRate(0.0);
    _engine->setPitch(0.0);
    connect(_engine.get(), &TtsEngine::stateChanged, this, [this](TtsEngine::State engineState) {
        if (engineState == TtsEngine::State::Speaking) {
            _started = true;
            return;
        }
        // A change that arrives before Speaking, such as one caused by stopping the previous
        // front, must not clear the key of the new one. An error clears it even if nothing was
        // spoken.
        if (engineState == TtsEngine::State::Error || _started) ended();
    });
    _ready = true;
}

// Views are notified when there was a key to clear, so a second end report causes no extra redraw.
void LibrarySpeech::ended() {
    _started = false;
    if (_state && _state->speakingText) {
        _state->speakingText.reset();
        _state->notify();
    }
}

// Does not touch the key itself; that is left to the state handler connected in init().
void LibrarySpeech::stop() {
    if (_engine) _engine->stop();
}

QCoro::Task<void> LibrarySpeech::speak(QString side, QString key, QString subjectKey) {
    if (!_state) co_return;
    if (_state->speakingText == key) {
        // Reset before stop(), so that the resulting state change does not run ended() and notify
        // a second time.
        _started = false;
        if (_engine) _engine->stop();
        _state->speakingText.reset();
        _state->notify();
        co_return;
    }
    if (!_ready) {
        // Silent without a voice.
        _state->speakingText.reset();
        co_return;
    }
    // `_ready` is set at the very end of init(), so `_engine` is not null from here on.
    const QString text = library_speech::spokenText(side);
    QString reason;
    // A refused language is logged and the text is still spoken.
    if (!_engine->setLanguage(library_speech::localeFor(subjectKey), &reason))
        qDebug().noquote() << "[Library] speech language:" << reason;
    _started = false;
    _engine->stop();
    // The key is set before say(), so that an error raised during that call finds a key to clear.
    _state->speakingText = key;
    _state->notify();
    _engine->say(text);
    co_return;
}

}  // namespace quillory
