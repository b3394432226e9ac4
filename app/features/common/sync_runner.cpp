#include "features/common/sync_runner.h"

#include <QPointer>
#include <algorithm>

#include "utils/clock.h"

namespace quillory {

namespace {
QFuture<void> completedFuture() {
    QPromise<void> p;
    p.start();
    p.finish();
    return p.future();
}
}  // namespace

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
    cancelDebounce();
    QPointer<SyncRunner> self(this);
    _debounceTimer = _clock.callLater(_settings.debounceMs, [self] {
        if (!self) return;
        self->_debounceTimer = 0;
        self->trigger();
    });
}

QFuture<void> SyncRunner::trigger(bool force) {
    if (_disposed) return completedFuture();
    if (_inFlight) {
        _rerunRequested = true;
        return *_inFlight;
    }
    const qint64 remaining = _backoffUntil - _clock.nowMs();
    if (force || remaining < 1) {
        cancelDebounce();
        cancelRetry();
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        _inFlight = promise->future();
        QFuture<void> future = *_inFlight;
        // Started on purpose and not awaited: the promise reports its end.
        run(promise);
        return future;
    }
    if (!_retryTimer) armRetry(remaining);
    return completedFuture();
}

QCoro::Task<void> SyncRunner::run(std::shared_ptr<QPromise<void>> promise) {
    QPointer<SyncRunner> self(this);
    while (true) {
        if (!self || self->_disposed) break;
        self->_rerunRequested = false;
        self->cancelDebounce();

        SyncOutcome outcome = SyncOutcome::retriable;
        try {
            Pass pass = self->_pass;
            outcome = co_await pass();
        } catch (...) {
            outcome = SyncOutcome::retriable;
        }
        if (!self || self->_disposed) break;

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
            case SyncOutcome::offline:
            case SyncOutcome::auth:
                break;
            case SyncOutcome::retriable:
            case SyncOutcome::rejected: {
                self->_failures += 1;
                const qint64 delay =
                    outcome == SyncOutcome::rejected ? self->_settings.maxBackoffMs : self->backoffFor(self->_failures);
                self->_backoffUntil = self->_clock.nowMs() + delay;
                if (self->_rerunRequested && outcome != SyncOutcome::rejected && !self->_retryTimer)
                    self->armRetry(delay);
                break;
            }
        }
        if (!again) break;
    }
    if (self) self->_inFlight.reset();
    promise->finish();
}

void SyncRunner::reset() {
    cancelDebounce();
    cancelRetry();
    _failures = 0;
    _backoffUntil = 0;
    _rerunRequested = false;
}

void SyncRunner::dispose() {
    reset();
    _disposed = true;
}

qint64 SyncRunner::backoffFor(int failures) const {
    if (failures < 1) return 0;
    const qint64 d = _settings.baseBackoffMs << std::min(failures - 1, 20);
    return d >= _settings.maxBackoffMs ? _settings.maxBackoffMs : d;
}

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
    _retryTimer = _clock.callLater(delayMs, [self] {
        if (!self) return;
        self->_retryTimer = 0;
        self->trigger();
    });
}

}  // namespace quillory
