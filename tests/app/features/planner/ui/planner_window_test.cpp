// The planner in the whole app, in a real window on the virtual display,
// signed in and offline: the rail opens it, D, W, M and L switch the view
// and store it, the stored view survives a SIGKILL, and in Arabic the right
// arrow goes back; an undated task dragged with the mouse from the side panel
// onto today's box is due today, also after a SIGKILL. Each app runs in a
// child process (this test binary again).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/features/todo/todo_test_support.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "core/feature_store.h"
#include "features/common/day_keys.h"
#include "features/home/ui/home.screen.h"
#include "features/home/ui/tablet_navigation_rail.h"
#include "features/planner/planner.provider.h"
#include "features/planner/ui/planner_screen.h"
#include "features/planner/ui/planner_views.h"
#include "features/reminders/reengagement_notification.service.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo.repository.h"
#include "providers/locale.provider.h"
#include "quillory_app.h"
#include "services/preferences.h"
#include "support/manual_clock.h"
#include "support/test_child.h"
#include "ui/navigator.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// Each test body below serves both the parent process and its children. The parent signs in, then
// starts this binary again through TestChild under one of these names, with the encoded session as
// the value. In the child, TestChild::role finds that value and the body runs just that role's
// part. Both children of a test get the same session, so what the second one sees of the first
// one's work comes through the stored preferences.
constexpr const char *kPlannerWindowFirst = "QUILLORY_PLANNER_WINDOW_FIRST";
constexpr const char *kPlannerWindowAgain = "QUILLORY_PLANNER_WINDOW_AGAIN";
constexpr const char *kPlannerDragFirst = "QUILLORY_PLANNER_DRAG_FIRST";
constexpr const char *kPlannerDragAgain = "QUILLORY_PLANNER_DRAG_AGAIN";
// Used as the task's id in the provider and in the stored cache, and also as the object name by
// which its tile is found.
const QString kUndated = QStringLiteral("todo-undated-0001");

class PlannerWindowTest : public AppServerTest {
protected:
    // Started work is settled while the app still exists, and the app goes before the base fixture
    // it was built on. In the parent process app is null and the reset does nothing.
    void TearDown() override {
        settleStartedWork();
        app.reset();
        AppServerTest::TearDown();
    }
    // The child's side: the whole app on its home screen, the planner reached
    // through the rail.
    void startApp(const QByteArray &role, QSize size = {1100, 780}, const std::function<void()> &before = {}) {
        const auto session = ChildSession::decode(role);
        ASSERT_TRUE(session);
        // The session's preferences have to be in place, with the flag below and the caller's seed
        // written, before QuilloryApp is constructed, so that the app starts from them.
        childPreferences = session->use();
        childPreferences->store().setBool(reengagement_prefs::kDialogShown, true);
        if (before) before();
        app = std::make_unique<QuilloryApp>(QStringLiteral("en"), QStringLiteral("default"), _env.clock());
        app->resize(size);
        app->show();
        app->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
        app->navigator().pushReplacementNamed(QStringLiteral("/home"));
        ASSERT_TRUE(waitUntil([&] { return rail() != nullptr; }, std::chrono::seconds(30)));
        QAbstractButton *item = rail()->item(TabletNavigationRail::itemForTab(HomeScreen::Planner));
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
        // A calendar view counts as ready once it has a frame. The lists view is accepted without
        // one, because the second run starts in it. page() is tested first since it is null until
        // the planner is visible.
        ASSERT_TRUE(waitUntil([&] { return page() && (page()->frame() || page()->view() == PlannerView::lists); },
                              std::chrono::seconds(30)));
        settleStartedWork();
    }
    // Searches afresh on each call and skips hidden rails, so callers can poll it until the rail
    // appears and need not hold a pointer while the interface changes.
    TabletNavigationRail *rail() {
        for (QWidget *w : app->findChildren<QWidget *>())
            if (auto *r = dynamic_cast<TabletNavigationRail *>(w); r && r->isVisible()) return r;
        return nullptr;
    }
    PlannerScreen *page() {
        for (QWidget *w : app->findChildren<QWidget *>(QStringLiteral("plannerScreen")))
            if (auto *p = dynamic_cast<PlannerScreen *>(w); p && p->isVisible()) return p;
        return nullptr;
    }
    // The key goes to the app window and not to a chosen child widget. Work it starts is settled
    // before returning, so callers can look at the view straight away.
    void press(Qt::Key key) {
        QTest::keyClick(app.get(), key);
        settleStartedWork();
    }
    // The settings are one JSON object with an entry per language. Missing or unreadable text
    // gives an empty object, whose values read as empty strings, so a caller that polls simply
    // does not match yet.
    QJsonObject storedEntry(const QString &language) {
        const QString text = childPreferences->store().getString(QStringLiteral("planner_settings"));
        return QJsonDocument::fromJson(text.toUtf8()).object().value(language).toObject();
    }
    // Polls because the write may come later than the switch on screen. Both fields must match in
    // the same read.
    bool stored(const char *view, const char *calendarView) {
        return waitUntil([&] {
            const QJsonObject entry = storedEntry(QStringLiteral("en"));
            return entry.value("view").toString() == QLatin1String(view) &&
                   entry.value("calendarView").toString() == QLatin1String(calendarView);
        });
    }

    // The order of the keys matters. D, W and M each store the same name in both fields, while L
    // changes only "view". As M is the last calendar key, the entry ends as "lists" with "month",
    // which secondRun expects.
    void firstRun() {
        struct Step {
            Qt::Key key;
            PlannerView view;
            const char *name;
        } steps[] = {{Qt::Key_D, PlannerView::day, "day"},
                     {Qt::Key_W, PlannerView::week, "week"},
                     {Qt::Key_M, PlannerView::month, "month"}};
        for (const Step &s : steps) {
            press(s.key);
            EXPECT_EQ(page()->view(), s.view) << s.name;
            EXPECT_TRUE(stored(s.name, s.name)) << s.name;
        }
        // The lists keep the calendar view stored beside them.
        press(Qt::Key_L);
        ASSERT_TRUE(waitUntil([&] { return page()->view() == PlannerView::lists; }));
        EXPECT_NE(page()->findChild<QWidget *>(QStringLiteral("todoScreen")), nullptr);
        EXPECT_TRUE(stored("lists", "month"));
    }
    void secondRun() {
        EXPECT_EQ(page()->view(), PlannerView::lists) << "the view stored before the kill";
        EXPECT_EQ(storedEntry(QStringLiteral("en")).value("calendarView").toString(), "month");
        // Settings are kept by language and the first run stored only under "en", so Arabic does
        // not take over the lists view and comes up in the week view.
        app->context().localeProvider().setLocale(QStringLiteral("ar"));
        ASSERT_TRUE(waitUntil([&] { return page() && page()->view() == PlannerView::week && page()->frame(); }));
        settleStartedWork();
        // Read before the key press, as the expected anchor is counted from it. Right means back
        // in a right-to-left layout, and one step in the week view is seven days: from the 15th
        // the anchor becomes the 8th.
        const QString today = page()->today();
        press(Qt::Key_Right);
        // The anchor is optional, so its presence is awaited before its value is compared.
        ASSERT_TRUE(waitUntil([&] { return page()->anchor().has_value(); }));
        EXPECT_EQ(page()->anchor(), days::addDays(today, -7));
    }

    // The due day of the undated task as the stored todo cache holds it.
    std::optional<QString> storedDue(const QString &id) {
        const QString text = Preferences(FeatureStore::pathFor(childPreferences->store(), QStringLiteral("todo")))
                                 .getString(QLatin1String(TodoRepository::kCacheKey));
        const QJsonArray items = QJsonDocument::fromJson(text.toUtf8()).object().value("items").toArray();
        for (const QJsonValue &item : items)
            if (item.toObject().value("todo_ugid").toString() == id) {
                const QJsonValue due = item.toObject().value("due_date");
                return due.isString() ? std::optional<QString>(due.toString()) : std::nullopt;
            }
        return QStringLiteral("(missing)");
    }
    void seedUndated() {
        TodoSnapshot snapshot;
        TodoItem t = todo(kUndated, QStringLiteral("Outline the essay"));
        t.dueDate = std::nullopt;
        snapshot.items << t;
        childPreferences->store().setString(QLatin1String(TodoRepository::kCacheKey), TodoRepository::encode(snapshot));
    }
    template <typename W = QWidget>
    W *shown(QWidget *in, const QString &name) {
        // Several widgets may carry the same name, for example a hidden one beside the visible
        // one. The first visible match decides: if it is not a W the result is null and the search
        // does not go on. The parent itself is not searched, and it must not be null.
        for (QWidget *w : in->findChildren<QWidget *>(name))
            if (w->isVisible()) return dynamic_cast<W *>(w);
        return nullptr;
    }
    // The week board on the desktop layout with the side panel beside it.
    void openWeekWithPanel() {
        // The panel and the task load on their own time, so each is awaited before any tile is
        // looked up. W is pressed only when the week view is not already showing.
        ASSERT_TRUE(waitUntil([&] { return page()->ctx() && page()->sidePanelShown(); }, std::chrono::seconds(30)));
        if (page()->view() != PlannerView::week) press(Qt::Key_W);
        ASSERT_EQ(page()->view(), PlannerView::week);
        EXPECT_EQ(page()->layout(), PlannerLayout::desktop);
        ASSERT_TRUE(waitUntil([&] { return app->context().todoProvider().byId(kUndated).has_value(); }));
        settleStartedWork();
    }
    // Presses on the tile, then moves the mouse in steps to the middle of
    // the target and lets go. The steps are timers of their own: the drag
    // runs its own loop from the first move past the slop, inside that
    // move's timer, which Qt does not fire again until it returns.
    void mouseDrag(QWidget *tile, QWidget *target) {
        // The timers below can outlive this call if the wait times out, so they hold a guarded
        // window pointer and share ownership of the flag instead of referring to locals.
        QPointer<QWindow> window = app->windowHandle();
        // Past the completion circle at its start.
        const QPoint from = tile->mapTo(app.get(), QPoint(tile->width() / 2, tile->height() / 2));
        // Both points are in the coordinates of the app window, because the events are sent to its
        // window handle and not to the tile or the box.
        const QPoint to = target->mapTo(app.get(), target->rect().center());
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        // The moves come 16 ms apart and the release follows as step 25, at 400 ms.
        constexpr int kSteps = 24;
        auto released = std::make_shared<bool>(false);
        for (int step = 1; step <= kSteps + 1; ++step)
            QTimer::singleShot(16 * step, app.get(), [window, from, to, step, released] {
                if (!window) return;
                if (step <= kSteps) {
                    // Multiplying before dividing keeps rounding from adding up. For a distance of
                    // 100, step 12 gives 50 and step 24 exactly 100, while a rounded step of 4
                    // would stop at 96.
                    QTest::mouseMove(window, from + (to - from) * step / kSteps);
                    return;
                }
                QTest::mouseRelease(window, Qt::LeftButton, {}, to);
                *released = true;
            });
        // The wait keeps the event loop running, which is what lets the timers fire.
        ASSERT_TRUE(waitUntil([&] { return *released; }));
        settleStartedWork();
    }
    void dragFirstRun() {
        openWeekWithPanel();
        const QString today = page()->today();
        QWidget *panel = shown(page(), QStringLiteral("planner-side-panel"));
        ASSERT_NE(panel, nullptr);
        auto *tile = shown<PlannerTaskTile>(panel, kUndated);
        ASSERT_NE(tile, nullptr) << "the undated task waits in the side panel";
        QWidget *board = shown(page(), QStringLiteral("plannerView-week"));
        ASSERT_NE(board, nullptr);
        QWidget *box = shown(board, QStringLiteral("plannerDrop-") + today);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(storedDue(kUndated), std::nullopt);

        mouseDrag(tile->content(), box);
        ASSERT_TRUE(waitUntil([&] { return app->context().todoProvider().byId(kUndated)->dueDate == today; }));
        EXPECT_TRUE(page()->undoMessage().startsWith(QStringLiteral("Moved to ")))
            << page()->undoMessage().toStdString();
        // The provider changes first and the cache may follow later. The parent kills this process
        // soon after, so the stored day is awaited here.
        EXPECT_TRUE(waitUntil([&] { return storedDue(kUndated) == today; }));
        // Board and box are looked up again on each try, because the widgets found before the drop
        // may have been replaced.
        ASSERT_TRUE(waitUntil([&] {
            QWidget *b = shown(page(), QStringLiteral("plannerView-week"));
            QWidget *d = b ? shown(b, QStringLiteral("plannerDrop-") + today) : nullptr;
            return d && shown(d, kUndated);
        })) << "the tile moved into today's box";
        EXPECT_EQ(shown(shown(page(), QStringLiteral("planner-side-panel")), kUndated), nullptr);
    }
    // This run seeds nothing, so the due day it finds can only come from what the killed process
    // had stored.
    void dragSecondRun() {
        openWeekWithPanel();
        const QString today = page()->today();
        EXPECT_EQ(app->context().todoProvider().byId(kUndated)->dueDate, today);
        QWidget *box = shown(shown(page(), QStringLiteral("plannerView-week")), QStringLiteral("plannerDrop-") + today);
        ASSERT_NE(box, nullptr);
        EXPECT_NE(shown(box, kUndated), nullptr) << "in today's box after the restart";
    }

    // The child's preference file, for the rest of its run.
    std::unique_ptr<PreferenceFile> childPreferences;
    std::unique_ptr<QuilloryApp> app;
};

TEST_F(PlannerWindowTest, KeysSwitchAndStoreTheViewWhichSurvivesAKill) {
    // The child roles are checked first and each returns, so a child never reaches the parent's
    // part and starts children of its own.
    if (const auto role = TestChild::role(kPlannerWindowFirst)) {
        startApp(*role);
        firstRun();
        // Said only after firstRun has waited for its writes. The child then stays alive until it
        // is killed, so no orderly shutdown gets a chance to save anything.
        TestChild::say(QStringLiteral("stored"));
        TestChild::waitToBeKilled();
        return;
    }
    if (const auto role = TestChild::role(kPlannerWindowAgain)) {
        startApp(*role);
        secondRun();
        TestChild::say(QStringLiteral("done"));
        return;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no virtual display";

    const auto who = signInWithGoogle("ada@example.org");
    const QString path = _env.tempRoot() + QStringLiteral("/planner-window/preferences.json");
    ChildSession offline = ChildSession::signedIn(path, who.token, who.deviceId);
    // Signing in needs the test server, so the base URL is replaced only afterwards. Both children
    // then hold a valid session but run offline.
    offline.baseUrl = QStringLiteral("http://127.0.0.1:9");

    TestChild first(kPlannerWindowFirst, offline.encoded(), {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitForOutput("stored\n")) << first.outputText();
    first.kill();

    TestChild again(kPlannerWindowAgain, offline.encoded(), {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(again.started());
    ASSERT_TRUE(again.waitForExit(std::chrono::minutes(3))) << again.outputText();
    // An exit alone does not show how far the child came; this line is printed after secondRun has
    // returned.
    ASSERT_NE(again.output().indexOf("done\n"), -1) << again.outputText();
}

TEST_F(PlannerWindowTest, AnUndatedTaskDraggedOntoTodayIsDueTodayAfterAKill) {
    if (const auto role = TestChild::role(kPlannerDragFirst)) {
        // Larger than the default window, as openWeekWithPanel expects the desktop layout with the
        // side panel beside the board.
        startApp(*role, {1500, 950}, [this] { seedUndated(); });
        dragFirstRun();
        TestChild::say(QStringLiteral("moved"));
        TestChild::waitToBeKilled();
        return;
    }
    if (const auto role = TestChild::role(kPlannerDragAgain)) {
        startApp(*role, {1500, 950});
        dragSecondRun();
        TestChild::say(QStringLiteral("done"));
        return;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no virtual display";

    const auto who = signInWithGoogle("ada@example.org");
    // A preference file apart from the other test's, shared by the two children here.
    const QString path = _env.tempRoot() + QStringLiteral("/planner-drag/preferences.json");
    ChildSession offline = ChildSession::signedIn(path, who.token, who.deviceId);
    offline.baseUrl = QStringLiteral("http://127.0.0.1:9");

    TestChild first(kPlannerDragFirst, offline.encoded(), {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(first.started());
    // The child says this once dragFirstRun has returned, so the kill does not cut into the drag
    // or the wait for its write.
    ASSERT_TRUE(first.waitForOutput("moved\n")) << first.outputText();
    first.kill();

    TestChild again(kPlannerDragAgain, offline.encoded(), {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(again.started());
    ASSERT_TRUE(again.waitForExit(std::chrono::minutes(3))) << again.outputText();
    ASSERT_NE(again.output().indexOf("done\n"), -1) << again.outputText();
}

}  // namespace
}  // namespace quillory::test
