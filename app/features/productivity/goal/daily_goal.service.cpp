/*
 * Supplies the default focus goal and turns outside counters into two signals, `changed` and
 * `refreshWanted`. It keeps the last counters seen from the focus provider and the answer queue,
 * and compares new ones with them to decide what to emit. Focus changes have no effect until
 * `watchFocus` has run.
 */
#include "features/productivity/goal/daily_goal.service.h"

#include <QDateTime>

#include "app_context.h"
#include "features/productivity/focus/focus.provider.h"
#include "utils/clock.h"

namespace quillory {

DailyGoalService::DailyGoalService(AppContext &context, QObject *parent) : QObject(parent), _context(context) {}

std::optional<FocusUserGoal> DailyGoalService::focusGoal() const {
    FocusUserGoal goal;
    goal.targetSeconds = qint64(kDefaultFocusMinutes) * 60;
    goal.explicit_ = false;
    goal.bonusStars = 0;  // derived by the service
    goal.revision = _revision;
    return goal;
}

void DailyGoalService::watchFocus() {
    // A second connection would run `focusChanged` twice for each change.
    if (_watching) return;
    _watching = true;
    FocusProvider &focus = _context.focusProvider();
    // The present counters become the baseline, so earlier changes are not reported as new.
    _seenRefreshEpoch = focus.goalRefreshEpoch();
    _seenGoalRevision = focus.goalRevision();
    connect(&focus, &FocusProvider::changed, this, &DailyGoalService::focusChanged);
    focus.bindUserGoal(this);
}

void DailyGoalService::focusChanged() {
    FocusProvider &focus = _context.focusProvider();
    if (focus.goalRefreshEpoch() != _seenRefreshEpoch) {
        // Stored before the signal, so a listener that leads back here does not find the same
        // difference again.
        _seenRefreshEpoch = focus.goalRefreshEpoch();
        Q_EMIT refreshWanted();
    }
    if (focus.goalRevision() != _seenGoalRevision) {
        _seenGoalRevision = focus.goalRevision();
        Q_EMIT changed();
    }
}

bool DailyGoalService::cardGoalReachedToday() const {
    // An invalid date means that no day was noted as reached.
    return _cardGoalReachedOn.isValid() &&
           _cardGoalReachedOn == QDateTime::fromMSecsSinceEpoch(_context.clock().nowMs()).date();
}

void DailyGoalService::answerCountsChanged(int pending, int recorded) {
    _lastAnswerDay = QDateTime::fromMSecsSinceEpoch(_context.clock().nowMs()).date();
    // Must be worked out before the old counts are overwritten. A queue going from 3 to 2 counts
    // as answered.
    const bool answered = recorded > _recorded || pending < _pending;
    _pending = pending;
    _recorded = recorded;
    if (!_cardGoalEnabled) return;
    Q_EMIT changed();
    if (answered && !cardGoalReachedToday()) Q_EMIT refreshWanted();
}

}  // namespace quillory
