#pragma once

#include <QObject>

namespace quillory {

// The app-wide video player.
class VideoPlayerProvider : public QObject {
    Q_OBJECT
public:
    // Stands on no piece of the core yet.
    explicit VideoPlayerProvider(QObject *parent = nullptr);

Q_SIGNALS:
    void changed();
};

}  // namespace quillory
