#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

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
    // Follows a top-level window's show, minimise and close as well as the
    // application's own state.
    void watchWindow(QWidget *window);
    // Moves to `target` through the states in between.
    void moveTo(AppLifecycleState target);

Q_SIGNALS:
    void stateChanged(AppLifecycleState state);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppLifecycle();
    void follow();
    void step(AppLifecycleState state);

    AppLifecycleState _state = AppLifecycleState::Resumed;
    QPointer<QWidget> _window;
    bool _closed = false;
};

}  // namespace quillory
