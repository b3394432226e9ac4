#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <variant>

#include "utils/clock_fwd.h"

class QNetworkReply;

namespace quillory {

// The one kit for work that waits: tasks started and left to run, waits for
// one signal that end with their owner or a time-out, and the holder of a
// network reply. Every wait here resumes its coroutine from the event loop,
// never inside the signal that ended it, so the code after a wait may delete
// whatever emitted it.

// The message of a caught exception ("unknown error" for one that is not a
// std::exception).
QString errorText(std::exception_ptr error);

namespace async_detail {

void reportEscaped(const QByteArray &what, bool hadContext, const QPointer<const QObject> &context,
                   std::exception_ptr error);

template <typename T>
QCoro::Task<void> watch(QCoro::Task<T> task, QPointer<const QObject> context, bool hadContext, QByteArray what) {
    try {
        co_await std::move(task);
    } catch (...) {
        reportEscaped(what, hadContext, context, std::current_exception());
    }
}

// The connection context and the state of one wait.
class WaitState : public QObject {
public:
    explicit WaitState(Clock &clock);
    ~WaitState() override;

    void watch(QMetaObject::Connection connection) { _connections.append(connection); }
    void watchDestruction(const QObject *object);
    void armTimeout(std::chrono::milliseconds timeout);
    // Ends the wait (the first call wins); the coroutine resumes on the next
    // turn of the loop.
    void finish();
    bool timedOut() const { return _timedOut; }

    std::coroutine_handle<> waiting;

private:
    QPointer<Clock> _clock;  // a wait whose clock is gone no longer times out
    ClockTimerId _timer = 0;
    QList<QMetaObject::Connection> _connections;
    bool _done = false;
    bool _timedOut = false;
};

template <typename... A>
struct SignalValue {
    using type = std::tuple<std::decay_t<A>...>;
};
template <>
struct SignalValue<> {
    using type = std::monostate;
};
template <typename A>
struct SignalValue<A> {
    using type = std::decay_t<A>;
};

template <typename F>
struct SignalTraits;
template <typename C, typename... A>
struct SignalTraits<void (C::*)(A...)> {
    using Value = typename SignalValue<A...>::type;
};
template <typename C, typename... A>
struct SignalTraits<void (C::*)(A...) const> {
    using Value = typename SignalValue<A...>::type;
};

template <typename Value>
class ValueWaitState : public WaitState {
public:
    using WaitState::WaitState;
    std::optional<Value> value;
};

template <typename Obj, typename Signal>
class SignalWait {
public:
    using Value = typename SignalTraits<Signal>::Value;

    SignalWait(Obj *obj, Signal signal, const QObject *owner, std::chrono::milliseconds timeout, Clock &clock)
        : _obj(obj), _signal(signal), _owner(owner), _hadOwner(owner != nullptr), _timeout(timeout), _clock(clock) {}
    SignalWait(SignalWait &&) = default;

    bool await_ready() const noexcept { return !_obj || (_hadOwner && !_owner); }
    void await_suspend(std::coroutine_handle<> waiting) {
        _state = std::make_unique<ValueWaitState<Value>>(_clock);
        ValueWaitState<Value> *state = _state.get();
        state->waiting = waiting;
        state->watch(QObject::connect(_obj.data(), _signal, state, [state](const auto &...args) {
            if (!state->value) state->value.emplace(args...);
            state->finish();
        }));
        state->watchDestruction(_obj.data());
        if (_owner) state->watchDestruction(_owner.data());
        state->armTimeout(_timeout);
    }
    std::optional<Value> await_resume() {
        if (!_state) return std::nullopt;
        std::optional<Value> out = std::move(_state->value);
        return out;
    }

private:
    QPointer<Obj> _obj;
    Signal _signal;
    QPointer<const QObject> _owner;
    bool _hadOwner;
    std::chrono::milliseconds _timeout;
    Clock &_clock;
    std::unique_ptr<ValueWaitState<Value>> _state;
};

}  // namespace async_detail

// Leaves a started task to run on by itself. `context` is what the work
// belongs to (a screen, a service); an exception that escapes the task is
// logged with `what` and whether its context was still there, never lost.
template <typename T>
void detach(QCoro::Task<T> &&task, const QObject *context, const char *what) {
    async_detail::watch(std::move(task), QPointer<const QObject>(context), context != nullptr, QByteArray(what));
}

// Waits for one emission of `signal` from `obj` and gives its argument (none:
// std::monostate; several: a tuple). Gives nullopt when `timeout` passes first
// (a negative time-out never passes), when `obj` goes, or when `owner` (if
// given) is destroyed: then the wait ends on the next turn of the loop, never
// inside the owner's destructor, where a widget still looks alive.
template <typename Obj, typename Signal>
auto waitForSignal(Obj *obj, Signal signal, const QObject *owner, std::chrono::milliseconds timeout,
                   Clock &clock = systemClock())
    -> QCoro::Task<std::optional<typename async_detail::SignalTraits<Signal>::Value>> {
    co_return co_await async_detail::SignalWait<Obj, Signal>(obj, signal, owner, timeout, clock);
}

// Waits `duration`, but no longer than `owner` (if given) lives. True when the
// owner is still there (always, without one).
QCoro::Task<bool> sleepWhileAlive(const QObject *owner, std::chrono::milliseconds duration,
                                  Clock &clock = systemClock());

// Something to wait for that is not a signal of its own: code fires it.
class AsyncEvent : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void fire() {
        _fired = true;
        Q_EMIT fired();
    }
    bool isFired() const { return _fired; }

Q_SIGNALS:
    void fired();

private:
    bool _fired = false;
};

// Deletes from the event loop. Objects that finish inside their own signals
// (network replies, the managers that made them) go this way, never in the
// middle of an emission.
struct DeleteLater {
    template <typename T>
    void operator()(T *object) const noexcept {
        if (object) object->deleteLater();
    }
};
template <typename T>
using LaterPtr = std::unique_ptr<T, DeleteLater>;

// The only holder of a network reply: dropping it inside the reply's own
// signal (where a coroutine awaiting the reply resumes) is safe. A reply still
// running is aborted by its deletion.
using ReplyPtr = LaterPtr<QNetworkReply>;

enum class ReplyWait { Finished, TimedOut, OwnerGone };

// Waits until the reply has finished, at most `timeout` (negative: no limit)
// and no longer than `owner` (if given) lives. A reply that has not finished
// by then is aborted.
QCoro::Task<ReplyWait> waitForReply(QNetworkReply *reply, const QObject *owner, std::chrono::milliseconds timeout,
                                    Clock &clock = systemClock());

}  // namespace quillory
