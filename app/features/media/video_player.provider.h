#pragma once

#include <QObject>

namespace quillory {

class Core;

// The app-wide video player.
class VideoPlayerProvider : public QObject {
    Q_OBJECT
public:
    explicit VideoPlayerProvider(Core &context, QObject *parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    Core &_context;
};

}  // namespace quillory
