#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <array>

namespace quillory {

// Text levels of a look, large / medium / small per kind.
enum class TextLevel {
    DisplayLarge,
    DisplayMedium,
    DisplaySmall,
    HeadlineLarge,
    HeadlineMedium,
    HeadlineSmall,
    TitleLarge,
    TitleMedium,
    TitleSmall,
    BodyLarge,
    BodyMedium,
    BodySmall,
    LabelLarge,
    LabelMedium,
    LabelSmall,
};
inline constexpr int kTextLevelCount = 15;

struct TextStyle {
    QString family;
    qreal size = 14;  // logical pixels
    QFont::Weight weight = QFont::Normal;
    qreal letterSpacing = 0;  // logical pixels
    QColor color;

    QFont font() const;
};

// The complete look of the app for one theme name and language.
struct AppTheme {
    QString name;  // the look actually used ("default" for unknown names)
    bool dark = true;
    QString fontFamily;     // the family text styles use (Vazirmatn for ar/fa)
    QString ownFontFamily;  // the theme's own family, kept for app bar, buttons and nav labels

    QColor surface;  // page and surface colour
    QColor primary;
    QColor secondary;
    QColor error;
    QColor onPrimary;  // also on secondary and on error
    QColor onSurface;
    QColor surfaceContainerHighest;
    QColor navSelected;
    QColor navUnselected;

    std::array<TextStyle, kTextLevelCount> text;

    // App bar and raised buttons: styled only by the three unlockable looks.
    bool stylesAppBar = false;
    TextStyle appBarTitle;
    TextStyle buttonLabel;
    // Bottom navigation labels; the default look sets no label font.
    bool stylesNavLabels = false;
    TextStyle navLabelSelected;
    TextStyle navLabelUnselected;

    const TextStyle &style(TextLevel level) const { return text[static_cast<int>(level)]; }
    QPalette palette() const;
    QFont baseFont() const { return style(TextLevel::BodyMedium).font(); }
};

namespace AppThemes {

inline const QString kDefault = QStringLiteral("default");
inline const QString kPapercraft = QStringLiteral("papercraft");
inline const QString kAnime = QStringLiteral("anime");
inline const QString kFantasy = QStringLiteral("fantasy");

bool isKnown(const QString &themeName);
// "fantasy", "anime" and "papercraft" give their own look, every other name the default.
AppTheme getTheme(const QString &themeName, const QString &languageCode);
// "Vazirmatn" for Arabic and Persian, else the given family.
QString getFontFamily(const QString &languageCode, const QString &fontFamily);

}  // namespace AppThemes

}  // namespace quillory
