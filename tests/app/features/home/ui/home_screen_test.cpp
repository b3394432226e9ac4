/*
 * Drives the whole app window through the home screen: landing on a tab, start-up work, tab
 * switching, the permission dialog, narrow and mirrored layouts. Most tests sign in against a test
 * server, build the app, replace the current route with the home route and then wait for work that
 * finishes in later events. The start from the splash uses scripted HTTP replies instead, because
 * it has to count requests. Preferences, the API token and the database outlive a single app
 * object, which lets a test prepare them before the app exists and read them after it acted.
 */
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/decks/full_sync.service.h"
#include "features/home/ui/home.screen.h"
#include "features/home/ui/tablet_navigation_rail.h"
#include "features/home/ui/top_bar.h"
#include "features/reminders/reengagement_notification.service.h"
#include "features/rewards/user_stars.service.h"
#include "features/sign_in/ui/splash.screen.h"
#include "l10n/texts/home_texts.h"
#include "providers/connection.provider.h"
#include "providers/locale.provider.h"
#include "quillory_app.h"
#include "services/api.service.h"
#include "services/credential_store.h"
#include "services/database.service.h"
#include "services/preferences.h"
#include "services/secure_storage.service.h"
#include "services/stores/cache.store.h"
#include "support/animation_frames.h"
#include "support/app_test.h"
#include "support/http_fixture.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "ui/navigator.h"
#include "ui/toast.service.h"

namespace quillory {
namespace {

using test::await;

using AppEnv = test::AppEnvironment;

class HomeScreenTest : public test::AppServerTest {
protected:
    // The first test waits for this "7" to arrive in the cache as the recorded version.
    void adjust(qserver::ServerOptions &options) override {
        options.releaseVersion = "7";
        options.releaseMessages = {"First news"};
    }
    void signIn() { useSessionOf("ada@example.com"); }
    // Replaces the current route with a home screen opened on tab 2, the dashboard. The result is
    // null when the page on top is something else. Each call puts up a new screen, so callers take
    // the new pointer and drop the old one.
    HomeScreen *openHome(QuilloryApp &app) {
        app.navigator().pushReplacementNamed(QStringLiteral("/home"), 2);
        return dynamic_cast<HomeScreen *>(app.navigator().currentRoute()->page());
    }
};

TEST_F(HomeScreenTest, SignedInLandsOnDashboardRecordsVersionAndSyncsOncePerToken) {
    signIn();
    // Declared before the app, so it outlives the registered step that counts into it.
    int syncRuns = 0;
    QuilloryApp app(QStringLiteral("en"), QStringLiteral("default"));
    FullSyncService &sync = app.context().fullSync();
    // Registered before the home screen opens, so that the first pass already includes it.
    sync.registerStep(QStringLiteral("count"), [&](FullSyncService::Progress) -> QCoro::Task<void> {
        ++syncRuns;
        co_return;
    });
    app.resize(1100, 780);
    app.show();
    HomeScreen *home = openHome(app);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->currentIndex(), HomeScreen::Dashboard);
    EXPECT_TRUE(home->isVisited(HomeScreen::Dashboard));
    EXPECT_FALSE(home->isVisited(HomeScreen::Library));
    // Both conditions are needed: the step counts while the pass is still running, and the token
    // is there only after a pass has succeeded.
    EXPECT_TRUE(test::waitUntil([&] { return syncRuns == 1 && sync.lastFullSyncToken(); }));
    EXPECT_EQ(sync.lastFullSyncToken(), ApiService::token());
    EXPECT_TRUE(test::waitUntil(
        [] { return await(CacheStore(DatabaseService::instance()).getAppVersion()) == QStringLiteral("7"); }));

    // A second home screen with the same token skips the full synchronisation.
    home = openHome(app);
    ASSERT_NE(home, nullptr);
    // Waits until the second screen has started its own work. Without this, a count still at 1
    // could just mean that the test looked too early.
    ASSERT_TRUE(test::waitUntil([&] { return home->startupWorkStarted(); }));
    EXPECT_FALSE(sync.isRunning());
    EXPECT_EQ(syncRuns, 1);
    EXPECT_EQ(app.navigator().currentRoute()->name(), QStringLiteral("/home"));
}

TEST_F(HomeScreenTest, NoTokenAnywhereWipesAndReturnsToLogin) {
    // A leftover setting; its absence at the end shows that the preferences were wiped and not
    // just the route changed.
    _env.preferences().setString(QStringLiteral("some_setting"), QStringLiteral("x"));
    QuilloryApp app(QStringLiteral("en"), QStringLiteral("default"));
    app.resize(1100, 780);
    app.show();
    openHome(app);
    ASSERT_TRUE(test::waitUntil([&] { return app.navigator().currentRoute()->name() == QStringLiteral("/login"); }));
    // The login page stands alone, with no home route beneath it to go back to.
    EXPECT_EQ(app.navigator().depth(), 1);
    EXPECT_FALSE(_env.preferences().contains(QStringLiteral("some_setting")));
}

TEST_F(HomeScreenTest, StoredTokenKeepsTheSessionAndStarsComeFromTheServer) {
    signIn();
    // Copied before the token in memory is cleared, since it is needed twice more: for the store
    // and to set it again.
    const QString token = *ApiService::token();
    await(SecureStorageService::saveToken(token));
    ApiService::setToken(std::nullopt);
    // An older total kept on the device. The total that arrives later must replace it both in the
    // top bar and in the preferences.
    _env.preferences().setInt(UserStars::kPrefKey, 5);
    QuilloryApp app(QStringLiteral("en"), QStringLiteral("default"));
    app.resize(1100, 780);
    app.show();
    ApiService::setToken(token);  // the splash would have loaded it; the check reads the store
    HomeScreen *home = openHome(app);
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return UserStars::total().has_value(); }));
    EXPECT_EQ(home->topBar()->shownStars(), *UserStars::total());
    EXPECT_EQ(_env.preferences().getInt(UserStars::kPrefKey), *UserStars::total());
    EXPECT_EQ(app.navigator().currentRoute()->name(), QStringLiteral("/home"));
}

TEST_F(HomeScreenTest, TabReturnsRefreshAtMostOncePerTenSeconds) {
    signIn();
    // The app runs on the test's clock, so the time between tab changes moves only through
    // advance().
    QuilloryApp app(QStringLiteral("en"), QStringLiteral("default"), _env.clock());
    app.resize(1100, 780);
    app.show();
    HomeScreen *home = openHome(app);
    ASSERT_NE(home, nullptr);

    home->updateIndex(HomeScreen::Decks);  // first visit: built, not refreshed
    EXPECT_TRUE(home->isVisited(HomeScreen::Decks));
    EXPECT_EQ(home->refreshCount(HomeScreen::Decks), 0);
    home->updateIndex(HomeScreen::Dashboard);  // initial tab, no time yet: refreshes at once
    EXPECT_EQ(home->refreshCount(HomeScreen::Dashboard), 1);
    // The limit includes its end: at 9,999 ms after the refresh nothing happens, and one more
    // millisecond makes 10,000 and refreshes.
    _env.clock().advance(9'999);
    home->updateIndex(HomeScreen::Dashboard);  // reselecting within 10 s is throttled
    EXPECT_EQ(home->refreshCount(HomeScreen::Dashboard), 1);
    _env.clock().advance(1);
    home->updateIndex(HomeScreen::Dashboard);
    EXPECT_EQ(home->refreshCount(HomeScreen::Dashboard), 2);
    // Each tab keeps its own time. The dashboard was refreshed at this very moment, yet Decks goes
    // by its first visit 10,000 ms ago and refreshes too.
    home->updateIndex(HomeScreen::Decks);  // visited 10 s ago
    EXPECT_EQ(home->refreshCount(HomeScreen::Decks), 1);
    EXPECT_EQ(home->currentIndex(), HomeScreen::Decks);
}

TEST_F(HomeScreenTest, ProgressTextsDriveTheBannerAndAFailedPassIsRetried) {
    signIn();
    std::vector<QString> seen;
    // Null until openHome() returns, and the step below reads through it. The step must therefore
    // run first from a later event, not while the screen is being opened.
    HomeScreen *homePtr = nullptr;
    bool fail = true;
    QuilloryApp app(QStringLiteral("en"), QStringLiteral("default"));
    FullSyncService &sync = app.context().fullSync();
    sync.registerStep(QStringLiteral("progress"), [&](FullSyncService::Progress progress) -> QCoro::Task<void> {
        progress(QStringLiteral("Syncing folder 2/7"));
        // Read inside the step, because the banner is empty again once the pass has ended.
        seen.push_back(homePtr->syncBannerText());
        progress(QStringLiteral("Cloud synced"));
        seen.push_back(homePtr->syncBannerText());
        // Thrown after both readings, so the banner texts are checked even on the pass that fails.
        if (fail) throw std::runtime_error("boom");
        co_return;
    });
    app.resize(1100, 780);
    app.show();
    homePtr = openHome(app);
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 2; }));
    const HomeTexts &l = *HomeTexts::current();
    // Only the count is taken from the progress text: "Syncing folder 2/7" becomes the translated
    // line for "2/7". A text without a count, such as "Cloud synced", gives the general line.
    EXPECT_EQ(seen[0], l.cloudSyncingCount(QStringLiteral("2/7")));
    EXPECT_EQ(seen[1], l.syncInProgress());
    EXPECT_TRUE(test::waitUntil([&] { return homePtr->syncBannerText().isEmpty(); }));
    // A failed pass leaves no token behind, and that is what makes the next home screen with the
    // same token synchronise again.
    EXPECT_FALSE(sync.lastFullSyncToken());

    fail = false;
    homePtr = openHome(app);
    EXPECT_TRUE(test::waitUntil([&] { return sync.lastFullSyncToken().has_value(); }));
}

TEST_F(HomeScreenTest, PermissionDialogAnswerIsStoredOnce) {
    signIn();
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow ? "allow" : "not now");
        // Both keys go back to the unanswered state in each round; the answer from the "not now"
        // round would otherwise keep the dialog from showing in the "allow" round.
        _env.preferences().setBool(reengagement_prefs::kDialogShown, false);
        _env.preferences().remove(reengagement_prefs::kEnabled);
        QStringList calls;
        // Installed before the app is built, so every notification call the app makes is recorded.
        MethodChannel(channels::kNotification)
            .setMethodCallHandler(MethodChannel::SyncHandler([&](const MethodCall &call) {
                calls << call.method;
                return MethodResult::success(true);
            }));
        QuilloryApp app(QStringLiteral("en"), QStringLiteral("default"));
        app.resize(1100, 780);
        app.show();
        openHome(app);
        QPushButton *button = nullptr;
        const QString name = allow ? QStringLiteral("reengagementAllow") : QStringLiteral("reengagementNotNow");
        ASSERT_TRUE(test::waitUntil([&] { return (button = app.findChild<QPushButton *>(name)) != nullptr; }));
        button->click();
        ASSERT_TRUE(test::waitUntil([&] { return _env.preferences().getBool(reengagement_prefs::kDialogShown); }));
        // The default is the opposite of the expected answer, so a key that was never written
        // fails the check: for "allow" it would read false, for "not now" true.
        EXPECT_EQ(_env.preferences().getBool(reengagement_prefs::kEnabled, !allow), allow);
        // Only "allow" may lead to the system's permission request; "not now" must not cause one.
        EXPECT_EQ(calls.contains(QStringLiteral("requestPermission")), allow);
        // The handler refers to the list of this round, so it has to go before the round ends.
        MethodChannel(channels::kNotification).clearMethodCallHandler();
    }
}

TEST_F(HomeScreenTest, PermissionDialogThatGoesWithTheScreenIsAskedAgain) {
    signIn();
    _env.preferences().setBool(reengagement_prefs::kDialogShown, false);
    _env.preferences().remove(reengagement_prefs::kEnabled);
    const auto asked = [](QuilloryApp &app) {
        return test::waitUntil(
            [&] { return app.findChild<QPushButton *>(QStringLiteral("reengagementNotNow")) != nullptr; });
    };
    {
        // This app is destroyed at the end of the block with its dialog still open and no button
        // pressed.
        QuilloryApp app(QStringLiteral("en"), QStringLiteral("default"));
        app.resize(1100, 780);
        app.show();
        openHome(app);
        ASSERT_TRUE(asked(app));
    }
    // The next start asks again. By the time its dialog shows, everything the
    // first dialog's end woke has run: an answer it left would have kept the
    // second one away.
    QuilloryApp again(QStringLiteral("en"), QStringLiteral("default"));
    again.resize(1100, 780);
    again.show();
    openHome(again);
    EXPECT_TRUE(asked(again)) << "not asked again";
    EXPECT_FALSE(_env.preferences().getBool(reengagement_prefs::kDialogShown)) << "no answer was given";
    // Asks whether the key exists, not for its value: a stored false would be an answer as well.
    EXPECT_FALSE(_env.preferences().contains(reengagement_prefs::kEnabled));
}

// A signed-in start from the splash against a scripted peer that counts
// what it is asked.
class SignedInStartTest : public test::AppTest {
protected:
    // The base URL is set and the replies are scripted before a test builds its app, so the start
    // already talks to the fixture. The dialog is marked as shown to keep it out of the way.
    void SetUp() override {
        AppTest::SetUp();
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(_http.baseUrl()));
        DatabaseService::instance().closeAndReset();
        preferences().setBool(reengagement_prefs::kDialogShown, true);
        _http.reply("GET", "/v1/authentication/find-status", 200, R"({"data":{"tokenIsValid":true,"active":true}})");
        _http.reply("GET", "/v1/authentication/user-info", 200,
                    R"({"data":{"email":"ada@example.com","username":"ada","location":"here"}})");
        _http.reply("GET", "/v1/gamification/user/stars", 200, R"({"data":42})");
        _http.reply("GET", "/v1/version", 200, R"({"version":"3","messages":[]})");
    }
    void TearDown() override {
        ToastService::hideCurrentToast();
        // Token and device id are static and would otherwise carry over into the next test.
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        DatabaseService::instance().closeAndReset();
        AppTest::TearDown();
    }
    // Counts the requests to exactly this path, whatever their method; each comparison adds 0 or
    // 1.
    size_t asked(const std::string &path) const {
        size_t n = 0;
        for (const auto &r : _http.requests()) n += r.path == path;
        return n;
    }

    test::HttpFixture _http;
    QByteArray _savedBase;
};

TEST_F(SignedInStartTest, StarsAreAskedOnceAndAgainOnlyWhenTheDashboardIsShownAgain) {
    // With credentials in the store, the splash goes to the home screen by itself; this test never
    // opens the route.
    await(SecureStorageService::saveCredentials(QStringLiteral("dev-1"), QStringLiteral("h.e30.s")));
    QuilloryApp app(QStringLiteral("en"), QStringLiteral("default"));
    app.context().animationClock().setScale(0);  // no minimum display of the splash
    app.resize(1100, 780);
    app.show();
    ASSERT_TRUE(test::waitUntil([&] { return app.navigator().currentRoute()->name() == QStringLiteral("/home"); }));
    auto *home = dynamic_cast<HomeScreen *>(app.navigator().currentRoute()->page());
    ASSERT_NE(home, nullptr);
    // The version check goes out after the first frame, well after the stars.
    ASSERT_TRUE(test::waitUntil([&] { return UserStars::total() == 42 && asked("/v1/version") > 0; }));
    // Read only after the version request went out, so a second request for the stars made earlier
    // in the start would show here.
    EXPECT_EQ(asked("/v1/gamification/user/stars"), 1u);
    EXPECT_EQ(home->topBar()->shownStars(), 42);

    home->updateIndex(HomeScreen::Decks);
    EXPECT_EQ(asked("/v1/gamification/user/stars"), 1u);
    // Leaving the dashboard asked for nothing; coming back to it makes the second request.
    home->updateIndex(HomeScreen::Dashboard);
    EXPECT_TRUE(test::waitUntil([&] { return asked("/v1/gamification/user/stars") == 2; }));
}

TEST(HomeChromeTest, StarCountsAndRailMapping) {
    // Below 100,000 the number is written out. From there it is rounded to thousands, halves
    // upwards: 100,499 gives 100k and 100,500 gives 101k.
    const struct {
        qint64 stars;
        const char *text;
    } stars[] = {{0, "0"}, {99999, "99999"}, {100000, "100k"}, {100499, "100k"}, {100500, "101k"}, {123456, "123k"}};
    for (const auto &c : stars) EXPECT_EQ(TopBar::formatStars(c.stars), QLatin1String(c.text)) << c.stars;
    // Indexed by tab. Tabs 0, 2 and 4 share item 0, so several tabs light up the same entry in the
    // rail.
    const int itemOfTab[] = {0, 3, 0, 2, 0, 1, 4};
    for (int tab = 0; tab < 7; ++tab) EXPECT_EQ(TabletNavigationRail::itemForTab(tab), itemOfTab[tab]) << tab;
    // Indexed by item. Going from an item to its tab and back gives the same item, as with 1 to 5
    // to 1. The other way can differ: tab 4 belongs to item 0, which opens tab 2.
    const int tabOfItem[] = {2, 5, 3, 1, 6};
    for (int item = 0; item < 5; ++item) EXPECT_EQ(TabletNavigationRail::tabForItem(item), tabOfItem[item]);
}

}  // namespace
}  // namespace quillory

namespace quillory {
namespace {

// The home screen's wide layout in both directions: drawn, with the rail, the
// top bar with the stars and the open tab in view.
// The dashboard tab in a phone-wide window: its tiles narrow with it and
// none runs past the edge; the tasks card keeps the island's column.
TEST_F(HomeScreenTest, TheDashboardFitsANarrowWindow) {
    signIn();
    QuilloryApp app(QStringLiteral("en"), QStringLiteral("default"));
    app.resize(1100, 780);
    app.show();
    ASSERT_NE(openHome(app), nullptr);
    // The same window shrinks from wide to narrow, so the second round checks a layout that has to
    // adapt, not one built narrow.
    for (const int width : {1100, 430}) {
        SCOPED_TRACE(width);
        app.resize(width, 800);
        QWidget *island = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            // Looked up again on each try, so that a pointer found before the resize isn't used
            // after it.
            island = app.findChild<QWidget *>(QStringLiteral("home-island-large"));
            return island && island->isVisible() && app.width() == width;
        }));
        auto *tab = qobject_cast<QScrollArea *>(app.findChild<QWidget *>(QStringLiteral("tab2")));
        ASSERT_NE(tab, nullptr);
        // The window system's last word on the size comes in a few events later.
        EXPECT_TRUE(test::waitUntil([&] { return tab->widget()->width() <= tab->viewport()->width(); }))
            << tab->widget()->width() << " in " << tab->viewport()->width();
        // Lets running animations move on before positions are measured.
        test::stepAnimations(std::chrono::milliseconds(100));
        // The island's rectangle in the coordinates of the visible area, so its left and right
        // edges can be compared with 0 and the viewport's width.
        const QRect box(island->mapTo(tab->viewport(), QPoint(0, 0)), island->size());
        EXPECT_GE(box.left(), 0);
        EXPECT_LE(box.right(), tab->viewport()->width());
        // The tasks card below it takes the island's column.
        QWidget *card = app.findChild<QWidget *>(QStringLiteral("todoHomeCard"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(QRect(card->mapTo(tab->viewport(), QPoint(0, 0)), card->size()).left(), box.left());
        EXPECT_EQ(card->width(), island->width());
    }
}

// A language picked with every tab already built mirrors them all, the pages
// that set their own direction too, and back again.
TEST_F(HomeScreenTest, ALanguageChangeMirrorsEveryTabAlreadyBuilt) {
    signIn();
    QuilloryApp app(QStringLiteral("en"), QStringLiteral("default"));
    app.resize(1100, 780);
    app.show();
    HomeScreen *home = openHome(app);
    ASSERT_NE(home, nullptr);
    // Visits each tab so that it is built in English first. A tab built after the change would
    // start out in the new direction and prove nothing.
    for (int tab = 0; tab < HomeScreen::TabCount; ++tab) {
        home->updateIndex(tab);
        test::stepAnimations(std::chrono::milliseconds(50));
    }
    // Arabic turns everything right to left; English then checks that no page stays mirrored.
    for (const char *language : {"ar", "en"}) {
        SCOPED_TRACE(language);
        app.context().localeProvider().setLocale(QString::fromLatin1(language));
        test::stepAnimations(std::chrono::milliseconds(100));
        const Qt::LayoutDirection want = QByteArray(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight;
        for (int tab = 0; tab < HomeScreen::TabCount; ++tab) {
            QWidget *view = home->tabView(tab);
            // A tab without a view has nothing to check.
            if (!view) continue;
            EXPECT_EQ(view->layoutDirection(), want) << "tab " << tab;
            // A widget with a direction of its own no longer follows its parent in Qt, so a
            // correct tab view says nothing about the pages inside. Those are picked by the end of
            // their object name; other children are not checked.
            QList<QWidget *> pages = view->findChildren<QWidget *>();
            for (QWidget *page : pages) {
                const QString name = page->objectName();
                if (name.endsWith(QLatin1String("Screen")) || name.endsWith(QLatin1String("Page")))
                    EXPECT_EQ(page->layoutDirection(), want) << "tab " << tab << " " << qPrintable(name);
            }
        }
    }
}

TEST_F(HomeScreenTest, RendersInEnglishAndArabic) {
    signIn();
    // Gives the star chip a number to draw from the start.
    _env.preferences().setInt(UserStars::kPrefKey, 1234);
    for (const char *lang : {"en", "ar"}) {
        // A new app for each language: here the direction comes from the start language, not from
        // a change while running.
        QuilloryApp app(QString::fromLatin1(lang), QStringLiteral("default"));
        app.resize(1100, 780);
        app.show();
        ASSERT_NE(openHome(app), nullptr);
        test::stepAnimations(std::chrono::milliseconds(400));  // the picture after the animations
        // The names are object names; "tab2" is the dashboard that openHome() asked for.
        EXPECT_TRUE(test::looksDrawn(app, QStringLiteral("home_%1").arg(QLatin1String(lang)),
                                     {{"navigationRail", {TabletNavigationRail::kWidth, 700}},
                                      {"topBar", {900, 40}},
                                      {"starChip", {92, 32}},
                                      {"tab2", {900, 600}}},
                                     std::chrono::seconds(5)))
            << lang;
    }
}

}  // namespace
}  // namespace quillory
