// The planner's calendar and review calls against the in-process stand-in,
// its requests read from the service's log.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cstdio>
#include <fstream>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "features/common/sync_errors.h"
#include "features/planner/planner.provider.h"
#include "seed.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "services/session_cleanup.service.h"
#include "support/build_info.h"
#include "support/manual_clock.h"
#include "support/test_child.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// Calls a PlannerProvider directly and checks both what it returns and which requests reached the
// server. The provider's transport goes through the real API call and can run a one-time hook
// between the arrival of a reply and its reading, which is how a race is staged. Server failures
// come from fault rules, and the passing of time from a manual clock. A second fixture runs its
// test in two processes to see which settings outlive a kill.
const std::string kFixtures = std::string(quillory::test::sourceDir()) + "/tests/fuzz/corpus/ical_feed/";
const char *kClass = "https://cal.example.org/class.ics";
const char *kMixed = "https://cal.example.org/mixed.ics";

class PlannerServerTest : public AppServerTest {
protected:
    // Without a log file there would be nothing for logSize and requestsSince to count.
    void adjust(qserver::ServerOptions &options) override { options.requestLogFile = requestLogPath(); }
    void SetUp() override {
        AppServerTest::SetUp();
        // The decision belongs to the week that starts on Monday 2024-03-18, so the tests can ask
        // for it with 2024-03-20, the Wednesday of that week.
        qserver::applySeed(
            server->services(),
            {{"calendar_feeds",
              {{{"url", kClass}, {"file", "weekly_class.ics"}}, {{"url", kMixed}, {"file", "mixed.ics"}}}},
             {"accounts",
              {{{"email", "ada@example.org"},
                {"calendar_subscriptions", {{{"url", kClass}, {"color", "#10B981"}}}},
                {"week_decisions", {{{"week_start", "2024-03-18"}, {"text", "Sleep by eleven"}}}}}}}},
            kFixtures);
        useSessionOf("ada@example.org");
    }
    // The provider was built on the environment's clock, preferences and cleanup service, so it
    // goes before the base fixture takes those down.
    void TearDown() override {
        provider.reset();
        settleStartedWork();
        AppServerTest::TearDown();
    }
    // Replaces the provider of an earlier call; the reference is good until the next call or
    // TearDown.
    PlannerProvider &make() {
        PlannerProvider::Seams seams;
        seams.transport = [this](QString path, QString method, std::optional<Json> body) -> QCoro::Task<Json> {
            Json reply = co_await silentApiCall(path, method, body);
            if (during) {
                // The hook is taken out before it runs, because its own requests pass through this
                // same transport and would start it again. The explicit nullptr is needed since a
                // moved-from std::function has no specified content.
                const auto hook = std::move(during);
                during = nullptr;
                co_await hook();
            }
            co_return reply;
        };
        provider = std::make_unique<PlannerProvider>(_env.context().clock(), _env.context().preferences(),
                                                     _env.context().sessionCleanup(), std::move(seams));
        return *provider;
    }
    // Takes method, path and status, as in "POST /v1/review/week/decision 500". A rule outlasts
    // one request, and set({}) removes it.
    void fail(const std::string &rule) { server->services().faults.set({*qserver::parseFaultRule(rule)}); }

    std::unique_ptr<PlannerProvider> provider;
    // Runs once a reply has arrived, before the provider reads it.
    std::function<QCoro::Task<void>()> during;
};

TEST_F(PlannerServerTest, EventsOfASpanAreSharedAndKeptFiveMinutes) {
    PlannerProvider &p = make();
    const size_t from = logSize();
    std::optional<PlannerEvents> a, b;
    // The lambda has a name because its coroutine reads the captures from the lambda object, which
    // must live until the load is done.
    auto loadA = [&]() -> QCoro::Task<void> { a = co_await p.loadEvents("2024-03-18", "2024-04-10"); };
    // Started and left open, so that the second load for the same span finds a request already
    // under way.
    detach(loadA(), &p, "a");
    b = await(p.loadEvents("2024-03-18", "2024-04-10"));
    // Both loads share a reply, but b being ready does not mean that a has been resumed yet.
    waitUntil([&] { return a.has_value(); });
    // The request log keeps the path without its query.
    EXPECT_EQ(requestsSince(from), QStringList{"GET /v1/calendar/events"});
    ASSERT_TRUE(b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(b->events.size(), 3);
    EXPECT_EQ(b->calendars.begin()->color, "#10B981");

    // The clock counts milliseconds: at 299 s the kept events still answer, and 2 s later, at 301
    // s, the five minutes are over and a second request goes out.
    _env.clock().advance(299'000);
    await(p.loadEvents("2024-03-18", "2024-04-10"));
    EXPECT_EQ(requestsSince(from).size(), 1);
    _env.clock().advance(2'000);
    await(p.loadEvents("2024-03-18", "2024-04-10"));
    EXPECT_EQ(requestsSince(from).size(), 2);
}

TEST_F(PlannerServerTest, ALoadThatRacesASubscriptionChangeIsNotKept) {
    PlannerProvider &p = make();
    const auto subs = await(p.loadSubscriptions());
    ASSERT_TRUE(subs);
    ASSERT_EQ(subs->calendars.size(), 1);
    const QString id = subs->calendars[0].subUgid;
    bool changed = false;
    // Set after the subscriptions were read, so the hook meets the reply to the events request.
    // The colour changes on the server while the provider still holds an answer from before the
    // change.
    during = [&]() -> QCoro::Task<void> {
        changed = co_await p.updateSubscription(id, QStringLiteral("#EC4899"), std::nullopt);
    };
    const auto raced = await(p.loadEvents("2024-03-18", "2024-04-10"));
    EXPECT_TRUE(changed);
    EXPECT_TRUE(raced);
    // The caller got its events, but they were not stored, since they carry the old colour.
    EXPECT_FALSE(p.peekEvents("2024-03-18", "2024-04-10"));
    const auto after = await(p.loadEvents("2024-03-18", "2024-04-10"));
    EXPECT_EQ(after->calendars[id].color, "#EC4899");
    EXPECT_TRUE(p.peekEvents("2024-03-18", "2024-04-10"));
}

TEST_F(PlannerServerTest, SignedOutNothingIsSent) {
    PlannerProvider &p = make();
    ApiService::setToken(std::nullopt);
    const size_t from = logSize();
    EXPECT_FALSE(await(p.loadEvents("2024-03-18", "2024-04-10")));
    await(p.loadDecision("2024-03-18", "2024-03-20"));
    EXPECT_TRUE(requestsSince(from).isEmpty());
}

TEST_F(PlannerServerTest, SubscriptionActionsAndTheirCodes) {
    PlannerProvider &p = make();
    EXPECT_EQ(await(p.addSubscription(QStringLiteral(" https://nowhere.example.com/x.ics "), "#F4674F")),
              QStringLiteral("unreachable"));
    EXPECT_EQ(await(p.addSubscription(QStringLiteral("http://127.0.0.1/x.ics"), "#F4674F")),
              QStringLiteral("blocked_address"));
    EXPECT_EQ(await(p.addSubscription(QStringLiteral("ftp://x"), "#F4674F")), QStringLiteral("invalid_url"));
    const int generation = p.eventsGeneration();
    EXPECT_EQ(await(p.addSubscription(QString::fromLatin1(kMixed), "#F59E0B")), std::nullopt);
    // One successful add moves the generation by exactly one, which tells users of kept events
    // that they are stale.
    EXPECT_EQ(p.eventsGeneration(), generation + 1);
    auto subs = await(p.loadSubscriptions());
    ASSERT_EQ(subs->calendars.size(), 2);
    EXPECT_EQ(subs->max, 10);
    const QString mixed = subs->calendars[1].subUgid;
    EXPECT_EQ(subs->calendars[1].name, "cal.example.org");
    // An empty colour leaves the colour alone; false hides the calendar.
    EXPECT_TRUE(await(p.updateSubscription(mixed, std::nullopt, false)));
    EXPECT_FALSE(await(p.updateSubscription(QStringLiteral("nope"), std::nullopt, false)));
    const auto refreshed = await(p.refreshSubscription(mixed));
    ASSERT_TRUE(refreshed);
    // A refresh reads the feed of a hidden calendar without showing it again.
    EXPECT_FALSE(refreshed->isEnabled);
    EXPECT_EQ(refreshed->lastStatus, "ok");
    EXPECT_TRUE(await(p.removeSubscription(mixed)));
    // The same id a second time is refused, as there is nothing left to remove.
    EXPECT_FALSE(await(p.removeSubscription(mixed)));
    EXPECT_EQ(await(p.loadSubscriptions())->calendars.size(), 1);

    EXPECT_FALSE(await(p.loadFeed())->enabled);
    const auto on = await(p.feedAction("enable"));
    ASSERT_TRUE(on && on->enabled);
    EXPECT_TRUE(on->url->endsWith(".ics"));
    EXPECT_TRUE(on->webcalUrl->startsWith("webcal://"));
    const auto fresh = await(p.feedAction("reset"));
    EXPECT_NE(fresh->url, on->url);
    // Loading again gives the new address, so the reset was stored and not just returned.
    EXPECT_EQ(await(p.loadFeed())->url, fresh->url);
    EXPECT_FALSE(await(p.feedAction("disable"))->enabled);
    fail("POST /v1/calendar/feed/enable 500");
    EXPECT_FALSE(await(p.feedAction("enable")));
    fail("GET /v1/calendar/* 500");
    EXPECT_FALSE(await(p.loadFeed()));
    EXPECT_FALSE(await(p.loadSubscriptions()));
    // No events were loaded earlier in this test, so no kept answer can cover up the failure.
    EXPECT_FALSE(await(p.loadEvents("2024-03-01", "2024-03-02")));
    // A refusal without a code of its own reads as the generic one.
    fail("POST /v1/calendar/subscriptions 500");
    EXPECT_EQ(await(p.addSubscription(QString::fromLatin1(kMixed), "#F59E0B")), QStringLiteral("generic"));
}

TEST_F(PlannerServerTest, AFailedHideBringsTheDecisionBack) {
    PlannerProvider &p = make();
    const size_t from = logSize();
    detach(p.loadDecision("2024-03-18", "2024-03-20"), &p, "first");
    await(p.loadDecision("2024-03-18", "2024-03-20"));
    EXPECT_EQ(requestsSince(from).size(), 1);
    ASSERT_TRUE(p.decisionFor("2024-03-18"));
    EXPECT_EQ(p.decisionFor("2024-03-18")->text, "Sleep by eleven");

    fail("POST /v1/review/week/decision 500");
    // Starts as true, so that the false checked below must come from the call itself.
    bool hidden = true;
    bool done = false;
    auto hide = [&]() -> QCoro::Task<void> {
        hidden = co_await p.hideDecision("2024-03-20");
        done = true;
    };
    detach(hide(), &p, "hide");
    // Nothing is awaited between the detach and this check, so the decision has to vanish before
    // the server has answered.
    EXPECT_FALSE(p.decisionFor("2024-03-18")) << "hidden at once";
    waitUntil([&] { return done; });
    EXPECT_FALSE(hidden);
    EXPECT_TRUE(p.decisionFor("2024-03-18")) << "back after the failure";

    server->services().faults.set({});
    // Hiding takes a day while decisionFor takes the start of its week; both name the same
    // decision here.
    EXPECT_TRUE(await(p.hideDecision("2024-03-20")));
    EXPECT_FALSE(p.decisionFor("2024-03-18"));
    p.decisionChanged();
    await(p.loadDecision("2024-03-18", "2024-03-20"));
    EXPECT_FALSE(p.decisionFor("2024-03-18")) << "the service kept it hidden";
}

// Settings written and the process killed right after: a restart reads them;
// after a logout none are left.
constexpr const char *kWriteVariable = "QUILLORY_PLANNER_KILL_WRITE";

// The one test of this fixture starts itself again as a child process. The child takes the branch
// for its role and writes, the parent kills it and reads what is left.
class PlannerKillTest : public AppServerTest {
protected:
    void TearDown() override {
        provider.reset();
        settleStartedWork();
        AppServerTest::TearDown();
    }
    std::unique_ptr<PlannerProvider> provider;
};

TEST_F(PlannerKillTest, SettingsSurviveAKillAndALogoutLeavesNone) {
    if (const auto role = TestChild::role(kWriteVariable)) {
        const auto preferences = ChildSession::decode(*role)->use();
        provider = std::make_unique<PlannerProvider>(_env.context().clock(), _env.context().preferences(),
                                                     _env.context().sessionCleanup());
        // Called before the load on purpose: a view set this early has to survive it, and the
        // parent checks for week.
        provider->setView("en", PlannerView::week);
        await(provider->ensureLoaded());
        PlannerSettings s = provider->settingsFor("en", 0);
        s.weekStart = 3;
        provider->saveSettings("en", s);
        provider->setView("de", PlannerView::lists);
        // The parent waits for exactly this line, so a failure in the child must print something
        // else. The flush matters because output to a pipe is buffered and the kill would lose it.
        std::printf("%s\n", ::testing::Test::HasFailure() ? "the child failed" : "written");
        std::fflush(stdout);
        // The child idles until it is killed; the five minutes end it if the parent is gone.
        const QDeadlineTimer orphaned(std::chrono::minutes(5));
        while (!orphaned.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
        // Leaves without destructors or exit handlers, so nothing is saved on the way out.
        std::_Exit(1);
    }
    useSessionOf("ada@example.org");
    // Handed to the child with the session and opened again below, so both processes work on one
    // file.
    const QString path = _env.tempRoot() + QStringLiteral("/child/preferences.json");
    TestChild child(kWriteVariable, ChildSession::current(path).encoded(), {.keepErrors = true});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitForOutput("written\n")) << child.outputText();
    child.kill();

    const PreferenceFile stored(path);
    provider = std::make_unique<PlannerProvider>(_env.context().clock(), _env.context().preferences(),
                                                 _env.context().sessionCleanup());
    await(provider->ensureLoaded());
    const auto en = provider->settingsFor("en", 0);
    EXPECT_EQ(en.weekStart, 3);
    EXPECT_EQ(en.view, PlannerView::week);
    // Only the view was set, yet week also shows up as the calendar view.
    EXPECT_EQ(en.calendarView, PlannerView::week);
    EXPECT_EQ(provider->settingsFor("de", 1).view, PlannerView::lists);

    // The provider got the cleanup service when it was built, so wiping the session drops its
    // loaded state as well as the stored key.
    await(_env.context().sessionCleanup().wipe());
    EXPECT_FALSE(stored.store().contains("planner_settings"));
    EXPECT_FALSE(provider->isLoaded());
}

}  // namespace
}  // namespace quillory::test
