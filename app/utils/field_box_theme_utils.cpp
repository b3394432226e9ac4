/*
 * Turns loosely typed deck JSON into numbers, a progress percentage, a theme name and a glow
 * colour. Values of an unexpected type fall back to a default instead of throwing, so callers need
 * not check the shape of a deck first. sectionsOf supplies the map that calculateProgress weighs,
 * and the name from getCurrentThemeMode is what getThemeGlowColor expects.
 */
#include "utils/field_box_theme_utils.h"

#include <optional>

namespace quillory {

namespace {

std::optional<qint64> integerText(const QString &text) {
    bool ok = false;
    // Base 10 is fixed, so "010" is 10 and not octal. "4.0", an empty text or a number beyond 64
    // bits leaves ok false.
    const qint64 n = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// A count read through its text form: an integer or an integer text.
qint64 countOf(const FieldBoxThemeUtils::Json &sections, const char *key) {
    if (!sections.is_object()) return 0;
    const auto it = sections.find(key);
    if (it == sections.end()) return 0;
    if (it->is_number_integer()) return it->get<qint64>();
    if (it->is_string()) return integerText(QString::fromStdString(it->get<std::string>())).value_or(0);
    return 0;
}

}  // namespace

qint64 FieldBoxThemeUtils::safeParseInt(const Json &value) {
    if (value.is_number_integer()) return value.get<qint64>();
    if (value.is_string()) return integerText(QString::fromStdString(value.get<std::string>())).value_or(0);
    return 0;
}

qint64 FieldBoxThemeUtils::intField(const Json &map, const char *key) {
    if (!map.is_object()) return 0;
    const auto it = map.find(key);
    return it == map.end() ? 0 : safeParseInt(*it);
}

FieldBoxThemeUtils::Json FieldBoxThemeUtils::sectionsOf(const Json &deck) {
    // The contains test must come first: indexing a const Json with a missing key is undefined.
    if (deck.is_object() && deck.contains("sections") && deck["sections"].is_object()) return deck["sections"];
    return Json::object();
}

double FieldBoxThemeUtils::calculateProgress(const Json &sections, qint64 totalCards) {
    if (totalCards == 0) return 0;
    // With 4 in section_2, 2 in section_5 and 10 cards, this is 4 + 8 = 12, and 12 / 50 gives 24
    // percent. Ten cards all in section_5 give 40 / 50, or 80 percent.
    const qint64 weighted = countOf(sections, "section_2") + 2 * countOf(sections, "section_3") +
                            3 * countOf(sections, "section_4") + 4 * countOf(sections, "section_5");
    return double(weighted) / (5.0 * double(totalCards)) * 100.0;
}

QString FieldBoxThemeUtils::getCurrentThemeMode(const Json &boxStatus) {
    const auto it = boxStatus.is_object() ? boxStatus.find("mainButtonLevel") : boxStatus.end();
    const std::string level =
        boxStatus.is_object() && it != boxStatus.end() && it->is_string() ? it->get<std::string>() : std::string();
    // The match is exact and case-sensitive, so "continue" ends as "blue", as does a missing
    // level.
    if (level == "Continue") return QStringLiteral("purple");
    if (level == "Study") return QStringLiteral("green");
    if (level == "Start") return QStringLiteral("yellow");
    return QStringLiteral("blue");
}

QColor FieldBoxThemeUtils::getThemeGlowColor(const QString &mode, bool isAnime) {
    if (mode == QLatin1String("purple")) return QColor::fromRgba(isAnime ? 0xFF9370DB : 0xFF9C27B0);
    if (mode == QLatin1String("green")) return QColor::fromRgba(isAnime ? 0xFFFF69B4 : 0xFF4CAF50);
    if (mode == QLatin1String("yellow")) return QColor::fromRgba(isAnime ? 0xFFFFB6C1 : 0xFFFFC107);
    return QColor::fromRgba(isAnime ? 0xFF9370DB : 0xFF2196F3);
}

}  // namespace quillory
