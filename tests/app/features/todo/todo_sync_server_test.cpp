#include <gtest/gtest.h>

#include <QSignalSpy>
#include <fstream>

#include "app/features/todo/todo_test_support.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "features/common/sync_errors.h"
#include "features/todo/todo.provider.h"
#include "seed.h"
#include "services/notices.h"
#include "services/preferences.h"
#include "services/session_cleanup.service.h"
#include "store.h"
#include "support/manual_clock.h"
#include "utils/async.h"

using namespace quillory;

namespace {

// The provider against the in-process stand-in, its requests read from the
// service's log. `during` runs once a reply has arrived, before the run reads
// it: the moment something happens "while the request is out".
class TodoSyncServerTest : public test::AppServerTest {
protected:
    // bodiesSince() reads this log, so it has to be switched on in the server's options.
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
        // The service counts in seconds and the app in milliseconds, hence the division.
        now = _env.clock().nowMs() / 1000;  // the service's clock and the app's agree
    }
    // The provider goes first so that it starts nothing new; work already under way then settles
    // before the base class takes its environment down.
    void TearDown() override {
        provider.reset();
        test::settleStartedWork();
        AppServerTest::TearDown();
    }

    // Replaces the current provider. With load set, it returns once the first load and the runs
    // that follow it are over, so requests logged later belong to the test's own steps.
    TodoProvider &make(bool load = true) {
        TodoProvider::Seams seams;
        // The arguments are taken by value because the coroutine still needs them after it has
        // been suspended, when references could be dangling.
        seams.transport = [this](QString path, QString method, std::optional<Json> body) -> QCoro::Task<Json> {
            Json reply = co_await silentApiCall(path, method, body);
            if (during) {
                // The hook is moved out and cleared before it runs, so it fires once even if it
                // sets off another request. The explicit nullptr is needed because a moved-from
                // std::function has no specified content.
                const auto hook = std::move(during);
                during = nullptr;
                hook();
            }
            co_return reply;
        };
        provider = std::make_unique<TodoProvider>(
            TodoProvider::Pieces{_env.context().clock(), _env.context().preferences(), _env.context().sessionCleanup(),
                                 _env.context().notices()},
            std::move(seams));
        if (load) {
            test::await(provider->ensureLoaded());
            idle();
        }
        return *provider;
    }
    // Until the run in flight and any it asked for are over.
    // Batched runs are slow under the sanitizers; a run that never ends still fails.
    void idle() {
        constexpr auto patience = std::chrono::seconds(60);
        ASSERT_TRUE(test::waitUntil([&] { return !provider->isSyncing(); }, patience));
        // Settling may start a follow-up run, so the flag has to be waited on a second time.
        test::settleStartedWork();
        ASSERT_TRUE(test::waitUntil([&] { return !provider->isSyncing(); }, patience));
    }
    // Does not move the clock. During a retry wait even this forced run sends nothing, so a test
    // must first advance past the wait.
    void sync() {
        test::await(provider->syncNow(true));
        idle();
    }
    // Replaces the faults in force with this one. The rule must be one that parseFaultRule
    // accepts, since its result is dereferenced at once.
    void fail(const std::string &rule) { server->services().faults.set({*qserver::parseFaultRule(rule)}); }
    void heal() { server->services().faults.set({}); }

    // The bodies of the logged requests from the `from`th on, for one path.
    std::vector<nlohmann::json> bodiesSince(size_t from, const std::string &path = "/v1/todo/sync") const {
        std::ifstream in(requestLogPath());
        std::vector<nlohmann::json> out;
        std::string line;
        for (size_t i = 0; std::getline(in, line); ++i) {
            // The index counts all logged lines, whatever their path, so that a logSize() taken
            // earlier can serve as the starting point.
            if (i < from) continue;
            const auto j = nlohmann::json::parse(line);
            if (j["path"] == path) out.push_back(j["body"]);
        }
        return out;
    }
    // Another device of the same account, speaking plain HTTP.
    nlohmann::json peer(const nlohmann::json &body) {
        // Signs in on first use and keeps that session, so later calls come from the same second
        // device. An empty object as the body simply reads the account's state.
        if (device.token.empty()) device = signInWithGoogle("ada@example.org");
        return call(device, "POST", "/v1/todo/sync", body)["data"];
    }
    // Tests address the columns by position: 2 is the deleted flag and 3 the stamp. The rows of
    // all accounts are returned, in rowid order.
    std::vector<qserver::Row> serverTodos() {
        return server->services().store->query("SELECT todo_ugid, body, deleted, stamp_ms FROM todos ORDER BY rowid");
    }
    // A cache as an earlier run left it.
    void seedCache(const TodoSnapshot &snapshot) { TodoRepository(_env.preferences()).save(snapshot, {}); }

    // Null until make() is called.
    std::unique_ptr<TodoProvider> provider;
    std::function<void()> during;
    qserver::test::SignedIn device;
};

TEST_F(TodoSyncServerTest, OneGetAtLoadAndABurstOfEditsGivesOnePostAfterTheLast) {
    const size_t from = logSize();
    TodoProvider &p = make();
    EXPECT_EQ(requestsSince(from), QStringList{QStringLiteral("GET /v1/todo")});

    const size_t edits = logSize();
    const TodoItem milk = *p.add(QStringLiteral("Buy milk"));
    // The last edit falls 2000 ms after the add. A 1500 ms timer that was not restarted by each
    // edit would already have fired in between.
    for (int i = 0; i < 4; ++i) {
        _env.clock().advance(500);
        p.updateItem(milk.todoUgid, std::nullopt, QStringLiteral("note %1").arg(i), i % 4, QStringLiteral("Buy milk"));
    }
    // One millisecond short of the 1500 ms pause nothing may have gone out; the next one releases
    // the single request.
    _env.clock().advance(1499);
    test::settleStartedWork();
    EXPECT_TRUE(requestsSince(edits).isEmpty());
    _env.clock().advance(1);
    idle();
    EXPECT_EQ(requestsSince(edits), QStringList{QStringLiteral("POST /v1/todo/sync")});
    const auto bodies = bodiesSince(edits);
    ASSERT_EQ(bodies.size(), 1u);
    const auto &row = bodies[0]["upserts"][0];
    EXPECT_EQ(row["title"], "Buy milk");
    EXPECT_EQ(row["sort_order"], 500000);
    EXPECT_EQ(row["notes"], "note 3");
    // Unset series fields are left out of the row, and dirty is a local mark that is not sent.
    for (const char *key : {"series_ugid", "series_rule", "series_until", "dirty"}) EXPECT_FALSE(row.contains(key));
    EXPECT_EQ(bodies[0]["deletes"], nlohmann::json::array());
    EXPECT_FALSE(bodies[0].contains("lists"));
    EXPECT_FALSE(p.byId(milk.todoUgid)->dirty);
}

TEST_F(TodoSyncServerTest, DirtyRowsGoOutInBoundedBatches) {
    TodoSnapshot many;
    for (int i = 0; i < 1201; ++i) {
        TodoItem t = test::todo(QStringLiteral("todo-%1").arg(100000 + i), QStringLiteral("Task %1").arg(i));
        t.dirty = true;
        t.clientUpdatedAtMs = 1;
        many.items << t;
    }
    seedCache(many);
    size_t from = logSize();
    make();
    std::vector<std::size_t> sizes;
    for (const auto &b : bodiesSince(from)) sizes.push_back(b["upserts"].size());
    // 1201 rows at up to 500 per request make 500 + 500 + 201.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{500, 500, 201}));
    EXPECT_EQ(serverTodos().size(), 1201u);

    // Dropped before the cache is written again. Otherwise make() would build the new provider
    // while the old one still existed.
    provider.reset();
    TodoSnapshot lists;
    for (int i = 0; i < 3; ++i) {
        TodoItem t = test::todo(QStringLiteral("todo-x%1").arg(100000 + i), QStringLiteral("Item %1").arg(i));
        t.dirty = true;
        t.clientUpdatedAtMs = 1;
        lists.items << t;
    }
    for (int i = 0; i < 250; ++i) lists.pendingListDeletes.insert(QStringLiteral("list-%1").arg(100000 + i));
    seedCache(lists);
    from = logSize();
    TodoProvider &p = make();
    std::vector<std::pair<std::size_t, std::size_t>> shape;
    // The key is looked for first, because [] on a const json object requires it to be present.
    for (const auto &b : bodiesSince(from))
        shape.push_back({b["upserts"].size(), b.contains("list_deletes") ? b["list_deletes"].size() : 0});
    EXPECT_EQ(shape, (std::vector<std::pair<std::size_t, std::size_t>>{{3, 0}, {0, 100}, {0, 100}, {0, 50}}));
    EXPECT_TRUE(p.pendingListDeletes().isEmpty());
}

TEST_F(TodoSyncServerTest, FailuresBackOffAndARejectedRequestWaitsThirtySeconds) {
    TodoProvider &p = make();
    p.add(QStringLiteral("Pending"));
    fail("POST /v1/todo/sync 500");
    sync();
    // Each retry fails again: 2, 4, 8, 16, 30 and then 30 s.
    for (qint64 wait : {2000, 4000, 8000, 16000, 30000, 30000}) {
        ASSERT_TRUE(p.retryAt());
        // The clock stands still between advances, so the difference is the exact wait. It doubles
        // from 2000 ms, and what would be 32000 is held at 30000.
        EXPECT_EQ(*p.retryAt() - _env.clock().nowMs(), wait);
        // A forced run in the wait sends nothing; the retry runs at its time.
        const size_t before = logSize();
        test::await(p.syncNow(true));
        EXPECT_EQ(logSize(), before);
        EXPECT_TRUE(p.retryTimerArmed());
        _env.clock().advance(wait - 1);
        test::settleStartedWork();
        EXPECT_EQ(logSize(), before);
        _env.clock().advance(1);
        idle();
        EXPECT_EQ(logSize(), before + 1);
    }
    // A 401 is kept apart from the backoff: it sets a wait of 30 s and leaves the failure count as
    // it was.
    fail("POST /v1/todo/sync 401");
    _env.clock().advance(60'000);
    const int failures = p.failures();
    sync();
    EXPECT_EQ(*p.retryAt() - _env.clock().nowMs(), 30'000);
    EXPECT_EQ(p.failures(), failures);
    heal();
    // Moves to the end of the wait; the success that follows clears both the count and the retry
    // time.
    _env.clock().advance(30'000);
    sync();
    EXPECT_EQ(p.failures(), 0);
    EXPECT_FALSE(p.retryAt());
    EXPECT_FALSE(p.items()[0].dirty);
}

TEST_F(TodoSyncServerTest, TheLastWriterWinsBothWays) {
    TodoProvider &p = make();
    const QString a = p.add(QStringLiteral("A"))->todoUgid;
    const QString b = p.add(QStringLiteral("B"))->todoUgid;
    // Both rows reach the service first, so the edits below compete over rows that both devices
    // know.
    sync();
    p.updateItem(a, std::nullopt, std::nullopt, 0, QStringLiteral("A here"));
    p.updateItem(b, std::nullopt, std::nullopt, 0, QStringLiteral("B here"));
    const qint64 aStamp = p.byId(a)->clientUpdatedAtMs, bStamp = p.byId(b)->clientUpdatedAtMs;
    // Builds a row with a chosen stamp. It passes through text because the app's Json and the
    // test's nlohmann::json are bridged that way.
    auto row = [&](const QString &id, const char *title, qint64 stamp) {
        Json r = *test::todo(id, QString::fromLatin1(title)).toWire();
        r["client_updated_at_ms"] = stamp;
        return nlohmann::json::parse(r.dump());
    };
    // The peer's edit of A is newer than ours; its edit of B older.
    peer({{"upserts", {row(a, "A there", aStamp + 1000), row(b, "B there", bStamp - 1000)}}});
    sync();
    EXPECT_EQ(p.byId(a)->title, QStringLiteral("A there"));
    EXPECT_EQ(p.byId(b)->title, QStringLiteral("B here"));
    // A's local edit lost, yet it must not stay dirty, or it would be offered again.
    EXPECT_FALSE(p.byId(a)->dirty || p.byId(b)->dirty);
    std::set<std::string> titles;
    const auto there = peer(nlohmann::json::object());
    for (const auto &t : there["todos"]) titles.insert(t["title"]);
    EXPECT_EQ(titles, (std::set<std::string>{"A there", "B here"}));
}

TEST_F(TodoSyncServerTest, AnUndoneDeleteIsHeldRestampedAboveTheServerThenLiveThere) {
    TodoProvider &p = make();
    const TodoItem t = *p.add(QStringLiteral("Keep me"));
    sync();
    now += 100;  // the service's clock runs ahead of this device's stamps
    const TodoItem removed = *p.deleteItem(t.todoUgid);
    fail("POST /v1/todo/sync drop-reply");  // applied there, the answer lost
    sync();
    // Without a reply the provider cannot know whether the delete was applied, so it remembers the
    // id as sent.
    ASSERT_TRUE(p.sentDeletes().contains(t.todoUgid));
    ASSERT_EQ(qserver::asInt(serverTodos()[0][2]), 1);
    const std::int64_t tomb = qserver::asInt(serverTodos()[0][3]);
    heal();
    p.undo(removed);
    // Moves past the retry wait; inside it, sync() would send nothing.
    _env.clock().advance(60'000);
    const size_t from = logSize();
    sync();
    const auto bodies = bodiesSince(from);
    ASSERT_GE(bodies.size(), 1u);
    // Held by the first run; the next, started at once, sent it newer.
    ASSERT_EQ(serverTodos().size(), 1u);
    EXPECT_EQ(qserver::asInt(serverTodos()[0][2]), 0) << "live again";
    EXPECT_GT(p.byId(t.todoUgid)->clientUpdatedAtMs, tomb);
    EXPECT_FALSE(p.byId(t.todoUgid)->dirty);
    EXPECT_TRUE(p.sentDeletes().isEmpty());
}

TEST_F(TodoSyncServerTest, AResendAfterALostReplyHoldsEachRowOnce) {
    TodoProvider &p = make();
    p.add(QStringLiteral("One"));
    p.add(QStringLiteral("Two"));
    fail("POST /v1/todo/sync drop-reply");
    sync();
    // The service has stored both rows, but with the reply lost the provider still counts them as
    // unsent and sends them again. Matching by id keeps that at two rows.
    EXPECT_TRUE(p.items()[0].dirty);
    heal();
    _env.clock().advance(60'000);
    sync();
    EXPECT_EQ(serverTodos().size(), 2u);
    EXPECT_EQ(p.items().size(), 2);
    for (const TodoItem &t : p.items()) EXPECT_FALSE(t.dirty);
}

TEST_F(TodoSyncServerTest, ARefusedListMovesItsTodosHomeAndItsNameShowsAsItIs) {
    nlohmann::json lists = nlohmann::json::array();
    for (int i = 0; i < 100; ++i)
        lists.push_back({{"list_ugid", "list-" + std::to_string(100000 + i)}, {"name", "L"}, {"sort_order", i}});
    // Fills the account to its limit of 100 lists before the provider first syncs, so the local
    // list is the one refused.
    qserver::applySeed(server->services(), {{"accounts", {{{"email", "ada@example.org"}, {"todo_lists", lists}}}}});
    TodoSnapshot s;
    TodoList extra;
    extra.listUgid = QStringLiteral("list-extra-0001");
    extra.name = QStringLiteral("<b>Work</b>");
    extra.dirty = true;
    s.lists << extra;
    TodoItem inside = test::todo(QStringLiteral("todo-0001"), QStringLiteral("In it"));
    inside.listUgid = extra.listUgid;
    inside.dirty = true;
    s.items << inside;
    seedCache(s);
    // Connected before make(), because the notice is raised during the first load.
    QSignalSpy notices(&_env.context().notices(), &Notices::info);
    TodoProvider &p = make();
    EXPECT_EQ(p.userLists().size(), 100);
    EXPECT_EQ(p.byId(inside.todoUgid)->listUgid, std::nullopt);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(
        notices[0][0].toString(),
        QStringLiteral("List limit reached: \u201C<b>Work</b>\u201D wasn\u2019t saved. Its to-dos are in Tasks."));
}

// A todo left unsent under an account nobody recorded as the owner (an old
// session, an unreadable one) never reaches the account that signs in next.
TEST_F(TodoSyncServerTest, AnUnsentTodoOfAnUnrecordedOwnerNeverReachesTheNextAccount) {
    TodoSnapshot left;
    TodoItem typed = test::todo(QStringLiteral("todo-of-ada-01"), QStringLiteral("Typed offline"));
    typed.dirty = true;
    left.items << typed;
    seedCache(left);
    _env.preferences().remove(QString::fromLatin1(SessionCleanupService::kOwnerKey));
    SessionCleanup &cleanup = _env.context().sessionCleanup();
    cleanup.signInStarted();
    useSessionOf("bob@example.org");
    // The first run comes before the sign-in's check: it sends nothing.
    TodoProvider &p = make();
    test::await(cleanup.ensureLocalDataOwner());
    sync();
    EXPECT_FALSE(p.byId(typed.todoUgid).has_value());
    // The query is not limited to one account, so this also rules out a copy stored under the
    // earlier one.
    EXPECT_TRUE(serverTodos().empty()) << "sent to no one";
}

TEST_F(TodoSyncServerTest, AReplyAfterTheLogoutWipeChangesNothing) {
    TodoProvider &p = make();
    p.add(QStringLiteral("Before"));
    // Set after make(), so the hook is spent on the POST and not on the GET at load. The wipe then
    // happens with the reply in hand but unread, and that reply must not bring back items or write
    // the cache keys again.
    during = [&] { test::await(_env.context().sessionCleanup().wipe()); };
    sync();
    EXPECT_TRUE(p.items().isEmpty());
    EXPECT_FALSE(p.isLoaded());
    EXPECT_FALSE(_env.preferences().contains(QLatin1String(TodoRepository::kCacheKey)));
    EXPECT_FALSE(_env.preferences().contains(QLatin1String(TodoRepository::kSelectionKey)));
}

}  // namespace
