#include "config/app_themes.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

struct LookCase {
    const char *name;
    const char *expectedLook;
    bool dark;
    const char *family;
    QRgb surface;
    QRgb primary;
};

TEST(AppThemes, EachNameGivesItsLookAndUnknownNamesTheDefault) {
    const LookCase cases[] = {
        {"default", "default", true, "LexendDeca", 0xFF200F50, 0xFFD8CAFF},
        {"papercraft", "papercraft", false, "Flower", 0xFFFFF8E1, 0xFF8D6E63},
        {"anime", "anime", true, "Flower", 0xFF1A0A2E, 0xFFFF69B4},
        {"fantasy", "fantasy", true, "Cinzel", 0xFF1A0F0A, 0xFFDAA520},
        {"ocean", "default", true, "LexendDeca", 0xFF200F50, 0xFFD8CAFF},
        {"", "default", true, "LexendDeca", 0xFF200F50, 0xFFD8CAFF},
    };
    for (const LookCase &c : cases) {
        SCOPED_TRACE(c.name);
        const AppTheme t = AppThemes::getTheme(QString::fromLatin1(c.name), QStringLiteral("en"));
        EXPECT_EQ(t.name, QLatin1String(c.expectedLook));
        EXPECT_EQ(t.dark, c.dark);
        EXPECT_EQ(t.fontFamily, QLatin1String(c.family));
        EXPECT_EQ(t.surface.rgba(), c.surface);
        EXPECT_EQ(t.primary.rgba(), c.primary);
        EXPECT_EQ(t.palette().color(QPalette::Window).rgba(), c.surface);
    }
}

TEST(AppThemes, TextLevelsCarrySizesWeightsAndColours) {
    const AppTheme paper = AppThemes::getTheme(QStringLiteral("papercraft"), QStringLiteral("en"));
    EXPECT_EQ(paper.style(TextLevel::DisplaySmall).weight, QFont::DemiBold);
    EXPECT_DOUBLE_EQ(paper.style(TextLevel::DisplayLarge).letterSpacing, 0.5);
    EXPECT_EQ(paper.style(TextLevel::HeadlineLarge).color.rgba(), 0xFF5D4037u);
    EXPECT_EQ(paper.style(TextLevel::BodyMedium).color.rgba(), 0xFF8D6E63u);
    EXPECT_EQ(paper.style(TextLevel::BodySmall).color.rgba(), 0xFF795548u);
    EXPECT_EQ(paper.style(TextLevel::LabelLarge).size, 16);

    const AppTheme def = AppThemes::getTheme(QStringLiteral("default"), QStringLiteral("en"));
    EXPECT_EQ(def.style(TextLevel::HeadlineLarge).size, 22);
    EXPECT_EQ(def.style(TextLevel::LabelSmall).size, 11);
    EXPECT_FALSE(def.stylesAppBar);
    EXPECT_EQ(def.navUnselected.alphaF(), def.navSelected.alphaF() * 0.6f);
    EXPECT_EQ(AppThemes::getTheme(QStringLiteral("anime"), QStringLiteral("en")).appBarTitle.weight, QFont::Bold);
}

TEST(AppThemes, ArabicAndPersianUseVazirmatnExceptForChromeLabels) {
    for (const char *lang : {"ar", "fa"}) {
        SCOPED_TRACE(lang);
        const AppTheme t = AppThemes::getTheme(QStringLiteral("fantasy"), QString::fromLatin1(lang));
        EXPECT_EQ(t.style(TextLevel::BodyLarge).family, QStringLiteral("Vazirmatn"));
        EXPECT_EQ(t.appBarTitle.family, QStringLiteral("Cinzel"));
        EXPECT_EQ(t.buttonLabel.family, QStringLiteral("Cinzel"));
        EXPECT_EQ(t.navLabelSelected.family, QStringLiteral("Cinzel"));
    }
    EXPECT_EQ(AppThemes::getFontFamily(QStringLiteral("de"), QStringLiteral("Cinzel")), QStringLiteral("Cinzel"));
    EXPECT_EQ(AppThemes::getFontFamily(QStringLiteral("fa"), QStringLiteral("Cinzel")), QStringLiteral("Vazirmatn"));
}

}  // namespace
}  // namespace quillory
