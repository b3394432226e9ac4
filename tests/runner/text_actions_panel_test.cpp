// Where the text-actions panel opens and how it follows its content and keys.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>

#include "panel/panel_window.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "text_actions/text_actions_model.h"
#include "text_actions/text_actions_panel_controller.h"
#include "text_actions/text_actions_settings.h"
#include "text_actions/text_actions_view.h"

namespace quillory::test {
namespace {

using runner::TextActionsPanelController;

// Checks the panel's placement arithmetic through static functions that need no window, then
// drives a real controller with its model, view and window. In the fixture tests begin() starts an
// action, apply() hands in the reply as a map, and the test then reads the widgets, the model or
// the return value of a key press. The settings backend is a callback that the test fills in
// itself, and the hides counter records how often the controller reported that it closed. The
// panel must go before the settings file its model was built on.
TEST(TextActionsPanelPosition, ByThePointerAndInsideTheVisibleArea) {
    const QRect screen(0, 0, 1280, 720);
    const QRect second(1280, 0, 1920, 1080);
    const struct Case {
        const char *name;
        // Empty when the pointer's position is unknown; the frame is then centred: (1280 - 360) /
        // 2 = 460 and (720 - 200) / 2 = 260.
        std::optional<QPoint> point;
        int height;
        QRect visible;
        bool rtl;
        // The expected frame starts 16 before the pointer and 14 below it: 640 - 16 = 624 and 360
        // + 14 = 374. Right to left, the right edge lies 16 past the pointer instead: 640 + 16 -
        // 360 = 296. Sideways the frame stays 6 inside the visible area, so a pointer at 1270
        // gives 1280 - 6 - 360 = 914. If the space below is too small, the frame goes above: 710 -
        // 14 - 200 = 496.
        QRect frame;
    } cases[] = {
        {"below, 16 before the pointer", QPoint(640, 360), 200, screen, false, {624, 374, 360, 200}},
        {"right to left: it extends to the left", QPoint(640, 360), 200, screen, true, {296, 374, 360, 200}},
        {"10 above the bottom: above the pointer", QPoint(640, 710), 200, screen, false, {624, 496, 360, 200}},
        {"near the right edge", QPoint(1270, 100), 160, screen, false, {914, 114, 360, 160}},
        {"right to left near the left edge", QPoint(20, 100), 160, screen, true, {6, 114, 360, 160}},
        {"too high for either side: 6 from the top",
         QPoint(640, 400),
         520,
         QRect(0, 0, 1280, 600),
         false,
         {624, 6, 360, 520}},
        {"on the second screen", QPoint(1500, 50), 160, second, false, {1484, 64, 360, 160}},
        {"low on a full-HD screen: the bottom edge 14 over the pointer",
         QPoint(640, 890),
         300,
         QRect(0, 0, 1920, 1080),
         false,
         {624, 576, 360, 300}},
        {"the first screen's point on a full-HD screen",
         QPoint(500, 300),
         200,
         QRect(0, 0, 1920, 1080),
         false,
         {484, 314, 360, 200}},
        {"no pointer (Wayland): centred", std::nullopt, 200, screen, false, {460, 260, 360, 200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextActionsPanelController::position(c.point, c.height, c.visible, c.rtl), c.frame);
    }
}

TEST(TextActionsPanelPosition, TheHeightIsClampedAndGrowsDownFromAFixedTop) {
    // Heights are held between 80 and 520. Zero is not clamped to 80 but gives 160, a separate
    // starting height.
    EXPECT_EQ(TextActionsPanelController::panelHeight(700), 520);
    EXPECT_EQ(TextActionsPanelController::panelHeight(40), 80);
    EXPECT_EQ(TextActionsPanelController::panelHeight(0), 160);
    const QRect screen(0, 0, 1280, 720);
    // Growing to 400 from a top of 100 ends at 500, well inside 720, so the top stays where it
    // was.
    EXPECT_EQ(TextActionsPanelController::resized({100, 100, 360, 200}, 400, screen), QRect(100, 100, 360, 400));
    // A top of 500 would put the bottom at 900. The lowest allowed bottom is 720 - 6 = 714, so the
    // top moves up to 714 - 400 = 314.
    EXPECT_EQ(TextActionsPanelController::resized({100, 500, 360, 200}, 400, screen), QRect(100, 314, 360, 400))
        << "near the bottom the bottom edge stops 6 above it";
}

// Gives each test a fresh controller that owns its model, with the runner settings kept in an INI
// file under the test's own configuration directory.
class TextActionsPanelTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        store = std::make_unique<QSettings>(configDir() + QStringLiteral("/runner.ini"), QSettings::IniFormat);
        auto m = std::make_unique<runner::TextActionsModel>(settings, clock(), *store);
        panel = std::make_unique<TextActionsPanelController>(std::move(m));
        panel->onHide = [this] { ++hides; };
    }
    // Reverse order of creation: the panel owns the model, which was built on the store and the
    // clock, so it is destroyed before the store and before the base class cleans up.
    void TearDown() override {
        panel.reset();
        store.reset();
        AppTest::TearDown();
    }
    // Calls the key handler directly, so no focus is needed. The result tells whether the panel
    // took the key; false means that it passes on.
    bool press(int key, Qt::KeyboardModifiers modifiers, const QString &text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        return panel->handleKey(&event);
    }
    // Declared before the panel, so it is still alive when the model built on it is destroyed.
    runner::TextActionsSettings settings;
    std::unique_ptr<QSettings> store;
    std::unique_ptr<TextActionsPanelController> panel;
    int hides = 0;
};

TEST_F(TextActionsPanelTest, ShowsTheResultAsPlainTextAndHidesOnceOnClose) {
    runner::TextActionsModel &m = panel->model();
    m.begin(QStringLiteral("explain"), QStringLiteral("Photosynthesis"));
    panel->show(QPoint(200, 200));
    ASSERT_TRUE(panel->isShown());
    EXPECT_EQ(panel->window()->width(), 360);
    // No reply has been applied yet, so the view is still waiting.
    EXPECT_EQ(panel->view()->content(), QLatin1String("loading"));
    m.apply(QVariantMap{{QStringLiteral("ok"), true},
                        {QStringLiteral("kind"), QStringLiteral("text")},
                        {QStringLiteral("text"), QStringLiteral("<b>Light</b> becomes sugar.")}},
            QString());
    auto *body = panel->window()->findChild<QLabel *>(QStringLiteral("textActionsResult"));
    ASSERT_NE(body, nullptr);
    // The tags must come through literally: text from a reply is never to be rendered as markup.
    EXPECT_EQ(body->text(), QStringLiteral("<b>Light</b> becomes sugar."));
    EXPECT_EQ(body->textFormat(), Qt::PlainText);
    EXPECT_EQ(panel->window()->findChild<QLabel *>(QStringLiteral("textActionsTitle"))->text(),
              QLatin1String("Explain"));
    // The close button only reaches the model's onClose. The test connects that to hide(), which
    // in turn fires onHide.
    m.onClose = [this] { panel->hide(); };
    panel->window()->findChild<QAbstractButton *>(QStringLiteral("textActionsClose"))->click();
    EXPECT_FALSE(panel->isShown());
    panel->hide();
    EXPECT_EQ(hides, 1) << "a hidden panel is left alone";
}

TEST_F(TextActionsPanelTest, TheKeysSaveCloseAndOpenTheSettings) {
    runner::TextActionsModel &m = panel->model();
    int saves = 0;
    m.onSave = [&](const QString &, const QVariantList &) { ++saves; };
    m.begin(QStringLiteral("makeCard"), QStringLiteral("s"));
    m.apply(QVariantMap{{QStringLiteral("ok"), true},
                        {QStringLiteral("kind"), QStringLiteral("card")},
                        {QStringLiteral("front"), QStringLiteral("Q")},
                        {QStringLiteral("back"), QStringLiteral("A")}},
            QString());
    panel->show(QPoint(200, 200));
    // A card is ready, but settings have not been loaded, so there is no deck to save to and
    // onSave must not run.
    EXPECT_FALSE(press(Qt::Key_Return, Qt::ControlModifier)) << "no deck chosen: the key passes on";
    EXPECT_EQ(saves, 0);
    // Answers inside the call itself, so load() has already set the deck d-1 when it returns and
    // the next key press can save.
    settings.send = [](const QString &, const QVariantMap &, runner::TextActionsSettings::Completion done) {
        done(QVariantMap{{QStringLiteral("boxUgid"), QStringLiteral("d-1")}});
    };
    settings.load();
    EXPECT_TRUE(press(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier)) << "keypad Enter saves too";
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(press(Qt::Key_Comma, Qt::ControlModifier, QStringLiteral(",")));
    EXPECT_TRUE(m.showSettings());
    // Escape closes one layer at a time: here the settings page goes and the panel stays. Hiding
    // is left to Ctrl+W below.
    EXPECT_TRUE(press(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(m.showSettings());
    EXPECT_TRUE(panel->isShown());
    // The modifiers must match exactly; with Shift added the panel leaves the key alone.
    EXPECT_FALSE(press(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("W")));
    EXPECT_TRUE(press(Qt::Key_W, Qt::ControlModifier, QStringLiteral("w")));
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(hides, 1);
}

TEST_F(TextActionsPanelTest, EscapeGoesToTheInputMethodWhileItComposesAndThePinMovesNothing) {
    runner::TextActionsModel &m = panel->model();
    m.begin(QStringLiteral("makeCard"), QStringLiteral("s"));
    m.apply(QVariantMap{{QStringLiteral("ok"), true},
                        {QStringLiteral("kind"), QStringLiteral("card")},
                        {QStringLiteral("front"), QStringLiteral("Q")},
                        {QStringLiteral("back"), QStringLiteral("A")}},
            QString());
    panel->show(QPoint(200, 200));
    auto *editor = panel->window()->findChild<QPlainTextEdit *>();
    ASSERT_NE(editor, nullptr);
    // A non-empty preedit string puts the editor in the middle of a composition. Escape then
    // belongs to the input method, which uses it to cancel the composition.
    QInputMethodEvent composing(QStringLiteral("ka"), {});
    QCoreApplication::sendEvent(editor, &composing);
    EXPECT_FALSE(press(Qt::Key_Escape, Qt::NoModifier)) << "the input method takes the key";
    EXPECT_TRUE(panel->isShown());
    // An event with a commit string and no preedit ends the composition, so the later Escape
    // reaches the panel again.
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("か"));
    QCoreApplication::sendEvent(editor, &committed);

    // Pinning changes only whether the panel stays open. The frame is compared before and after
    // the click to show that it neither moves nor resizes.
    const QRect before = panel->window()->geometry();
    panel->window()->findChild<QAbstractButton *>(QStringLiteral("textActionsPin"))->click();
    EXPECT_TRUE(m.pinned());
    EXPECT_EQ(panel->window()->geometry(), before);
    EXPECT_TRUE(m.keepsOpen());
    // The same button also releases the pin, which has to be off before the Escape check below.
    panel->window()->findChild<QAbstractButton *>(QStringLiteral("textActionsPin"))->click();
    EXPECT_FALSE(m.pinned());

    EXPECT_TRUE(press(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(panel->isShown()) << "nothing left to close: Escape hides";
}

TEST_F(TextActionsPanelTest, GoingElsewhereKeepsTheDraftsAndHidesOnceSaved) {
    runner::TextActionsModel &m = panel->model();
    m.begin(QStringLiteral("makeCards"), QStringLiteral("s"));
    m.apply(QVariantMap{{QStringLiteral("ok"), true},
                        {QStringLiteral("kind"), QStringLiteral("cards")},
                        {QStringLiteral("cards"),
                         QVariantList{QVariantMap{{QStringLiteral("front"), QStringLiteral("Q")},
                                                  {QStringLiteral("back"), QStringLiteral("A")}}}}},
            QString());
    panel->show(QPoint(200, 200));
    QWidget other;
    other.show();
    other.activateWindow();
    QCoreApplication::processEvents();
    // Emitted by hand, so the check does not depend on the platform reporting the change of active
    // window. Events are processed afterwards so that a queued hide would show up before isShown()
    // is read.
    Q_EMIT panel->window()->deactivated();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->isShown()) << "the drafts keep it open";
    // A successful save releases the drafts that held the panel open. The earlier deactivation is
    // not made up for, so the signal has to come again.
    m.applySave(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("message"), QStringLiteral("Saved")}},
                QString());
    Q_EMIT panel->window()->deactivated();
    // Hiding may take a few turns of the event loop, hence the wait instead of a direct check.
    ASSERT_TRUE(waitUntil([&] { return !panel->isShown(); })) << "saved: the next click elsewhere hides it";
    EXPECT_EQ(hides, 1);
}

}  // namespace
}  // namespace quillory::test
