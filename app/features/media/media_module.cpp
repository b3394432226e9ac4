/*
 * Creates each player on first use and hands the audio player to the registered callbacks.
 */
#include "features/media/media_module.h"

#include "core/core.h"
#include "features/media/audio_player.provider.h"
#include "features/media/video_player.provider.h"

namespace quillory {

MediaModule::~MediaModule() {
    // The core is also their parent, so it must outlive this module.
    delete _videoPlayerProvider;
    delete _audioPlayerProvider;
}

AudioPlayerProvider &MediaModule::audioPlayerProvider() {
    if (!_audioPlayerProvider) {
        _audioPlayerProvider = new AudioPlayerProvider(&_core);
        // Loops over a copy, as a callback may itself call whenAudioMade; that one runs at once
        // and is not repeated here.
        for (const auto &bind : QList(_onAudio)) bind(*_audioPlayerProvider);
    }
    return *_audioPlayerProvider;
}

void MediaModule::whenAudioMade(std::function<void(AudioPlayerProvider &)> bind) {
    if (_audioPlayerProvider) bind(*_audioPlayerProvider);
    _onAudio.append(std::move(bind));
}

VideoPlayerProvider &MediaModule::videoPlayerProvider() {
    if (!_videoPlayerProvider) _videoPlayerProvider = new VideoPlayerProvider(&_core);
    return *_videoPlayerProvider;
}

}  // namespace quillory
