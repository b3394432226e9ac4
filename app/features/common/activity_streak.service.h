#pragma once

#include <QCoro/QCoroTask>

namespace quillory {

class Clock;
class Preferences;

// The days on which the app was used, kept as a JSON object of
// "yyyy-MM-dd" → true in the preference "user_activity_streak".
class ActivityStreakService {
public:
    static constexpr const char *kKey = "user_activity_streak";
    // Adds the clock's local date unless it is there already. Throws when
    // the preference file cannot be written.
    static QCoro::Task<void> markTodayAsActive(Preferences &prefs, const Clock &clock);
};

}  // namespace quillory
