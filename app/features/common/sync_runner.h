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
// re-run when work arrived during a pass, and back-off after failures. Each
// owner keeps its own timings and rules as settings; the loop is the same.
class SyncRunner : public QObject {
    Q_OBJECT
public:
    using Pass = std::function<QCoro::Task<SyncOutcome>()>;

    // What a request's future waits for.
    enum class Wait {
        run,      // the run it started or joined, re-runs included
        pass,     // the pass it started or joined
        nothing,  // completes at once
    };

    struct Settings {
        qint64 debounceMs = 1500;
        qint64 baseBackoffMs = 2000;
        qint64 maxBackoffMs = 30000;
        // The wait after a `rejected` pass.
        qint64 rejectedWaitMs = 30000;
        // A `rejected` pass adds to the failure count (and so to later back-offs).
        bool rejectedCounts = true;
        // A request made during a `rejected` pass is retried when the wait ends.
        bool retryAfterRejected = false;
        // `trigger(true)` runs inside the back-off window.
        bool forceSkipsBackoff = true;
        // A run serves a debounced request still pending when it starts.
        bool passServesDebounce = true;
        // `reset` lets go of the run in flight: its end changes nothing here,
        // and the next request starts a run at once.
        bool resetDropsRun = false;
        Wait starterWaits = Wait::run;
        Wait joinerWaits = Wait::run;
    };

    // `clock` is the app context's (tests: the manual clock); it outlives the runner.
    SyncRunner(Pass pass, Clock &clock, QObject *parent = nullptr);
    SyncRunner(Pass pass, Settings settings, Clock &clock, QObject *parent = nullptr);
    ~SyncRunner() override;

    void schedule();
    // Drops a pending debounced request; nothing else changes.
    void unschedule();
    // Completes as the settings' Wait for a request that starts or joins a
    // run says; at once when none starts.
    QFuture<void> trigger(bool force = false);
    void reset();
    void dispose();

    qint64 backoffFor(int failures) const;

    // Read-only views for owners and tests.
    const Settings &settings() const { return _settings; }
    bool isRunning() const { return _flight != nullptr; }
    // The pass running now was asked for with force (re-runs never are).
    bool passForced() const { return _passForced; }
    int failures() const { return _failures; }
    qint64 backoffUntil() const { return _backoffUntil; }
    bool hasRetryTimer() const { return _retryTimer != 0; }
    bool hasDebounceTimer() const { return _debounceTimer != 0; }

private:
    struct Flight;
    QCoro::Task<void> run(std::shared_ptr<Flight> flight);
    QFuture<void> waitFor(Wait wait, Flight &flight) const;
    void cancelDebounce();
    void cancelRetry();
    void armRetry(qint64 delayMs);

    Pass _pass;
    Settings _settings;
    Clock &_clock;
    ClockTimerId _debounceTimer = 0;
    ClockTimerId _retryTimer = 0;
    std::shared_ptr<Flight> _flight;
    bool _passForced = false;
    bool _rerunRequested = false;
    int _failures = 0;
    qint64 _backoffUntil = 0;
    bool _disposed = false;
};

}  // namespace quillory
