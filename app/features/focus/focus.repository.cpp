/*
 * Stores the focus feature's state in the Preferences key-value store, mostly as JSON text under
 * one key per kind of data. Saves build a Json value and pass it through _writeJson, while loads
 * fetch the text, parse it and rebuild the records, skipping single entries they cannot use. When
 * the store is out of reach or a text is unreadable, loads answer with an empty, absent or default
 * value. The save methods return nothing, so a caller cannot learn that a write failed; in the
 * repository only clearAll reports success. FocusSwitches keeps its on/off values through its own
 * store source and announces changes by a revision.
 */
#include "features/focus/focus.repository.h"

#include <QDebug>
#include <stdexcept>

#include "services/preferences.h"

namespace quillory {

using namespace focus_json;

namespace focus_store {

constexpr const char *kRecentSessionsKey = "focus_recent_sessions_v1";  // retired
constexpr const char *kNotifAskedKey = "focus_notif_asked";             // retired
constexpr const char *kGoalDaysKey = "focus_goal_days_v1";              // retired
constexpr const char *kNotWritten = "the preference file could not be written";

// noquote keeps Qt from wrapping the text in quotes and escaping it.
void log(const QString &line) {
    qDebug().noquote() << line;
}

// The prefix is read as Latin-1, so it must stay plain ASCII; the second part may hold any UTF-8,
// such as the text of an exception.
QString line(const char *prefix, const char *what) {
    return QLatin1String(prefix) + QString::fromUtf8(what);
}

// A stored value that cannot be read as a whole.
struct Unreadable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws Unreadable when the text is not JSON or its root is of the wrong kind. Unreadable is a
// std::exception, so the loaders' catch blocks turn it into a log line and an empty result.
Json parseStored(const QString &text, bool wantObject) {
    std::optional<Json> parsed = parse(text);
    if (!parsed) throw Unreadable("not JSON");
    if (wantObject && !parsed->is_object()) throw Unreadable("not a JSON object");
    if (!wantObject && !parsed->is_array()) throw Unreadable("not a JSON list");
    return std::move(*parsed);
}

// A member that may be absent but must be a list when present.
const Json *listMember(const Json &object, const char *key) {
    // A missing member gives null, which idsOf and recordsOf read as an empty list. A member of
    // another type throws, and that discards the whole stored value, not just this list.
    const Json *value = member(object, key);
    if (value && !value->is_array()) throw Unreadable(std::string(key) + " is not a list");
    return value;
}

// Repeated ids collapse into one, because insert refuses an id it already has.
FocusIdSet idsOf(const Json *list) {
    FocusIdSet ids;
    if (list)
        for (const Json &item : *list) ids.insert(textOf(item));
    return ids;
}

// The records of a stored list that are objects with a usable id.
template <typename Record>
QList<Record> recordsOf(const Json *list, QString Record::*id) {
    // One bad entry costs only itself: non-objects and records whose id fails isId are left out
    // and the rest keep their order. The member pointer names the id field, so timers and labels
    // share this code.
    QList<Record> records;
    if (!list) return records;
    for (const Json &item : *list) {
        if (!item.is_object()) continue;
        Record record = Record::fromJson(item);
        if (FocusLimits::isId(record.*id)) records << std::move(record);
    }
    return records;
}

Json listOf(const FocusIdSet &ids) {
    Json out = Json::array();
    for (const QString &id : ids) out.push_back(utf8(id));
    return out;
}

// Writes the sessions from index `from` to the end. A `from` equal to the size gives an empty
// list; it must not be negative, as at() needs a valid index.
Json sessionList(const QList<FocusSession> &sessions, qsizetype from = 0) {
    Json out = Json::array();
    for (qsizetype i = from; i < sessions.size(); ++i) out.push_back(sessions.at(i).toJson());
    return out;
}

// The two dates joined by a bar, so each pair has its own entry: from A to B becomes "A|B".
// loadStats and saveStats must both build the key here, or saved ranges would not be found again.
QString statsKey(const QString &fromDate, const QString &toDate) {
    return fromDate + QLatin1Char('|') + toDate;
}

}  // namespace focus_store

FocusIdSet::FocusIdSet(std::initializer_list<QString> ids) {
    for (const QString &id : ids) insert(id);
}

// _index answers the membership test and _values keeps the order of insertion. Both must hold the
// same ids, so each change touches both. Returns false, changing nothing, for an id already
// present.
bool FocusIdSet::insert(const QString &id) {
    if (_index.contains(id)) return false;
    _index.insert(id);
    _values << id;
    return true;
}

// Returns false for an unknown id. The hash lookup comes first, so the linear search in _values
// runs only when there is something to remove.
bool FocusIdSet::remove(const QString &id) {
    if (!_index.remove(id)) return false;
    _values.removeOne(id);
    return true;
}

// One shared instance that lives until the program ends, so the reference stays valid. The loaders
// return a copy of it.
const FocusCache &FocusCache::empty() {
    static const FocusCache none;
    return none;
}

// The timers are always replaced, while a set left out keeps its present value. Passing an empty
// set is different: it clears the marks.
FocusCache FocusCache::copyWith(QList<FocusTimer> newTimers, std::optional<FocusIdSet> newDirty,
                                std::optional<FocusIdSet> newDeletes) const {
    return {std::move(newTimers), newDirty ? std::move(*newDirty) : dirty,
            newDeletes ? std::move(*newDeletes) : deletes};
}

const FocusLabelCache &FocusLabelCache::empty() {
    static const FocusLabelCache none;
    return none;
}

// A field without a value keeps the present one, so changing only the labels leaves the dirty
// marks, deletes and timer links as they were.
FocusLabelCache FocusLabelCache::copyWith(const FocusLabelCacheChanges &c) const {
    return {c.labels.value_or(labels), c.dirty.value_or(dirty), c.deletes.value_or(deletes),
            c.timerLabels.value_or(timerLabels)};
}

// The returned source shares ownership, so the store lives at least as long as the source. The
// pointer must not be null, since each call dereferences it.
FocusRepository::PrefsSource FocusRepository::of(std::shared_ptr<Preferences> prefs) {
    return [prefs = std::move(prefs)]() -> Preferences & { return *prefs; };
}

// Holds only a reference: the store must outlive the source and all copies of it.
FocusRepository::PrefsSource FocusRepository::of(Preferences &prefs) {
    return [&prefs]() -> Preferences & { return prefs; };
}

FocusRepository::FocusRepository(PrefsSource prefs) : _prefs(std::move(prefs)) {}

// The keys clearAll removes. A new per-account key must be added here, or its value stays behind
// after a clear. The retired keys are listed so that values still stored under them go too. The
// switch keys of FocusSwitches are not listed, so clearing leaves those settings alone.
const QStringList &FocusRepository::accountKeys() {
    static const QStringList keys{
        QLatin1String(kCacheKey),
        QLatin1String(kPendingKey),
        QLatin1String(kLabelsKey),
        QLatin1String(kHeldKey),
        QLatin1String(kStatsKey),
        QLatin1String(focus_store::kRecentSessionsKey),
        QLatin1String(kKeepScreenOnKey),
        QLatin1String(focus_store::kNotifAskedKey),
        QLatin1String(kHistoryClearedKey),
        QLatin1String(kTodoTotalsKey),
        QLatin1String(kGoalSlotsKey),
        QLatin1String(kGoalReachedKey),
        QLatin1String(focus_store::kGoalDaysKey),
    };
    return keys;
}

// Asks the source anew on each call and turns an exception into null, so callers must test the
// result before using it.
Preferences *FocusRepository::_store() const {
    try {
        return &_prefs();
    } catch (const std::exception &e) {
        focus_store::log(focus_store::line("[Focus] prefs unavailable: ", e.what()));
    } catch (...) {
        focus_store::log(QStringLiteral("[Focus] prefs unavailable: unknown error"));
    }
    return nullptr;
}

std::optional<QString> FocusRepository::_text(const char *key) const {
    Preferences *store = _store();
    if (!store) return std::nullopt;
    const QString text = store->getString(QLatin1String(key));
    // An empty text counts as nothing stored, so the loaders never try to parse it.
    if (text.isEmpty()) return std::nullopt;
    return text;
}

void FocusRepository::_writeJson(const char *key, const std::function<Json()> &build, const char *failure) const {
    Preferences *store = _store();
    if (!store) return;
    // Building and dumping happen inside the try, so an exception from turning records into JSON
    // is logged here as well and the stored value stays as it was. The builder runs before this
    // method returns, which is why callers may capture their arguments by reference.
    try {
        if (!store->setString(QLatin1String(key), fromUtf8(dump(build()))))
            focus_store::log(focus_store::line(failure, focus_store::kNotWritten));
    } catch (const std::exception &e) {
        focus_store::log(focus_store::line(failure, e.what()));
    }
}

// A missing list is read as empty, but a list of the wrong type or a broken root gives up the
// whole cache, so timers never come back without the dirty and delete marks stored beside them.
FocusCache FocusRepository::loadCache() const {
    const std::optional<QString> text = _text(kCacheKey);
    if (!text) return FocusCache::empty();
    try {
        const Json root = focus_store::parseStored(*text, true);
        FocusCache cache;
        cache.timers = focus_store::recordsOf(focus_store::listMember(root, "timers"), &FocusTimer::timerUgid);
        cache.dirty = focus_store::idsOf(focus_store::listMember(root, "dirty"));
        cache.deletes = focus_store::idsOf(focus_store::listMember(root, "deletes"));
        return cache;
    } catch (const std::exception &e) {
        focus_store::log(focus_store::line("[Focus] cache read failed: ", e.what()));
        return FocusCache::empty();
    }
}

void FocusRepository::saveCache(const FocusCache &cache) const {
    _writeJson(
        kCacheKey,
        [&] {
            Json timers = Json::array();
            for (const FocusTimer &t : cache.timers) timers.push_back(t.toJson());
            Json out = Json::object();
            out["v"] = 1;
            out["timers"] = std::move(timers);
            out["dirty"] = focus_store::listOf(cache.dirty);
            out["deletes"] = focus_store::listOf(cache.deletes);
            return out;
        },
        "[Focus] cache write failed: ");
}

// Entries that are not objects are skipped. Unlike recordsOf, no id is checked, so any object
// becomes a session.
QList<FocusSession> FocusRepository::_loadSessions(const char *key, const char *failure) const {
    const std::optional<QString> text = _text(key);
    if (!text) return {};
    try {
        QList<FocusSession> sessions;
        // The loop keeps the parsed list alive because parseStored returns it by value.
        for (const Json &item : focus_store::parseStored(*text, false))
            if (item.is_object()) sessions << FocusSession::fromJson(item);
        return sessions;
    } catch (const std::exception &e) {
        focus_store::log(focus_store::line(failure, e.what()));
        return {};
    }
}

QList<FocusSession> FocusRepository::loadPendingSessions() const {
    return _loadSessions(kPendingKey, "[Focus] pending sessions read failed: ");
}

void FocusRepository::savePendingSessions(const QList<FocusSession> &sessions) const {
    // The cap keeps the end of the list, so callers must pass the oldest sessions first. With
    // three sessions over the cap, dropped is 3 and writing starts at index 3; at or below the cap
    // it is 0 and all are written. The caller's own list is not shortened.
    const qsizetype dropped = std::max<qsizetype>(sessions.size() - kMaxPendingSessions, 0);
    if (dropped > 0)
        focus_store::log(QStringLiteral("[Focus] pending sessions over the cap of %1: dropped the %2 oldest unsent")
                             .arg(kMaxPendingSessions)
                             .arg(dropped));
    _writeJson(
        kPendingKey, [&] { return focus_store::sessionList(sessions, dropped); },
        "[Focus] pending sessions write failed: ");
}

QList<FocusSession> FocusRepository::loadHeldSessions() const {
    return _loadSessions(kHeldKey, "[Focus] held sessions read failed: ");
}

void FocusRepository::saveHeldSessions(const QList<FocusSession> &sessions) const {
    // With nothing held, the key is removed instead of storing an empty list; loadHeldSessions
    // gives an empty list either way.
    if (!sessions.isEmpty()) {
        _writeJson(
            kHeldKey, [&] { return focus_store::sessionList(sessions); }, "[Focus] held sessions write failed: ");
        return;
    }
    Preferences *store = _store();
    if (store && !store->remove(QLatin1String(kHeldKey)))
        focus_store::log(focus_store::line("[Focus] held sessions write failed: ", focus_store::kNotWritten));
}

FocusLabelCache FocusRepository::loadLabels() const {
    const std::optional<QString> text = _text(kLabelsKey);
    if (!text) return FocusLabelCache::empty();
    try {
        const Json root = focus_store::parseStored(*text, true);
        FocusLabelCache cache;
        cache.labels = focus_store::recordsOf(focus_store::listMember(root, "labels"), &FocusLabel::labelUgid);
        cache.dirty = focus_store::idsOf(focus_store::listMember(root, "dirty"));
        cache.deletes = focus_store::idsOf(focus_store::listMember(root, "deletes"));
        // More lenient than the lists above: a timer_labels of the wrong type is ignored and the
        // labels still load. A null label means no link, so that timer gets no entry.
        if (const Json *map = member(root, "timer_labels"); map && map->is_object())
            for (const auto &[timer, label] : map->items())
                if (!label.is_null()) cache.timerLabels.insert(fromUtf8(timer), textOf(label));
        return cache;
    } catch (const std::exception &e) {
        focus_store::log(focus_store::line("[Focus] labels read failed: ", e.what()));
        return FocusLabelCache::empty();
    }
}

void FocusRepository::saveLabels(const FocusLabelCache &cache) const {
    _writeJson(
        kLabelsKey,
        [&] {
            Json labels = Json::array();
            for (const FocusLabel &l : cache.labels) labels.push_back(l.toJson());
            Json timerLabels = Json::object();
            for (auto it = cache.timerLabels.begin(); it != cache.timerLabels.end(); ++it)
                timerLabels[utf8(it.key())] = utf8(it.value());
            Json out = Json::object();
            out["v"] = 1;
            out["labels"] = std::move(labels);
            out["dirty"] = focus_store::listOf(cache.dirty);
            out["deletes"] = focus_store::listOf(cache.deletes);
            out["timer_labels"] = std::move(timerLabels);
            return out;
        },
        "[Focus] labels write failed: ");
}

// A missing or unreadable text gives an empty object, so the next saveStats replaces a damaged
// value with a good one. The caller passes the store in, so that reading and writing back use the
// same one.
Json FocusRepository::_statsMap(Preferences &store) const {
    const QString text = store.getString(QLatin1String(kStatsKey));
    if (text.isEmpty()) return Json::object();
    std::optional<Json> parsed = parse(text);
    return parsed && parsed->is_object() ? std::move(*parsed) : Json::object();
}

std::optional<Json> FocusRepository::loadStats(const QString &fromDate, const QString &toDate) const {
    Preferences *store = _store();
    if (!store) return std::nullopt;
    const Json map = _statsMap(*store);
    // The key's temporary text lasts until the end of this statement, long enough for the lookup.
    const Json *entry = member(map, utf8(focus_store::statsKey(fromDate, toDate)).c_str());
    if (!entry || !entry->is_object()) return std::nullopt;
    // Returned as a copy, since the entry belongs to the local map.
    return *entry;
}

void FocusRepository::saveStats(const QString &fromDate, const QString &toDate, const Json &stats) const {
    Preferences *store = _store();
    if (!store) return;
    try {
        // All ranges share one stored text, so a save reads the whole map, changes one entry and
        // writes everything back.
        Json map = _statsMap(*store);
        const std::string key = utf8(focus_store::statsKey(fromDate, toDate));
        map.erase(key);
        map[key] = stats;
        while (map.size() > std::size_t(kMaxStatsRanges)) map.erase(map.begin());
        if (!store->setString(QLatin1String(kStatsKey), fromUtf8(dump(map))))
            focus_store::log(focus_store::line("[Focus] stats write failed: ", focus_store::kNotWritten));
    } catch (const std::exception &e) {
        focus_store::log(focus_store::line("[Focus] stats write failed: ", e.what()));
    }
}

void FocusRepository::clearStatsCaches() const {
    Preferences *store = _store();
    if (!store) return;
    // Best effort: the caches refill from the server.
    for (const char *key : {kStatsKey, focus_store::kRecentSessionsKey, kTodoTotalsKey, focus_store::kGoalDaysKey})
        store->remove(QLatin1String(key));
}

// No value means nothing readable was stored, while an empty map means a readable object without
// usable totals. An object with a: 90, b: 0 and c: "5" gives only a with 90, as zero, negative and
// non-numeric values are skipped.
std::optional<FocusTodoTotals> FocusRepository::loadTodoTotals() const {
    const std::optional<QString> text = _text(kTodoTotalsKey);
    if (!text) return std::nullopt;
    const std::optional<Json> root = parse(*text);
    if (!root || !root->is_object()) return std::nullopt;
    FocusTodoTotals totals;
    for (const auto &[todo, seconds] : root->items()) {
        if (!seconds.is_number() || !(seconds.get<double>() > 0)) continue;
        totals.insert(fromUtf8(todo), roundedNumber(seconds).value_or(0));
    }
    return totals;
}

void FocusRepository::saveTodoTotals(const FocusTodoTotals &totals) const {
    _writeJson(
        kTodoTotalsKey,
        [&] {
            Json out = Json::object();
            for (auto it = totals.begin(); it != totals.end(); ++it) out[utf8(it.key())] = it.value();
            return out;
        },
        "[Focus] task totals write failed: ");
}

// 0 stands both for no stored time and for an unreachable store.
qint64 FocusRepository::loadHistoryClearedBefore() const {
    Preferences *store = _store();
    return store ? store->getInt(QLatin1String(kHistoryClearedKey), 0) : 0;
}

void FocusRepository::saveHistoryClearedBefore(qint64 epochMs) const {
    if (Preferences *store = _store()) store->setInt(QLatin1String(kHistoryClearedKey), epochMs);
}

FocusGoalMap FocusRepository::_loadGoalMap(const char *key) const {
    const std::optional<QString> text = _text(key);
    if (!text) return {};
    const std::optional<Json> root = parse(*text);
    if (!root || !root->is_object()) return {};
    FocusGoalMap map;
    // Days whose value is not an object are dropped, and so are slots without a usable number. A
    // day left with no slots still gets an entry: d1: {} with d2: 7 gives d1 with an empty map and
    // no d2.
    for (const auto &[date, daySlots] : root->items()) {
        if (!daySlots.is_object()) continue;
        QMap<QString, qint64> values;
        for (const auto &[slot, value] : daySlots.items())
            if (const auto n = roundedNumber(value)) values.insert(fromUtf8(slot), *n);
        map.insert(fromUtf8(date), values);
    }
    return map;
}

namespace focus_store {
// The inverse of _loadGoalMap, shared by the goal slots and the reached goals: an object of days,
// each an object of slot numbers.
Json goalMapJson(const FocusGoalMap &map) {
    Json out = Json::object();
    for (auto day = map.begin(); day != map.end(); ++day) {
        Json daySlots = Json::object();
        for (auto slot = day->begin(); slot != day->end(); ++slot) daySlots[utf8(slot.key())] = slot.value();
        out[utf8(day.key())] = std::move(daySlots);
    }
    return out;
}
}  // namespace focus_store

FocusGoalMap FocusRepository::loadGoalSlots() const {
    return _loadGoalMap(kGoalSlotsKey);
}

void FocusRepository::saveGoalSlots(const FocusGoalMap &goalSlots) const {
    _writeJson(
        kGoalSlotsKey, [&] { return focus_store::goalMapJson(goalSlots); }, "[Focus] goal slots write failed: ");
}

FocusGoalMap FocusRepository::loadGoalReached() const {
    return _loadGoalMap(kGoalReachedKey);
}

void FocusRepository::saveGoalReached(const FocusGoalMap &reached) const {
    _writeJson(
        kGoalReachedKey, [&] { return focus_store::goalMapJson(reached); }, "[Focus] goal reached write failed: ");
}

bool FocusRepository::loadKeepScreenOn() const {
    Preferences *store = _store();
    return store && store->getBool(QLatin1String(kKeepScreenOnKey), false);
}

void FocusRepository::saveKeepScreenOn(bool on) const {
    if (Preferences *store = _store()) store->setBool(QLatin1String(kKeepScreenOnKey), on);
}

// Goes on after a failed key so that as much as possible is removed, and returns true only if each
// removal succeeded. An unreachable store counts as failure, because nothing was cleared.
bool FocusRepository::clearAll() const {
    Preferences *store = _store();
    if (!store) return false;
    bool cleared = true;
    for (const QString &key : accountKeys()) {
        if (store->remove(key)) continue;
        focus_store::log(QStringLiteral("[Focus] clear failed: ") + key);
        cleared = false;
    }
    return cleared;
}

FocusSwitches::FocusSwitches(FocusRepository::PrefsSource prefs) : _prefs(std::move(prefs)) {}

// Notifications leaves the switch and takes the final return, which also gives a key for a value
// outside the enum. These texts are the stored names: changing one would make load fall back to
// on.
const char *FocusSwitches::keyOf(FocusPermission permission) {
    switch (permission) {
        case FocusPermission::exactAlarms:
            return "focus_exact_alarms_on";
        case FocusPermission::doNotDisturb:
            return "focus_dnd_on";
        case FocusPermission::notifications:
            break;
    }
    return "focus_alerts_on";
}

QMap<FocusPermission, bool> FocusSwitches::load() const {
    const FocusPermission all[] = {FocusPermission::notifications, FocusPermission::exactAlarms,
                                   FocusPermission::doNotDisturb};
    Preferences *store = nullptr;
    try {
        store = &_prefs();
    } catch (const std::exception &e) {
        focus_store::log(focus_store::line("[FocusPermissions] prefs unavailable: ", e.what()));
    }
    QMap<FocusPermission, bool> switches;
    // A switch is on unless the store says otherwise, so a missing key or an unreachable store
    // gives true. The result has an entry for each of the three permissions.
    for (FocusPermission p : all) switches.insert(p, !store || store->getBool(QLatin1String(keyOf(p)), true));
    return switches;
}

void FocusSwitches::set(FocusPermission permission, bool on) {
    try {
        if (!_prefs().setBool(QLatin1String(keyOf(permission)), on))
            focus_store::log(focus_store::line("[FocusPermissions] switch save failed: ", focus_store::kNotWritten));
    } catch (const std::exception &e) {
        focus_store::log(focus_store::line("[FocusPermissions] switch save failed: ", e.what()));
    }
    // Bumped after the write attempt, so whoever reloads in answer reads the new value, and also
    // when the save failed.
    _revision.bump();
}

}  // namespace quillory
