/*
 * Holds the playback state and emits changed only when a new value differs.
 */
#include "features/media/audio_player.provider.h"

namespace quillory {

AudioPlayerProvider::AudioPlayerProvider(QObject *parent) : QObject(parent) {}

void AudioPlayerProvider::setNowPlaying(std::optional<NowPlaying> now) {
    if (now == _now) return;
    _now = std::move(now);
    Q_EMIT changed();
}

void AudioPlayerProvider::toggle() {
    if (!_now) return;
    // Changed on a copy: edited in place, it would compare equal in setNowPlaying and emit
    // nothing.
    NowPlaying next = *_now;
    next.playing = !next.playing;
    setNowPlaying(next);
}

}  // namespace quillory
