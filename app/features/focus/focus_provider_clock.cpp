// The focus controller's clock: the ticker views attach to, the phase
// boundary, catching up after sleep or a clock step, the app's lifecycle.
#include <algorithm>

#include "features/focus/focus.provider.h"
#include "utils/clock.h"

namespace quillory {

// ---- The clock ------------------------------------------------------------

qint64 FocusProvider::_systemNowMs() const {
    return _clock.nowMs();
}

qint64 FocusProvider::nowMs() const {
    const qint64 v = _clockValue.value();
    return v != 0 ? v : _systemNowMs();
}

void FocusProvider::_setNow(qint64 ms) {
    if (_disposed) return;
    _clockValue.setValue(ms);
}

void FocusProvider::attachTicker(const void *owner) {
    if (_tickerOwners.contains(owner)) return;
    _tickerOwners.insert(owner);
    _setNow(_systemNowMs());
    _updateTicker();
}

void FocusProvider::detachTicker(const void *owner) {
    if (!_tickerOwners.remove(owner)) return;
    _updateTicker();
}

void FocusProvider::setFocusScreenVisible(bool visible) {
    if (visible == _focusScreenVisible) return;
    _focusScreenVisible = visible;
    _updateWakelock();
}

void FocusProvider::_updateTicker() {
    const bool wanted = _loaded && _inFront && !_asleep && !_tickerOwners.isEmpty() && hasRunning() && !_disposed;
    if (!wanted) {
        _clock.cancel(_ticker);
        _ticker = 0;
        return;
    }
    if (_ticker != 0) return;
    const qint64 delay = 1000 - (_systemNowMs() % 1000);
    _ticker = _clock.callLater(delay, [this] { _onTick(); });
}

void FocusProvider::_onTick() {
    _ticker = 0;
    if (_disposed || !_loaded) return;
    _setNow(_systemNowMs());
    if (!_catchUp()) Q_EMIT changed();
    _updateTicker();
}

void FocusProvider::_armBoundary() {
    _clock.cancel(_boundary);
    _boundary = 0;
    if (_disposed || !_loaded) return;
    std::optional<qint64> earliest;
    for (const FocusTimer &t : _cache.timers) {
        if (t.state != FocusState::running || t.kind == FocusKind::stopwatch || !t.phaseStartedAtMs) continue;
        const auto end = FocusEngine::phaseEndMs(t);
        if (end && (!earliest || *end < *earliest)) earliest = end;
    }
    if (!earliest) return;
    const qint64 delay = std::max<qint64>(0, *earliest - _systemNowMs()) + kBoundarySlackMs;
    _boundary = _clock.callLater(delay, [this] {
        _boundary = 0;
        if (_disposed || !_loaded) return;
        _setNow(_systemNowMs());
        if (!_catchUp()) _armBoundary();
    });
}

bool FocusProvider::_catchUp() {
    if (_disposed || !_loaded) return false;
    const qint64 now = _systemNowMs();
    TimerMap changed;
    QList<FocusSession> sessions;
    for (const FocusTimer &t : _cache.timers) {
        if (t.state != FocusState::running) continue;
        const FocusResult r = FocusEngine::advance(t, now);
        if (!(r.timer == t)) changed.append({t.timerUgid, r.timer});
        sessions << r.sessions;
    }
    if (changed.isEmpty()) return false;
    _commit(changed, sessions, now, true);
    if (!_inFront || _asleep) _runner->trigger();
    return true;
}

void FocusProvider::_resumed() {
    if (_disposed || !_loaded) return;
    _setNow(_systemNowMs());
    if (!_catchUp()) _afterChange();
    _runner->trigger();
}

void FocusProvider::didChangeAppLifecycleState(AppLifecycleState state) {
    switch (state) {
        case AppLifecycleState::Hidden:
        case AppLifecycleState::Paused:
            if (_inFront) _inFront = false;
            if (_loaded) _refreshSideEffects();
            break;
        case AppLifecycleState::Resumed:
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
