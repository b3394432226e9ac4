#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "services/api.service.h"

namespace quillory {

// Each value's name is its wire text.
enum class DailyGoalKind { minutes, cards };
enum class DailyGoalScope { all, timer };
enum class DailyGoalSource { user, derived, defaults };

QString dailyGoalKindName(DailyGoalKind kind);
QString dailyGoalScopeName(DailyGoalScope scope);
QString dailyGoalSourceName(DailyGoalSource source);

// The lenient readers every goal record uses.
namespace goal_json {
// A number rounded half away from zero and held inside int (NaN is 0); any
// other value read from its text; 0 when that fails.
int toInt(const Json *value);
// True exactly for true and the number 1.
bool toFlag(const Json *value);
// A goal's "on": false exactly for false and the number 0.
bool toOn(const Json *value);
// The text form of a value ("" for null or absent).
QString toText(const Json *value);
// The entry `key` of an object, or null when absent or not an object.
const Json *entry(const Json &object, const char *key);
}  // namespace goal_json

struct DailyGoal {
    DailyGoalKind kind = DailyGoalKind::minutes;
    int target = 60;
    bool on = true;
    DailyGoalScope scope = DailyGoalScope::all;
    std::optional<QString> timerUgid;

    static int defaultTarget(DailyGoalKind kind) { return kind == DailyGoalKind::minutes ? 60 : 50; }
    static DailyGoal defaults(DailyGoalKind kind) {
        DailyGoal goal;
        goal.kind = kind;
        goal.target = defaultTarget(kind);
        return goal;
    }
    static DailyGoal fromJson(DailyGoalKind kind, const Json *value);

    // The timer of a minutes goal scoped to one timer.
    std::optional<QString> timer() const;
    DailyGoal copyWith() const;  // the same goal, on
    Json toJson() const;
    Json toRequest() const;
    QString toString() const;
    bool operator==(const DailyGoal &) const = default;
};

struct DailyGoals {
    DailyGoal focus = DailyGoal::defaults(DailyGoalKind::minutes);
    DailyGoal cards = DailyGoal::defaults(DailyGoalKind::cards);

    static DailyGoals defaults() { return {}; }
    // From the pair under "goals", else the older single goal under "goal".
    static DailyGoals fromJson(const Json *goals, const Json *goal);
    Json toJson() const;
    Json toRequest() const;
    QString toString() const;
    bool operator==(const DailyGoals &) const = default;
};

struct DailyGoalStreak {
    int current = 0;
    int best = 0;
    bool broken = false;
    bool hadGoal = false;

    static DailyGoalStreak fromJson(const Json *value);
    Json toJson() const;
    bool operator==(const DailyGoalStreak &) const = default;
};

struct DailyGoalDay {
    QString date;
    bool reached = false;
    bool operator==(const DailyGoalDay &) const = default;
};

struct DailyGoalToday {
    QString date;
    DailyGoals goals;
    int focusMinutes = 0;
    int cardsDone = 0;
    bool reached = false;
    std::optional<QString> reachedAt;  // neither compared nor hashed
    int parts = 0;
    std::optional<int> todayPart;
    DailyGoalStreak streak;
    QList<DailyGoalDay> history;

    // Throws std::runtime_error when "history" is neither a list nor null.
    static DailyGoalToday fromJson(const Json &map);
    Json toJson() const;
    // The record moved on to the later local day `day`: missed days filled
    // in, the streak cut when yesterday was not reached, today's counts 0.
    // None when the record's own date is no calendar day.
    std::optional<DailyGoalToday> carriedTo(const QString &day) const;
    bool operator==(const DailyGoalToday &other) const;
};

size_t qHash(const DailyGoal &goal, size_t seed = 0);
size_t qHash(const DailyGoals &goals, size_t seed = 0);
size_t qHash(const DailyGoalStreak &streak, size_t seed = 0);
size_t qHash(const DailyGoalDay &day, size_t seed = 0);
size_t qHash(const DailyGoalToday &today, size_t seed = 0);

}  // namespace quillory
