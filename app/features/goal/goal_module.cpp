/*
 * Builds the goal feature's objects on first use and hands out the same ones afterwards. Making
 * the service also binds it to the focus provider and builds the presenter that watches it, so one
 * call sets up all of these. The smaller helpers sit in unique pointers, while the service and the
 * focus source are children of the core that this module deletes itself.
 */
#include "features/goal/goal_module.h"

#include "core/core.h"
#include "features/focus/focus_module.h"
#include "features/focus/ui/focus_screen.h"
#include "features/goal/daily_goal.service.h"
#include "features/goal/focus_goal_source.h"
#include "features/goal/goal_sheet_switch.h"
#include "features/goal/island/island_data.h"
#include "features/goal/island/island_images.h"
#include "features/goal/ui/goal_reached_sheet.h"
#include "features/goal/ui/goal_screen_hooks.h"

namespace quillory {

GoalModule::GoalModule(Core &core, FocusModule &focus) : _core(core), _focus(focus) {
    focus.whenScreenHooksMade([this](FocusScreenHooks &hooks) { addGoalScreenHooks(hooks, *this); });
}

// The celebration before the service it watches, the service before the
// source it reads.
GoalModule::~GoalModule() {
    _goalReachedPresenter.reset();
    // Deleting a QObject takes it out of its parent's child list, so the core does not delete
    // these two again.
    delete _dailyGoalService;
    delete _focusGoalSource;
}

GoalSheetSwitch &GoalModule::goalSheetSwitch() {
    if (!_goalSheetSwitch) _goalSheetSwitch = std::make_unique<GoalSheetSwitch>(_core.preferences());
    return *_goalSheetSwitch;
}

FocusGoalSource &GoalModule::focusGoalSource() {
    if (!_focusGoalSource) _focusGoalSource = new FocusGoalSource(_focus.focusProvider(), &_core);
    return *_focusGoalSource;
}

DailyGoalService &GoalModule::dailyGoalService() {
    if (!_dailyGoalService) {
        // testAnswers() calls the stored function, so setTestAnswers must have run by now; an
        // empty std::function throws when called.
        _dailyGoalService = new DailyGoalService(
            {_core.clock(), _core.preferences(), _core.api(), _core.sessionCleanup()}, testAnswers(), &_core);
        // Bound to the focus object both ways.
        _dailyGoalService->watchFocus(_focus.focusProvider());
        // The celebration follows the service it watches.
        _goalReachedPresenter.reset();
        // The service pointer is already set, so a call to dailyGoalService() made during this
        // construction returns it instead of building a second one.
        _goalReachedPresenter = std::make_unique<GoalReachedPresenter>(GoalReachedPresenter::Seams::of(*this),
                                                                       _focus.focusProvider(), *_dailyGoalService);
    }
    return *_dailyGoalService;
}

IslandDataSource &GoalModule::islandData() {
    if (!_islandData) _islandData = std::make_unique<IslandDataSource>();
    return *_islandData;
}

IslandImageStore &GoalModule::islandImages() {
    if (!_islandImages) _islandImages = std::make_unique<IslandImageStore>(_core.clock());
    return *_islandImages;
}

GoalRouteWatch &GoalModule::goalRouteWatch() {
    if (!_goalRouteWatch) _goalRouteWatch = std::make_unique<GoalRouteWatch>();
    return *_goalRouteWatch;
}

}  // namespace quillory
