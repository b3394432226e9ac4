#pragma once

#include <QColor>
#include <QString>
#include <nlohmann/json.hpp>

namespace quillory {

// Readings of deck values for the deck screen.
class FieldBoxThemeUtils {
public:
    using Json = nlohmann::ordered_json;

    // 0 for null, the value of an integer, the parse of an integer text (0
    // when it is not one), 0 for anything else, decimals included.
    static qint64 safeParseInt(const Json &value);
    // safeParseInt of `map[key]`; 0 when the key is absent or `map` is not
    // a map.
    static qint64 intField(const Json &map, const char *key);
    // The deck's "sections" map; an empty map when absent or not a map.
    static Json sectionsOf(const Json &deck);
    // Positions 2 to 5 weighted 1 to 4, over five per card, as a percentage;
    // 0 when there are no cards. Counts are read through their text, so "4"
    // counts 4. Neither clamped nor rounded.
    static double calculateProgress(const Json &sections, qint64 totalCards);
    // "purple" (Continue), "green" (Study), "yellow" (Start), else "blue".
    static QString getCurrentThemeMode(const Json &boxStatus);
    static QColor getThemeGlowColor(const QString &mode, bool isAnime);
};

}  // namespace quillory
