#include "config/app_themes.h"

#include <gtest/gtest.h>

#include "config/look.h"

namespace quillory {
namespace {

struct LookCase {
    const char *name;
    const char *expectedLook;
    bool dark;
    const char *family;
};

TEST(AppThemes, EachNameGivesItsLookAndUnknownNamesTheDefault) {
    const LookCase cases[] = {
        {"default", "default", true, "LexendDeca"}, {"papercraft", "papercraft", false, "Flower"},
        {"anime", "anime", true, "Flower"},         {"fantasy", "fantasy", true, "Cinzel"},
        {"ocean", "default", true, "LexendDeca"},   {"", "default", true, "LexendDeca"},
    };
    for (const LookCase &c : cases) {
        SCOPED_TRACE(c.name);
        const AppTheme t = AppThemes::getTheme(QString::fromLatin1(c.name), QStringLiteral("en"));
        EXPECT_EQ(t.name, QLatin1String(c.expectedLook));
        EXPECT_EQ(t.dark, c.dark);
        EXPECT_EQ(t.fontFamily, QLatin1String(c.family));
        // The colours are the theme's roles; what they must satisfy is
        // checked over the role table.
        const ThemeRoles &roles = Theme::roles(QLatin1String(c.expectedLook));
        EXPECT_EQ(t.surface, roles.surface);
        EXPECT_EQ(t.primary, roles.primary);
        EXPECT_EQ(t.palette().color(QPalette::Window), roles.surface);
        EXPECT_EQ(t.palette().color(QPalette::WindowText), roles.onSurface);
        EXPECT_GE(Theme::contrast(t.palette().color(QPalette::WindowText), t.palette().color(QPalette::Window)), 4.5);
    }
}

TEST(AppThemes, TextLevelsCarrySizesWeightsAndColours) {
    const AppTheme paper = AppThemes::getTheme(QStringLiteral("papercraft"), QStringLiteral("en"));
    EXPECT_EQ(paper.style(TextLevel::DisplaySmall).weight, QFont::DemiBold);
    EXPECT_DOUBLE_EQ(paper.style(TextLevel::DisplayLarge).letterSpacing, 0.5);
    // Each level takes its kind's colour; small body and small label their own.
    const ThemeRoles &roles = Theme::roles(QStringLiteral("papercraft"));
    EXPECT_EQ(paper.style(TextLevel::HeadlineLarge).color, roles.headlineText);
    EXPECT_EQ(paper.style(TextLevel::BodyMedium).color, roles.bodyText);
    EXPECT_EQ(paper.style(TextLevel::BodySmall).color, roles.smallText);
    EXPECT_EQ(paper.style(TextLevel::LabelSmall).color, roles.smallText);
    EXPECT_NE(roles.headlineText, roles.bodyText);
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
