#pragma once

#include <QObject>

namespace quillory::runner {

class MainWindow;
class SingleInstance;

// The runner's start: attaches every channel, then opens the main window
// around the UI program's root view.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // Attaches the runner's channels in their fixed order. Synchronous, so every
    // channel has its handler before the UI program can send a message.
    static void attachChannels();

    void applicationDidFinishLaunching();
    // Answers later starts on the same data folder: "activate" brings the
    // window to the front.
    void listenForLaterStarts(SingleInstance &instance);
    MainWindow *mainWindow() const { return _window; }

private:
    MainWindow *_window = nullptr;
};

}  // namespace quillory::runner
