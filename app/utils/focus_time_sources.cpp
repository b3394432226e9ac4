/*
 * Feeds system sleep and clock changes into Qt signals. One class relays a D-Bus signal; the other
 * watches a timerfd through a socket notifier and re-arms it after each cancellation. If its
 * source is unavailable, either object still constructs and stays silent.
 */
#include "utils/focus_time_sources.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDebug>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>

namespace quillory {

LogindSleepMonitor::LogindSleepMonitor(QObject *parent) : SleepMonitor(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    const bool ok = bus.isConnected() &&
                    bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                                this, SLOT(prepareForSleep(bool)));
    if (!ok) qDebug().noquote() << "[Focus] no system bus: sleep and wake are not followed";
}

// Connected by its signature as text, so renaming it or changing the parameter breaks the
// connection at run time, not at compile time.
void LogindSleepMonitor::prepareForSleep(bool start) {
    if (start)
        Q_EMIT sleeping();
    else
        Q_EMIT woke();
}

TimerfdClockSteps::TimerfdClockSteps(QObject *parent) : ClockStepNotifier(parent) {
    // Cancellation on clock changes applies to realtime timers; non-blocking mode keeps a read
    // from stalling the event loop.
    _fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (_fd < 0 || !arm()) {
        qDebug().noquote() << "[Focus] clock steps are not followed: timerfd unavailable";
        if (_fd >= 0) ::close(_fd);
        // Marks the descriptor as gone, so the destructor does not close it twice.
        _fd = -1;
        return;
    }
    _notifier = new QSocketNotifier(_fd, QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, [this] { readable(); });
}

TimerfdClockSteps::~TimerfdClockSteps() {
    if (_fd >= 0) ::close(_fd);
}

bool TimerfdClockSteps::arm() {
    itimerspec spec{};
    spec.it_value.tv_sec = INT32_MAX;  // never due in practice
    // The cancel flag takes effect only together with an absolute expiry time.
    return timerfd_settime(_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
}

void TimerfdClockSteps::readable() {
    std::uint64_t expirations = 0;
    const ssize_t n = ::read(_fd, &expirations, sizeof expirations);
    // Kept before re-arming, which may set errno itself.
    const int error = n < 0 ? errno : 0;
    // ECANCELED is the step; the timer must be armed again to hear the next.
    if (n < 0 && error != ECANCELED && error != EAGAIN) return;
    // Armed before the signal goes out, so a clock change during the handlers is noticed too.
    // EAGAIN or a normal expiry re-arms without signalling.
    arm();
    if (error == ECANCELED) Q_EMIT stepped();
}

}  // namespace quillory
