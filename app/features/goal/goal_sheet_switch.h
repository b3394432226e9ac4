#pragma once

#include "utils/value_notifier.h"

namespace quillory {

class Preferences;

// Whether the island opens when the daily goal is reached. Every write
// raises `revision`, failed or not, so a page shows what the store holds.
class GoalSheetSwitch {
public:
    static constexpr const char *kKey = "goal_island_sheet_on";

    explicit GoalSheetSwitch(Preferences &prefs) : _prefs(prefs) {}

    // On when the key is missing.
    bool isOn() const;
    void set(bool on);
    IntNotifier &revision() { return _revision; }

private:
    Preferences &_prefs;
    IntNotifier _revision;
};

}  // namespace quillory
