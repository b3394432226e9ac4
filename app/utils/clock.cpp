/*
 * Hands out numbered one-shot QTimers and epoch time through one process-wide instance. callLater
 * files each timer in _timers under its id; firing or cancel takes the entry out and schedules the
 * timer's deletion.
 */
#include "utils/clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace quillory {

namespace {

class SystemClock final : public Clock {
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }

    TimerId callLater(qint64 delayMs, std::function<void()> fn) override {
        const TimerId id = ++_next;
        // Owned by the application object when made on its thread, so that
        // timers still pending at exit go with it.
        QCoreApplication *app = QCoreApplication::instance();
        auto *timer = new QTimer(app && app->thread() == QThread::currentThread() ? app : nullptr);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, fn = std::move(fn)] {
            // The entry goes before fn runs, so a cancel of this id from inside fn finds nothing.
            // deleteLater is needed because the timer is still emitting.
            _timers.remove(id);
            timer->deleteLater();
            fn();
        });
        _timers.insert(id, timer);
        // QTimer takes an int: -5 becomes 0, and delays above 2147483647 ms (about 24.8 days) are
        // cut to that.
        timer->start(int(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max())));
        return id;
    }

    void cancel(TimerId id) override {
        if (QTimer *t = _timers.take(id)) {
            t->stop();
            t->deleteLater();
        }
    }

private:
    TimerId _next = 0;
    QHash<TimerId, QPointer<QTimer>> _timers;
};

}  // namespace

Clock &Clock::system() {
    static SystemClock clock;
    return clock;
}

Clock &systemClock() {
    return Clock::system();
}

}  // namespace quillory
