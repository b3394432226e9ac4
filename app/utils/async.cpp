/*
 * Implements coroutine waits that end by a signal, a time-out or the loss of an object. A
 * WaitState holds the connections and the clock timer of one wait; whichever source comes first
 * calls finish(), which drops the others and queues the resumption. The awaiters then work out the
 * outcome from what is still alive, not from which source fired.
 */
#include "utils/async.h"

#include <QDebug>
#include <QNetworkReply>
#include <QTimer>
#include <algorithm>

#include "utils/clock.h"

namespace quillory {

QString errorText(std::exception_ptr error) {
    // Rethrowing a null exception_ptr is undefined behaviour, so it is caught here.
    if (!error) return QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

namespace async_detail {

void reportEscaped(const QByteArray &what, bool hadContext, const QPointer<const QObject> &context,
                   std::exception_ptr error) {
    const QString text = errorText(error);
    const char *where = !hadContext ? "" : context ? "" : " (its owner is gone)";
    qWarning().noquote()
        << QStringLiteral("[%1] failed%2: %3").arg(QString::fromUtf8(what), QLatin1String(where), text);
}

WaitState::WaitState(Clock &clock) : _clock(&clock) {}

WaitState::~WaitState() {
    // The timer callback captures this object and must not outlive it.
    if (_timer && _clock) _clock->cancel(_timer);
    for (const auto &c : std::as_const(_connections)) QObject::disconnect(c);
}

void WaitState::watchDestruction(const QObject *object) {
    if (object) watch(QObject::connect(object, &QObject::destroyed, this, [this] { finish(); }));
}

void WaitState::armTimeout(std::chrono::milliseconds timeout) {
    // A negative time-out arms nothing, so the wait can end only by its signal or a destruction;
    // zero still goes through the clock.
    if (timeout.count() < 0 || _done || !_clock) return;
    _timer = _clock->callLater(timeout.count(), [this] {
        // The timer has already fired; zero tells finish() that there is nothing to cancel.
        _timer = 0;
        _timedOut = true;
        finish();
    });
}

void WaitState::finish() {
    if (_done) return;
    // Set first, so that a second source, such as a destruction after the signal, can't resume the
    // coroutine twice.
    _done = true;
    if (_timer) {
        if (_clock) _clock->cancel(_timer);
        _timer = 0;
    }
    for (const auto &c : std::as_const(_connections)) QObject::disconnect(c);
    _connections.clear();
    // Not from here: this may run inside the emitter's signal or destructor.
    const std::coroutine_handle<> resume = waiting;
    QTimer::singleShot(0, [resume] { resume.resume(); });
}

namespace {

// Waits for the clock alone (and the owner).
class DelayWait {
public:
    DelayWait(const QObject *owner, std::chrono::milliseconds duration, Clock &clock)
        : _owner(owner), _hadOwner(owner != nullptr), _duration(duration), _clock(clock) {}
    DelayWait(DelayWait &&) = default;

    // An owner that is already gone skips the wait, and await_resume() gives false.
    bool await_ready() const noexcept { return _hadOwner && !_owner; }
    void await_suspend(std::coroutine_handle<> waiting) {
        _state = std::make_unique<WaitState>(_clock);
        // Set before any source is connected, because finish() resumes this handle.
        _state->waiting = waiting;
        if (_owner) _state->watchDestruction(_owner.data());
        // A negative duration becomes zero, since armTimeout() would take it as no limit.
        _state->armTimeout(std::max(_duration, std::chrono::milliseconds(0)));
    }
    // Judged on resumption: an owner destroyed after the timer fired but before the coroutine
    // resumed still gives false.
    bool await_resume() const noexcept { return !_hadOwner || !_owner.isNull(); }

private:
    QPointer<const QObject> _owner;
    bool _hadOwner;
    std::chrono::milliseconds _duration;
    Clock &_clock;
    std::unique_ptr<WaitState> _state;
};

}  // namespace

}  // namespace async_detail

QCoro::Task<bool> sleepWhileAlive(const QObject *owner, std::chrono::milliseconds duration, Clock &clock) {
    co_return co_await async_detail::DelayWait(owner, duration, clock);
}

QCoro::Task<ReplyWait> waitForReply(QNetworkReply *reply, const QObject *owner, std::chrono::milliseconds timeout,
                                    Clock &clock) {
    // Both objects may be deleted during the wait, so only these guarded pointers are used after
    // it.
    QPointer<QNetworkReply> alive(reply);
    QPointer<const QObject> ownerAlive(owner);
    const bool hadOwner = owner != nullptr;
    // A finished reply won't emit again, and waiting for it would last until the time-out.
    if (!reply || reply->isFinished()) co_return ReplyWait::Finished;
    const auto finished = co_await waitForSignal(reply, &QNetworkReply::finished, owner, timeout, clock);
    // A reply deleted during the wait also counts as Finished, as there is nothing left to abort.
    if (finished || !alive) co_return ReplyWait::Finished;
    // If the owner is gone by now, OwnerGone is given even when the time-out came first.
    const ReplyWait outcome = hadOwner && !ownerAlive ? ReplyWait::OwnerGone : ReplyWait::TimedOut;
    // Its finished signal now has no one waiting on it.
    if (!alive->isFinished()) alive->abort();
    co_return outcome;
}

}  // namespace quillory
