/*
 * Runs the whole application widget and checks what its parts do together: theme and language
 * switches, start-up from stored choices, the closing of child objects, and notices shown as
 * toasts. Choices go from the providers in the app's context to the palette, font and direction of
 * the open pages, while the navigator keeps those pages. Two plain tests at the end cover the
 * tablet size rule and the filter for log messages. Process-wide state such as the layout
 * direction, the environment and the API token is put back by hand.
 */
#include "quillory_app.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>

#include "app_context.h"
#include "config/app_themes.h"
#include "features/reminders/reengagement_notification.service.h"
#include "features/sign_in/ui/splash.screen.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "services/notices.h"
#include "services/preferences.h"
#include "services/secure_storage.service.h"
#include "support/app_test.h"
#include "ui/navigator.h"
#include "ui/toast.service.h"
#include "utils/device_helper.h"
#include "utils/diagnostics.h"
#include "widgets/common/app_direction.h"

namespace quillory {
namespace {

class QuilloryAppTest : public test::AppTest {
protected:
    void TearDown() override {
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        test::AppTest::TearDown();
    }
};

TEST_F(QuilloryAppTest, SwitchingThemeAndLanguageKeepsOpenScreensAndRestylesThem) {
    QuilloryApp app(QStringLiteral("en"), QStringLiteral("default"));
    app.resize(1000, 700);
    app.show();
    EXPECT_EQ(app.navigator().currentRoute()->name(), QStringLiteral("/splash"));
    EXPECT_EQ(rootNavigator(), &app.navigator());

    // The pointer serves as the identity of the page: finding the same one after each switch
    // proves the page was restyled and not built anew.
    auto *deck = new QLabel(QStringLiteral("deck"));
    Route *route = app.navigator().push(deck, QStringLiteral("deck"));
    // Makes the page follow the language's direction. The app frame is not mirrored, so this is
    // what turns the page right-to-left further down.
    AppDirection::apply(deck, app.context().localeProvider());

    app.context().themeProvider().setTheme(QStringLiteral("papercraft"));
    EXPECT_TRUE(route->isCurrent());
    EXPECT_EQ(app.navigator().currentRoute()->page(), deck);
    EXPECT_EQ(deck->palette().color(QPalette::Window).rgba(), 0xFFFFF8E1u);
    // The key joins the language code and the theme name with an underscore, and follows each
    // switch although the open route stays.
    EXPECT_EQ(app.identityKey(), QStringLiteral("en_papercraft"));

    app.context().localeProvider().setLocale(QStringLiteral("fa"));
    EXPECT_EQ(app.navigator().currentRoute()->page(), deck);
    EXPECT_EQ(app.identityKey(), QStringLiteral("fa_papercraft"));
    EXPECT_EQ(deck->layoutDirection(), Qt::RightToLeft);  // the screen mirrors
    EXPECT_EQ(app.layoutDirection(), Qt::LeftToRight);    // the frame does not
    EXPECT_EQ(deck->font().family(), QStringLiteral("Vazirmatn"));
}

// A child whose going takes a sibling with it (an open sheet goes with its
// overlay) leaves that sibling to go once, not twice.
TEST_F(QuilloryAppTest, ClosingLetsEveryChildGoOnceWhenOneTakesASiblingWithIt) {
    class Taker : public QObject {
    public:
        using QObject::QObject;
        // Deletes the sibling while the app is still taking down its children. If the sibling has
        // gone already, the QPointer is null and the delete does nothing.
        ~Taker() override { delete other.data(); }
        QPointer<QObject> other;
    };
    auto app = std::make_unique<QuilloryApp>(QStringLiteral("en"), QStringLiteral("default"));
    // Created before its sibling, so that it comes first among the app's children and the sibling
    // is still there to be taken.
    auto *taker = new Taker(app.get());
    auto *sibling = new QObject(app.get());
    taker->other = sibling;
    int gone = 0;
    // The counter lives outside the app, so it can still be read once both children are gone.
    QObject::connect(sibling, &QObject::destroyed, [&] { ++gone; });
    QPointer<QObject> watched = sibling;
    app.reset();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(gone, 1);
}

TEST_F(QuilloryAppTest, StoredChoicesAreUsedAtStart) {
    // Both values must be stored before the app is built: the constructor without arguments takes
    // its start values from the preferences.
    preferences().setString(QStringLiteral("selected_theme"), QStringLiteral("fantasy"));
    preferences().setString(QStringLiteral("app_language"), QStringLiteral("ar"));
    QuilloryApp app;
    EXPECT_EQ(app.identityKey(), QStringLiteral("ar_fantasy"));
    EXPECT_EQ(app.palette().color(QPalette::Window).rgba(), 0xFF1A0F0Au);
}

TEST_F(QuilloryAppTest, NoticesBecomeToastsInTheOverlayAndOfflineFailuresDoNotBuryTheOfflineStart) {
    // A stored session and nothing listening at the service's address.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(probe.serverPort());
    probe.close();
    // Kept because the environment is shared by the whole process and is set back at the end.
    const QByteArray savedBase = qgetenv("QUILLORY_API_BASE_URL");
    qputenv("QUILLORY_API_BASE_URL", base);
    test::await(SecureStorageService::saveCredentials(QStringLiteral("dev-1"), QStringLiteral("h.e30.s")));
    // With these two flags and the stored session, the start goes on to /home without stopping at
    // a screen that waits for the user.
    preferences().setBool(QStringLiteral("language_selected"), true);
    preferences().setBool(reengagement_prefs::kDialogShown, true);
    {
        QuilloryApp app(QStringLiteral("en"), QStringLiteral("default"));
        app.context().animationClock().setScale(0);  // no minimum display of the splash
        app.resize(1100, 780);
        app.show();
        QSignalSpy offline(&app.context().notices(), &Notices::offline);
        ASSERT_TRUE(test::waitUntil([&] { return app.navigator().currentRoute()->name() == QStringLiteral("/home"); }));
        // The home's start-up calls (version, stars) fail for want of a
        // connection after the splash said the app goes on offline.
        ASSERT_TRUE(test::waitUntil([&] { return offline.count() >= 3; }));
        test::settleStartedWork();
        EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("Entering offline mode"));
        // Has to be an ASSERT, because the next line uses the pointer.
        ASSERT_NE(ToastService::currentToast(), nullptr);
        EXPECT_EQ(ToastService::currentToast()->parentWidget(), &app) << "in the root view's toast layer";

        // Anything else replaces it, and once it is gone offline failures show.
        app.context().notices().showError(QStringLiteral("The server is busy"));
        EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("The server is busy"));
        app.context().notices().showOffline(QStringLiteral("No internet connection"));
        EXPECT_EQ(ToastService::currentMessage(), QStringLiteral("No internet connection"));
        // Hidden while the app still exists, since the toast is a child of it.
        ToastService::hideCurrentToast();
    }
    // The token and device id are static and outlive the app, so they are cleared for the tests
    // that follow.
    ApiService::setToken(std::nullopt);
    ApiService::setDeviceId(std::nullopt);
    qputenv("QUILLORY_API_BASE_URL", savedBase);
}

TEST(DeviceHelper, ShorterSideOf600SelectsTheWideLayout) {
    EXPECT_TRUE(DeviceHelper::isTabletSize(QSizeF(900, 600)));
    EXPECT_FALSE(DeviceHelper::isTabletSize(QSizeF(900, 599.9)));
    // The orientation does not matter: 600 by 1200 is wide because its shorter side is 600.
    EXPECT_TRUE(DeviceHelper::isTabletSize(QSizeF(600, 1200)));
    QWidget window;
    window.resize(1100, 780);
    // Never resized itself: the answer comes from the window around it. 1100 by 780 gives a
    // shorter side of 780 and passes, 500 by 780 gives 500 and fails.
    auto *inner = new QWidget(&window);
    EXPECT_TRUE(DeviceHelper::isTablet(inner));
    window.resize(500, 780);
    EXPECT_FALSE(DeviceHelper::isTablet(inner));
}

namespace {
// A Qt message handler is a plain function without captures, so what it receives has to go to a
// global.
QStringList g_seen;
void capture(QtMsgType, const QMessageLogContext &, const QString &message) {
    g_seen << message;
}
}  // namespace

TEST(Diagnostics, DebugLinesAreDroppedWarningsPassOn) {
    if (!qEnvironmentVariableIsEmpty("QUILLORY_DEBUG_LOG")) GTEST_SKIP() << "debug lines shown on purpose";
    // The order matters: the filter passes on to the handler it finds installed. Installing
    // capture after it would replace the filter, and nothing would be dropped.
    QtMessageHandler before = qInstallMessageHandler(capture);
    installDiagnosticsFilter();
    qDebug() << "[Connection] onOnline callback failed: x";
    qInfo() << "info line";
    qWarning() << "a warning";
    // Restored before the checks, so that messages sent after this point no longer reach the list.
    qInstallMessageHandler(before);
    // The info line is dropped along with the debug line; only the warning arrives.
    EXPECT_EQ(g_seen, QStringList{QStringLiteral("a warning")});
    EXPECT_FALSE(diagnosticsShown());
}

}  // namespace
}  // namespace quillory
