#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

#include "features/goal/daily_goal.model.h"

namespace quillory {

class ApiClient;

// The server's refusal of a goal change.
class DailyGoalRejected : public std::runtime_error {
public:
    DailyGoalRejected(QString code, std::optional<int> limit, std::optional<DailyGoalKind> goal);
    QString code;  // "both_off", "min_target", "max_target", "bad_timer" or the server's own text
    std::optional<int> limit;
    std::optional<DailyGoalKind> goal;
    QString toString() const;
};

struct DailyGoalFetch {
    DailyGoals goals;
    DailyGoalSource source = DailyGoalSource::defaults;
};

// The goal's calls to the service; every one silent, so the caller decides
// what the user sees.
class DailyGoalApi {
public:
    explicit DailyGoalApi(ApiClient &api) : _api(api) {}

    QCoro::Task<DailyGoalFetch> fetchGoal() const;
    // The record of one local day; `offsetMinutes` is the device's offset
    // from UTC. Fails with "no data" when the reply holds no day.
    QCoro::Task<Json> today(QString day, int offsetMinutes) const;
    // The goals as the server stored them; DailyGoalRejected for a 400.
    QCoro::Task<DailyGoals> putGoals(DailyGoals goals) const;

    // The reply's "data" when that is an object, else the reply.
    static Json contentOf(const Json &reply);

private:
    ApiClient &_api;
};

}  // namespace quillory
