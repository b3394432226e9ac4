// The streak store's figures on a manual clock, its merge and payload, the
// sync mark, and the round trip with the stand-in.
#include <gtest/gtest.h>

#include <fstream>

#include "app/support/app_server_test.h"
#include "app_context.h"
#include "features/rewards/activity_streak.service.h"
#include "services/preferences.h"
#include "support/manual_clock.h"
#include "support/zone_scope.h"

namespace quillory::test {
namespace {

using S = ActivityStreakService;

// Tests the streak store, a JSON map from day key to true or false kept as one string in the
// preferences. The methods of S receive the preferences and the clock as arguments, so a test sets
// both and then reads the figures. at() places the clock on a local time, and store() writes the
// map directly, without the merging or marking under test. The first fixture works on local data
// alone; the second runs the same store against a service seeded with two accounts.
class ActivityStreakTest : public AppTest {
protected:
    // The clock at local noon of a day.
    void at(int y, int m, int d, int hour = 12) {
        // jump() moves the clock by a difference, so the present time is subtracted from the
        // wanted one.
        clock().jump(QDateTime(QDate(y, m, d), QTime(hour, 0)).toMSecsSinceEpoch() - clock().nowMs());
    }
    // The whole map is replaced, so days from an earlier call do not linger.
    void store(std::initializer_list<std::pair<const char *, bool>> days) {
        Json map = Json::object();
        for (const auto &[key, value] : days) map[key] = value;
        preferences().setString(QLatin1String(S::kKey), QString::fromStdString(map.dump()));
    }
    Json stored() { return S::getActivityData(preferences()); }
};

TEST_F(ActivityStreakTest, CurrentAndLongestStreaksCountCalendarDays) {
    at(2025, 3, 4);
    store({{"2025-03-01", true}, {"2025-03-02", true}, {"2025-03-04", true}});
    // The missing 3 March leaves today standing alone, so the current streak is 1, while 1 and 2
    // March form the longest. Filling the gap joins the four days. The added day stands last in
    // the map, so the result must not depend on the order of the keys.
    EXPECT_EQ(S::getCurrentStreak(preferences(), clock()), 1);
    EXPECT_EQ(S::getLongestStreak(preferences()), 2);
    store({{"2025-03-01", true}, {"2025-03-02", true}, {"2025-03-04", true}, {"2025-03-03", true}});
    EXPECT_EQ(S::getCurrentStreak(preferences(), clock()), 4);
    EXPECT_EQ(S::getLongestStreak(preferences()), 4);

    // A false day stops the current streak like a missing one; the longest
    // measures the gap between the active days around it. An unparsable
    // true key is skipped.
    store({{"2025-03-01", true}, {"2025-03-02", true}, {"2025-03-03", false}, {"2025-03-04", true}, {"later", true}});
    EXPECT_EQ(S::getCurrentStreak(preferences(), clock()), 1);
    EXPECT_EQ(S::getLongestStreak(preferences()), 2);

    // Yesterday and before, not today.
    store({{"2025-03-02", true}, {"2025-03-03", true}});
    // The current streak must include today; a run that ended yesterday counts as 0.
    EXPECT_EQ(S::getCurrentStreak(preferences(), clock()), 0);

    Json many = Json::object();
    // 400 days in a row, ending today. The current streak stops counting at 365, while the longest
    // has no such limit and finds them all.
    for (int k = 0; k < 400; ++k) many[S::formatDate(QDate(2025, 3, 4).addDays(-k)).toStdString()] = true;
    preferences().setString(QLatin1String(S::kKey), QString::fromStdString(many.dump()));
    EXPECT_EQ(S::getCurrentStreak(preferences(), clock()), 365);
    EXPECT_EQ(S::getLongestStreak(preferences()), 400);
}

TEST_F(ActivityStreakTest, AcrossADaylightSavingChangeDaysStillFollowEachOther) {
    // The zone is set before at(), which works out its moment in local time. In Berlin the
    // midnights of 30 and 31 March 2025 are just 23 hours apart, so a gap counted in full 24-hour
    // units would come out as 0 days and break the streak.
    TimeZoneScope zone("Europe/Berlin");
    at(2025, 3, 31, 1);  // the night after the clocks went forward
    store({{"2025-03-29", true}, {"2025-03-30", true}, {"2025-03-31", true}});
    EXPECT_EQ(S::getCurrentStreak(preferences(), clock()), 3);
    EXPECT_EQ(S::getLongestStreak(preferences()), 3);
}

TEST_F(ActivityStreakTest, TheLastDaysEndTodayAcrossMonthEnds) {
    at(2024, 3, 1);
    store({{"2024-02-29", true}});
    // The list runs from oldest to newest and ends with today: 28 February, the leap day and 1
    // March. The stored day is therefore at index 1.
    const QList<ActivityDay> days = S::getLastNDays(preferences(), clock(), 3);
    ASSERT_EQ(days.size(), 3);
    EXPECT_EQ(days[0].key, QStringLiteral("2024-02-28"));
    EXPECT_TRUE(days[1].active);
    EXPECT_EQ(days[2].dayOfMonth(), QStringLiteral("1"));
    // The date is the local midnight of the day, although the clock stands at noon.
    EXPECT_EQ(days[2].date, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_TRUE(S::getLastNDays(preferences(), clock(), 0).isEmpty());
    preferences().remove(QLatin1String(S::kKey));
    // With no map stored the days are still listed, each of them inactive.
    for (const ActivityDay &day : S::getLastNDays(preferences(), clock(), 7)) EXPECT_FALSE(day.active);
}

TEST_F(ActivityStreakTest, MarkingTodayWritesTrueOverAFalseFromTheService) {
    at(2025, 3, 4);
    store({{"2025-03-04", false}});
    await(S::markTodayAsActive(preferences(), clock()));
    EXPECT_EQ(stored(), Json::parse(R"({"2025-03-04":true})"));
    // An unreadable map starts over with today alone.
    preferences().setString(QLatin1String(S::kKey), QStringLiteral(R"({"2025-03-01":"yes"})"));
    await(S::markTodayAsActive(preferences(), clock()));
    EXPECT_EQ(stored(), Json::parse(R"({"2025-03-04":true})"));
}

TEST_F(ActivityStreakTest, MergeAndPayload) {
    // 2 March is in both maps, and its true is not undone by the other map's false. A day found in
    // the second map alone is added at the end, which is why 1 March comes last in the text.
    const Json merged = S::mergeActivity(Json::parse(R"({"2025-03-02":true,"2025-03-03":false})"),
                                         Json::parse(R"({"2025-03-01":true,"2025-03-02":false})"));
    EXPECT_EQ(merged.dump(), R"({"2025-03-02":true,"2025-03-03":false,"2025-03-01":true})");

    Json days = Json::object();
    days["2024-12-01"] = true;  // 93 days before
    days["2024-12-05"] = false;
    days["2025-03-04"] = true;
    // The window reaches back 89 days before today: 5 December is exactly that far and is kept, 1
    // December is not. Days marked false are sent as well.
    const Json payload = S::buildSyncPayload(days, QDateTime(QDate(2025, 3, 4), QTime(9, 0)));
    EXPECT_EQ(payload.dump(), R"({"2024-12-05":false,"2025-03-04":true})");
}

TEST_F(ActivityStreakTest, ThePushIsDueAfterSixHoursOrAfterAClockSetAhead) {
    at(2025, 3, 4, 18);
    struct Case {
        const char *mark;
        bool due;
    };
    // At 18:00 a mark from 12:01 is 5 hours 59 minutes old and not yet due, and one from 12:00 is
    // due at exactly six hours. A mark that is missing, unreadable or later than the clock counts
    // as due, or a clock once set ahead would hold back the push until that time came.
    for (const Case &c : {Case{nullptr, true}, Case{"not a time", true}, Case{"2025-03-04T12:01:00.000", false},
                          Case{"2025-03-04T12:00:00.000", true}, Case{"2025-03-05T09:00:00.000", true}}) {
        if (c.mark)
            preferences().setString(QLatin1String(S::kSyncKey), QLatin1String(c.mark));
        else
            preferences().remove(QLatin1String(S::kSyncKey));
        EXPECT_EQ(S::needsSync(preferences(), clock()), c.due) << (c.mark ? c.mark : "(none)");
    }
}

class ActivityStreakServerTest : public AppServerTest {
protected:
    void adjust(qserver::ServerOptions &options) override {
        options.requestLogFile = requestLogPath();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is handed to the options. One account has a true and a false day, the
        // other has none.
        std::ofstream(dir.path() / "seed.json") << R"json({"accounts": [
            {"email": "ada@example.org", "streak_days": {"2025-03-03": true, "2025-03-02": false}},
            {"email": "bo@example.org"}]})json";
        options.seedFile = (dir.path() / "seed.json").string();
    }
    Preferences &prefs() { return _env.context().preferences(); }
    void at(int y, int m, int d) {
        _env.clock().jump(QDateTime(QDate(y, m, d), QTime(12, 0)).toMSecsSinceEpoch() - _env.clock().nowMs());
    }
};

TEST_F(ActivityStreakServerTest, AFullSyncMergesTheServiceDaysAndPushesTheLastNinety) {
    useSessionOf("ada@example.org");
    at(2025, 3, 4);
    // The local true for 2 March meets a false on the service and wins, and 3 March comes from the
    // service. 1 November is 123 days back: it stays in the local map but is left out of the push.
    prefs().setString(QLatin1String(S::kKey), QStringLiteral(R"({"2025-03-02":true,"2024-11-01":true})"));
    const size_t from = logSize();
    EXPECT_TRUE(await(S::fullSync(prefs(), _env.clock(), _env.context().api())));
    EXPECT_EQ(S::getActivityData(prefs()).dump(), R"({"2025-03-02":true,"2025-03-03":true,"2024-11-01":true})");
    const auto log = requestLogEntries(requestLogPath(), from);
    // A full sync makes two requests, with the push second, so that it can send the merged days.
    // It also sets the mark that needsSync reads.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1]["path"], "/v1/gamification/user/streak/sync");
    EXPECT_FALSE(S::needsSync(prefs(), _env.clock()));

    // The service kept the true day and not the one older than 90 days.
    const auto reply =
        call(signInWithGoogle("ada@example.org"), "GET", "/v1/gamification/user/streak")["data"]["activityData"];
    EXPECT_EQ(reply, (nlohmann::json{{"2025-03-02", true}, {"2025-03-03", true}}));
}

// The account has no days, so the fetch reports that nothing was merged. The one local day is too
// old to be sent, which leaves the payload empty: the push then counts as successful without a
// request and without setting the mark, so a sync remains due.
TEST_F(ActivityStreakServerTest, AnEmptyServiceOrAnEmptyPayloadChangesNothing) {
    useSessionOf("bo@example.org");
    at(2025, 3, 4);
    prefs().setString(QLatin1String(S::kKey), QStringLiteral(R"({"2024-01-01":true})"));
    const size_t from = logSize();
    EXPECT_FALSE(await(S::fetchAndMergeFromServer(prefs(), _env.context().api())));
    EXPECT_TRUE(await(S::syncStreakToServer(prefs(), _env.clock(), _env.context().api())));
    EXPECT_EQ(requestsSince(from), QStringList{QStringLiteral("GET /v1/gamification/user/streak")});
    EXPECT_TRUE(S::needsSync(prefs(), _env.clock()));
    EXPECT_EQ(S::getActivityData(prefs()).dump(), R"({"2024-01-01":true})");
}

TEST_F(ActivityStreakServerTest, TheServiceRefusesBadDays) {
    const auto ada = signInWithGoogle("ada@example.org");
    nlohmann::json tooMany = nlohmann::json::object();
    // 401 days with valid keys and values, so it is their number alone that gets this map refused.
    for (int k = 0; k < 401; ++k) tooMany[S::formatDate(QDate(2024, 1, 1).addDays(k)).toStdString()] = true;
    // The other maps have a key without leading zeros, a number in place of a boolean, and a key
    // that is no date. The last argument of call is the status expected in reply.
    for (const nlohmann::json &days :
         {nlohmann::json{{"2025-3-4", true}}, nlohmann::json{{"2025-03-04", 1}}, nlohmann::json{{"x", true}}, tooMany})
        call(ada, "POST", "/v1/gamification/user/streak/sync", {{"streakData", days}}, 400);
    // A valid day is still accepted after the refusals, and its true replaces the false the
    // account was seeded with.
    call(ada, "POST", "/v1/gamification/user/streak/sync", {{"streakData", {{"2025-03-02", true}}}});
    EXPECT_EQ(call(ada, "GET", "/v1/gamification/user/streak")["data"]["activityData"]["2025-03-02"], true);
}

}  // namespace
}  // namespace quillory::test
