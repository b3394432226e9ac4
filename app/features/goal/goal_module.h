#pragma once

#include <functional>
#include <memory>

namespace quillory {

class Core;
class DailyGoalService;
class FocusGoalSource;
class FocusModule;
class GoalReachedPresenter;
class GoalRouteWatch;
class GoalSheetSwitch;
class IslandDataSource;
class IslandImageStore;
class AnswerCountSource;

// The daily goal: its service and celebration, the island and its switch.
// It hears the focus timers; the test answers it counts are handed down by
// the decks, which stand above it.
class GoalModule {
public:
    GoalModule(Core &core, FocusModule &focus);
    ~GoalModule();
    GoalModule(const GoalModule &) = delete;
    GoalModule &operator=(const GoalModule &) = delete;

    Core &core() { return _core; }
    // A module answers for the core and the modules it stands on.
    operator Core &() { return _core; }
    operator FocusModule &() { return focus(); }
    FocusModule &focus() { return _focus; }

    // Whether the island opens when the daily goal is reached.
    GoalSheetSwitch &goalSheetSwitch();
    FocusGoalSource &focusGoalSource();
    DailyGoalService &dailyGoalService();
    // Made and replaced with the goal service.
    GoalReachedPresenter *goalReachedPresenter() { return _goalReachedPresenter.get(); }
    // The island's description and its art, shared by every island view.
    IslandDataSource &islandData();
    IslandImageStore &islandImages();
    // The root navigator's top route, for the goal-reached sheet.
    GoalRouteWatch &goalRouteWatch();

    // The queue whose answer counts the goal counts, from the module that
    // owns it.
    void setTestAnswers(std::function<AnswerCountSource &()> answers) { _testAnswers = std::move(answers); }
    AnswerCountSource &testAnswers() { return _testAnswers(); }

private:
    Core &_core;
    FocusModule &_focus;
    std::function<AnswerCountSource &()> _testAnswers;
    std::unique_ptr<GoalSheetSwitch> _goalSheetSwitch;
    std::unique_ptr<IslandDataSource> _islandData;
    std::unique_ptr<IslandImageStore> _islandImages;
    std::unique_ptr<GoalRouteWatch> _goalRouteWatch;
    std::unique_ptr<GoalReachedPresenter> _goalReachedPresenter;
    DailyGoalService *_dailyGoalService = nullptr;
    FocusGoalSource *_focusGoalSource = nullptr;
};

}  // namespace quillory
