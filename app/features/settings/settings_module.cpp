/*
 * Builds the settings pages on the first request and keeps them as long as the module lives.
 */
#include "features/settings/settings_module.h"

#include "core/core.h"
#include "features/settings/ui/settings_pages.h"

namespace quillory {

SettingsModule::SettingsModule(Core &core, std::function<void(SettingsPages &)> fillPages)
    : _core(core), _fillPages(std::move(fillPages)) {}

// Defined here because the unique_ptr needs the complete SettingsPages type to delete it.
SettingsModule::~SettingsModule() = default;

SettingsPages &SettingsModule::settingsPages() {
    if (!_settingsPages) {
        // Stored before the callback runs, so a callback that asks for settingsPages() gets this
        // object and starts no second fill.
        _settingsPages = std::make_unique<SettingsPages>();
        if (_fillPages) _fillPages(*_settingsPages);
    }
    return *_settingsPages;
}

}  // namespace quillory
