/*
 * Drives the web sign-in view with a real browser engine, once through a whole sign-in against a
 * server process and twice against scripted pages. Each test sets the base URL before it builds
 * the view, since the view gets its first link from there. From then on the tests watch the
 * finished signal, the requests that arrive and the view's child widgets. The engine loads pages
 * asynchronously, so results are waited for with generous limits.
 */
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "features/sign_in/ui/web_sign_in.view.h"
#include "services/secure_storage.service.h"
#include "support/app_test.h"
#include "support/http_fixture.h"
#include "support/look_check.h"
#include "support/server_process.h"

namespace quillory {
namespace {

using namespace std::chrono_literals;

// Runs a real web engine: needs a display (the test runs under xvfb) and,
// as root, the engine's sandbox off.
class WebSignInViewTest : public test::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Set before any test creates a view, because the engine reads it when it starts up.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        _savedBase = qgetenv("QUILLORY_API_BASE_URL");
    }
    void TearDown() override {
        qputenv("QUILLORY_API_BASE_URL", _savedBase);
        AppTest::TearDown();
    }
    // The callback page's elements are filled at once in these pages.
    WebSignInTiming fast() const { return {std::chrono::milliseconds(50), WebSignInTiming().revealLimit}; }
    QByteArray _savedBase;
    QNetworkAccessManager _network;
};

TEST_F(WebSignInViewTest, SignsInThroughTheProviderPageAndTheServiceCallback) {
    test::ServerProcess server;
    ASSERT_TRUE(server.isRunning());
    qputenv("QUILLORY_API_BASE_URL", server.baseUrl().toUtf8());
    WebSignInView view(_network, preferences(), fast());
    view.resize(800, 600);
    view.show();
    std::optional<QVariantMap> result;
    QObject::connect(&view, &WebSignInView::finished, [&](const QVariantMap &r) { result = r; });
    // Plays the user on the provider's form.
    QObject::connect(view.webView(), &QWebEngineView::loadFinished, [&view](bool) {
        if (!view.webView()->url().path().endsWith(QLatin1String("/dev-idp/authorize"))) return;
        view.webView()->page()->runJavaScript(QStringLiteral(
            "var f=document.querySelector('form'); if(f){document.getElementById('email').value='web@example.test';"
            "f.querySelector('button[value=allow]').click();}"));
    });
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }, 20s));
    EXPECT_TRUE(result->value(QStringLiteral("success")).toBool()) << result->value("error").toString().toStdString();
    // The token handed to the caller must be the one in the store; otherwise the next start would
    // use a different session from the one just reported.
    EXPECT_EQ(test::await(SecureStorageService::getToken(preferences())),
              result->value(QStringLiteral("token")).toString());
}

TEST_F(WebSignInViewTest, CallbackPageOnAForeignOriginIsIgnored) {
    test::HttpFixture service;
    test::HttpFixture foreign;
    test::ScriptedReply page;
    // A convincing copy: path, element id and JSON are those of a callback page, and only the
    // origin differs. The service itself hands out the link, so the view does load it.
    page.body = R"(<html><body><pre id="apple-auth-data">{"code":"c","id_token":"t"}</pre></body></html>)";
    page.contentType = "text/html; charset=utf-8";
    foreign.reply("GET", "/api/auth/apple/callback", page);
    service.reply("POST", "/v1/authentication/oauth2/mobile/apple/generate-link", 200,
                  R"({"data":{"url":")" + foreign.baseUrl() + R"(/api/auth/apple/callback?state=1"}})");
    qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(service.baseUrl()));
    WebSignInView view(_network, preferences(), fast());
    view.resize(800, 600);
    view.show();
    bool closed = false;
    QObject::connect(&view, &WebSignInView::finished, [&](const QVariantMap &) { closed = true; });
    // Proves that the page was really asked for. Without this, the checks below would also pass
    // for a view that had loaded nothing.
    ASSERT_TRUE(test::waitUntil([&] { return foreign.requestCount() > 0; }, 20s));
    // The result is ignored on purpose, since running out of time is the expected end. 800 ms is
    // sixteen times the 50 ms from fast(), which leaves room for a wrong exchange to show.
    test::waitUntil([&] { return closed; }, 800ms);
    EXPECT_FALSE(closed) << "the page stays open and nothing is exchanged";
    for (const auto &r : service.requests()) EXPECT_EQ(r.path.find("authenticate-link"), std::string::npos);
}

TEST_F(WebSignInViewTest, UntilThePageHasDrawnThePageColourAndARingShowNotBlack) {
    test::HttpFixture service;
    test::ScriptedReply page;
    page.body = R"(<html><body><form><input id="email"></form></body></html>)";
    page.contentType = "text/html; charset=utf-8";
    service.reply("GET", "/signin", page);
    service.reply("POST", "/v1/authentication/oauth2/mobile/apple/generate-link", 200,
                  R"({"data":{"url":")" + service.baseUrl() + R"(/signin"}})");
    qputenv("QUILLORY_API_BASE_URL", QByteArray::fromStdString(service.baseUrl()));
    WebSignInView view(_network, preferences(), fast());
    view.resize(800, 600);
    view.show();
    auto *cover = view.findChild<QWidget *>(QStringLiteral("webSignInCover"));
    auto *ring = view.findChild<QWidget *>(QStringLiteral("webSignInLoading"));
    ASSERT_NE(cover, nullptr);
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(cover->isVisible());
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(cover->palette().color(QPalette::Window), QColor(Qt::white));
    // Taken straight after show(), with no wait in between, so the page has had no time to draw.
    const QImage first = view.grab().toImage();
    // Halfway across and three quarters down, so below the centre of the view. It is worked out
    // from the image and not from 800 by 600, because a grab is larger on a scaled display.
    const QPoint middle(first.width() / 2, first.height() * 3 / 4);
    EXPECT_EQ(first.pixelColor(middle), QColor(Qt::white)) << "the page colour, not the engine's black";
    test::keepPicture(first, QStringLiteral("web-sign-in-loading"));
    // The cover goes as soon as the page draws, the ring only after loading ends, so they are
    // awaited in that order.
    ASSERT_TRUE(test::waitUntil([&] { return cover->isHidden(); }, 20s)) << "the page draws";
    EXPECT_TRUE(view.isReady());
    ASSERT_TRUE(test::waitUntil([&] { return !ring->isVisible(); }, 20s)) << "and the ring goes once it has loaded";
}

}  // namespace
}  // namespace quillory
