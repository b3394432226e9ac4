#include "utils/owned_wait.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace quillory {

namespace {

// Resumes the waiting coroutine on the timer or on the owner's destruction,
// whichever comes first, exactly once.
class OwnedSleep {
public:
    OwnedSleep(const QObject *owner, std::chrono::milliseconds duration) : _owner(owner), _duration(duration) {}
    // Moved only before it suspends (the coroutine machinery may take it by value).
    OwnedSleep(OwnedSleep &&) = default;
    OwnedSleep &operator=(OwnedSleep &&) = delete;
    ~OwnedSleep() { QObject::disconnect(_gone); }

    bool await_ready() const noexcept { return !_owner; }
    void await_suspend(std::coroutine_handle<> waiting) {
        _timer = std::make_unique<QTimer>();
        _timer->setSingleShot(true);
        const auto wake = [this, waiting] {
            if (_woken) return;
            _woken = true;
            QObject::disconnect(_gone);
            _timer->stop();
            waiting.resume();  // may destroy this awaiter: nothing after it
        };
        QObject::connect(_timer.get(), &QTimer::timeout, wake);
        _gone = QObject::connect(_owner.data(), &QObject::destroyed, wake);
        _timer->start(_duration);
    }
    bool await_resume() const noexcept { return !_owner.isNull(); }

private:
    QPointer<const QObject> _owner;
    std::chrono::milliseconds _duration;
    std::unique_ptr<QTimer> _timer;
    QMetaObject::Connection _gone;
    bool _woken = false;
};

}  // namespace

QCoro::Task<bool> sleepWhileAlive(const QObject *owner, std::chrono::milliseconds duration) {
    co_return co_await OwnedSleep(owner, duration);
}

}  // namespace quillory
