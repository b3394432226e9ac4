#include "manual_clock.h"

#include <QCoreApplication>

namespace quillory::test {

Clock::TimerId ManualClock::callLater(qint64 delayMs, std::function<void()> fn) {
    const TimerId id = ++_next;
    _timers.emplace(id, Entry{_now + std::max<qint64>(0, delayMs), std::move(fn)});
    return id;
}

void ManualClock::cancel(TimerId id) {
    _timers.erase(id);
}

qint64 ManualClock::nextDue() const {
    qint64 best = -1;
    for (const auto &[id, e] : _timers)
        if (best < 0 || e.due < best) best = e.due;
    return best;
}

void ManualClock::advance(qint64 ms) {
    const qint64 end = _now + ms;
    QCoreApplication::processEvents();
    while (true) {
        auto due = _timers.end();
        for (auto it = _timers.begin(); it != _timers.end(); ++it)
            if (it->second.due <= end && (due == _timers.end() || it->second.due < due->second.due)) due = it;
        if (due == _timers.end()) break;
        _now = std::max(_now, due->second.due);
        auto fn = std::move(due->second.fn);
        _timers.erase(due);
        fn();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    _now = end;
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace quillory::test
