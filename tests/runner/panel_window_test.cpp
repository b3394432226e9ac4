// The floating panel: where it opens, how it sizes, when it hides, its keys,
// and the frame drawn around the tabs.
#include "panel/panel_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTest>

#include "channels/binary_messenger.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "menu_bar_controller.h"
#include "panel/panel_controller.h"
#include "panel/panel_view.h"
#include "support/app_test.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using runner::MenuBarController;
using runner::PanelController;
using runner::PanelTab;
using runner::PanelView;

// The panel is 360 wide and centred under the icon: an icon at x 990, 20 wide, has its centre at
// 1000, so the panel starts at 1000 - 180 = 820. Its top is the icon's bottom edge plus 6, here 24
// + 6 = 30. Near the sides x is held between 6 and 1440 - 360 - 6 = 1074.
TEST(PanelPlacement, UnderTheIconKeptSixInsideTheScreen) {
    const QRect screen(0, 0, 1440, 900);
    // Above the icon, y is the icon's top less the gap and the height: 876 - 6 - 300 = 570. With
    // no icon rectangle the panel goes to the top right corner at 1440 - 368 = 1072, which leaves
    // a margin of 8 there.
    struct Case {
        std::optional<QRect> anchor;
        QRect frame;
    } cases[] = {{QRect(990, 0, 20, 24), QRect(820, 30, 360, 300)},
                 {QRect(1390, 0, 20, 24), QRect(1074, 30, 360, 300)},
                 {QRect(90, 0, 20, 24), QRect(6, 30, 360, 300)},
                 // In the lower half the panel opens above the icon.
                 {QRect(990, 876, 20, 24), QRect(820, 570, 360, 300)},
                 {std::nullopt, QRect(1072, 6, 360, 300)}};
    // The narrow screen after this loop cannot hold both margins: 300 - 360 - 6 = -66, so the
    // panel's left part lies outside the screen.
    for (const Case &c : cases) EXPECT_EQ(PanelController::placement(c.anchor, screen, 300), c.frame);
    // A screen narrower than the panel and its margins: the right margin wins.
    EXPECT_EQ(PanelController::placement(std::nullopt, QRect(0, 0, 300, 900), 200).x(), -66);
}

// A measure of zero or below gives 200, not the minimum of 80, so a missing measure does not
// shrink the panel to its smallest size. Positive measures are held between 80 and 540 and become
// whole pixels, 300.4 giving 300.
TEST(PanelPlacement, HeightsAreClampedAndAResizeKeepsTheTopEdge) {
    struct Case {
        double measured;
        int height;
    } cases[] = {{0, 200}, {30, 80}, {900, 540}, {300.4, 300}, {-5, 200}};
    for (const Case &c : cases) EXPECT_EQ(PanelController::windowHeight(c.measured), c.height) << c.measured;
    const QRect screen(0, 0, 1440, 900);
    // There is room below, as 30 + 300 = 330, so y stays at 30 and the panel grows downwards.
    EXPECT_EQ(PanelController::resized(QRect(820, 30, 360, 200), screen, 300), QRect(820, 30, 360, 300));
    // The top edge gives way when the panel would run past the bottom margin: 500 + 540 = 1040 is
    // beyond 900 - 6 = 894, so y becomes 894 - 540 = 354.
    EXPECT_EQ(PanelController::resized(QRect(820, 500, 360, 200), screen, 540), QRect(820, 354, 360, 540));
}

// The first argument is the height of the content, the second the height of what surrounds it.
// Content that fits, such as 120, is used as it is.
TEST(PanelBody, TheScrollAreaIsAtLeast40AndLeavesRoomForTheChrome) {
    EXPECT_EQ(PanelView::bodyFrameHeight(10, 136), 40);
    // Content and chrome share the window's maximum of 540, so 540 - 150 = 390 is left for
    // scrolling content that would need 900.
    EXPECT_EQ(PanelView::bodyFrameHeight(900, 150), 390);
    EXPECT_EQ(PanelView::bodyFrameHeight(120, 136), 120);
}

// Holds both ends of the menu bar channel in one process. The controller and its panel are the
// real ones; the test plays the app, pushing methods in and recording the calls that come out.
class PanelWindowTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // A named INI file under configDir() is used instead of the platform's default store. The
        // pin test reads back through this same object what the model wrote.
        settings = std::make_unique<QSettings>(configDir() + QStringLiteral("/runner.ini"), QSettings::IniFormat);
        menuBar = std::make_unique<MenuBarController>(clock(), BinaryMessenger::instance(), BinaryMessenger::appSide());
        menuBar->attach(nullptr);
        menuBar->createPanel(*settings);
        // The app's end stores the arguments of a call and answers ok, whatever the action is.
        // Calls may arrive after the code that caused them has returned, so tests wait for an
        // action before they read its arguments.
        MethodChannel(channels::kMenuBar, BinaryMessenger::appSide())
            .setMethodCallHandler(MethodChannel::SyncHandler([this](const MethodCall &call) {
                sent << call.argumentsMap();
                return MethodResult::success(QVariantMap{{QStringLiteral("ok"), true}});
            }));
    }
    void TearDown() override {
        // The handler captures this fixture, so it is removed first. The controller goes next,
        // before the settings its panel's model writes to, and the base class comes last because
        // the controller was given its clock.
        MethodChannel(channels::kMenuBar, BinaryMessenger::appSide()).clearMethodCallHandler();
        menuBar.reset();
        settings.reset();
        AppTest::TearDown();
    }
    PanelController &panel() { return *menuBar->panel(); }
    runner::PanelModel &model() { return panel().model(); }
    QWidget *window() { return panel().window(); }
    // Waits for the reply, so a test can read the model on the very next line. The channel is
    // built on the default messenger here, while the handler in SetUp listens on the app side.
    void push(const QString &method, const QVariantMap &arguments) {
        await(MethodChannel(channels::kMenuBar).invokeMethod(method, QVariant(arguments)));
    }
    void signIn() { push(QStringLiteral("setSession"), {{QStringLiteral("signedIn"), true}}); }
    // A call without an action gives an empty string rather than being skipped, so the positions
    // match those in sent.
    QStringList actionsSent() const {
        QStringList out;
        for (const QVariantMap &m : sent) out << m.value(QStringLiteral("action")).toString();
        return out;
    }
    // Sends a bare press straight to the given widget: no release, no text, and the focus does not
    // decide who gets it. A scan code of 0 leaves the key value as the one thing to go by.
    void key(QWidget *to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, quint32 scanCode = 0) {
        QKeyEvent press(QEvent::KeyPress, key, mods, scanCode, 0, 0);
        QApplication::sendEvent(to, &press);
    }
    // Searches the whole tree below the window by object name and type. The result is null when
    // nothing matches, and the window keeps the ownership.
    template <typename T>
    T *child(const char *name) {
        return panel().window()->findChild<T *>(QString::fromLatin1(name));
    }

    // Declared before menuBar, so that it also outlives the controller when the members are
    // destroyed in reverse order.
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<MenuBarController> menuBar;
    // The argument maps of the recorded calls, oldest first. Tests that look for one action take
    // the last match.
    QList<QVariantMap> sent;
};

TEST_F(PanelWindowTest, ChannelPushesReachThePanelAndItsPickReachesTheTray) {
    push(QStringLiteral("setLabels"), {{QStringLiteral("undo"), QStringLiteral("Annuler")},
                                       {QStringLiteral("rtl"), false},
                                       {QStringLiteral("lang"), QStringLiteral("fr")}});
    EXPECT_EQ(model().label(QStringLiteral("undo")), QStringLiteral("Annuler"));
    EXPECT_EQ(model().lang(), QStringLiteral("fr"));
    signIn();
    EXPECT_TRUE(model().signedIn());
    push(QStringLiteral("setTimers"),
         {{QStringLiteral("timers"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("a")},
                                                              {QStringLiteral("state"), QStringLiteral("running")}},
                                                  QVariantMap{{QStringLiteral("id"), QStringLiteral("b")},
                                                              {QStringLiteral("state"), QStringLiteral("paused")}}}}});
    EXPECT_EQ(model().timerTab().timers().size(), 2);
    // Nothing has been picked yet, and the first of the two pushed timers is the one shown.
    EXPECT_EQ(model().timerTab().shownId(), QStringLiteral("a"));
    // The pick leaves the model through this callback and reaches the controller. Its shownTimer
    // and the tab's shownId must then name the same timer, or the tray and the panel would
    // disagree.
    model().onShowInMenuBar(QStringLiteral("b"));
    EXPECT_EQ(menuBar->shownTimer()->id, QStringLiteral("b"));
    EXPECT_EQ(model().timerTab().shownId(), QStringLiteral("b"));
    push(QStringLiteral("setTasks"),
         {{QStringLiteral("items"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("t")}}}}});
    // The limit can be pushed by itself, without any reminder items.
    push(QStringLiteral("setReminders"), {{QStringLiteral("max"), 3}});
    EXPECT_EQ(model().taskTab().tasks().size(), 1);
    EXPECT_EQ(model().reminderTab().maxReminders(), 3);

    // Signing out drops the open editing but keeps the pushed rows; a clear empties them.
    model().reminderTab().newReminder();
    push(QStringLiteral("setSession"), {{QStringLiteral("signedIn"), false}});
    EXPECT_FALSE(model().reminderTab().reminderDraft());
    EXPECT_EQ(model().taskTab().tasks().size(), 1);
    push(QStringLiteral("clear"), {});
    EXPECT_TRUE(model().taskTab().tasks().isEmpty());
    EXPECT_TRUE(model().timerTab().timers().isEmpty());
    // Labels do not belong to the session's data, so a clear leaves the pushed language in place.
    EXPECT_EQ(model().label(QStringLiteral("undo")), QStringLiteral("Annuler"));
}

TEST_F(PanelWindowTest, ATrayClickOpensAFramelessPanelAtTheTopRightAndAnotherHidesIt) {
    signIn();
    menuBar->togglePanel();
    ASSERT_TRUE(panel().isShown());
    QWidget *w = window();
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    // Window types share bits, Qt::Tool containing those of Popup and Dialog, so the whole masked
    // value is compared instead of testing a single flag.
    EXPECT_EQ((w->windowFlags() & Qt::WindowType_Mask), Qt::Tool);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(w->width(), 360);
    // QRect::right() is the last column inside the rectangle, one less than the true edge, hence
    // the + 1. The 368 is the width of 360 and a margin of 8, the same spot as in the placement
    // case without an icon.
    EXPECT_EQ(w->x(), available.right() + 1 - 368);
    EXPECT_EQ(w->y(), available.top() + 6);
    EXPECT_GE(w->height(), 80);
    EXPECT_LE(w->height(), 540);
    EXPECT_TRUE(model().visible());
    ASSERT_TRUE(waitUntil([&] { return actionsSent().contains(QStringLiteral("panelShown")); }));

    menuBar->togglePanel();
    EXPECT_FALSE(panel().isShown());
    EXPECT_FALSE(model().visible());
    // Within 0.3 s of hiding a click does nothing; later it opens again.
    clock().advance(250);
    // At 250 ms this click is still within the pause and is ignored.
    menuBar->togglePanel();
    EXPECT_FALSE(panel().isShown());
    // The clock now stands 350 ms after the hide. The panel opens again, which also shows that the
    // ignored click did not start the pause afresh: counted from that click only 100 ms have
    // passed.
    clock().advance(100);
    menuBar->togglePanel();
    EXPECT_TRUE(panel().isShown());
}

TEST_F(PanelWindowTest, TheWindowFollowsTheMeasuredHeightKeepingItsTop) {
    signIn();
    panel().show();
    // The window takes on its measured height in deferred work, so the geometry is read after that
    // work has run, here and after each report below.
    settleStartedWork();
    QWidget *w = window();
    const QRect before = w->geometry();
    EXPECT_EQ(before.height(), PanelController::windowHeight(model().panelHeight()));
    // A difference below half a pixel rounds to the same height, so the window must not move or
    // resize.
    model().reportHeights(before.height() + 0.4, model().bodyHeight(), model().chromeHeight());
    settleStartedWork();
    EXPECT_EQ(w->geometry(), before);
    // The expected height holds while the first one is at most 480, as 540 is the cap.
    model().reportHeights(before.height() + 60, model().bodyHeight(), model().chromeHeight());
    settleStartedWork();
    EXPECT_EQ(w->geometry(), QRect(before.x(), before.y(), 360, before.height() + 60));
    // A measure of 30 is raised to the minimum height of 80.
    model().reportHeights(30, model().bodyHeight(), model().chromeHeight());
    settleStartedWork();
    EXPECT_EQ(w->height(), 80);
}

TEST_F(PanelWindowTest, EscapeClosesTheEditorFirstThenThePanelButNotWhileAFieldComposes) {
    signIn();
    panel().show();
    model().timerTab().newTimer();
    // With a draft open the first Escape is used up by closing it, and the panel stays.
    key(window(), Qt::Key_Escape);
    EXPECT_FALSE(model().timerTab().timerDraft());
    EXPECT_TRUE(panel().isShown());

    model().timerTab().newTimer();
    // A plain field added to the window stands in for an editor's own field, so that composing can
    // be set up without depending on the editor's widgets. The window is its parent and would
    // delete it, but the test removes it earlier.
    auto *field = new QLineEdit(window());
    field->show();
    field->setFocus();
    // QApplication::focusWidget() reports a widget only in the active window, so setFocus() alone
    // would not be enough for the check that follows.
    QApplication::setActiveWindow(window());
    ASSERT_EQ(QApplication::focusWidget(), field);
    // An input method event with a preedit string and no commit leaves the field composing. An
    // Escape then belongs to the composition, and the draft must survive it.
    QInputMethodEvent composing(QStringLiteral("ni"), {});
    QApplication::sendEvent(field, &composing);
    key(field, Qt::Key_Escape);
    EXPECT_TRUE(model().timerTab().timerDraft());
    // The default event has an empty preedit string, so together with the commit it ends the
    // composition and the next Escape closes the draft again.
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("你"));
    QApplication::sendEvent(field, &committed);
    key(field, Qt::Key_Escape);
    EXPECT_FALSE(model().timerTab().timerDraft());
    delete field;
    // No draft is left, so this Escape reaches the last step and hides the panel.
    key(window(), Qt::Key_Escape);
    EXPECT_FALSE(panel().isShown());
}

TEST_F(PanelWindowTest, CtrlNTypedNameAndReturnMakeAndStartAPomodoro) {
    signIn();
    panel().show();
    QApplication::setActiveWindow(window());
    // Keys go where the focus is, as a real key press does.
    key(QApplication::focusWidget() ? QApplication::focusWidget() : window(), Qt::Key_N, Qt::ControlModifier);
    // The draft exists as soon as the key has been handled, while the editor's focus comes later
    // and has to be waited for.
    ASSERT_TRUE(model().timerTab().timerDraft());
    // The editor's name field takes the focus on the next turn.
    ASSERT_TRUE(waitUntil([&] {
        auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return field && field->objectName() == QLatin1String("timer-editor-name");
    }));
    QWidget *field = QApplication::focusWidget();
    QTest::keyClicks(field, QStringLiteral("Essay"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return actionsSent().contains(QStringLiteral("timerCreate")); }));
    QVariantMap create;
    for (const QVariantMap &m : sent)
        if (m.value(QStringLiteral("action")) == QLatin1String("timerCreate")) create = m;
    // Only the name was typed, so kind and minutes show the defaults of a new timer: a pomodoro of
    // 25 minutes. Return both creates the timer and starts it, and the panel stays open.
    EXPECT_EQ(create.value(QStringLiteral("kind")), QStringLiteral("pomodoro"));
    EXPECT_EQ(create.value(QStringLiteral("name")), QStringLiteral("Essay"));
    EXPECT_EQ(create.value(QStringLiteral("start")), true);
    EXPECT_EQ(create.value(QStringLiteral("minutes")), 25);
    EXPECT_TRUE(panel().isShown());
}

TEST_F(PanelWindowTest, CtrlNATextAndReturnSaveADailyReminderAtTheNextHour) {
    signIn();
    model().selectTab(PanelTab::reminders);
    panel().show();
    QApplication::setActiveWindow(window());
    key(QApplication::focusWidget() ? QApplication::focusWidget() : window(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(model().reminderTab().reminderDraft());
    // The editor's text takes the focus on the next turn.
    clock().advance(0);
    ASSERT_TRUE(waitUntil([&] {
        auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return field && field->objectName() == QLatin1String("reminder-editor-text");
    }));
    QWidget *field = QApplication::focusWidget();
    QTest::keyClicks(field, QStringLiteral("Call grandma"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return actionsSent().contains(QStringLiteral("reminderSave")); }));
    QVariantMap save;
    for (const QVariantMap &m : sent)
        if (m.value(QStringLiteral("action")) == QLatin1String("reminderSave")) save = m;
    // The hour comes from the test's clock, in local time, and not from the system's, so the
    // result does not depend on when the test runs.
    const int hour = QDateTime::fromMSecsSinceEpoch(clock().nowMs()).time().hour();
    EXPECT_EQ(save.value(QStringLiteral("text")), QStringLiteral("Call grandma"));
    EXPECT_EQ(save.value(QStringLiteral("freq")), QStringLiteral("daily"));
    // The next full hour stays within the same day: at 14 the reminder is set for 15:00, and at 23
    // it stays at 23:00 instead of wrapping to 0.
    EXPECT_EQ(save.value(QStringLiteral("hour")).toInt(), std::min(hour + 1, 23));
    EXPECT_EQ(save.value(QStringLiteral("minute")).toInt(), 0);
    // A daily reminder leaves both keys out altogether, rather than sending them with an empty
    // value.
    EXPECT_FALSE(save.contains(QStringLiteral("weekday")));
    EXPECT_FALSE(save.contains(QStringLiteral("day")));
}

TEST_F(PanelWindowTest, TheTasksTabOpensWithTheCaretInItsAddField) {
    signIn();
    model().selectTab(PanelTab::tasks);
    panel().show();
    QApplication::setActiveWindow(window());
    clock().advance(0);
    ASSERT_TRUE(waitUntil([&] {
        auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return field && field->objectName() == QLatin1String("tasks-add-field");
    }));
    QWidget *field = QApplication::focusWidget();
    QTest::keyClicks(field, QStringLiteral("Buy milk"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return actionsSent().contains(QStringLiteral("taskAdd")); }));
    for (const QVariantMap &m : sent)
        if (m.value(QStringLiteral("action")) == QLatin1String("taskAdd"))
            EXPECT_EQ(m.value(QStringLiteral("title")), QStringLiteral("Buy milk"));
    // Return adds the task without moving the focus, so the next title can be typed straight away.
    EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST_F(PanelWindowTest, CommandKeysWorkByScanCodeOnOtherLayouts) {
    signIn();
    panel().show();
    // Ctrl and the key that types "ф" on a Russian layout, where "2" is on a Latin one.
    key(window(), 0x0444, Qt::ControlModifier, 11);
    EXPECT_EQ(model().tab(), PanelTab::tasks);
    // Here the scan code is 0 and the Latin key value does the work, so both ways of finding a
    // command stay covered.
    key(window(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(model().tab(), PanelTab::timers);
    key(window(), 0x0442, Qt::ControlModifier, 57);  // "n"
    EXPECT_TRUE(model().timerTab().timerDraft());
    // The tab must not change: with Shift held, Ctrl+3 is a different combination and is not taken
    // as a tab command.
    key(window(), Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model().tab(), PanelTab::timers);

    // Editing keys in a field: redo with Shift, other Shift combinations left alone.
    auto *field = new QLineEdit(window());
    field->show();
    field->setFocus();
    QApplication::setActiveWindow(window());
    QTest::keyClicks(field, QStringLiteral("abc"));
    // The three letters were typed in one run, which QLineEdit undoes as one step, so a single
    // undo empties the field.
    key(field, 0x044F, Qt::ControlModifier, 52);  // "z" by scan code: undo
    EXPECT_EQ(field->text(), QString());
    key(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    key(field, 0x0447, Qt::ControlModifier, 38);  // "a": select all
    EXPECT_EQ(field->selectedText(), QStringLiteral("abc"));
    // Asks the handler directly, because its answer matters here: false means that the key was not
    // taken as an editing command. The call goes through panel().window(), as the fixture's
    // window() returns a plain QWidget without this method.
    QKeyEvent shiftX(QEvent::KeyPress, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(panel().window()->editingShortcut(shiftX));
    delete field;

    // The test has not closed the draft that Ctrl and "n" opened, yet one press hides the panel,
    // where Escape would close an editor first.
    key(window(), 0x0446, Qt::ControlModifier, 25);  // "w"
    EXPECT_FALSE(panel().isShown());
}

TEST_F(PanelWindowTest, APinnedPanelStaysWhenAnotherWindowTakesTheFocus) {
    signIn();
    QWidget other;
    other.resize(200, 200);
    other.show();
    model().setPinned(true);
    panel().show();
    QApplication::setActiveWindow(window());
    QApplication::setActiveWindow(&other);
    // The hide on losing the focus runs later. Without settling, the pinned case would pass even
    // if a hide were still waiting.
    settleStartedWork();
    EXPECT_TRUE(panel().isShown());
    model().setPinned(false);
    // The panel's window has to become active again first, since only a change from active to
    // inactive counts as losing the focus.
    QApplication::setActiveWindow(window());
    QApplication::setActiveWindow(&other);
    settleStartedWork();
    EXPECT_FALSE(panel().isShown());
}

TEST_F(PanelWindowTest, ANotificationOpensATabOnlyWhenSignedIn) {
    menuBar->showPanel(QStringLiteral("tasks"));
    ASSERT_TRUE(panel().isShown());
    // Signed out, the panel still opens but the requested tab is dropped, and the first tab stays
    // selected.
    EXPECT_EQ(model().tab(), PanelTab::timers);
    panel().hide();
    signIn();
    // Moves well past the 0.3 s pause after the hide, so the pause plays no part in the next
    // opening.
    clock().advance(1000);
    menuBar->showPanel(QStringLiteral("reminders"));
    EXPECT_EQ(model().tab(), PanelTab::reminders);
    // An unknown name leaves the current tab as it is, instead of falling back to the first one.
    menuBar->showPanel(QStringLiteral("nonsense"));
    EXPECT_EQ(model().tab(), PanelTab::reminders);
}

TEST_F(PanelWindowTest, SignedOutTheFrameShowsOnlyTheSignInViewAndTheQuitButton) {
    // isVisible() is true only when the parents are shown too, so the panel must be open before
    // the checks below mean anything.
    panel().show();
    settleStartedWork();
    EXPECT_FALSE(child<QAbstractButton>("panel-pin")->isVisible());
    EXPECT_FALSE(child<QWidget>("panel-tabs")->isVisible());
    EXPECT_FALSE(child<QAbstractButton>("panel-open-app")->isVisible());
    EXPECT_TRUE(child<QAbstractButton>("panel-quit")->isVisible());
    EXPECT_TRUE(child<QWidget>("panel-signed-out")->isVisible());
    // Return is the default button: the app opens where it was.
    key(child<QWidget>("panelView"), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return actionsSent().contains(QStringLiteral("openApp")); }));
    // Without a section key the app is not sent to a particular place. The link below the tabs,
    // used when signed in, does add one.
    for (const QVariantMap &m : std::as_const(sent))
        if (m.value(QStringLiteral("action")) == QLatin1String("openApp"))
            EXPECT_FALSE(m.contains(QStringLiteral("section")));
    EXPECT_FALSE(panel().isShown());
}

TEST_F(PanelWindowTest, BadgesCountActiveTimersAndTasksAndTheToastFollowsItsTab) {
    signIn();
    push(QStringLiteral("setTimers"),
         {{QStringLiteral("timers"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("a")},
                                                              {QStringLiteral("state"), QStringLiteral("running")}},
                                                  QVariantMap{{QStringLiteral("id"), QStringLiteral("b")},
                                                              {QStringLiteral("state"), QStringLiteral("running")}},
                                                  QVariantMap{{QStringLiteral("id"), QStringLiteral("c")},
                                                              {QStringLiteral("state"), QStringLiteral("paused")}},
                                                  QVariantMap{{QStringLiteral("id"), QStringLiteral("d")},
                                                              {QStringLiteral("state"), QStringLiteral("idle")}}}}});
    push(QStringLiteral("setTasks"),
         {{QStringLiteral("items"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("t")}}}},
          {QStringLiteral("total"), 7}});
    panel().show();
    const auto &items = panel().view()->tabs()->items();
    ASSERT_EQ(items.size(), 3);
    // Running and paused timers count as active and the idle one does not: a, b and c make 3.
    EXPECT_EQ(items[0].badge, 3);
    // The badge takes the pushed total of 7, not the number of rows, of which there is one.
    EXPECT_EQ(items[1].badge, 7);
    EXPECT_EQ(items[2].badge, 0);
    EXPECT_EQ(items[1].help, QStringLiteral("Tasks (Ctrl+2)"));

    model().setTab(PanelTab::tasks);
    model().showUndo({runner::PanelUndo::Kind::taskDeleted, QStringLiteral("t"), QStringLiteral("Task deleted")});
    EXPECT_TRUE(child<QWidget>("panel-undo")->isVisible());
    EXPECT_EQ(child<QLabel>("panel-undo-text")->text(), QStringLiteral("Task deleted"));
    // The text may hold a title the user wrote, so it must not be read as rich text.
    EXPECT_EQ(child<QLabel>("panel-undo-text")->textFormat(), Qt::PlainText);
    // A tab click goes through the model: Timers has no toast.
    QTest::mouseClick(panel().view()->tabs()->segment(0), Qt::LeftButton);
    EXPECT_EQ(model().tab(), PanelTab::timers);
    EXPECT_FALSE(child<QWidget>("panel-undo")->isVisible());
    // Leaving the tab only hid the toast. The undo is still held by the model and shows again on
    // return.
    model().setTab(PanelTab::tasks);
    EXPECT_TRUE(child<QWidget>("panel-undo")->isVisible());
    QTest::mouseClick(child<QAbstractButton>("panel-undo-button"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return actionsSent().contains(QStringLiteral("taskUndo")); }));
    EXPECT_FALSE(child<QWidget>("panel-undo")->isVisible());

    // The open-app link opens the main window at the tab, and the panel hides.
    QTest::mouseClick(child<QAbstractButton>("panel-open-app"), Qt::LeftButton);
    EXPECT_FALSE(panel().isShown());
    ASSERT_TRUE(waitUntil([&] { return actionsSent().contains(QStringLiteral("openApp")); }));
    // Reads the newest call, so openApp has to be the last one recorded at this point. The section
    // is the tab that was selected when the link was clicked.
    EXPECT_EQ(sent.last().value(QStringLiteral("section")), QStringLiteral("tasks"));
}

TEST_F(PanelWindowTest, RightToLeftMirrorsTheFrameAndThePinFlipsTheSetting) {
    signIn();
    push(QStringLiteral("setLabels"), {{QStringLiteral("rtl"), true}, {QStringLiteral("lang"), QStringLiteral("ar")}});
    panel().show();
    // Positions are compared below, so the mirrored layout has to be in place first.
    settleStartedWork();
    QWidget *view = child<QWidget>("panelView");
    EXPECT_EQ(view->layoutDirection(), Qt::RightToLeft);
    // Centres are mapped into the view's coordinates because the widgets may sit in different
    // parents. The view is 360 wide, so 180 is the middle.
    const auto centreX = [&](QWidget *w) { return w->mapTo(view, w->rect().center()).x(); };
    EXPECT_GT(centreX(child<QWidget>("panel-wordmark")), 180);
    EXPECT_LT(centreX(child<QWidget>("panel-quit")), 180);
    EXPECT_LT(centreX(child<QWidget>("panel-pin")), 180);

    auto *pin = child<QAbstractButton>("panel-pin");
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_TRUE(model().pinned());
    // The pin is written to the settings on the click itself, in both directions, and not when the
    // panel closes.
    EXPECT_TRUE(settings->value(runner::PanelModel::kPinnedKey).toBool());
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_FALSE(model().pinned());
    EXPECT_FALSE(settings->value(runner::PanelModel::kPinnedKey).toBool());
}

}  // namespace
}  // namespace quillory::test
