#pragma once

#include <QList>
#include <functional>

namespace quillory {

class AudioPlayerProvider;
class Core;
class VideoPlayerProvider;

// The audio and video players.
class MediaModule {
public:
    explicit MediaModule(Core &core) : _core(core) {}
    ~MediaModule();
    MediaModule(const MediaModule &) = delete;
    MediaModule &operator=(const MediaModule &) = delete;

    Core &core() { return _core; }
    // A module answers for the core and the modules it stands on.
    operator Core &() { return _core; }

    AudioPlayerProvider &audioPlayerProvider();
    VideoPlayerProvider &videoPlayerProvider();
    // Run when the audio player is made (the menu bar's controls); at once
    // when it is made already.
    void whenAudioMade(std::function<void(AudioPlayerProvider &)> bind);

private:
    Core &_core;
    QList<std::function<void(AudioPlayerProvider &)>> _onAudio;
    AudioPlayerProvider *_audioPlayerProvider = nullptr;
    VideoPlayerProvider *_videoPlayerProvider = nullptr;
};

}  // namespace quillory
