/*
 * Drives the login screen from the wording of failures up to complete sign-in flows against a
 * local HTTP server. The fixture points the API's base URL at that server before a screen is
 * opened, and scripted replies decide what the legal pages, the token exchange and the Apple link
 * return. Time comes in two kinds: screens opened on context() are stepped by hand with clock(),
 * so long timelines pass at once, while those on the fixture's own _context are waited for with
 * waitUntil. The introduction is then judged by which modules exist, what is visible and which
 * phase flags are set.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QUrlQuery>
#include <functional>
#include <future>
#include <optional>
#include <vector>

#include "app_context.h"
#include "config/app_fonts.h"
#include "features/sign_in/google_sign_in.service.h"
#include "features/sign_in/ui/login.screen.h"
#include "features/sign_in/ui/login/ai_card_generator_animation.h"
#include "features/sign_in/ui/login/animated_branding.h"
#include "features/sign_in/ui/login/learning_analytics_animation.h"
#include "features/sign_in/ui/login/spaced_repetition_animation.h"
#include "features/sign_in/ui/login_parts.view.h"
#include "features/sign_in/ui/web_sign_in.view.h"
#include "l10n/texts/shared_texts.h"
#include "providers/locale.provider.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/preferences.h"
#include "support/animation_frames.h"
#include "support/app_test.h"
#include "support/http_fixture.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "ui/navigator.h"
#include "ui/toast.service.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;

TEST(SignInFailureTest, ErrorTextsLandInTheirRows) {
    // The two classifiers are not interchangeable: Google's exchange time-out counts as missing
    // internet here, while "Request timed out" in the Apple table is a plain inability to sign in.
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

TEST(LegalLinksTest, OneCentredLineThatWrapsWhenNarrow) {
    LegalLinks links(nullptr);
    const char *labels[3] = {"Privacy Policy", "Terms and Conditions", "EULA"};
    for (int i = 0; i < 3; ++i) links.link(i)->setText(QString::fromLatin1(labels[i]));
    links.show();
    // At 2000 pixels the labels fit on one line, so this height is the measure for telling below
    // whether a narrower width has wrapped.
    const int line = links.heightForWidth(2000);
    for (const int width : {2000, 260, 120}) {
        SCOPED_TRACE(width);
        links.resize(width, links.heightForWidth(width));
        // Starts as a null rectangle, which united() ignores, so the first part sets the bounds
        // instead of stretching them from the origin.
        QRect used;  // links and separators
        for (const QWidget *part : links.findChildren<QWidget *>()) used = used.united(part->geometry());
        for (int i = 0; i < 3; ++i) {
            const QRect r = links.link(i)->geometry();
            // QRect::right() is left + width - 1, so the last column inside is width - 1.
            EXPECT_LE(r.right(), width - 1) << i;
            // The size hint is the width of the unwrapped line: from there up the links share the
            // top row, below it the widget must be taller than one line.
            if (width >= links.sizeHint().width()) {
                EXPECT_EQ(r.top(), 0) << i;  // all on one line
            }
        }
        EXPECT_EQ(links.height() > line, width < links.sizeHint().width());
        // Centred: as much room on the left as on the right of the widest line.
        EXPECT_LE(std::abs(used.left() - (width - 1 - used.right())), 2);
        EXPECT_LE(used.bottom(), links.height() - 1);
    }
}

// Shared ground for the screen tests: a scripted server, an app context of its own and English
// texts. It also undoes the process-wide state a test touches, namely the toast, the database and
// the environment variable.
class LoginScreenTest : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The old value has to be read before the next line overwrites it. The replacement must be
        // in place before a test opens a screen, or requests would go elsewhere than the fixture.
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
        qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(_http.baseUrl()));
        SharedTexts::setCurrentLocale(QStringLiteral("en"));
    }
    void TearDown() override {
        // The current toast is static and several tests read it, so one left over could satisfy or
        // spoil the next test's check.
        ToastService::hideCurrentToast();
        DatabaseService::instance().closeAndReset();
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        AppTest::TearDown();
    }
    std::unique_ptr<LoginScreen> open(QSize size = {1100, 780}) { return openIn(_context, size); }
    // Static and with the context passed in, so the same steps serve _context and the clock-driven
    // context(). The caller owns the screen; as a local of the test it is destroyed before the
    // fixture's members. The default size gives the wide layout.
    static std::unique_ptr<LoginScreen> openIn(AppContext &context, QSize size = {1100, 780}) {
        auto screen = std::make_unique<LoginScreen>(context);
        screen->resize(size);
        screen->show();
        return screen;
    }
    // Moves the test's clock, and with it the timeline's steps and the
    // frames, `step` at a time until `done` holds, for at most `limit`.
    bool advanceUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = 30s, qint64 step = 16) {
        // Connects the animations to the clock before the first step; otherwise advancing would
        // move timers but not frames.
        test::driveAnimations(clock());
        // The condition is asked before each step, so one that already holds leaves the clock
        // alone, and it is asked once more after the last step. With the defaults that is at most
        // 30000 / 16 = 1875 steps.
        for (qint64 spent = 0; !done(); spent += step) {
            if (spent >= limit.count()) return false;
            clock().advance(step);
        }
        return true;
    }
    // Declared before _context and so destroyed after it: the server is still there while the
    // context goes down.
    test::HttpFixture _http;
    AppContext _context;
    QByteArray _savedBase;
};

TEST_F(LoginScreenTest, LegalPagesAreCachedOnePageAtATime) {
    const QString base = QString::fromStdString(_http.baseUrl());
    // The key is built from the whole address, including the fixture's base URL, so the old copy
    // must be stored under this run's base.
    preferences().setString(LoginScreen::legalKey(base + "/privacy"), QStringLiteral("<p>old</p>"));
    // An error status concerns this page alone: its stored copy stays and the two after it are
    // still fetched. A broken connection, tested further down, ends the round instead.
    _http.reply("GET", "/privacy", 404, "missing");
    _http.reply("GET", "/terms-and-conditions", 200, "<p>terms</p>");
    _http.reply("GET", "/eula", 200, "<p>eula</p>");
    auto screen = open();
    bool done = false;
    // Connecting after open() relies on the check not finishing inside it; the replies arrive once
    // waitUntil runs the event loop.
    QObject::connect(screen.get(), &LoginScreen::legalDocumentsChecked, [&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    Preferences &prefs = preferences();
    EXPECT_EQ(prefs.getString(LoginScreen::legalKey(base + "/privacy")), QStringLiteral("<p>old</p>"));
    EXPECT_EQ(prefs.getString(LoginScreen::legalKey(base + "/terms-and-conditions")), QStringLiteral("<p>terms</p>"));
    // The privacy page counts as cached although its fetch failed, because the old copy is still
    // usable.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(screen->documentCached(i)) << i;
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("legalLink2"))->text(), QStringLiteral("EULA"));
}

TEST_F(LoginScreenTest, UnreachableWebsiteLeavesUncachedLinksDimAndSaysSo) {
    // This preference takes the place of the fixture's base URL, and nothing is expected to listen
    // on port 1. No page was stored beforehand, so there is no copy that could enable a link.
    preferences().setString(QString::fromLatin1(LoginScreen::kLegalBaseKey), QStringLiteral("http://127.0.0.1:1"));
    auto screen = open();
    ASSERT_TRUE(test::waitUntil([] { return !ToastService::currentMessage().isEmpty(); }));
    EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("No internet connection"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(screen->documentCached(i));
        EXPECT_FALSE(screen->findChild<QPushButton *>(QStringLiteral("legalLink%1").arg(i))->isEnabled());
    }
}

TEST_F(LoginScreenTest, PageCutOffMidwayKeepsTheOldCopyAndEndsTheFetching) {
    const QString base = QString::fromStdString(_http.baseUrl());
    const QString privacy = LoginScreen::legalKey(base + "/privacy");
    preferences().setString(privacy, QStringLiteral("<p>whole old page</p>"));
    test::ScriptedReply cut;
    cut.body = std::string(4000, 'x');
    cut.contentType = "text/html";
    // Only 100 of the 4000 bytes go out. If the screen stored whatever had arrived, those 100
    // would replace the complete old page.
    cut.partialBodyBytes = 100;
    cut.stall = std::chrono::milliseconds(0);
    _http.reply("GET", "/privacy", cut);
    _http.reply("GET", "/terms-and-conditions", 200, "<p>terms</p>");
    auto screen = open();
    bool checked = false;
    QObject::connect(screen.get(), &LoginScreen::legalDocumentsChecked, [&] { checked = true; });
    ASSERT_TRUE(test::waitUntil([&] { return checked; }));
    EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("No internet connection"));
    EXPECT_EQ(preferences().getString(privacy), QStringLiteral("<p>whole old page</p>"));
    EXPECT_TRUE(screen->documentCached(0));
    // Qt may resend the cut request itself; the next pages are not asked for.
    EXPECT_EQ(_http.requestCount("GET", "/terms-and-conditions"), 0u)
        << "the pages after a failure wait for the next visit";
}

// Runs a check on every show and hide inside the watched screens: at a
// hundredth of the time a phase may begin and end between two looks.
class OnEachChange : public QObject {
public:
    // The filter sits on the application and so sees the events of every widget; the check
    // therefore must not show or hide watched widgets itself, or it would be entered again from
    // within.
    OnEachChange(std::initializer_list<QWidget *> screens, std::function<void()> check)
        : _screens(screens), _check(std::move(check)) {
        qApp->installEventFilter(this);
    }
    ~OnEachChange() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // isWidgetType() comes first because events of plain objects pass here too, and the cast
        // below is valid for widgets only.
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            for (QWidget *screen : _screens)
                if (screen == widget || screen->isAncestorOf(widget)) {
                    _check();
                    // One event leads to one check, even when more than one screen would match.
                    break;
                }
        }
        // False lets the event travel on to its widget; true would swallow the show or hide being
        // observed.
        return false;
    }

private:
    // Not owned. The screens must outlive this object, which is why the tests keep it in an inner
    // block that ends before they do.
    std::vector<QWidget *> _screens;
    std::function<void()> _check;
};

TEST_F(LoginScreenTest, IntroductionEndsBySkipOrByTheTimelineOfTheLayout) {
    {
        auto screen = open();
        EXPECT_TRUE(screen->isWide());
        EXPECT_TRUE(screen->introductionRunning());
        // The sign-in buttons exist during the introduction but are disabled; skipping has to
        // enable them, within the click itself.
        EXPECT_FALSE(screen->findChild<QWidget *>(QStringLiteral("loginButtons"))->isEnabled());
        screen->findChild<QPushButton *>(QStringLiteral("loginSkip"))->click();
        EXPECT_FALSE(screen->introductionRunning());
        EXPECT_TRUE(screen->findChild<QWidget *>(QStringLiteral("loginButtons"))->isEnabled());
        EXPECT_FALSE(screen->findChild<QPushButton *>(QStringLiteral("loginSkip"))->isVisible());
    }
    // 14.3 s wide and 22.2 s narrow, run at a hundredth of the time on the
    // test's clock.
    test::driveAnimations(clock());
    // Set before the screens are opened so that their timelines start scaled: 14.3 s becomes 143
    // ms and 22.2 s becomes 222 ms.
    context().animationClock().setScale(0.01);
    auto wide = openIn(context(), {1100, 780});
    auto narrow = openIn(context(), {500, 580});
    EXPECT_FALSE(narrow->isWide());
    // Empty until the wide layout is first seen to have ended, then fixed. Later looks cannot
    // overwrite it once the narrow one has ended too.
    std::optional<bool> narrowRunningAtWideEnd;
    {
        const OnEachChange watch({wide.get()}, [&] {
            if (!wide->introductionRunning() && !narrowRunningAtWideEnd)
                narrowRunningAtWideEnd = narrow->introductionRunning();
        });
        ASSERT_TRUE(advanceUntil([&] { return !wide->introductionRunning(); }));
    }
    // Fails for an empty value as well as for false, so a watcher that never caught the end is not
    // taken for success.
    EXPECT_EQ(narrowRunningAtWideEnd, true);
    EXPECT_TRUE(advanceUntil([&] { return !narrow->introductionRunning(); }));
}

// What the screen shows of its introduction at one moment.
struct Shown {
    // The modules are counted by existence, since the screen removes them after their phase;
    // finale and devices are judged by visibility.
    int repetition = 0, analytics = 0, generator = 0;
    bool finale = false, devices = false;
};
Shown shownOn(const LoginScreen &screen) {
    Shown s;
    s.repetition = int(screen.findChildren<SpacedRepetitionAnimation *>().size());
    s.analytics = int(screen.findChildren<LearningAnalyticsAnimation *>().size());
    s.generator = int(screen.findChildren<AiCardGeneratorAnimation *>().size());
    s.finale = screen.findChild<QWidget *>(QStringLiteral("loginFinale"))->isVisible();
    const QWidget *devices = screen.findChild<QWidget *>(QStringLiteral("loginDevices"));
    // isVisibleTo() ignores whether the screen itself is on display. The devices fold by the
    // height of their parent, so a band of height 0 counts as gone although its child is not
    // hidden.
    s.devices = devices->isVisibleTo(&screen) && devices->parentWidget()->height() > 0;
    return s;
}

TEST_F(LoginScreenTest, WindowSizeChoosesTheLayoutOfTheModules) {
    struct Case {
        QSize size;
        const char *language;
        bool wide;
        enum { Row, Stack, Phone } arrangement;
    };
    const Case cases[] = {
        {{1100, 780}, "en", true, Case::Row},
        {{500, 900}, "en", false, Case::Phone},
        {{800, 1000}, "en", true, Case::Stack},
        {{800, 1000}, "ar", true, Case::Stack},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " " << c.language);
        // The language is set before opening, so the screen is laid out in its direction from the
        // start.
        _context.localeProvider().setLocale(QString::fromLatin1(c.language));
        auto screen = open(c.size);
        EXPECT_EQ(screen->isWide(), c.wide);
        auto *branding = screen->findChild<AnimatedBranding *>();
        ASSERT_NE(branding, nullptr);
        EXPECT_EQ(branding->height(), c.wide ? 60 : 50);  // scale 1.2 wide
        EXPECT_EQ(branding->mapTo(screen.get(), QPoint()).y(), 40);
        const Shown shown = shownOn(*screen);
        EXPECT_EQ(shown.devices, !c.wide);
        EXPECT_EQ(shown.analytics + shown.generator, c.wide ? 2 : 0);  // the phone shows phase 3 later
        EXPECT_EQ(shown.repetition, 1);
        if (!c.wide) continue;
        QWidget *modules[3] = {screen->findChild<SpacedRepetitionAnimation *>(),
                               screen->findChild<LearningAnalyticsAnimation *>(),
                               screen->findChild<AiCardGeneratorAnimation *>()};
        QRect at[3];
        // The modules sit inside nested containers; mapping them to the screen makes their
        // positions comparable with each other and with the margins.
        for (int i = 0; i < 3; ++i) at[i] = QRect(modules[i]->mapTo(screen.get(), QPoint()), modules[i]->size());
        if (c.arrangement == Case::Row) {
            // Equal columns 20 apart inside the margins of 40, each module centred on its column.
            const int column = (c.size.width() - 80 - 40) / 3;
            // For a width of 1100 a column is (1100 - 80 - 40) / 3 = 326 wide, which puts the
            // centres at 203, 549 and 895. One pixel is allowed for centring whole numbers.
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(at[i].top(), 130) << i;
                EXPECT_LE(std::abs(at[i].center().x() - (40 + i * (column + 20) + column / 2)), 1) << i;
            }
        } else {
            EXPECT_LT(at[0].bottom(), at[1].top());
            EXPECT_LT(at[1].bottom(), at[2].top());
            // The first at the start edge, the last at the end edge, 20 inside the margin of 40.
            const bool rtl = QLatin1String(c.language) == QLatin1String("ar");
            // Arabic mirrors the stack sideways but not its order from top to bottom: the first
            // module moves to the right edge and the last to the left. Start and end here name the
            // left and right edges of the window.
            const QRect &start = rtl ? at[2] : at[0];
            const QRect &end = rtl ? at[0] : at[2];
            EXPECT_EQ(start.left(), 60);
            // 60 free pixels on the right put the last covered column at 800 - 60 - 1 = 739.
            EXPECT_EQ(end.right(), c.size.width() - 61);
            EXPECT_LE(std::abs(at[1].center().x() - c.size.width() / 2), 1) << "the second is centred";
        }
    }
}

TEST_F(LoginScreenTest, SkipShowsTheFinaleAndLaterEventsLeaveIt) {
    // The timeline on the test's clock: every later event surely passes.
    for (const QSize size : {QSize(1100, 780), QSize(500, 900)}) {
        SCOPED_TRACE(size.width());
        auto screen = openIn(context(), size);
        auto *bottom = screen->findChild<QWidget *>(QStringLiteral("loginButtons"));
        // Before the end the block waits 0.4 of its height below its place.
        EXPECT_EQ(bottom->y(), size.height() - bottom->height() + qRound(0.4 * bottom->height()));
        clock().advance(2000);
        ASSERT_TRUE(screen->introductionRunning());
        // Without pending timers the loop below would pass with nothing left to happen, and would
        // prove nothing about events after a skip.
        ASSERT_GT(clock().pendingTimers(), 0) << "the rest of the timeline is still to come";
        screen->findChild<QPushButton *>(QStringLiteral("loginSkip"))->click();
        EXPECT_FALSE(screen->introductionRunning());
        EXPECT_TRUE(bottom->isEnabled());
        // Every later event of the timeline (up to 22.2 s) passes; nothing of
        // the introduction comes back.
        for (int at = 2000; at <= 23000; at += 100) {
            // 211 steps of 100 ms take the clock from 2000 to 23100 ms, beyond the last event of
            // the longer timeline. The asserts stop at the first moment that goes wrong and print
            // it.
            clock().advance(100);
            const Shown s = shownOn(*screen);
            ASSERT_TRUE(s.finale) << at;
            ASSERT_FALSE(s.devices) << at;
            ASSERT_EQ(s.repetition + s.analytics + s.generator, 0) << at;
            ASSERT_FALSE(screen->findChild<QPushButton *>(QStringLiteral("loginSkip"))->isVisible()) << at;
        }
        EXPECT_FALSE(screen->introductionRunning());
        // Skipping marks the finale of both layouts as shown, whichever of them is on screen.
        EXPECT_TRUE(screen->phoneFinaleShown() && screen->wideFinaleShown());
        // The block slides up the 0.4 of its height that it waited below its place. The test does
        // not tie animations to its clock, so this is waited for in real time.
        ASSERT_TRUE(test::waitUntil([&] { return bottom->y() == size.height() - bottom->height(); }, 3s));
    }
}

TEST_F(LoginScreenTest, PhoneIntroductionPlaysItsPhasesInTurn) {
    // Applies to both screens because they share the context; the comparison of who ends first
    // needs them at the same pace.
    _context.animationClock().setScale(0.01);
    auto wide = open({1100, 780});
    auto phone = open({500, 900});
    auto *repetition = phone->findChild<SpacedRepetitionAnimation *>();
    ASSERT_NE(repetition, nullptr);
    // Kept as a number now: the devices fold later and the module is deleted with phase 4, so the
    // pointer is no use at the end of the test.
    const int repetitionTop = repetition->mapTo(phone.get(), QPoint()).y();
    bool sawAnalytics = false, sawGenerator = false, wideEndedFirst = false;
    // Called from the watcher on changes and from the wait loop between them. It only adds to the
    // flags and states what must hold at any moment, so the number of calls does not matter.
    const auto check = [&] {
        const Shown s = shownOn(*phone);
        // One module of phases 3 and 4 at a time, each only in its phase.
        EXPECT_LE(s.analytics + s.generator, 1);
        if (s.analytics) {
            sawAnalytics = true;
            EXPECT_TRUE(phone->phase3Shown() && !phone->phase4Shown());
        }
        // The generator replaces what came before it: phase 4 is marked and the repetition module
        // no longer exists.
        if (s.generator) {
            sawGenerator = true;
            EXPECT_TRUE(phone->phase4Shown());
            EXPECT_EQ(s.repetition, 0);
        }
        if (s.finale) {
            EXPECT_EQ(s.analytics + s.generator, 0);
        }
        if (!wide->introductionRunning() && phone->introductionRunning()) wideEndedFirst = true;
    };
    {
        const OnEachChange watch({wide.get(), phone.get()}, check);
        ASSERT_TRUE(test::waitUntil([&] {
            check();
            return !phone->introductionRunning();
        }));
    }
    // The rules inside the check are conditional and would hold if a module never appeared, so
    // both must have been seen.
    EXPECT_TRUE(sawAnalytics);
    EXPECT_TRUE(sawGenerator);
    // The wide layout ends at 14.3 s, after phase 3 and before phase 4; the phone at 22.2 s.
    EXPECT_TRUE(wideEndedFirst);
    EXPECT_TRUE(wide->wideFinaleShown());
    EXPECT_TRUE(shownOn(*wide).finale);
    EXPECT_EQ(shownOn(*wide).repetition + shownOn(*wide).analytics + shownOn(*wide).generator, 0);
    EXPECT_TRUE(phone->phase4Shown());
    EXPECT_TRUE(shownOn(*phone).finale);
    EXPECT_GT(repetitionTop, 140 + 100);  // below the devices at first
}

TEST_F(LoginScreenTest, EndOfTheIntroductionIsChosenAtTheFirstFrame) {
    test::driveAnimations(clock());
    context().animationClock().setScale(0.01);
    auto screen = openIn(context(), {500, 900});
    // Without this the resize would come before the first frame and the wide timeline would be
    // chosen, with the buttons already due at 14.3 s.
    QCoreApplication::processEvents();  // the first frame: the timeline is set
    screen->resize(1100, 780);
    ASSERT_TRUE(screen->isWide());
    // The wide finale comes at 14.3 s, the buttons only at the phone's 22.2 s.
    ASSERT_TRUE(advanceUntil([&] { return screen->wideFinaleShown(); }));
    EXPECT_TRUE(screen->findChild<QWidget *>(QStringLiteral("loginFinale"))->isVisible());
    // The finale picture follows the current layout, but the end of the introduction keeps the
    // phone's schedule. Between 143 and 222 ms of scaled time the wide finale is therefore up
    // while the introduction still runs.
    ASSERT_TRUE(advanceUntil([&] { return !screen->introductionRunning(); }));
    EXPECT_TRUE(screen->phase4Shown());
    EXPECT_TRUE(screen->phoneFinaleShown());
}

TEST_F(LoginScreenTest, DevicesFoldAwayAndWhatFollowsMovesUp) {
    // At a twentieth of the time the phone's 22.2 s take about 1.1 s, five times longer than in
    // the tests at a hundredth.
    _context.animationClock().setScale(0.05);
    auto phone = open({500, 900});
    // QPointer turns null when the module is deleted, and that is what ends the wait below; a
    // plain pointer would dangle.
    QPointer<QWidget> repetition = phone->findChild<SpacedRepetitionAnimation *>();
    const QWidget *band = phone->findChild<QWidget *>(QStringLiteral("loginDevices"))->parentWidget();
    // Taken before the fold begins, as the measure for having seen the band at full height.
    const int full = band->height();
    bool sawFull = false, sawFolded = false;
    // Until the module is gone each look returns false, so the wait doubles as a repeated check
    // that the module stands right under the band at whatever height it has.
    ASSERT_TRUE(test::waitUntil([&] {
        if (!repetition) return true;  // gone with phase 4
        // Branding (40 + 50) and its gap of 20, the folding devices, a gap of 30.
        EXPECT_EQ(repetition->mapTo(phone.get(), QPoint()).y(), 140 + (band->isVisible() ? band->height() : 0));
        sawFull = sawFull || band->height() == full;
        sawFolded = sawFolded || !band->isVisible();
        return false;
    }));
    EXPECT_GT(full, 100);
    // The position rule would also hold for a band that never moved; both ends of the fold must
    // have been observed.
    EXPECT_TRUE(sawFull);
    EXPECT_TRUE(sawFolded);
}

TEST_F(LoginScreenTest, LanguageChangeKeepsTheIntroductionWhereItIs) {
    // The timeline on the test's clock: a loaded machine cannot run it past
    // the phase the change is made in.
    auto phone = openIn(context(), {500, 900});
    // Counts the time passed on the clock and is carried into the second loop, so both loops share
    // one timeline.
    int at = 0;
    // Steps until the analytics module exists, which places the language change in phase 3. The
    // limit keeps a module that never comes from looping forever.
    for (; at < 23000 && !phone->findChild<LearningAnalyticsAnimation *>(); at += 100) clock().advance(100);
    ASSERT_NE(phone->findChild<LearningAnalyticsAnimation *>(), nullptr) << at;
    // These pointers tell a kept module from a rebuilt one: had the change recreated it, the old
    // object would be gone and the pointer null.
    QPointer<QWidget> analytics = phone->findChild<LearningAnalyticsAnimation *>();
    QPointer<AnimatedBranding> branding = phone->findChild<AnimatedBranding *>();
    const int brandingPhase = branding->phase();
    context().localeProvider().setLocale(QStringLiteral("de"));
    EXPECT_EQ(phone->findChild<QPushButton *>(QStringLiteral("loginSkip"))->text(), QStringLiteral("Überspringen"));
    EXPECT_EQ(phone->findChild<QPushButton *>(QStringLiteral("googleButton"))->text(),
              QStringLiteral("Weiter mit Google"));
    // The same modules go on; nothing starts again.
    EXPECT_FALSE(analytics.isNull());
    EXPECT_EQ(phone->findChild<AnimatedBranding *>(), branding.data());
    // Not equality, since the branding may move on; a restart would show as a lower phase.
    EXPECT_GE(branding->phase(), brandingPhase);
    EXPECT_TRUE(phone->introductionRunning());
    EXPECT_TRUE(phone->phase3Shown());
    for (; at < 30000 && phone->introductionRunning(); at += 100) clock().advance(100);
    EXPECT_FALSE(phone->introductionRunning()) << at;
    EXPECT_TRUE(phone->phase4Shown());
}

TEST_F(LoginScreenTest, FailedGoogleSignInTellsWhyAndCanBeTriedAgain) {
    // Returning false reports that the address could not be opened, so the flow fails without any
    // network traffic.
    _context.setSignInBrowser([](const QUrl &) { return false; });  // no browser to open
    auto screen = open();
    // Ends the introduction first, because its disabled buttons would ignore the click.
    screen->skipAnimations();
    auto *button = screen->findChild<QPushButton *>(QStringLiteral("googleButton"));
    button->click();
    // The failure may come within the click or later: either the flow is still busy, or it has
    // already left its message.
    EXPECT_TRUE(screen->googleBusy() || !ToastService::currentMessage().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return !screen->googleBusy(); }));
    EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("Unable to sign in. Please try again."));
    EXPECT_TRUE(button->isEnabled());
}

// The browser step done at once: the provider's answer reaches the loopback
// address the flow listens on.
GoogleSignInService::Opener answeringBrowser(QNetworkAccessManager &browser) {
    // The manager is captured by reference and must outlive the opener. The request only starts
    // here and true is returned at once, as if a browser had been opened.
    return [&browser](const QUrl &url) {
        const QUrlQuery query(url);
        QUrl back(query.queryItemValue(QStringLiteral("redirect_uri")));
        // The state is handed back as it came, as OAuth 2 asks of the provider; it ties the answer
        // to the request that was sent.
        back.setQuery(QStringLiteral("code=c0de&state=") + query.queryItemValue(QStringLiteral("state")));
        QNetworkReply *reply = browser.get(QNetworkRequest(back));
        // The caller is responsible for a reply from QNetworkAccessManager; this deletes it once
        // it is done.
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        return true;
    };
}

TEST_F(LoginScreenTest, GoogleExchangeHeldOpenTimesOutBackOnTheLoginScreen) {
    const std::string exchange = "/v1/authentication/oauth2/mobile/google";
    // The token step is redirected to the fixture too, so it succeeds at once and the flow gets as
    // far as the exchange.
    preferences().setString(QString::fromLatin1(GoogleSignInService::kTokenUrlKey),
                            QString::fromStdString(_http.baseUrl() + "/token"));
    _http.reply("POST", "/token", 200, R"({"id_token":"id-token"})");
    test::ScriptedReply held;
    // The exchange is never answered, which leaves the time-out as the way out.
    held.hang = true;
    _http.reply("POST", exchange, held);
    QNetworkAccessManager browser;
    context().setSignInBrowser(answeringBrowser(browser));

    // The screen in an app context on the test's clock, which drives the
    // exchange's time-out.
    Navigator navigator;
    navigator.resize(1100, 780);
    navigator.show();
    auto *screen = new LoginScreen(context());
    navigator.push(screen, QStringLiteral("/login"));
    screen->skipAnimations();
    screen->findChild<QPushButton *>(QStringLiteral("googleButton"))->click();
    // This is real traffic and needs real waiting. The clock must not move before the exchange is
    // under way, or the time would pass ahead of its time-out.
    ASSERT_TRUE(test::waitUntil([&] { return _http.requestCount("POST", exchange) == 1; }));
    // Stops one millisecond short, where the flow must still be busy; the next single millisecond
    // ends it. Together they fix the limit to the millisecond.
    clock().advance(GoogleSignInService::kExchangeTimeout.count() - 1);
    EXPECT_TRUE(screen->googleBusy());
    clock().advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return !screen->googleBusy(); }));
    // The app goes on: the failure is told and the screen stays.
    test::settleStartedWork();
    EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("No internet connection"));
    EXPECT_EQ(navigator.currentRoute()->page(), screen);
    // Still one request: the time-out does not lead to a second try.
    EXPECT_EQ(_http.requestCount("POST", exchange), 1u);
}

TEST_F(LoginScreenTest, WebSignInFailureOrBackActionEndsTheFlow) {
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
    // Called directly rather than by a click, so the refusal has to come from the handler and not
    // from a disabled button.
    screen->handleGoogleSignIn();  // ignored while the other flow runs
    EXPECT_FALSE(screen->googleBusy());
    ASSERT_TRUE(test::waitUntil([&] { return !screen->appleBusy(); }, 10s));
    EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("Unable to sign in with Apple. Please try again."));
    // The link could not be made, so no web page was pushed over the login screen.
    EXPECT_EQ(navigator.depth(), 1);

    // Leaving the page with its back action is silent.
    ToastService::hideCurrentToast();
    // From here the same route gives a link, so the second click gets past the point where the
    // first one failed.
    _http.reply("POST", "/v1/authentication/oauth2/mobile/apple/generate-link", 200,
                R"({"data":{"url":"about:blank"}})");
    apple->click();
    // Depth 2 means the web page has been pushed. The generous limit allows for the web engine's
    // start.
    ASSERT_TRUE(test::waitUntil([&] { return navigator.depth() == 2; }, 20s));
    navigator.currentRoute()->page()->findChild<QAbstractButton *>(QStringLiteral("webSignInBack"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->appleBusy(); }, 10s));
    // The earlier toast was removed above, so an empty message shows that going back raised none
    // of its own.
    EXPECT_TRUE(ToastService::currentMessage().isEmpty());
    EXPECT_EQ(navigator.depth(), 1);
}

// An empty web view draws black: the login screen stays in front until the
// page has drawn itself.
TEST_F(LoginScreenTest, WebSignInPageShowsOnlyOnceItHasDrawn) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");  // the web page needs it as root
    // The page's reveal limit (3 s) at twenty times: it never runs out here.
    _context.animationClock().setScale(20);
    // Holds the page back until the test has looked at the state in between. The server waits on
    // the future in its own thread while the test goes on.
    std::promise<void> release;
    // A shared future can be copied into the hold function and waited on repeatedly; a plain one
    // can only be moved.
    const std::shared_future<void> released = release.get_future().share();
    bool let = false;
    // A second set_value() on a promise throws, and this runs both from the test and from the
    // guard below, so the flag makes the repeat harmless. The guard's deleter runs at the end of
    // the scope, also when an assert leaves early.
    const auto letGo = [&] {
        if (!let) release.set_value();
        let = true;
    };
    // The fixture's thread must not stay held, whatever fails below.
    const std::unique_ptr<void, std::function<void(void *)>> guard(&let, [&](void *) { letGo(); });
    test::ScriptedReply page;
    page.body = "<html><body style='background:#123456'><h1>Sign in</h1></body></html>";
    page.contentType = "text/html; charset=utf-8";
    page.hold = [released] { released.wait(); };
    _http.reply("GET", "/provider", page);
    _http.reply("POST", "/v1/authentication/oauth2/mobile/apple/generate-link", 200,
                R"({"data":{"url":")" + _http.baseUrl() + R"(/provider"}})");
    Navigator navigator;
    navigator.resize(1100, 780);
    navigator.show();
    auto *screen = new LoginScreen(_context);
    navigator.push(screen, QStringLiteral("/login"));
    screen->skipAnimations();
    screen->findChild<QPushButton *>(QStringLiteral("appleButton"))->click();
    const auto pageAsked = [&] {
        for (const auto &r : _http.requests())
            if (r.path == "/provider") return true;
        return false;
    };
    // Waiting for the request itself makes sure that the web view is loading; looking earlier
    // would say nothing about a page on its way.
    ASSERT_TRUE(test::waitUntil(pageAsked, 30s));
    // The page is on its way but has not come: the login screen is what shows.
    auto *view = navigator.findChild<WebSignInView *>();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isReady());
    // The view already exists under the navigator but is not a page of its stack yet; it is pushed
    // only once it is ready.
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(screen->appleBusy());
    // Asks what lies at the window's centre, because isVisible() stays true for a widget covered
    // by another.
    QWidget *top = navigator.childAt(navigator.rect().center());
    EXPECT_TRUE(top == screen || screen->isAncestorOf(top)) << "the login screen is on top";

    letGo();
    ASSERT_TRUE(test::waitUntil([&] { return navigator.depth() == 2; }, 30s));
    EXPECT_TRUE(view->isReady());
    // The view that was loading is itself the page now shown; no second one was made for display.
    EXPECT_EQ(navigator.currentRoute()->page(), view);
    EXPECT_TRUE(view->isVisible());
    view->findChild<QAbstractButton *>(QStringLiteral("webSignInBack"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->appleBusy(); }, 10s));
    EXPECT_EQ(navigator.depth(), 1);
}

}  // namespace
}  // namespace quillory

namespace quillory {
namespace {

// Plays the introduction in both layouts: at each of its moments every
// layout is drawn with its sign-in buttons in view, and the wide one ends on
// its closing picture. Its steps and motion run on the test's clock, four
// times as fast unless pictures are kept: those are taken at full length.
TEST_F(LoginScreenTest, RendersTheIntroductionInBothLayouts) {
    registerAppFonts();
    // Language and picture folder come from the environment, so pictures can be taken in another
    // language without a rebuild.
    const QString language = qEnvironmentVariable("QUILLORY_SCREENSHOT_LANGUAGE", QStringLiteral("en"));
    test::driveAnimations(clock());
    context().localeProvider().setLocale(language);
    const qreal pace = qEnvironmentVariableIsEmpty("QUILLORY_SCREENSHOT_DIR") ? 0.25 : 1.0;
    context().animationClock().setScale(pace);
    auto wide = openIn(context(), {1100, 780});
    auto narrow = openIn(context(), {500, 900});
    auto portrait = openIn(context(), {800, 1000});
    const std::pair<const char *, LoginScreen *> layouts[] = {
        {"wide", wide.get()}, {"phone", narrow.get()}, {"portrait", portrait.get()}};
    // Taken after the three screens are opened, so the moments count from their common start
    // rather than from the clock's origin.
    const qint64 start = clock().nowMs();
    // Times at full length, chosen around the two ends: 13.8 s is just before the wide finale at
    // 14.3 s, 16.5 s lies between it and the phone's, and 23.5 s is after both.
    const std::pair<int, const char *> moments[] = {{1000, "1s"}, {1700, "1s7"},   {3000, "3s"},   {5000, "5s"},
                                                    {9000, "9s"}, {13800, "13s8"}, {16500, "16s"}, {23500, "finale"}};
    for (const auto &[ms, moment] : moments) {
        // Brings the moment to the pace of the run: 3000 ms becomes 750 at a quarter of the time.
        const qint64 at = qRound64(ms * pace);
        // Frames 50 ms apart: the pictures need the moments, not every frame.
        advanceUntil([&] { return clock().nowMs() - start >= at; }, std::chrono::milliseconds(at + 1000), 50);
        for (const auto &[layout, screen] : layouts) {
            // Layout, language and moment together keep the pictures apart, as in
            // login_phone_en_1s7.
            const QString name =
                QStringLiteral("login_%1_%2_%3").arg(QLatin1String(layout), language, QLatin1String(moment));
            EXPECT_TRUE(test::looksDrawn(*screen, name, {{"googleButton", {200, 44}}, {"appleButton", {200, 44}}}))
                << layout << " at " << moment;
        }
    }
    EXPECT_TRUE(
        test::looksDrawn(*wide, QStringLiteral("login_wide_%1_finale").arg(language), {{"loginFinale", {200, 100}}}));
    // The phone's timeline ends at 22.2 s of its 23.5.
    EXPECT_TRUE(advanceUntil([&] { return !narrow->introductionRunning(); }, 3s));
}

}  // namespace
}  // namespace quillory
