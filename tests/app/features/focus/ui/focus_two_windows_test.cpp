// Two app windows of one account, each in its own process and home, meet
// through the in-process stand-in: what B renames and adds shows on A's focus
// screen. Run the binary with QT_QPA_PLATFORM=xcb under a virtual display for
// real windows; pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/productivity/focus/focus.provider.h"
#include "features/productivity/focus/ui/focus_screen.h"
#include "quillory_app.h"
#include "screens/home.screen.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "support/look_check.h"
#include "ui/navigator.h"

namespace quillory::test {
namespace {

constexpr const char *kWindowBVariable = "QUILLORY_FOCUS_WINDOW_B";

QStringList tileNames(const FocusScreen &screen) {
    QStringList names;
    for (FocusTimerTile *tile : screen.tiles()) names << tile->timer().name;
    names.sort();
    return names;
}

class FocusTwoWindowsTest : public AppServerTest {
protected:
    void TearDown() override {
        if (app) {
            settleStartedWork();
            app.reset();
        }
        AppServerTest::TearDown();
    }
    // The app at its focus screen, once the screen's own pass has ended.
    FocusScreen *openFocus(Clock &clock, const QString &name) {
        app = std::make_unique<QuilloryApp>(QStringLiteral("en"), QStringLiteral("default"), clock);
        app->setWindowTitle(name);
        app->resize(1100, 780);
        app->show();
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
        return reopenFocus();
    }
    FocusScreen *reopenFocus() {
        Navigator &nav = app->navigator();
        while (nav.canPop()) nav.pop();
        auto *screen = new FocusScreen(app->context());
        nav.push(screen, QStringLiteral("/focus"));
        FocusProvider &focus = app->context().focusProvider();
        EXPECT_TRUE(waitUntil(
            [&] {
                settleStartedWork(std::chrono::milliseconds(50));
                return focus.loaded() && !focus.syncRunner().isRunning();
            },
            std::chrono::seconds(20)));
        settleStartedWork();
        return screen;
    }
    std::unique_ptr<QuilloryApp> app;
};

TEST_F(FocusTwoWindowsTest, WhatBRenamesAndAddsShowsOnAsScreen) {
    if (const QByteArray env = qgetenv(kWindowBVariable); !env.isEmpty()) {
        // Window B: its own home, the parent's service, its own sign-in.
        const QList<QByteArray> parts = env.split('|');
        ASSERT_EQ(parts.size(), 4);
        Preferences::setStoragePath(QString::fromLocal8Bit(parts[0]));
        qputenv("QUILLORY_API_BASE_URL", parts[1]);
        ApiService::setToken(QString::fromLatin1(parts[2]));
        ApiService::setDeviceId(QString::fromLatin1(parts[3]));
        FocusScreen *screen = openFocus(Clock::system(), QStringLiteral("B"));
        ASSERT_EQ(tileNames(*screen), QStringList{QStringLiteral("Made on A")});
        FocusProvider &focus = app->context().focusProvider();
        FocusTimer edit = focus.timers().constFirst();
        edit.name = QStringLiteral("Renamed on B");
        await(focus.updateTimer(edit));
        await(focus.createTimer(QStringLiteral("Made on B")));
        await(focus.syncNow(true));
        await(focus.flushSaves());
        settleStartedWork();
        EXPECT_EQ(tileNames(*screen), (QStringList{QStringLiteral("Made on B"), QStringLiteral("Renamed on B")}));
        EXPECT_TRUE(looksDrawn(*app, "focus-two-windows-b-en"));
        std::printf("synced %d\n", int(focus.cache().dirty.size()));
        std::fflush(stdout);
        return;
    }
    useSessionOf("ada@example.org");
    FocusScreen *screen = openFocus(_env.clock(), QStringLiteral("A"));
    FocusProvider &focus = app->context().focusProvider();
    await(focus.createTimer(QStringLiteral("Made on A")));
    await(focus.syncNow(true));
    ASSERT_TRUE(focus.cache().dirty.isEmpty());
    settleStartedWork();
    EXPECT_EQ(tileNames(*screen), QStringList{QStringLiteral("Made on A")});

    const auto b = signInWithGoogle("ada@example.org");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kWindowBVariable), _env.tempRoot() + QStringLiteral("/home-b/preferences.json|") +
                                                    QString::fromUtf8(qgetenv("QUILLORY_API_BASE_URL")) +
                                                    QLatin1Char('|') + QString::fromStdString(b.token) +
                                                    QLatin1Char('|') + QString::fromStdString(b.deviceId));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FocusTwoWindowsTest.WhatBRenamesAndAddsShowsOnAsScreen")});
    ASSERT_TRUE(child.waitForStarted(30'000));
    // A's window stays live while B works.
    QByteArray output;
    const QDeadlineTimer deadline(120'000);
    while (child.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        child.waitForReadyRead(50);
        output += child.readAll();
        settleStartedWork(std::chrono::milliseconds(20));
    }
    output += child.readAll();
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(output.contains("synced 0")) << output.toStdString();

    // Opening the screen again runs its pass: B's rename and new timer show.
    screen = reopenFocus();
    EXPECT_EQ(tileNames(*screen), (QStringList{QStringLiteral("Made on B"), QStringLiteral("Renamed on B")}));
    EXPECT_TRUE(focus.cache().dirty.isEmpty());
    EXPECT_TRUE(looksDrawn(*app, "focus-two-windows-a-en"));
}

}  // namespace
}  // namespace quillory::test
