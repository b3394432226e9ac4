#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <variant>

namespace quillory {

using Json = nlohmann::ordered_json;

// A reply member that must be an object or a list and is not.
class ReviewFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Lenient readers of the review replies: a missing or mistyped scalar falls
// back, never fails.
namespace review_read {
// The member `key`, or a null value when absent or `object` is no object.
const Json &member(const Json &object, const char *key);
// The text of a value: its string form, empty for null.
QString textOf(const Json &value);
// None for null or an empty string form (not trimmed).
std::optional<QString> str(const Json &value);
// The non-blank string elements, unchanged; empty for anything but a list.
QStringList strings(const Json &value);
// An object copy, else an empty object.
Json map(const Json &value);
// A number rounded half away from zero (0 beyond 64 bits, NaN or infinite),
// else the decimal integer of its text, else 0.
qint64 toInt(const Json &value);
// An ISO 8601 date-time in local time; none when it does not parse.
std::optional<QDateTime> timestamp(const Json &value);
}  // namespace review_read

struct CoachFeedback {
    QString title;
    QString status;
    QString feedback;
    QStringList suggestions;  // at most 3

    // None unless a map with a status or a feedback text.
    static std::optional<CoachFeedback> read(const Json &value);
    bool operator==(const CoachFeedback &) const = default;
};

struct CoachUsage {
    qint64 limit = 5;
    qint64 remaining = 5;
    std::optional<QDateTime> resetsAt;

    static CoachUsage read(const Json &map);
    bool operator==(const CoachUsage &) const = default;
};

// The user's review of one week.
struct WeekReview {
    QStringList positives;
    QStringList negatives;
    std::optional<CoachFeedback> feedback;
    std::optional<QString> feedbackLang;
    std::optional<QString> decision;

    static WeekReview read(const Json &map);
    bool hasNotes() const { return !positives.isEmpty() || !negatives.isEmpty(); }
    // A week that counts as reviewed.
    bool isDone() const { return hasNotes() || decision.has_value() || feedback.has_value(); }
    // The coach may be asked again only in another language.
    bool canAskIn(const QString &lang) const { return !feedback || feedbackLang != lang; }
    bool operator==(const WeekReview &) const = default;
};

struct WeekHeadline {
    qint64 focusSeconds = 0;
    static WeekHeadline read(const Json &map);
    bool operator==(const WeekHeadline &) const = default;
};

struct ReviewDay {
    QString date;
    qint64 seconds = 0;
    bool operator==(const ReviewDay &) const = default;
};

struct ReviewLabelRow {
    std::optional<QString> labelUgid;
    std::optional<QString> name;
    std::optional<QString> color;
    qint64 focusSeconds = 0;
    qint64 tasksDone = 0;
    qint64 tasksPlanned = 0;
    static ReviewLabelRow read(const Json &map);
    bool operator==(const ReviewLabelRow &) const = default;
};

struct ReviewTimerRow {
    std::optional<QString> timerUgid;
    std::optional<QString> name;
    std::optional<QString> emoji;
    std::optional<QString> color;
    qint64 focusSeconds = 0;
    static ReviewTimerRow read(const Json &map);
    bool operator==(const ReviewTimerRow &) const = default;
};

struct ReviewTasks {
    qint64 planned = 0;
    qint64 done = 0;
    qint64 skipped = 0;
    qint64 open = 0;
    qint64 left = 0;
    static ReviewTasks read(const Json &map);
    bool operator==(const ReviewTasks &) const = default;
};

struct ReviewGoal {
    std::optional<QString> name;
    QString period;
    qint64 goalSeconds = 0;
    qint64 weekSeconds = 0;
    std::optional<qint64> daysMet;
    std::optional<bool> reached;
    static ReviewGoal read(const Json &map);
    bool operator==(const ReviewGoal &) const = default;
};

// The week's figures as the service computed them.
struct WeekStats {
    qint64 focusSeconds = 0;
    qint64 pomodoros = 0;
    QList<ReviewDay> days;
    std::optional<QString> bestDay;
    QList<ReviewLabelRow> byLabel;
    ReviewTasks tasks;
    QList<ReviewGoal> goals;

    // Throws ReviewFormatError when a list member is another type.
    static WeekStats read(const Json &map);
    bool operator==(const WeekStats &) const = default;
};

// The reply of ReviewApi::week.
struct WeekBundle {
    WeekReview week;
    WeekStats stats;
    WeekHeadline previous;
    CoachUsage ai;
    static WeekBundle read(const Json &data);
    bool operator==(const WeekBundle &) const = default;
};

struct ReviewHistoryWeek {
    QString weekStart;
    QString weekEnd;
    qint64 focusSeconds = 0;
    qint64 planned = 0;
    qint64 done = 0;
    bool hasNotes = false;
    std::optional<QString> feedbackTitle;
    static ReviewHistoryWeek read(const Json &map);
    bool operator==(const ReviewHistoryWeek &) const = default;
};

// The decision written for a week.
struct WeekDecision {
    QString weekStart;
    QString text;
    bool hidden = false;

    // None unless the week start is a real day and the text is not empty.
    static std::optional<WeekDecision> fromJson(const Json &value);
    WeekDecision withHidden(bool flag) const;
    bool operator==(const WeekDecision &) const = default;
};

struct PlanUsage {
    qint64 used = 0;
    qint64 limit = 5;
    qint64 left = 5;
    std::optional<QDateTime> resetsAt;
    static PlanUsage read(const Json &map);
    bool operator==(const PlanUsage &) const = default;
};

struct PlanAiTask {
    QString title;
    std::optional<QString> labelId;
    std::optional<QString> todoId;  // an existing todo to move to the day
    bool operator==(const PlanAiTask &) const = default;
};

// A suggested plan: days in the order first seen, each with its tasks.
struct WeekPlanAi {
    QList<QPair<QString, QList<PlanAiTask>>> days;
    std::optional<QString> note;
    static WeekPlanAi read(const Json &map);
    const QList<PlanAiTask> *tasksOf(const QString &day) const;
    bool operator==(const WeekPlanAi &) const = default;
};

// What the coach's call came to; the call itself never fails.
struct CoachAnswered {
    WeekReview week;
    CoachUsage ai;
};
struct CoachAnsweredBefore {
    WeekReview week;
};
struct CoachLimited {
    CoachUsage ai;
};
struct CoachBusy {};
struct CoachUnusable {
    std::optional<CoachUsage> ai;
};
struct CoachFailed {
    bool offline = false;
};
using CoachResult =
    std::variant<CoachAnswered, CoachAnsweredBefore, CoachLimited, CoachBusy, CoachUnusable, CoachFailed>;

// What a plan suggestion came to; the call itself never fails.
struct PlanSuggested {
    WeekPlanAi plan;
    std::optional<PlanUsage> usage;
};
struct PlanUnusable {
    std::optional<PlanUsage> usage;
};
struct PlanLimited {
    PlanUsage usage;
};
struct PlanBusy {};
struct PlanFailed {
    bool offline = false;
};
using PlanSuggestResult = std::variant<PlanSuggested, PlanUnusable, PlanLimited, PlanBusy, PlanFailed>;

}  // namespace quillory
