#pragma once

#include <memory>

namespace quillory {

class AppSettingsStore;
class Core;
class FocusModule;
class MacReminderStore;
class MacRemindersService;
class StudyReminderPrefs;

// The user's reminders, the runner's reminders channel, the daily study
// reminder and the app settings page's store.
class RemindersModule {
public:
    RemindersModule(Core &core, FocusModule &focus);
    ~RemindersModule();
    RemindersModule(const RemindersModule &) = delete;
    RemindersModule &operator=(const RemindersModule &) = delete;

    Core &core() { return _core; }
    // A module answers for the core and the modules it stands on.
    operator Core &() { return _core; }
    operator FocusModule &() { return focus(); }
    FocusModule &focus() { return _focus; }

    // The daily study reminder's keys and their change counter.
    StudyReminderPrefs &studyReminderPrefs();
    // The app settings page's store.
    AppSettingsStore &appSettings();
    MacReminderStore &macReminderStore();
    MacRemindersService &macRemindersService();

private:
    Core &_core;
    FocusModule &_focus;
    std::unique_ptr<StudyReminderPrefs> _studyReminderPrefs;
    std::unique_ptr<AppSettingsStore> _appSettings;
    MacReminderStore *_macReminderStore = nullptr;  // a child of the core
    std::unique_ptr<MacRemindersService> _macRemindersService;
};

}  // namespace quillory
