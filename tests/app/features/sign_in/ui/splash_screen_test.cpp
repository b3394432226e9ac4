/*
 * Starts the splash screen against a scripted HTTP server, a credential store that can be told to
 * fail, and preferences the tests fill beforehand, then checks where it goes and what it leaves
 * behind. Tests arrange the stored session and the server's reply first, because the splash acts
 * on them once it is pushed. Most then call run(), which pushes a splash on a fresh navigator,
 * waits for its finished signal and hands back outcome, route and elapsed time. API token, device
 * id, text locale and base URL are process-wide, so the fixture sets them before each test and
 * puts them back or clears them after. Tests that loop over cases reset the shared state
 * themselves.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>

#include "app_context.h"
#include "config/app_fonts.h"
#include "features/rewards/activity_streak.service.h"
#include "features/sign_in/ui/splash.screen.h"
#include "l10n/catalogue_runtime.h"
#include "l10n/texts/sign_in_texts.h"
#include "providers/locale.provider.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/notices.h"
#include "services/preferences.h"
#include "services/secure_storage.service.h"
#include "services/session_cleanup.service.h"
#include "splash_look.h"
#include "support/app_test.h"
#include "support/http_fixture.h"
#include "support/manual_clock.h"
#include "ui/navigator.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;
using test::HttpFixture;
using test::ScriptedReply;

// A session token shaped as the service issues it: its middle part names the account.
QString tokenFor(const QString &ugid) {
    // Qt keeps JSON object keys sorted, so for "u1" the encoded text is
    // {"device_id":"dev-1","ugid":"u1"}. The device id is fixed, which is why the tests store
    // "dev-1" next to these tokens.
    const QByteArray claims =
        QJsonDocument(QJsonObject{{"ugid", ugid}, {"device_id", "dev-1"}}).toJson(QJsonDocument::Compact);
    // The middle part is base64url without padding, as in a JWT. The first and last parts are mere
    // placeholders, so such a token only suits code that reads the claims and does not verify a
    // signature.
    return QStringLiteral("h.") +
           QString::fromLatin1(claims.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
           QStringLiteral(".s");
}

// Shared by the scripted replies and statusRequests(), so the path that is answered and the path
// that is counted cannot drift apart.
const char *kStatusPath = "/v1/authentication/find-status";

// Holds the server, the app context and the latest notice for one test. Members are destroyed in
// reverse order, so the navigator with its screens goes before the context, and the context before
// the server it talks to.
class SplashTest : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Kept so that TearDown can put the environment back. The variable belongs to the whole
        // process and would otherwise point later tests at a server that is gone.
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(_http.baseUrl()));
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
        SignInTexts::setCurrentLocale(QStringLiteral("en"));
        prepare(_context);
    }
    // Has to be called for every context whose splash goes through runOn(), not just for _context:
    // the clock scale and the notices belong to the context, so a second one would run at full
    // length and leave _notice untouched.
    void prepare(AppContext &context) {
        // 120 ms at a scale of 0.15 stands for 800 ms at full speed. The lower bound of 115 ms
        // checked further down depends on this scale, so change both together.
        context.animationClock().setScale(0.15);  // the splash stays up 120 ms
        // What the root view would show: the latest notice.
        Notices &notices = context.notices();
        // The three signals share one signature, so one handler serves them all. It captures the
        // signal it was connected to, and comparing that with Notices::offline tells afterwards
        // through which channel the latest text came.
        for (auto signal : {&Notices::error, &Notices::offline, &Notices::info})
            QObject::connect(&notices, signal,
                             [this, signal](const QString &m, std::chrono::milliseconds, Notices::Kind) {
                                 _notice = m;
                                 _noticeWasOffline = signal == &Notices::offline;
                             });
    }
    void TearDown() override {
        // The screens go first, while the token, the database and the base URL they may still use
        // are in place.
        _navigator.reset();
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
        DatabaseService::instance().closeAndReset();
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        AppTest::TearDown();
    }

    void storeSession(const QString &token, const QString &deviceId) {
        // An earlier case may have left the store failing, and then nothing could be saved. This
        // also undoes a setFailing(true) made before the call, so a test that wants an unreadable
        // store must ask for it after storing the session.
        credentials().setFailing(false);
        test::await(SecureStorageService::saveCredentials(deviceId, token));
    }

    // What one splash run came to. elapsedMs counts from just before the splash is constructed; -1
    // marks a run that never finished, which also fails any check for a minimum time.
    struct Result {
        SplashOutcome outcome;
        QString route;
        qint64 elapsedMs;
    };
    // `whileShown` looks at the splash before it replaces itself.
    Result run(const std::function<void(SplashScreen &)> &whileShown = {}) { return runOn(_context, whileShown); }
    // Works with any context, for tests that need other preferences than the fixture's. The
    // navigator stays in _navigator after the return, so callers can still look at the current
    // route and its arguments.
    Result runOn(AppContext &context, const std::function<void(SplashScreen &)> &whileShown = {}) {
        QElapsedTimer clock;
        clock.start();
        std::optional<Result> result;
        auto *splash = new SplashScreen(context);
        // Connected before the push, so that even a splash that finishes at once is noticed. The
        // handler writes to locals of this function, which is why the wait below has to come
        // before the return.
        QObject::connect(splash, &SplashScreen::finished, [&](SplashOutcome o, const QString &route) {
            result = Result{o, route, clock.elapsed()};
        });
        // Each run gets its own navigator, and the assignment destroys the one of the run before.
        // The depth of 1 checked below therefore counts this run's screens only.
        _navigator = std::make_unique<Navigator>();
        for (const char *name : {SplashScreen::kHomeRoute, SplashScreen::kLoginRoute, SplashScreen::kLanguageRoute})
            _navigator->registerRoute(QString::fromLatin1(name), [](const QVariant &) { return new QWidget; });
        _navigator->resize(800, 600);
        _navigator->show();
        _navigator->push(splash, QStringLiteral("/splash"));
        if (whileShown) whileShown(*splash);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns a Result. The explicit return below takes over that
        // part.
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }, 8s));
        if (!result) return {SplashOutcome::Failed, {}, -1};
        // The splash replaced itself: it is not below the next screen.
        EXPECT_EQ(_navigator->depth(), 1);
        EXPECT_EQ(_navigator->currentRoute()->name(), result->route);
        return *result;
    }
    // Counts requests to the status path only, so a valid start that also fetches user info still
    // counts as one.
    size_t statusRequests() const {
        size_t n = 0;
        for (const auto &r : _http.requests()) n += r.path == kStatusPath;
        return n;
    }
    // Asks the credential store itself and not ApiService, whose token is a separate copy in
    // memory. It needs a readable store, so tests that made it fail must switch that off first.
    bool storedTokenPresent() { return test::await(SecureStorageService::getToken(preferences())).has_value(); }

    HttpFixture _http;
    AppContext _context;
    QString _notice;
    bool _noticeWasOffline = false;
    std::unique_ptr<Navigator> _navigator;
    QByteArray _savedBase;
};

TEST_F(SplashTest, WithoutCredentialsGoesToTheLanguageChoiceOrLoginWithoutAsking) {
    // nullopt leaves that half of the pair unstored. The last two cases save one real half and a
    // null QString for the other: half a session counts as none.
    struct Case {
        std::optional<QString> token, deviceId;
        bool languageChosen;
        const char *route;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, SplashScreen::kLanguageRoute},
        {std::nullopt, std::nullopt, true, SplashScreen::kLoginRoute},
        {tokenFor("u1"), QString(), false, SplashScreen::kLanguageRoute},
        {QString(), QStringLiteral("dev-1"), true, SplashScreen::kLoginRoute},
    };
    for (const Case &c : cases) {
        credentials().setFailing(false);
        // The cases share one store, so each starts by emptying it; otherwise the device id saved
        // in the last case could complete the token of another.
        test::await(SecureStorageService::clearCredentials(preferences()));
        if (c.token) test::await(SecureStorageService::saveToken(*c.token));
        if (c.deviceId) test::await(SecureStorageService::saveDeviceId(*c.deviceId));
        preferences().setBool(QStringLiteral("language_selected"), c.languageChosen);
        const Result r = run();
        EXPECT_EQ(r.outcome, SplashOutcome::SignedOut);
        EXPECT_EQ(r.route, QString::fromLatin1(c.route));
        EXPECT_GE(r.elapsedMs, 115) << "stays up for the minimum display time";
    }
    // Checked once after the loop, so it covers all four starts: without a complete pair there is
    // nothing to ask the service about.
    EXPECT_EQ(statusRequests(), 0u);
    // Today counts as active even though the start ends at sign-in.
    const QJsonObject days =
        QJsonDocument::fromJson(preferences().getString(ActivityStreakService::kKey).toUtf8()).object();
    EXPECT_TRUE(days.value(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))).toBool());
}

TEST_F(SplashTest, ShowsTheLogoFittedIntoItsBoxAboveTheName) {
    // An ASSERT inside this lambda leaves only the lambda. The run goes on and the pixel
    // comparison after it still takes place.
    run([](SplashScreen &splash) {
        const auto *logo = splash.findChild<QLabel *>(QStringLiteral("splashLogo"));
        ASSERT_NE(logo, nullptr);
        const QPixmap shown = logo->pixmap();
        ASSERT_FALSE(shown.isNull()) << "the logo box is empty";
        // Fitting with the proportions kept makes at least one side touch the box of 200 by 140. A
        // square picture, for example, would come out as 140 by 140: the height matches and the
        // width stays under its limit.
        EXPECT_TRUE(shown.width() == 200 || shown.height() == 140) << shown.width() << "x" << shown.height();
        EXPECT_LE(shown.width(), 200);
        EXPECT_LE(shown.height(), 140);
        // Not a blank picture: the logo has opaque pixels.
        const QImage image = shown.toImage();
        bool opaque = false;
        // Looks at every fourth pixel in both directions and stops at the first one that is nearly
        // opaque, which is enough to tell a drawn logo from a transparent one.
        for (int y = 0; y < image.height() && !opaque; y += 4)
            for (int x = 0; x < image.width() && !opaque; x += 4) opaque = qAlpha(image.pixel(x, y)) > 200;
        EXPECT_TRUE(opaque);
    });
    // The pixels built into the library are the picture's, one for one.
    const QImage built = splash_look::logoImage().convertToFormat(QImage::Format_ARGB32);
    // Both images are brought to the same format, so that pixel() compares like with like whatever
    // each was stored as.
    const QImage file = QImage(QStringLiteral(":/logos/logo-small.png")).convertToFormat(QImage::Format_ARGB32);
    // Must stop the test on a mismatch, since the loops take their bounds from the file and would
    // read outside a smaller built image.
    ASSERT_EQ(built.size(), file.size());
    // Counting first gives one failure with the number of wrong pixels instead of one message per
    // pixel.
    int differing = 0;
    for (int y = 0; y < file.height(); ++y)
        for (int x = 0; x < file.width(); ++x) differing += built.pixel(x, y) != file.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

// The name is drawn without stand-in faces: the language's own face must
// have every letter of it.
TEST_F(SplashTest, TheNameIsInTheLanguagesFaceWithEveryLetter) {
    // Comes before the splash is built, so the families are known to Qt when the title asks for
    // them.
    registerAppFonts();
    run([this](SplashScreen &splash) {
        const auto *title = splash.findChild<QLabel *>(QStringLiteral("splashTitle"));
        ASSERT_NE(title, nullptr);
        for (const QString &code : supportedLanguageCodes()) {
            // The locale changes under a splash that is already showing, so text and font are read
            // anew in each round. This checks that the title follows the change, too.
            _context.localeProvider().setLocale(code);
            SCOPED_TRACE(code.toStdString());
            ASSERT_FALSE(title->text().isEmpty());
            // QFontInfo reports the family Qt really resolved, while QFont::family() would only
            // repeat the requested name and hide a substitution.
            EXPECT_EQ(QFontInfo(title->font()).family(), code == "ar" || code == "fa" ? "Vazirmatn" : "Lexend Deca");
            const QFontMetrics metrics(title->font());
            // Goes by code points and not by QChar, so a letter outside the basic plane is looked
            // up whole and not as two surrogates.
            for (const uint letter : title->text().toUcs4())
                EXPECT_TRUE(metrics.inFontUcs4(letter)) << "U+" << std::hex << letter;
        }
    });
}

// Replaced before its check ends (the app opened another screen), the splash
// stays quiet while it waits for its deferred deletion.
TEST_F(SplashTest, ReplacedSplashNavigatesNoMore) {
    // Two splashes on the test's clock, one replaced at once. The clock is
    // driven until the other one goes on, and well past that.
    AppContext onClock(clock());
    // The kept window is the control: once its splash has navigated, enough time has passed for
    // the replaced one to have done so too. Without it, a quiet splash could simply mean that the
    // clock had not run far enough.
    struct Window {
        Navigator navigator;
        bool navigated = false;
    } kept, replaced;
    for (Window *w : {&kept, &replaced}) {
        // One route is enough here. With no session stored and no language chosen, the splash goes
        // to the language choice.
        w->navigator.registerRoute(QString::fromLatin1(SplashScreen::kLanguageRoute),
                                   [](const QVariant &) { return new QWidget; });
        w->navigator.resize(800, 600);
        w->navigator.show();
        auto *splash = new SplashScreen(onClock);
        QObject::connect(splash, &SplashScreen::finished, [w] { w->navigated = true; });
        w->navigator.push(splash, QStringLiteral("/splash"));
    }
    replaced.navigator.pushReplacement(new QWidget, QStringLiteral("/other"));
    // Deferred deletions do not run in these waits: the replaced splash stays
    // alive all along.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // The condition itself moves the time on, 50 ms per poll, because a manual clock
            // stands still on its own.
            clock().advance(50);
            return kept.navigated;
        },
        8s));
    // Another 40 steps of 50 ms, so 2000 ms of clock time, with events processed after each step
    // so that a late timer or queued call would get its chance to navigate.
    for (int i = 0; i < 40; ++i) {
        clock().advance(50);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(replaced.navigated);
    EXPECT_EQ(replaced.navigator.currentRoute()->name(), QStringLiteral("/other"));
}

TEST_F(SplashTest, StatusReplyDecidesBetweenHomeLoginAndOfflineStart) {
    struct Case {
        const char *name;
        int status;
        std::string body;
        SplashOutcome outcome;
        bool credentialsKept;
        bool offlineToast;
    };
    // Only a clear answer about the session ends it: a flag that is not boolean true, a 400 or a
    // 401. A 403, a 500 or a reply without data says nothing reliable about the token, so the user
    // gets in and the credentials stay. The reply without data counts as Failed and not as
    // Offline, hence no offline toast.
    const Case cases[] = {
        {"valid", 200, R"({"data":{"tokenIsValid":true,"active":true}})", SplashOutcome::Valid, true, false},
        {"inactive", 200, R"({"data":{"tokenIsValid":true,"active":false}})", SplashOutcome::Rejected, false, false},
        {"string flag", 200, R"({"data":{"tokenIsValid":"true","active":true}})", SplashOutcome::Rejected, false,
         false},
        {"401", 401, R"({"message":"Unauthorized"})", SplashOutcome::Refused, false, false},
        {"400", 400, R"({"message":"Bad token"})", SplashOutcome::Refused, false, false},
        {"403", 403, R"({"message":"Forbidden"})", SplashOutcome::Offline, true, true},
        {"500", 500, R"({"message":"Boom"})", SplashOutcome::Offline, true, true},
        {"no data", 200, R"({"ok":true})", SplashOutcome::Failed, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        _notice.clear();
        // Drops the requests of the case before as well, which is what lets the count below be
        // exactly 1 and front() be this case's own request.
        _http.clear();
        _http.reply("GET", kStatusPath, c.status, c.body);
        // With the language already chosen, a rejected or refused session leads to login and not
        // to the language choice.
        preferences().setBool(QStringLiteral("language_selected"), true);
        const QString token = tokenFor(QStringLiteral("acct-1"));
        storeSession(token, QStringLiteral("dev-1"));

        const Result r = run();
        EXPECT_EQ(r.outcome, c.outcome);
        const bool home = c.outcome == SplashOutcome::Valid || c.outcome == SplashOutcome::Offline ||
                          c.outcome == SplashOutcome::Failed;
        EXPECT_EQ(r.route, QString::fromLatin1(home ? SplashScreen::kHomeRoute : SplashScreen::kLoginRoute));
        if (home) {
            EXPECT_EQ(_navigator->currentRoute()->arguments().toInt(), SplashScreen::kDashboardTab);
        }
        EXPECT_EQ(storedTokenPresent(), c.credentialsKept);
        // The stored token and the one in memory must agree: a token left in either place after a
        // rejection would keep the old session half alive.
        EXPECT_EQ(ApiService::token().has_value(), c.credentialsKept);
        EXPECT_EQ(_notice == QStringLiteral("Entering offline mode"), c.offlineToast) << _notice.toStdString();
        ASSERT_EQ(statusRequests(), 1u);
        // The stored pair went out with the status request.
        const auto sent = _http.requests().front();
        EXPECT_NE(sent.header("Authorization").find(token.toStdString()), std::string::npos);
        if (c.outcome == SplashOutcome::Valid || c.outcome == SplashOutcome::Rejected ||
            c.outcome == SplashOutcome::Refused) {
            // The owner is the ugid inside the token, here "acct-1". It is recorded even when the
            // session ends, so that local data can still be matched to its account at the next
            // sign-in.
            EXPECT_EQ(preferences().getString(SessionCleanupService::kOwnerKey), QStringLiteral("acct-1"));
        }
        // Otherwise the next case would find the owner already recorded and its check would pass
        // without the splash having written anything.
        preferences().remove(SessionCleanupService::kOwnerKey);
    }
}

TEST_F(SplashTest, ValidSessionRefreshesUserInfoUntilAFieldIsMissing) {
    _http.reply("GET", kStatusPath, 200, R"({"data":{"tokenIsValid":true,"active":true}})");
    // The reply has an email and a username but no location, so the stored "Oslo" must survive: a
    // missing field does not erase what is known.
    _http.reply("GET", "/v1/authentication/user-info", 200, R"({"data":{"email":"a@b.c","username":"ada"}})");
    preferences().setString(QStringLiteral("user_location"), QStringLiteral("Oslo"));
    storeSession(tokenFor(QStringLiteral("acct-1")), QStringLiteral("dev-1"));
    EXPECT_EQ(run().outcome, SplashOutcome::Valid);
    Preferences &prefs = preferences();
    // The refresh does not hold up the splash and may still be under way when run() returns, hence
    // the wait.
    ASSERT_TRUE(test::waitUntil([&] { return prefs.getString(QStringLiteral("username")) == QStringLiteral("ada"); }));
    EXPECT_EQ(prefs.getString(QStringLiteral("user_email")), QStringLiteral("a@b.c"));
    EXPECT_EQ(prefs.getString(QStringLiteral("user_location")), QStringLiteral("Oslo"));
}

TEST_F(SplashTest, NoServerAnswerIsAnOfflineStartThatKeepsTheSession) {
    ScriptedReply dropped;
    // The connection ends without any reply, so there is no status code to judge by, unlike the
    // 403 and 500 cases that also end in an offline start.
    dropped.drop = true;
    _http.reply("GET", kStatusPath, dropped);
    storeSession(tokenFor(QStringLiteral("acct-1")), QStringLiteral("dev-1"));
    const Result r = run();
    EXPECT_EQ(r.outcome, SplashOutcome::Offline);
    EXPECT_EQ(r.route, QString::fromLatin1(SplashScreen::kHomeRoute));
    EXPECT_TRUE(storedTokenPresent());
    EXPECT_EQ(_notice, QStringLiteral("Entering offline mode"));
    EXPECT_TRUE(_noticeWasOffline) << "told as the offline notice, which offline failures do not bury";
}

TEST_F(SplashTest, UnreadableKeychainIsNotASignOutAndWipesNothing) {
    storeSession(tokenFor(QStringLiteral("acct-1")), QStringLiteral("dev-1"));
    preferences().setString(SessionCleanupService::kOwnerKey, QStringLiteral("acct-1"));
    preferences().setString(QStringLiteral("user_stars"), QStringLiteral("12"));
    // Set after storeSession(), which makes the store readable again in order to save.
    credentials().setFailing(true);
    const Result r = run();
    EXPECT_EQ(r.outcome, SplashOutcome::KeychainError);
    EXPECT_EQ(statusRequests(), 0u);
    // The token can only be looked up in a readable store. Finding it there shows that the failed
    // read did not lead to a wipe.
    credentials().setFailing(false);
    EXPECT_TRUE(storedTokenPresent());
    EXPECT_EQ(preferences().getString(SessionCleanupService::kOwnerKey), QStringLiteral("acct-1"));
    EXPECT_EQ(preferences().getString(QStringLiteral("user_stars")), QStringLiteral("12"));
    EXPECT_FALSE(_notice.isEmpty());
}

// A todo typed offline by account A, on an installation that recorded no
// owner yet: whichever way the splash goes, it never reaches B after B signs
// in, and A finds it again when A signs in instead.
TEST_F(SplashTest, UnsentDataOfAnUnrecordedOwnerNeverReachesAnotherAccount) {
    // Each case runs twice, once with B and once with A signing in afterwards, so there are six
    // starts in all.
    struct Case {
        const char *name;
        std::function<void()> arrange;  // the splash's way in
        SplashOutcome outcome;
        bool keptForA;  // A signing in again finds the todo
    };
    const Case cases[] = {
        {"old-style token, offline",
         [&] {
             ScriptedReply dropped;
             dropped.drop = true;
             _http.reply("GET", kStatusPath, dropped);
         },
         SplashOutcome::Offline, true},
        {"unreadable token", [&] { credentials().setFailing(true); }, SplashOutcome::KeychainError, false},
        {"refused token", [&] { _http.reply("GET", kStatusPath, 401, R"({"message":"Unauthorized"})"); },
         SplashOutcome::Refused, true},
    };
    const QString unsent = QStringLiteral(R"([{"todo_ugid":"todo-of-a-1","title":"typed offline","dirty":true}])");
    for (const Case &c : cases) {
        for (const char *next : {"B", "A"}) {
            SCOPED_TRACE(std::string(c.name) + ", then " + next);
            _http.clear();
            // Removes the recorded owner of the previous round too; the situation under test is an
            // installation that has none.
            preferences().clear();
            preferences().setBool(QStringLiteral("language_selected"), true);
            preferences().setString(QStringLiteral("todo_cache_v1"), unsent);
            storeSession(tokenFor(QStringLiteral("A")), QStringLiteral("dev-1"));
            // Must follow storeSession(), which switches the store's failure off and would undo
            // the unreadable case.
            c.arrange();
            EXPECT_EQ(run().outcome, c.outcome);
            credentials().setFailing(false);

            ApiService::setToken(tokenFor(QString::fromLatin1(next)));
            test::await(_context.sessionCleanup().ensureLocalDataOwner());
            const bool kept = preferences().getString(QStringLiteral("todo_cache_v1")) == unsent;
            EXPECT_EQ(kept, std::string(next) == "A" && c.keptForA);
            EXPECT_EQ(preferences().getString(SessionCleanupService::kOwnerKey), QString::fromLatin1(next));
            ApiService::setToken(std::nullopt);
        }
    }
}

TEST_F(SplashTest, StreakThatCannotBeSavedDoesNotHoldTheSplash) {
    // The preference file cannot be written there.
    AppContext unwritable(Clock::system(), QStringLiteral("/proc/quillory-no-such-dir/prefs.json"));
    // This context has its own notices and animation clock, so without this call the streak notice
    // would never reach _notice.
    prepare(unwritable);
    const Result r = runOn(unwritable);
    EXPECT_EQ(r.outcome, SplashOutcome::SignedOut);
    EXPECT_EQ(r.route, QString::fromLatin1(SplashScreen::kLanguageRoute));
    EXPECT_TRUE(_notice.contains(QStringLiteral("streak"))) << _notice.toStdString();
}

TEST_F(SplashTest, FailureToastSpeaksTheInterfaceLanguage) {
    // The streak cannot be saved and the keychain cannot be read: one toast
    // tells both, in the language of the interface.
    for (const char *code : {"en", "de", "ja", "ar"}) {
        SCOPED_TRACE(code);
        SignInTexts::setCurrentLocale(QString::fromLatin1(code));
        _notice.clear();
        AppContext unwritable(Clock::system(), QStringLiteral("/proc/quillory-no-such-dir/prefs.json"));
        prepare(unwritable);
        // No storeSession() may follow before the run, as it would make the store readable again.
        credentials().setFailing(true);
        const Result r = runOn(unwritable);
        EXPECT_EQ(r.outcome, SplashOutcome::KeychainError);
        const SignInTexts *l10n = SignInTexts::current();
        ASSERT_NE(l10n, nullptr);
        // The order counts: the streak message comes first, then the keychain one, joined by a
        // single space.
        EXPECT_EQ(_notice, l10n->splashStreakNotCounted() + QLatin1Char(' ') + l10n->splashSignInUnreadable());
        // The expected text comes from the same catalogue as the toast, so a missing translation
        // would match itself. This check catches that; English is exempt as the source language.
        // std::string makes it a comparison of text and not of pointers.
        EXPECT_TRUE(code == std::string("en") || l10n->isTranslated(QStringLiteral("splashSignInUnreadable")));
    }
    SignInTexts::setCurrentLocale(QStringLiteral("en"));
}

}  // namespace
}  // namespace quillory
