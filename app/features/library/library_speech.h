#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quillory {

class LibraryState;
class TtsEngine;

namespace library_speech {

// Whether sample fronts of a subject are read aloud: every subject of a
// language category, else subjects that name a language.
bool isLanguageSubject(const QString &subject, const QString &category);
// The speech locale of a deck's subject key; "en-US" for any other.
QString localeFor(const QString &subjectKey);
// What is read of a side (JSON with a "text", or plain text): tags, one-line
// display formulas and $…$ formulas taken out.
QString spokenText(const QString &side);

}  // namespace library_speech

// Reads sample fronts aloud on an engine of its own; the key of the front
// being read is the state's `speakingText`. Silent without a working voice.
class LibrarySpeech : public QObject {
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<TtsEngine>()>;

    LibrarySpeech(LibraryState &state, EngineFactory factory, QObject *parent = nullptr);
    ~LibrarySpeech() override;

    // Volume, rate and pitch at the engine's normal, then the end handler;
    // a failure ends it quietly.
    QCoro::Task<void> init();
    // Starts reading `side`, or stops when `key` is the one being read.
    QCoro::Task<void> speak(QString side, QString key, QString subjectKey);
    void stop();
    TtsEngine *engine() const { return _engine.get(); }

private:
    void ended();

    QPointer<LibraryState> _state;
    EngineFactory _factory;
    std::unique_ptr<TtsEngine> _engine;
    bool _ready = false;
    // An utterance has started since the last say(): only its end clears the key.
    bool _started = false;
};

}  // namespace quillory
