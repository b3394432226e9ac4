#pragma once

#include <functional>
#include <memory>

namespace quillory {

class Core;
class SettingsPages;

// The settings screens and the sections the features add to their pages.
class SettingsModule {
public:
    // `fillPages` adds the sections of the features above.
    SettingsModule(Core &core, std::function<void(SettingsPages &)> fillPages);
    ~SettingsModule();
    SettingsModule(const SettingsModule &) = delete;
    SettingsModule &operator=(const SettingsModule &) = delete;

    Core &core() { return _core; }
    // A module answers for the core and the modules it stands on.
    operator Core &() { return _core; }

    // Filled on first use.
    SettingsPages &settingsPages();

private:
    Core &_core;
    std::function<void(SettingsPages &)> _fillPages;
    std::unique_ptr<SettingsPages> _settingsPages;
};

}  // namespace quillory
