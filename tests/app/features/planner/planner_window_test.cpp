// The planner's add sheet in the whole app, in a real window on the virtual
// display (1100 × 780). Offline, two tasks typed for today take the guessed
// label or none and survive a SIGKILL, once each; online, a deck's name
// becomes a new label for the task that names it. Each app runs in a child
// process (this test binary again).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "core/feature_store.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/focus/label_suggestions.h"
#include "features/home/ui/home.screen.h"
#include "features/planner/ui/planner_parts.h"
#include "features/planner/ui/planner_screen.h"
#include "features/reminders/reengagement_notification.service.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "providers/connection.provider.h"
#include "quillory_app.h"
#include "seed.h"
#include "services/preferences.h"
#include "support/manual_clock.h"
#include "support/test_child.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// Role names shared by parent and child: the parent starts a TestChild under one of them, and the
// child asks for it at the top of the test to learn which half to run.
constexpr const char *kPlannerWindowOffline = "QUILLORY_PLANNER_WINDOW_OFFLINE";
constexpr const char *kPlannerWindowOnline = "QUILLORY_PLANNER_WINDOW_ONLINE";
// A loopback address for the offline child; startApp expects the connection check against it to
// report offline.
const QString kNowhere = QStringLiteral("http://127.0.0.1:9");

// The app lives only in the child processes. The parent never calls startApp, so its app stays
// null and TearDown goes straight to the base class.
class PlannerAddWindowTest : public AppServerTest {
protected:
    void TearDown() override {
        if (app) {
            // Sheets close from the top down, and the host is asked again each round because
            // closing one changes which is on top. Settling lets the closed entry go before the
            // next look; the loop ends when no modal is left.
            while (OverlayEntry *top =
                       OverlayHost::of(&app->navigator()) ? OverlayHost::of(&app->navigator())->topModal() : nullptr) {
                top->close();
                settleStartedWork();
            }
            settleStartedWork();
            // The app was given the test environment's clock, so it goes before the base class
            // tears down.
            app.reset();
        }
        AppServerTest::TearDown();
    }
    // Takes the child from the session packed in its role string to a loaded planner page. The
    // steps after it rely on this order: preferences first, then the app, then the connection
    // state, then the providers.
    void startApp(const QByteArray &role, bool online) {
        const auto session = ChildSession::decode(role);
        ASSERT_TRUE(session);
        childPreferences = session->use();
        // Marked as shown beforehand, so that this dialog does not come up over the planner.
        childPreferences->store().setBool(reengagement_prefs::kDialogShown, true);
        // The todo cache as the last start left it: in the todo file once a
        // start took it over from the preferences.
        const Preferences todoFile(FeatureStore::pathFor(childPreferences->store(), QStringLiteral("todo")));
        // Read before the app exists, because its start may move or rewrite the cache. onlineSteps
        // needs the text exactly as the killed process left it.
        cacheAtStart = todoFile.contains(QStringLiteral("todo_cache_v1"))
                           ? todoFile.getString(QStringLiteral("todo_cache_v1"))
                           : childPreferences->store().getString(QStringLiteral("todo_cache_v1"));
        app = std::make_unique<QuilloryApp>(QStringLiteral("en"), QStringLiteral("default"), _env.clock());
        app->resize(1100, 780);
        app->show();
        app->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app.get()));
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Planner));
        ConnectionProvider &connection = app->context().connectionProvider();
        // The check is awaited so that the state is settled before it is compared; otherwise the
        // test could read the value from before the first answer.
        await(connection.checkNow());
        EXPECT_EQ(connection.isOnline(), online);
        await(todos().ensureLoaded());
        await(app->context().focusProvider().initialize());
        settleStartedWork();
        // Taken from the clock the app itself uses, so due dates can be compared as strings.
        today = days::todayIso(_env.clock());
    }
    TodoProvider &todos() { return app->context().todoProvider(); }
    FocusProvider &focus() { return app->context().focusProvider(); }
    // Looks for a visible field, since a closed sheet's widgets can outlive it for a while. Null
    // means no open sheet, which is how offlineAdd sees that Escape worked.
    PlannerQuickAdd *sheetField() {
        for (auto *w : app->findChildren<PlannerQuickAdd *>())
            if (w->isVisible()) return w;
        return nullptr;
    }
    PlannerScreen *planner() {
        for (auto *p : app->findChildren<PlannerScreen *>(QStringLiteral("plannerScreen")))
            if (p->isVisible()) return p;
        return nullptr;
    }
    // The N key on the planner's week opens today's sheet.
    void openSheet() {
        // Waits for the week's frame as well as the page, since the page can be there before its
        // week is built.
        ASSERT_TRUE(waitUntil([&] { return planner() && planner()->frame(); }, std::chrono::seconds(30)));
        QTest::keyClick(app.get(), Qt::Key_N);
        ASSERT_TRUE(waitUntil([&] { return sheetField() != nullptr; }));
        EXPECT_EQ(planner()->addingOn(), today);
        settleStartedWork(std::chrono::milliseconds(400));
    }
    void typeTask(const QString &title) {
        QWidget *editor = sheetField()->field()->editor();
        // The window server activates the window in its own time.
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == editor; }))
            << "the field has the keyboard; it is with "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nobody");
        // These key events go straight to the editor, so it is the focus check above that shows a
        // user's own typing would land there too.
        QTest::keyClicks(editor, title);
        settleStartedWork();
        QTest::keyClick(editor, Qt::Key_Return);
        settleStartedWork();
    }
    // Returns a copy, which stays valid when the next add changes the list. It stops at the first
    // match and so cannot reveal duplicates; onlineSteps counts those separately.
    std::optional<TodoItem> named(const QString &title) {
        for (const TodoItem &t : todos().items())
            if (t.title == title) return t;
        return std::nullopt;
    }

    void offlineAdd();
    void onlineSteps();

    // The child's preference file, for the rest of its run.
    std::unique_ptr<PreferenceFile> childPreferences;
    std::unique_ptr<QuilloryApp> app;
    QString today;
    QString cacheAtStart;
};

// One title contains the label's name and one does not. "go to the gym!" finds Gym despite the
// lower case and the exclamation mark, while "read notes" is stored with no label at all.
void PlannerAddWindowTest::offlineAdd() {
    // Created before the sheet opens, so the guess has a local label to find without any service.
    const FocusLabel gym = *await(focus().createLabel(QStringLiteral("Gym"), QStringLiteral("#10B981")));
    settleStartedWork();
    openSheet();
    typeTask(QStringLiteral("go to the gym!"));
    typeTask(QStringLiteral("read notes"));
    const auto first = named(QStringLiteral("go to the gym!"));
    const auto second = named(QStringLiteral("read notes"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->dueDate, today);
    EXPECT_EQ(first->labelUgid, gym.labelUgid);
    EXPECT_EQ(second->dueDate, today);
    EXPECT_EQ(second->labelUgid, std::nullopt);
    ASSERT_NE(sheetField(), nullptr) << "the sheet stays open for the next title";
    EXPECT_TRUE(sheetField()->field()->text().isEmpty());
    QTest::keyClick(sheetField()->field()->editor(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return sheetField() == nullptr; })) << "Escape closes it";
    settleStartedWork();
}

// The second half, in a new process on the same preference file. It checks what survived the kill
// before it adds anything.
void PlannerAddWindowTest::onlineSteps() {
    // Both tasks came back from the cache after the kill, once each.
    EXPECT_EQ(cacheAtStart.count(QStringLiteral("\"go to the gym!\"")), 1) << cacheAtStart.toStdString();
    EXPECT_EQ(cacheAtStart.count(QStringLiteral("\"read notes\"")), 1);
    int gyms = 0;
    // The live list is counted as well as the cache text: a sync on start that brought the task in
    // again would give 2 here.
    for (const TodoItem &t : todos().items()) gyms += t.title == QLatin1String("go to the gym!");
    EXPECT_EQ(gyms, 1);

    openSheet();
    LabelSuggestions &suggestions = app->context().labelSuggestions();
    // No Chemistry label exists yet, so the name can only come from the service's suggestions.
    // Typing before they arrive would leave the title with nothing to match.
    ASSERT_TRUE(waitUntil([&] { return !suggestions.suggestions().isEmpty(); }, std::chrono::seconds(30)));
    typeTask(QStringLiteral("chemistry homework"));
    // The task's label has to be created first, so the task may appear later than typeTask's own
    // settling.
    ASSERT_TRUE(
        waitUntil([&] { return named(QStringLiteral("chemistry homework")).has_value(); }, std::chrono::seconds(30)));
    const auto chemistry = findFocusLabelByName(focus().labelCache().labels, QStringLiteral("Chemistry"));
    ASSERT_TRUE(chemistry) << "the deck's name became a label";
    EXPECT_EQ(chemistry->name, QStringLiteral("Chemistry"));
    EXPECT_EQ(named(QStringLiteral("chemistry homework"))->labelUgid, chemistry->labelUgid);
    EXPECT_EQ(named(QStringLiteral("chemistry homework"))->dueDate, today);
}

// One body plays three parts. The parent finds no role, gets past both checks and starts the
// children; each child runs this same test, finds its role and returns before it could start
// children of its own.
TEST_F(PlannerAddWindowTest, TasksTypedOfflineTakeTheirLabelsSurviveAKillAndADeckNameBecomesALabelOnline) {
    if (const auto role = TestChild::role(kPlannerWindowOffline)) {
        startApp(*role, false);
        offlineAdd();
        TestChild::say(QStringLiteral("added"));
        // The process stays alive here until it is killed, so no orderly shutdown gets a chance to
        // save the tasks. Whatever the next process finds was already written.
        TestChild::waitToBeKilled();
        return;
    }
    if (const auto role = TestChild::role(kPlannerWindowOnline)) {
        startApp(*role, true);
        onlineSteps();
        TestChild::say(QStringLiteral("done"));
        return;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no virtual display";

    const auto who = signInWithGoogle("ada@example.org");
    // The deck's title is what the online child later receives as a label suggestion.
    qserver::applySeed(server->services(),
                       {{"accounts", {{{"email", "ada@example.org"}, {"decks", {{{"box_title", "Chemistry"}}}}}}}});
    const QString path = _env.tempRoot() + QStringLiteral("/planner-window/preferences.json");
    const ChildSession online = ChildSession::signedIn(path, who.token, who.deviceId);
    // Both children share the preference path, token and device id, and only the base URL differs.
    // The shared file carries the tasks from one process to the next.
    ChildSession offline = online;
    offline.baseUrl = kNowhere;

    TestChild away(kPlannerWindowOffline, offline.encoded(), {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(away.started());
    // Killing before this word could cut off the adding itself, and the test would no longer be
    // about stored tasks.
    ASSERT_TRUE(away.waitForOutput("added\n")) << away.outputText();
    away.kill();

    TestChild back(kPlannerWindowOnline, online.encoded(), {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(back.started());
    ASSERT_TRUE(back.waitForExit(std::chrono::minutes(3))) << back.outputText();
    // The word is printed after onlineSteps returns, so it tells a run that got through from a
    // process that merely ended.
    ASSERT_NE(back.output().indexOf("done\n"), -1) << back.outputText();
}

}  // namespace
}  // namespace quillory::test
