#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "features/focus/focus_json.h"
#include "features/focus/focus_label.model.h"
#include "features/focus/focus_session.model.h"
#include "features/focus/focus_tasks.h"
#include "features/focus/focus_timer.model.h"

namespace quillory {

struct FocusStatsDay {
    QString date;
    qint64 focusSeconds = 0;
    qint64 sessions = 0;
    qint64 completed = 0;
    bool operator==(const FocusStatsDay &) const = default;
};

struct FocusStatsTimer {
    QString timerUgid;
    std::optional<QString> name, emoji, color;
    qint64 focusSeconds = 0;
    qint64 sessions = 0;
    bool isRemoved = false;
    bool operator==(const FocusStatsTimer &) const = default;
};

struct FocusStatsLabel {
    std::optional<QString> labelUgid;  // none: the unlabelled time
    std::optional<QString> name, color, emoji;
    qint64 focusSeconds = 0;
    qint64 sessions = 0;
    bool operator==(const FocusStatsLabel &) const = default;
};

struct FocusStatsTodo {
    QString todoUgid;
    std::optional<QString> title;
    std::optional<QString> labelUgid;
    bool isCompleted = false;
    qint64 focusSeconds = 0;
    qint64 sessions = 0;
    bool operator==(const FocusStatsTodo &) const = default;
};

// The focus figures of a range of days.
struct FocusStats {
    QString from, to;
    qint64 focusSeconds = 0;
    qint64 focusSessions = 0;
    qint64 completedPomodoros = 0;
    QList<FocusStatsDay> days;
    QList<FocusStatsTimer> byTimer;
    QList<FocusStatsLabel> byLabel;
    QList<FocusStatsTodo> byTodo;

    // Throws FocusFormatError when a row list is not a list.
    static FocusStats fromJson(const Json &value);
    Json toJson() const;
    std::optional<FocusStatsDay> day(const QString &localDate) const;
    // With the sessions the server has not counted yet.
    FocusStats withPending(const QList<FocusSession> &sessions, const QHash<QString, FocusLabel> &labels,
                           const std::function<std::optional<FocusTask>(const QString &)> &task,
                           const QHash<QString, FocusTimer> &timers) const;
    bool operator==(const FocusStats &) const = default;
};

// The longest range the service's statistics serve whole.
inline constexpr int kMaxFocusStatsDays = 800;

// Zero rows for every day of the range (at most kMaxFocusStatsDays); none
// when a day is unreadable or the range runs backwards.
FocusStats emptyFocusStats(const QString &from, const QString &to);

// The filters and options of `FocusProvider::loadStats`.
struct FocusStatsQuery {
    std::optional<QString> labelUgid{};
    bool refresh = true;
    std::optional<QString> timerUgid{};
    bool unlabelled = false;
};

}  // namespace quillory
