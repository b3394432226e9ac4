// The todo page and the home card, driven through their own actions in a
// window with sheets.
#include "features/productivity/todo/ui/todo_screen.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "app/features/todo/todo_test_support.h"
#include "app_context.h"
#include "features/productivity/todo/todo.provider.h"
#include "features/productivity/todo/ui/todo_editor_sheet.h"
#include "features/productivity/todo/ui/todo_home_card.h"
#include "features/productivity/todo/ui/todo_style.h"
#include "support/focus_ui_test.h"
#include "ui/motion_prefs.h"
#include "utils/async.h"
#include "utils/text_scale.h"

namespace quillory::test {
namespace {

class TodoScreenTest : public FocusUiTest {
protected:
    void SetUp() override {
        FocusUiTest::SetUp();
        MotionPrefs::setOverride(false);
        todos = &context().todoProvider();
        await(todos->ensureLoaded());
        window();
    }
    void TearDown() override {
        MotionPrefs::setOverride(std::nullopt);
        TextScale::setOverride(std::nullopt);
        FocusUiTest::TearDown();
    }
    QString day(int offset) {
        return QDateTime::fromMSecsSinceEpoch(clock().nowMs()).date().addDays(offset).toString(Qt::ISODate);
    }
    TodoScreen *screen() {
        auto *s = new TodoScreen(context());
        nav->push(s);
        settleStartedWork();
        return s;
    }
    bool done(const QString &id) { return todos->byId(id) && todos->byId(id)->isCompleted; }

    TodoProvider *todos = nullptr;
};

TEST_F(TodoScreenTest, TwoQuickTicksCompleteEachAtItsOwnExitTheSecondUndoReplacingTheFirst) {
    putTodos(*todos, {todo(QStringLiteral("todo-0001"), QStringLiteral("One")),
                      todo(QStringLiteral("todo-0002"), QStringLiteral("Two"))});
    TodoScreen *page = screen();
    page->tickOff(QStringLiteral("todo-0001"));
    page->tickOff(QStringLiteral("todo-0002"));
    EXPECT_FALSE(done(QStringLiteral("todo-0001"))) << "not before its exit has run";
    EXPECT_EQ(page->leaving(), QStringList({QStringLiteral("todo-0001"), QStringLiteral("todo-0002")}));
    ASSERT_TRUE(waitUntil([&] { return done(QStringLiteral("todo-0001")); }));
    EXPECT_EQ(page->undoMessage(), todoTexts().todoMovedToArchive());
    ASSERT_TRUE(waitUntil([&] { return done(QStringLiteral("todo-0002")); }));
    EXPECT_TRUE(page->leaving().isEmpty());
    page->undoNow();
    EXPECT_FALSE(done(QStringLiteral("todo-0002"))) << "the second offer is the one that stands";
    EXPECT_TRUE(done(QStringLiteral("todo-0001")));
    EXPECT_TRUE(page->undoMessage().isEmpty());

    // The bar goes by itself after 4 s.
    page->tickOff(QStringLiteral("todo-0002"));
    ASSERT_TRUE(waitUntil([&] { return done(QStringLiteral("todo-0002")); }));
    EXPECT_FALSE(page->undoMessage().isEmpty());
    clock().advance(4000);
    settleStartedWork();
    EXPECT_TRUE(page->undoMessage().isEmpty());
}

TEST_F(TodoScreenTest, ATickThenAListSwitchCompletesAtOnceWithoutUndo) {
    putTodos(*todos, {todo(QStringLiteral("todo-0001"), QStringLiteral("One"))});
    TodoScreen *page = screen();
    page->tickOff(QStringLiteral("todo-0001"));
    page->setArchive(true);
    EXPECT_TRUE(done(QStringLiteral("todo-0001")));
    EXPECT_TRUE(page->undoMessage().isEmpty());
    EXPECT_TRUE(page->leaving().isEmpty());
    // Reopened from the archive, with no undo either.
    settleStartedWork();
    TodoCheckbox *box = nullptr;
    for (TodoCheckbox *b : page->findChildren<TodoCheckbox *>())
        if (b->isVisibleTo(page)) box = b;
    ASSERT_NE(box, nullptr);
    box->click();
    EXPECT_FALSE(done(QStringLiteral("todo-0001")));
    EXPECT_TRUE(page->undoMessage().isEmpty());
}

TEST_F(TodoScreenTest, DeleteAllAsksWithTheWordsThatFitTheList) {
    const auto make = [](int open, int closed) {
        QList<TodoItem> out;
        for (int i = 0; i < open; ++i) out << todo(QStringLiteral("todo-o%1").arg(i), QStringLiteral("Open"));
        for (int i = 0; i < closed; ++i) out << todo(QStringLiteral("todo-c%1").arg(i), QStringLiteral("Done"), true);
        return out;
    };
    const AppLocalizations &l = todoTexts();
    struct Case {
        int open, closed;
        QString message;
    } cases[] = {
        {3, 2, l.todoDeleteAllConfirm(5)},
        {3, 0, l.todoDeleteAllConfirmActive(3)},
        {0, 2, l.todoDeleteAllConfirmActive(2)},
        {1, 0, QStringLiteral("Delete 1 task?")},
    };
    for (const Case &c : cases) {
        putTodos(*todos, make(c.open, c.closed));
        TodoScreen *page = screen();
        detach(page->deleteAll(), page, "test delete all");
        settleStartedWork();
        auto *message = nav->findChild<QLabel *>(QStringLiteral("todoConfirmMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), c.message) << c.open << " + " << c.closed;
        nav->findChild<QAbstractButton *>(QStringLiteral("todoConfirmDelete"))->click();
        settleStartedWork();
        EXPECT_TRUE(todos->items().isEmpty());
        EXPECT_EQ(page->undoMessage(), l.todoDeletedAll(c.open + c.closed));
        page->undoNow();
        EXPECT_EQ(todos->items().size(), c.open + c.closed) << "undone";
        nav->pop();
        settleStartedWork();
    }
    // No items: no menu; an empty archive: no clear button.
    putTodos(*todos, {});
    TodoScreen *page = screen();
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("todoScreenMenu")), nullptr);
    page->setArchive(true);
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("todoClearArchive")), nullptr);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("todoEmptyState")), nullptr);
}

TEST_F(TodoScreenTest, TheHomeCardShowsFourUrgentRowsCountsEveryOpenTaskAndMakesRoomForLargeText) {
    QList<TodoItem> items;
    for (int i = 0; i < 6; ++i) {
        TodoItem t = todo(QStringLiteral("todo-u%1").arg(i), QStringLiteral("Urgent %1").arg(i));
        t.dueDate = day(-i);
        items << t;
    }
    items << todo(QStringLiteral("todo-calm"), QStringLiteral("Calm"));
    putTodos(*todos, items);
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    auto *card = new TodoHomeCard(context(), [] {});
    card->setFixedWidth(460);
    column->addWidget(card);
    column->addStretch(1);
    nav->push(holder);
    settleStartedWork();
    EXPECT_EQ(card->shownIds().size(), 4);
    EXPECT_EQ(card->shownIds(), QStringList({QStringLiteral("todo-u1"), QStringLiteral("todo-u2"),
                                             QStringLiteral("todo-u3"), QStringLiteral("todo-u4")}))
        << "overdue first, in their list order; then due today";
    auto *count = card->findChild<QLabel *>(QStringLiteral("todoHomeSeeAllCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("7")) << "every open task, not only the urgent ones";
    EXPECT_FALSE(card->narrow());

    // Tick: 250 ms later done, with its pill; undo brings it back.
    card->tick(QStringLiteral("todo-u1"));
    ASSERT_TRUE(waitUntil([&] { return done(QStringLiteral("todo-u1")); }));
    EXPECT_EQ(card->undoMessage(), todoTexts().todoMovedToArchive());
    card->undoNow();
    EXPECT_FALSE(done(QStringLiteral("todo-u1")));
    EXPECT_TRUE(card->undoMessage().isEmpty());
    // A tick then another list: completed at once, its undo offered.
    card->tick(QStringLiteral("todo-u1"));
    card->pick(QStringLiteral("list-none"));
    EXPECT_TRUE(done(QStringLiteral("todo-u1")));
    EXPECT_EQ(card->undoMessage(), todoTexts().todoMovedToArchive());

    TextScale::setOverride(2.0);
    card->setFixedWidth(500);
    settleStartedWork();
    EXPECT_TRUE(card->narrow()) << "500 is below 280 × 2";
    auto *seeAll = card->findChild<QWidget *>(QStringLiteral("todoHomeSeeAll"));
    auto *header = card->findChild<QWidget *>(QStringLiteral("todoHomeHeader"));
    ASSERT_NE(seeAll, nullptr);
    ASSERT_NE(header, nullptr);
    EXPECT_FALSE(header->isAncestorOf(seeAll)) << "See all stands on its own line";
    EXPECT_GE(seeAll->mapTo(card, QPoint()).y(), header->mapTo(card, QPoint()).y() + header->height());
}

}  // namespace
}  // namespace quillory::test
