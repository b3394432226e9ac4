#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTime>
#include <QWidget>
#include <optional>

#include "features/reminders/app.settings.h"

namespace quillory {

class RemindersModule;
class FocusPermissionsPlatform;
class SettingsSection;
class SettingsSwitchRow;
class SettingsValueRow;

// The app-wide settings: the daily reminder and its time, sound, the
// gamification tags, the "miss me" messages and the interface language. Each
// change is saved at once; the section follows the study-reminder counter,
// so the panel's reminder and another open copy show at once.
class AppSettingsWidget : public QWidget {
public:
    // Null `platform`: the app's gateway.
    explicit AppSettingsWidget(RemindersModule &context, QWidget *parent = nullptr,
                               FocusPermissionsPlatform *platform = nullptr);

    const SettingsData &settings() const { return _settings; }
    SettingsSwitchRow *reminderRow() const { return _reminder; }
    SettingsValueRow *timeRow() const { return _time; }
    SettingsSwitchRow *soundRow() const { return _sound; }
    SettingsSwitchRow *gamificationRow() const { return _gamification; }
    SettingsSwitchRow *reengagementRow() const { return _reengagement; }
    SettingsValueRow *languageRow() const { return _language; }

    // The changes the rows make.
    QCoro::Task<void> setReminder(bool on);
    QCoro::Task<void> pickTime();
    QCoro::Task<void> setSound(bool on);
    QCoro::Task<void> setGamification(bool on);
    QCoro::Task<void> setReengagement(bool on);
    QCoro::Task<void> pickLanguage();
    // The language part of `pickLanguage` once a code is chosen.
    QCoro::Task<void> changeLanguage(QString code);

private:
    void load();
    void redraw();
    QCoro::Task<void> save(SettingsData record, bool withTexts);
    void rescheduleOnOpen();

    RemindersModule &_context;
    QPointer<FocusPermissionsPlatform> _platform;
    SettingsData _settings;
    SettingsSection *_section;
    SettingsSwitchRow *_reminder;
    SettingsValueRow *_time;
    SettingsSwitchRow *_sound;
    SettingsSwitchRow *_gamification;
    SettingsSwitchRow *_reengagement;
    SettingsValueRow *_language;
};

// The reminder time sheet: hours and minutes wheels; the chosen time, or
// none for "Not Now" or a dismissal.
QCoro::Task<std::optional<QTime>> showReminderTimePicker(QWidget *context, RemindersModule &app, QTime current);
// The list of the 16 interface languages; the chosen code, or none.
QCoro::Task<std::optional<QString>> showAppLanguageDialog(QWidget *context, RemindersModule &app);

// The reminder time as the row shows it, in the language's own form.
QString reminderTimeText(QTime time, const QString &languageCode);
// Two digits, in Persian digits for Arabic and Persian (the wheels).
QString wheelNumber(int value, const QString &languageCode);

}  // namespace quillory
