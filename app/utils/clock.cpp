#include "utils/clock.h"

#include <QDateTime>
#include <QHash>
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
        auto *timer = new QTimer();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, fn = std::move(fn)] {
            _timers.remove(id);
            timer->deleteLater();
            fn();
        });
        _timers.insert(id, timer);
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
    QHash<TimerId, QTimer *> _timers;
};

}  // namespace

Clock &Clock::system() {
    static SystemClock clock;
    return clock;
}

}  // namespace quillory
