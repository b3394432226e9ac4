#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QTime>
#include <optional>

namespace quillory {

class Preferences;
class StudyReminderPrefs;

namespace app_settings_keys {
inline constexpr const char *kSound = "sound_enabled";
inline constexpr const char *kGamification = "gamification_enabled";
inline constexpr const char *kAiLanguage = "ai_language";
}  // namespace app_settings_keys

// The app-wide choices of the app settings page. A change is a new record
// with one field differing (the `with…` builders); the record remembers
// which fields its builders touched, so a save writes only those and never
// puts back a value someone else changed since this record was read.
class SettingsData {
public:
    enum Field : unsigned {
        kReminderEnabled = 1u << 0,
        kReminderTime = 1u << 1,
        kSound = 1u << 2,
        kGamification = 1u << 3,
        kReengagement = 1u << 4,
        kAiLanguage = 1u << 5,
        kAll = (1u << 6) - 1,
    };

    bool dailyReminderEnabled = false;
    QTime dailyReminderTime = QTime(10, 30);
    bool soundEnabled = true;
    bool gamificationEnabled = true;
    bool reengagementEnabled = true;
    QString aiLanguage = QStringLiteral("en");

    SettingsData withDailyReminderEnabled(bool on) const;
    SettingsData withDailyReminderTime(QTime time) const;
    SettingsData withSoundEnabled(bool on) const;
    SettingsData withGamificationEnabled(bool on) const;
    SettingsData withReengagementEnabled(bool on) const;
    SettingsData withAiLanguage(QString code) const;

    // The fields a save writes: those the builders touched, every field for
    // a record built whole.
    unsigned changedFields() const { return _changed ? _changed : kAll; }
    bool operator==(const SettingsData &other) const;

private:
    SettingsData changed(unsigned field) const;
    unsigned _changed = 0;
};

// The settings kept in the preference store, and what a save sets in motion:
// the daily study notification brought in line, the re-engagement flag
// handed to its service, the study-reminder listeners told.
class AppSettingsStore {
public:
    AppSettingsStore(Preferences &prefs, StudyReminderPrefs &studyReminder)
        : _prefs(prefs), _studyReminder(studyReminder) {}

    // Each missing key reads as its default.
    SettingsData loadSettings() const;
    // Writes the record's changed fields, then acts on what the store holds
    // afterwards, and answers that.
    QCoro::Task<SettingsData> saveSettings(SettingsData record, std::optional<QString> notificationTitle = {},
                                           std::optional<QString> notificationBody = {});

private:
    Preferences &_prefs;
    StudyReminderPrefs &_studyReminder;
};

// `gamification_enabled`, true when unset (the study session's tags).
bool getGamificationEnabled(const Preferences &prefs);

}  // namespace quillory
