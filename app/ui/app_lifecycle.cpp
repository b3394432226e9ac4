/*
 * Turns window events and Qt's application state into one lifecycle state and announces every
 * change. The event filter and the application's signal both lead to follow, which works out the
 * target afresh, the watched window's condition coming before the application's. moveTo then walks
 * there one step at a time, with a signal for each.
 */
#include "ui/app_lifecycle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace quillory {

namespace {
// Order of the chain the states move along.
int rank(AppLifecycleState s) {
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
// Indexed by rank, so the two must keep the same order; the enum's own order differs, with
// Detached first.
const AppLifecycleState kChain[] = {AppLifecycleState::Resumed, AppLifecycleState::Inactive, AppLifecycleState::Hidden,
                                    AppLifecycleState::Paused, AppLifecycleState::Detached};
}  // namespace

// Made on first use and never deleted. The constructor connects only to an application that exists
// by then, so the first call must come after the QGuiApplication is made.
AppLifecycle &AppLifecycle::instance() {
    static AppLifecycle *lifecycle = new AppLifecycle();
    return *lifecycle;
}

AppLifecycle::AppLifecycle() {
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this] { follow(); });
}

void AppLifecycle::watchWindow(QWidget *window) {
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
                // A Close event arrives while the window is still visible, so isVisible alone
                // would not yet give Paused.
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
    if (_window && (_closed || !_window->isVisible()))
        target = AppLifecycleState::Paused;
    else if (_window && _window->isMinimized())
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
    // From Resumed (0) to Paused (3) r takes 1, 2 and 3, which announces Inactive, Hidden and
    // Paused; the way back gives Hidden, Inactive and Resumed.
    for (int r = from + dir; r != to + dir; r += dir) step(kChain[r]);
}

void AppLifecycle::step(AppLifecycleState state) {
    // Stored before the signal, so a slot that reads state() sees the step just announced.
    _state = state;
    Q_EMIT stateChanged(state);
}

}  // namespace quillory
