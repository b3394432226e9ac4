#include "features/productivity/planner/planner.provider.h"

#include "app_context.h"

namespace quillory {

PlannerProvider::PlannerProvider(AppContext &context, QObject *parent) : QObject(parent), _context(context) {}

}  // namespace quillory
