// The desktop entry's text actions in real windows: the runner with the UI
// program in a process of its own, signed in at the stand-in with the main
// window closed, and a later start of the program that hands over the
// selected text. The stand-in runs in this process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QProcess>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "app_delegate.h"
#include "features/reminders/reengagement_notification.service.h"
#include "main_window.h"
#include "menu_bar_controller.h"
#include "panel/panel_controller.h"
#include "panel/panel_window.h"
#include "quillory_app.h"
#include "services/preferences.h"
#include "services/secure_storage.service.h"
#include "single_instance.h"
#include "support/build_info.h"
#include "support/fake_logind.h"
#include "support/fake_notification_server.h"
#include "support/fake_tray_host.h"
#include "support/test_child.h"
#include "text_actions/text_actions_controller.h"
#include "text_actions/text_actions_model.h"
#include "text_actions/text_actions_panel_controller.h"
#include "ui/navigator.h"
#include "utils/clock.h"

namespace quillory::test {
namespace {

using namespace std::chrono_literals;

constexpr const char *kExplainVariable = "QUILLORY_TEXT_ACTION_WINDOW_EXPLAIN";
const QString kSelected = QStringLiteral("Photosynthesis turns light into chemical energy.");

class TextActionWindowTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    static void pump() { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }

    PrivateBus sessionBus;
    PrivateBus systemBus;
    std::unique_ptr<FakeNotificationServer> server;
    std::unique_ptr<FakeTrayHost> tray;
    std::unique_ptr<FakeLogind> logind;
    std::unique_ptr<PreferenceFile> childPreferences;
    std::unique_ptr<runner::AppDelegate> delegate;
    QuilloryApp *app = nullptr;
};

TEST_F(TextActionWindowTest, TheDesktopEntrysActionsOpenThePanelByThePointerWithTheWindowClosed) {
    if (const auto role = TestChild::role(kExplainVariable)) {
        const auto session = ChildSession::decode(*role);
        ASSERT_TRUE(session);
        childPreferences = session->use();
        await(SecureStorageService::saveCredentials(session->deviceId, session->token));
        childPreferences->store().setBool(reengagement_prefs::kDialogShown, true);
        QApplication::setQuitOnLastWindowClosed(false);
        delegate = std::make_unique<runner::AppDelegate>(Clock::system());
        delegate->applicationDidFinishLaunching([this] {
            app = new QuilloryApp(QStringLiteral("en"), QStringLiteral("default"), Clock::system());
            return app;
        });
        ASSERT_TRUE(waitUntil(
            [&] {
                Route *top = app->navigator().currentRoute();
                return top && top->name() == QLatin1String("/home");
            },
            60s));
        ASSERT_TRUE(waitUntil([&] { return delegate->menuBar().panel()->model().signedIn(); }, 30s));
        runner::SingleInstance instance;
        ASSERT_EQ(instance.start({{QStringLiteral("command"), QStringLiteral("activate")}}),
                  runner::SingleInstance::Start::Primary)
            << instance.problem().toStdString();
        delegate->listenForLaterStarts(instance);
        runner::TextActionsController &actions = delegate->textActions();
        ASSERT_TRUE(waitUntil([&] { return actions.appReady(); }, 30s));
        delegate->mainWindow()->close();
        settleStartedWork();
        QCursor::setPos(640, 360);
        ASSERT_TRUE(waitUntil([] { return QCursor::pos() == QPoint(640, 360); }));

        // A later start of the program with `input` on its standard input: its exit code.
        const auto later = [](const QString &action, const QString &input) {
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(QString::fromUtf8(appBinary()),
                          {QStringLiteral("--text-action"), action, QStringLiteral("--stdin")});
            EXPECT_TRUE(process.waitForStarted(10'000));
            process.write(input.toUtf8() + '\n');
            process.closeWriteChannel();
            EXPECT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60s));
            return process.exitCode();
        };
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(later(QStringLiteral("explain"), kSelected), 0);
        const qint64 handedOverMs = took.elapsed();

        runner::TextActionsPanelController &panel = actions.panel();
        using Phase = runner::TextActionsModel::Phase;
        ASSERT_TRUE(waitUntil([&] { return panel.model().phase() != Phase::loading; }, 60s));
        EXPECT_EQ(panel.model().phase(), Phase::text) << panel.model().failureMessage().toStdString();
        EXPECT_FALSE(panel.model().resultText().isEmpty());
        EXPECT_TRUE(panel.isShown());
        const QRect frame = panel.window()->geometry();
        EXPECT_EQ(frame.width(), 360);
        EXPECT_EQ(frame.topLeft(), QPoint(624, 374)) << "16 before and 14 under the pointer";
        EXPECT_FALSE(delegate->mainWindow()->isVisible()) << "the main window stays closed";
        panel.hide();

        // Piped text is translated; "settings" opens the app at its page.
        EXPECT_EQ(later(QStringLiteral("translate"), QStringLiteral("Hallo Welt")), 0);
        ASSERT_TRUE(waitUntil([&] { return panel.model().phase() != Phase::loading; }, 60s));
        EXPECT_EQ(panel.model().phase(), Phase::text) << panel.model().failureMessage().toStdString();
        EXPECT_EQ(panel.model().action(), QLatin1String("translate"));
        panel.hide();
        EXPECT_EQ(later(QStringLiteral("settings"), QString()), 0);
        ASSERT_TRUE(waitUntil(
            [&] {
                Route *top = app->navigator().currentRoute();
                return delegate->mainWindow()->isVisible() && top &&
                       top->name() == QLatin1String("/extension-settings");
            },
            30s));
        TestChild::say(QStringLiteral("explained, handed over in %1 ms").arg(handedOverMs));
        delegate.reset();
        return;
    }

    ASSERT_TRUE(sessionBus.started() && systemBus.started()) << "dbus-daemon did not start";
    server = std::make_unique<FakeNotificationServer>(sessionBus.connect(QStringLiteral("server")));
    tray = std::make_unique<FakeTrayHost>(sessionBus.connect(QStringLiteral("tray")));
    logind = std::make_unique<FakeLogind>(systemBus.connect(QStringLiteral("logind")));
    useSessionOf("ada@example.org");
    const size_t from = logSize();
    const ChildSession session = ChildSession::current(_env.tempRoot() + QStringLiteral("/home-a/preferences.json"));
    TestChild child(
        kExplainVariable, session.encoded(),
        TestChild::Options{
            .keepErrors = true, .realWindow = true, .environment = childBusEnvironment(sessionBus, systemBus)});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitForOutput("explained", 3min, pump)) << child.outputText();
    EXPECT_TRUE(child.waitForExit(1min, pump)) << child.outputText();
    const auto said = QString::fromStdString(child.outputText());
    std::printf("explain handed over in %s\n",
                qPrintable(said.section(QStringLiteral("handed over in "), 1).section(u'\n', 0, 0)));
    int explained = 0;
    int translated = 0;
    for (const auto &entry : requestLogEntries(requestLogPath(), from)) {
        if (entry.value("method", "") != "POST") continue;
        if (entry.value("path", "") == "/v1/text-actions/translate") ++translated;
        if (entry.value("path", "") != "/v1/text-actions/explain") continue;
        ++explained;
        EXPECT_NE(entry.dump().find(kSelected.toStdString()), std::string::npos) << entry.dump();
    }
    EXPECT_EQ(explained, 1);
    EXPECT_EQ(translated, 1);
}

}  // namespace
}  // namespace quillory::test
