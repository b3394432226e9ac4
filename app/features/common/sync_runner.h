#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <functional>
#include <memory>

#include "utils/clock_fwd.h"

namespace quillory {

enum class SyncOutcome { ok, more, skipped, offline, auth, retriable, rejected };

// Runs one owner's sync pass: debounced requests, one pass at a time, a
// re-run when work arrived during a pass, and back-off after failures.
class SyncRunner : public QObject {
    Q_OBJECT
public:
    using Pass = std::function<QCoro::Task<SyncOutcome>()>;

    struct Settings {
        qint64 debounceMs = 1500;
        qint64 baseBackoffMs = 2000;
        qint64 maxBackoffMs = 30000;
    };

    // `clock` is the app context's (tests: the manual clock); it outlives the runner.
    SyncRunner(Pass pass, Clock &clock, QObject *parent = nullptr);
    SyncRunner(Pass pass, Settings settings, Clock &clock, QObject *parent = nullptr);
    ~SyncRunner() override;

    void schedule();
    // Completes when the run it joined or started ends; at once when none starts.
    QFuture<void> trigger(bool force = false);
    void reset();
    void dispose();

    qint64 backoffFor(int failures) const;

    // Read-only views for owners and tests.
    bool isRunning() const { return _inFlight.has_value(); }
    int failures() const { return _failures; }
    qint64 backoffUntil() const { return _backoffUntil; }
    bool hasRetryTimer() const { return _retryTimer != 0; }
    bool hasDebounceTimer() const { return _debounceTimer != 0; }

private:
    QCoro::Task<void> run(std::shared_ptr<QPromise<void>> promise);
    void cancelDebounce();
    void cancelRetry();
    void armRetry(qint64 delayMs);

    Pass _pass;
    Settings _settings;
    Clock &_clock;
    ClockTimerId _debounceTimer = 0;
    ClockTimerId _retryTimer = 0;
    std::optional<QFuture<void>> _inFlight;
    bool _rerunRequested = false;
    int _failures = 0;
    qint64 _backoffUntil = 0;
    bool _disposed = false;
};

}  // namespace quillory
