#pragma once

namespace quillory {

class AiModule;
class CardsModule;
class DeckModules;
class FocusModule;
class GoalModule;
class MediaModule;
class RemindersModule;
class SettingsPages;
class StudyModule;
class TextActionsModule;

// The modules whose views the settings pages and the deck host show.
struct FeaturePageModules {
    RemindersModule &reminders;
    FocusModule &focus;
    GoalModule &goal;
    TextActionsModule &textActions;
};
struct FeatureDeckViews {
    StudyModule &study;
    CardsModule &cards;
    AiModule &ai;
    MediaModule &media;
};

// What the features hand the hosts below them: their own settings sections
// and the module views the deck host shows. A new feature adds its lines
// here; the hosts know none of the features.
void addFeatureSettingsSections(SettingsPages &pages, FeaturePageModules app);
void addFeatureDeckModules(DeckModules &modules, FeatureDeckViews app);

}  // namespace quillory
