/*
 * Runs an asynchronous pass in a loop, with debounced starts, reruns on request and a growing wait
 * after failures. trigger() starts a Flight or, when one is current, asks it for another pass;
 * run() turns each outcome into another pass, a wait or the end. Both timers lead back into
 * trigger(), which checks the wait again. The promises in the Flight tell callers when a pass or
 * the whole run has ended, even if the runner is gone by then.
 */
#include "features/common/sync_runner.h"

#include <QPointer>
#include <algorithm>
#include <utility>

#include "utils/clock.h"

namespace quillory {

namespace {
QFuture<void> completedFuture() {
    QPromise<void> p;
    p.start();
    p.finish();
    return p.future();
}

std::shared_ptr<QPromise<void>> startedPromise() {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return promise;
}
}  // namespace

// One run of the loop: its end, and the end of the pass running in it.
struct SyncRunner::Flight {
    std::shared_ptr<QPromise<void>> run = startedPromise();
    std::shared_ptr<QPromise<void>> pass = startedPromise();
    // Used up by the first pass, so the reruns of the same run do not count as forced.
    bool forced = false;
};

SyncRunner::SyncRunner(Pass pass, Clock &clock, QObject *parent)
    : SyncRunner(std::move(pass), Settings{}, clock, parent) {}

SyncRunner::SyncRunner(Pass pass, Settings settings, Clock &clock, QObject *parent)
    : QObject(parent), _pass(std::move(pass)), _settings(settings), _clock(clock) {}

SyncRunner::~SyncRunner() {
    cancelDebounce();
    cancelRetry();
}

void SyncRunner::schedule() {
    if (_disposed) return;
    // Each call restarts the wait, so the pass starts debounceMs after the last one.
    cancelDebounce();
    QPointer<SyncRunner> self(this);
    _debounceTimer = _clock.callLater(_settings.debounceMs, [self] {
        if (!self) return;
        // Cleared before trigger(), which may otherwise cancel a timer that has already fired.
        self->_debounceTimer = 0;
        self->trigger();
    });
}

void SyncRunner::unschedule() {
    cancelDebounce();
}

QFuture<void> SyncRunner::waitFor(Wait wait, Flight &flight) const {
    switch (wait) {
        case Wait::run:
            return flight.run->future();
        case Wait::pass:
            return flight.pass->future();
        case Wait::nothing:
            break;
    }
    return completedFuture();
}

QFuture<void> SyncRunner::trigger(bool force) {
    if (_disposed) return completedFuture();
    if (_flight) {
        // The pass under way may have started too early to see what this caller changed, so
        // another one follows. With Wait::pass the caller still waits for the current pass only.
        _rerunRequested = true;
        return waitFor(_settings.joinerWaits, *_flight);
    }
    const qint64 remaining = _backoffUntil - _clock.nowMs();
    if ((force && _settings.forceSkipsBackoff) || remaining < 1) {
        if (_settings.passServesDebounce) cancelDebounce();
        cancelRetry();
        auto flight = std::make_shared<Flight>();
        flight->forced = force;
        // Set before run(), which starts within this call and stops unless its Flight is the
        // current one. The future is also taken first, because run() may replace the pass promise
        // before it returns.
        _flight = flight;
        QFuture<void> future = waitFor(_settings.starterWaits, *flight);
        // Started on purpose and not awaited: the promises report its end.
        run(flight);
        return future;
    }
    // Calls made during the wait share one timer.
    if (!_retryTimer) armRetry(remaining);
    return completedFuture();
}

QCoro::Task<void> SyncRunner::run(std::shared_ptr<Flight> flight) {
    QPointer<SyncRunner> self(this);
    // The runner may be gone or have let go of this run at any await.
    auto current = [&] { return self && !self->_disposed && self->_flight == flight; };
    bool first = true;
    while (current()) {
        if (!first) {
            // Releases those waiting for the pass just ended before the next one gets its own
            // promise.
            flight->pass->finish();
            flight->pass = startedPromise();
        }
        first = false;
        // Cleared before the pass starts, so that a trigger() during it is still seen afterwards.
        self->_rerunRequested = false;
        if (self->_settings.passServesDebounce) self->cancelDebounce();
        self->_passForced = std::exchange(flight->forced, false);

        SyncOutcome outcome = SyncOutcome::retriable;
        try {
            // The copy lives in the coroutine's frame, so the callable and its captures survive
            // the runner's destruction during the await.
            Pass pass = self->_pass;
            outcome = co_await pass();
        } catch (...) {
            outcome = SyncOutcome::retriable;
        }
        // A run that was let go must not touch the failure count or the wait, which may already
        // serve a newer run.
        if (!current()) break;
        self->_passForced = false;

        const Settings &s = self->_settings;
        bool again = false;
        switch (outcome) {
            case SyncOutcome::ok:
                self->_failures = 0;
                self->_backoffUntil = 0;
                again = self->_rerunRequested;
                break;
            case SyncOutcome::more:
                self->_failures = 0;
                self->_backoffUntil = 0;
                again = true;
                break;
            case SyncOutcome::skipped:
                again = self->_rerunRequested;
                break;
            // These end the loop without a wait or a timer, even if a rerun was requested; the
            // next trigger() starts afresh.
            case SyncOutcome::offline:
            case SyncOutcome::auth:
                break;
            case SyncOutcome::retriable:
            case SyncOutcome::rejected: {
                const bool rejected = outcome == SyncOutcome::rejected;
                if (!rejected || s.rejectedCounts) self->_failures += 1;
                const qint64 delay = rejected ? s.rejectedWaitMs : self->backoffFor(self->_failures);
                self->_backoffUntil = self->_clock.nowMs() + delay;
                // The wait applies either way, but a timer is armed only if a rerun was requested.
                // Otherwise the next unforced trigger() that meets the wait arms it.
                if (self->_rerunRequested && (!rejected || s.retryAfterRejected) && !self->_retryTimer)
                    self->armRetry(delay);
                break;
            }
        }
        if (!again) break;
    }
    // After a reset a newer Flight may be held here, and the old run must leave it alone.
    if (self && self->_flight == flight) {
        self->_flight.reset();
        self->_passForced = false;
    }
    flight->pass->finish();
    flight->run->finish();
}

// Does not stop a pass under way: with resetDropsRun its outcome is ignored, without it the loop
// carries on.
void SyncRunner::reset() {
    cancelDebounce();
    cancelRetry();
    _failures = 0;
    _backoffUntil = 0;
    _rerunRequested = false;
    if (_settings.resetDropsRun) {
        _flight.reset();
        _passForced = false;
    }
}

void SyncRunner::dispose() {
    reset();
    _disposed = true;
}

qint64 SyncRunner::backoffFor(int failures) const {
    if (failures < 1) return 0;
    // Doubles with each failure: a base of 1000 gives 1000, 2000 and 4000 for 1, 2 and 3 failures,
    // up to the maximum. The shift stops growing at 20 places.
    const qint64 d = _settings.baseBackoffMs << std::min(failures - 1, 20);
    return d >= _settings.maxBackoffMs ? _settings.maxBackoffMs : d;
}

// An id of 0 means that no timer is pending, so a repeated call does nothing.
void SyncRunner::cancelDebounce() {
    if (_debounceTimer) _clock.cancel(_debounceTimer);
    _debounceTimer = 0;
}

void SyncRunner::cancelRetry() {
    if (_retryTimer) _clock.cancel(_retryTimer);
    _retryTimer = 0;
}

void SyncRunner::armRetry(qint64 delayMs) {
    QPointer<SyncRunner> self(this);
    _retryTimer = _clock.callLater(std::max<qint64>(0, delayMs), [self] {
        if (!self) return;
        self->_retryTimer = 0;
        self->trigger();
    });
}

}  // namespace quillory
