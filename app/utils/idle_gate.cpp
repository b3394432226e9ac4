/*
 * Input events, a return to the foreground and direct calls all end in poke(), which opens the
 * gate and keeps one check timer running. While that timer is pending, further input only sets a
 * flag, so a stream of mouse moves reschedules nothing. check() uses up the flag at the end of
 * each window: set means another window, clear means the gate closes with no timer left.
 */
#include "utils/idle_gate.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>

#include "utils/clock.h"

namespace quillory {

IdleGate::IdleGate(std::chrono::milliseconds checkInterval, QObject *parent, Clock &clock)
    : QObject(parent), _clock(clock), _intervalMs(checkInterval.count()) {}

IdleGate::~IdleGate() {
    _clock.cancel(_timer);
}

void IdleGate::arm() {
    QPointer<IdleGate> self(this);
    _timer = _clock.callLater(_intervalMs, [self] {
        if (!self) return;
        // Zeroed before check(), since poke() takes a non-zero id for a pending timer.
        self->_timer = 0;
        self->check();
    });
}

IdleGate &IdleGate::instance() {
    static IdleGate *gate = new IdleGate(std::chrono::seconds(5), QCoreApplication::instance());
    return *gate;
}

void IdleGate::install() {
    instance().watch(QCoreApplication::instance());
}

void IdleGate::watch(QObject *application) {
    if (_watching || !application) return;
    _watching = true;
    application->installEventFilter(this);
    if (auto *gui = qobject_cast<QGuiApplication *>(application)) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) poke();
        });
    }
    // The gate starts open but without a timer, so this poke begins the first window; without it a
    // session with no input would never close.
    poke();
}

void IdleGate::poke() {
    if (!_active) {
        _active = true;
        Q_EMIT activeChanged(true);
    }
    // With a 5 s interval, input at 0 s arms the timer and input at 1 s sets the flag; the check
    // at 5 s arms again and the one at 10 s closes.
    if (_timer == 0)
        arm();
    else
        _seen = true;
}

void IdleGate::check() {
    if (_seen) {
        _seen = false;
        arm();
        return;
    }
    _active = false;
    Q_EMIT activeChanged(false);
}

bool IdleGate::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::HoverMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::NativeGesture:
            poke();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillory
