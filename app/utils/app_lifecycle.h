#pragma once

#include <QObject>
#include <QPointer>

namespace quillory {

enum class AppLifecycleState { Detached, Resumed, Inactive, Hidden, Paused };

// The app's lifecycle on the desktop: resumed while a window is shown and
// active, inactive while shown but not focused, hidden while minimised,
// paused once its window is closed. Moves pass through the states between
// (resumed → inactive → hidden → paused and back), so observers see each.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    static AppLifecycle &instance();

    AppLifecycleState state() const { return _state; }
    // Follows a top-level window's (widget's) show, minimise and close as well
    // as the application's own state.
    void watchWindow(QObject *window);

    // Starts telling, by windowsChanged(), when a normal top-level window is
    // shown, hidden or minimised anywhere in the app.
    void trackWindows();
    // Whether a normal top-level window is shown and not minimised.
    static bool anyWindowShown();
    // Moves to `target` through the states in between.
    void moveTo(AppLifecycleState target);

Q_SIGNALS:
    void stateChanged(AppLifecycleState state);
    // After the show, hide or state change of a top-level window has taken
    // effect.
    void windowsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppLifecycle();
    void follow();
    void step(AppLifecycleState state);

    AppLifecycleState _state = AppLifecycleState::Resumed;
    QPointer<QObject> _window;
    QObject *_windowTracker = nullptr;
    bool _closed = false;
};

}  // namespace quillory
