// The todo page and the home card, driven through their own actions in a
// window with sheets.
#include "features/todo/ui/todo_screen.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTest>
#include <QVBoxLayout>

#include "app/features/todo/todo_test_support.h"
#include "app_context.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo.repository.h"
#include "features/todo/todo_module.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_home_card.h"
#include "features/todo/ui/todo_style.h"
#include "support/focus_ui_test.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"
#include "utils/async.h"
#include "utils/text_scale.h"
#include "widgets/common/slidable_row.h"

namespace quillory::test {
namespace {

// Drives the page and the card over the context's provider. Exits run in real time and are waited
// for, while undo offers lapse on the manual clock and need an explicit advance.
class TodoScreenTest : public FocusUiTest {
protected:
    void SetUp() override {
        FocusUiTest::SetUp();
        // Fixes the motion setting, so that the exits the tests wait for do not depend on the
        // machine's own preference.
        MotionPrefs::setOverride(false);
        todos = &context().todoProvider();
        await(todos->ensureLoaded());
        window();
    }
    // Both overrides are static and would outlive this test, changing motion and text size for
    // whatever runs next in the process.
    void TearDown() override {
        MotionPrefs::setOverride(std::nullopt);
        TextScale::setOverride(std::nullopt);
        FocusUiTest::TearDown();
    }
    QString day(int offset) {
        return QDateTime::fromMSecsSinceEpoch(clock().nowMs()).date().addDays(offset).toString(Qt::ISODate);
    }
    TodoScreen *screen() {
        // The page is handed to the navigator; tests that open several pop each one before the
        // next, so name lookups do not hit an older page.
        auto *s = new TodoScreen(context());
        nav->push(s);
        settleStartedWork();
        return s;
    }
    bool done(const QString &id) { return todos->byId(id) && todos->byId(id)->isCompleted; }

    TodoProvider *todos = nullptr;
};

// Each row has its own exit, but there is one undo bar. The second completion replaces the first
// offer, so undo brings back "Two" and "One" stays completed.
TEST_F(TodoScreenTest, TwoQuickTicksCompleteEachAtItsOwnExitTheSecondUndoReplacingTheFirst) {
    putTodos(*todos, {todo(QStringLiteral("todo-0001"), QStringLiteral("One")),
                      todo(QStringLiteral("todo-0002"), QStringLiteral("Two"))});
    TodoScreen *page = screen();
    page->tickOff(QStringLiteral("todo-0001"));
    page->tickOff(QStringLiteral("todo-0002"));
    EXPECT_FALSE(done(QStringLiteral("todo-0001"))) << "not before its exit has run";
    // Both rows are leaving at once, in the order they were ticked; neither exit cuts the other
    // short.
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
    // The offer lapses by the fixture's clock, so four seconds pass here without waiting for them.
    clock().advance(4000);
    settleStartedWork();
    EXPECT_TRUE(page->undoMessage().isEmpty());
}

// Switching the list takes away the row whose exit was running, so the completion cannot wait for
// its end. It is written during the switch, which is why nothing is awaited before the check.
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
    // The page can hold checkboxes that are not shown at the moment, so the one visible within the
    // page is picked; a click on a hidden one would prove nothing.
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
    const TodoTexts &l = todoTexts();
    // The wording depends on whether the list mixes open and done tasks. 3 + 2 takes one text with
    // the total of 5; 3 + 0 and 0 + 2 both take the other, with 3 and 2. The last case spells out
    // the singular.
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
        // Started detached, because the coroutine waits for the question to be answered and the
        // test has to press the button itself.
        detach(page->deleteAll(), page, "test delete all");
        settleStartedWork();
        auto *message = nav->findChild<QLabel *>(QStringLiteral("todoConfirmMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), c.message) << c.open << " + " << c.closed;
        nav->findChild<QAbstractButton *>(QStringLiteral("todoConfirmDelete"))->click();
        settleStartedWork();
        EXPECT_TRUE(todos->items().isEmpty());
        // The bar counts open and done tasks together, 5 in the first case, and a single undo
        // restores them all.
        EXPECT_EQ(page->undoMessage(), l.todoDeletedAll(c.open + c.closed));
        page->undoNow();
        EXPECT_EQ(todos->items().size(), c.open + c.closed) << "undone";
        // Removes this page before the next case, whose lookups go through the navigator.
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

// The page rebuilds its rows whenever the todos change (a sync reply, an
// edit elsewhere); a delete the user confirmed meanwhile still happens.
TEST_F(TodoScreenTest, ADeleteConfirmedWhileTheRowsWereRebuiltStillHappens) {
    // Three weekly occurrences of one series on days 0, 7 and 14, and one unrelated task that must
    // survive each delete.
    QList<TodoItem> items;
    for (int i = 0; i < 3; ++i) {
        TodoItem t = todo(QStringLiteral("todo-s%1").arg(i), QStringLiteral("Water"));
        t.seriesUgid = QStringLiteral("series-rebuilt");
        t.seriesRule = QStringLiteral("weekly");
        t.dueDate = day(7 * i);
        items << t;
    }
    items << todo(QStringLiteral("todo-plain"), QStringLiteral("Plain"));
    // The rebuild comes at two different moments: while the question is open, or after the answer
    // while the row slides out. In both, the tile that began the delete is gone before the delete
    // is carried out.
    const struct {
        const char *id;
        bool swipe;  // the swipe past the threshold, else the drawer's button
        const char *answer;
        bool rebuildWhileSliding;  // else while the question is open
        QStringList gone;
    } cases[] = {
        {"todo-s0", true, "todo-series-following", false, {"todo-s0", "todo-s1", "todo-s2"}},
        {"todo-s0", false, "todo-series-onlyThis", false, {"todo-s0"}},
        {"todo-s0", true, "todo-series-following", true, {"todo-s0", "todo-s1", "todo-s2"}},
    };
    for (const auto &c : cases) {
        putTodos(*todos, items);
        TodoScreen *page = screen();
        TodoTile *tile = page->tileOf(QString::fromLatin1(c.id));
        ASSERT_NE(tile, nullptr);
        if (c.swipe) {
            // From the end edge toward the start, past the threshold; the
            // pointer at fixed places of the tile while the content slides.
            QWidget *content = tile->row()->content();
            const int y = tile->height() / 2;
            // The content moves with the pointer, so a fixed place on the tile is a different
            // place on the content at each step. Mapping afresh each time keeps the swipe from
            // being measured against the moving widget.
            const auto at = [&](int x) { return content->mapFrom(tile, QPoint(x, y)); };
            QTest::mousePress(content, Qt::LeftButton, {}, at(tile->width() - 20));
            // Goes in 40-pixel steps instead of one jump, so the row sees a drag: a tile 400 wide
            // gets 360, 320 and so on down to 40, then the release at 10.
            for (int x = tile->width() - 40; x >= 10; x -= 40) QTest::mouseMove(content, at(x));
            QTest::mouseRelease(content, Qt::LeftButton, {}, at(10));
        } else {
            tile->pressEnd();
        }
        settleStartedWork();
        auto *answer = nav->findChild<QAbstractButton *>(QString::fromLatin1(c.answer));
        ASSERT_NE(answer, nullptr);
        // Meanwhile another change rebuilds the rows, under the question or
        // while the row slides out after it.
        if (c.rebuildWhileSliding) {
            // The row may be destroyed while the wait below runs the event loop; a QPointer turns
            // null then, and the wait simply goes on failing instead of touching a dead widget.
            QPointer<SlidableRow> row = tile->row();
            answer->click();
            ASSERT_TRUE(waitUntil([&] {
                // Looked up again on each poll, because the slide starts some time after the
                // answer is clicked.
                auto *slide = row ? row->findChild<QPropertyAnimation *>() : nullptr;
                return slide && slide->state() == QAbstractAnimation::Running;
            }));
        }
        todos->add(QStringLiteral("From elsewhere"));
        // The old rows go at once, as they do from the app's own event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!c.rebuildWhileSliding) {
            settleStartedWork();
            EXPECT_NE(page->tileOf(QString::fromLatin1(c.id)), tile) << "the rows were rebuilt";
            answer->click();
        }
        // Waited for, since the delete may follow the slide; the other ids of the series are
        // checked once the first is gone.
        ASSERT_TRUE(waitUntil([&] { return !todos->byId(QString::fromLatin1(c.id)); })) << c.answer;
        for (const QString &id : c.gone) EXPECT_FALSE(todos->byId(id)) << id.toStdString();
        EXPECT_TRUE(todos->byId(QStringLiteral("todo-plain")));
        EXPECT_FALSE(page->undoMessage().isEmpty());
        page->undoNow();
        // One undo brings back the whole group, so after "following" all three occurrences return.
        for (const QString &id : c.gone) EXPECT_TRUE(todos->byId(id)) << id.toStdString() << " restored";
        nav->pop();
        settleStartedWork();
    }
}

// The card shows a short urgent selection but counts all open tasks, and it switches its layout by
// width relative to the text size. Its undo rule on a list switch differs from the page's.
TEST_F(TodoScreenTest, TheHomeCardShowsFourUrgentRowsCountsEveryOpenTaskAndMakesRoomForLargeText) {
    QList<TodoItem> items;
    for (int i = 0; i < 6; ++i) {
        TodoItem t = todo(QStringLiteral("todo-u%1").arg(i), QStringLiteral("Urgent %1").arg(i));
        t.dueDate = day(-i);
        items << t;
    }
    // Has no due day, so it is never urgent, yet it brings the count to 7.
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
    // Switching commits the tick at once, as on the page, but here the undo is still offered
    // afterwards.
    card->pick(QStringLiteral("list-none"));
    EXPECT_TRUE(done(QStringLiteral("todo-u1")));
    EXPECT_EQ(card->undoMessage(), todoTexts().todoMovedToArchive());

    // At double text size the limit is 280 × 2 = 560, so a card of 500 is narrow although it is
    // wider than the 460 that was not narrow before. The text size makes the difference, not the
    // width.
    TextScale::setOverride(2.0);
    card->setFixedWidth(500);
    settleStartedWork();
    EXPECT_TRUE(card->narrow()) << "500 is below 280 × 2";
    auto *seeAll = card->findChild<QWidget *>(QStringLiteral("todoHomeSeeAll"));
    auto *header = card->findChild<QWidget *>(QStringLiteral("todoHomeHeader"));
    ASSERT_NE(seeAll, nullptr);
    ASSERT_NE(header, nullptr);
    EXPECT_FALSE(header->isAncestorOf(seeAll)) << "See all stands on its own line";
    // Both places are mapped into the card, since the two widgets no longer share a parent line;
    // the link must begin at or below the header's bottom edge.
    EXPECT_GE(seeAll->mapTo(card, QPoint()).y(), header->mapTo(card, QPoint()).y() + header->height());
}

// The user-list tabs, from a store that holds three synced lists.
class TodoTabDragTest : public FocusUiTest {
protected:
    void SetUp() override {
        FocusUiTest::SetUp();
        MotionPrefs::setOverride(true);
        TodoSnapshot s;
        s.listsSynced = true;
        for (int i = 0; i < 3; ++i) {
            TodoList l;
            l.listUgid = QStringLiteral("list-drag-%1").arg(i);
            l.name = QStringLiteral("List %1").arg(i);
            // Spaced 1024 apart (1024, 2048, 3072), so the lists begin in the order of their
            // numbers.
            l.sortOrder = 1024 * (i + 1);
            s.lists << l;
        }
        // Must come before the provider loads, because loading is what brings the stored lists
        // into memory.
        TodoRepository(TodoRepository::of(context().todo().store())).save(s, {});
        todos = &context().todoProvider();
        await(todos->ensureLoaded());
        window();
    }
    void TearDown() override {
        MotionPrefs::setOverride(std::nullopt);
        FocusUiTest::TearDown();
    }
    QStringList order() const {
        QStringList out;
        for (const TodoList &l : TodoList::sorted(todos->userLists())) out << *l.listUgid;
        return out;
    }
    // Loads through a fresh repository, so it shows what was really written; order() shows what
    // the provider holds in memory.
    QStringList storedOrder() {
        QStringList out;
        for (const TodoList &l :
             TodoList::sorted(TodoRepository(TodoRepository::of(context().todo().store())).load().lists))
            out << *l.listUgid;
        return out;
    }
    // The number belongs to the list's id, not to its place, so tab 0 remains the same list after
    // it has been moved to the end.
    QWidget *tab(TodoScreen *page, int i) {
        return page->findChild<QWidget *>(QStringLiteral("todoListTab:list-drag-%1").arg(i));
    }
    // Press, hold, move by `dx` (in the strip's own places) and let go.
    void drag(TodoScreen *page, int i, int dx, qint64 holdMs) {
        QWidget *chip = tab(page, i);
        ASSERT_NE(chip, nullptr);
        QWidget *strip = chip->parentWidget();
        const QPoint start = chip->geometry().center();
        // The chip may follow the pointer, so places are kept in the strip, which stays put, and
        // are mapped to the chip at each event.
        const auto at = [&](QPoint p) { return chip->mapFrom(strip, p); };
        QTest::mousePress(chip, Qt::LeftButton, {}, at(start));
        // The hold is measured on the fixture's clock. Advancing it before the first move is what
        // separates a long press from a tap.
        clock().advance(holdMs);
        settleStartedWork();
        // Moves in quarters of the way, so a distance of 200 passes 50, 100, 150 and 200 and the
        // strip can react between them.
        for (int step = 1; step <= 4; ++step) QTest::mouseMove(chip, at(start + QPoint(dx * step / 4, 0)));
        QTest::mouseRelease(chip, Qt::LeftButton, {}, at(start + QPoint(dx, 0)));
        settleStartedWork();
    }

    TodoProvider *todos = nullptr;
};

TEST_F(TodoTabDragTest, ALongPressDragOfAUserListTabReordersTheLists) {
    auto *page = new TodoScreen(context());
    nav->push(page);
    settleStartedWork();
    const QStringList start = {QStringLiteral("list-drag-0"), QStringLiteral("list-drag-1"),
                               QStringLiteral("list-drag-2")};
    ASSERT_EQ(order(), start);
    // The distance from one tab's left edge to the next, taken from the layout so that the drags
    // fit whatever width the tabs get.
    const int step = tab(page, 1)->x() - tab(page, 0)->x();

    // The first list past the other two: it ends up last.
    drag(page, 0, 2 * step + 10, 450);
    const QStringList moved = {QStringLiteral("list-drag-1"), QStringLiteral("list-drag-2"),
                               QStringLiteral("list-drag-0")};
    EXPECT_EQ(order(), moved);
    EXPECT_EQ(storedOrder(), moved) << "the new order is in the store";
    EXPECT_EQ(page->list(), std::nullopt) << "a drop is no tap: the selection stays";
    // The strip is drawn again in the new order.
    EXPECT_LT(tab(page, 2)->x(), tab(page, 0)->x());

    // A press let go before the hold is a tap (it selects), never a drag.
    drag(page, 2, -2 * step, 200);
    EXPECT_EQ(order(), moved);

    // The default tab is no drag handle: held and moved, nothing moves.
    QWidget *fixed = page->findChild<QWidget *>(QStringLiteral("todoListTab:default"));
    ASSERT_NE(fixed, nullptr);
    QTest::mousePress(fixed, Qt::LeftButton, {}, fixed->rect().center());
    // The same 450 ms that lifted a user's list above, so the tab's kind is the one thing that can
    // explain why nothing moves.
    clock().advance(450);
    settleStartedWork();
    QTest::mouseMove(fixed, fixed->rect().center() + QPoint(3 * step, 0));
    QTest::mouseRelease(fixed, Qt::LeftButton, {}, fixed->rect().center() + QPoint(3 * step, 0));
    settleStartedWork();
    EXPECT_EQ(order(), moved);
}

}  // namespace
}  // namespace quillory::test
