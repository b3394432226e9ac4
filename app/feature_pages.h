#pragma once

namespace quillory {

class AppContext;
class DeckModules;
class SettingsPages;

// What the features hand the hosts below them: their own settings sections
// and the module views the deck host shows. A new feature adds its lines
// here; the hosts know none of the features.
void addFeatureSettingsSections(SettingsPages &pages, AppContext &app);
void addFeatureDeckModules(DeckModules &modules, AppContext &app);

}  // namespace quillory
