/*
 * Holds the app context by reference, so the context must outlive the object.
 */
#include "features/productivity/goal/focus_goal_source.h"

#include "app_context.h"

namespace quillory {

FocusGoalSource::FocusGoalSource(AppContext &context, QObject *parent) : QObject(parent), _context(context) {}

}  // namespace quillory
