#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace quillory {

class SettingsTexts;
class Preferences;

// The AI card preferences and their tables, as their readers see them.
namespace ai_card_settings {

inline constexpr const char *kLanguageKey = "ai_language";
inline constexpr const char *kModeKey = "ai_mode";
inline constexpr const char *kStyleKey = "card_image_style";

// The languages AI answers in, in the order the picker lists them: code and
// the language's own name.
const QList<QPair<QString, QString>> &aiLanguages();
// The name shown for an AI language; "English" for a code not in the table.
QString aiLanguageName(const QString &code);

// The eleven picture styles, "default" first, in the style sheet's order.
const QStringList &cardImageStyles();
// The style's name in `l`; the default style's for any unknown code.
QString cardImageStyleName(const SettingsTexts &l, const QString &code);
// The style's preview picture (a resource path).
QString cardImageStylePreview(const QString &code);

// "ai_language", "en" when unset.
QString aiLanguage(const Preferences &prefs);
// "ai_mode", "normal" when unset.
QString aiMode(const Preferences &prefs);
// "card_image_style" when it is one of the known styles, else "default".
QString readCardImageStyle(const Preferences &prefs);

}  // namespace ai_card_settings
}  // namespace quillory
