#pragma once

#include <QCoro/QCoroTask>
#include <QTime>

#include "utils/value_notifier.h"

namespace quillory {

class SharedTexts;
class Preferences;

namespace study_reminder_keys {
inline constexpr const char *kEnabled = "daily_reminder_enabled";
inline constexpr const char *kHour = "reminder_hour";
inline constexpr const char *kMinute = "reminder_minute";
}  // namespace study_reminder_keys

// The daily study reminder as its preferences hold it.
struct StudyReminder {
    bool enabled = false;
    QTime time = QTime(10, 30);
};

// The daily study reminder's three keys, shared by the app settings and the
// menu-bar panel; each editor raises `revision` after a change so the others
// read the keys again.
class StudyReminderPrefs {
public:
    explicit StudyReminderPrefs(Preferences &prefs) : _prefs(prefs) {}

    static QTime defaultTime() { return QTime(10, 30); }
    // A stored hour outside 0–23 or minute outside 0–59 reads as the default
    // time, so no impossible time reaches a picker or a notification.
    static QTime timeOf(qint64 hour, qint64 minute);

    StudyReminder load() const;
    // Clamps the time, stores the three keys and brings the daily notification
    // in line. Turning it on needs the notification permission: without it
    // nothing is stored and the answer is false.
    QCoro::Task<bool> set(bool enabled, qint64 hour, qint64 minute, const SharedTexts &catalogue);
    void notifyChanged() { _revision.bump(); }
    IntNotifier &revision() { return _revision; }

private:
    Preferences &_prefs;
    IntNotifier _revision;
};

}  // namespace quillory
