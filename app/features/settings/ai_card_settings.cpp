/*
 * Holds the fixed tables of AI languages and card picture styles and reads the three AI card
 * preferences. The style reader checks the stored code against the style table, while the language
 * and mode readers hand back the stored text as it is, so the name lookups carry their own
 * fallback for unknown codes.
 */
#include "features/settings/ai_card_settings.h"

#include "l10n/texts/settings_texts.h"
#include "services/preferences.h"

namespace quillory::ai_card_settings {

const QList<QPair<QString, QString>> &aiLanguages() {
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the returned reference.
    static const QList<QPair<QString, QString>> kLanguages = {
        {"en", "English"},
        {"de", "Deutsch"},
        {"es", QString::fromUtf8("Español")},
        {"fr", QString::fromUtf8("Français")},
        {"ar", QString::fromUtf8("العربية")},
        {"fa", QString::fromUtf8("فارسی")},
        {"it", "Italiano"},
        {"zh", QString::fromUtf8("中文")},
        {"ru", QString::fromUtf8("Русский")},
        {"ja", QString::fromUtf8("日本語")},
        {"ko", QString::fromUtf8("한국어")},
        {"tr", QString::fromUtf8("Türkçe")},
        {"nl", "Nederlands"},
        {"sv", "Svenska"},
        {"no", "Norsk"},
        {"el", QString::fromUtf8("Ελληνικά")},
    };
    return kLanguages;
}

QString aiLanguageName(const QString &code) {
    // The code must match exactly: "de" gives "Deutsch", while "DE" or "de-AT" falls through to
    // "English".
    for (const auto &[c, name] : aiLanguages())
        if (c == code) return name;
    return QStringLiteral("English");
}

const QStringList &cardImageStyles() {
    static const QStringList kStyles = {"default", "gaming", "anime",      "animation", "fantasy", "realistic",
                                        "funny",   "comic",  "watercolor", "pixel",     "minimal"};
    return kStyles;
}

QString cardImageStyleName(const SettingsTexts &l, const QString &code) {
    if (code == QLatin1String("gaming")) return l.cardImageStyleGaming();
    if (code == QLatin1String("anime")) return l.cardImageStyleAnime();
    if (code == QLatin1String("animation")) return l.cardImageStyleAnimation();
    if (code == QLatin1String("fantasy")) return l.cardImageStyleFantasy();
    if (code == QLatin1String("realistic")) return l.cardImageStyleRealistic();
    if (code == QLatin1String("funny")) return l.cardImageStyleFunny();
    if (code == QLatin1String("comic")) return l.cardImageStyleComic();
    if (code == QLatin1String("watercolor")) return l.cardImageStyleWatercolor();
    if (code == QLatin1String("pixel")) return l.cardImageStylePixel();
    if (code == QLatin1String("minimal")) return l.cardImageStyleMinimal();
    // "default" has no test of its own above: it ends here together with the unknown codes.
    return l.cardImageStyleDefault();
}

QString cardImageStylePreview(const QString &code) {
    // The code goes into the path as it is: "pixel" gives ":/images/card_styles/pixel.jpg".
    return QStringLiteral(":/images/card_styles/") + code + QStringLiteral(".jpg");
}

QString aiLanguage(const Preferences &prefs) {
    // contains() tells an absent key from a stored empty text: only the absent key gives "en".
    return prefs.contains(QLatin1String(kLanguageKey)) ? prefs.getString(QLatin1String(kLanguageKey))
                                                       : QStringLiteral("en");
}

QString aiMode(const Preferences &prefs) {
    return prefs.contains(QLatin1String(kModeKey)) ? prefs.getString(QLatin1String(kModeKey))
                                                   : QStringLiteral("normal");
}

QString readCardImageStyle(const Preferences &prefs) {
    // The table test replaces a contains() call on the preferences: a text outside the table, an
    // empty one included, becomes "default".
    const QString style = prefs.getString(QLatin1String(kStyleKey));
    return cardImageStyles().contains(style) ? style : QStringLiteral("default");
}

}  // namespace quillory::ai_card_settings
