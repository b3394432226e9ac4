/*
 * Turns a theme name and a language code into an AppTheme, the value that holds a look's colours,
 * text styles and palette. The type tables here give sizes, weights and spacing, while the colours
 * come from the shared role table through Theme::roles. getTheme joins the two, and
 * TextStyle::font and AppTheme::palette later turn the result into Qt objects. An AppTheme is a
 * plain copy, so a change of theme or language needs a new getTheme call.
 */
#include "config/app_themes.h"

#include "config/look.h"

namespace quillory {

// The colour is not part of the QFont, so whoever draws the text has to apply it separately. The
// namespace is spelled out in the call because a bare font would find this member function
// instead.
QFont TextStyle::font() const {
    QFont f = quillory::font(size, weight, family);
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

QPalette AppTheme::palette() const {
    QPalette p;
    const QColor text = style(TextLevel::BodyLarge).color;
    // Disabled is left out of this loop because it gets fainter colours of its own below.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Window, surface);
        p.setColor(g, QPalette::Base, surface);
        p.setColor(g, QPalette::AlternateBase, surfaceContainerHighest);
        p.setColor(g, QPalette::WindowText, onSurface);
        p.setColor(g, QPalette::Text, onSurface);
        p.setColor(g, QPalette::Button, primary);
        p.setColor(g, QPalette::ButtonText, onPrimary);
        p.setColor(g, QPalette::Highlight, primary);
        p.setColor(g, QPalette::HighlightedText, onPrimary);
        p.setColor(g, QPalette::Link, secondary);
        p.setColor(g, QPalette::ToolTipBase, surfaceContainerHighest);
        p.setColor(g, QPalette::ToolTipText, dark ? surface : onSurface);
        // Body text colour at alpha 150 of 255, about 59%, so a hint looks weaker than typed text.
        p.setColor(g, QPalette::PlaceholderText, QColor(text.red(), text.green(), text.blue(), 150));
        p.setColor(g, QPalette::BrightText, error);
    }
    // Disabled text is the normal text colour at 38% opacity, so it follows the theme without
    // needing a role of its own.
    QColor muted = onSurface;
    muted.setAlphaF(0.38f);
    p.setColor(QPalette::Disabled, QPalette::Window, surface);
    p.setColor(QPalette::Disabled, QPalette::Base, surface);
    p.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    p.setColor(QPalette::Disabled, QPalette::Text, muted);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
    p.setColor(QPalette::Disabled, QPalette::Button, surfaceContainerHighest);
    return p;
}

namespace AppThemes {

namespace {

// Size and spacing are in logical pixels, as in TextStyle, which takes these values unchanged.
struct LevelSpec {
    qreal size;
    QFont::Weight weight;
    qreal spacing;
};

// The type of a look; its colours are the theme's roles.
struct LookSpec {
    const char *font;
    // Indexed by TextLevel, so the rows below must keep the order of that enum.
    LevelSpec levels[kTextLevelCount];
    QFont::Weight chromeWeight;  // app bar title, raised buttons, selected nav label
    bool styled;                 // app bar, buttons and nav labels styled
};

constexpr auto B = QFont::Bold, S = QFont::DemiBold, M = QFont::Medium, R = QFont::Normal;

// Levels in order: display, headline, title, body, label; large / medium / small.
// clang-format off
const LookSpec kLookDefault{"LexendDeca", {
    {32, B, 0}, {28, B, 0}, {24, B, 0},
    {22, S, 0}, {20, S, 0}, {18, S, 0},
    {20, M, 0}, {16, M, 0}, {14, M, 0},
    {16, R, 0}, {14, R, 0}, {12, R, 0},
    {14, M, 0}, {12, M, 0}, {11, M, 0}}, S, false};

const LookSpec kLookPapercraft{"Flower", {
    {32, B, 0.5}, {28, B, 0.4}, {24, S, 0.3},
    {26, S, 0}, {24, S, 0}, {22, S, 0},
    {22, M, 0}, {18, M, 0}, {16, M, 0},
    {16, R, 0}, {14, R, 0}, {12, R, 0},
    {16, M, 0}, {14, M, 0}, {12, M, 0}}, S, true};

const LookSpec kLookAnime{"Flower", {
    {32, B, 1.0}, {28, B, 0.8}, {24, B, 0.6},
    {26, B, 0}, {24, B, 0}, {22, B, 0},
    {22, S, 0}, {18, S, 0}, {16, S, 0},
    {16, R, 0}, {14, R, 0}, {12, R, 0},
    {16, S, 0}, {14, S, 0}, {12, S, 0}}, B, true};

const LookSpec kLookFantasy{"Cinzel", {
    {32, S, 2.0}, {28, S, 1.5}, {24, M, 1.2},
    {26, S, 0}, {24, S, 0}, {22, S, 0},
    {22, M, 0}, {18, M, 0}, {16, M, 0},
    {16, R, 0}, {14, R, 0}, {12, R, 0},
    {16, M, 0}, {14, M, 0}, {12, M, 0}}, S, true};
// clang-format on

QColor levelColour(const ThemeRoles &r, int level) {
    // The two small levels are picked out first because the division would put them with their
    // larger siblings: BodySmall is 11, and 11 / 3 = 3 means body. The division relies on three
    // sizes per kind in the enum, so HeadlineSmall, 5, gives 1.
    const auto l = static_cast<TextLevel>(level);
    if (l == TextLevel::BodySmall || l == TextLevel::LabelSmall) return r.smallText;
    switch (level / 3) {
        case 0:
            return r.displayText;
        case 1:
            return r.headlineText;
        case 2:
            return r.titleText;
        case 3:
            return r.bodyText;
        default:
            return r.labelText;
    }
}

}  // namespace

// A new look needs its name here, a branch in getTheme and a row in the role table. Without that
// row its colours would be the default theme's.
bool isKnown(const QString &themeName) {
    return themeName == kDefault || themeName == kPapercraft || themeName == kAnime || themeName == kFantasy;
}

QString getFontFamily(const QString &languageCode, const QString &fontFamily) {
    // The codes are compared exactly, so this expects the bare language code; "ar_EG" would keep
    // the given family.
    if (languageCode == QLatin1String("ar") || languageCode == QLatin1String("fa")) return QStringLiteral("Vazirmatn");
    return fontFamily;
}

AppTheme getTheme(const QString &themeName, const QString &languageCode) {
    const LookSpec *spec = &kLookDefault;
    QString name = kDefault;
    if (themeName == kFantasy) {
        spec = &kLookFantasy;
        name = kFantasy;
    } else if (themeName == kAnime) {
        spec = &kLookAnime;
        name = kAnime;
    } else if (themeName == kPapercraft) {
        spec = &kLookPapercraft;
        name = kPapercraft;
    }

    // The name has been normalised by now, so an unknown one such as "neon" takes both its type
    // and its colours from the default look.
    const ThemeRoles &r = Theme::roles(name);
    AppTheme t;
    t.name = name;
    t.dark = r.dark;
    t.ownFontFamily = QString::fromLatin1(spec->font);
    t.fontFamily = getFontFamily(languageCode, t.ownFontFamily);
    t.surface = r.surface;
    t.primary = r.primary;
    t.secondary = r.secondary;
    t.error = r.error;
    t.onPrimary = r.onPrimary;
    t.onSurface = r.onSurface;
    t.surfaceContainerHighest = r.surfaceHighest;
    t.navSelected = r.nav;
    // Derived from navSelected, which therefore has to be set first.
    t.navUnselected = Theme::alpha(t.navSelected, 0.6);
    for (int i = 0; i < kTextLevelCount; ++i) {
        const LevelSpec &l = spec->levels[i];
        t.text[i] = TextStyle{t.fontFamily, l.size, l.weight, l.spacing, levelColour(r, i)};
    }
    // These three places keep the theme's own family, also for Arabic and Persian.
    t.stylesAppBar = spec->styled;
    // These styles are filled in for the default look too. The two flags, false there, tell the
    // user of the theme whether to apply them. In Arabic, fantasy has Vazirmatn body text but a
    // Cinzel title.
    t.appBarTitle = TextStyle{t.ownFontFamily, 24, spec->chromeWeight, 0, t.onSurface};
    t.buttonLabel = TextStyle{t.ownFontFamily, 16, spec->chromeWeight, 0, t.onPrimary};
    t.stylesNavLabels = spec->styled;
    t.navLabelSelected = TextStyle{t.ownFontFamily, 12, spec->chromeWeight, 0, t.navSelected};
    t.navLabelUnselected = TextStyle{t.ownFontFamily, 12, QFont::Normal, 0, t.navUnselected};
    return t;
}

}  // namespace AppThemes

}  // namespace quillory
