/*
 * Passes the focus clock's ticks on as its own signal and gives no time once the provider is gone
 * or while the clock reads zero or less.
 */
#include "features/goal/focus_goal_source.h"

#include "features/focus/focus.provider.h"

namespace quillory {

FocusGoalSource::FocusGoalSource(FocusProvider &focus, QObject *parent) : QObject(parent), _focus(&focus) {
    connect(&focus.clock(), &FocusClock::valueChanged, this, &FocusGoalSource::clockChanged);
}

std::optional<qint64> FocusGoalSource::clock() const {
    if (!_focus || _focus->clock().value() <= 0) return std::nullopt;
    return _focus->clock().value();
}

}  // namespace quillory
