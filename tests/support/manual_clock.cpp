#include "manual_clock.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

namespace quillory::test {

namespace {
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}
}  // namespace

Clock::TimerId ManualClock::callLater(qint64 delayMs, std::function<void()> fn) {
    const TimerId id = ++_next;
    const qint64 delay = std::max<qint64>(0, delayMs);
    _timers.emplace(id, Entry{_elapsed + delay, std::move(fn)});
    if (_onArm) _onArm(delay);
    if (_autoAdvance) {
        QTimer::singleShot(0, this, [this, id] {
            const auto it = _timers.find(id);
            if (it == _timers.end()) return;
            _elapsed = std::max(_elapsed, it->second.due);
            fire(it);
        });
    }
    return id;
}

void ManualClock::cancel(TimerId id) {
    _timers.erase(id);
}

qint64 ManualClock::nextDue() const {
    qint64 best = -1;
    for (const auto &[id, e] : _timers)
        if (best < 0 || e.due < best) best = e.due;
    return best < 0 ? -1 : best + _wallOffset;
}

void ManualClock::fire(std::map<TimerId, Entry>::iterator it) {
    auto fn = std::move(it->second.fn);
    _timers.erase(it);
    fn();
}

void ManualClock::advance(qint64 ms) {
    const qint64 end = _elapsed + ms;
    QCoreApplication::processEvents();
    while (true) {
        auto due = _timers.end();
        for (auto it = _timers.begin(); it != _timers.end(); ++it)
            if (it->second.due <= end && (due == _timers.end() || it->second.due < due->second.due)) due = it;
        if (due == _timers.end()) break;
        _elapsed = std::max(_elapsed, due->second.due);
        fire(due);
        settle();
    }
    _elapsed = end;
    settle();
}

void ManualClock::runPending(qint64 maxMs) {
    const qint64 end = _elapsed + maxMs;
    settle();
    while (!_timers.empty()) {
        auto due = std::min_element(_timers.begin(), _timers.end(),
                                    [](const auto &a, const auto &b) { return a.second.due < b.second.due; });
        if (due->second.due > end) break;
        _elapsed = std::max(_elapsed, due->second.due);
        fire(due);
        settle();
    }
}

}  // namespace quillory::test
