/*
 * Declares a QObject that keeps a reference to the app context and offers one change signal.
 */
#pragma once

#include <QObject>

namespace quillory {

class AppContext;

// The app-wide audio player.
class AudioPlayerProvider : public QObject {
    Q_OBJECT
public:
    explicit AudioPlayerProvider(AppContext &context, QObject *parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    AppContext &_context;
};

}  // namespace quillory
