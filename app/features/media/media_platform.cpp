// The media module's entry: sound effects, the themes' videos and speech on
// Qt Multimedia and Qt TextToSpeech.

#include <QAudioDevice>
#include <QAudioInput>
#include <QCoro/QCoroSignal>
#include <QLocale>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QMediaRecorder>
#include <QPointer>
#include <QSoundEffect>
#include <QTextToSpeech>
#include <QVideoFrame>
#include <QVideoSink>
#include <stdexcept>

#include "core/media.h"

namespace quillory {

namespace {

// Signals are passed straight on, so a listener calls status() or isPlaying() to get the value in
// this interface's own terms.
class QtSoundEffect : public SoundEffect {
public:
    explicit QtSoundEffect(QObject *parent) : SoundEffect(parent), _effect(new QSoundEffect(this)) {
        _effect->setLoopCount(1);
        connect(_effect, &QSoundEffect::statusChanged, this, &SoundEffect::statusChanged);
        connect(_effect, &QSoundEffect::playingChanged, this, &SoundEffect::playingChanged);
    }
    void setSource(const QUrl &source) override { _effect->setSource(source); }
    QUrl source() const override { return _effect->source(); }
    void play() override { _effect->play(); }
    void stop() override { _effect->stop(); }
    Status status() const override {
        switch (_effect->status()) {
            case QSoundEffect::Ready:
                return Status::Ready;
            case QSoundEffect::Error:
                return Status::Error;
            // Null means that no source is set. It is reported as Loading, so an effect without a
            // source looks like one still waiting, not like a failed one.
            case QSoundEffect::Null:
            case QSoundEffect::Loading:
                break;
        }
        return Status::Loading;
    }
    bool isPlaying() const override { return _effect->isPlaying(); }

private:
    QSoundEffect *_effect;
};

// Decodes into a sink instead of a video widget and sends each valid frame out as an image,
// leaving the drawing to the receiver.
class QtVideoStream : public VideoStream {
public:
    explicit QtVideoStream(QObject *parent)
        : VideoStream(parent), _player(new QMediaPlayer(this)), _sink(new QVideoSink(this)) {
        _player->setVideoSink(_sink);  // no audio output: muted
        _player->setLoops(QMediaPlayer::Infinite);
        connect(_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            // An invalid frame holds no picture to convert, so it is dropped and the receiver
            // keeps its last image.
            if (frame.isValid()) Q_EMIT this->frame(frame.toImage());
        });
        connect(_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::LoadedMedia)
                Q_EMIT loaded();
            else if (status == QMediaPlayer::InvalidMedia)
                Q_EMIT invalid();
        });
        connect(_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString &message) { Q_EMIT failed(message); });
    }
    // Takes a plain file path, not a URL: "/tmp/a b.mp4" becomes a file URL with the space
    // handled.
    void setSource(const QString &path) override { _player->setSource(QUrl::fromLocalFile(path)); }
    void play() override { _player->play(); }
    void pause() override { _player->pause(); }
    bool isPlaying() const override { return _player->playbackState() == QMediaPlayer::PlayingState; }

private:
    QMediaPlayer *_player;
    QVideoSink *_sink;
};

class QtTtsEngine : public TtsEngine {
public:
    // An empty name selects Qt's default speech engine; any other name is passed on as the engine
    // to load.
    QtTtsEngine(const QString &backEnd, QObject *parent)
        : TtsEngine(parent), _speech(backEnd.isEmpty() ? new QTextToSpeech(this) : new QTextToSpeech(backEnd, this)) {
        QObject::connect(_speech, &QTextToSpeech::stateChanged, this,
                         [this](QTextToSpeech::State state) { Q_EMIT stateChanged(map(state)); });
    }
    // Tells two cases apart: no engine at all, which gets a fixed text, and an engine in its error
    // state, which gives its own message. The reason pointer may be null.
    bool isAvailable(QString *reason) const override {
        if (_speech->engine().isEmpty() || _speech->state() == QTextToSpeech::Error) {
            if (reason)
                *reason = _speech->engine().isEmpty() ? QStringLiteral("no text-to-speech engine") : errorString();
            return false;
        }
        return true;
    }
    void setVolume(double volume) override { _speech->setVolume(volume); }
    void setRate(double rate) override { _speech->setRate(rate); }
    void setPitch(double pitch) override { _speech->setPitch(pitch); }
    QStringList languages() const override {
        QStringList names;
        for (const QLocale &locale : _speech->availableLocales()) names << locale.bcp47Name();
        return names;
    }
    // Two passes, language and territory first, then language alone. For "en-GB" with en_US and
    // en_GB on offer, the first pass picks en_GB, where a single loose pass would stop at en_US.
    // For "de-AT" with only de_DE and de_CH, the second pass takes de_DE, the first in the list.
    // With no match the current locale stays as it was.
    bool setLanguage(const QString &locale, QString *reason) override {
        const QLocale wanted(locale);
        const QList<QLocale> available = _speech->availableLocales();
        for (const bool exact : {true, false})
            for (const QLocale &candidate : available)
                if (candidate.language() == wanted.language() &&
                    (!exact || candidate.territory() == wanted.territory())) {
                    _speech->setLocale(candidate);
                    return true;
                }
        if (reason) *reason = QStringLiteral("no voice for ") + locale;
        return false;
    }
    void say(const QString &text) override { _speech->say(text); }
    void stop() override { _speech->stop(); }
    State state() const override { return map(_speech->state()); }
    QString errorString() const override { return _speech->errorString(); }

private:
    // Paused counts as Speaking because the text is not finished yet. A state not listed here
    // falls through to Ready.
    static State map(QTextToSpeech::State state) {
        switch (state) {
            case QTextToSpeech::Speaking:
            case QTextToSpeech::Paused:
                return State::Speaking;
            case QTextToSpeech::Error:
                return State::Error;
            case QTextToSpeech::Ready:
                break;
        }
        return State::Ready;
    }
    QTextToSpeech *_speech;
};

// AAC in MPEG-4 through Qt's GStreamer back end (voaacenc of
// gstreamer1.0-plugins-bad is the encoder it offers).
class QtAudioRecorder : public AudioRecorder {
public:
    explicit QtAudioRecorder(QObject *parent) : AudioRecorder(parent) {
        _session.setRecorder(&_recorder);
        // Errors can arrive long after start() has returned. The latest text is kept here and
        // thrown by stop().
        connect(&_recorder, &QMediaRecorder::errorOccurred, this,
                [this](QMediaRecorder::Error, const QString &text) { _error = text; });
    }

    bool hasMicrophone() const override { return !QMediaDevices::defaultAudioInput().isNull(); }
    // Without an input device the format is empty and the rate is 0, so check hasMicrophone()
    // first.
    int deviceSampleRate() const override { return QMediaDevices::defaultAudioInput().preferredFormat().sampleRate(); }

    // The encoder and the microphone are checked before the recorder is touched, so either of
    // those exceptions leaves its settings and the last error unchanged.
    void start(const QString &path, int sampleRate, int bitRate) override {
        QMediaFormat format(QMediaFormat::Mpeg4Audio);
        format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
        // Asks for codecs that can be encoded into this container; being able to play AAC is not
        // enough.
        if (!format.supportedAudioCodecs(QMediaFormat::Encode).contains(QMediaFormat::AudioCodec::AAC))
            throw std::runtime_error("no AAC encoder for MPEG-4 audio on this system");
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) throw std::runtime_error("no microphone");
        if (!_input) {
            _input = new QAudioInput(device, this);
            _session.setAudioInput(_input);
        }
        // Otherwise stop() would throw an error left over from an earlier recording.
        _error.clear();
        _recorder.setMediaFormat(format);
        _recorder.setAudioChannelCount(1);
        _recorder.setAudioBitRate(bitRate);
        _recorder.setAudioSampleRate(sampleRate);
        _recorder.setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
        _recorder.setOutputLocation(QUrl::fromLocalFile(path));
        _recorder.record();
        // record() returns nothing, so a failure to start is read from the recorder right away;
        // later ones reach _error.
        if (_recorder.error() != QMediaRecorder::NoError)
            throw std::runtime_error(_recorder.errorString().toStdString());
    }

    bool isRecording() const override { return _recorder.recorderState() == QMediaRecorder::RecordingState; }

    // Gives the path of the finished file, and throws if the recorder hangs or has reported an
    // error. When nothing is being recorded the wait is skipped and the last location is returned.
    // The recorder may be destroyed during the wait, so self is tested before any member is read
    // again.
    QCoro::Task<QString> stop() override {
        QPointer<QtAudioRecorder> self = this;
        if (_recorder.recorderState() != QMediaRecorder::StoppedState) {
            _recorder.stop();
            // The file is whole once the recorder says it stopped; a recorder
            // that never says so has failed.
            while (self && _recorder.recorderState() != QMediaRecorder::StoppedState) {
                // The result is an optional that is empty only on timeout; StoppedState still
                // counts as a value although it is zero. The 30 seconds apply to each wait, so a
                // change to some other state starts them afresh.
                const auto changed =
                    co_await qCoro(&_recorder, &QMediaRecorder::recorderStateChanged, std::chrono::seconds(30));
                if (!changed) throw std::runtime_error("the recorder did not stop");
            }
        }
        if (!self) co_return QString();
        if (!_error.isEmpty()) throw std::runtime_error(_error.toStdString());
        // The recorder's own location is returned, not the path given to start(), because the back
        // end may adjust the name.
        co_return _recorder.actualLocation().toLocalFile();
    }

    void close() override {
        // Not awaited, unlike stop(): the file may still be incomplete when this returns, and no
        // error is thrown.
        if (_recorder.recorderState() != QMediaRecorder::StoppedState) _recorder.stop();
        _session.setAudioInput(nullptr);
    }

private:
    QMediaCaptureSession _session;
    QMediaRecorder _recorder;
    QAudioInput *_input = nullptr;
    QString _error;
};

// As with the other factories here, the result belongs to the given parent; with a null parent the
// caller has to delete it.
AudioRecorder *audioRecorder(QObject *parent) {
    return new QtAudioRecorder(parent);
}

SoundEffect *soundEffect(QObject *parent) {
    return new QtSoundEffect(parent);
}

VideoStream *videoStream(QObject *parent) {
    return new QtVideoStream(parent);
}

TtsEngine *speechEngine(const QString &backEnd, QObject *parent) {
    return new QtTtsEngine(backEnd, parent);
}

// Filled by position, so the order must follow the fields of MediaFactories.
const MediaFactories kFactories{&soundEffect, &videoStream, &speechEngine, &audioRecorder};

}  // namespace

}  // namespace quillory

// extern "C" keeps the symbol name unmangled, so it can be looked up as plain "quilloryMedia";
// renaming it breaks such a lookup. The table is static: the caller must not free it, and it is
// valid only while this library stays loaded.
extern "C" Q_DECL_EXPORT const quillory::MediaFactories *quilloryMedia() {
    return &quillory::kFactories;
}
