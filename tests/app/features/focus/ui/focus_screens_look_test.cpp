// The focus screens in a real window: the top bar with its timer chip, the
// empty screen, a quick-started pomodoro running, paused and handed over to
// the minimal view, the three cheers and the narrow face, in English and
// Arabic, and the running screen in the papercraft theme. Pictures are
// written when QUILLORY_SCREENSHOT_DIR is set; run the binary with
// QT_QPA_PLATFORM=xcb under a virtual display for a real window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QVBoxLayout>

#include "app_context.h"
#include "config/app_fonts.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_celebration.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_timer_face.h"
#include "features/focus/ui/focus_top_bar_timer.h"
#include "features/home/ui/top_bar.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "support/animation_frames.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "ui/animation_controller.h"
#include "ui/navigator.h"

namespace quillory::test {
namespace {

class FocusScreensLook : public AppTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        AppTest::SetUp();
        registerAppFonts();
        ApiService::setToken(QStringLiteral("token-a"));
        // The real clock: the minimal view takes over after five real seconds.
        clock().setAutoAdvance(false);
    }
    void TearDown() override {
        nav.reset();
        ApiService::setToken(std::nullopt);
        context().localeProvider().setLocale(QStringLiteral("en"));
        AppTest::TearDown();
    }
    // A window of 1100 × 780 whose first page holds the top bar.
    void showHome(const QString &language, const QString &theme) {
        // The look the app starts with (a change of theme is sent to the server).
        preferences().setString(QStringLiteral("selected_theme"), theme);
        context().localeProvider().setLocale(language);
        EXPECT_EQ(context().themeProvider().themeName(), theme);
        nav = std::make_unique<Navigator>();
        nav->resize(1100, 780);
        auto *home = new QWidget;
        home->setObjectName(QStringLiteral("home"));
        home->setAutoFillBackground(true);
        QPalette pal = home->palette();
        pal.setColor(QPalette::Window, theme == "papercraft" ? QColor(0xF5, 0xF0, 0xE8) : QColor(0x00, 0x12, 0x3E));
        home->setPalette(pal);
        auto *column = new QVBoxLayout(home);
        column->setContentsMargins(0, 0, 0, 0);
        auto *bar = new TopBar(context(), {}, true, home);
        column->addWidget(bar);
        column->addStretch(1);
        chip = bar->timerChip();
        nav->push(home);
        nav->show();
        ASSERT_TRUE(waitUntil([&] { return context().focusProvider().loaded(); }));
        settleStartedWork();
    }
    FocusScreen *currentScreen() { return dynamic_cast<FocusScreen *>(nav->currentRoute()->page()); }
    void cheer(FocusTimerFace &face, FocusCelebration c, const QString &name) {
        FocusCelebrationOverlay *overlay = face.celebration();
        overlay->play(c);
        // Mid-way, when the chip has risen and the confetti flies.
        ASSERT_TRUE(stepAnimationsUntil([&] { return overlay->show()->value() >= 0.3; }));
        const QByteArray part = "focus-cheer-" + focusCheerName(c.cheer).toLatin1();
        EXPECT_TRUE(looksDrawn(*nav, name, {{part.constData(), {120, 30}}}));
        ASSERT_TRUE(stepAnimationsUntil([&] { return !overlay->current(); }, std::chrono::seconds(5)));
    }

    std::unique_ptr<Navigator> nav;
    QPointer<FocusTopBarTimer> chip;
};

TEST_P(FocusScreensLook, ChipScreenFaceAndCheers) {
    const QString lang = QString::fromLatin1(GetParam());
    showHome(lang, QStringLiteral("default"));
    ASSERT_TRUE(chip);
    FocusProvider &focus = context().focusProvider();
    EXPECT_FALSE(chip->activeShown());
    EXPECT_TRUE(looksDrawn(*nav, "focus-chip-idle-" + lang, {{"focusTopBarTimer", {80, 40}}}));

    // The idle pill opens the focus screen.
    chip->open();
    FocusScreen *screen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (screen = currentScreen()) != nullptr; }));
    settleStartedWork();
    EXPECT_EQ(screen->layoutDirection(), lang == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    EXPECT_TRUE(looksDrawn(*nav, "focus-empty-" + lang, {{"focusEmptyTimers", {200, 200}}}));
    {
        // The goal bar and the week card stand centred, one above the other.
        auto *goalBar = screen->findChild<QWidget *>(QStringLiteral("focus-goal-bar"));
        auto *weekCard = screen->findChild<QWidget *>(QStringLiteral("focus-week-card"));
        ASSERT_TRUE(goalBar && weekCard);
        const auto centreX = [&](QWidget *w) { return w->mapTo(screen, w->rect().center()).x(); };
        EXPECT_NEAR(centreX(goalBar), screen->width() / 2, 2);
        EXPECT_NEAR(centreX(weekCard), screen->width() / 2, 2);
    }

    await(screen->quickStart());
    ASSERT_TRUE(waitUntil([&] { return screen->face() != nullptr && screen->tiles().size() == 1; }));
    settleStartedWork();
    FocusTimerFace *face = screen->face();
    EXPECT_TRUE(
        looksDrawn(*nav, "focus-running-" + lang,
                   {{"focusTileClock", {50, 20}}, {"focusFaceRing", {150, 150}}, {"focusFaceClock", {60, 20}}}));

    // Five quiet seconds hand over to the minimal view.
    clock().advance(5'000);
    ASSERT_TRUE(face->minimalShown());
    stepAnimations(std::chrono::milliseconds(900));  // the fade
    EXPECT_TRUE(looksDrawn(*nav, "focus-minimal-" + lang, {{"pomodoroMinimalScene", {300, 300}}}));
    face->poke();
    stepAnimations(std::chrono::milliseconds(900));  // the controls come back

    cheer(*face, {FocusCheer::round, 25}, "focus-cheer-round-" + lang);
    cheer(*face, {FocusCheer::cycle, 100}, "focus-cheer-cycle-" + lang);
    cheer(*face, {FocusCheer::goal, 15}, "focus-cheer-goal-" + lang);

    const QString id = focus.timers().first().timerUgid;
    clock().advance(7'000);
    await(focus.pause(id));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*nav, "focus-paused-" + lang, {{"focusTileClock", {50, 20}}}));
    await(focus.resume(id));

    nav->pop();
    ASSERT_TRUE(waitUntil([&] { return chip && chip->activeShown() && chip->isVisible(); }));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*nav, "focus-chip-active-" + lang, {{"focusTopBarTimer", {110, 40}}}));

    // Narrow: the chip opens the list and the face over it.
    nav->resize(560, 780);
    settleStartedWork();
    chip->open(id);
    ASSERT_TRUE(waitUntil([&] { return nav->currentRoute()->page()->objectName() == "focusFaceScreen"; }));
    settleStartedWork();
    EXPECT_TRUE(looksDrawn(*nav, "focus-narrow-face-" + lang, {{"focusTimerFace", {400, 500}}}));
}

INSTANTIATE_TEST_SUITE_P(Languages, FocusScreensLook, ::testing::Values("en", "ar"));

class FocusScreensPaperLook : public FocusScreensLook {};

TEST_F(FocusScreensPaperLook, RunningOnPaper) {
    showHome(QStringLiteral("en"), QStringLiteral("papercraft"));
    ASSERT_TRUE(chip);
    chip->open();
    FocusScreen *screen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (screen = currentScreen()) != nullptr; }));
    settleStartedWork();
    await(screen->quickStart());
    ASSERT_TRUE(waitUntil([&] { return screen->face() != nullptr; }));
    settleStartedWork();
    EXPECT_EQ(context().focusProvider().timers().size(), 1);
    EXPECT_EQ(nav->currentRoute()->page(), screen);
    EXPECT_TRUE(looksDrawn(*nav, "focus-running-papercraft-en", {{"focusTileClock", {50, 20}}}));
    const QImage picture = screen->grab().toImage();
    const QColor paper = picture.pixelColor(picture.width() - 10, picture.height() - 10);
    EXPECT_GT(paper.red(), 200) << paper.name().toStdString();
}

}  // namespace
}  // namespace quillory::test
