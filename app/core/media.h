#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace quillory {

// A short sound, loaded whole so that it starts at once when played.
class SoundEffect : public QObject {
    Q_OBJECT
public:
    enum class Status { Loading, Ready, Error };

    using QObject::QObject;
    virtual void setSource(const QUrl &source) = 0;
    virtual QUrl source() const = 0;
    // Starts from the beginning; a sound still loading plays once loaded.
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual Status status() const = 0;
    virtual bool isPlaying() const = 0;

Q_SIGNALS:
    void statusChanged();
    void playingChanged();
};

// A muted video that loops and hands over each decoded frame.
class VideoStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // `loaded` or `invalid` follow; `failed` at any time after.
    virtual void setSource(const QString &path) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;

Q_SIGNALS:
    void loaded();
    void invalid();
    void failed(const QString &message);
    void frame(const QImage &image);
};

// What the session needs of a text-to-speech engine. Values are on the
// engine's own scales: rate and pitch from -1 to 1 with 0 as normal.
class TtsEngine : public QObject {
    Q_OBJECT
public:
    enum class State { Ready, Speaking, Error };

    using QObject::QObject;
    // Gets the engine ready without blocking the caller; the others work
    // without it, at the price of waiting for the engine there.
    virtual QCoro::Task<void> prepare();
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

// A microphone recording to a file, as AAC in an MPEG-4 container.
class AudioRecorder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioRecorder() override = default;

    // Whether the system offers a microphone at all.
    virtual bool hasMicrophone() const = 0;
    // The microphone's preferred sample rate; 0 when it names none.
    virtual int deviceSampleRate() const = 0;
    // Starts recording one channel to `path`; throws std::runtime_error with
    // the reason when it cannot (no AAC encoder, no device, ...).
    virtual void start(const QString &path, int sampleRate, int bitRate) = 0;
    virtual bool isRecording() const = 0;
    // Stops and gives the written file's path once it is closed ("" when
    // none was written); throws std::runtime_error on a failure.
    virtual QCoro::Task<QString> stop() = 0;
    // Lets go of the device without waiting for the file.
    virtual void close() = 0;
};

// The platform's engine (Qt TextToSpeech): the named back end ("flite",
// "speechd"), or the default one. It comes from the media module, loaded
// by `prepare` or by the first call that needs it.
std::unique_ptr<TtsEngine> makeSystemTtsEngine(const QString &backEnd = {});

// What the media module hands over when it loads (its entry point
// quilloryMedia, a C function, gives a pointer to one).
struct MediaFactories {
    SoundEffect *(*soundEffect)(QObject *parent);
    VideoStream *(*videoStream)(QObject *parent);
    TtsEngine *(*speechEngine)(const QString &backEnd, QObject *parent);
    AudioRecorder *(*audioRecorder)(QObject *parent);
};

// Sound, video and speech live in a module of their own (libquillory_media.so
// beside this library) with the audio and video libraries they bring; it is
// loaded when the first of them is asked for, so a start pays nothing for it.
namespace Media {

// The module's factories, loading it on the calling thread if need be; null
// when it cannot be loaded (the reason is logged once).
const MediaFactories *factories();
// The same, with the loading done on a worker thread.
QCoro::Task<const MediaFactories *> load();
// Whether a load has ended (with or without the module).
bool isLoaded();

}  // namespace Media

}  // namespace quillory
