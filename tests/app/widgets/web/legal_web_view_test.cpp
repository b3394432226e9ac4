/*
 * Drives the legal page view through a real web engine, against a scripted local site, an address
 * where nothing listens and a server process. A view first fetches its address: a complete 200 is
 * stored in the preferences and shown in the app's wrapper, otherwise a stored copy is shown
 * there, and without one the live address is loaded. The tests prepare the stored copy and the
 * site's replies before a view is made, since making it starts the fetch. They then wait for
 * loading to end and question the page by script.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

#include "app_context.h"
#include "features/sign_in/ui/login.screen.h"
#include "features/sign_in/ui/sign_in_routes.h"
#include "l10n/texts/shared_texts.h"
#include "services/preferences.h"
#include "support/app_test.h"
#include "support/browser_stand_in.h"
#include "support/http_fixture.h"
#include "support/look_check.h"
#include "support/server_process.h"
#include "ui/navigator.h"
#include "ui/toast.service.h"
#include "widgets/web/legal_web.view.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;
using Content = LegalWebView::Content;

using test::BrowserStandIn;

// Runs a real web engine: needs a display (the test runs under xvfb) and,
// as root, the engine's sandbox off.
class LegalWebViewTest : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The engine reads this when it starts, so it has to be set before the first view is made.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        SharedTexts::setCurrentLocale(QStringLiteral("en"));
    }
    void TearDown() override {
        ToastService::hideCurrentToast();
        AppTest::TearDown();
    }

    // Nothing listens there: every request fails at once.
    static QString offlineUrl(const char *path) { return QStringLiteral("http://127.0.0.1:1") + QLatin1String(path); }
    QString served(const char *path) const { return QString::fromStdString(_site.baseUrl()) + QLatin1String(path); }

    // Waits up to 20 seconds for a page to be chosen and loaded. A timeout is reported but the
    // view is still returned. An address whose content stays None would use up the whole wait, so
    // that test makes its view itself.
    std::unique_ptr<LegalWebView> open(const QString &url) {
        auto view = std::make_unique<LegalWebView>(QStringLiteral("Privacy"), url, _network, preferences());
        view->resize(900, 700);
        view->show();
        EXPECT_TRUE(test::waitUntil([&] { return view->content() != Content::None && !view->isLoading(); }, 20s))
            << "the page never finished loading";
        return view;
    }

    // The value of a script run in the shown page.
    static QVariant js(LegalWebView &view, const QString &script) {
        // The script's answer comes later through a callback. The callback shares ownership of the
        // result, so an answer that arrives after the timeout still has somewhere to go. The
        // optional tells "no answer yet" from an answer that is an empty QVariant.
        auto result = std::make_shared<std::optional<QVariant>>();
        view.webView()->page()->runJavaScript(script, [result](const QVariant &v) { *result = v; });
        EXPECT_TRUE(test::waitUntil([&] { return result->has_value(); }, 10s)) << script.toStdString();
        return result->value_or(QVariant());
    }
    // Gives an empty text when the page has no doc element, so the comparison fails plainly and no
    // script error gets in the way.
    static QString docText(LegalWebView &view) {
        return js(view,
                  QStringLiteral("(function(){var e=document.getElementById('doc');return e?e.textContent:'';})()"))
            .toString();
    }

    test::HttpFixture _site;
    // Views work with this manager, so it must outlive them: they are locals of the test bodies
    // and go before the fixture does.
    QNetworkAccessManager _network;
};

// The stored copy gives way only to a complete 200; an error status, a lost connection and a body
// cut short leave it as it was.
TEST_F(LegalWebViewTest, NetworkCopyReplacesTheStoredOneOnlyWith200AndTheChosenCopyShowsInTheWrapper) {
    struct Case {
        const char *name;
        const char *stored;  // null: nothing stored
        int status;          // 0: offline
        const char *reply;
        const char *shown;
        bool cut = false;  // the connection drops after part of the body
    };
    const Case cases[] = {
        {"first visit online", nullptr, 200, "<h1 id=doc>Fresh</h1>", "Fresh"},
        {"later visit offline", "<p id=doc>Kept</p>", 0, "", "Kept"},
        {"404 keeps the older copy",
         "<style>body{color:#0d1b2a;background:#fff}p{color:#000}</style><p id=doc>Kept</p>", 404,
         "<p id=doc>Missing</p>", "Kept"},
        {"server error keeps the older copy", "<p id=doc>Kept</p>", 500, "<p id=doc>Oops</p>", "Kept"},
        {"200 replaces the older copy", "<p id=doc>Kept</p>", 200, "<p id=doc>Fresh</p>", "Fresh"},
        {"a page cut off midway keeps the older copy", "<p id=doc>Kept</p>", 200,
         "<p id=doc>Fresh and much longer than what arrives</p>", "Kept", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        _site.clear();
        test::ScriptedReply reply;
        reply.status = c.status;
        reply.body = c.reply;
        reply.contentType = "text/html; charset=utf-8";
        // Eight bytes of the body are "<p id=do": the answer says 200, yet not even the first tag
        // is whole.
        if (c.cut) reply.partialBodyBytes = 8;
        _site.reply("GET", "/privacy", reply);
        const QString url = c.status == 0 ? offlineUrl("/privacy") : served("/privacy");
        // The key depends on the address, so the offline and the served page keep separate copies.
        const QString key = LegalWebView::cacheKey(url);
        // Cases share an address, so a copy left by an earlier one would spoil "nothing stored".
        preferences().remove(key);
        if (c.stored) preferences().setString(key, QString::fromUtf8(c.stored));

        auto view = open(url);
        EXPECT_EQ(view->content(), Content::Wrapper);
        EXPECT_EQ(docText(*view), QString::fromUtf8(c.shown));
        // A cut body keeps the old copy although its status is 200. The one case with nothing
        // stored is a complete 200, so stored is not null where it is read here.
        EXPECT_EQ(preferences().getString(key),
                  c.status == 200 && !c.cut ? QString::fromUtf8(c.reply) : QString::fromUtf8(c.stored));
        // White text on dark purple, whatever the website's own style.
        EXPECT_EQ(js(*view, QStringLiteral("getComputedStyle(document.body).backgroundColor")).toString(),
                  QStringLiteral("rgb(42, 24, 98)"));
        // The stored copy in the 404 case asks for black paragraphs on white, so there the
        // wrapper's colours have to win over the page's own.
        EXPECT_EQ(js(*view, QStringLiteral("getComputedStyle(document.getElementById('doc')).color")).toString(),
                  QStringLiteral("rgb(255, 255, 255)"));
        // Without the stub the script would throw and give no value, which toBool() turns into
        // false.
        EXPECT_TRUE(js(*view, QStringLiteral("typeof window.cookieconsent.dismiss === 'function'")).toBool());
        // The offline address does not lead to this site, so there would be no request to look at.
        if (c.status != 0) {
            const auto requests = _site.requests();
            ASSERT_FALSE(requests.empty());
            // A plain GET: none of the app's own headers.
            EXPECT_EQ(requests.front().header("Authorization"), "");
        }
    }
}

TEST_F(LegalWebViewTest, WithoutAStoredCopyTheLiveAddressIsLoadedWithTheConsentStub) {
    // The fetch gets 503; the web engine's own request then gets the page.
    _site.reply("GET", "/eula", 503, "<p>busy</p>");
    test::ScriptedReply live;
    live.body = "<html><body><p id=doc>Live</p></body></html>";
    live.contentType = "text/html; charset=utf-8";
    // Replies for one path are handed out in the order they were scripted: the fetch must meet the
    // 503 first and the engine the page second.
    _site.reply("GET", "/eula", live);
    const QString url = served("/eula");
    auto view = open(url);
    EXPECT_EQ(view->content(), Content::Live);
    EXPECT_EQ(docText(*view), QStringLiteral("Live"));
    EXPECT_TRUE(js(*view, QStringLiteral("typeof window.cookieconsent.allow === 'function'")).toBool());
    EXPECT_FALSE(preferences().contains(LegalWebView::cacheKey(url))) << "only a 200 fetch is stored";

    // Offline: the live address is tried and the ring goes away with the error.
    auto offline = open(offlineUrl("/eula"));
    // Content tells which source was chosen, not whether it loaded: the failed address still
    // counts as Live.
    EXPECT_EQ(offline->content(), Content::Live);
    EXPECT_FALSE(offline->findChild<QWidget *>(QStringLiteral("legalLoading"))->isVisible());
    EXPECT_FALSE(preferences().contains(LegalWebView::cacheKey(offlineUrl("/eula"))));
}

TEST_F(LegalWebViewTest, CleanupRemovesTheWebsiteChromeButNeverTheDocument) {
    // Offline, so the fetch cannot replace the stored page that this test prepares.
    const QString url = offlineUrl("/terms-and-conditions");
    // A site's own <body class> lands on the wrapper's body: it must not hide it.
    preferences().setString(LegalWebView::cacheKey(url),
                            QStringLiteral("<html><body class='has-nav-menu cookie-consent-open'>"
                                           "<header id=h>Site</header><nav id=n>Menu</nav>"
                                           "<div id=fixed style='position:fixed;top:0'>Bar</div>"
                                           "<div class='cookie-banner' id=cb>We use cookies</div>"
                                           "<p id=doc>Terms text</p><footer id=f>Footer</footer></body></html>"));
    auto view = open(url);
    // The elements have to be gone from the document; hiding them would not pass.
    for (const char *id : {"h", "n", "fixed", "cb", "f"})
        EXPECT_TRUE(js(*view, QStringLiteral("document.getElementById('%1') === null").arg(QLatin1String(id))).toBool())
            << id;
    EXPECT_EQ(docText(*view), QStringLiteral("Terms text"));
    // An element that is not laid out, for instance inside a hidden parent, has no client rects,
    // while textContent above would still return its text.
    EXPECT_TRUE(js(*view, QStringLiteral("document.getElementById('doc').getClientRects().length > 0 && "
                                         "getComputedStyle(document.body).display !== 'none'"))
                    .toBool())
        << "the document stays visible";
}

TEST_F(LegalWebViewTest, FollowedLinksGoToTheBrowserAndTheViewKeepsItsPage) {
    // Collects the addresses handed to the browser in opened, so the test can compare them.
    BrowserStandIn browser;
    const QString url = offlineUrl("/privacy");
    preferences().setString(
        LegalWebView::cacheKey(url),
        QStringLiteral("<p id=doc>Policy</p>"
                       "<p><a id=web href='https://example.test/more' style='display:block;height:40px'>more</a></p>"
                       "<p><a id=file href='file:///etc/hostname' style='display:block;height:40px'>file</a></p>"
                       "<p><a id=blank target=_blank href='https://example.test/new' "
                       "style='display:block;height:40px'>new</a></p>"
                       "<p><a id=anchor href='#more' style='display:block;height:40px'>more below</a></p>"
                       "<div style='height:3000px'></div><h2 id=more>More</h2>"));
    auto view = open(url);
    // Input for the page is taken by this inner widget; a click sent to the view itself would not
    // reach the page.
    QWidget *surface = view->webView()->focusProxy();
    ASSERT_NE(surface, nullptr);
    // Looks up the link's place anew on each call, as the page may have scrolled, and aims 5
    // pixels in and halfway down. The 40 pixel high blocks leave room around that point. The
    // lambda returns nothing because the ASSERT and FAIL macros need a void function.
    const auto click = [&](const char *id) {
        const QVariantList box = js(*view, QStringLiteral("(function(){var r=document.getElementById('%1')"
                                                          ".getBoundingClientRect();return [r.x+5,r.y+r.height/2];})()")
                                               .arg(QLatin1String(id)))
                                     .toList();
        ASSERT_EQ(box.size(), 2);
        const QPoint at(int(box[0].toDouble()), int(box[1].toDouble()));
        // The engine drops input that comes before it is ready for it (a busy
        // machine); click again until the page has seen the click.
        const int seen = js(*view, QStringLiteral("window.clicksSeen")).toInt();
        // Four tries of 1.5 seconds each, so 6 seconds at most. A late click can count twice,
        // which is why the check asks for more than seen and not for seen + 1.
        for (int attempt = 0; attempt < 4; ++attempt) {
            QTest::mouseClick(surface, Qt::LeftButton, {}, at);
            if (test::waitUntil([&] { return js(*view, QStringLiteral("window.clicksSeen")).toInt() > seen; }, 1500ms))
                return;
        }
        FAIL() << "the page never saw the click";
    };
    // Listens in the capture phase, so a click is counted before a handler on the link can stop
    // it. The counter lives in the page and would be lost if the view navigated.
    js(*view, QStringLiteral("window.clicksSeen = 0;"
                             "document.addEventListener('click', function () { window.clicksSeen++; }, true); true"));
    // The anchor comes last because it scrolls the page, which would move the other links out of
    // view.
    const struct {
        const char *id;
        const char *opened;  // null: refused
    } links[] = {
        {"web", "https://example.test/more"},
        {"blank", "https://example.test/new"},
        {"file", nullptr},
        {"anchor", nullptr},  // scrolls within the page
    };
    for (const auto &link : links) {
        SCOPED_TRACE(link.id);
        // Emptied for each link, so an address opened by the one before cannot pass for this
        // one's.
        browser.opened.clear();
        click(link.id);
        if (link.opened) {
            ASSERT_TRUE(test::waitUntil([&] { return !browser.opened.isEmpty(); }, 5s));
            EXPECT_EQ(browser.opened.front(), QUrl(QString::fromLatin1(link.opened)));
        } else {
            // Nothing signals that a link was refused, so a wrongly opened address gets half a
            // second to show up. The result of the wait is not needed; the next line decides.
            test::waitUntil([&] { return !browser.opened.isEmpty(); }, 500ms);
            EXPECT_TRUE(browser.opened.isEmpty());
        }
        EXPECT_EQ(docText(*view), QStringLiteral("Policy")) << "the view did not navigate";
    }
    // The target lies below a 3000 pixel spacer in a window 700 high, so a jump to it scrolls by
    // well over 1000. It may take a few frames, hence the wait.
    EXPECT_TRUE(test::waitUntil([&] { return js(*view, QStringLiteral("window.scrollY > 1000")).toBool(); }, 2s))
        << "the anchor scrolled the page";
}

TEST_F(LegalWebViewTest, RouteOpensThePageWhoseBarSharesOpensInTheBrowserAndGoesBack) {
    BrowserStandIn browser;
    AppContext context;
    // Declared after context, so it is destroyed first, together with the pages its routes made.
    Navigator navigator;
    registerSignInRoutes(navigator, context);
    navigator.resize(900, 700);
    navigator.show();
    // A page underneath gives the back button somewhere to return to.
    navigator.push(new QWidget, QStringLiteral("/below"));
    const QString url = offlineUrl("/privacy");
    // The stored copy lets the page finish loading although its address is offline.
    preferences().setString(LegalWebView::cacheKey(url), QStringLiteral("<p id=doc>Policy</p>"));
    navigator.pushNamed(
        QString::fromLatin1(LoginScreen::kLegalRoute),
        QVariantMap{{QStringLiteral("title"), QStringLiteral("Privacy Policy")}, {QStringLiteral("url"), url}});
    // Null when the route has built some other kind of page, which the next line catches.
    auto *page = qobject_cast<LegalWebView *>(navigator.currentRoute()->page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->url(), url);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("legalTitle"))->text(), QStringLiteral("Privacy Policy"));
    auto *back = page->findChild<QToolButton *>(QStringLiteral("legalBack"));
    auto *share = page->findChild<QToolButton *>(QStringLiteral("legalShare"));
    auto *browse = page->findChild<QToolButton *>(QStringLiteral("legalOpenInBrowser"));
    EXPECT_EQ(back->toolTip(), QStringLiteral("Back"));
    EXPECT_EQ(share->toolTip(), QStringLiteral("Share"));
    ASSERT_TRUE(test::waitUntil([&] { return !page->isLoading(); }, 20s));

    share->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), url);
    EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("Link copied to the clipboard"));
    browse->click();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.front(), QUrl(url));
    back->click();
    // Two pages were pushed and one has gone, so only "/below" is left.
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(navigator.currentRoute()->name(), QStringLiteral("/below"));
}

TEST_F(LegalWebViewTest, AnAddressOffTheWebIsNeverLoaded) {
    for (const char *address : {"file:///etc/hostname", "qrc:/logos/logo.png", "javascript:alert(1)"}) {
        SCOPED_TRACE(address);
        // Waits for the end of loading alone, as content is expected to stay None.
        auto view = std::make_unique<LegalWebView>(QStringLiteral("EULA"), QString::fromLatin1(address), _network,
                                                   preferences());
        ASSERT_TRUE(test::waitUntil([&] { return !view->isLoading(); }, 5s));
        EXPECT_EQ(view->content(), Content::None);
        // An engine that was given no address may report an empty one or its own blank page.
        EXPECT_TRUE(view->webView()->url().isEmpty() || view->webView()->url().scheme() == QLatin1String("about"));
    }
}

TEST_F(LegalWebViewTest, LeavingWhileTheFetchRunsEndsItAndStoresNothing) {
    // The site never answers: the fetch can only end by being given up.
    test::ScriptedReply held;
    held.hang = true;
    _site.reply("GET", "/privacy", held);
    const QString url = served("/privacy");
    QList<QNetworkReply::NetworkError> ended;
    // Connected before the view exists, so the end of its fetch cannot be missed. The signal comes
    // from the manager, which is still there after the view has gone.
    QObject::connect(&_network, &QNetworkAccessManager::finished,
                     [&](QNetworkReply *reply) { ended << reply->error(); });
    auto view = std::make_unique<LegalWebView>(QStringLiteral("Privacy"), url, _network, preferences());
    // The request must have reached the site first; otherwise the view would be dropped before
    // there was a running fetch to end.
    ASSERT_TRUE(test::waitUntil([&] { return _site.requestCount() > 0; }));
    EXPECT_TRUE(ended.isEmpty());
    view.reset();
    ASSERT_TRUE(test::waitUntil([&] { return !ended.isEmpty(); })) << "the fetch outlived its view";
    // Compares the whole list: exactly one reply ended, and it was cancelled and did not fail in
    // some other way.
    EXPECT_EQ(ended, QList<QNetworkReply::NetworkError>{QNetworkReply::OperationCanceledError});
    test::settleStartedWork();  // what the fetch's end wakes runs to its end
    EXPECT_FALSE(preferences().contains(LegalWebView::cacheKey(url)));
}

// The stand-in service's privacy page: drawn, the title bar with its actions
// and the page itself in view (a page without its first frame is blank).
TEST_F(LegalWebViewTest, LookOfThePrivacyPage) {
    test::ServerProcess server;
    ASSERT_TRUE(server.isRunning());
    // Made without open() because the web view needs its object name and this test its own window
    // size.
    auto view = std::make_unique<LegalWebView>(QStringLiteral("Privacy"), server.baseUrl() + QStringLiteral("/privacy"),
                                               _network, preferences());
    // The check below finds its parts by object name, and this gives the web view one.
    view->webView()->setObjectName(QStringLiteral("legalPage"));
    view->resize(1100, 780);
    view->show();
    ASSERT_TRUE(test::waitUntil([&] { return view->content() != Content::None && !view->isLoading(); }, 20s));
    // The condition is never met, so this runs the event loop for the full 800 ms.
    test::waitUntil([] { return false; }, 800ms);  // the wrapper's late clean-up and a few frames, for the picture
    EXPECT_TRUE(test::looksDrawn(*view, QStringLiteral("legal_privacy"),
                                 {{"legalTitleBar", {1100, 56}},
                                  {"legalBack", {40, 40}},
                                  {"legalTitle", {200, 20}},
                                  {"legalShare", {40, 40}},
                                  {"legalOpenInBrowser", {40, 40}},
                                  {"legalPage", {1100, 700}}},
                                 10s));
}

}  // namespace
}  // namespace quillory
