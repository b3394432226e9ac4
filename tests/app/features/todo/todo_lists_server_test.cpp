#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/features/todo/todo_test_support.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/common/sync_errors.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo_repeat.h"
#include "seed.h"
#include "services/notices.h"
#include "store.h"
#include "support/manual_clock.h"
#include "utils/async.h"

using namespace quillory;

namespace {

// Lists and series edits against the in-process stand-in.
class TodoListsServerTest : public test::AppServerTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the session is opened on the environment it
        // prepares. The address matches the one seeded later, so both touch the same account.
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
    }
    void TearDown() override {
        // The provider was built from pieces of the environment's context and its transport
        // captures this fixture, so it goes first, then the work it started is settled, and the
        // base takes the environment down last.
        provider.reset();
        test::settleStartedWork();
        AppServerTest::TearDown();
    }
    TodoProvider &make() {
        TodoProvider::Seams seams;
        // The arguments are taken by value because this is a coroutine: references could dangle
        // once it suspends. The captured pointer lives in the closure, not in the coroutine frame,
        // so the closure has to outlive a call in flight.
        seams.transport = [this](QString path, QString method, std::optional<Json> body) -> QCoro::Task<Json> {
            co_return co_await silentApiCall(path, method, body);
        };
        provider = std::make_unique<TodoProvider>(
            TodoProvider::Pieces{_env.context().clock(), _env.context().preferences(), _env.context().sessionCleanup(),
                                 _env.context().notices()},
            std::move(seams));
        test::await(provider->ensureLoaded());
        idle();
        return *provider;
    }
    void idle() {
        // Two waits are needed: work settled after the first sync ends may itself begin another
        // one, and the checks must not run in the middle of it.
        test::waitUntil([&] { return !provider->isSyncing(); });
        test::settleStartedWork();
        test::waitUntil([&] { return !provider->isSyncing(); });
    }
    void sync() {
        test::await(provider->syncNow(true));
        idle();
    }
    // Columns are read by position: 0 is the id, 1 the JSON body, 2 the deleted flag. Deleted rows
    // are not filtered out, so they count towards the size.
    std::vector<qserver::Row> serverLists() {
        return server->services().store->query("SELECT list_ugid, body, deleted FROM todo_lists ORDER BY rowid");
    }
    // Columns here are 0 for the body, 1 for the deleted flag and 2 for the stamp, unlike the list
    // query above.
    std::vector<qserver::Row> serverTodo(const QString &id) {
        return server->services().store->query("SELECT body, deleted, stamp_ms FROM todos WHERE todo_ugid = ?",
                                               {id.toStdString()});
    }

    std::unique_ptr<TodoProvider> provider;
};

TEST_F(TodoListsServerTest, AListMadeRenamedReIconedAndDeletedLeavesATombstoneAndItsTodosAtHome) {
    TodoProvider &p = make();
    ASSERT_TRUE(p.listsSynced());
    const TodoList work = *p.createList(QStringLiteral("Work"), QStringLiteral("general:tasks"));
    const TodoItem report = *p.add(QStringLiteral("Report"), true, std::nullopt, std::nullopt, work.listUgid);
    sync();
    ASSERT_EQ(serverLists().size(), 1u);
    // Both edits are made before one sync, so the single body read back must carry the new name
    // and the new icon together.
    p.renameList(*work.listUgid, QStringLiteral("Office"));
    p.setListIcon(*work.listUgid, QStringLiteral("subjects:math"));
    sync();
    const auto body = nlohmann::json::parse(qserver::asText(serverLists()[0][1]));
    EXPECT_EQ(body["name"], "Office");
    EXPECT_EQ(body["icon"], "subjects:math");

    const qint64 stamp = p.byId(report.todoUgid)->clientUpdatedAtMs;
    p.deleteList(*work.listUgid);
    sync();
    EXPECT_TRUE(p.pendingListDeletes().isEmpty());
    ASSERT_EQ(serverLists().size(), 1u);
    EXPECT_EQ(qserver::asInt(serverLists()[0][2]), 1) << "a tombstone";
    const TodoItem home = *p.byId(report.todoUgid);
    EXPECT_EQ(home.listUgid, std::nullopt);
    EXPECT_EQ(home.clientUpdatedAtMs, stamp);
    EXPECT_FALSE(home.dirty);
    const auto row = serverTodo(report.todoUgid);
    ASSERT_EQ(row.size(), 1u);
    const auto todo = nlohmann::json::parse(qserver::asText(row[0][0]));
    EXPECT_TRUE(!todo.contains("list_ugid") || todo["list_ugid"].is_null());
}

TEST_F(TodoListsServerTest, WithAHundredListsThereANewLocalListIsRefusedAndNamed) {
    TodoProvider &p = make();
    // A peer fills the account's lists after the first sync.
    nlohmann::json lists = nlohmann::json::array();
    // Counting from 100000 gives ids of one length, list-100000 to list-100099.
    for (int i = 0; i < 100; ++i)
        lists.push_back({{"list_ugid", "list-" + std::to_string(100000 + i)}, {"name", "L"}, {"sort_order", i}});
    qserver::applySeed(server->services(), {{"accounts", {{{"email", "ada@example.org"}, {"todo_lists", lists}}}}});
    const TodoList work = *p.createList(QStringLiteral("Work"), {});
    const TodoItem inside = *p.add(QStringLiteral("In it"), true, std::nullopt, std::nullopt, work.listUgid);
    // The spy starts after the local edits, so the one notice it counts comes from the sync.
    QSignalSpy notices(&_env.context().notices(), &Notices::info);
    sync();
    EXPECT_EQ(p.userLists().size(), 100);
    for (const TodoList &l : p.userLists()) EXPECT_NE(l.listUgid, work.listUgid);
    EXPECT_EQ(p.byId(inside.todoUgid)->listUgid, std::nullopt) << "its todos are in Tasks";
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0][0].toString().contains(QStringLiteral("\u201CWork\u201D")));
}

TEST_F(TodoListsServerTest, DeleteFollowingThenUndoAfterTheSyncBringsTheRowsBackNewer) {
    TodoProvider &p = make();
    const TodoItem head = *p.add(QStringLiteral("Gym"), false, QStringLiteral("2025-03-03"));
    // Weekly from 3 to 31 March gives the 3rd, 10th, 17th, 24th and 31st, hence the five rows
    // expected below.
    p.setRepeat(head.todoUgid, TodoRepeatRule::weekly, QStringLiteral("2025-03-31"), *p.byId(head.todoUgid));
    sync();
    // This copy is from before the delete; its stamps and end days are what the restored rows are
    // measured against.
    const QList<TodoItem> rows = p.seriesRows(*p.byId(head.todoUgid)->seriesUgid);
    ASSERT_EQ(rows.size(), 5);
    // Row 2 is the 17th, so rows 2 to 4 go and rows 0 and 1 stay.
    const auto gone = p.deleteFollowing(rows[2].todoUgid);
    sync();
    for (int i = 2; i < 5; ++i) EXPECT_EQ(qserver::asInt(serverTodo(rows[i].todoUgid)[0][1]), 1);
    _env.clock().advance(60'000);
    p.restoreMany(gone.undo);
    sync();
    // Starts at 0 although the first two rows were not deleted: they too must have their former
    // end day and a newer stamp after the undo.
    for (int i = 0; i < 5; ++i) {
        const auto row = serverTodo(rows[i].todoUgid);
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(qserver::asInt(row[0][1]), 0) << "live again: " << i;
        EXPECT_GT(qserver::asInt(row[0][2]), rows[i].clientUpdatedAtMs);
        EXPECT_EQ(p.byId(rows[i].todoUgid)->seriesUntil, rows[i].seriesUntil);
        EXPECT_FALSE(p.byId(rows[i].todoUgid)->dirty);
    }
}

}  // namespace
