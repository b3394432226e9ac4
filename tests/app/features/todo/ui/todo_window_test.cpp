// The todo page in the whole app, in a real window on the virtual display
// (1100 × 780). A task typed offline survives a SIGKILL and reaches the
// stand-in once; then, online, a tick with its undo, a series delete with
// its scope question and a list made and deleted go through the page's own
// controls. Each app runs in a child process (this test binary again).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <fstream>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/home/ui/home.screen.h"
#include "features/planner/planner.provider.h"
#include "features/reminders/reengagement_notification.service.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_screen.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/todo_texts.h"
#include "providers/connection.provider.h"
#include "quillory_app.h"
#include "seed.h"
#include "services/preferences.h"
#include "store.h"
#include "support/manual_clock.h"
#include "support/test_child.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/async.h"
#include "widgets/common/reorderable_list.h"
#include "widgets/common/slidable_row.h"

namespace quillory::test {
namespace {

// These names tell a child process which part to play: the parent hands one to TestChild, and the
// test body looks for it through TestChild::role.
constexpr const char *kTodoWindowOffline = "QUILLORY_TODO_WINDOW_OFFLINE";
constexpr const char *kTodoWindowOnline = "QUILLORY_TODO_WINDOW_ONLINE";
// The offline child's server address. Its connection check has to fail there while the session
// stays signed in.
const QString kTodoWindowNowhere = QStringLiteral("http://127.0.0.1:9");
// Shared by the four seeded rows, which makes them occurrences of one series.
const QString kSeries = QStringLiteral("series-water-0001");

// Serves both sides of the test. The parent uses the server and its request log; a child fills in
// the app and its preferences through startApp and then works the page with the helpers below.
class TodoWindowTest : public AppServerTest {
protected:
    // The parent reads this log at the end to see what was sent along the way, which the final
    // store no longer shows.
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void TearDown() override {
        if (app) {
            // Closes the open sheets from the top down. The host is looked up again on each turn,
            // and started work settles in between, so no stale entry is used; without a host or a
            // modal the loop ends.
            while (OverlayEntry *top =
                       OverlayHost::of(&app->navigator()) ? OverlayHost::of(&app->navigator())->topModal() : nullptr) {
                top->close();
                settleStartedWork();
            }
            settleStartedWork();
            // The app runs on the clock of _env, so it goes before the base class tears down. In
            // the parent there is no app and this part is skipped.
            app.reset();
        }
        AppServerTest::TearDown();
    }

    // Counts in calendar days of the local date, so -1 is yesterday even when a clock change makes
    // a day shorter or longer.
    static QString day(qint64 ms, int offset) {
        return QDateTime::fromMSecsSinceEpoch(ms).date().addDays(offset).toString(Qt::ISODate);
    }

    // The child's side: the whole app on the planner tab.
    void startApp(const QByteArray &role, bool online) {
        const auto session = ChildSession::decode(role);
        ASSERT_TRUE(session);
        // The session is put to use before the app is built, and the returned file is kept in a
        // member because it has to last for the child's whole run.
        childPreferences = session->use();
        // Marked as already shown, so that the dialog does not come up over the page and take the
        // clicks.
        childPreferences->store().setBool(reengagement_prefs::kDialogShown, true);
        // The app gets the test's manual clock: its timed work moves on when a test advances that
        // clock, not by waiting.
        app = std::make_unique<QuilloryApp>(QStringLiteral("en"), QStringLiteral("default"), _env.clock());
        app->resize(1100, 780);
        app->show();
        app->activateWindow();
        // Typed keys and the focus go to the active window only.
        EXPECT_TRUE(QTest::qWaitForWindowActive(app.get()));
        // The planner tab opens on its lists, the todo page.
        app->context().plannerProvider().requestLists();
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Planner));
        ConnectionProvider &connection = app->context().connectionProvider();
        // The check is awaited so that the state read next is its answer and not a starting value.
        await(connection.checkNow());
        EXPECT_EQ(connection.isOnline(), online);
        ASSERT_TRUE(waitUntil([&] { return page() && todos().isLoaded(); }, std::chrono::seconds(30)));
        settleStartedWork();
    }
    TodoProvider &todos() { return app->context().todoProvider(); }
    TodoScreen *page() {
        for (auto *w : app->findChildren<TodoScreen *>())
            if (w->isVisible()) return w;
        return nullptr;
    }
    template <typename W>
    W *shown(const QString &name) {
        // The first visible widget of that name decides: if it is not a W the result is null, and
        // the search does not go on.
        for (QWidget *w : app->findChildren<QWidget *>(name))
            if (w->isVisible()) return dynamic_cast<W *>(w);
        return nullptr;
    }
    void click(QWidget *w) {
        // An ASSERT ends this helper alone; the calling test goes on after a failed click and has
        // to cope with that.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settleStartedWork();
    }
    // Types a task into the page's add field and presses Enter.
    void typeTask(const QString &title) {
        TodoAddField *add = page()->addField();
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->field()->editor()->property("placeholderText").toString(), todoTexts().todoAddHint());
        QWidget *editor = add->field()->editor();
        // A real click near the left edge gives the field the focus, as a user would, before the
        // keys are sent.
        QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(20, editor->height() / 2));
        QTest::keyClicks(editor, title);
        QTest::keyClick(editor, Qt::Key_Return);
        settleStartedWork();
    }
    // The ids of the active rows in their order on screen.
    QStringList rowsShown() {
        QStringList out;
        ReorderableList *rows = page() ? page()->activeList() : nullptr;
        if (!rows) return out;
        QList<TodoTile *> tiles = rows->findChildren<TodoTile *>();
        // findChildren follows the object tree, not the screen, so the tiles are sorted by their
        // top edge measured in the list.
        std::sort(tiles.begin(), tiles.end(), [&](TodoTile *a, TodoTile *b) {
            return a->mapTo(rows, QPoint()).y() < b->mapTo(rows, QPoint()).y();
        });
        for (TodoTile *t : tiles)
            if (t->isVisibleTo(rows)) out << t->item().todoUgid;
        return out;
    }
    // The first match wins, so this suits titles used once. The seeded series has one title for
    // four rows and is addressed by id instead.
    std::optional<QString> idOf(const QString &title) {
        for (const TodoItem &t : todos().items())
            if (t.title == title) return t.todoUgid;
        return std::nullopt;
    }
    // A drag of the row from its end edge toward its start, past the
    // threshold, the pointer held at fixed places of the (unmoving) tile.
    void swipeToDelete(TodoTile *tile) {
        QWidget *content = tile->row()->content();
        const int y = tile->height() / 2;
        // The content slides along under the pointer while the tile stays put. Mapping from the
        // tile anew for each event keeps the pointer where it is meant to be; a fixed point in the
        // content would travel with it.
        const auto at = [&](int x) { return content->mapFrom(tile, QPoint(x, y)); };
        const int from = tile->width() - 40;
        QTest::mousePress(content, Qt::LeftButton, {}, at(from));
        // On a tile 400 wide the press is at 360 and the moves go 360, 320 and so on down to 40,
        // then to 10, where the button is released.
        for (int x = from; x > 10; x -= 40) QTest::mouseMove(content, at(x));
        QTest::mouseMove(content, at(10));
        QTest::mouseRelease(content, Qt::LeftButton, {}, at(10));
    }
    // Sends what is waiting and lets the reply merge.
    void syncOut() {
        // Moves the manual clock past the delay that holds back changes, so the waiting ones go
        // out. The wait below then covers both a running sync and a timer set again meanwhile.
        _env.clock().advance(TodoProvider::kChangeDelayMs);
        settleStartedWork();
        ASSERT_TRUE(
            waitUntil([&] { return !todos().isSyncing() && !todos().changeTimerArmed(); }, std::chrono::seconds(30)));
        await(todos().syncNow(true));
        settleStartedWork();
    }
    static void say(const QString &line) {
        // After a failed check the expected word is not printed, so the parent cannot take a
        // failed child for a good one. The flush matters because a piped stdout is buffered, and a
        // killed process would lose the line.
        std::printf("%s\n", HasFailure() ? "the child failed" : qPrintable(line));
        std::fflush(stdout);
    }
    static void waitToBeKilled() {
        // After a failure there is no point in waiting for the kill; the child returns and ends on
        // its own.
        if (HasFailure()) return;
        const QDeadlineTimer orphaned(std::chrono::minutes(5));
        while (!orphaned.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
        // Reached if the parent is gone and nobody kills the child. Leaves at once, without
        // destructors, so no orderly shutdown takes the place of the kill.
        std::_Exit(1);
    }

    void offlineAdd();
    void onlineSteps();

    // The child's preference file, for the rest of its run.
    std::unique_ptr<PreferenceFile> childPreferences;
    // Declared after the preferences and therefore destroyed before them.
    std::unique_ptr<QuilloryApp> app;
};

void TodoWindowTest::offlineAdd() {
    // An unknown id gives an empty result, which the later checks for deleted rows depend on.
    ASSERT_FALSE(todos().byId(QStringLiteral("none")));
    typeTask(QStringLiteral("Buy milk"));
    const auto milk = idOf(QStringLiteral("Buy milk"));
    ASSERT_TRUE(milk);
    ASSERT_FALSE(rowsShown().isEmpty());
    EXPECT_EQ(rowsShown().first(), *milk) << "the new task heads the list";
    QWidget *editor = page()->addField()->field()->editor();
    EXPECT_EQ(QApplication::focusWidget(), editor) << "the field keeps the focus for the next task";
    EXPECT_TRUE(editor->property("text").toString().isEmpty());
}

// Works on the state the killed child left behind plus the seeded series. The parts build on one
// another, so their order counts: the tick leaves an undo offer for the sheet check, and the list
// part needs the series changes sent.
void TodoWindowTest::onlineSteps() {
    const TodoTexts &l = todoTexts();
    // The task has to come back from what the killed child had stored, and the lists have to be
    // synced, before anything is clicked.
    ASSERT_TRUE(waitUntil([&] { return todos().listsSynced() && idOf(QStringLiteral("Buy milk")); }));
    const QString milk = *idOf(QStringLiteral("Buy milk"));
    settleStartedWork();

    // Tick: done once its exit has run, with the undo bar for 4 s.
    TodoTile *tile = page()->tileOf(milk);
    ASSERT_NE(tile, nullptr);
    QElapsedTimer exit;
    // Started before the click, so the measured time cannot come out shorter than the exit itself.
    exit.start();
    // Asked at once: settling after the click can outlast the exit on a
    // loaded machine.
    auto *box = tile->findChild<TodoCheckbox *>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    // The click just starts the row's exit; the item is marked done by the callback at its end.
    EXPECT_FALSE(todos().byId(milk)->isCompleted) << "not before the row has left";
    ASSERT_TRUE(waitUntil([&] { return todos().byId(milk)->isCompleted; }));
    // Measured in real time, because the exit animation does not follow the manual clock. The undo
    // offer does follow it, which is why that clock is advanced below.
    EXPECT_GE(exit.elapsed(), 240);
    EXPECT_EQ(page()->undoMessage(), l.todoMovedToArchive());
    // 100 ms short of the offer's 4 seconds.
    _env.clock().advance(3900);
    settleStartedWork();
    ASSERT_EQ(page()->undoMessage(), l.todoMovedToArchive()) << "still offered before 4 s";
    click(shown<QWidget>(QStringLiteral("todoUndoAction")));
    EXPECT_FALSE(todos().byId(milk)->isCompleted) << "Undo brings it back";
    EXPECT_TRUE(rowsShown().contains(milk));
    EXPECT_TRUE(page()->undoMessage().isEmpty());
    // Ticked a second time to get a fresh bar, as Undo has taken the first one away.
    click(page()->tileOf(milk)->findChild<TodoCheckbox *>());
    ASSERT_TRUE(waitUntil([&] { return todos().byId(milk)->isCompleted; }));
    // The bar lies under a sheet opened over the page, dimmed with it.
    QWidget *bar = shown<QWidget>(QStringLiteral("todoUndoBar"));
    ASSERT_NE(bar, nullptr);
    // A place 5 pixels in from the bar's right edge, at half its height, in the app's coordinates,
    // so that both grabs read the same pixel.
    const QPoint spot = bar->mapTo(app.get(), QPoint(bar->width() - 5, bar->height() / 2));
    settleStartedWork(std::chrono::milliseconds(200));
    const int open = qGray(app->grab().toImage().pixel(spot));
    click(shown<QWidget>(QStringLiteral("todoNewListTab")));
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("todoListEditor")) != nullptr; }));
    settleStartedWork(std::chrono::milliseconds(400));
    const QPixmap under = app->grab();
    // The picture is kept only when a directory is named in the environment; the test does not
    // depend on it.
    if (const QString dir = qEnvironmentVariable("QUILLORY_SCREENSHOT_DIR"); !dir.isEmpty())
        under.save(dir + QStringLiteral("/todo-window-undo-under-sheet-en.png"));
    // At least 30 percent darker than before: a grey of 200 has to fall below 140. A bar lying
    // above the sheet's barrier would keep its value.
    EXPECT_LT(qGray(under.toImage().pixel(spot)), open * 0.7) << "dimmed by the barrier";
    OverlayHost::of(&app->navigator())->topModal()->close();
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("todoListEditor")); }));
    EXPECT_EQ(page()->undoMessage(), l.todoMovedToArchive()) << "the offer still stands";
    // The clock stood still while the sheet was open, so these 4 seconds use up the whole offer.
    _env.clock().advance(4000);
    settleStartedWork();
    EXPECT_TRUE(page()->undoMessage().isEmpty()) << "gone after 4 s";
    EXPECT_TRUE(todos().byId(milk)->isCompleted);

    // A repeating row swiped away with "This and the following".
    const qint64 now = _env.clock().nowMs();
    const QString due = QStringLiteral("todo-water-0001");
    ASSERT_TRUE(rowsShown().contains(due));
    EXPECT_FALSE(rowsShown().contains(QStringLiteral("todo-water-0002"))) << "one open row per series";
    // For a repeating row the swipe does not delete yet; it brings up the question of scope, which
    // is waited for next.
    swipeToDelete(page()->tileOf(due));
    QWidget *following = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (following = shown<QWidget>(QStringLiteral("todo-series-following"))); }));
    EXPECT_NE(shown<QWidget>(QStringLiteral("todoSeriesScope")), nullptr);
    click(following);
    ASSERT_TRUE(waitUntil([&] { return !todos().byId(due); }));
    for (const char *id : {"todo-water-0002", "todo-water-0003"})
        EXPECT_FALSE(todos().byId(QString::fromLatin1(id))) << id << ": the later occurrences go too";
    ASSERT_TRUE(todos().byId(QStringLiteral("todo-water-0000"))) << "last week's stays";
    // The first deleted occurrence is due today, so the series now ends the day before. The
    // finished occurrence of last week carries that end date.
    EXPECT_EQ(todos().byId(QStringLiteral("todo-water-0000"))->seriesUntil, day(now, -1)) << "the series ends";
    EXPECT_FALSE(rowsShown().contains(due));
    // Three rows: today's and the two later ones. Last week's is changed but not deleted, so it is
    // not counted.
    EXPECT_EQ(page()->undoMessage(), l.todoDeletedAll(3));
    click(shown<QWidget>(QStringLiteral("todoUndoAction")));
    for (const char *id : {"todo-water-0001", "todo-water-0002", "todo-water-0003"})
        EXPECT_TRUE(todos().byId(QString::fromLatin1(id))) << id;
    EXPECT_TRUE(rowsShown().contains(due));
    // The end date has to go as well; with the rows alone restored, the series would still end
    // yesterday.
    EXPECT_FALSE(todos().byId(QStringLiteral("todo-water-0000"))->seriesUntil) << "one undo restores the series";
    // Sent now, so the server's copy has the series whole again when the parent counts its rows.
    syncOut();

    // "New list": the sheet makes a list that becomes the selected tab.
    click(shown<QWidget>(QStringLiteral("todoNewListTab")));
    QWidget *name = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (name = shown<QWidget>(QStringLiteral("todoListNameField"))); }));
    auto *nameEdit = name->findChild<QLineEdit *>();
    ASSERT_NE(nameEdit, nullptr);
    QTest::keyClicks(nameEdit, QStringLiteral("Groceries"));
    click(shown<QWidget>(QStringLiteral("todoListSave")));
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("todoListEditor")); }));
    ASSERT_EQ(todos().userLists().size(), 1);
    const QString list = *todos().userLists().first().listUgid;
    // The new list is already the selected one, which is why the task typed below lands in it
    // without a click on its tab.
    EXPECT_EQ(page()->list(), list);
    auto *tab = shown<QAbstractButton>(QStringLiteral("todoListTab:") + list);
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->isChecked());
    typeTask(QStringLiteral("Call the shop"));
    const auto shop = idOf(QStringLiteral("Call the shop"));
    ASSERT_TRUE(shop);
    EXPECT_EQ(todos().byId(*shop)->listUgid, list);
    // Sends the list while it still exists. Without this sync the delete could overtake it, and
    // the parent's search of the log would find no living list.
    syncOut();
    say(QStringLiteral("list %1 task %2").arg(list, *shop));

    // Deleting it, from its own tab's sheet: its task moves to "Tasks".
    click(shown<QWidget>(QStringLiteral("todoListTab:") + list));
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("todoListDelete")) != nullptr; }));
    click(shown<QWidget>(QStringLiteral("todoListDelete")));
    ASSERT_TRUE(waitUntil([&] { return shown<QWidget>(QStringLiteral("todoConfirmDelete")) != nullptr; }));
    click(shown<QWidget>(QStringLiteral("todoConfirmDelete")));
    ASSERT_TRUE(waitUntil([&] { return !shown<QWidget>(QStringLiteral("todoListEditor")); }));
    EXPECT_TRUE(todos().userLists().isEmpty());
    EXPECT_EQ(shown<QWidget>(QStringLiteral("todoListTab:") + list), nullptr);
    // No value stands for the built-in Tasks list, which has no id of its own here.
    EXPECT_EQ(page()->list(), std::nullopt) << "back on Tasks";
    EXPECT_TRUE(rowsShown().contains(*shop)) << "its task shows under Tasks";
    syncOut();
    // A delete stays pending until it has been sent, so an empty list after the sync means that
    // nothing is left to send.
    EXPECT_TRUE(todos().pendingListDeletes().isEmpty());
}

// One body for three processes. With a role set it acts as that child and returns; with none it is
// the parent, which seeds the server, runs the children one after the other and then checks the
// store and the log.
TEST_F(TodoWindowTest, ATaskTypedOfflineSurvivesAKillAndThePageWorksOnline) {
    if (const auto role = TestChild::role(kTodoWindowOffline)) {
        startApp(*role, false);
        offlineAdd();
        say(QStringLiteral("added"));
        waitToBeKilled();
        // Reached when a check has failed; without the return the child would go on as a parent
        // and start children itself.
        return;
    }
    if (const auto role = TestChild::role(kTodoWindowOnline)) {
        startApp(*role, true);
        onlineSteps();
        say(QStringLiteral("done"));
        return;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no virtual display";

    const auto who = signInWithGoogle("ada@example.org");
    // A weekly series: last week's occurrence done, today's and two later
    // ones open (the page shows the one due).
    const qint64 start = _env.clock().nowMs();
    nlohmann::json rows = nlohmann::json::array();
    // The due dates are 7 * (i - 1) days from today: -7, 0, 7 and 14. Row 0 is done, so row 1, due
    // today, is the open one the page shows.
    for (int i = 0; i < 4; ++i)
        rows.push_back({{"todo_ugid", "todo-water-000" + std::to_string(i)},
                        {"title", "Water the plants"},
                        {"due_date", day(start, 7 * (i - 1)).toStdString()},
                        {"is_completed", i == 0},
                        {"completed_at_ms", i == 0 ? nlohmann::json(start - 7 * 86'400'000LL) : nlohmann::json()},
                        {"series_ugid", kSeries.toStdString()},
                        {"series_rule", "weekly"},
                        {"sort_order", 1024 * (i + 1)},
                        {"client_updated_at_ms", 1}});
    qserver::applySeed(server->services(), {{"accounts", {{{"email", "ada@example.org"}, {"todos", rows}}}}});
    const QString path = _env.tempRoot() + QStringLiteral("/todo-window/preferences.json");
    const ChildSession online = ChildSession::signedIn(path, who.token, who.deviceId);
    // Same preference file, token and device id; just the server address differs. So the second
    // child picks up where the killed one stopped, as the same device.
    ChildSession offline = online;
    offline.baseUrl = kTodoWindowNowhere;

    TestChild away(kTodoWindowOffline, offline.encoded(), {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(away.started());
    // Killed only after this word, which the child prints once the task has been added and its
    // checks have passed.
    ASSERT_TRUE(away.waitForOutput("added\n")) << away.outputText();
    away.kill();

    TestChild back(kTodoWindowOnline, online.encoded(), {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(back.started());
    ASSERT_TRUE(back.waitForExit(std::chrono::minutes(3))) << back.outputText();
    // The child's exit alone proves little, since after a failed check it prints another line and
    // ends as well.
    ASSERT_NE(back.output().indexOf("done\n"), -1) << back.outputText();

    auto &store = *server->services().store;
    // Counts the living rows with that title; rows marked deleted stay in the table and are passed
    // over.
    const auto todosNamed = [&](const std::string &title) {
        int n = 0;
        for (const auto &r : store.query("SELECT body, deleted FROM todos"))
            if (nlohmann::json::parse(qserver::asText(r[0]))["title"] == title && qserver::asInt(r[1]) == 0) ++n;
        return n;
    };
    // Two would mean that the task was sent again as a new one after the kill; none, that it was
    // lost with the process.
    EXPECT_EQ(todosNamed("Buy milk"), 1) << "held once";
    EXPECT_EQ(todosNamed("Water the plants"), 4) << "the undone series delete is whole again";
    EXPECT_EQ(todosNamed("Call the shop"), 1);
    const auto lists = store.query("SELECT body, deleted FROM todo_lists");
    // A deleted list keeps its row with the mark set, so one row is expected here, not none.
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(qserver::asText(lists[0][0]))["name"], "Groceries");
    EXPECT_EQ(qserver::asInt(lists[0][1]), 1) << "deleted at the end";
    // The list reached the stand-in while it lived.
    bool sentAlive = false;
    std::ifstream log(requestLogPath());
    for (std::string line; std::getline(log, line);) {
        const auto j = nlohmann::json::parse(line);
        // The log holds one JSON object per line. Other requests, and syncs without lists, are
        // skipped before the entries are read.
        if (j["method"] != "POST" || j["path"] != "/v1/todo/sync" || !j["body"].contains("lists")) continue;
        for (const auto &entry : j["body"]["lists"])
            if (entry.value("name", "") == "Groceries") sentAlive = true;
    }
    EXPECT_TRUE(sentAlive);
}

}  // namespace
}  // namespace quillory::test
