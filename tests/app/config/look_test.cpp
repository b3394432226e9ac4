#include "config/look.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

#include "config/app_themes.h"

namespace quillory {
namespace {

// A foreground role read on a background role, and the ratio it must reach.
struct Pair {
    const char *what;
    QColor ThemeRoles::*foreground;
    QColor ThemeRoles::*background;
    double minimum;
};

constexpr double kText = 4.5;     // body text
constexpr double kControl = 3.0;  // rings and outlines a control is found by

const Pair kPairs[] = {
    {"text on surface", &ThemeRoles::onSurface, &ThemeRoles::surface, kText},
    {"display text on surface", &ThemeRoles::displayText, &ThemeRoles::surface, kText},
    {"headline text on surface", &ThemeRoles::headlineText, &ThemeRoles::surface, kText},
    {"title text on surface", &ThemeRoles::titleText, &ThemeRoles::surface, kText},
    {"body text on surface", &ThemeRoles::bodyText, &ThemeRoles::surface, kText},
    {"label text on surface", &ThemeRoles::labelText, &ThemeRoles::surface, kText},
    {"small text on surface", &ThemeRoles::smallText, &ThemeRoles::surface, kText},
    {"ink on panel", &ThemeRoles::ink, &ThemeRoles::panel, kText},
    {"ink on raised", &ThemeRoles::ink, &ThemeRoles::raised, kText},
    {"muted ink on panel", &ThemeRoles::inkMuted, &ThemeRoles::panel, kText},
    {"muted ink on raised", &ThemeRoles::inkMuted, &ThemeRoles::raised, kText},
    {"sheet ink on sheet", &ThemeRoles::sheetInk, &ThemeRoles::sheet, kText},
    {"sheet muted on sheet", &ThemeRoles::sheetMuted, &ThemeRoles::sheet, kText},
    {"ink on dialog", &ThemeRoles::ink, &ThemeRoles::dialog, kText},
    {"dim on dialog", &ThemeRoles::dim, &ThemeRoles::dialog, kText},
    {"focus ring on surface", &ThemeRoles::focusRing, &ThemeRoles::surface, kControl},
    {"focus ring on panel", &ThemeRoles::focusRing, &ThemeRoles::panel, kControl},
    {"focus ring on dialog", &ThemeRoles::focusRing, &ThemeRoles::dialog, kControl},
};

TEST(ThemeRoles, TextReadsOnItsSurfaceInEveryTheme) {
    int count = 0;
    const ThemeRoles *themes = Theme::all(&count);
    ASSERT_EQ(count, 4);
    QStringList failing;
    for (int i = 0; i < count; ++i) {
        const ThemeRoles &r = themes[i];
        for (const Pair &pair : kPairs) {
            const double ratio = Theme::contrast(r.*pair.foreground, r.*pair.background);
            if (ratio < pair.minimum)
                failing << QStringLiteral("%1: %2 (%3)").arg(r.theme, QLatin1String(pair.what)).arg(ratio, 0, 'f', 2);
        }
    }
    // The pairs below the line are colours the looks are given as they are:
    // papercraft's body text level, and the focus views' dim text on their
    // dialogs. They are kept as given.
    const QStringList given{QStringLiteral("papercraft: body text on surface (4.35)"),
                            QStringLiteral("papercraft: dim on dialog (4.29)")};
    EXPECT_EQ(failing, given) << failing.join(u'\n').toStdString();
}

TEST(ThemeRoles, ContrastFollowsTheStandardFormula) {
    EXPECT_NEAR(Theme::contrast(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(Theme::contrast(Qt::white, Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(Theme::contrast(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
    // A clear foreground is the background itself.
    EXPECT_NEAR(Theme::contrast(QColor(0, 0, 0, 0), Qt::white), 1.0, 1e-9);
}

TEST(ThemeRoles, UnknownNamesGetTheDefaultRolesAndTheLookAgrees) {
    EXPECT_EQ(&Theme::roles(QStringLiteral("ocean")), &Theme::roles(QStringLiteral("default")));
    int count = 0;
    const ThemeRoles *themes = Theme::all(&count);
    for (int i = 0; i < count; ++i) {
        const ThemeRoles &r = themes[i];
        SCOPED_TRACE(r.theme.toStdString());
        const AppTheme look = AppThemes::getTheme(r.theme, QStringLiteral("en"));
        EXPECT_EQ(look.surface, r.surface);
        EXPECT_EQ(look.onSurface, r.onSurface);
        EXPECT_EQ(look.style(TextLevel::BodyMedium).color, r.bodyText);
        // A dark theme's surface is dark and its text light, and the other way round.
        EXPECT_EQ(r.dark, Theme::contrast(r.surface, Qt::black) < Theme::contrast(r.surface, Qt::white));
        EXPECT_EQ(r.dark, Theme::contrast(r.ink, Qt::black) > Theme::contrast(r.ink, Qt::white));
        // The style sheet styles the bars from the roles, not the platform.
        EXPECT_TRUE(Theme::scrollBarStyleSheet(r).contains(Theme::css(r.scrollHandle)));
    }
}

TEST(Font, GivesPixelSizesWeightAndFamily) {
    const QFont f = font(15, QFont::DemiBold, QStringLiteral("LexendDeca"));
    EXPECT_EQ(f.pixelSize(), 15);
    EXPECT_EQ(f.weight(), QFont::DemiBold);
    EXPECT_EQ(f.families().value(0), QStringLiteral("LexendDeca"));
    EXPECT_EQ(font(13.6).pixelSize(), 14);
    EXPECT_EQ(font(0.2).pixelSize(), 1);  // never a size Qt refuses
    EXPECT_EQ(font(12).weight(), QFont::Normal);
}

}  // namespace
}  // namespace quillory
