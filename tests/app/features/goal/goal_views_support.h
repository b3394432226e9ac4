// A stored goal day for the goal views' tests: the service reads it at load.
#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "app_context.h"
#include "features/decks/test_sync.service.h"
#include "features/goal/daily_goal.service.h"
#include "services/preferences.h"
#include "support/app_test.h"

namespace quillory::test {

// Describes a goal day, writes it to the preferences as JSON, and can hand back a service that has
// loaded it. The defaults give an unreached day with both goals on and no progress. Storing has to
// come before load(), since that is when the service reads the day.
struct StoredGoalDay {
    const char *goals = R"({"focus":{"on":true,"target":60},"cards":{"on":true,"target":50}})";
    int focusMinutes = 0;
    int cardsDone = 0;
    bool reached = false;
    const char *streak = R"({"current":0,"best":0,"broken":false,"had_goal":false})";
    const char *source = "user";
    int parts = 3;
    std::optional<int> todayPart;
    QList<DailyGoalDay> history;
};

inline void storeGoalDay(Preferences &prefs, const QString &date, const StoredGoalDay &d) {
    Json day = Json::object();
    day["date"] = date.toStdString();
    day["reached"] = d.reached;
    day["parts"] = d.parts;
    // An unset part or an empty history leaves its key out altogether, rather than writing null or
    // an empty list.
    if (d.todayPart) day["today_part"] = *d.todayPart;
    if (!d.history.isEmpty()) {
        Json days = Json::array();
        for (const DailyGoalDay &h : d.history)
            days.push_back({{"date", h.date.toStdString()}, {"reached", h.reached}});
        day["history"] = days;
    }
    day["goals"] = Json::parse(d.goals);
    // The values go in after the goals are parsed, as that assignment would replace them. The text
    // must therefore hold both a focus and a cards object.
    day["goals"]["focus"]["value"] = d.focusMinutes;
    day["goals"]["cards"]["value"] = d.cardsDone;
    day["streak"] = Json::parse(d.streak);
    Json copy = Json::object();
    copy["today"] = day;
    // Parsed afresh, so this copy holds the settings without the day's values.
    copy["goals"] = Json::parse(d.goals);
    copy["known"] = true;
    copy["source"] = d.source;
    prefs.setString(QLatin1String(DailyGoalService::kTodayKey), QString::fromStdString(copy.dump()));
}

// A service of its own (as after a start) that has loaded `day`; kept in
// `services` so that it lives as long as the views shown with it.
inline DailyGoalService *storedGoalService(AppContext &context, const StoredGoalDay &day,
                                           std::vector<std::unique_ptr<DailyGoalService>> &services) {
    DailyGoalService probe(
        DailyGoalService::Pieces{context.clock(), context.preferences(), context.api(), context.sessionCleanup()},
        context.testSync());
    storeGoalDay(context.preferences(), probe.todayDate(), day);
    services.push_back(std::make_unique<DailyGoalService>(
        DailyGoalService::Pieces{context.clock(), context.preferences(), context.api(), context.sessionCleanup()},
        context.testSync()));
    await(services.back()->load());
    // The caller does not own the result. It stays valid when the vector grows, but not once its
    // entry is removed.
    return services.back().get();
}

}  // namespace quillory::test
