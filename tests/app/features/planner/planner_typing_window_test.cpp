// Typing while a focus timer runs, in the whole app in a real window on the
// virtual display: the week view's day box, a label made with Enter in its
// picker, the add sheet and the todo page. Every key goes where the keyboard
// is, as a user's would; the clock ticks between keys. Each task is stored
// once, also after a SIGKILL and a restart.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/features/planner/ui/planner_screen_access.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "core/feature_store.h"
#include "features/common/day_keys.h"
#include "features/focus/focus.provider.h"
#include "features/home/ui/home.screen.h"
#include "features/planner/ui/planner_parts.h"
#include "features/planner/ui/planner_screen.h"
#include "features/reminders/reengagement_notification.service.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_screen.h"
#include "features/todo/ui/todo_style.h"
#include "providers/connection.provider.h"
#include "quillory_app.h"
#include "services/preferences.h"
#include "support/manual_clock.h"
#include "support/test_child.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// Runs the app twice, in two child processes over one preferences file, to see what typed tasks
// are worth after a hard kill. The parent signs in and passes the session to each child; the same
// test body then runs in the child, where its role picks firstRun() or secondRun() after
// startApp(). The first child types the tasks while the manual clock moves a second per key,
// reports on its output and waits to be killed. The second starts from what is on disk and looks
// for each title exactly once.
constexpr const char *kTypingFirst = "QUILLORY_PLANNER_TYPING_FIRST";
constexpr const char *kTypingAgain = "QUILLORY_PLANNER_TYPING_AGAIN";

const QStringList kTitles{QStringLiteral("week box one"), QStringLiteral("week box two"), QStringLiteral("essay draft"),
                          QStringLiteral("sheet task"), QStringLiteral("todo page task")};

class PlannerTypingWindowTest : public AppServerTest {
protected:
    void TearDown() override {
        // Null in the parent, which never starts an app of its own.
        if (app) {
            while (OverlayEntry *top =
                       OverlayHost::of(&app->navigator()) ? OverlayHost::of(&app->navigator())->topModal() : nullptr) {
                // Sheets are closed one by one from the top while the app still exists. Settling
                // after each lets the work waiting for that sheet finish before the next is looked
                // up.
                top->close();
                settleStartedWork();
            }
            settleStartedWork();
            app.reset();
        }
        AppServerTest::TearDown();
    }
    // Runs in a child only; the role text is the session encoded by the parent, with the
    // preferences path and the sign-in in it.
    void startApp(const QByteArray &role) {
        const auto session = ChildSession::decode(role);
        ASSERT_TRUE(session);
        childPreferences = session->use();
        // Set before the app is built, so that the app finds it at its start.
        childPreferences->store().setBool(reengagement_prefs::kDialogShown, true);
        // The todo cache lives in the todo feature's own file beside the preferences.
        cacheAtStart = Preferences(FeatureStore::pathFor(childPreferences->store(), QStringLiteral("todo")))
                           .getString(QStringLiteral("todo_cache_v1"));
        // The cache text has to be read before this line: once the app runs it may rewrite its
        // cache, and secondRun() would no longer see what the killed process left.
        app = std::make_unique<QuilloryApp>(QStringLiteral("en"), QStringLiteral("default"), _env.clock());
        app->resize(1100, 780);
        app->show();
        app->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app.get()));
        app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Planner));
        await(app->context().connectionProvider().checkNow());
        // Waiting for the tasks and the timers here means count() and named() look at loaded data,
        // not at an empty list.
        await(todos().ensureLoaded());
        await(focus().initialize());
        settleStartedWork();
        // Read once and then used in widget names and as the expected due date. firstRun() moves
        // the clock on by 72 seconds in all: 66 typed characters and six calls to enter().
        today = days::todayIso(_env.clock());
    }
    TodoProvider &todos() { return app->context().todoProvider(); }
    FocusProvider &focus() { return app->context().focusProvider(); }
    PlannerScreen *planner() {
        // More than one planner screen may carry this name; the visible one counts, and null means
        // that none is shown yet.
        for (auto *p : app->findChildren<PlannerScreen *>(QStringLiteral("plannerScreen")))
            if (p->isVisible()) return p;
        return nullptr;
    }
    // The widget the window gives its keys to: other tests' windows on the
    // same display may take the activation for a moment.
    QWidget *keyboard() { return app->focusWidget(); }
    OverlayEntry *topModal() { return OverlayHost::of(&app->navigator())->topModal(); }
    // Counts exact matches, so it tells a lost task (0) from a doubled one (2), which named() with
    // its first match cannot.
    int count(const QString &title) {
        int n = 0;
        for (const TodoItem &t : todos().items()) n += t.title == title;
        return n;
    }
    std::optional<TodoItem> named(const QString &title) {
        for (const TodoItem &t : todos().items())
            if (t.title == title) return t;
        return std::nullopt;
    }
    // One key at a time to the widget with the keyboard, a second of the
    // running timer between keys.
    void typeWhileTicking(QWidget *field, const QString &text) {
        // The field must get the keyboard by itself; nothing here sets the focus. With an empty
        // text this wait is all the function does.
        ASSERT_TRUE(waitUntil([&] { return keyboard() == field; }))
            << "the field has the keyboard, not " << (keyboard() ? keyboard()->metaObject()->className() : "nothing")
            << " " << (keyboard() ? keyboard()->objectName().toStdString() : "") << " "
            << (topModal() ? topModal()->content()->objectName().toStdString() : "no sheet");
        for (const QChar c : text) {
            // The tick comes before the key and is settled, so whatever it redraws is done by
            // then. A redraw that replaced the field or took its focus shows up at the next
            // character.
            _env.clock().advance(1000);
            settleStartedWork();
            // Looked up again for every key, since the tick just before may have moved the focus.
            // Sending the key to the field directly would hide that.
            QWidget *focused = keyboard();
            ASSERT_NE(focused, nullptr);
            ASSERT_TRUE(focused == field || field->isAncestorOf(focused))
                << "the keyboard left the field for " << focused->metaObject()->className() << " "
                << focused->objectName().toStdString() << " before '" << QString(c).toStdString() << "'";
            // Converted to Latin-1, so a text outside that range cannot be typed this way.
            QTest::keyClick(focused, c.toLatin1());
        }
    }
    void enter() {
        QTest::keyClick(keyboard(), Qt::Key_Return);
        // The first settle lets Enter's own work finish; the clock then moves and the second
        // settle covers the tick that follows.
        settleStartedWork();
        _env.clock().advance(1000);
        settleStartedWork();
    }
    PlannerQuickAdd *dayBoxField() {
        // The field's name carries the day, so this finds today's box only, and null while it is
        // closed.
        for (auto *w : app->findChildren<PlannerQuickAdd *>(QStringLiteral("add-") + today))
            if (w->isVisible()) return w;
        return nullptr;
    }

    void firstRun();
    void secondRun();

    // Declared before the app, so it is destroyed after it.
    std::unique_ptr<PreferenceFile> childPreferences;
    std::unique_ptr<QuilloryApp> app;
    QString today;
    QString cacheAtStart;
};

void PlannerTypingWindowTest::firstRun() {
    const auto timer = await(focus().createTimer(QStringLiteral("Deep work")));
    ASSERT_TRUE(timer);
    await(focus().start(timer->timerUgid));
    // Something on the screen asks for the per-second ticks; the test asks too.
    focus().attachTicker(this);
    int ticks = 0;
    QObject::connect(&focus(), &FocusProvider::changed, app.get(), [&ticks] { ++ticks; });
    ASSERT_TRUE(waitUntil([&] { return planner() && planner()->frame(); }, std::chrono::seconds(30)));
    // The steps below look for the week view's boxes, so another starting view would make them
    // fail for the wrong reason.
    ASSERT_EQ(planner()->view(), PlannerView::week);
    // The first start asks about alerts; answered, it asks no more.
    waitUntil([&] { return topModal() != nullptr; }, std::chrono::seconds(5));
    // The wait above may run out without any question appearing; its result is ignored and this
    // loop then has nothing to close.
    while (OverlayEntry *top = topModal()) {
        top->close();
        settleStartedWork();
    }

    // The week view's day box: Enter adds and the box stays open with the keyboard.
    auto *box = app->findChild<QWidget *>(QStringLiteral("plannerWeekBox-") + today);
    ASSERT_NE(box, nullptr);
    auto *open = box->findChild<QWidget *>(QStringLiteral("plannerWeekBoxAdd"));
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dayBoxField() != nullptr; }));
    typeWhileTicking(dayBoxField()->field()->editor(), kTitles[0]);
    enter();
    ASSERT_NE(dayBoxField(), nullptr) << "the day box stays open for the next task";
    // Looked up afresh after each Enter, so no pointer is kept across a rebuild of the box.
    typeWhileTicking(dayBoxField()->field()->editor(), kTitles[1]);
    enter();
    // By now the clock has moved 26 seconds: 24 characters and two Enters.
    EXPECT_GT(ticks, 10) << "the timer ticked while the keys went in";

    // A label made in the picker with Enter keeps the typed task.
    ASSERT_NE(dayBoxField(), nullptr);
    typeWhileTicking(dayBoxField()->field()->editor(), kTitles[2]);
    // The title is typed but not yet added when the picker opens, so it exists only in the field
    // and would be lost if the field were rebuilt.
    QTest::mouseClick(dayBoxField()->ring(), Qt::LeftButton);
    QLineEdit *search = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        search = app->findChild<QLineEdit *>(QStringLiteral("focusLabelSearch"));
        return search && search->isVisible();
    }));
    typeWhileTicking(search, QStringLiteral("Writing"));
    enter();
    ASSERT_TRUE(waitUntil(
        [&] { return findFocusLabelByName(focus().labelCache().labels, QStringLiteral("Writing")).has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return topModal() == nullptr; }));
    ASSERT_NE(dayBoxField(), nullptr) << "the field outlived the picker";
    EXPECT_EQ(dayBoxField()->field()->text(), kTitles[2]) << "the typed task is still there";
    EXPECT_TRUE(dayBoxField()->picked());
    // Types nothing; it only waits until the keyboard is back in the day box after the picker, so
    // that Enter adds the task there.
    typeWhileTicking(dayBoxField()->field()->editor(), QString());
    enter();

    // The add sheet (N) while the timer runs.
    QTest::keyClick(keyboard(), Qt::Key_Escape);
    settleStartedWork();
    // Sent to the window and not to a field, since here N is a shortcut and not text. The Escape
    // before it leaves the day box.
    QTest::keyClick(app.get(), Qt::Key_N);
    PlannerQuickAdd *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Cleared at each try, so a pointer from an earlier one is not taken for the current
        // sheet.
        sheet = nullptr;
        if (topModal())
            for (auto *w : app->findChildren<PlannerQuickAdd *>(QStringLiteral("plannerQuickAdd")))
                if (w->isVisible()) sheet = w;
        return sheet != nullptr;
    }));
    typeWhileTicking(sheet->field()->editor(), kTitles[3]);
    enter();
    // Adding does not close the sheet, so it is closed here before the page changes.
    QTest::keyClick(keyboard(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return topModal() == nullptr; }));

    // The todo page.
    PlannerScreenTestAccess::setView(*planner(), PlannerView::lists);
    TodoAddField *add = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        auto *page = app->findChild<TodoScreen *>(QStringLiteral("todoScreen"));
        add = page && page->isVisible() ? page->findChild<TodoAddField *>() : nullptr;
        return add && add->isVisible();
    }));
    QTest::mouseClick(add->field()->editor(), Qt::LeftButton);
    typeWhileTicking(add->field()->editor(), kTitles[4]);
    enter();

    ASSERT_TRUE(focus().hasRunning()) << "the timer ran all along";
    for (const QString &title : kTitles) EXPECT_EQ(count(title), 1) << title.toStdString();
    const auto labelled = named(kTitles[2]);
    const auto writing = findFocusLabelByName(focus().labelCache().labels, QStringLiteral("Writing"));
    ASSERT_TRUE(labelled && writing);
    // The label made in the picker must be the very one on the task, so the ids are compared and
    // not the names.
    EXPECT_EQ(labelled->labelUgid, writing->labelUgid);
    EXPECT_EQ(named(kTitles[0])->dueDate, today);
    // Pairs with attachTicker(this) above.
    focus().detachTicker(this);
}

void PlannerTypingWindowTest::secondRun() {
    for (const QString &title : kTitles) {
        // With the quotation marks around it a title matches only as a whole string in the stored
        // text. This checks the file as the killed process left it; the next line checks the
        // running app after its connection check and load.
        EXPECT_EQ(cacheAtStart.count(QLatin1Char('"') + title + QLatin1Char('"')), 1) << title.toStdString();
        EXPECT_EQ(count(title), 1) << title.toStdString();
    }
}

TEST_F(PlannerTypingWindowTest, TasksTypedWhileATimerRunsAreStoredOnceAndTheFieldKeepsTheKeyboard) {
    // Roles are tested first and each child returns from its branch, so only the parent reaches
    // the sign-in and the starting of children.
    if (const auto role = TestChild::role(kTypingFirst)) {
        startApp(*role);
        firstRun();
        // Said only once firstRun() is over; the parent takes it as the signal to kill. The child
        // then waits, so no orderly shutdown gets a chance to save anything.
        TestChild::say(QStringLiteral("typed"));
        TestChild::waitToBeKilled();
        return;
    }
    if (const auto role = TestChild::role(kTypingAgain)) {
        startApp(*role);
        secondRun();
        TestChild::say(QStringLiteral("done"));
        return;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no virtual display";
    const auto who = signInWithGoogle("grace@example.org");
    const QString path = _env.tempRoot() + QStringLiteral("/planner-typing/preferences.json");
    // Both children get this one session and thus the same file, which is how the second finds the
    // first one's tasks.
    const ChildSession session = ChildSession::signedIn(path, who.token, who.deviceId);

    TestChild first(kTypingFirst, session.encoded(), {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitForOutput("typed\n", std::chrono::minutes(3))) << first.outputText();
    first.kill();

    TestChild again(kTypingAgain, session.encoded(), {.keepErrors = true, .realWindow = true});
    ASSERT_TRUE(again.started());
    ASSERT_TRUE(again.waitForExit(std::chrono::minutes(3))) << again.outputText();
    // An exit alone could come from a child that stopped early; this word is printed only after
    // secondRun() has returned.
    ASSERT_NE(again.output().indexOf("done\n"), -1) << again.outputText();
}

}  // namespace
}  // namespace quillory::test
