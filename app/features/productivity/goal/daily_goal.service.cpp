#include "features/productivity/goal/daily_goal.service.h"

#include <QDateTime>

#include "app_context.h"
#include "utils/clock.h"

namespace quillory {

DailyGoalService::DailyGoalService(AppContext &context, QObject *parent) : QObject(parent), _context(context) {}

void DailyGoalService::answerCountsChanged(int pending, int recorded) {
    _lastAnswerDay = QDateTime::fromMSecsSinceEpoch(_context.clock().nowMs()).date();
    const bool answered = recorded > _recorded || pending < _pending;
    _pending = pending;
    _recorded = recorded;
    Q_EMIT changed();
    if (answered) Q_EMIT progressRefreshRequested();
}

}  // namespace quillory
