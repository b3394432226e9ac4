// The goal service against the stand-in over the real transport, on a manual
// clock: when it asks for the day, what it keeps, and what it drops.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSignalSpy>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "features/goal/daily_goal.service.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

// The process time zone for one test.
class ZoneScope {
public:
    // Both members read the environment before the body overwrites it. The flag is kept apart from
    // the value because an unset and an empty TZ both come back as an empty array.
    explicit ZoneScope(const char *zone) : _saved(qgetenv("TZ")), _had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        ::tzset();
    }
    // An unset TZ is removed again instead of being put back as an empty string, which the C
    // library would read as a zone of its own. tzset makes the change take effect for later local
    // time calls.
    ~ZoneScope() {
        if (_had)
            qputenv("TZ", _saved);
        else
            qunsetenv("TZ");
        ::tzset();
    }

private:
    QByteArray _saved;
    bool _had;
};

// The tests drive one service, owned by the fixture, and judge it from two sides: the state it
// exposes and the request log the server writes, which gives the number and the queries of the
// fetches.
class DailyGoalServerTest : public AppServerTest {
protected:
    // The stream is a temporary that closes at the end of its statement, so the seed is fully on
    // disk before its path is handed over. The seed turns focus off and sets cards to 50; the
    // deck's 60 cards leave enough to pass that target.
    void adjust(qserver::ServerOptions &options) override {
        options.requestLogFile = requestLogPath();
        std::ofstream(dir.path() / "seed.json") << R"json({"accounts": [{"email": "ada@example.org",
            "goal": {"goals": {"focus": {"on": false}, "cards": {"on": true, "target": 50}}, "source": "user"},
            "decks": [{"box_ugid": "d1", "box_title": "Verbs", "box_image": "spanish", "box_theme": "spanish",
                       "test_positions": [1], "card_count": 60}]}]})json";
        options.seedFile = (dir.path() / "seed.json").string();
    }
    // With an outcome, GET /v1/goal/today is answered by one fault rule; nullopt sets an empty
    // rule list and the fetch works again. A failed request still lands in the request log, so the
    // counts include it.
    void failDays(std::optional<qserver::FaultRule::Outcome> outcome) {
        if (outcome)
            server->services().faults.set({qserver::FaultRule{"GET", "/v1/goal/today", false, *outcome, 500}});
        else
            server->services().faults.set({});
    }
    void SetUp() override {
        AppServerTest::SetUp();
        useSessionOf("ada@example.org");
    }
    void TearDown() override {
        // The service is built from pieces of the app context, so it has to go before the base
        // class takes the environment down.
        service.reset();
        AppServerTest::TearDown();
    }
    // Replaces the fixture's service, so a reference from an earlier call dangles afterwards. The
    // new one is constructed before the assignment destroys the old one; a test that wants no
    // overlap resets the pointer first.
    DailyGoalService &make() {
        service = std::make_unique<DailyGoalService>(
            DailyGoalService::Pieces{_env.context().clock(), _env.context().preferences(), _env.context().api(),
                                     _env.context().sessionCleanup()},
            _env.context().testSync());
        return *service;
    }
    // The clock jumps by a distance, hence target minus now. The QDateTime is read in the process
    // zone, so a ZoneScope must already be in place when the argument is built.
    void at(const QDateTime &local) { _env.clock().jump(local.toMSecsSinceEpoch() - _env.clock().nowMs()); }
    // The day fetches since line `from` of the request log, as their queries.
    std::vector<nlohmann::json> dayFetches(size_t from = 0) const {
        std::ifstream in(requestLogPath());
        std::vector<nlohmann::json> out;
        std::string line;
        // The index runs over all lines of the log, not over the day fetches, so it can be
        // compared with a log size taken earlier. A request without a query is kept as a null
        // value and still counts.
        for (size_t i = 0; std::getline(in, line); ++i) {
            const auto j = nlohmann::json::parse(line);
            if (i >= from && j["path"] == "/v1/goal/today") out.push_back(j.value("query", nlohmann::json()));
        }
        return out;
    }
    std::unique_ptr<DailyGoalService> service;
};

TEST_F(DailyGoalServerTest, TheDayIsAskedForWithTheLocalDateAndTheOffsetTruncated) {
    struct Case {
        const char *zone;
        const char *tz;
    };
    // Etc/GMT+5 has the inverted POSIX sign and lies five hours behind UTC, so its offset is -300
    // minutes; Kolkata is 5:30 ahead, 330 minutes. At 23:30 in the first zone it is already 04:30
    // on 11 March in UTC, so a date taken from UTC would fail the check.
    for (const Case &c : {Case{"Etc/GMT+5", "-300"}, Case{"Asia/Kolkata", "330"}}) {
        SCOPED_TRACE(c.zone);
        ZoneScope zone(c.zone);
        at(QDateTime(QDate(2024, 3, 10), QTime(23, 30)));
        DailyGoalService &goals = make();
        const size_t from = logSize();
        test::await(goals.refresh(true));
        const auto fetches = dayFetches(from);
        ASSERT_EQ(fetches.size(), 1u);
        EXPECT_EQ(fetches[0]["date"], "2024-03-10");
        EXPECT_EQ(fetches[0]["tz"], c.tz);
        ASSERT_TRUE(goals.today());
        EXPECT_EQ(goals.today()->date, QStringLiteral("2024-03-10"));
        // Ends the service while its zone is still set; the ZoneScope is undone just after, at the
        // end of the loop body.
        service.reset();
    }
}

TEST_F(DailyGoalServerTest, UnforcedRefreshesWaitThirtySecondsAndFailuresDoNotCount) {
    DailyGoalService &goals = make();
    QSignalSpy changes(&goals, &DailyGoalService::changed);
    test::await(goals.refresh());
    test::await(goals.refresh());
    EXPECT_EQ(dayFetches().size(), 1u);
    EXPECT_GE(changes.size(), 2);  // the load and the fetch
    // One millisecond short of the thirty seconds. The single step below makes it exactly 30,000,
    // which is enough, so the limit itself counts as passed.
    _env.clock().advance(29'999);
    test::await(goals.refresh());
    EXPECT_EQ(dayFetches().size(), 1u);
    _env.clock().advance(1);
    test::await(goals.refresh());
    EXPECT_EQ(dayFetches().size(), 2u);

    // A failed fetch keeps the day and lets the next refresh go at once.
    const auto before = goals.today();
    failDays(qserver::FaultRule::Outcome::Status);
    // The wait since the second fetch is over, so this refresh does go out and becomes the third
    // logged request, answered with the fault.
    _env.clock().advance(30'000);
    test::await(goals.refresh());
    EXPECT_EQ(goals.today(), before);
    failDays(std::nullopt);
    test::await(goals.refresh());
    // The clock has not moved since the failure, yet a fourth request is logged: a failed fetch
    // does not start a new thirty seconds.
    EXPECT_EQ(dayFetches().size(), 4u);
}

TEST_F(DailyGoalServerTest, ForcedRefreshesDuringAFetchGiveExactlyOneMore) {
    DailyGoalService &goals = make();
    test::await(goals.load());
    bool first = false;
    int answered = 0;
    // The task is taken by value so that it lives in the coroutine's own frame while suspended.
    // The counter is captured by reference, which is why the test waits for all four before it
    // leaves the scope.
    auto one = [&](QCoro::Task<void> t, bool *flag) -> QCoro::Task<void> {
        co_await std::move(t);
        if (flag) *flag = true;
        ++answered;
    };
    auto running = one(goals.refresh(true), &first);
    auto a = one(goals.refresh(true), nullptr);
    auto b = one(goals.refresh(true), nullptr);
    auto c = one(goals.refresh(true), nullptr);
    ASSERT_TRUE(waitUntil([&] { return answered == 4; }, std::chrono::seconds(10)));
    // One request for the refresh that was running and one shared by the three that came in
    // meanwhile, though all four callers were answered.
    EXPECT_EQ(dayFetches().size(), 2u);
}

TEST_F(DailyGoalServerTest, MidnightShowsTheNewDayAtOnceThenFetchesIt) {
    at(QDateTime(QDate(2026, 5, 27), QTime(23, 59, 58)));
    DailyGoalService &goals = make();
    test::await(goals.refresh(true));
    ASSERT_EQ(goals.today()->date, QStringLiteral("2026-05-27"));
    std::optional<DailyGoalToday> shown;
    int cards = -1;
    // The guard keeps the first change after midnight. Without it the later change from the
    // server's reply could overwrite what was shown before that reply.
    QObject::connect(&goals, &DailyGoalService::changed, &goals, [&] {
        if (shown) return;
        shown = goals.today();
        cards = goals.live().cards->value;
    });
    // From 23:59:58 this reaches 00:00:01.999. The day turns over two seconds after midnight, so
    // nothing may have changed yet and the first fetch stays the only one.
    _env.clock().advance(3'999);
    EXPECT_FALSE(shown);
    EXPECT_EQ(dayFetches().size(), 1u);
    _env.clock().advance(1);  // 00:00:02
    // Before the server answers: the carried day, nothing counted.
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->date, QStringLiteral("2026-05-28"));
    EXPECT_EQ(shown->history.last().date, QStringLiteral("2026-05-28"));
    EXPECT_EQ(cards, 0);
    ASSERT_TRUE(waitUntil([&] { return dayFetches().size() == 2u; }));
    EXPECT_EQ(dayFetches()[1]["date"], "2026-05-28");
}

TEST_F(DailyGoalServerTest, TwoAnswersOnFortyEightReachTheCardsGoalAndFetchSoon) {
    // The server logs answers at its own time: the app's day is that day.
    at(QDateTime::fromSecsSinceEpoch(kStart));
    const auto who = signInWithGoogle("ada@example.org");
    const auto opened = call(who, "GET", "/v1/test/start/d1")["data"];
    // 48 cards are answered directly, two through the app's queue and one more after the goal is
    // reached, 51 in all.
    ASSERT_GE(opened.size(), 51u);
    // These answers go straight to the server and bypass the app's queue, so the service can learn
    // of them only through its fetch.
    for (int i = 0; i < 48; ++i)
        call(who, "PUT", "/v1/test/card/know", {{"boxUgid", "d1"}, {"cardUgid", opened[i]["card_ugid"]}});
    DailyGoalService &goals = make();
    test::await(goals.refresh(true));
    ASSERT_EQ(goals.live().cards->value, 48);
    EXPECT_FALSE(goals.live().focus);  // off

    TestSyncService &queue = _env.context().testSync();
    for (int i = 48; i < 50; ++i)
        queue.recordAnswer(QStringLiteral("d1"), QString::fromStdString(opened[i]["card_ugid"].get<std::string>()),
                           false, true, QStringLiteral("run-1"));
    const DailyGoalLiveDay now = goals.live();
    // No event loop has run since the two answers were recorded, so the live figure is the fetched
    // 48 plus the 2 still known only locally.
    EXPECT_EQ(now.cards->value, 50);
    EXPECT_TRUE(now.cards->reached);
    EXPECT_TRUE(now.reached);
    // Taken before the queue drains, so a fetch sent too early, during the upload, would show up
    // in the comparison below.
    const size_t fetched = dayFetches().size();
    ASSERT_TRUE(waitUntil([&] { return queue.answerCounts().pending == 0; }));
    // Once the answers are delivered the fetch waits 1,500 ms on the manual clock: nothing goes
    // out at 1,499, and the next millisecond releases it.
    _env.clock().advance(1'499);
    EXPECT_EQ(dayFetches().size(), fetched);
    _env.clock().advance(1);
    ASSERT_TRUE(waitUntil([&] { return goals.reachedToday(); }));
    EXPECT_EQ(dayFetches().size(), fetched + 1);
    EXPECT_EQ(goals.today()->todayPart, 1);

    // Reached: a further answer asks for nothing.
    queue.recordAnswer(QStringLiteral("d1"), QString::fromStdString(opened[50]["card_ugid"].get<std::string>()), false,
                       true, QStringLiteral("run-1"));
    // Well past the 1,500 ms delay, so a fetch planned by this answer would have been sent by now.
    // The live count still moves on to 51.
    _env.clock().advance(5'000);
    test::settleStartedWork();
    EXPECT_EQ(dayFetches().size(), fetched + 1);
    EXPECT_EQ(goals.live().cards->value, 51);
}

TEST_F(DailyGoalServerTest, LogoutDropsALateReplyAndTheLocalCopyComesBackAfterARestart) {
    {
        DailyGoalService &goals = make();
        test::await(goals.refresh(true));
        ASSERT_TRUE(goals.storedDay());
        EXPECT_TRUE(_env.preferences().contains(QLatin1String(DailyGoalService::kTodayKey)));
        // Destroying the first service and building another over the same preferences stands for a
        // restart: the new one has to find its day through load alone, without a fetch.
        service.reset();
    }
    DailyGoalService &again = make();
    test::await(again.load());
    ASSERT_TRUE(again.storedDay());
    EXPECT_TRUE(again.goalsKnown());
    EXPECT_TRUE(again.sourceKnown());
    EXPECT_EQ(again.source(), DailyGoalSource::user);  // as seeded

    _env.clock().advance(60'000);
    auto late = again.refresh(true);
    // The refresh has started but its reply has not been handled. The reset comes in between, and
    // awaiting the task afterwards proves that the late reply does not bring the day back.
    again.resetForLogout();
    test::await(std::move(late));
    EXPECT_FALSE(again.storedDay());
    EXPECT_FALSE(again.goalsKnown());
    EXPECT_EQ(again.goals(), DailyGoals::defaults());
}

}  // namespace
}  // namespace quillory::test
