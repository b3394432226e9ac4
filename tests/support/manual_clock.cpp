#include "manual_clock.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

#include "support/animation_frames.h"

namespace quillory::test {

namespace {
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}
// Brings the animation frames to `elapsed` when `clock` drives them.
void syncFrames(const ManualClock *clock, qint64 elapsed) {
    AnimationFrames &frames = AnimationFrames::instance();
    if (frames.follower() == clock) frames.followTo(elapsed);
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
            syncFrames(this, _elapsed);
            _elapsed = std::max(_elapsed, it->second.due);
            syncFrames(this, _elapsed);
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
    syncFrames(this, _elapsed);
    // Fires, in order, every timer due by `until`, then stands there.
    auto fireUntil = [this](qint64 until) {
        while (true) {
            auto due = _timers.end();
            for (auto it = _timers.begin(); it != _timers.end(); ++it)
                if (it->second.due <= until && (due == _timers.end() || it->second.due < due->second.due)) due = it;
            if (due == _timers.end()) break;
            _elapsed = std::max(_elapsed, due->second.due);
            syncFrames(this, _elapsed);
            fire(due);
            settle();
        }
        _elapsed = until;
        syncFrames(this, _elapsed);
    };
    const AnimationFrames &frames = AnimationFrames::instance();
    // Animations just started get Qt's timer going (two posted calls) before
    // the clock moves, or their first span would be skipped.
    if (frames.follower() == this)
        settle();
    else
        QCoreApplication::processEvents();
    // While something animates, a frame every 16 ms (a long span starts in
    // longer frames, so hours pass in a few hundred); while nothing does,
    // straight on to the next timer.
    while (frames.follower() == this && _elapsed < end) {
        qint64 to = end;
        if (frames.isRunning()) {
            to = _elapsed + std::max(AnimationFrames::kFrameMs, (end - _elapsed) / 64);
        } else {
            for (const auto &[id, e] : _timers)
                if (e.due < to) to = std::max(e.due, _elapsed + 1);
        }
        fireUntil(std::min(to, end));
        settle();
    }
    fireUntil(end);  // all of it when nothing is driven; else what fell due at the very end
    settle();
}

void ManualClock::runPending(qint64 maxMs) {
    const qint64 end = _elapsed + maxMs;
    syncFrames(this, _elapsed);
    settle();
    while (!_timers.empty()) {
        auto due = std::min_element(_timers.begin(), _timers.end(),
                                    [](const auto &a, const auto &b) { return a.second.due < b.second.due; });
        if (due->second.due > end) break;
        _elapsed = std::max(_elapsed, due->second.due);
        syncFrames(this, _elapsed);
        fire(due);
        settle();
    }
}

}  // namespace quillory::test
