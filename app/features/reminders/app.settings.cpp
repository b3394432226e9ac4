/*
 * Carries app settings between an immutable-style record and the preference store. Each builder
 * copies the record, changes one value and marks its bit; a save writes the marked fields, reads
 * the whole store back and brings the notifications in line with what it finds. The daily
 * reminder's keys belong to the study reminder and are read through its loader, but written here
 * directly, so both sides must agree on them.
 */
#include "features/reminders/app.settings.h"

#include <QDebug>

#include "features/reminders/notification.service.h"
#include "features/reminders/reengagement_notification.service.h"
#include "features/reminders/study_reminder.service.h"
#include "services/preferences.h"

namespace quillory {

// Adds the bit to those already set, so chained builders add up: sound (4) and then language (32)
// gives 36, and a save writes both. The receiver stays as it was.
SettingsData SettingsData::changed(unsigned field) const {
    SettingsData next = *this;
    next._changed |= field;
    return next;
}

SettingsData SettingsData::withDailyReminderEnabled(bool on) const {
    SettingsData next = changed(kReminderEnabled);
    next.dailyReminderEnabled = on;
    return next;
}

SettingsData SettingsData::withDailyReminderTime(QTime time) const {
    SettingsData next = changed(kReminderTime);
    next.dailyReminderTime = time;
    return next;
}

SettingsData SettingsData::withSoundEnabled(bool on) const {
    SettingsData next = changed(kSound);
    next.soundEnabled = on;
    return next;
}

SettingsData SettingsData::withGamificationEnabled(bool on) const {
    SettingsData next = changed(kGamification);
    next.gamificationEnabled = on;
    return next;
}

SettingsData SettingsData::withReengagementEnabled(bool on) const {
    SettingsData next = changed(kReengagement);
    next.reengagementEnabled = on;
    return next;
}

SettingsData SettingsData::withAiLanguage(QString code) const {
    SettingsData next = changed(kAiLanguage);
    next.aiLanguage = std::move(code);
    return next;
}

// The mask of touched fields is left out: a record changed and then changed back equals the one it
// came from, though a save of it still writes that field.
bool SettingsData::operator==(const SettingsData &other) const {
    return dailyReminderEnabled == other.dailyReminderEnabled && dailyReminderTime == other.dailyReminderTime &&
           soundEnabled == other.soundEnabled && gamificationEnabled == other.gamificationEnabled &&
           reengagementEnabled == other.reengagementEnabled && aiLanguage == other.aiLanguage;
}

SettingsData AppSettingsStore::loadSettings() const {
    SettingsData d;
    const StudyReminder reminder = _studyReminder.load();
    d.dailyReminderEnabled = reminder.enabled;
    d.dailyReminderTime = reminder.time;
    d.soundEnabled = _prefs.getBool(QLatin1String(app_settings_keys::kSound), true);
    d.gamificationEnabled = getGamificationEnabled(_prefs);
    d.reengagementEnabled = _prefs.getBool(QLatin1String(reengagement_prefs::kEnabled), true);
    // The default applies only when the key is absent; a stored value is returned as it is.
    d.aiLanguage = _prefs.contains(QLatin1String(app_settings_keys::kAiLanguage))
                       ? _prefs.getString(QLatin1String(app_settings_keys::kAiLanguage))
                       : QStringLiteral("en");
    return d;
}

QCoro::Task<SettingsData> AppSettingsStore::saveSettings(SettingsData record, std::optional<QString> notificationTitle,
                                                         std::optional<QString> notificationBody) {
    // A record no builder touched has an empty mask, which comes back as every field, so saving a
    // plain SettingsData overwrites the whole set.
    const unsigned fields = record.changedFields();
    if (fields & SettingsData::kReminderEnabled)
        _prefs.setBool(QLatin1String(study_reminder_keys::kEnabled), record.dailyReminderEnabled);
    if (fields & SettingsData::kReminderTime) {
        _prefs.setInt(QLatin1String(study_reminder_keys::kHour), record.dailyReminderTime.hour());
        _prefs.setInt(QLatin1String(study_reminder_keys::kMinute), record.dailyReminderTime.minute());
    }
    if (fields & SettingsData::kSound) _prefs.setBool(QLatin1String(app_settings_keys::kSound), record.soundEnabled);
    if (fields & SettingsData::kGamification)
        _prefs.setBool(QLatin1String(app_settings_keys::kGamification), record.gamificationEnabled);
    if (fields & SettingsData::kReengagement)
        _prefs.setBool(QLatin1String(reengagement_prefs::kEnabled), record.reengagementEnabled);
    if (fields & SettingsData::kAiLanguage)
        _prefs.setString(QLatin1String(app_settings_keys::kAiLanguage), record.aiLanguage);

    // What follows acts on the store, which may hold newer values than the
    // record for the fields it did not touch.
    const SettingsData stored = loadSettings();
    // Decided by the stored flag, so saving just the sound setting also cancels the notification
    // when the reminder is off. With the reminder on but a title or body missing, neither branch
    // runs and the schedule is left alone.
    if (!stored.dailyReminderEnabled) {
        const bool cancelled = co_await cancelDailyNotification();
        qDebug().noquote() << "[Settings] daily reminder cancelled:" << cancelled;
    } else if (notificationTitle && notificationBody) {
        // When the status check fails nothing is scheduled, yet the stored setting stays on.
        if (co_await checkNotificationStatus()) {
            const bool scheduled =
                co_await scheduleDailyNotification(stored.dailyReminderTime, *notificationTitle, *notificationBody);
            qDebug().noquote() << "[Settings] daily reminder scheduled:" << scheduled;
        }
    }
    co_await setReengagementEnabled(_prefs, stored.reengagementEnabled);
    // Comes after the awaits, so listeners hear of the change once the writes and the notification
    // work are done.
    _studyReminder.notifyChanged();
    co_return stored;
}

bool getGamificationEnabled(const Preferences &prefs) {
    return prefs.getBool(QLatin1String(app_settings_keys::kGamification), true);
}

}  // namespace quillory
