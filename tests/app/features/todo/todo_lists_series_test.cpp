#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/features/todo/todo_test_support.h"
#include "app_context.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo_focus_tasks.h"
#include "features/todo/todo_repeat.h"
#include "utils/async.h"

using namespace quillory;

namespace {

// The provider on the test's clock against a transport that answers with no
// todos and, unless told otherwise, the user's (empty) lists.
class TodoListsSeriesTest : public test::AppTest {
protected:
    // The provider's transport captures this fixture, so the provider goes first and what it
    // started is run out while the fixture still stands.
    void TearDown() override {
        provider.reset();
        test::settleStartedWork();
        AppTest::TearDown();
    }
    // Calling it again replaces the provider, and references from an earlier call are then
    // dangling. The first sync is over on return, so it cannot mix with the changes a test makes.
    TodoProvider &make(bool listsKnown = true) {
        // The two answers differ only in the "lists" key. An empty array means the user has no
        // lists; a missing key leaves listsSynced() false.
        answer = listsKnown ? Json::parse(R"({"data": {"todos": [], "lists": [], "server_now_ms": 0}})")
                            : Json::parse(R"({"data": {"todos": [], "server_now_ms": 0}})");
        TodoProvider::Seams seams;
        // Reads the member at the time of the request, so answer has to outlive the provider.
        seams.transport = [this](QString, QString, std::optional<Json>) -> QCoro::Task<Json> { co_return answer; };
        seams.token = [] { return QStringLiteral("token"); };
        seams.isLocalDataOwner = []() -> QCoro::Task<bool> { co_return true; };
        provider = std::make_unique<TodoProvider>(TodoProvider::Pieces{context().clock(), context().preferences(),
                                                                       context().sessionCleanup(), context().notices()},
                                                  std::move(seams));
        test::await(provider->ensureLoaded());
        test::waitUntil([&] { return !provider->isSyncing(); });
        return *provider;
    }
    // A weekly series of `n` starting on `first`, made through setRepeat.
    QList<TodoItem> weekly(TodoProvider &p, const QString &title, const QString &first, int n) {
        const TodoItem head = *p.add(title, false, first);
        // The first day counts as one occurrence, hence n - 1 weeks: five from 2025-03-03 end 28
        // days later on 03-31, giving 03-03, 03-10, 03-17, 03-24 and 03-31.
        const QString until = TodoRepeat::addDays(first, 7 * (n - 1));
        // The last argument is the row as it stands now, looked up again by its id.
        p.setRepeat(head.todoUgid, TodoRepeatRule::weekly, until, *p.byId(head.todoUgid));
        return p.seriesRows(*p.byId(head.todoUgid)->seriesUgid);
    }

    // Declared before provider and so destroyed after it, as the transport reads it.
    Json answer;
    std::unique_ptr<TodoProvider> provider;
};

TEST_F(TodoListsSeriesTest, CreatingIsRefusedBeforeTheListsAreKnownForABlankNameAndAtTheLimit) {
    TodoProvider &early = make(false);
    EXPECT_FALSE(early.listsSynced());
    EXPECT_EQ(early.createList(QStringLiteral("Work"), std::nullopt), std::nullopt);
    EXPECT_TRUE(early.userLists().isEmpty());

    // Replaces the provider behind early, which must not be used from here on.
    TodoProvider &p = make(true);
    ASSERT_TRUE(p.listsSynced());
    EXPECT_EQ(p.createList(QStringLiteral("   "), std::nullopt), std::nullopt);
    // Two repairs at once: the 70 characters are cut to 60, and an icon name that is not valid
    // becomes general:tasks. Neither makes the call fail.
    const TodoList first = *p.createList(QString(70, QLatin1Char('x')), QStringLiteral("Bad Icon"));
    EXPECT_EQ(first.name.size(), 60);
    EXPECT_EQ(first.icon, QStringLiteral("general:tasks"));
    EXPECT_EQ(first.sortOrder, 1024);
    EXPECT_TRUE(first.dirty);
    // New lists go to the end in steps of 1024, so the second gets 1024 + 1024 = 2048.
    EXPECT_EQ(p.createList(QStringLiteral("Two"), QStringLiteral("subjects:math"))->sortOrder, 2048);
    // Starts at 2 because two lists exist already; 98 more bring the count to the limit of 100.
    for (int i = 2; i < TodoProvider::kMaxLists; ++i) ASSERT_TRUE(p.createList(QStringLiteral("L%1").arg(i), {}));
    EXPECT_EQ(p.userLists().size(), 100);
    EXPECT_EQ(p.createList(QStringLiteral("One too many"), {}), std::nullopt);
    // The place is free at once, without waiting for the server to hear of the delete.
    p.deleteList(*first.listUgid);
    EXPECT_TRUE(p.createList(QStringLiteral("Room again"), {}));
}

TEST_F(TodoListsSeriesTest, RenameReIconAndReorder) {
    TodoProvider &p = make();
    const TodoList a = *p.createList(QStringLiteral("A"), {});
    const TodoList b = *p.createList(QStringLiteral("B"), {});
    const TodoList c = *p.createList(QStringLiteral("C"), {});
    QSignalSpy changes(&p, &TodoProvider::changed);

    p.renameList(*a.listUgid, QStringLiteral("  A  "));  // the same once cleaned
    // A blank name leaves the old one in place; like an unknown id or an unchanged icon it must
    // not announce a change.
    p.renameList(*a.listUgid, QStringLiteral(" "));
    p.renameList(QStringLiteral("list-nowhere"), QStringLiteral("X"));
    p.setListIcon(*a.listUgid, QStringLiteral("general:tasks"));
    EXPECT_EQ(changes.size(), 0);
    p.renameList(*a.listUgid, QStringLiteral("Alpha"));
    p.setListIcon(*a.listUgid, QStringLiteral("subjects:math"));
    EXPECT_EQ(changes.size(), 2);
    // Place 0 belongs to the entry without a name, so the user's lists begin at 1 here.
    EXPECT_EQ(p.lists()[1].name, QStringLiteral("Alpha"));
    EXPECT_EQ(p.lists()[1].icon, QStringLiteral("subjects:math"));
    EXPECT_GT(p.lists()[1].clientUpdatedAtMs, a.clientUpdatedAtMs);

    // These positions count the user's lists alone: 0 is Alpha, not the nameless entry.
    p.reorderLists(0, 5);  // clamped to the last place
    QStringList names;
    for (const TodoList &l : p.lists()) names << l.name;
    EXPECT_EQ(names, (QStringList{QString(), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("Alpha")}));
    // The moved list takes the order of the last one plus 1024: 3072 + 1024 = 4096.
    EXPECT_EQ(p.lists()[3].sortOrder, c.sortOrder + 1024);
    const int before = int(changes.size());
    // A start beyond the end and a move onto the same place both do nothing.
    p.reorderLists(7, 0);
    p.reorderLists(1, 1);
    EXPECT_EQ(changes.size(), before);
    Q_UNUSED(b);
}

TEST_F(TodoListsSeriesTest, DeletingAListSendsItsTodosHomeUnmarkedAndEverySurfaceForgetsIt) {
    TodoProvider &p = make();
    const TodoList work = *p.createList(QStringLiteral("Work"), {});
    const TodoItem inside = *p.add(QStringLiteral("Report"), true, std::nullopt, std::nullopt, work.listUgid);
    // The state just before the list goes, against which stamp and dirty mark are compared.
    const TodoItem sent = *p.byId(inside.todoUgid);
    for (TodoSurface s : {TodoSurface::page, TodoSurface::home, TodoSurface::panel}) p.selectList(s, work.listUgid);
    EXPECT_EQ(p.selectedListFor(TodoSurface::home), work.listUgid);

    p.deleteList(*work.listUgid);
    const TodoItem moved = *p.byId(inside.todoUgid);
    EXPECT_EQ(moved.listUgid, std::nullopt);
    EXPECT_EQ(moved.clientUpdatedAtMs, sent.clientUpdatedAtMs);
    EXPECT_EQ(moved.dirty, sent.dirty);
    EXPECT_TRUE(p.pendingListDeletes().contains(*work.listUgid));
    for (TodoSurface s : {TodoSurface::page, TodoSurface::home, TodoSurface::panel})
        EXPECT_EQ(p.selectedListFor(s), std::nullopt);

    // Choosing a gone list clears the entry; choosing the same again is quiet.
    QSignalSpy changes(&p, &TodoProvider::changed);
    // The list is gone and the page's choice is already empty, so clearing it changes nothing and
    // stays silent.
    p.selectList(TodoSurface::page, work.listUgid);
    EXPECT_EQ(changes.size(), 0);
}

TEST_F(TodoListsSeriesTest, DeleteFollowingEndsTheSeriesAndGivesAnUndoList) {
    TodoProvider &p = make();
    const QList<TodoItem> rows = weekly(p, QStringLiteral("Gym"), QStringLiteral("2025-03-03"), 5);
    ASSERT_EQ(rows.size(), 5);
    const TodoItem middle = rows[2];
    EXPECT_EQ(p.thisAndFollowing(middle).size(), 3);

    const auto first = p.deleteFollowing(middle.todoUgid);
    EXPECT_EQ(first.count, 3);
    // The undo list holds the three deleted rows first and then the two earlier ones, whose end
    // date was changed: 3 + 2 = 5.
    ASSERT_EQ(first.undo.size(), 5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(first.undo[i].todoUgid, rows[2 + i].todoUgid);
    EXPECT_EQ(first.undo[3], rows[0]);  // as it was
    EXPECT_EQ(first.undo[4], rows[1]);
    const auto left = p.seriesRows(*middle.seriesUgid);
    ASSERT_EQ(left.size(), 2);
    // The day before the first deleted occurrence, 2025-03-17.
    for (const TodoItem &t : left) EXPECT_EQ(t.seriesUntil, QStringLiteral("2025-03-16"));
    for (int i = 2; i < 5; ++i) EXPECT_TRUE(p.pendingDeletes().contains(rows[i].todoUgid));

    // Again from a later one that is already gone: nothing.
    EXPECT_EQ(p.deleteFollowing(rows[3].todoUgid).count, 0);
    // Undo, then the same delete twice: the second leaves the ended rows out.
    p.restoreMany(first.undo);
    EXPECT_EQ(p.seriesRows(*middle.seriesUgid).size(), 5);
    EXPECT_EQ(p.byId(rows[0].todoUgid)->seriesUntil, rows[0].seriesUntil);
    // From 03-24 on: rows 3 and 4 go, and rows 0 to 2 now end on 03-23.
    p.deleteFollowing(rows[3].todoUgid);
    const qint64 stamp = p.byId(rows[0].todoUgid)->clientUpdatedAtMs;
    const auto again = p.deleteFollowing(rows[2].todoUgid);
    // Rows 3 and 4 went with the call before, so only row 2 is left to delete.
    EXPECT_EQ(again.count, 1);
    // rows 0 and 1 ended on 03-23 before, now on 03-16: both change once more;
    // a third call on the same day leaves them out.
    EXPECT_EQ(again.undo.size(), 3);
    EXPECT_GT(p.byId(rows[0].todoUgid)->clientUpdatedAtMs, stamp);
    // Brings back the deleted row 2 alone; rows 0 and 1 keep their end on 03-16, which is what the
    // next call has to find.
    p.restoreMany({again.undo[0]});
    const auto third = p.deleteFollowing(rows[2].todoUgid);
    EXPECT_EQ(third.count, 1);
    EXPECT_EQ(third.undo.size(), 1) << "already ended the day before: not stamped, not in the undo list";

    const TodoItem single = *p.add(QStringLiteral("Alone"));
    const auto alone = p.deleteFollowing(single.todoUgid);
    EXPECT_EQ(alone.count, 1);
    ASSERT_EQ(alone.undo.size(), 1);
    EXPECT_EQ(alone.undo[0], single);
    EXPECT_EQ(p.deleteFollowing(QStringLiteral("todo-nowhere")).count, 0);
}

TEST_F(TodoListsSeriesTest, UpdateSeriesFromEditsOnlyFromTheDayOnAndMovesOpenOnesTogether) {
    TodoProvider &p = make();
    const TodoList work = *p.createList(QStringLiteral("Work"), {});
    p.add(QStringLiteral("Already in Work"), false, std::nullopt, std::nullopt, work.listUgid);
    const QList<TodoItem> rows = weekly(p, QStringLiteral("Gym"), QStringLiteral("2025-03-03"), 5);
    // One finished occurrence within the range: it takes the edits but keeps its place in the
    // order.
    p.setCompleted(rows[3].todoUgid, true);
    const TodoItem doneBefore = *p.byId(rows[3].todoUgid);
    const QString series = *rows[0].seriesUgid;

    QSignalSpy changes(&p, &TodoProvider::changed);
    // Each argument has its own rule: an empty title keeps the old one, the notes are trimmed,
    // priority 9 is lowered to 3, and a label id that is not valid becomes none.
    p.updateSeriesFrom(series, QStringLiteral("2025-03-17"), QString(), QStringLiteral(" notes "), 9, work.listUgid,
                       QStringLiteral("bad id!"));
    // Three rows change, but there is one notice for the whole call.
    EXPECT_EQ(changes.size(), 1);
    const QList<TodoItem> after = p.seriesRows(series);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(after[i], rows[i]) << "earlier occurrences are never changed";
    // -1 means that no open row has been met yet; the first one sets the order the others must
    // share.
    qint64 openOrder = -1;
    for (int i = 2; i < 5; ++i) {
        const TodoItem &t = after[i];
        EXPECT_EQ(t.title, QStringLiteral("Gym"));
        EXPECT_EQ(t.notes, QStringLiteral("notes"));
        EXPECT_EQ(t.priority, 3);
        EXPECT_EQ(t.listUgid, work.listUgid);
        EXPECT_EQ(t.labelUgid, std::nullopt);
        EXPECT_EQ(t.dueDate, rows[i].dueDate);
        EXPECT_TRUE(t.dirty);
        if (t.isCompleted) {
            EXPECT_EQ(t.sortOrder, doneBefore.sortOrder);
        } else {
            if (openOrder < 0) openOrder = t.sortOrder;
            EXPECT_EQ(t.sortOrder, openOrder) << "one order for every open occurrence that moves";
        }
    }
    // One step after the item already there: 1024 + 1024.
    EXPECT_EQ(openOrder, 2048);  // after the list's one item

    // Nothing to change: no save, no notice, no sync.
    p.updateSeriesFrom(series, QStringLiteral("2025-03-17"), QStringLiteral("Gym"), QStringLiteral("notes"), 3,
                       work.listUgid, std::nullopt);
    // The values passed now equal the stored ones after cleaning, so the count stays at the one
    // notice from before.
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(TodoListsSeriesTest, TheFocusTaskSourceReadsThroughToTheTodos) {
    TodoProvider &p = make();
    TodoFocusTasks tasks(p);
    QSignalSpy told(&tasks, &FocusTaskSource::changed);
    EXPECT_TRUE(tasks.isLoaded());
    EXPECT_EQ(tasks.task(QStringLiteral("todo-nowhere")), std::nullopt);
    const TodoItem a = *p.add(QStringLiteral("Essay"));
    const TodoItem b = *p.add(QStringLiteral("Read"));
    EXPECT_EQ(tasks.task(a.todoUgid), (FocusTask{a.todoUgid, QStringLiteral("Essay"), std::nullopt, false}));
    p.skip(a.todoUgid);
    EXPECT_TRUE(tasks.task(a.todoUgid)->completed) << "a skipped todo counts as done";
    p.deleteItem(b.todoUgid);
    EXPECT_EQ(tasks.task(b.todoUgid), std::nullopt) << "gone at once, before any sync";
    // A lower bound, so the test does not depend on exactly how many notices the calls give.
    EXPECT_GE(told.size(), 3);
    p.resetForLogout();
    EXPECT_FALSE(tasks.isLoaded());
    EXPECT_EQ(tasks.task(a.todoUgid), std::nullopt);
}

}  // namespace
