/*
 * Derives one lifecycle state from the watched window and the application state, and reports it
 * step by step. Window events and application state changes both lead to follow(), which picks a
 * target; moveTo() walks there and step() stores and emits each state. Separately, trackWindows()
 * installs an application-wide filter that only emits windowsChanged() and leaves the state alone.
 * The QApplication should exist before the first instance() call, because the constructor connects
 * to it.
 */
#include "utils/app_lifecycle.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace quillory {

namespace {
// Order of the chain the states move along.
int rank(AppLifecycleState s) {
    // The enum declares Detached first, so its own values can't serve as the order of the chain.
    switch (s) {
        case AppLifecycleState::Resumed:
            return 0;
        case AppLifecycleState::Inactive:
            return 1;
        case AppLifecycleState::Hidden:
            return 2;
        case AppLifecycleState::Paused:
            return 3;
        case AppLifecycleState::Detached:
            return 4;
    }
    return 0;
}
// Indexed by rank(): kChain[rank(s)] must be s, so a change to one needs the same change in the
// other.
const AppLifecycleState kChain[] = {AppLifecycleState::Resumed, AppLifecycleState::Inactive, AppLifecycleState::Hidden,
                                    AppLifecycleState::Paused, AppLifecycleState::Detached};

// Watches every object's events for the windows' show, hide and state changes.
class WindowTracker : public QObject {
public:
    explicit WindowTracker(AppLifecycle *lifecycle) : QObject(lifecycle), _lifecycle(lifecycle) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        const QEvent::Type type = event->type();
        // Installed on the application object, this filter sees the events of every object in the
        // main thread, so the cheap type test comes before the cast.
        if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::WindowStateChange) {
            auto *widget = qobject_cast<QWidget *>(watched);
            // Dialogs, popups and tool tips have other window types and are left out.
            if (widget && widget->isWindow() && widget->windowType() == Qt::Window) {
                // Hide events arrive before the widget counts as hidden.
                QTimer::singleShot(0, _lifecycle, &AppLifecycle::windowsChanged);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    AppLifecycle *_lifecycle;
};

}  // namespace

AppLifecycle &AppLifecycle::instance() {
    // Created on first use and never deleted, so no destructor runs for it at exit.
    static AppLifecycle *lifecycle = new AppLifecycle();
    return *lifecycle;
}

AppLifecycle::AppLifecycle() {
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this] { follow(); });
}

void AppLifecycle::trackWindows() {
    // A repeated call does nothing, since a second tracker would double each signal. A call before
    // the application exists does nothing either and may be repeated later.
    if (_windowTracker || !QCoreApplication::instance()) return;
    _windowTracker = new WindowTracker(this);
    QCoreApplication::instance()->installEventFilter(_windowTracker);
}

bool AppLifecycle::anyWindowShown() {
    // topLevelWidgets() belongs to QApplication; without one there are no widgets to show.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return false;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->windowType() == Qt::Window && w->isVisible() && !w->isMinimized()) return true;
    }
    return false;
}

void AppLifecycle::watchWindow(QObject *window) {
    // Only one window is followed at a time, and null stops the following. The state is not
    // recomputed here; it changes with the next event.
    if (_window) _window->removeEventFilter(this);
    _window = window;
    _closed = false;
    if (window) window->installEventFilter(this);
}

bool AppLifecycle::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _window) {
        switch (event->type()) {
            case QEvent::Show:
                _closed = false;
                follow();
                break;
            case QEvent::Hide:
            case QEvent::Close:
                // A close event arrives while the window still counts as visible, so this flag,
                // not isVisible(), makes follow() choose Paused.
                _closed = true;
                follow();
                break;
            case QEvent::WindowStateChange:
                follow();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void AppLifecycle::follow() {
    AppLifecycleState target;
    auto *window = qobject_cast<QWidget *>(_window.data());
    // The window's condition goes before the application's: a minimised window gives Hidden even
    // while the application is active. With no window, or once it is destroyed, the application
    // state alone decides.
    if (window && (_closed || !window->isVisible()))
        target = AppLifecycleState::Paused;
    else if (window && window->isMinimized())
        target = AppLifecycleState::Hidden;
    else {
        switch (QGuiApplication::applicationState()) {
            case Qt::ApplicationActive:
                target = AppLifecycleState::Resumed;
                break;
            case Qt::ApplicationInactive:
                target = AppLifecycleState::Inactive;
                break;
            case Qt::ApplicationHidden:
                target = AppLifecycleState::Hidden;
                break;
            case Qt::ApplicationSuspended:
                target = AppLifecycleState::Paused;
                break;
            default:
                target = AppLifecycleState::Resumed;
                break;
        }
    }
    moveTo(target);
}

void AppLifecycle::moveTo(AppLifecycleState target) {
    if (target == _state) return;
    // A detached app comes straight back to resumed.
    if (_state == AppLifecycleState::Detached && target == AppLifecycleState::Resumed) {
        step(target);
        return;
    }
    const int from = rank(_state), to = rank(target);
    const int dir = to > from ? 1 : -1;
    // From Resumed (0) to Paused (3), dir is 1 and r runs 1, 2, 3, which emits Inactive, Hidden,
    // Paused. The way back runs 2, 1, 0. The starting state is not emitted again.
    for (int r = from + dir; r != to + dir; r += dir) step(kChain[r]);
}

void AppLifecycle::step(AppLifecycleState state) {
    // Stored before the signal, so that a slot calling state() reads the new value.
    _state = state;
    Q_EMIT stateChanged(state);
}

}  // namespace quillory
