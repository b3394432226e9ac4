#include "config/app_themes.h"

namespace quillory {

QFont TextStyle::font() const {
    QFont f(family);
    f.setPixelSize(qMax(1, qRound(size)));
    f.setWeight(weight);
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

QPalette AppTheme::palette() const {
    QPalette p;
    const QColor text = style(TextLevel::BodyLarge).color;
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
        p.setColor(g, QPalette::PlaceholderText, QColor(text.red(), text.green(), text.blue(), 150));
        p.setColor(g, QPalette::BrightText, error);
    }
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

constexpr QRgb kWhite = 0xFFFFFFFF;

struct LevelSpec {
    qreal size;
    QFont::Weight weight;
    qreal spacing;
};

struct LookSpec {
    bool dark;
    const char *font;
    QRgb surface, primary, secondary, error, onPrimary, onSurface, highest;
    // Main text colour per kind (display, headline, title, body, label).
    QRgb display, headline, title, body, label;
    QRgb small;  // small body and small label
    QRgb nav;
    LevelSpec levels[kTextLevelCount];
    QFont::Weight chromeWeight;  // app bar title, raised buttons, selected nav label
    bool styled;                 // app bar, buttons and nav labels styled
};

constexpr auto B = QFont::Bold, S = QFont::DemiBold, M = QFont::Medium, R = QFont::Normal;

const LookSpec kLookDefault{true,
                            "LexendDeca",
                            0xFF200F50,
                            0xFFD8CAFF,
                            0xFFCA89FF,
                            0xFFDD01FF,
                            kWhite,
                            kWhite,
                            0xFFD2C2FF,
                            kWhite,
                            kWhite,
                            kWhite,
                            kWhite,
                            kWhite,
                            0xFFD2C2FF,
                            kWhite,
                            {{32, B, 0},
                             {28, B, 0},
                             {24, B, 0},
                             {22, S, 0},
                             {20, S, 0},
                             {18, S, 0},
                             {20, M, 0},
                             {16, M, 0},
                             {14, M, 0},
                             {16, R, 0},
                             {14, R, 0},
                             {12, R, 0},
                             {14, M, 0},
                             {12, M, 0},
                             {11, M, 0}},
                            S,
                            false};

const LookSpec kLookPapercraft{false,
                               "Flower",
                               0xFFFFF8E1,
                               0xFF8D6E63,
                               0xFFFF8A65,
                               0xFFE57373,
                               0xFFF5F5F5,
                               0xFF3E2723,
                               0xFFEFEBE9,
                               0xFF3E2723,
                               0xFF5D4037,
                               0xFF6D4C41,
                               0xFF8D6E63,
                               0xFF6D4C41,
                               0xFF795548,
                               0xFF8D6E63,
                               {{32, B, 0.5},
                                {28, B, 0.4},
                                {24, S, 0.3},
                                {26, S, 0},
                                {24, S, 0},
                                {22, S, 0},
                                {22, M, 0},
                                {18, M, 0},
                                {16, M, 0},
                                {16, R, 0},
                                {14, R, 0},
                                {12, R, 0},
                                {16, M, 0},
                                {14, M, 0},
                                {12, M, 0}},
                               S,
                               true};

const LookSpec kLookAnime{true,
                          "Flower",
                          0xFF1A0A2E,
                          0xFFFF69B4,
                          0xFF9370DB,
                          0xFFFF1493,
                          0xFFFFB6C1,
                          0xFFFFB6C1,
                          0xFF2A1A3E,
                          0xFFFFB6C1,
                          0xFFFFB6C1,
                          0xFFFFB6C1,
                          0xFFFFB6C1,
                          0xFFFFB6C1,
                          0xFFFF69B4,
                          0xFFFF69B4,
                          {{32, B, 1.0},
                           {28, B, 0.8},
                           {24, B, 0.6},
                           {26, B, 0},
                           {24, B, 0},
                           {22, B, 0},
                           {22, S, 0},
                           {18, S, 0},
                           {16, S, 0},
                           {16, R, 0},
                           {14, R, 0},
                           {12, R, 0},
                           {16, S, 0},
                           {14, S, 0},
                           {12, S, 0}},
                          B,
                          true};

const LookSpec kLookFantasy{true,
                            "Cinzel",
                            0xFF1A0F0A,
                            0xFFDAA520,
                            0xFF8B6914,
                            0xFFFF6B6B,
                            0xFFFFE4B5,
                            0xFFFFE4B5,
                            0xFF2D1F1A,
                            0xFFFFE4B5,
                            0xFFFFE4B5,
                            0xFFFFE4B5,
                            0xFFFFE4B5,
                            0xFFFFE4B5,
                            0xFFDAA520,
                            0xFFDAA520,
                            {{32, S, 2.0},
                             {28, S, 1.5},
                             {24, M, 1.2},
                             {26, S, 0},
                             {24, S, 0},
                             {22, S, 0},
                             {22, M, 0},
                             {18, M, 0},
                             {16, M, 0},
                             {16, R, 0},
                             {14, R, 0},
                             {12, R, 0},
                             {16, M, 0},
                             {14, M, 0},
                             {12, M, 0}},
                            S,
                            true};

QRgb levelColour(const LookSpec &spec, int level) {
    const auto l = static_cast<TextLevel>(level);
    if (l == TextLevel::BodySmall || l == TextLevel::LabelSmall) return spec.small;
    switch (level / 3) {
        case 0:
            return spec.display;
        case 1:
            return spec.headline;
        case 2:
            return spec.title;
        case 3:
            return spec.body;
        default:
            return spec.label;
    }
}

}  // namespace

bool isKnown(const QString &themeName) {
    return themeName == kDefault || themeName == kPapercraft || themeName == kAnime || themeName == kFantasy;
}

QString getFontFamily(const QString &languageCode, const QString &fontFamily) {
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

    AppTheme t;
    t.name = name;
    t.dark = spec->dark;
    t.ownFontFamily = QString::fromLatin1(spec->font);
    t.fontFamily = getFontFamily(languageCode, t.ownFontFamily);
    t.surface = QColor::fromRgba(spec->surface);
    t.primary = QColor::fromRgba(spec->primary);
    t.secondary = QColor::fromRgba(spec->secondary);
    t.error = QColor::fromRgba(spec->error);
    t.onPrimary = QColor::fromRgba(spec->onPrimary);
    t.onSurface = QColor::fromRgba(spec->onSurface);
    t.surfaceContainerHighest = QColor::fromRgba(spec->highest);
    t.navSelected = QColor::fromRgba(spec->nav);
    t.navUnselected = t.navSelected;
    t.navUnselected.setAlphaF(0.6f);
    for (int i = 0; i < kTextLevelCount; ++i) {
        const LevelSpec &l = spec->levels[i];
        t.text[i] = TextStyle{t.fontFamily, l.size, l.weight, l.spacing, QColor::fromRgba(levelColour(*spec, i))};
    }
    // These three places keep the theme's own family, also for Arabic and Persian.
    t.stylesAppBar = spec->styled;
    t.appBarTitle = TextStyle{t.ownFontFamily, 24, spec->chromeWeight, 0, t.onSurface};
    t.buttonLabel = TextStyle{t.ownFontFamily, 16, spec->chromeWeight, 0, t.onPrimary};
    t.stylesNavLabels = spec->styled;
    t.navLabelSelected = TextStyle{t.ownFontFamily, 12, spec->chromeWeight, 0, t.navSelected};
    t.navLabelUnselected = TextStyle{t.ownFontFamily, 12, QFont::Normal, 0, t.navUnselected};
    return t;
}

}  // namespace AppThemes

}  // namespace quillory
