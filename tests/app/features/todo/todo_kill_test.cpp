// Todo edits made offline and the process killed right after them: a
// restart online delivers each once, and the cache ends clean. The edits
// run in a child process (this test binary started again for the test
// alone), killed with SIGKILL once it says the change step is over.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cstdio>
#include <optional>

#include "app/features/todo/todo_test_support.h"
#include "app/support/app_server_test.h"
#include "app_context.h"
#include "core/feature_store.h"
#include "features/reminders/reengagement_notification.service.h"
#include "features/todo/todo.provider.h"
#include "quillory_app.h"
#include "seed.h"
#include "services/preferences.h"
#include "store.h"
#include "support/manual_clock.h"
#include "support/test_child.h"

namespace quillory::test {
namespace {

constexpr const char *kEditVariable = "QUILLORY_TODO_KILL_EDIT";
constexpr const char *kAppVariable = "QUILLORY_TODO_KILL_APP";
// An address on this machine where no service is expected, so requests fail and the child behaves
// as if offline.
const QString kNowhere = QStringLiteral("http://127.0.0.1:9");
const QString kRead = QStringLiteral("todo-read-0001");
const QString kOld = QStringLiteral("todo-old-00001");

// The parameter chooses what happens between the kill and the restart: false goes straight to the
// online provider, true first runs the whole app offline on the same store and kills it too.
class TodoKillTest : public AppServerTest, public ::testing::WithParamInterface<bool> {
protected:
    // The provider was built on pieces of _env, so it goes before the base class takes its own
    // things down.
    void TearDown() override {
        todos.reset();
        settleStartedWork();
        AppServerTest::TearDown();
    }
    // A line for the parent, then nothing until the kill.
    static void sayAndWait(const char *line) {
        // After a failed check the expected line is not printed, so the parent's waitForOutput()
        // fails instead of going on.
        std::printf("%s\n", ::testing::Test::HasFailure() ? "the child failed" : line);
        // SIGKILL leaves no chance to empty the buffer; without the flush the parent might never
        // see the line.
        std::fflush(stdout);
        // A child whose parent died before the kill ends by itself after five minutes.
        const QDeadlineTimer orphaned(std::chrono::minutes(5));
        while (!orphaned.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
        // Leaves without destructors or TearDown, so no orderly shutdown can save anything the
        // edits had not already saved. It also means that this function does not return, and the
        // child branches cannot run on into the parent's part.
        std::_Exit(1);
    }

    std::unique_ptr<TodoProvider> todos;
};

TEST_P(TodoKillTest, OfflineEditsKilledAfterTheChangeStepReachTheServiceOnce) {
    if (const auto role = TestChild::role(kEditVariable)) {
        const auto preferences = ChildSession::decode(*role)->use();
        todos = std::make_unique<TodoProvider>(
            TodoProvider::Pieces{_env.context().clock(), _env.context().preferences(), _env.context().sessionCleanup(),
                                 _env.context().notices()});
        await(todos->ensureLoaded());
        ASSERT_EQ(todos->items().size(), 2);
        ASSERT_TRUE(todos->add(QStringLiteral("New")));
        ASSERT_TRUE(todos->setCompleted(kRead, true));
        ASSERT_TRUE(todos->deleteItem(kOld));
        sayAndWait("changed");
    }
    if (const auto role = TestChild::role(kAppVariable)) {
        const auto preferences = ChildSession::decode(*role)->use();
        preferences->store().setBool(reengagement_prefs::kDialogShown, true);
        QuilloryApp app(QStringLiteral("en"), QStringLiteral("default"), _env.clock());
        TodoProvider &p = app.context().todoProvider();
        await(p.ensureLoaded());
        settleStartedWork();
        // Two at the start, one added and one deleted: 2 + 1 - 1 = 2. The app has to find the
        // edits, not the state before them.
        EXPECT_EQ(p.items().size(), 2);
        sayAndWait("loaded");
    }

    useSessionOf("ada@example.org");
    // The stamp of 1 ms makes these rows older than the edits made later by the child.
    const auto row = [](const QString &id, const char *title) {
        return nlohmann::json{
            {"todo_ugid", id.toStdString()}, {"title", title}, {"sort_order", 1024}, {"client_updated_at_ms", 1}};
    };
    // The server starts with the same two rows as the child's store, so differences found at the
    // end come from the edits.
    qserver::applySeed(
        server->services(),
        {{"accounts", {{{"email", "ada@example.org"}, {"todos", {row(kRead, "Read"), row(kOld, "Old")}}}}}});
    // The child's store: both todos as a sync left them.
    const QString path = _env.tempRoot() + QStringLiteral("/child/preferences.json");
    // An optional, so that the file can be opened anew after the children have changed it; this
    // object was opened before their edits.
    std::optional<PreferenceFile> childStore(std::in_place, path);
    TodoSnapshot synced;
    synced.items << TodoItem::fromJson(Json::parse(row(kRead, "Read").dump()))
                 << TodoItem::fromJson(Json::parse(row(kOld, "Old").dump()));
    TodoRepository(childStore->store()).save(synced, {});
    // The child keeps the session and loses only the address, so it is signed in but cannot reach
    // the service.
    ChildSession offline = ChildSession::current(path);
    offline.baseUrl = kNowhere;

    TestChild edit(kEditVariable, offline.encoded(), {.keepErrors = true});
    ASSERT_TRUE(edit.started());
    ASSERT_TRUE(edit.waitForOutput("changed\n")) << edit.outputText();
    edit.kill();
    if (GetParam()) {
        // The app itself, started offline on that store, killed once loaded.
        TestChild app(kAppVariable, offline.encoded(), {.keepErrors = true});
        ASSERT_TRUE(app.started());
        ASSERT_TRUE(app.waitForOutput("loaded\n")) << app.outputText();
        app.kill();
    }

    // Restarted online.
    childStore.emplace(path);
    // The app keeps the cache in a file of its own; an edit made before it
    // started moves there now.
    FeatureStore todoStore(_env.context().preferences(), QStringLiteral("todo"),
                           {QLatin1String(TodoRepository::kCacheKey), QLatin1String(TodoRepository::kSelectionKey)});
    TodoProvider::Seams seams;
    // The provider reads and writes through the feature's own store, the one whose cache is
    // examined at the end.
    seams.repository = TodoRepository(TodoRepository::of(todoStore.shared()));
    todos =
        std::make_unique<TodoProvider>(TodoProvider::Pieces{_env.context().clock(), _env.context().preferences(),
                                                            _env.context().sessionCleanup(), _env.context().notices()},
                                       std::move(seams));
    await(todos->ensureLoaded());
    // Loading can start a sync, and settling what it left can start another, hence the second
    // wait. The results are not checked here: the rows and the cache below decide.
    waitUntil([&] { return !todos->isSyncing(); });
    settleStartedWork();
    waitUntil([&] { return !todos->isSyncing(); });

    // Read straight from the table, so that deleted rows are seen too.
    const auto rows = server->services().store->query("SELECT todo_ugid, body, deleted FROM todos");
    int news = 0;
    for (const auto &r : rows) {
        const auto body = nlohmann::json::parse(qserver::asText(r[1]));
        const std::string id = qserver::asText(r[0]);
        if (body["title"] == "New") {
            ++news;
            EXPECT_EQ(qserver::asInt(r[2]), 0);
        } else if (id == kRead.toStdString()) {
            EXPECT_EQ(body["is_completed"], true);
            EXPECT_EQ(qserver::asInt(r[2]), 0);
        } else if (id == kOld.toStdString()) {
            EXPECT_EQ(qserver::asInt(r[2]), 1) << "a tombstone";
        }
    }
    EXPECT_EQ(news, 1);
    // Read, Old as a tombstone and New. A second delivery of New under another id would make four.
    EXPECT_EQ(rows.size(), 3u);
    const auto cache =
        nlohmann::json::parse(todoStore.store().getString(QLatin1String(TodoRepository::kCacheKey)).toStdString());
    // Read and New remain. With nothing dirty and both queues empty, the next sync would have
    // nothing left to send again.
    ASSERT_EQ(cache["items"].size(), 2u);
    for (const auto &item : cache["items"]) EXPECT_EQ(item["dirty"], false);
    EXPECT_TRUE(cache["deletes"].empty());
    EXPECT_TRUE(cache["out"].empty());
}

INSTANTIATE_TEST_SUITE_P(ThenRestarted, TodoKillTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "AppStartedOfflineFirst" : "Directly"; });

}  // namespace
}  // namespace quillory::test
