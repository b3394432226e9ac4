// A resize of the app's window while a day box of the week is open: the box
// keeps what is typed in it and the keyboard as the board changes its
// number of columns, and Enter then stores the task once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/common/day_keys.h"
#include "features/home/ui/home.screen.h"
#include "features/planner/ui/planner_parts.h"
#include "features/planner/ui/planner_screen.h"
#include "features/planner/ui/planner_views_week.h"
#include "features/reminders/reengagement_notification.service.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "quillory_app.h"
#include "services/preferences.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

class PlannerResizeTest : public AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
        _env.preferences().setBool(QLatin1String(reengagement_prefs::kDialogShown), true);
    }
    void TearDown() override {
        settleStartedWork();
        app.reset();
        AppServerTest::TearDown();
    }
    // Hidden widgets of the same name are passed over, and nullptr means that none is visible,
    // which callers use as "not there yet".
    template <typename T>
    T *shown(const QString &name) {
        for (T *w : app->findChildren<T *>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    std::unique_ptr<QuilloryApp> app;
};

TEST_F(PlannerResizeTest, AnOpenDayBoxKeepsItsTypingAndTheKeyboardAsTheBoardChangesItsColumns) {
    app = std::make_unique<QuilloryApp>(QStringLiteral("en"), QStringLiteral("default"), _env.clock());
    app->resize(1500, 800);
    app->show();
    app->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    app->navigator().pushReplacementNamed(QStringLiteral("/home"), int(HomeScreen::Planner));
    TodoProvider &todos = app->context().todoProvider();
    await(todos.ensureLoaded());
    const QString today = days::todayIso(_env.clock());
    const auto board = [&] {
        // The cast is unchecked; the object name alone ties the widget to its type.
        return static_cast<PlannerWeekBoard *>(shown<QWidget>(QStringLiteral("plannerView-week")));
    };
    ASSERT_TRUE(waitUntil([&] { return board() != nullptr; }, std::chrono::seconds(20)));
    settleStartedWork();
    // The column count at 1500 is the baseline. The loop below ends at 1000, so the count after it
    // has to differ.
    const int wide = board()->columns();
    QWidget *todayBox = shown<QWidget>(QStringLiteral("plannerWeekBox-") + today);
    ASSERT_NE(todayBox, nullptr);
    QWidget *add = todayBox->findChild<QWidget *>(QStringLiteral("plannerWeekBoxAdd"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    // A function and not a stored pointer, so that it finds the editor that is visible now. It
    // gives nullptr while there is no box.
    const auto field = [&]() -> QWidget * {
        auto *quick = shown<PlannerQuickAdd>(QStringLiteral("add-") + today);
        return quick ? quick->field()->editor() : nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return field() && app->focusWidget() == field(); }));
    QTest::keyClicks(field(), QStringLiteral("Read"));

    // Narrower, wider and narrower again, so the column change is crossed in both directions with
    // the same text in the box.
    for (const int width : {1000, 1500, 1000}) {
        SCOPED_TRACE(width);
        app->resize(width, 800);
        ASSERT_TRUE(waitUntil([&] { return board() && board()->width() < width; }));
        settleStartedWork();
        ASSERT_NE(field(), nullptr) << "the day box closed";
        auto *quick = shown<PlannerQuickAdd>(QStringLiteral("add-") + today);
        EXPECT_EQ(quick->field()->text(), QStringLiteral("Read"));
        EXPECT_EQ(app->focusWidget(), field());
    }
    EXPECT_NE(board()->columns(), wide) << "the board kept its columns";
    // The key goes to whatever holds the focus, so the task is stored only if that is still the
    // field.
    QTest::keyClick(app->focusWidget(), Qt::Key_Return);
    settleStartedWork();
    int stored = 0;
    // Each comparison adds 0 or 1; a total of 2 would mean that one Enter submitted twice.
    for (const TodoItem &t : todos.items()) stored += t.title == QLatin1String("Read");
    EXPECT_EQ(stored, 1);
}

}  // namespace
}  // namespace quillory::test
