#include "services/study_reminder.service.h"

#include "services/preferences.h"

namespace quillory {

QTime StudyReminderPrefs::timeOf(qint64 hour, qint64 minute) {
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

}  // namespace quillory
