#pragma once

#include <QObject>

namespace quillory {

class AppContext;

// The app-wide video player.
class VideoPlayerProvider : public QObject {
    Q_OBJECT
public:
    explicit VideoPlayerProvider(AppContext &context, QObject *parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    AppContext &_context;
};

}  // namespace quillory
