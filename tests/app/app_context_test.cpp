/*
 * Checks the order in which a context's pieces are made and hooked together, which context the
 * static facades reach when several are alive, and what contexts share or keep apart. Several
 * tests nest contexts in blocks: leaving a block destroys the inner one, and the facades must then
 * reach the outer one again. The death tests drop the run's shared context inside the child
 * process, so that no context is left there.
 */
#include "app_context.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "features/focus/focus.provider.h"
#include "features/rewards/user_stars.service.h"
#include "providers/connection.provider.h"
#include "providers/locale.provider.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/outbox.service.h"
#include "services/preferences.h"
#include "services/session_cleanup.service.h"
#include "services/stores/outbox.store.h"
#include "support/app_test.h"
#include "support/http_fixture.h"
#include "support/manual_clock.h"
#include "support/run_context.h"
#include "utils/async.h"
#include "utils/value_notifier.h"
#include "widgets/web/plain_page.h"

namespace quillory {
namespace {

class AppContextTest : public test::AppTest {};

// Owners in the order the provider holds their callbacks, so one comparison catches a wrong order,
// a missing callback and a double one.
QStringList owners(AppContext &context) {
    QStringList out;
    for (const auto &c : context.connectionProvider().onlineCallbacks()) out << c.owner;
    return out;
}

TEST_F(AppContextTest, OnlineCallbacksRegisterConnectionTodoFocusWhicheverIsReadFirst) {
    {
        AppContext context;
        context.focusProvider();  // a screen reads focus before anything read todo
        EXPECT_EQ(owners(context), (QStringList{"connection", "todo", "focus"}));
        // Making the rest after a lazy read must not register any callback a second time.
        context.createAll();
        EXPECT_EQ(owners(context), (QStringList{"connection", "todo", "focus"}));
    }
    {
        AppContext context;
        context.createAll();
        EXPECT_EQ(owners(context), (QStringList{"connection", "todo", "focus"}));
    }
}

TEST_F(AppContextTest, BackOnlineRunsEachCallbackOnceGuardedAndRefreshesTheTabs) {
    AppContext context;
    // Makes the context's own pieces first, so the two callbacks appended below come after theirs.
    context.createAll();
    int drained = 0, flushed = 0, mirrored = 0;
    context.onlineServices().drainTestAnswers = [&] { ++drained; };
    // Finishes without suspending, so the mirror step that follows the outbox pass has already run
    // when setOnline() returns and the counts are compared.
    context.onlineServices().flushOutbox = [&]() -> QCoro::Task<void> {
        ++flushed;
        co_return;
    };
    context.onlineServices().syncMirror = [&] { ++mirrored; };
    QStringList ran;
    ConnectionProvider &connection = context.connectionProvider();
    connection.appendOnOnline(QStringLiteral("failing"), [&] {
        ran << QStringLiteral("failing");
        // One callback's exception must not keep the later ones from running, which "after" shows.
        throw std::runtime_error("boom");
    });
    connection.appendOnOnline(QStringLiteral("after"), [&] { ran << QStringLiteral("after"); });

    // The ticks are reached through free functions, not through the context, so only the
    // difference from these values is compared.
    const int dash = dashboardRefreshTick().value(), decks = homeMainRefreshTick().value();
    // Going offline first makes the next call a real change from offline to online.
    connection.setOnline(false);
    connection.setOnline(true);
    EXPECT_EQ(ran, (QStringList{"failing", "after"}));
    EXPECT_EQ(drained, 1);
    EXPECT_EQ(flushed, 1);
    EXPECT_EQ(mirrored, 1);  // after the outbox pass
    EXPECT_EQ(dashboardRefreshTick().value(), dash + 1);
    EXPECT_EQ(homeMainRefreshTick().value(), decks + 1);
}

// The features bind to the core's pieces through its hooks: a binding runs
// once, when its piece is made, in the order the bindings came; one that
// comes after runs at once.
TEST_F(AppContextTest, AFeatureBindsToACorePieceAsItIsMadeOrAtOnceWhenItIsThere) {
    // One row per core piece: how to bind to it, and the read that makes it.
    struct HookCase {
        const char *piece;
        std::function<void(Core &, std::function<void()>)> when;
        std::function<void(Core &)> make;
    };
    const QList<HookCase> cases = {
        {"session cleanup",
         [](Core &core, std::function<void()> ran) { core.whenSessionCleanupMade([ran](SessionCleanup &) { ran(); }); },
         [](Core &core) { core.sessionCleanup(); }},
        {"connection",
         [](Core &core, std::function<void()> ran) { core.whenConnectionMade([ran](ConnectionProvider &) { ran(); }); },
         [](Core &core) { core.connectionProvider(); }},
        {"locale",
         [](Core &core, std::function<void()> ran) { core.whenLocaleMade([ran](LocaleProvider &) { ran(); }); },
         [](Core &core) { core.localeProvider(); }},
    };
    for (const HookCase &c : cases) {
        // Each row gets a new context, because a piece that is already made would run the bindings
        // at once.
        AppContext context;
        QStringList ran;
        // `name` is captured by value: the binding runs after this loop has ended.
        for (const char *name : {"a", "b"}) c.when(context, [&ran, name] { ran << QString::fromLatin1(name); });
        EXPECT_TRUE(ran.isEmpty()) << c.piece;
        c.make(context);
        // The second read finds the piece there, so the bindings must not run again.
        c.make(context);
        EXPECT_EQ(ran, (QStringList{"a", "b"})) << c.piece;
        c.when(context, [&ran] { ran << QStringLiteral("late"); });
        EXPECT_EQ(ran, (QStringList{"a", "b", "late"})) << c.piece;
    }
}

TEST_F(AppContextTest, FacadesReachTheNewestContextAliveWhichSharesTheCredentials) {
    test::ManualClock clock;
    // A context is alive already, as instance() would abort without one; it must be the one
    // reached again at the end.
    DatabaseService &before = DatabaseService::instance();
    {
        AppContext outer(clock);
        EXPECT_EQ(&DatabaseService::instance(), &outer.database());
        ApiService::setToken(QStringLiteral("t1"));
        {
            AppContext inner;
            EXPECT_EQ(&DatabaseService::instance(), &inner.database());
            // One pair of credentials for the process, whichever context set it.
            EXPECT_EQ(inner.api().credentials().token, QStringLiteral("t1"));
            // Set while the inner context is the newest, and read from the outer one after the
            // inner has gone.
            ApiService::setDeviceId(QStringLiteral("d1"));
        }
        EXPECT_EQ(&DatabaseService::instance(), &outer.database());
        EXPECT_EQ(outer.api().authorizationHeader(), "Bearer t1");
        EXPECT_EQ(outer.api().cacheControlHeader(), "deviceid=d1");
        // Each context has its own queue state.
        EXPECT_EQ(outer.outbox().nextAttemptMs(), 0);
        // The credentials outlast a context, so they are cleared here for the tests that follow,
        // while a context is still alive for the facade to reach. Without a token the header reads
        // "Bearer null".
        ApiService::setToken(std::nullopt);
        ApiService::setDeviceId(std::nullopt);
        EXPECT_EQ(outer.api().authorizationHeader(), "Bearer null");
    }
    EXPECT_EQ(&DatabaseService::instance(), &before);
}

TEST_F(AppContextTest, TheStoreIsTheProcesssUnlessAContextIsHandedAFile) {
    test::ManualClock clock;
    Preferences &process = preferences();
    process.setString(QStringLiteral("where"), QStringLiteral("process"));
    const QString path = tempRoot() + QStringLiteral("/other/preferences.json");
    {
        // This store is gone before a context opens the same path, so the value found there has to
        // come from the file.
        Preferences written(path);
        written.setString(QStringLiteral("where"), QStringLiteral("file"));
    }
    {
        AppContext shared(clock);
        EXPECT_EQ(&shared.preferences(), &process);
        EXPECT_EQ(Preferences::current().get(), &process);
        {
            AppContext own(clock, path);
            // Read afresh from its file; what a context made inside it finds.
            EXPECT_EQ(own.preferences().getString(QStringLiteral("where")), QStringLiteral("file"));
            EXPECT_EQ(Preferences::current().get(), &own.preferences());
            // A context made meanwhile takes the newest owner's store.
            AppContext nested(clock);
            EXPECT_EQ(&nested.preferences(), &own.preferences());
            // Written while `nested` is the newest context, yet it must land in the store that
            // `own` was handed.
            Preferences::current()->setBool(QStringLiteral("seen"), true);
        }
        // With `own` gone, the process's store is current again, and it never received the key.
        EXPECT_EQ(Preferences::current().get(), &process);
        EXPECT_FALSE(process.contains(QStringLiteral("seen")));
    }
    // A new store over the same path shows that the value reached the file and did not just sit in
    // memory.
    EXPECT_TRUE(Preferences(path).getBool(QStringLiteral("seen")));
    EXPECT_EQ(preferences().getString(QStringLiteral("where")), QStringLiteral("process"));
}

// A context made behind the caller's back would hold a second store and
// queue; with none alive each facade stops the program instead.
TEST_F(AppContextTest, EachContextHasItsOwnStarTotalAndListeners) {
    context();
    test::await(UserStars::setServer(7));
    std::vector<int> outerHeard;
    // Added once the 7 is set, so its record stays empty until the 8 at the end; a missing total
    // would be noted as -1.
    const int outerListener =
        UserStars::addListener([&](std::optional<int> n) { outerHeard.push_back(n.value_or(-1)); });
    {
        AppContext inner(clock());
        EXPECT_FALSE(UserStars::total()) << "a new context starts with no total";
        // The cache is the process's store, so the count stays.
        EXPECT_EQ(UserStars::cached(), 7);
        std::vector<int> innerHeard;
        const int innerListener =
            UserStars::addListener([&](std::optional<int> n) { innerHeard.push_back(n.value_or(-1)); });
        // The inner context has no total yet, so the prediction starts from the cached count: 7 +
        // 2 = 9.
        UserStars::addPredicted(2);
        EXPECT_EQ(UserStars::total(), 9);
        EXPECT_EQ(innerHeard, std::vector<int>{9});
        // Removed before the block ends, because the listener refers to innerHeard, which goes
        // with the block.
        UserStars::removeListener(innerListener);
    }
    // The predicted 2 belonged to the inner context; the outer total is still 7.
    EXPECT_EQ(UserStars::total(), 7);
    EXPECT_TRUE(outerHeard.empty()) << "the inner context's total reached the outer one's listener";
    test::await(UserStars::setServer(8));
    EXPECT_EQ(outerHeard, std::vector<int>{8});
    UserStars::removeListener(outerListener);
}

TEST(AppContextDeathTest, ReachingTheServicesWithNoContextAliveAborts) {
    // The threadsafe style starts the test program afresh for a death test. A plain fork copies
    // only the calling thread and can leave locks held by threads that no longer exist in the
    // child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first entry is the name expected in the abort message, so two calls of the same facade
    // share one.
    const std::pair<const char *, std::function<void()>> facades[] = {
        {"DatabaseService::instance", [] { DatabaseService::instance(); }},
        {"ApiService", [] { ApiService::setToken(QStringLiteral("t")); }},
        {"ApiService", [] { (void)ApiService::get(QStringLiteral("/v1/version")); }},
        {"OutboxService", [] { (void)OutboxService::process(); }},
        {"SessionCleanupService", [] { (void)SessionCleanupService::isLocalDataOwner(); }},
        {"UserStars", [] { (void)UserStars::total(); }},
    };
    for (const auto &[facade, reach] : facades) {
        SCOPED_TRACE(facade);
        // The context is dropped inside the statement, which runs in the child; the parent keeps
        // its own for later tests.
        EXPECT_DEATH(
            {
                test::dropRunContext();
                reach();
            },
            std::string(facade) + ": no app context is alive");
    }
}

// The toasts of the client have nowhere to go without a root view: nothing
// happens, as with no navigator.
TEST(AppContextDeathTest, ToastsWithNoContextAliveAreDropped) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 0 is reached only when both calls return; an abort would end the child by a signal
    // and fail the check.
    EXPECT_EXIT(
        {
            test::dropRunContext();
            ApiService::showOfflineSnackbar();
            ApiService::showErrorSnackbar(QStringLiteral("gone"));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(AppContextTest, TwoStoresOfOneProcessShareTheFileLock) {
    AppContext first;
    // Opens the first store, and so takes the file lock, before the second one asks for it.
    test::await(first.database().database());
    AppContext second;
    EXPECT_NO_THROW(test::await(second.database().database()));
    // Closes one store alone; the query below shows that the other still works.
    second.database().closeAndReset();
    // The other still holds the lock: another process would be refused.
    EXPECT_NO_THROW(test::await(OutboxStore(first.database()).getOutboxOps()));
    first.database().closeAndReset();
}

// A page still on its way when the context goes keeps the context's HTTP
// client until the reply's holder lets it go; then the client goes too.
QCoro::Task<void> fetchInto(QNetworkAccessManager *client, QUrl url, std::optional<PlainPage> *out) {
    *out = co_await fetchPlainPage(*client, url, nullptr);
}

TEST_F(AppContextTest, TheHttpClientOutlivesItsContextWhileAReplyIsHeld) {
    test::HttpFixture http;
    test::ScriptedReply held;
    // The unanswered request keeps the reply open past the end of the context.
    held.hang = true;
    http.reply("GET", "/slow", held);
    // Turns null when the client is destroyed and does not keep it alive.
    QPointer<QNetworkAccessManager> client;
    // Declared outside the block, since the coroutine writes to it after the context has gone.
    std::optional<PlainPage> page;
    {
        AppContext context;
        // Takes the bare pointer only: holding on to the owning one would keep the client alive by
        // itself.
        client = context.network().get();
        detach(fetchInto(client, QUrl(QString::fromStdString(http.baseUrl() + "/slow")), &page), nullptr, "fetch");
        // The request must have reached the server before the context goes, or there would be no
        // held reply to test.
        ASSERT_TRUE(test::waitUntil([&] { return http.requestCount() == 1; }));
    }
    EXPECT_FALSE(client.isNull()) << "kept for the reply still held";
    http.releaseHeld();
    ASSERT_TRUE(test::waitUntil([&] { return page.has_value(); }));
    // The wait ends with a page that cannot be used, rather than never ending.
    EXPECT_FALSE(page->usable());
    EXPECT_TRUE(test::waitUntil([&] {
        // Deferred deletions are not handled by ordinary event processing at this level, so they
        // are sent by hand on each try.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return client.isNull();
    })) << "and goes once the reply is dropped";
}

}  // namespace
}  // namespace quillory
