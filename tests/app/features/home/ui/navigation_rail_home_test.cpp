/*
 * Runs the whole app in a wide window, where the home screen shows a navigation rail along its
 * left edge. openHome gives a test the home screen on a chosen tab; the tests then click the rail,
 * read the home screen's index and check that the rail lights the matching item. Connection
 * changes enter through the app's context and come out as the offline badge. The last test draws
 * each look twice, as the full window and as the rail alone at a higher pixel density.
 */
#include <QAbstractButton>
#include <QImage>
#include <QTest>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/home/ui/home.screen.h"
#include "features/home/ui/tablet_navigation_rail.h"
#include "features/reminders/reengagement_notification.service.h"
#include "features/rewards/user_stars.service.h"
#include "providers/connection.provider.h"
#include "quillory_app.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/preferences.h"
#include "support/animation_frames.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "ui/navigator.h"
#include "ui/toast.service.h"

namespace quillory {
namespace {

// The navigation rail on the home screen's wide layout.
class WideHomeTest : public test::AppServerTest {
protected:
    // The session is set up here, before a test builds its app.
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.com");
    }
    // Sizes and shows the window before opening the route, so the page comes up in the wide
    // layout. The result is null when the current route holds another page, so callers assert on
    // it first.
    static HomeScreen *openHome(QuilloryApp &app, int tab) {
        app.resize(1100, 780);
        app.show();
        app.navigator().pushReplacementNamed(QStringLiteral("/home"), tab);
        return dynamic_cast<HomeScreen *>(app.navigator().currentRoute()->page());
    }
};

TEST_F(WideHomeTest, RailSwitchesTabsAndFollowsTheConnection) {
    QuilloryApp app(QStringLiteral("en"), QStringLiteral("papercraft"));
    HomeScreen *home = openHome(app, HomeScreen::Library);
    ASSERT_NE(home, nullptr);
    TabletNavigationRail *rail = home->rail();
    ASSERT_TRUE(rail && rail->isVisible());
    // Item 0 is the fallback for a tab without an item.
    EXPECT_EQ(rail->selectedItem(), 0);  // the library has no item of its own
    EXPECT_EQ(rail->geometry(), QRect(0, 0, TabletNavigationRail::kWidth, home->height()));

    QTest::mouseClick(rail->item(1), Qt::LeftButton);
    EXPECT_EQ(home->currentIndex(), HomeScreen::Notebooks);
    EXPECT_EQ(rail->selectedItem(), 1);
    EXPECT_TRUE(rail->item(1)->isChecked());
    // The checked state changes at once but the icon's colour fades to its end, so only the colour
    // is waited for.
    EXPECT_TRUE(test::waitUntil([&] { return rail->iconColor(1).rgba() == TabletNavigationRail::kPaperPrimary; }));
    QTest::mouseClick(rail->item(3), Qt::LeftButton);
    EXPECT_EQ(home->currentIndex(), HomeScreen::Cloud);
    EXPECT_EQ(rail->selectedItem(), 3);

    app.context().connectionProvider().setOnline(false);
    EXPECT_TRUE(rail->offlineBadge()->isVisible());
    app.context().connectionProvider().setOnline(true);
    EXPECT_FALSE(rail->offlineBadge()->isVisible());
}

// Each look of the wide layout, one of them offline: drawn, the rail with its
// logo, items and settings in view (and the offline badge), and the rail's
// pictures at three times the pixel density.
TEST_F(WideHomeTest, RendersEachLook) {
    _env.preferences().setInt(UserStars::kPrefKey, 1234);
    // Each theme occurs once, so the theme alone is enough to keep the picture names apart.
    const struct {
        const char *theme;
        int tab;
        bool offline;
    } shots[] = {{"default", 2, false}, {"fantasy", 5, false}, {"anime", 3, false}, {"papercraft", 6, true}};
    constexpr QSize item(TabletNavigationRail::kItemSize, TabletNavigationRail::kItemSize);
    for (const auto &s : shots) {
        QuilloryApp app(QStringLiteral("en"), QString::fromLatin1(s.theme));
        HomeScreen *home = openHome(app, s.tab);
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(home->rail() && home->rail()->isVisible());
        if (s.offline) app.context().connectionProvider().setOnline(false);
        test::stepAnimations(std::chrono::milliseconds(500));  // the pictures after the animations
        test::settleStartedWork();                             // and after the work going offline started
        const QString name = QStringLiteral("wide_home_%1").arg(QLatin1String(s.theme));
        // Items 0 and 4 are the first and last of the five, so both ends of the row are checked.
        std::vector<test::ShownPart> parts = {
            {"navigationRail", {TabletNavigationRail::kWidth, 700}},
            {"railLogo", {TabletNavigationRail::kLogoSize, TabletNavigationRail::kLogoSize}},
            {"railItem0", item},
            {"railItem4", item},
            {"railSettings", item},
            {"topBar", {900, 40}}};
        if (s.offline) parts.push_back({"railOffline", {28, 28}});
        EXPECT_TRUE(test::looksDrawn(app, name, parts, std::chrono::seconds(5))) << s.theme;
        // The image has three times the rail's pixels in each direction. The ratio must be set
        // before rendering: the rail paints in its own units, and without it would fill just the
        // top left ninth.
        QImage rail(home->rail()->size() * 3, QImage::Format_ARGB32_Premultiplied);
        rail.setDevicePixelRatio(3);
        // A new QImage holds undefined pixels, so it is filled before the rail is painted over it.
        rail.fill(Qt::black);
        home->rail()->render(&rail);
        EXPECT_TRUE(test::isDrawn(rail, name + QStringLiteral("_rail"))) << s.theme;
    }
}

}  // namespace
}  // namespace quillory
