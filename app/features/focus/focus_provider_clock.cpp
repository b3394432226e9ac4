// The focus controller's clock: the ticker views attach to, the phase
// boundary, catching up after sleep or a clock step, the app's lifecycle.
#include <algorithm>

#include "features/focus/focus_provider_parts.h"
#include "utils/clock.h"

namespace quillory {

// ---- The clock ------------------------------------------------------------

FocusTicking::FocusTicking(FocusParts &parts, std::unique_ptr<SleepMonitor> sleepMonitor,
                           std::unique_ptr<ClockStepNotifier> clockSteps)
    : _p(parts), _sleepMonitor(std::move(sleepMonitor)), _clockSteps(std::move(clockSteps)) {
    // Both monitors are optional and may be null. The handlers use the face as context, so they
    // are disconnected when it is destroyed.
    if (_sleepMonitor) {
        QObject::connect(_sleepMonitor.get(), &SleepMonitor::sleeping, &_p.face, [this] {
            // Until the wake signal clears this flag, updateTicker arms no tick and catchUp
            // triggers a sync after a commit.
            _asleep = true;
            if (_p.store.loaded) _p.store.refreshSideEffects();
        });
        QObject::connect(_sleepMonitor.get(), &SleepMonitor::woke, &_p.face, [this] {
            _asleep = false;
            _resumed();
        });
    }
    if (_clockSteps) {
        QObject::connect(_clockSteps.get(), &ClockStepNotifier::stepped, &_p.face, [this] {
            if (_p.store.disposed || !_p.store.loaded) return;
            setNow(systemNowMs());
            if (!catchUp()) {
                // Delays armed before the step are stale either way.
                _p.clock.cancel(_ticker);
                // updateTicker returns early on a nonzero id, so a cancelled id left here would
                // keep the ticker from starting again.
                _ticker = 0;
                armBoundary();
                updateTicker();
            }
        });
    }
}

void FocusTicking::observeLifecycle() {
    // A second connection would run lifecycleChanged twice for each change.
    if (_lifecycleObserved) return;
    _lifecycleObserved = true;
    QObject::connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, &_p.face,
                     [this](AppLifecycleState state) { lifecycleChanged(state); });
    // The signal reports only later changes, so the present state is read once here. Inactive
    // still counts as in front.
    const AppLifecycleState state = AppLifecycle::instance().state();
    _inFront = state == AppLifecycleState::Resumed || state == AppLifecycleState::Inactive;
}

void FocusTicking::stopObservingLifecycle() {
    QObject::disconnect(&AppLifecycle::instance(), nullptr, &_p.face, nullptr);
}

qint64 FocusTicking::systemNowMs() const {
    return _p.clock.nowMs();
}

qint64 FocusTicking::nowMs() const {
    const qint64 v = _value.value();
    // Zero means that no time has been set yet, so the system clock answers instead.
    return v != 0 ? v : systemNowMs();
}

void FocusTicking::setNow(qint64 ms) {
    if (_p.store.disposed) return;
    _value.setValue(ms);
}

// The result is always above the previous stamp, even if the clock went back: previous 500 at time
// 800 gives 800, but previous 900 at time 800 gives 901. A derived change takes just previous + 1,
// whatever the clock says.
qint64 FocusTicking::stamp(qint64 previous, bool derived) const {
    if (derived) return previous + 1;
    const qint64 s = stampNow();
    return previous < s ? s : previous + 1;
}

void FocusTicking::setServerClock(qint64 offsetMs, qint64 serverTimeMs) {
    _serverOffsetMs = offsetMs;
    // The latest server time never moves back when an older one comes in, while the offset is
    // simply replaced.
    _serverTimeSeenMs = std::max(_serverTimeSeenMs, serverTimeMs);
}

// Owners are told apart by address alone and are not dereferenced here. The time is refreshed on
// attaching, as it may be old if no tick ran before.
void FocusTicking::attachOwner(const void *owner) {
    if (_owners.contains(owner)) return;
    _owners.insert(owner);
    setNow(systemNowMs());
    updateTicker();
}

void FocusTicking::detachOwner(const void *owner) {
    if (!_owners.remove(owner)) return;
    updateTicker();
}

void FocusTicking::setFocusScreenVisible(bool visible) {
    if (visible == _focusScreenVisible) return;
    _focusScreenVisible = visible;
    _p.display.updateWakelock();
}

void FocusTicking::updateTicker() {
    const bool wanted =
        _p.store.loaded && _inFront && !_asleep && !_owners.isEmpty() && _p.store.hasRunning() && !_p.store.disposed;
    if (!wanted) {
        _p.clock.cancel(_ticker);
        _ticker = 0;
        return;
    }
    // A tick already armed is kept, so this may be called after any change without delaying it.
    if (_ticker != 0) return;
    // Aims at the next full second: at 12,345 ms the delay is 655 ms, and exactly on a second it
    // is 1000 ms.
    const qint64 delay = 1000 - (systemNowMs() % 1000);
    _ticker = _p.clock.callLater(delay, [this] { _onTick(); });
}

void FocusTicking::_onTick() {
    // The delay has fired, so its id is cleared first; otherwise updateTicker below would take it
    // as still armed.
    _ticker = 0;
    if (_p.store.disposed || !_p.store.loaded) return;
    setNow(systemNowMs());
    if (!catchUp()) Q_EMIT _p.face.changed();
    updateTicker();
}

void FocusTicking::armBoundary() {
    _p.clock.cancel(_boundary);
    _boundary = 0;
    if (_p.store.disposed || !_p.store.loaded) return;
    std::optional<qint64> earliest;
    for (const FocusTimer &t : _p.store.cache.timers) {
        // Stopwatches and timers without a start time have no phase end to wait for.
        if (t.state != FocusState::running || t.kind == FocusKind::stopwatch || !t.phaseStartedAtMs) continue;
        const auto end = FocusEngine::phaseEndMs(t);
        if (end && (!earliest || *end < *earliest)) earliest = end;
    }
    if (!earliest) return;
    // A phase that ends in 5000 ms waits 5000 ms plus the slack, and an overdue one waits the
    // slack alone. The slack puts the wake-up just after the end, so that advance finds the phase
    // over.
    const qint64 delay = std::max<qint64>(0, *earliest - systemNowMs()) + FocusProvider::kBoundarySlackMs;
    _boundary = _p.clock.callLater(delay, [this] {
        _boundary = 0;
        if (_p.store.disposed || !_p.store.loaded) return;
        setNow(systemNowMs());
        // If nothing was due after all, for instance because the clock was set back, the boundary
        // is armed again from the present time.
        if (!catchUp()) armBoundary();
    });
}

bool FocusTicking::catchUp() {
    if (_p.store.disposed || !_p.store.loaded) return false;
    // One reading of the clock serves all timers and the commit, so they are advanced to the same
    // moment. The result is true only if something was committed, and callers do their own refresh
    // on false.
    const qint64 now = systemNowMs();
    FocusTimerMap changed;
    QList<FocusSession> sessions;
    for (const FocusTimer &t : _p.store.cache.timers) {
        if (t.state != FocusState::running) continue;
        const FocusResult r = FocusEngine::advance(t, now);
        if (!(r.timer == t)) changed.append({t.timerUgid, r.timer});
        sessions << r.sessions;
    }
    if (changed.isEmpty()) return false;
    _p.store.commit(changed, sessions, now, true);
    if (!_inFront || _asleep) _p.sync.trigger();
    return true;
}

void FocusTicking::cancel() {
    _p.clock.cancel(_ticker);
    _p.clock.cancel(_boundary);
    _ticker = _boundary = 0;
}

void FocusTicking::_resumed() {
    if (_p.store.disposed || !_p.store.loaded) return;
    setNow(systemNowMs());
    // Even with no phase passed, the delays and views may be out of date after the break, so the
    // follow-up work runs either way.
    if (!catchUp()) _p.store.afterChange();
    _p.sync.trigger();
}

void FocusTicking::lifecycleChanged(AppLifecycleState state) {
    switch (state) {
        case AppLifecycleState::Hidden:
        case AppLifecycleState::Paused:
            if (_inFront) _inFront = false;
            if (_p.store.loaded) _p.store.refreshSideEffects();
            break;
        case AppLifecycleState::Resumed:
            // Going Inactive and back leaves _inFront true, so that return needs no catching up.
            if (_inFront) break;
            _inFront = true;
            _resumed();
            break;
        case AppLifecycleState::Detached:
        case AppLifecycleState::Inactive:
            break;
    }
}

}  // namespace quillory
