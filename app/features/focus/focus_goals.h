#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "features/focus/focus_session.model.h"

namespace quillory {

// The daily focus goal as the goal service hands it to the controller.
struct FocusUserGoal {
    qint64 targetSeconds = 3600;
    bool explicit_ = false;            // from the user's own settings, not the defaults
    std::optional<QString> timerUgid;  // null: every timer counts
    int bonusStars = 0;
    std::optional<QString> localDate;  // of the server's day record
    qint64 baseSeconds = 0;            // what the server counted that day
    int revision = 0;

    bool counts(const QString &timer) const { return !timerUgid || *timerUgid == timer; }
    bool operator==(const FocusUserGoal &) const = default;
};

struct FocusGoalProgress {
    std::optional<QString> timerUgid;
    QString localDate;
    qint64 goalSeconds = 0;
    qint64 doneSeconds = 0;     // settled plus the running phase
    qint64 settledSeconds = 0;  // without the running phase
    bool operator==(const FocusGoalProgress &) const = default;
};

struct FocusGoalReached {
    QString localDate;
    qint64 goalSeconds = 0;
    QString timerUgid;
    int bonusStars = 0;
    bool operator==(const FocusGoalReached &) const = default;
};

size_t qHash(const FocusUserGoal &goal, size_t seed = 0) noexcept;
size_t qHash(const FocusGoalProgress &progress, size_t seed = 0) noexcept;
size_t qHash(const FocusGoalReached &event, size_t seed = 0) noexcept;

bool focusSessionEarnsStars(const FocusSession &session);
int focusSessionStars(const FocusSession &session);

// Days from 1970-01-01 to the calendar date of `time` in its own zone.
qint64 focusDayNumber(const QDateTime &time);
// A line of a table of `count`, the same all day for a seed and salt, moving
// on by a step coprime with `count` each day.
int focusRoundLineIndex(const QString &seed, const QDateTime &time, qint64 salt, int count);

}  // namespace quillory
