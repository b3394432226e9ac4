// The media module's entry: sound effects, the themes' videos and speech on
// Qt Multimedia and Qt TextToSpeech.

#include <QLocale>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QTextToSpeech>
#include <QVideoFrame>
#include <QVideoSink>

#include "core/media.h"

namespace quillory {

namespace {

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

class QtVideoStream : public VideoStream {
public:
    explicit QtVideoStream(QObject *parent)
        : VideoStream(parent), _player(new QMediaPlayer(this)), _sink(new QVideoSink(this)) {
        _player->setVideoSink(_sink);  // no audio output: muted
        _player->setLoops(QMediaPlayer::Infinite);
        connect(_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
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
    QtTtsEngine(const QString &backEnd, QObject *parent)
        : TtsEngine(parent), _speech(backEnd.isEmpty() ? new QTextToSpeech(this) : new QTextToSpeech(backEnd, this)) {
        QObject::connect(_speech, &QTextToSpeech::stateChanged, this,
                         [this](QTextToSpeech::State state) { Q_EMIT stateChanged(map(state)); });
    }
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

SoundEffect *soundEffect(QObject *parent) {
    return new QtSoundEffect(parent);
}

VideoStream *videoStream(QObject *parent) {
    return new QtVideoStream(parent);
}

TtsEngine *speechEngine(const QString &backEnd, QObject *parent) {
    return new QtTtsEngine(backEnd, parent);
}

const MediaFactories kFactories{&soundEffect, &videoStream, &speechEngine};

}  // namespace

}  // namespace quillory

extern "C" Q_DECL_EXPORT const quillory::MediaFactories *quilloryMedia() {
    return &quillory::kFactories;
}
