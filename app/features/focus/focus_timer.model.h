#pragma once

#include <QHashFunctions>
#include <QRegularExpression>
#include <QString>
#include <optional>
#include <type_traits>

#include "features/focus/focus_json.h"

namespace quillory {

enum class FocusKind { pomodoro, stopwatch, countdown };
enum class FocusState { idle, running, paused };
enum class FocusPhase { focus, shortBreak, longBreak };
enum class FocusGoalPeriod { day, week, month };

// Wire forms: the value names, except the phases "short_break" and "long_break".
QString wireName(FocusKind kind);
QString wireName(FocusState state);
QString wireName(FocusPhase phase);
QString wireName(FocusGoalPeriod period);
// Forgiving readers: an unknown text takes the first value (no period for goals).
FocusKind focusKindFromWire(const QString &text);
FocusState focusStateFromWire(const QString &text);
FocusPhase focusPhaseFromWire(const QString &text);
std::optional<FocusGoalPeriod> focusGoalPeriodFromWire(const QString &text);

struct FocusLimits {
    // Every id the focus feature accepts from outside (tasks, labels, sessions).
    static const QRegularExpression &idPattern();
    // A timer's own minimal-view name.
    static const QRegularExpression &minimalViewPattern();
    static bool isId(const QString &text);
    static bool isId(const std::optional<QString> &text) { return text && isId(*text); }
    static bool isMinimalViewName(const QString &text);
};

// The longest prefix of whole code points that fits in `maxUnits` UTF-16
// units; a surrogate pair is never split.
QString truncateUnits(const QString &text, int maxUnits);
// Trimmed, at most 120 units, never empty.
QString sanitizeTimerName(const QString &name, const QString &fallback = QStringLiteral("Focus"));

struct FocusTimer;

// The fields `FocusTimer::copyWith` changes; a field left out keeps its value.
// A clear flag wins over a value given with it.
struct FocusTimerChanges {
    std::optional<QString> name{};
    std::optional<QString> emoji{};
    std::optional<QString> color{};
    std::optional<FocusKind> kind{};
    std::optional<qint64> focusSeconds{};
    std::optional<qint64> shortBreakSeconds{};
    std::optional<qint64> longBreakSeconds{};
    std::optional<qint64> roundsBeforeLongBreak{};
    std::optional<bool> autoStartBreaks{};
    std::optional<bool> autoStartFocus{};
    std::optional<qint64> sortOrder{};
    std::optional<FocusState> state{};
    std::optional<FocusPhase> phase{};
    std::optional<qint64> round{};
    std::optional<qint64> phaseStartedAtMs{};
    std::optional<qint64> phasePausedAtMs{};
    std::optional<qint64> phasePausedTotalMs{};
    std::optional<qint64> phasePlannedSeconds{};
    std::optional<qint64> clientUpdatedAtMs{};
    std::optional<QString> runLabelUgid{};
    std::optional<QString> runTodoUgid{};
    std::optional<qint64> goalSeconds{};
    std::optional<FocusGoalPeriod> goalPeriod{};
    std::optional<QString> minimalView{};
    bool clearEmoji = false;
    bool clearColor = false;
    bool clearPhaseStartedAt = false;
    bool clearPhasePausedAt = false;
    bool clearRunLabel = false;
    bool clearRunTodo = false;
    bool clearGoal = false;
    bool clearMinimalView = false;
};

// The optional settings of a new timer; unset ones take the create defaults.
struct FocusTimerSettings {
    std::optional<QString> emoji{};
    std::optional<QString> color{};
    std::optional<qint64> focusSeconds{};
    std::optional<qint64> shortBreakSeconds{};
    std::optional<qint64> longBreakSeconds{};
    std::optional<qint64> roundsBeforeLongBreak{};
    std::optional<bool> autoStartBreaks{};
    std::optional<bool> autoStartFocus{};
    std::optional<QString> minimalView{};
};

// One focus timer: its settings and its live run state. A value: every change
// makes a new record (`copyWith`, `normalized`).
struct FocusTimer {
    QString timerUgid;
    QString name;
    std::optional<QString> emoji;
    std::optional<QString> color;
    FocusKind kind = FocusKind::pomodoro;
    qint64 focusSeconds = 1500;
    qint64 shortBreakSeconds = 300;
    qint64 longBreakSeconds = 900;
    qint64 roundsBeforeLongBreak = 4;
    bool autoStartBreaks = true;
    bool autoStartFocus = false;
    qint64 sortOrder = 0;
    FocusState state = FocusState::idle;
    FocusPhase phase = FocusPhase::focus;
    qint64 round = 1;
    std::optional<qint64> phaseStartedAtMs;
    std::optional<qint64> phasePausedAtMs;
    qint64 phasePausedTotalMs = 0;
    qint64 phasePlannedSeconds = 0;
    qint64 clientUpdatedAtMs = 0;
    std::optional<QString> runLabelUgid;
    qint64 goalSeconds = 0;
    std::optional<FocusGoalPeriod> goalPeriod;
    std::optional<QString> runTodoUgid;
    // Whether `runTodoUgid` is authoritative: only then is it written out, so
    // a record from an older writer leaves the receiver's binding alone.
    bool runTodoKnown = false;
    // Null: follows the app-wide default; empty: the own view was cleared
    // (written so other devices clear theirs); else the timer's own view.
    std::optional<QString> minimalView;

    static FocusTimer fromJson(const Json &map);
    Json toJson() const;
    FocusTimer normalized() const;
    FocusTimer copyWith(const FocusTimerChanges &changes) const;
    static FocusTimer create(const QString &timerUgid, const QString &name, FocusKind kind, qint64 sortOrder,
                             qint64 createdAtMs, const FocusTimerSettings &settings = {});

    // The minimal view to store for the one the user picked (or none).
    std::optional<QString> minimalViewFor(const std::optional<QString> &picked) const;
    bool hasOwnMinimalView() const { return minimalView && !minimalView->isEmpty(); }
    bool hasGoal() const { return goalSeconds >= 1 && goalPeriod.has_value(); }

    QString toString() const;
    bool operator==(const FocusTimer &) const = default;

private:
    static qint64 _clampInt(const Json *value, qint64 min, qint64 max, qint64 fallback);
    static std::optional<qint64> _optMs(const Json *value);
    static bool _bool(const Json *value, bool fallback);
};

size_t qHash(const FocusTimer &timer, size_t seed = 0) noexcept;

namespace focus_hash {
using ::qHash;
// Combines field hashes in order; shared by the focus records.
inline size_t mix(size_t seed, size_t h) noexcept {
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
template <typename T>
size_t of(const T &value) noexcept {
    if constexpr (std::is_enum_v<T>)
        return qHash(int(value));
    else
        return qHash(value);
}
template <typename T>
size_t of(const std::optional<T> &value) noexcept {
    return value ? of(*value) + 1 : 0;
}
}  // namespace focus_hash

}  // namespace quillory
