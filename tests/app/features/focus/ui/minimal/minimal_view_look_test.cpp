// The minimal view and its setting in a real window, in English and Arabic:
// the timer view, the hourglass view once its art is there, a break, the
// row of the focus settings sheet, the picker in the timer editor and in a
// narrow column, and the row of the alarm settings. Pictures are written when
// QUILLORY_SCREENSHOT_DIR is set; run the binary with QT_QPA_PLATFORM=xcb
// under a virtual display for a real window.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include "app/features/focus/ui/minimal/minimal_look_support.h"
#include "app_context.h"
#include "config/look.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_alarm.settings.h"
#include "features/focus/ui/focus_calm_ring.h"
#include "features/focus/ui/focus_editor_sheet.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_settings_sheet.h"
#include "features/focus/ui/focus_style.h"
#include "features/focus/ui/focus_timer_face.h"
#include "features/focus/ui/minimal/hourglass_art.h"
#include "features/focus/ui/minimal/minimal_view_setting.h"
#include "features/focus/ui/minimal/pomodoro_minimal.h"
#include "features/settings/ui/settings.screens.h"
#include "look/focus_totals_look.h"
#include "support/animation_frames.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "ui/animation_controller.h"
#include "ui/motion_prefs.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

class FocusMinimalViewLook : public MinimalLookTest {
protected:
    void picture(const QString &state, const std::vector<ShownPart> &parts) {
        settleStartedWork(std::chrono::milliseconds(500));
        EXPECT_TRUE(looksDrawn(*nav, QStringLiteral("minimal-") + state + QLatin1Char('-') + lang, parts))
            << state.toStdString();
    }
};

TEST_P(FocusMinimalViewLook, TheTimerViewTheHourglassAndABreak) {
    const FocusTimer t = pomodoro(QStringLiteral("timer"));
    FocusTimerFace *face = minimalFace(t);
    ASSERT_NE(face, nullptr);
    PomodoroMinimalController *c = face->minimalView();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->shownView(), FocusMinimalView::timer);
    EXPECT_EQ(c->ring()->value(), 1);
    picture("timer-view", {{"pomodoroMinimalScene", {600, 450}}, {"organicRing", {150, 150}}});
    // Faded out under the view, the calm ring does not breathe: each step
    // would repaint the view beneath it.
    const auto *calm = face->findChild<FocusCalmRing *>();
    ASSERT_NE(calm, nullptr);
    ASSERT_FALSE(MotionPrefs::reduceMotion()) << "a ring that would breathe";
    EXPECT_FALSE(calm->breathing());

    // The hourglass: the digits stay while its art loads, then give way to
    // the glass; the lit dot moves.
    c->choose(FocusMinimalView::hourglass);
    if (!HourglassArt::current()) EXPECT_EQ(c->digits()->value(), 1);
    ASSERT_TRUE(waitUntil([] { return HourglassArt::current() != nullptr; }, std::chrono::seconds(30)));
    stepAnimations(std::chrono::milliseconds(1600));  // the slowest fade
    EXPECT_EQ(c->shownView(), FocusMinimalView::hourglass);
    EXPECT_EQ(c->pageDots(), (MinimalPageDots{2, 0}));
    EXPECT_EQ(c->digits()->value(), 0);
    EXPECT_EQ(c->hourglass()->value(), 1);
    picture("hourglass", {{"pomodoroMinimalScene", {600, 450}}, {"minimalViewDots", {20, 10}}});

    // A break: the timer view alone, no dots.
    await(focus->skip(t.timerUgid));
    stepAnimations(std::chrono::milliseconds(1600));  // the slowest fade
    EXPECT_NE(c->timer()->phase, FocusPhase::focus);
    EXPECT_EQ(c->shownView(), FocusMinimalView::timer);
    EXPECT_EQ(c->dots()->value(), 0);
    picture("break", {{"pomodoroMinimalScene", {600, 450}}, {"organicRing", {150, 150}}});
}

TEST_P(FocusMinimalViewLook, TheSettingRowsAndTheEditorPicker) {
    registerSettingsRoutes(*nav, context());
    const FocusTimer t = pomodoro();
    auto *screen = new FocusScreen(context(), t.timerUgid);
    nav->push(screen);
    settleStartedWork();

    detach(showFocusSettingsSheet(screen, context()), nav.get(), "settings sheet");
    settleStartedWork(std::chrono::milliseconds(600));
    auto *row = nav->findChild<FocusMinimalViewRow *>(QStringLiteral("focusMinimalViewRow"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(FocusMinimalViewStore::instance().loaded());
    picture("settings-row", {{"focusMinimalViewRow", {300, 120}}, {"minimal-view-hourglass", {72, 60}}});
    closeModals();
    settleStartedWork(std::chrono::milliseconds(400));

    detach(showFocusEditor(nav.get(), context(), t), nav.get(), "editor");
    settleStartedWork(std::chrono::milliseconds(600));
    auto *picker = nav->findChild<FocusMinimalViewPicker *>(QStringLiteral("focusMinimalViewPicker"));
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->cards().size(), 3);
    for (QWidget *w = picker->parentWidget(); w; w = w->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
            scroll->ensureWidgetVisible(picker, 0, 24);
            break;
        }
    picture("editor-picker", {{"focusMinimalViewPicker", {240, 60}}, {"default", {72, 60}}});
    closeModals();
    settleStartedWork(std::chrono::milliseconds(400));

    // A column too narrow for three cards side by side.
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Theme::paperOrDark(false).screenTop);
    page->setPalette(pal);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(40, 40, 40, 40);
    const FocusPalette palette = FocusPalette::of(context());
    auto *narrow = new FocusMinimalViewPicker(
        FocusMinimalView::timer, {},
        MinimalViewPickerLook{false, palette.brand(), palette.text(), palette.dim(), palette.font}, true,
        FocusMinimalView::hourglass, page);
    narrow->setFixedWidth(160);
    column->addWidget(narrow, 0, Qt::AlignTop | Qt::AlignLeading);
    column->addStretch(1);
    nav->push(page);
    settleStartedWork(std::chrono::milliseconds(400));
    EXPECT_EQ(narrow->cards()[0]->width(), 72);
    EXPECT_EQ(narrow->cards()[1]->y(), narrow->cards()[0]->y());
    EXPECT_GT(narrow->cards()[2]->y(), narrow->cards()[0]->y());
    picture("picker-narrow", {{"focusMinimalViewPicker", {150, 150}}, {"minimal-view-timer", {72, 50}}});
    nav->pop();
    settleStartedWork(std::chrono::milliseconds(400));

    openFocusAlarmSettings(nav->currentRoute()->page(), context());
    settleStartedWork(std::chrono::milliseconds(600));
    picture("alarm-row", {{"focusAlarmMinimalRow", {300, 120}}, {"minimal-view-timer", {72, 60}}});
}

INSTANTIATE_TEST_SUITE_P(Languages, FocusMinimalViewLook, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace quillory::test
