// Two app windows of one account, each in its own process and home, meet
// through the in-process stand-in: what B renames and adds shows on A's focus
// screen. Run the binary with QT_QPA_PLATFORM=xcb under a virtual display for
// real windows; pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include "app/features/focus/focus_provider_access.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_screen.h"
#include "features/home/ui/home.screen.h"
#include "quillory_app.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "support/test_child.h"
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
                return focus.loaded() && !FocusProviderTestAccess::syncRunning(focus);
            },
            std::chrono::seconds(20)));
        settleStartedWork();
        return screen;
    }
    std::unique_ptr<QuilloryApp> app;
};

TEST_F(FocusTwoWindowsTest, WhatBRenamesAndAddsShowsOnAsScreen) {
    if (const auto role = TestChild::role(kWindowBVariable)) {
        // Window B: its own home, the parent's service, its own sign-in.
        const auto session = ChildSession::decode(*role);
        ASSERT_TRUE(session);
        const auto preferences = session->use();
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
    const auto sessionB =
        ChildSession::signedIn(_env.tempRoot() + QStringLiteral("/home-b/preferences.json"), b.token, b.deviceId);
    TestChild child(kWindowBVariable, sessionB.encoded(), {.keepErrors = true});
    ASSERT_TRUE(child.started());
    // A's window stays live while B works.
    ASSERT_TRUE(child.waitForExit(std::chrono::minutes(2), [this] {
        settleStartedWork(std::chrono::milliseconds(20));
    })) << child.outputText();
    ASSERT_TRUE(child.output().contains("synced 0")) << child.outputText();

    // Opening the screen again runs its pass: B's rename and new timer show.
    screen = reopenFocus();
    EXPECT_EQ(tileNames(*screen), (QStringList{QStringLiteral("Made on B"), QStringLiteral("Renamed on B")}));
    EXPECT_TRUE(focus.cache().dirty.isEmpty());
    EXPECT_TRUE(looksDrawn(*app, "focus-two-windows-a-en"));
}

}  // namespace
}  // namespace quillory::test
