/*
 * Reads and writes the daily study reminder's preferences and passes changes on to the
 * notification functions. Loading replaces an impossible time with the default, while `set` clamps
 * it, checks permission, stores, schedules or cancels, and finally raises the revision.
 */
#include "features/reminders/study_reminder.service.h"

#include <algorithm>

#include "features/reminders/notification.service.h"
#include "l10n/texts/shared_texts.h"
#include "services/preferences.h"

namespace quillory {

QTime StudyReminderPrefs::timeOf(qint64 hour, qint64 minute) {
    // Checked before narrowing to `int`, and as a pair: 24:05 becomes 10:30, not 23:05.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return defaultTime();
    return QTime(int(hour), int(minute));
}

StudyReminder StudyReminderPrefs::load() const {
    StudyReminder r;
    r.enabled = _prefs.getBool(QLatin1String(study_reminder_keys::kEnabled), false);
    r.time = timeOf(_prefs.getInt(QLatin1String(study_reminder_keys::kHour), 10),
                    _prefs.getInt(QLatin1String(study_reminder_keys::kMinute), 30));
    return r;
}

QCoro::Task<bool> StudyReminderPrefs::set(bool enabled, qint64 hour, qint64 minute, const SharedTexts &catalogue) {
    const QTime time(int(std::clamp<qint64>(hour, 0, 23)), int(std::clamp<qint64>(minute, 0, 59)));
    // Read before the first wait: the catalogue may not outlive it.
    const QString title = catalogue.dailyReminderNotificationTitle();
    const QString body = catalogue.dailyReminderNotificationBody();
    // Comes before the writes so that a refusal leaves the old keys intact. Turning off skips the
    // check.
    if (enabled && !co_await checkNotificationStatus()) co_return false;
    _prefs.setBool(QLatin1String(study_reminder_keys::kEnabled), enabled);
    _prefs.setInt(QLatin1String(study_reminder_keys::kHour), time.hour());
    _prefs.setInt(QLatin1String(study_reminder_keys::kMinute), time.minute());
    if (enabled)
        co_await scheduleDailyNotification(time, title, body);
    else
        co_await cancelDailyNotification();
    // Raised last, so that listeners reading the keys again find all three new values.
    notifyChanged();
    co_return true;
}

}  // namespace quillory
