/*
 * Checks the navigation rail by itself: the pictures and colours of each look, the callbacks, the
 * tooltips and the offline badge. The fixture builds the rail with two callbacks, one that records
 * chosen items and one that counts taps on settings. The rail reports clicks but leaves its
 * selection alone, so tests call setSelectedItem in the home screen's place. Theme and language
 * reach it through the context's providers. Most tests never show the rail; the click test does,
 * and there colours fade instead of changing at once.
 */
#include "features/home/ui/tablet_navigation_rail.h"

#include <QAbstractButton>
#include <QImage>
#include <QTest>
#include <memory>

#include "app_context.h"
#include "l10n/texts/home_texts.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "support/app_test.h"
#include "widgets/common/menu_icons.h"

namespace quillory {
namespace {

class NavigationRailTest : public test::AppTest {
protected:
    void SetUp() override {
        test::AppTest::SetUp();
        context.themeProvider().setProfileThemeRequest({});  // no server here
    }
    void TearDown() override {
        // The rail goes before the base fixture is torn down and while the context it was given
        // still exists.
        _rail.reset();
        test::AppTest::TearDown();
    }
    // Builds a new rail on every call and destroys the one before, so an earlier reference is no
    // longer valid. The rail is sized but not shown.
    TabletNavigationRail &rail() {
        _rail = std::make_unique<TabletNavigationRail>(
            context, [this](int item) { chosen << item; }, [this] { ++settingsTaps; });
        _rail->resize(TabletNavigationRail::kWidth, 700);
        return *_rail;
    }
    void theme(const char *name) { context.themeProvider().setTheme(QString::fromLatin1(name)); }

    AppContext context;
    QList<int> chosen;
    int settingsTaps = 0;
    // Declared last so that it is destroyed before the context, the list and the counter that it
    // and its callbacks use.
    std::unique_ptr<TabletNavigationRail> _rail;
};

// How many pixels of `image` are close to `color` (any alpha above a half).
int pixelsNear(const QImage &image, const QColor &color) {
    // Plain ARGB32 keeps the channels unscaled by alpha, whatever format the picture came in, so a
    // partly clear gold pixel still compares as gold.
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = QColor::fromRgba(img.pixel(x, y));
            // Each channel may differ by at most 23. Papercraft's gold (217, 178, 4) and brown
            // (93, 64, 55) are 124 apart in red, so no pixel can count as both.
            if (c.alpha() > 128 && std::abs(c.red() - color.red()) < 24 && std::abs(c.green() - color.green()) < 24 &&
                std::abs(c.blue() - color.blue()) < 24)
                ++n;
        }
    return n;
}

TEST_F(NavigationRailTest, EachLookDrawsItsOwnPictureOnEveryItem) {
    // The last case is a theme name that does not exist and must give the default look. It comes
    // after papercraft, so a rail that ignored the unknown name would still show paper pictures
    // and fail.
    const struct {
        const char *theme;
        TabletNavigationRail::Look look;
        const char *icons[TabletNavigationRail::kItemCount + 1];  // the five items, then settings
    } cases[] = {
        {"default",
         TabletNavigationRail::Look::Default,
         {"menu/house", "menu/book", "menu/cards", "menu/cloud", "menu/checklist", "menu/gear"}},
        {"anime",
         TabletNavigationRail::Look::Anime,
         {"menu/capture_ball", "menu/note_pencil", "menu/cards", "menu/cloud", "menu/checklist", "menu/gear"}},
        {"fantasy",
         TabletNavigationRail::Look::Fantasy,
         {"menu/rocket", "menu/quill_scroll", "menu/cards", "menu/cloud", "menu/check_circle", "menu/palette"}},
        {"papercraft",
         TabletNavigationRail::Look::Papercraft,
         {"theme/papercraft/bird", "theme/papercraft/horse", "theme/papercraft/butterfly",
          "theme/papercraft/cloud-origami-paper", "theme/papercraft/checklist-origami-paper",
          "theme/papercraft/tulip"}},
        {"no-such-theme",
         TabletNavigationRail::Look::Default,
         {"menu/house", "menu/book", "menu/cards", "menu/cloud", "menu/checklist", "menu/gear"}},
    };
    TabletNavigationRail &r = rail();  // one rail: a theme change restyles it
    for (const auto &c : cases) {
        SCOPED_TRACE(c.theme);
        theme(c.theme);
        EXPECT_EQ(r.look(), c.look);
        // Runs one step past the items: index 5 is the settings picture, which has its own getter.
        for (int i = 0; i <= TabletNavigationRail::kItemCount; ++i) {
            const QString want = QStringLiteral(":/images/%1.svg").arg(QLatin1String(c.icons[i]));
            const QString got = i < TabletNavigationRail::kItemCount ? r.iconResource(i) : r.settingsIconResource();
            EXPECT_EQ(got, want) << i;
            // A matching path does not prove that the resource is there, so the picture is also
            // loaded and tinted.
            EXPECT_FALSE(MenuIcons::tinted(got, 24, Qt::black).isNull()) << "not a picture: " << got.toStdString();
        }
        // On paper every picture is 28; elsewhere the home icon stands out a little.
        EXPECT_EQ(r.iconSize(1), c.look == TabletNavigationRail::Look::Papercraft ? 28 : 24);
        // Equality is allowed for papercraft, where both are 28.
        EXPECT_GE(r.iconSize(0), r.iconSize(1));
    }
}

TEST_F(NavigationRailTest, SelectedItemIsLitAndTheOthersDimmedInEachLook) {
    // White at alpha 153 is 60 % opaque (153 / 255). Anime and papercraft dim with a different
    // solid colour instead.
    const struct {
        const char *theme;
        QColor lit;
        QColor dimmed;
    } cases[] = {
        {"default", Qt::white, QColor(255, 255, 255, 153)},
        {"fantasy", Qt::white, QColor(255, 255, 255, 153)},
        {"anime", Qt::white, QColor::fromRgba(0xFF9370DB)},
        {"papercraft", QColor::fromRgba(0xFFD9B204), QColor::fromRgba(0xFF5D4037)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.theme);
        theme(c.theme);
        TabletNavigationRail &r = rail();
        // The rail has not been shown, so the colours are at their end values right away and the
        // loop reads them without waiting.
        r.setSelectedItem(3);
        for (int i = 0; i < TabletNavigationRail::kItemCount; ++i)
            EXPECT_EQ(r.iconColor(i).rgba(), (i == 3 ? c.lit : c.dimmed).rgba()) << i;
    }
}

TEST_F(NavigationRailTest, PapercraftTintsOnlyTheSelectedPictureWithThePrimaryColour) {
    theme("papercraft");
    TabletNavigationRail &r = rail();
    r.setSelectedItem(1);
    const QColor primary = QColor::fromRgba(TabletNavigationRail::kPaperPrimary);
    const QColor brown = QColor::fromRgba(0xFF5D4037);
    // grab() paints the item even though the rail is not shown, so the test judges real pixels and
    // not just the colour the rail reports.
    const QImage lit = r.item(1)->grab().toImage();
    const QImage resting = r.item(4)->grab().toImage();
    // The horse is gold, the checklist brown; neither has a pixel of the other.
    EXPECT_GT(pixelsNear(lit, primary), 40);
    // Not one brown pixel may remain: the tint has to replace the resting colour completely, not
    // lie over parts of it.
    EXPECT_EQ(pixelsNear(lit, brown), 0);
    EXPECT_GT(pixelsNear(resting, brown), 40);
    EXPECT_EQ(pixelsNear(resting, primary), 0);
}

TEST_F(NavigationRailTest, ClicksCallBackAndTheHomeScreenDecidesWhatIsLit) {
    theme("anime");
    TabletNavigationRail &r = rail();
    r.show();
    // The rail has to be on screen before it is clicked; the assertion ends the test if the window
    // never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r));
    QTest::mouseClick(r.item(2), Qt::LeftButton);
    EXPECT_EQ(chosen, QList<int>{2});
    // The click was reported, yet item 0 stays selected. A checkable button would check itself
    // when clicked, so the two checks below make sure that the rail does not let this stand.
    EXPECT_EQ(r.selectedItem(), 0);
    EXPECT_TRUE(r.item(0)->isChecked());
    EXPECT_FALSE(r.item(2)->isChecked());
    QTest::mouseClick(r.item(0), Qt::LeftButton);  // the lit item clicked again stays lit
    EXPECT_TRUE(r.item(0)->isChecked());

    // Plays the home screen's part: only this call moves the light from item 0 to item 2.
    r.setSelectedItem(2);
    EXPECT_TRUE(r.item(2)->isChecked());
    EXPECT_FALSE(r.item(0)->isChecked());
    // The decorations cross-fade to their ends.
    EXPECT_TRUE(test::waitUntil([&] { return r.iconColor(2).rgba() == 0xFFFFFFFFu; }));
    EXPECT_TRUE(test::waitUntil([&] { return r.iconColor(0).rgba() == 0xFF9370DBu; }));

    QTest::mouseClick(r.settingsItem(), Qt::LeftButton);
    EXPECT_EQ(settingsTaps, 1);
    // Settings has its own callback and adds nothing here, while the click on the already lit item
    // 0 was reported like any other.
    EXPECT_EQ(chosen, (QList<int>{2, 0}));
    EXPECT_EQ(r.item(0)->toolTip(), QStringLiteral("Home"));
    EXPECT_EQ(r.item(4)->toolTip(), QStringLiteral("To-dos"));
    EXPECT_EQ(r.settingsItem()->toolTip(), QStringLiteral("Settings"));
    context.localeProvider().setLocale(QStringLiteral("de"));  // the tooltips follow the language
    ASSERT_NE(HomeTexts::current(), nullptr);
    EXPECT_EQ(r.item(0)->toolTip(), HomeTexts::current()->navHome());
    // Proves that the text really changed; if the language had stayed English, the comparison
    // above would pass as well.
    EXPECT_NE(r.item(0)->toolTip(), QStringLiteral("Home"));
    EXPECT_EQ(r.settingsItem()->toolTip(), HomeTexts::current()->commonSettings());
    // HomeTexts::current() is reached without the fixture's context, so English is put back for
    // whatever reads it next.
    context.localeProvider().setLocale(QStringLiteral("en"));

    EXPECT_FALSE(r.offlineBadge()->isVisible());
    r.setOnline(false);
    EXPECT_TRUE(r.offlineBadge()->isVisible());
    // The badge stands below the settings item, at the bottom.
    EXPECT_GT(r.offlineBadge()->geometry().top(), r.settingsItem()->geometry().bottom());
    r.setOnline(true);
    EXPECT_FALSE(r.offlineBadge()->isVisible());
}

}  // namespace
}  // namespace quillory
