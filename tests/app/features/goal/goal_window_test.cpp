// The goal bar and the goal editor in the whole app against the in-process
// stand-in, on the test's manual clock. Run the binary with
// QT_QPA_PLATFORM=xcb under a virtual display for a real window.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <fstream>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_editor_sheet.h"
#include "features/focus/ui/focus_screen.h"
#include "features/goal/ui/focus_goal_bar.h"
#include "features/goal/ui/goal_editor_sheet.h"
#include "features/goal/ui/goal_ui.h"
#include "features/home/ui/home.screen.h"
#include "l10n/texts/shared_texts.h"
#include "quillory_app.h"
#include "support/look_check.h"
#include "support/manual_clock.h"
#include "support/painting_held.h"
#include "support/test_child.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// The bodies of the goal saves in a request log.
std::vector<nlohmann::json> goalPutsIn(const std::string &path) {
    // A file that cannot be opened gives no lines, so the result is empty rather than an error.
    // Each line has to be one whole JSON document, because parse throws on anything else, a blank
    // line included.
    std::ifstream in(path);
    std::vector<nlohmann::json> out;
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        // The object is const, and there nlohmann's operator[] needs the key to exist, so each log
        // line must carry a method and a path. The body is read for matching lines alone, and the
        // saves keep the order of the log.
        if (j["method"] == "PUT" && j["path"] == "/v1/goal") out.push_back(j["body"]);
    }
    return out;
}

constexpr const char *kRealWindowVariable = "QUILLORY_GOAL_REAL_WINDOW";

// Each test starts with the whole app on its home screen, signed in, with the focus data loaded.
// The app is a pointer so that a test can destroy it early, and TearDown copes with that.
class GoalWindowTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
        // jump() takes a distance, so the present reading is subtracted from the wanted time: a
        // clock at 5000 moves by the target minus 5000. This happens before the app is built, so
        // the app sees nine in the morning local time from its first moment, and the three minutes
        // added later do not cross midnight.
        _env.clock().jump(QDateTime(QDate(2024, 2, 7), QTime(9, 0)).toMSecsSinceEpoch() - _env.clock().nowMs());
        app = std::make_unique<QuilloryApp>(QStringLiteral("en"), QStringLiteral("default"), _env.clock());
        app->resize(1100, 780);
        app->show();
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Decks));
        // The tests use the focus provider directly, so its data must be there first. A failed
        // ASSERT in SetUp skips the test body, yet TearDown still runs.
        ASSERT_TRUE(waitUntil([&] { return app->context().focusProvider().loaded(); }));
        settleStartedWork();
    }
    void TearDown() override {
        settleStartedWork();
        // Sheets still open close first, top first.
        while (OverlayHost *host = app ? OverlayHost::of(&app->navigator()) : nullptr) {
            // After a test that has reset the app itself, the loop ends before this line. The top
            // entry is asked for again in each round because closing one changes the stack, and
            // the loop ends only when no modal is left, so each close has to take effect.
            OverlayEntry *top = host->topModal();
            if (!top) break;
            top->close();
            settleStartedWork();
        }
        // The app was built on the clock of _env and on the session of the base fixture, so it is
        // destroyed before the base class's own teardown.
        app.reset();
        AppServerTest::TearDown();
    }
    // Gives the first visible widget of that name, or null. If that widget is not a W, the cast
    // gives null and the search does not go on to a later one. Hidden widgets are passed over, so
    // a leftover of an earlier build of the screen does not count.
    template <typename W>
    W *shown(const QString &name) {
        for (QWidget *w : app->findChildren<QWidget *>(name))
            if (w->isVisible()) return dynamic_cast<W *>(w);
        return nullptr;
    }
    void barMovesAndEditorSaves();
    std::unique_ptr<QuilloryApp> app;
};

// Shared by the test in this process and the one in a child process. A failed ASSERT leaves this
// method but not its caller, so the callers do nothing after it that relies on success.
void GoalWindowTest::barMovesAndEditorSaves() {
    FocusProvider &focus = app->context().focusProvider();
    const FocusTimer timer = *await(focus.createTimer(QStringLiteral("Study")));
    await(focus.syncNow(true));
    await(focus.start(timer.timerUgid));
    // The timer is already running when the screen opens, so the bar has something to count from
    // the start.
    openFocusScreen(app.get(), app->context());

    // The screen builds its bar again as it rebuilds: read the one shown.
    const auto focusRow = [&]() -> QString {
        // With no bar or no row the text is empty, so a wait on it simply tries again instead of
        // reading through a null pointer.
        auto *bar = shown<FocusGoalBar>(QStringLiteral("focus-goal-bar"));
        QLabel *text = bar ? bar->rows()->text(DailyGoalKind::minutes) : nullptr;
        return text ? text->text() : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return focusRow() == QStringLiteral("0:00 of 1:00"); })) << focusRow().toStdString();
    // Second by second, so replies of the stand-in arrive in time; the
    // frames of the steps nobody looks at are not drawn.
    {
        // The inner block ends the hold before the look check below, which needs the window
        // painted again.
        PaintingHeld held(*app);
        for (int s = 0; s < 180; ++s) {
            _env.clock().advance(1000);
            QCoreApplication::processEvents();
        }
    }
    // 180 steps of 1000 ms make three minutes, which the row shows in hours and minutes as 0:03.
    EXPECT_TRUE(waitUntil([&] { return focusRow() == QStringLiteral("0:03 of 1:00"); })) << focusRow().toStdString();
    // A real xcb window is compared under a picture name of its own, apart from the one used on
    // other platforms.
    EXPECT_TRUE(looksDrawn(*app, QGuiApplication::platformName() == QStringLiteral("xcb")
                                     ? QStringLiteral("goal-window-bar-real-en")
                                     : QStringLiteral("goal-window-bar-en")));

    // Settings, then "Daily goal".
    auto *settings = shown<QAbstractButton>(QStringLiteral("focus-settings"));
    ASSERT_NE(settings, nullptr);
    settings->click();
    QWidget *sheet = nullptr;
    // The lambda stores what it finds in the outer variable, so the pointer that ended the wait is
    // the one used below.
    ASSERT_TRUE(waitUntil([&] { return (sheet = shown<QWidget>(QStringLiteral("focusSettingsSheet"))) != nullptr; }));
    QWidget *item = nullptr;
    for (QLabel *label : sheet->findChildren<QLabel *>())
        if (label->text() == SharedTexts::texts().homeWidgetDailyGoal()) item = label->parentWidget();
    ASSERT_NE(item, nullptr);
    // The label is found by its text, but the click goes to its parent, the row. Without a point,
    // QTest would click the centre of the row; this one lands 20 pixels from the left edge at half
    // height.
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(20, item->height() / 2));
    GoalEditor *editor = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (editor = shown<GoalEditor>(QStringLiteral("goalEditor"))) != nullptr; }));

    // 90 minutes on the one timer, cards off, through the controls.
    shown<QAbstractButton>(QStringLiteral("goal-preset-minutes-90"))->click();
    auto *scope = shown<FocusSegments>(QStringLiteral("goal-scope"));
    ASSERT_NE(scope, nullptr);
    // Segments count from 0, so this is the second one, the scope of a single timer. The test made
    // one timer and expects the editor to have chosen it without another click.
    scope->segment(1)->click();
    EXPECT_EQ(editor->chosenTimer(), timer.timerUgid);
    shown<QAbstractButton>(QStringLiteral("goal-switch-cards"))->click();
    shown<QAbstractButton>(QStringLiteral("goal-save"))->click();
    // The editor going away is the sign that the save went through, so the log is read after this
    // and not before.
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("goalEditor")); }));

    const auto puts = goalPutsIn(requestLogPath());
    ASSERT_EQ(puts.size(), 1u);
    // Whole objects are compared, so an extra or missing member fails. A goal that is off is sent
    // as its switch alone, without a target.
    const nlohmann::json want = {
        {"focus", {{"on", true}, {"target", 90}, {"scope", "timer"}, {"timer_ugid", timer.timerUgid.toStdString()}}},
        {"cards", {{"on", false}}}};
    EXPECT_EQ(puts[0], want) << puts[0].dump();
    EXPECT_EQ(app->context().dailyGoalService().goals().focus.target, 90);
    EXPECT_FALSE(app->context().dailyGoalService().goals().cards.on);
}

TEST_F(GoalWindowTest, TheBarMovesWithARunningTimerAndTheEditorSavesAOneTimerGoal) {
    barMovesAndEditorSaves();
}

// The same in a real window on the virtual display, in a child process.
TEST_F(GoalWindowTest, InARealWindowTheBarMovesAndTheEditorSaves) {
    // Asked before the display check, so the child runs the steps itself and does not start a
    // child of its own.
    if (TestChild::role(kRealWindowVariable)) {
        EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        barMovesAndEditorSaves();
        return;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no virtual display";
    TestChild child(kRealWindowVariable, "1", {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(child.started());
    // The output goes into the message because a failed expectation inside the child is printed
    // there.
    ASSERT_TRUE(child.waitForExit(std::chrono::minutes(3))) << child.outputText();
}

// Closing the app with sheets still open lets every sheet go once.
TEST_F(GoalWindowTest, ClosingTheAppWithTheGoalEditorOpenEndsCleanly) {
    openFocusScreen(app.get(), app->context());
    auto *settings = shown<QAbstractButton>(QStringLiteral("focus-settings"));
    ASSERT_NE(settings, nullptr);
    settings->click();
    QWidget *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = shown<QWidget>(QStringLiteral("focusSettingsSheet"))) != nullptr; }));
    QWidget *item = nullptr;
    for (QLabel *label : sheet->findChildren<QLabel *>())
        if (label->text() == SharedTexts::texts().homeWidgetDailyGoal()) item = label->parentWidget();
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(20, item->height() / 2));
    // A QPointer turns null when its object is destroyed, which a plain pointer could not show
    // after the reset below.
    QPointer<GoalEditor> editor;
    ASSERT_TRUE(waitUntil([&] { return (editor = shown<GoalEditor>(QStringLiteral("goalEditor"))) != nullptr; }));
    app.reset();
    EXPECT_TRUE(editor.isNull());
    settleStartedWork();
}

// The editor on its own against the stand-in (no whole app around it).
class GoalEditorServerTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
    }
    void TearDown() override {
        // The editor holds pointers to services of the context, so it goes first, before pending
        // work is settled and the base is torn down.
        editor.reset();
        settleStartedWork();
        AppServerTest::TearDown();
    }
    std::unique_ptr<GoalEditor> editor;
};

TEST_F(GoalEditorServerTest, ARefusedTimerShowsUnderTheFocusGoalAndABusySaveIsNotRepeated) {
    AppContext &context = _env.context();
    editor = std::make_unique<GoalEditor>(&context.dailyGoalService(), &context.focusProvider(),
                                          FocusPalette::of(context), QStringLiteral("en"));
    editor->resize(440, 760);
    editor->show();
    editor->activateWindow();
    // In Qt the keyboard focus belongs to the active window, so setFocus() below needs this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    editor->setScope(DailyGoalScope::timer);
    // No such timer was created, so the server refuses the save and the editor has an error to
    // place.
    editor->chooseTimer(QStringLiteral("timer-gone-0001"));
    editor->setFocus();
    QTest::keyClick(editor.get(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(editor->busy());
    // The first save is still busy here, so this second Ctrl+Return must be dropped. The single
    // PUT counted after the wait proves it.
    QTest::keyClick(editor.get(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !editor->busy(); }));
    EXPECT_EQ(goalPutsIn(requestLogPath()).size(), 1u);
    ASSERT_TRUE(editor->error());
    EXPECT_EQ(editor->error()->message, QStringLiteral("That timer is gone. Pick another one"));
    // The goal named in the error decides which line shows it: minutes leads to
    // goal-error-minutes.
    EXPECT_EQ(editor->error()->goal, DailyGoalKind::minutes);
    auto *line = editor->findChild<QWidget *>(QStringLiteral("goal-error-minutes"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    // The user's values stay for another try.
    EXPECT_EQ(editor->chosenTimer(), QStringLiteral("timer-gone-0001"));
    EXPECT_EQ(editor->scope(), DailyGoalScope::timer);
}

}  // namespace
}  // namespace quillory::test
