#pragma once

#include <QString>
#include <optional>

#include "features/focus/focus_timer.model.h"

namespace quillory {

// One finished, stopped or skipped phase of a timer.
struct FocusSession {
    QString sessionUgid;
    QString timerUgid;
    FocusKind kind = FocusKind::pomodoro;
    FocusPhase phase = FocusPhase::focus;
    qint64 startedAtMs = 0;
    qint64 endedAtMs = 0;
    qint64 elapsedSeconds = 0;  // pauses excluded
    qint64 plannedSeconds = 0;
    bool completed = false;  // ran to its planned end (a stopped stopwatch too)
    QString localDate;       // local calendar day of the start
    std::optional<QString> labelUgid;
    std::optional<QString> todoUgid;
    std::optional<QString> todoTitle;  // as the server reports it; never written

    static FocusSession fromJson(const Json &map);
    Json toJson() const;

    FocusSession withLabel(const std::optional<QString> &labelUgid) const;
    FocusSession withTodo(const std::optional<QString> &todoUgid) const;

    QString toString() const;
    bool operator==(const FocusSession &) const = default;

private:
    FocusSession _copy(const std::optional<QString> &label, const std::optional<QString> &todo) const;
};

size_t qHash(const FocusSession &session, size_t seed = 0) noexcept;

// YYYY-MM-DD of the local day an epoch-ms instant falls on.
QString localDateOfMs(qint64 epochMs);

// The name-based id of a completed phase: every device that completes the
// same phase computes the same one, so the queue can drop repeats.
QString stableSessionUgid(const QString &timerUgid, FocusPhase phase, qint64 round, qint64 phaseStartedAtMs);

}  // namespace quillory
