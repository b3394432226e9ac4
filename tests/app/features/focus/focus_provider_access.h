#pragma once

#include <QCoro/QCoroTask>

#include "features/focus/focus_provider_parts.h"

namespace quillory {

// What the focus tests read and set behind the controller's face.
struct FocusProviderTestAccess {
    static bool tickerArmed(const FocusProvider &p) { return p._parts->ticking.tickerArmed(); }
    static int tickerOwnerCount(const FocusProvider &p) { return p._parts->ticking.ownerCount(); }
    static bool boundaryArmed(const FocusProvider &p) { return p._parts->ticking.boundaryArmed(); }
    static void setServerClock(FocusProvider &p, qint64 offsetMs, qint64 serverTimeMs) {
        p._parts->ticking.setServerClock(offsetMs, serverTimeMs);
    }
    static qint64 serverOffsetMs(const FocusProvider &p) { return p._parts->ticking.serverOffsetMs(); }
    static qint64 serverTimeSeenMs(const FocusProvider &p) { return p._parts->ticking.serverTimeSeenMs(); }
    // A sync pass is under way.
    static bool syncRunning(const FocusProvider &p) { return p._parts->sync.passRunning(); }
    // A pass waits out its debounce.
    static bool syncDebounceArmed(const FocusProvider &p) { return p._parts->sync.passDue(); }
    static void resetSync(FocusProvider &p) { p._parts->sync.reset(); }
    static FocusProvider::SideEffects &sideEffects(FocusProvider &p) { return p._parts->sideEffects; }
    static bool todoTotalsPending(const FocusProvider &p) { return p._parts->todoTime.pending(); }
    static bool wakelockWanted(const FocusProvider &p) { return p._parts->display.wakelockWanted(); }
    // Waits until the alert jobs asked so far have run.
    static QCoro::Task<void> flushAlerts(FocusProvider &p) { return p._parts->alerts.flush(); }
};

}  // namespace quillory
