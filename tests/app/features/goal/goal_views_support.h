// A stored goal day for the goal views' tests: the service reads it at load.
#pragma once

#include <QString>

#include "features/productivity/goal/daily_goal.service.h"
#include "services/preferences.h"

namespace quillory::test {

struct StoredGoalDay {
    const char *goals = R"({"focus":{"on":true,"target":60},"cards":{"on":true,"target":50}})";
    int focusMinutes = 0;
    int cardsDone = 0;
    bool reached = false;
    const char *streak = R"({"current":0,"best":0,"broken":false,"had_goal":false})";
    const char *source = "user";
};

inline void storeGoalDay(const QString &date, const StoredGoalDay &d) {
    Json day = Json::object();
    day["date"] = date.toStdString();
    day["reached"] = d.reached;
    day["parts"] = 3;
    day["goals"] = Json::parse(d.goals);
    day["goals"]["focus"]["value"] = d.focusMinutes;
    day["goals"]["cards"]["value"] = d.cardsDone;
    day["streak"] = Json::parse(d.streak);
    Json copy = Json::object();
    copy["today"] = day;
    copy["goals"] = Json::parse(d.goals);
    copy["known"] = true;
    copy["source"] = d.source;
    Preferences::instance().setString(QLatin1String(DailyGoalService::kTodayKey), QString::fromStdString(copy.dump()));
}

}  // namespace quillory::test
