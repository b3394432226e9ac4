// The focus screens in a real window against the stand-in: the chip, the
// empty screen, a quick-started pomodoro running, paused and handed over to
// the minimal view, the three cheers and the narrow face, in English and
// Arabic, and the running screen in the papercraft theme. Pictures are
// written when QUILLORY_SCREENSHOT_DIR is set; run the binary with
// QT_QPA_PLATFORM=xcb under a virtual display for a real window.
#include <gtest/gtest.h>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/productivity/focus/focus.provider.h"
#include "features/productivity/focus/ui/focus_celebration.h"
#include "features/productivity/focus/ui/focus_clock_text.h"
#include "features/productivity/focus/ui/focus_screen.h"
#include "features/productivity/focus/ui/focus_timer_face.h"
#include "features/productivity/focus/ui/focus_top_bar_timer.h"
#include "quillory_app.h"
#include "screens/home.screen.h"
#include "support/look_check.h"
#include "ui/animation_controller.h"
#include "ui/navigator.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

class FocusScreensLook : public AppServerTest, public ::testing::WithParamInterface<const char *> {
protected:
    std::unique_ptr<QuilloryApp> showHome(const QString &language, const QString &theme) {
        useSessionOf("ada@example.com");
        auto app = std::make_unique<QuilloryApp>(language, theme);
        app->resize(1100, 780);
        app->show();
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Dashboard));
        EXPECT_TRUE(waitUntil(
            [&] {
                chip = app->findChild<FocusTopBarTimer *>();
                return chip && chip->isVisible() && app->context().focusProvider().loaded();
            },
            std::chrono::seconds(20)));
        settleStartedWork();
        return app;
    }
    FocusScreen *currentScreen(QuilloryApp &app) {
        return dynamic_cast<FocusScreen *>(app.navigator().currentRoute()->page());
    }
    void cheer(QuilloryApp &app, FocusTimerFace &face, FocusCelebration c, const QString &name) {
        FocusCelebrationOverlay *overlay = face.celebration();
        overlay->play(c);
        // Mid-way, when the chip has risen and the confetti flies.
        ASSERT_TRUE(waitUntil([&] { return overlay->show()->value() >= 0.3; }));
        EXPECT_TRUE(looksDrawn(app, name, {{"focus-cheer-" + focusCheerName(c.cheer).toLatin1(), {120, 30}}}));
        ASSERT_TRUE(waitUntil([&] { return !overlay->current(); }, std::chrono::seconds(5)));
    }

    FocusTopBarTimer *chip = nullptr;
};

TEST_P(FocusScreensLook, ChipScreenFaceAndCheers) {
    const QString lang = QString::fromLatin1(GetParam());
    auto app = showHome(lang, QStringLiteral("default"));
    ASSERT_NE(chip, nullptr);
    FocusProvider &focus = app->context().focusProvider();
    EXPECT_FALSE(chip->activeShown());
    EXPECT_TRUE(looksDrawn(*app, "focus-chip-idle-" + lang, {{"focusTopBarTimer", {80, 40}}}));

    chip->open();
    FocusScreen *screen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (screen = currentScreen(*app)) != nullptr; }));
    settleStartedWork();
    EXPECT_EQ(screen->layoutDirection(), lang == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    EXPECT_TRUE(looksDrawn(*app, "focus-empty-" + lang, {{"focusEmptyTimers", {200, 200}}}));

    await(screen->quickStart());
    ASSERT_TRUE(waitUntil([&] { return screen->face() != nullptr && screen->tiles().size() == 1; }));
    settleStartedWork();
    FocusTimerFace *face = screen->face();
    EXPECT_TRUE(
        looksDrawn(*app, "focus-running-" + lang,
                   {{"focusTimerTile", {300, 60}}, {"focusFaceRing", {150, 150}}, {"focusFaceClock", {60, 20}}}));

    // Five quiet seconds hand over to the minimal view.
    ASSERT_TRUE(waitUntil([&] { return face->minimalShown(); }, std::chrono::seconds(8)));
    settleStartedWork(std::chrono::milliseconds(900));  // the fade
    EXPECT_TRUE(looksDrawn(*app, "focus-minimal-" + lang, {{"pomodoroMinimalScene", {300, 300}}}));
    face->poke();
    settleStartedWork(std::chrono::milliseconds(900));

    cheer(*app, *face, {FocusCheer::round, 25}, "focus-cheer-round-" + lang);
    cheer(*app, *face, {FocusCheer::cycle, 100}, "focus-cheer-cycle-" + lang);
    cheer(*app, *face, {FocusCheer::goal, 15}, "focus-cheer-goal-" + lang);

    const QString id = focus.timers().first().timerUgid;
    await(focus.pause(id));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*app, "focus-paused-" + lang, {{"focusTimerTile", {300, 60}}}));
    await(focus.resume(id));

    app->navigator().pop();
    ASSERT_TRUE(waitUntil([&] { return chip->activeShown() && chip->isVisible(); }));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*app, "focus-chip-active-" + lang, {{"focusTopBarTimer", {110, 40}}}));

    // Narrow: the chip's clock opens the list and the face over it.
    app->resize(560, 780);
    settleStartedWork();
    chip->open(id);
    ASSERT_TRUE(waitUntil([&] { return app->navigator().currentRoute()->page()->objectName() == "focusFaceScreen"; }));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*app, "focus-narrow-face-" + lang, {{"focusTimerFace", {400, 500}}}));
}

INSTANTIATE_TEST_SUITE_P(Languages, FocusScreensLook, ::testing::Values("en", "ar"));

class FocusScreensPaperLook : public FocusScreensLook {};

TEST_F(FocusScreensPaperLook, RunningOnPaper) {
    auto app = showHome(QStringLiteral("en"), QStringLiteral("papercraft"));
    ASSERT_NE(chip, nullptr);
    chip->open();
    FocusScreen *screen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (screen = currentScreen(*app)) != nullptr; }));
    await(screen->quickStart());
    ASSERT_TRUE(waitUntil([&] { return screen->face() != nullptr; }));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*app, "focus-running-papercraft-en", {{"focusTimerTile", {300, 60}}}));
    const QImage picture = screen->grab().toImage();
    const QColor paper = picture.pixelColor(picture.width() - 10, picture.height() - 10);
    EXPECT_GT(paper.red(), 200) << paper.name().toStdString();
}

}  // namespace
}  // namespace quillory::test
