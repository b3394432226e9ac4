// Every page and sheet of the daily loop leaves with Escape, and a sheet with
// one main button takes Enter on it: the focus page and its face, the goal
// island page, the test report and the new-list sheet. Each key goes where
// the keyboard is, as a user's would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_screen.h"
#include "features/goal/ui/focus_goal_bar.h"
#include "features/study/ui/report_dialog.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_list_sheet.h"
#include "features/todo/ui/todo_palette.h"
#include "seed.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// Holds a shown navigator with one base page, so a page opened by a test is the second route and a
// sheet is the top modal. Tests open something, send a key through press and wait for it to go.
class PageKeysTest : public AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        // The account has to exist on the server before a session can be opened for it.
        qserver::applySeed(server->services(), {{"accounts", {{{"email", "ada@example.org"}}}}});
        useSessionOf("ada@example.org");
        // The override is global and outlasts the fixture, so TearDown has to take it back.
        MotionPrefs::setOverride(true);
        nav = std::make_unique<Navigator>();
        nav->resize(1100, 780);
        new OverlayHost(nav.get());
        page = new QWidget;
        // A plain QWidget refuses keyboard focus by default; this lets the base page hold it.
        page->setFocusPolicy(Qt::StrongFocus);
        nav->push(page);
        nav->show();
        // QApplication::focusWidget answers null unless a window of the application is active, and
        // press depends on it.
        nav->activateWindow();
        settleStartedWork();
    }
    void TearDown() override {
        // Sheets left open by a failed test are closed one at a time from the top, while the
        // navigator still exists. The navigator then goes before the base class tears down what
        // its pages were using.
        while (OverlayEntry *top = OverlayHost::of(nav.get())->topModal()) {
            top->close();
            settleStartedWork();
        }
        nav.reset();
        settleStartedWork();
        MotionPrefs::setOverride(std::nullopt);
        AppServerTest::TearDown();
    }
    OverlayEntry *topModal() { return OverlayHost::of(nav.get())->topModal(); }
    // The key to the widget with the keyboard, once something on top has it.
    void press(Qt::Key key) {
        settleStartedWork(std::chrono::milliseconds(200));
        QWidget *to = QApplication::focusWidget();
        // A fatal failure leaves only this helper, not the test that called it, so the caller goes
        // on to its own wait and reports there as well.
        ASSERT_NE(to, nullptr) << "nothing has the keyboard";
        QTest::keyClick(to, key);
        settleStartedWork(std::chrono::milliseconds(200));
    }
    std::unique_ptr<Navigator> nav;
    // Replaced for each test in SetUp and handed to the openers as the widget to open from.
    QWidget *page = nullptr;
};

TEST_F(PageKeysTest, EscapeLeavesEachPage) {
    AppContext &app = _env.context();
    FocusProvider &focus = app.focusProvider();
    await(focus.initialize());
    // The focus face is opened for a particular timer, so one has to be created first.
    const auto timer = await(focus.createTimer(QStringLiteral("Reading")));
    ASSERT_TRUE(timer);
    const struct {
        const char *page;
        std::function<void()> open;
    } pages[] = {
        {"focus page", [&] { openFocusScreen(page, app); }},
        {"focus face", [&] { FocusFaceScreen::route(page, app, timer->timerUgid); }},
        {"goal island page", [&] { openGoalIsland(page, app); }},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.page);
        p.open();
        // Two routes are the base page and the opened one. Waiting for both keeps Escape from
        // being sent before the page is there, and going back to one restores the start the next
        // row relies on.
        ASSERT_TRUE(waitUntil([&] { return nav->routes().size() == 2; }));
        press(Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return nav->routes().size() == 1; })) << "Escape left the page";
    }
}

// The same sheets are opened again for different keys, so each row must close what it opened. The
// new-list sheet is dismissed by Escape first, then filled in and confirmed with Enter.
TEST_F(PageKeysTest, EnterAndEscapeOnTheSheets) {
    AppContext &app = _env.context();
    TodoProvider &todos = app.todoProvider();
    await(todos.ensureLoaded());
    await(todos.syncNow(true));
    const nlohmann::ordered_json report =
        nlohmann::ordered_json::parse(R"([{"countCarryTempOne": 4, "countPositionOne": 1}])");
    const TodoPalette palette = TodoPalette::of(app.themeProvider(), app.localeProvider());
    // Counts calls of the report's close callback, which the openers capture by reference. It is
    // reset per row so that the two report rows do not add up.
    int closed = 0;
    const struct {
        const char *sheet;
        Qt::Key key;
        std::function<void()> open;
        // Optional: an empty function tests false, and calling one would throw, hence the check
        // before use.
        std::function<void()> type;
    } cases[] = {
        {"test report",
         Qt::Key_Return,
         [&] { ReportDialog::showReport(app, page, report, nullptr, [&] { ++closed; }); },
         {}},
        {"test report",
         Qt::Key_Escape,
         [&] { ReportDialog::showReport(app, page, report, nullptr, [&] { ++closed; }); },
         {}},
        {"new-list sheet", Qt::Key_Escape, [&] { detach(showTodoListSheet(page, todos, palette), page, "sheet"); }, {}},
        {"new-list sheet", Qt::Key_Return, [&] { detach(showTodoListSheet(page, todos, palette), page, "sheet"); },
         [&] { QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Physics")); }},
    };
    for (const auto &c : cases) {
        // The key is part of the trace because the sheet name alone fits two rows.
        SCOPED_TRACE(std::string(c.sheet) + (c.key == Qt::Key_Escape ? " Escape" : " Enter"));
        closed = 0;
        c.open();
        ASSERT_TRUE(waitUntil([&] { return topModal() != nullptr; }));
        // Typing goes to whichever widget has the focus, so the sheet needs time to take the
        // keyboard after it appears.
        settleStartedWork(std::chrono::milliseconds(300));
        if (c.type) c.type();
        press(c.key);
        EXPECT_TRUE(waitUntil([&] { return topModal() == nullptr; })) << "the key closed the sheet";
        // Exactly one call is expected, so a key that closes the report and reports it twice fails
        // too. The new-list sheet has no such callback.
        if (QLatin1String(c.sheet) == QLatin1String("test report")) EXPECT_EQ(closed, 1);
    }
    // A closed sheet alone does not prove that Enter confirmed it, as Escape closes it too. The
    // provider must now hold a list with the typed name.
    bool made = false;
    for (const TodoList &list : todos.lists()) made = made || list.name == QLatin1String("Physics");
    EXPECT_TRUE(made) << "Enter made the list";
}

}  // namespace
}  // namespace quillory::test
