/*
 * Creates the reminder stores and services on first use and hands out the same instance
 * afterwards. It also registers two logout resets, one for the store and one for the runner's
 * reminders, which go through the same getters and so create their object if needed.
 */
#include "features/reminders/reminders_module.h"

#include "core/core.h"
#include "features/focus/focus_module.h"
#include "features/reminders/app.settings.h"
#include "features/reminders/mac_reminder.store.h"
#include "features/reminders/mac_reminders.service.h"
#include "features/reminders/study_reminder.service.h"
#include "services/session_cleanup.service.h"

namespace quillory {

// The callbacks capture `this`, so the module must still be alive whenever a cleanup runs them.
RemindersModule::RemindersModule(Core &core, FocusModule &focus) : _core(core), _focus(focus) {
    // The runner may hold reminders of an earlier run even when this one
    // never opened the store, so both always run.
    core.whenSessionCleanupMade([this](SessionCleanup &cleanup) {
        cleanup.registerReset(ResetStage::Notifications, 10, QStringLiteral("reminder store"),
                              SessionCleanup::SyncReset([this] { macReminderStore().resetForLogout(); }));
        cleanup.registerReset(ResetStage::Notifications, 20, QStringLiteral("runner reminders"),
                              SessionCleanup::Reset([this] { return macRemindersService().cancelAll(); }));
    });
}

// Defined here because the header only forward-declares the types held by `unique_ptr`, and
// deleting them needs the full types.
RemindersModule::~RemindersModule() = default;

StudyReminderPrefs &RemindersModule::studyReminderPrefs() {
    if (!_studyReminderPrefs) _studyReminderPrefs = std::make_unique<StudyReminderPrefs>(_core.preferences());
    return *_studyReminderPrefs;
}

AppSettingsStore &RemindersModule::appSettings() {
    // The settings store shares the one `StudyReminderPrefs`, so both see the same revision
    // counter. Members die in reverse order of declaration, so the prefs outlive the settings
    // store.
    if (!_appSettings) _appSettings = std::make_unique<AppSettingsStore>(_core.preferences(), studyReminderPrefs());
    return *_appSettings;
}

MacReminderStore &RemindersModule::macReminderStore() {
    // Owned by the core through the `QObject` parent, hence the raw pointer; deleting it here as
    // well would free it twice.
    if (!_macReminderStore) _macReminderStore = new MacReminderStore(_core.clock(), _core.preferences(), &_core);
    return *_macReminderStore;
}

MacRemindersService &RemindersModule::macRemindersService() {
    if (!_macRemindersService) _macRemindersService = std::make_unique<MacRemindersService>();
    return *_macRemindersService;
}

}  // namespace quillory
