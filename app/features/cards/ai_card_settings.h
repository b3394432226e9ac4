#pragma once

#include <QString>

namespace quillory {

class Preferences;

// The AI card preferences as their readers see them.
namespace ai_card_settings {

// "ai_language", "en" when unset.
QString aiLanguage(const Preferences &prefs);
// "ai_mode", "normal" when unset.
QString aiMode(const Preferences &prefs);
// "card_image_style" when it is one of the known styles, else "default".
QString readCardImageStyle(const Preferences &prefs);

}  // namespace ai_card_settings
}  // namespace quillory
