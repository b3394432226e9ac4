#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

#include "features/focus/focus_label.model.h"
#include "features/focus/focus_session.model.h"
#include "features/focus/focus_timer.model.h"
#include "utils/value_notifier.h"

namespace quillory {

class Preferences;

// Ids in the order they were first added, each once.
class FocusIdSet {
public:
    FocusIdSet() = default;
    FocusIdSet(std::initializer_list<QString> ids);

    bool insert(const QString &id);
    bool remove(const QString &id);
    bool contains(const QString &id) const { return _index.contains(id); }
    qsizetype size() const { return _values.size(); }
    bool isEmpty() const { return _values.isEmpty(); }
    const QStringList &values() const { return _values; }
    QStringList::const_iterator begin() const { return _values.begin(); }
    QStringList::const_iterator end() const { return _values.end(); }
    bool operator==(const FocusIdSet &other) const { return _values == other._values; }

private:
    QStringList _values;
    QSet<QString> _index;
};

// The local copy of the user's timers with their unsent changes.
struct FocusCache {
    QList<FocusTimer> timers;  // display order
    FocusIdSet dirty;          // changed here, not yet confirmed
    FocusIdSet deletes;        // deleted here, not yet sent

    static const FocusCache &empty();
    FocusCache copyWith(QList<FocusTimer> timers, std::optional<FocusIdSet> dirty = std::nullopt,
                        std::optional<FocusIdSet> deletes = std::nullopt) const;
    bool operator==(const FocusCache &) const = default;
};

struct FocusLabelCacheChanges {
    std::optional<QList<FocusLabel>> labels{};
    std::optional<FocusIdSet> dirty{};
    std::optional<FocusIdSet> deletes{};
    std::optional<QMap<QString, QString>> timerLabels{};
};

// The local copy of the user's labels with their unsent changes.
struct FocusLabelCache {
    QList<FocusLabel> labels;  // stored order
    FocusIdSet dirty;
    FocusIdSet deletes;
    // Timer id to label id, as earlier versions kept a timer's label.
    QMap<QString, QString> timerLabels;

    static const FocusLabelCache &empty();
    FocusLabelCache copyWith(const FocusLabelCacheChanges &changes) const;
    bool operator==(const FocusLabelCache &) const = default;
};

using FocusTodoTotals = QMap<QString, qint64>;              // todo id to whole seconds
using FocusGoalMap = QMap<QString, QMap<QString, qint64>>;  // local date to slot to value

enum class FocusPermission { notifications, exactAlarms, doNotDisturb };

// Everything the focus feature keeps offline, each value under its own
// preference key as JSON text. Reads are tolerant (a missing or unreadable
// value gives its empty default) and writes never throw: a failure is logged
// and the caller's state stays as it is.
class FocusRepository {
public:
    // Hands out the preference store; throws when it cannot be had.
    using PrefsSource = std::function<Preferences &()>;
    static PrefsSource of(Preferences &prefs);
    // A store the source keeps alive.
    static PrefsSource of(std::shared_ptr<Preferences> prefs);

    explicit FocusRepository(PrefsSource prefs);
    explicit FocusRepository(Preferences &prefs) : FocusRepository(of(prefs)) {}

    static constexpr const char *kCacheKey = "focus_cache_v1";
    static constexpr const char *kPendingKey = "focus_pending_sessions_v1";
    static constexpr const char *kHeldKey = "focus_held_sessions_v1";
    static constexpr const char *kLabelsKey = "focus_labels_v1";
    static constexpr const char *kStatsKey = "focus_stats_cache_v1";
    static constexpr const char *kTodoTotalsKey = "focus_todo_totals_v1";
    static constexpr const char *kHistoryClearedKey = "focus_history_cleared_before_v1";
    static constexpr const char *kGoalSlotsKey = "focus_goal_slots_v1";
    static constexpr const char *kGoalReachedKey = "focus_goal_reached_v1";
    static constexpr const char *kKeepScreenOnKey = "focus_keep_screen_on";
    static constexpr int kMaxPendingSessions = 5000;
    static constexpr int kMaxStatsRanges = 6;
    // The keys `clearAll` removes, in order (retired ones included, so values
    // of earlier versions go too).
    static const QStringList &accountKeys();

    FocusCache loadCache() const;
    void saveCache(const FocusCache &cache) const;
    QList<FocusSession> loadPendingSessions() const;
    // Keeps the newest `kMaxPendingSessions`.
    void savePendingSessions(const QList<FocusSession> &sessions) const;
    QList<FocusSession> loadHeldSessions() const;
    // An empty list removes the key.
    void saveHeldSessions(const QList<FocusSession> &sessions) const;
    FocusLabelCache loadLabels() const;
    void saveLabels(const FocusLabelCache &labels) const;

    // Statistics objects by range of local dates (YYYY-MM-DD).
    std::optional<Json> loadStats(const QString &fromDate, const QString &toDate) const;
    // The range becomes the newest; the oldest beyond `kMaxStatsRanges` go.
    void saveStats(const QString &fromDate, const QString &toDate, const Json &stats) const;
    void clearStatsCaches() const;

    std::optional<FocusTodoTotals> loadTodoTotals() const;
    void saveTodoTotals(const FocusTodoTotals &totals) const;
    qint64 loadHistoryClearedBefore() const;
    void saveHistoryClearedBefore(qint64 epochMs) const;
    FocusGoalMap loadGoalSlots() const;
    void saveGoalSlots(const FocusGoalMap &goalSlots) const;
    FocusGoalMap loadGoalReached() const;
    void saveGoalReached(const FocusGoalMap &reached) const;
    bool loadKeepScreenOn() const;
    void saveKeepScreenOn(bool on) const;

    // Removes every account key, going on past a key that fails; true when
    // all are gone, so a caller can wipe again before it stores anything new.
    bool clearAll() const;

private:
    Preferences *_store() const;
    std::optional<QString> _text(const char *key) const;
    void _writeJson(const char *key, const std::function<Json()> &build, const char *failure) const;
    QList<FocusSession> _loadSessions(const char *key, const char *failure) const;
    FocusGoalMap _loadGoalMap(const char *key) const;
    Json _statsMap(Preferences &store) const;

    PrefsSource _prefs;
};

// The user's three alert switches (absent = on), with a counter that rises on
// every change so the alerts and the settings screen can follow.
class FocusSwitches {
public:
    explicit FocusSwitches(FocusRepository::PrefsSource prefs);
    explicit FocusSwitches(Preferences &prefs) : FocusSwitches(FocusRepository::of(prefs)) {}

    static const char *keyOf(FocusPermission permission);
    QMap<FocusPermission, bool> load() const;
    // Rises the revision even when the write failed.
    void set(FocusPermission permission, bool on);
    IntNotifier &revision() { return _revision; }

private:
    FocusRepository::PrefsSource _prefs;
    IntNotifier _revision;
};

}  // namespace quillory
