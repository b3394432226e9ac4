/*
 * Reads the AI card settings from the preferences, putting a default where a value is absent or,
 * for the image style, not a known one.
 */
#include "features/cards/ai_card_settings.h"

#include <QStringList>

#include "services/preferences.h"

namespace quillory::ai_card_settings {

QString aiLanguage(const Preferences &prefs) {
    // Only a missing key gives "en"; a stored value is returned unchecked, even an empty one.
    return prefs.contains(QStringLiteral("ai_language")) ? prefs.getString(QStringLiteral("ai_language"))
                                                         : QStringLiteral("en");
}

QString aiMode(const Preferences &prefs) {
    return prefs.contains(QStringLiteral("ai_mode")) ? prefs.getString(QStringLiteral("ai_mode"))
                                                     : QStringLiteral("normal");
}

QString readCardImageStyle(const Preferences &prefs) {
    static const QStringList kStyles = {"default", "gaming", "anime",      "animation", "fantasy", "realistic",
                                        "funny",   "comic",  "watercolor", "pixel",     "minimal"};
    const QString style = prefs.getString(QStringLiteral("card_image_style"));
    // The list check also covers an unset key. Matching is exact, so "Anime" falls back to
    // "default".
    return kStyles.contains(style) ? style : QStringLiteral("default");
}

}  // namespace quillory::ai_card_settings
