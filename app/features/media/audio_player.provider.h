#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace quillory {

// The app-wide audio player.
class AudioPlayerProvider : public QObject {
    Q_OBJECT
public:
    // Stands on no piece of the core yet.
    explicit AudioPlayerProvider(QObject *parent = nullptr);

    // The current cloud file and where the playlist stands.
    struct NowPlaying {
        QString originalFilename;
        bool playing = false;
        bool hasNext = false;
        bool hasPrevious = false;
        bool operator==(const NowPlaying &) const = default;
    };
    const std::optional<NowPlaying> &nowPlaying() const { return _now; }
    // Set by the playback as the file, its state or the playlist changes.
    void setNowPlaying(std::optional<NowPlaying> now);

    // The controls the menu bar offers; the playback carries out a skip.
    void toggle();
    // Pauses while playing; otherwise nothing.
    void pause() {
        if (_now && _now->playing) toggle();
    }
    void next() { Q_EMIT skipWanted(1); }
    void previous() { Q_EMIT skipWanted(-1); }
    void stop() { setNowPlaying(std::nullopt); }

Q_SIGNALS:
    void changed();
    void skipWanted(int step);

private:
    std::optional<NowPlaying> _now;
};

}  // namespace quillory
