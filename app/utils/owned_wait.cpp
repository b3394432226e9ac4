#include "utils/owned_wait.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <coroutine>
#include <memory>

namespace quillory {

namespace {

// Resumes the waiting coroutine when its timer fires; the owner's
// destruction fires the timer early.
class OwnedSleep {
public:
    OwnedSleep(const QObject *owner, std::chrono::milliseconds duration) : _owner(owner), _duration(duration) {}
    // Moved only before it suspends (the coroutine machinery may take it by value).
    OwnedSleep(OwnedSleep &&) = default;
    OwnedSleep &operator=(OwnedSleep &&) = delete;

    bool await_ready() const noexcept { return !_owner; }
    void await_suspend(std::coroutine_handle<> waiting) {
        _timer = std::make_unique<QTimer>();
        _timer->setSingleShot(true);
        // Coarse timers may fire up to 5 % early; a minimum display must not.
        _timer->setTimerType(Qt::PreciseTimer);
        QTimer *timer = _timer.get();
        QObject::connect(timer, &QTimer::timeout, [waiting] { waiting.resume(); });
        QObject::connect(_owner.data(), &QObject::destroyed, timer, [timer] { timer->start(0); });
        timer->start(_duration);
    }
    bool await_resume() const noexcept { return !_owner.isNull(); }

private:
    QPointer<const QObject> _owner;
    std::chrono::milliseconds _duration;
    std::unique_ptr<QTimer> _timer;
};

}  // namespace

QCoro::Task<bool> sleepWhileAlive(const QObject *owner, std::chrono::milliseconds duration) {
    co_return co_await OwnedSleep(owner, duration);
}

}  // namespace quillory
