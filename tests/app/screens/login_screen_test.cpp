/*
 * Tests the login screen against a local HTTP server: the caching of the legal pages, the
 * introduction and its two layouts, and the Google and Apple sign-in flows with their failures.
 * Results are read from the screen's state, from child widgets found by object name and from the
 * current toast. The opener, the timeline scale and the toast are static, so the fixture resets
 * them after each test. Buttons can be used only after the introduction has ended, which is why
 * the sign-in tests skip it first.
 */
#include "app_context.h"
#include "l10n/app_localizations.h"
#include "screens/login.screen.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/google_sign_in.service.h"
#include "services/preferences.h"
#include "services/toast.service.h"
#include "support/app_test.h"
#include "support/http_fixture.h"

#include <QElapsedTimer>
#include <QPushButton>

#include "ui/navigator.h"

#include <gtest/gtest.h>

namespace quillory {
namespace {

using namespace std::chrono_literals;

TEST(SignInFailureTest, ErrorTextsLandInTheirRows) {
    // The two providers are classified by separate functions whose rows differ. A time-out counts
    // as no internet for Google, but as Unable for Apple.
    const std::pair<const char *, SignInFailure> google[] = {
        {"PlatformException(sign_in_canceled)", SignInFailure::Silent},
        {"network_error: offline", SignInFailure::NoInternet},
        {"TimeoutException: the sign-in exchange took too long", SignInFailure::NoInternet},
        {"Server returned 401: The Google sign-in could not be verified", SignInFailure::Unable},
        {"Response missing token data", SignInFailure::Unable},
    };
    for (const auto &[text, kind] : google) EXPECT_EQ(classifyGoogleFailure(QString::fromLatin1(text)), kind) << text;
    const std::pair<const char *, SignInFailure> apple[] = {
        {"network_error and cancelled", SignInFailure::NoInternet},  // the network row comes first
        {"Connection failed", SignInFailure::NoInternet},
        {"please remove app from Apple ID settings", SignInFailure::AppleReconnect},
        {"not available on this device", SignInFailure::AppleNotAvailable},
        {"Sign in cancelled", SignInFailure::Silent},
        {"Request timed out", SignInFailure::Unable},
    };
    for (const auto &[text, kind] : apple) EXPECT_EQ(classifyAppleFailure(QString::fromLatin1(text)), kind) << text;
}

class LoginScreenTest : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        // Must be set before a screen is opened, because the screen starts fetching the legal
        // pages from this address.
        qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(_http.baseUrl()));
        AppLocalizations::setCurrentLocale(QStringLiteral("en"));
    }
    void TearDown() override {
        ToastService::hideCurrentToast();
        // An empty function takes out the opener that a test put in.
        GoogleSignInService::setOpener({});
        LoginScreen::setTimelineScale(1.0);
        // The database is a single shared instance, so it is closed before the base class clears
        // up.
        DatabaseService::instance().closeAndReset();
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        AppTest::TearDown();
    }
    // The size picks the layout: the default is wide, while 500 by 580 gives the narrow one. The
    // caller owns the screen, which is gone before the context it refers to.
    std::unique_ptr<LoginScreen> open(QSize size = {1100, 780}) {
        auto screen = std::make_unique<LoginScreen>(_context);
        screen->resize(size);
        screen->show();
        return screen;
    }
    test::HttpFixture _http;
    AppContext _context;
    QByteArray _savedBase;
};

TEST_F(LoginScreenTest, LegalPagesAreCachedOnePageAtATime) {
    const QString base = QString::fromStdString(_http.baseUrl());
    // The key contains the page's full address, and the old copy has to be stored before the
    // screen opens to count as cached.
    Preferences::instance().setString(LoginScreen::legalKey(base + "/privacy"), QStringLiteral("<p>old</p>"));
    _http.reply("GET", "/privacy", 404, "missing");
    _http.reply("GET", "/terms-and-conditions", 200, "<p>terms</p>");
    _http.reply("GET", "/eula", 200, "<p>eula</p>");
    auto screen = open();
    bool done = false;
    // Connected after the screen is open, which is early enough because the replies arrive only
    // once the event loop runs.
    QObject::connect(screen.get(), &LoginScreen::legalDocumentsChecked, [&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    Preferences &prefs = Preferences::instance();
    // A 404 leaves the older copy in place, so this page still counts as cached below.
    EXPECT_EQ(prefs.getString(LoginScreen::legalKey(base + "/privacy")), QStringLiteral("<p>old</p>"));
    EXPECT_EQ(prefs.getString(LoginScreen::legalKey(base + "/terms-and-conditions")), QStringLiteral("<p>terms</p>"));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(screen->documentCached(i)) << i;
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("legalLink2"))->text(), QStringLiteral("EULA"));
}

TEST_F(LoginScreenTest, UnreachableWebsiteLeavesUncachedLinksDimAndSaysSo) {
    // Takes the place of the fixture's server for the legal pages only. The connection to port 1
    // is refused, so all three pages fail without a stored copy to fall back on.
    Preferences::instance().setString(QString::fromLatin1(LoginScreen::kLegalBaseKey), QStringLiteral("http://127.0.0.1:1"));
    auto screen = open();
    ASSERT_TRUE(test::waitUntil([] { return !ToastService::currentMessage().isEmpty(); }));
    EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("No internet connection"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(screen->documentCached(i));
        EXPECT_FALSE(screen->findChild<QPushButton *>(QStringLiteral("legalLink%1").arg(i))->isEnabled());
    }
}

TEST_F(LoginScreenTest, IntroductionEndsBySkipOrByTheTimelineOfTheLayout) {
    {
        auto screen = open();
        EXPECT_TRUE(screen->isWide());
        EXPECT_TRUE(screen->introductionRunning());
        EXPECT_FALSE(screen->findChild<QWidget *>(QStringLiteral("loginButtons"))->isEnabled());
        screen->findChild<QPushButton *>(QStringLiteral("loginSkip"))->click();
        // Checked straight after the click, without running the loop: skipping has to take effect
        // at once.
        EXPECT_FALSE(screen->introductionRunning());
        EXPECT_TRUE(screen->findChild<QWidget *>(QStringLiteral("loginButtons"))->isEnabled());
        EXPECT_FALSE(screen->findChild<QPushButton *>(QStringLiteral("loginSkip"))->isVisible());
    }
    // 14.3 s wide and 22.2 s narrow, run at a hundredth of the time.
    LoginScreen::setTimelineScale(0.01);
    auto wide = open({1100, 780});
    auto narrow = open({500, 580});
    EXPECT_FALSE(narrow->isWide());
    ASSERT_TRUE(test::waitUntil([&] { return !wide->introductionRunning(); }));
    // Holds because the narrow timeline has about 79 ms left when the wide one ends. A much
    // smaller scale would make this check depend on timing.
    EXPECT_TRUE(narrow->introductionRunning());
    EXPECT_TRUE(test::waitUntil([&] { return !narrow->introductionRunning(); }));
}

TEST_F(LoginScreenTest, FailedGoogleSignInTellsWhyAndCanBeTriedAgain) {
    GoogleSignInService::setOpener([](const QUrl &) { return false; });  // no browser to open
    auto screen = open();
    // The buttons are disabled during the introduction, and click() does nothing on a disabled
    // button.
    screen->skipAnimations();
    auto *button = screen->findChild<QPushButton *>(QStringLiteral("googleButton"));
    button->click();
    // The failure may be handled inside the click or on a later turn of the loop; either is
    // accepted here.
    EXPECT_TRUE(screen->googleBusy() || !ToastService::currentMessage().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return !screen->googleBusy(); }));
    EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("No internet connection"));
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(LoginScreenTest, WebSignInFailureOrBackActionEndsTheFlow) {
    // Has to be in the environment before the web engine starts, so it is set before the first
    // click on the Apple button.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");  // the web page needs it as root
    _http.reply("POST", "/v1/authentication/oauth2/mobile/apple/generate-link", 500, R"({"message":"down"})");
    Navigator navigator;
    navigator.resize(1100, 780);
    navigator.show();
    auto *screen = new LoginScreen(_context);
    navigator.push(screen, QStringLiteral("/login"));
    screen->skipAnimations();
    auto *apple = screen->findChild<QPushButton *>(QStringLiteral("appleButton"));
    apple->click();
    EXPECT_TRUE(screen->appleBusy());
    // Called directly instead of through its button, so that the guard in the handler itself is
    // tested.
    screen->handleGoogleSignIn();  // ignored while the other flow runs
    EXPECT_FALSE(screen->googleBusy());
    // Given 10 s, as this flow involves a web page and may take longer than the usual wait.
    ASSERT_TRUE(test::waitUntil([&] { return !screen->appleBusy(); }, 10s));
    EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("Unable to sign in with Apple. Please try again."));
    // Only the login page is left: a failed flow must not leave its web page on top.
    EXPECT_EQ(navigator.depth(), 1);

    // Leaving the page with its back action is silent.
    ToastService::hideCurrentToast();
    _http.reply("POST", "/v1/authentication/oauth2/mobile/apple/generate-link", 200,
                R"({"data":{"url":"about:blank"}})");
    apple->click();
    // The page must be open as soon as the click returns, since the next line looks for the back
    // button on it.
    ASSERT_EQ(navigator.depth(), 2);
    navigator.currentRoute()->page()->findChild<QPushButton *>(QStringLiteral("webSignInBack"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->appleBusy(); }, 10s));
    EXPECT_TRUE(ToastService::currentMessage().isEmpty());
    EXPECT_EQ(navigator.depth(), 1);
}

}  // namespace
}  // namespace quillory

namespace quillory {
namespace {

// Plays the introduction in both layouts at real speed and keeps pictures of
// its moments when QUILLORY_SCREENSHOT_DIR is set.
TEST_F(LoginScreenTest, RendersTheIntroductionInBothLayouts) {
    const QString dir = qEnvironmentVariable("QUILLORY_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set QUILLORY_SCREENSHOT_DIR to render";
    auto wide = open({1100, 780});
    auto narrow = open({500, 900});
    QElapsedTimer clock;
    clock.start();
    // Milliseconds since both screens were opened. 13800 lies shortly before the end of the wide
    // introduction at 14.3 s, and 23500 after the end of the narrow one at 22.2 s.
    const std::pair<int, const char *> moments[] = {{1000, "1s"},  {5000, "5s"},  {9000, "9s"},
                                                    {13800, "13s8"}, {16500, "16s"}, {23500, "finale"}};
    for (const auto &[ms, name] : moments) {
        // The limit grows with the moment, as the default one could end the wait too early. For
        // 5000 it is 6000 ms, though only about 4000 remain after the first picture.
        test::waitUntil([&] { return clock.elapsed() >= ms; }, std::chrono::milliseconds(ms + 1000));
        wide->grab().save(dir + QStringLiteral("/login_wide_%1.png").arg(QLatin1String(name)));
        narrow->grab().save(dir + QStringLiteral("/login_phone_%1.png").arg(QLatin1String(name)));
    }
    EXPECT_FALSE(narrow->introductionRunning());
}

}  // namespace
}  // namespace quillory
