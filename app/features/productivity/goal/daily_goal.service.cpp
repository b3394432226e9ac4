#include "features/productivity/goal/daily_goal.service.h"

#include "app_context.h"

namespace quillory {

DailyGoalService::DailyGoalService(AppContext &context, QObject *parent) : QObject(parent), _context(context) {}

}  // namespace quillory
