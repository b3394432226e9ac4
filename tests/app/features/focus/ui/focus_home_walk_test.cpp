// The way a user reaches a pomodoro: from the top bar's idle pill on the home
// screen of the whole app, against the in-process stand-in, on the test's
// manual clock. Run the binary with QT_QPA_PLATFORM=xcb under a virtual display
// for a real window; pictures are written when QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include "app/features/focus/focus_provider_access.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_timer_face.h"
#include "features/focus/ui/focus_top_bar_timer.h"
#include "features/home/ui/home.screen.h"
#include "quillory_app.h"
#include "store.h"
#include "support/animation_frames.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "support/shown_widget.h"
#include "ui/navigator.h"

namespace quillory::test {
namespace {

class FocusHomeWalkTest : public AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
        _env.clock().jump(1000 - _env.clock().nowMs() % 1000);
    }
    void TearDown() override {
        if (app) {
            settleStartedWork();
            app.reset();
        }
        AppServerTest::TearDown();
    }
    std::string serverTimerState(const QString &id) {
        const auto row = server->services().store->queryOne("SELECT body FROM focus_timers WHERE timer_ugid = ?",
                                                            {id.toStdString()});
        if (!row) return "absent";
        return nlohmann::json::parse(qserver::asText((*row)[0])).value("state", "?");
    }
    std::unique_ptr<QuilloryApp> app;
};

TEST_F(FocusHomeWalkTest, TheIdlePillLeadsToAPomodoroTheServerHoldsAndTheMinimalView) {
    ManualClock &clock = _env.clock();
    app = std::make_unique<QuilloryApp>(QStringLiteral("en"), QStringLiteral("default"), clock);
    app->resize(1100, 780);
    app->show();
    app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));

    FocusTopBarTimer *chip = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        chip = shownWidget<FocusTopBarTimer>(*app);
        return chip && chip->isVisible() && app->context().focusProvider().loaded();
    }));
    settleStartedWork();
    QWidget *idle = chip->findChild<QWidget *>(QStringLiteral("focus-top-bar-idle"));
    ASSERT_NE(idle, nullptr);
    ASSERT_TRUE(idle->isVisible());
    EXPECT_EQ(idle->accessibleName(), "Pomodoro");
    EXPECT_TRUE(looksDrawn(*app, "focus-walk-home-en", {{"focusTopBarTimer", {100, 34}}}));
    QTest::mouseClick(chip, Qt::LeftButton, {}, idle->geometry().center());

    FocusScreen *screen = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        screen = shownWidget<FocusScreen>(*app);
        return screen != nullptr;
    }));
    // The screen's own pass on opening ends first.
    FocusProvider &focus = app->context().focusProvider();
    ASSERT_TRUE(waitUntil([&] {
        settleStartedWork();
        return !FocusProviderTestAccess::syncRunning(focus);
    }));
    settleStartedWork(std::chrono::milliseconds(1000));
    QAbstractButton *start = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        start = screen->findChild<QAbstractButton *>(QStringLiteral("focusStartPomodoro"));
        return start && start->isVisible();
    }));
    EXPECT_TRUE(looksDrawn(*app, "focus-walk-empty-en", {{"focusStartPomodoro", {120, 30}}}));
    start->click();
    ASSERT_TRUE(waitUntil([&] { return !focus.activeTimers().isEmpty(); }));
    const FocusTimer timer = focus.activeTimers().constFirst();
    EXPECT_EQ(timer.state, FocusState::running);

    // The face shows the running timer at once.
    FocusTimerFace *face = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        face = screen->face();
        return face && face->isVisible();
    }));
    const qint64 shownAt = clock.nowMs();

    // Held by the stand-in within 8 s of the start.
    bool held = false;
    while (!held && clock.nowMs() - shownAt < 8000) {
        clock.advance(500);
        held =
            waitUntil([&] { return serverTimerState(timer.timerUgid) == "running"; }, std::chrono::milliseconds(1000));
    }
    EXPECT_TRUE(held);
    const QByteArray faceName = ("face-" + timer.timerUgid).toUtf8();
    EXPECT_TRUE(looksDrawn(*app, "focus-walk-running-en", {{faceName.constData(), {300, 300}}}));

    // After 5 s with the face the minimal view takes over.
    if (clock.nowMs() < shownAt + FocusTimerFace::kRevealMs - 100)
        clock.advance(shownAt + FocusTimerFace::kRevealMs - 100 - clock.nowMs());
    settleStartedWork();
    EXPECT_FALSE(face->minimalShown());
    clock.advance(100);
    ASSERT_TRUE(waitUntil([&] { return face->minimalShown(); }));
    stepAnimations(std::chrono::milliseconds(900));  // the fade
    EXPECT_TRUE(looksDrawn(*app, "focus-walk-minimal-en"));
}

}  // namespace
}  // namespace quillory::test
