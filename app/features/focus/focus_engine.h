#pragma once

#include <QList>
#include <optional>
#include <utility>

#include "features/focus/focus_session.model.h"
#include "features/focus/focus_timer.model.h"

namespace quillory {

// The outcome of one engine step: the new timer and the sessions the step
// finished, in the order they ended.
struct FocusResult {
    FocusTimer timer;
    QList<FocusSession> sessions;
};

// One planned phase end of a running timer.
struct FocusBoundary {
    qint64 endsAtMs = 0;
    FocusPhase phase = FocusPhase::focus;
    qint64 round = 1;
    // What follows; both empty for a countdown, whose run simply ends.
    std::optional<FocusPhase> nextPhase;
    std::optional<qint64> nextRound;
    bool starts = false;  // the following phase starts by itself

    QString toString() const;
    bool operator==(const FocusBoundary &) const = default;
};

// The focus timer's state machine. It holds nothing: every step is a function
// of a timer and the time given (epoch ms), so a step repeated at the same
// time gives the same result, and a phase end is found however late it is
// asked for. It reads no clock and arms no timer.
class FocusEngine {
public:
    using PhaseRound = std::pair<FocusPhase, qint64>;

    // Views.
    static qint64 elapsedMs(const FocusTimer &timer, qint64 nowMs);
    static qint64 plannedMs(const FocusTimer &timer);
    static qint64 remainingMs(const FocusTimer &timer, qint64 nowMs);
    static qint64 displayMs(const FocusTimer &timer, qint64 nowMs);
    static double progress(const FocusTimer &timer, qint64 nowMs);
    static bool countsForStreak(const FocusSession &session);
    static PhaseRound nextPhase(const FocusTimer &timer);
    // When the running phase ends (pauses included), if it has a planned end.
    static std::optional<qint64> phaseEndMs(const FocusTimer &timer);
    static std::optional<bool> autoStartFor(const FocusTimer &timer, FocusPhase following);
    static QList<FocusBoundary> upcoming(const FocusTimer &timer, qint64 nowMs, int maximum);

    // Steps; each stamps a changed timer with `nowMs`.
    static FocusResult start(const FocusTimer &timer, qint64 nowMs);
    static FocusResult pause(const FocusTimer &timer, qint64 nowMs);
    static FocusResult resume(const FocusTimer &timer, qint64 nowMs);
    static FocusResult toggle(const FocusTimer &timer, qint64 nowMs);
    static FocusResult stop(const FocusTimer &timer, qint64 nowMs);
    static FocusResult skip(const FocusTimer &timer, qint64 nowMs);
    static FocusResult reset(const FocusTimer &timer, qint64 nowMs);
    static FocusResult advance(const FocusTimer &timer, qint64 nowMs);

    // Phase ends one `advance` ends at most; the rest of a long absence is
    // not counted (the timer stops instead).
    static constexpr int kMaxEndsPerAdvance = 100;
    // A phase cut short before this leaves no session.
    static constexpr qint64 kMinManualMs = 10'000;

private:
    static qint64 _phaseSeconds(const FocusTimer &timer, FocusPhase phase);
    static FocusTimer _runAt(const FocusTimer &timer, FocusPhase phase, qint64 round, qint64 startMs, qint64 stamp);
    static FocusTimer _idleAt(const FocusTimer &timer, FocusPhase phase, qint64 round, qint64 stamp);
    static FocusSession _completedSession(const FocusTimer &timer, qint64 endMs);
    static std::optional<FocusSession> _manualSession(const FocusTimer &timer, qint64 nowMs, bool completed);
    static QString _id();
    static bool _sameIgnoringStamp(const FocusTimer &a, const FocusTimer &b);
};

}  // namespace quillory
