/*
 * Runs the whole app in a phone-sized window and checks the bottom menu as part of the home
 * screen. The first test follows each click from the menu to the home screen's current tab and
 * back to the menu's selected position, then changes the connection and at last the window width.
 * The second builds one app for each mix of look, language and connection and checks what is
 * drawn. Both set up a session first and take the home screen from the navigator's current route,
 * so /home must be opened before the page is read.
 */
#include <QAbstractButton>
#include <QTest>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/home/ui/home.screen.h"
#include "features/home/ui/modern.menu.h"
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

// The bottom menu on the home screen's phone layout.
class PhoneHomeTest : public test::AppServerTest {};

TEST_F(PhoneHomeTest, MenuSwitchesTabsShowsTheConnectionAndGivesWayToTheRail) {
    useSessionOf("ada@example.com");
    QuilloryApp app(QStringLiteral("en"), QStringLiteral("fantasy"));
    app.resize(420, 860);
    app.show();
    app.navigator().pushReplacementNamed(QStringLiteral("/home"), 2);
    // The cast gives null when the route shows some other page, and the assertion below then ends
    // the test before the pointer is used.
    auto *home = dynamic_cast<HomeScreen *>(app.navigator().currentRoute()->page());
    ASSERT_NE(home, nullptr);
    ModernMenu *menu = home->bottomMenu();
    ASSERT_TRUE(menu && menu->isVisible());
    EXPECT_EQ(menu->geometry(), QRect(0, home->height() - ModernMenu::kHeight, home->width(), ModernMenu::kHeight));
    EXPECT_TRUE(menu->isRocketLoopRegistered());

    QTest::mouseClick(menu->tabButton(1), Qt::LeftButton);
    EXPECT_EQ(home->currentIndex(), HomeScreen::Decks);
    EXPECT_EQ(menu->selectedPosition(), 1);
    QAbstractButton *centre = menu->centreButton();
    // The button's box is larger than its circle, so the click goes to the middle across and 38
    // above the bottom edge; a corner of the box would not count as the button.
    QTest::mouseClick(centre, Qt::LeftButton, {}, QPoint(centre->width() / 2, centre->height() - 10 - 28));
    EXPECT_EQ(home->currentIndex(), HomeScreen::Dashboard);
    // The dashboard belongs to the centre button, so no tab button is selected, which the menu
    // reports as -1.
    EXPECT_EQ(menu->selectedPosition(), -1);

    app.context().connectionProvider().setOnline(false);
    EXPECT_TRUE(menu->offlineBadge()->isVisible());
    app.context().connectionProvider().setOnline(true);
    EXPECT_FALSE(menu->offlineBadge()->isVisible());

    app.resize(1100, 780);  // wide: the rail instead, and no rocket behind it
    // Lets the events queued by the resize run before the layout is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(menu->isRocketLoopRegistered());
}

// Each look, offline and Arabic at a phone size: drawn, the bottom menu with
// its centre and tab buttons in view (and the offline badge), the top bar above.
TEST_F(PhoneHomeTest, RendersEachLookOfflineAndInArabic) {
    useSessionOf("ada@example.com");
    _env.preferences().setInt(UserStars::kPrefKey, 1234);
    // The name labels the picture and is kept apart from the theme, because themes repeat: default
    // is also used by the offline shot and fantasy by the Arabic one.
    const struct {
        const char *name;
        const char *lang;
        const char *theme;
        int tab;
        bool offline;
    } shots[] = {{"default", "en", "default", 2, false}, {"fantasy", "en", "fantasy", 2, false},
                 {"anime", "en", "anime", 3, false},     {"papercraft", "en", "papercraft", 5, false},
                 {"offline", "en", "default", 6, true},  {"arabic", "ar", "fantasy", 3, true}};
    for (const auto &s : shots) {
        QuilloryApp app(QString::fromLatin1(s.lang), QString::fromLatin1(s.theme));
        app.resize(420, 860);
        app.show();
        app.navigator().pushReplacementNamed(QStringLiteral("/home"), s.tab);
        auto *home = dynamic_cast<HomeScreen *>(app.navigator().currentRoute()->page());
        ASSERT_NE(home, nullptr);
        ASSERT_NE(home->bottomMenu(), nullptr);
        EXPECT_TRUE(home->bottomMenu()->isVisible());
        // Goes offline only once the page is up, so the menu has to react to the change, and
        // before the animations are stepped, so the badge is in the picture.
        if (s.offline) app.context().connectionProvider().setOnline(false);
        test::stepAnimations(std::chrono::milliseconds(500));  // the pictures after the animations
        test::settleStartedWork();                             // and after the work going offline started
        const QString name = QStringLiteral("phone_home_%1").arg(QLatin1String(s.name));
        std::vector<test::ShownPart> parts = {{"modernMenu", {420, ModernMenu::kHeight}},
                                              {"menuCentre", {56, 56}},
                                              {"menuTab0", {40, 40}},
                                              {"menuTab3", {40, 40}},
                                              {"topBar", {400, 40}}};
        // The badge is hidden while online, so it is asked for only in the offline shots.
        if (s.offline) parts.push_back({"offlineBadge", {40, 20}});
        EXPECT_TRUE(test::looksDrawn(app, name, parts, std::chrono::seconds(5))) << s.name;
    }
}

}  // namespace
}  // namespace quillory
