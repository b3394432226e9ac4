/*
 * Holds the reminder list in memory and mirrors it to one preference key as a JSON array. The
 * first operation fills the list through `_read()`; later edits build or copy a reminder, change
 * the list and end in `_changed()`, which signals and saves. After the `co_await load()` each edit
 * runs without another wait, so an index found there stays valid until it is used. Deleted
 * reminders wait in `_undo`, in memory only.
 */
#include "features/reminders/mac_reminder.store.h"

#include <QDebug>
#include <QSet>
#include <algorithm>
#include <exception>

#include "services/preferences.h"
#include "utils/clock.h"

namespace quillory {

using Json = nlohmann::ordered_json;

MacReminderStore::MacReminderStore(Clock &clock, Preferences &prefs, QObject *parent)
    : QObject(parent), _clock(clock), _prefs(prefs) {}

// The preference store reads from memory, so a load finishes in one step and
// callers never wait on each other; the epoch check still guards a load that
// a logout overtakes.
QCoro::Task<void> MacReminderStore::load() {
    if (!_loaded) _read();
    co_return;
}

// Builds a fresh list and swaps it in at the end, so listeners never see a half-read one. Missing
// text, JSON that is not an array and a parse error all give an empty list that still counts as
// loaded.
void MacReminderStore::_read() {
    const int epoch = _epoch;
    QList<MacReminder> list;
    try {
        const QString text = _prefs.getString(QLatin1String(kKey));
        if (!text.isEmpty()) {
            const Json decoded = Json::parse(text.toStdString());
            if (decoded.is_array()) {
                QSet<QString> seen;
                for (const Json &element : decoded) {
                    // Counts accepted reminders, not array elements: of 25 stored elements with 3
                    // invalid ones, the first 20 of the 22 good ones are kept. Whatever is skipped
                    // here leaves the storage at the next `_changed()`, which writes only the held
                    // list.
                    if (list.size() >= kMax) break;
                    const auto reminder = MacReminder::fromJson(element);
                    // With a repeated id the first entry wins; `_indexOf` relies on ids being
                    // unique, as it stops at the first match.
                    if (!reminder || seen.contains(reminder->id)) continue;
                    seen.insert(reminder->id);
                    list << *reminder;
                }
            }
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "[Reminders] load failed: " + QString::fromUtf8(e.what());
        list.clear();
    }
    if (epoch != _epoch) return;
    _reminders = list;
    _loaded = true;
    Q_EMIT changed();
}

void MacReminderStore::_changed() {
    // Signals before saving, so directly connected slots already see the new list while the
    // preference still holds the old one. A failed write is only logged and the list in memory
    // keeps the change.
    Q_EMIT changed();
    Json array = Json::array();
    for (const MacReminder &r : std::as_const(_reminders)) array.push_back(r.toJson());
    if (!_prefs.setString(QLatin1String(kKey), QString::fromStdString(array.dump())))
        qDebug().noquote() << "[Reminders] save failed: the preferences could not be written";
}

int MacReminderStore::_indexOf(const QString &id) const {
    for (int i = 0; i < _reminders.size(); ++i)
        if (_reminders[i].id == id) return i;
    return -1;
}

// Does not load, so nothing is found before the first load. The result is a copy that later edits
// do not alter.
std::optional<MacReminder> MacReminderStore::byId(const QString &id) const {
    const int i = _indexOf(id);
    if (i < 0) return std::nullopt;
    return _reminders[i];
}

QCoro::Task<MacReminderResult> MacReminderStore::add(QString text, MacReminderFreq freq, qint64 hour, qint64 minute,
                                                     std::optional<qint64> weekday, std::optional<qint64> day,
                                                     bool enabled) {
    co_await load();
    if (_reminders.size() >= kMax) co_return MacReminderResult::limit;
    const qint64 now = _clock.nowMs();
    auto reminder = MacReminder::build(now, day, enabled, freq, hour, MacReminder::newId(now), minute, text, weekday);
    if (!reminder) co_return MacReminderResult::invalid;
    _reminders.append(*reminder);
    _changed();
    co_return MacReminderResult::ok;
}

QCoro::Task<MacReminderResult> MacReminderStore::update(QString id, QString text, MacReminderFreq freq, qint64 hour,
                                                        qint64 minute, std::optional<qint64> weekday,
                                                        std::optional<qint64> day, bool enabled) {
    co_await load();
    const int i = _indexOf(id);
    if (i < 0) co_return MacReminderResult::notFound;
    // Id and creation time are carried over and the slot is reused, so an edit changes neither
    // identity nor position.
    auto reminder = MacReminder::build(_reminders[i].createdAtMs, day, enabled, freq, hour, id, minute, text, weekday);
    if (!reminder) co_return MacReminderResult::invalid;
    _reminders[i] = *reminder;
    _changed();
    co_return MacReminderResult::ok;
}

QCoro::Task<MacReminderResult> MacReminderStore::toggle(QString id, bool enabled) {
    co_await load();
    const int i = _indexOf(id);
    if (i < 0) co_return MacReminderResult::notFound;
    if (_reminders[i].enabled != enabled) {
        _reminders[i] = _reminders[i].copyWith(enabled);
        _changed();
    }
    co_return MacReminderResult::ok;
}

QCoro::Task<MacReminderResult> MacReminderStore::remove(QString id) {
    co_await load();
    const int i = _indexOf(id);
    if (i < 0) co_return MacReminderResult::notFound;
    // The position is kept with the reminder so that an undo can put it back where it stood.
    _undo.insert(id, Undo{i, _reminders[i]});
    _reminders.removeAt(i);
    _changed();
    co_return MacReminderResult::ok;
}

QCoro::Task<MacReminderResult> MacReminderStore::undoDelete(QString id) {
    co_await load();
    const auto it = _undo.constFind(id);
    if (it == _undo.constEnd()) co_return MacReminderResult::notFound;
    // Copied first, because erasing invalidates the iterator. A record serves one undo; a repeated
    // call gives `notFound`.
    const Undo record = *it;
    _undo.erase(it);
    if (_indexOf(id) >= 0) co_return MacReminderResult::ok;
    if (_reminders.size() >= kMax) co_return MacReminderResult::limit;
    // The list may have shrunk since the delete: a reminder removed at index 2 goes back at 0 if
    // the list is now empty.
    _reminders.insert(std::clamp(record.index, 0, int(_reminders.size())), record.reminder);
    _changed();
    co_return MacReminderResult::ok;
}

// Clears memory only and signals directly, as `_changed()` would also write the empty list. The
// next load reads whatever the key holds by then.
void MacReminderStore::resetForLogout() {
    ++_epoch;
    _reminders.clear();
    _undo.clear();
    _loaded = false;
    Q_EMIT changed();
}

}  // namespace quillory
