/*
 * Tests how AI uses are charged against day, week and month limits, by calling the quota functions
 * directly on the services of a test server. A charge gives back nothing when it is accepted and
 * the details of the refusal when it is not. Tests move the fixture's clock to cross period ends,
 * and the last test checks the period bounds alone.
 */
#include "quota.h"

#include "router.h"
#include "server_fixture.h"

using namespace qserver;
using namespace qserver::test;

namespace {

class QuotaTest : public ServerTest {
protected:
    // The limits are tiny, with 3 for a day and 5 for a week, so a few charges reach them.
    void adjust(ServerOptions &o) override { o.ai = {3, 5, 8}; }
};

TEST_F(QuotaTest, ChargesUntilADayIsUsedUpThenRefusesWithTheDetails) {
    Services &s = server->services();
    EXPECT_FALSE(chargeAi(s, "u1", 2));
    // Two of three are used, and two more would make four. The charge is refused whole; the one
    // use that remains is not taken.
    const auto refusal = chargeAi(s, "u1", 2);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->period, "day");
    EXPECT_EQ(refusal->needed, 2);
    EXPECT_EQ(refusal->remaining, 1);
    EXPECT_EQ(refusal->limit, 3);
    EXPECT_EQ(refusal->used, 2);
    EXPECT_EQ(refusal->resetsAt, isoUtc(periodBounds("day", kStart).end));
    EXPECT_FALSE(chargeAi(s, "u1", 1));  // the refused request counted nothing
    EXPECT_FALSE(chargeAi(s, "u2", 3));  // accounts are separate

    const ApiError error = quotaError(*refusal);
    EXPECT_EQ(error.status, 429);
    const auto body = errorBody(error.message, error.data);
    EXPECT_EQ(body["message"], "RATE_LIMIT_EXCEEDED");
    // The comparison is exact, so the error's data may hold these six fields and nothing else.
    EXPECT_EQ(body["data"], (nlohmann::json{{"period", "day"},
                                            {"resetsAt", refusal->resetsAt},
                                            {"needed", 2},
                                            {"remaining", 1},
                                            {"limit", 3},
                                            {"used", 2}}));
}

TEST_F(QuotaTest, TheLongestBlockedPeriodIsReportedAndCountsStartAgain) {
    Services &s = server->services();
    const std::int64_t day = 86400;
    // kStart is a Thursday: Thursday 3, Friday 2 fill the week (5).
    EXPECT_FALSE(chargeAi(s, "u", 3));
    now += day;
    EXPECT_FALSE(chargeAi(s, "u", 2));
    now += day;  // Saturday: the day is free, the week is not
    // The week stands at 5, and one more would make 6, though Saturday itself has no uses yet.
    auto refusal = chargeAi(s, "u", 1);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->period, "week");
    EXPECT_EQ(refusal->remaining, 0);
    // Needing more than both the day and the week allow reports the week.
    refusal = chargeAi(s, "u", 4);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->period, "week");
    // The end of a period is already the first moment of the next one, so the week's count starts
    // again here.
    now = periodBounds("week", now).end;  // Monday 00:00 UTC
    EXPECT_FALSE(chargeAi(s, "u", 3));
    // Only the accepted charge of 3 shows; refused ones leave no trace.
    EXPECT_EQ(aiUsage(s, "u")["day"], 3);
}

TEST(QuotaPeriods, BoundsAndResetTexts) {
    // Each case fixes one moment and both bounds. Monday midnight gives the week that begins
    // there, so the start belongs to the period; December checks the step into the next year.
    const struct {
        const char *period;
        const char *at;
        std::int64_t now;
        const char *start;
        const char *end;
    } cases[] = {
        {"day", "mid-day", 1'780'000'000, "2026-05-28T00:00:00Z", "2026-05-29T00:00:00Z"},
        {"week", "Thursday", 1'780'000'000, "2026-05-25T00:00:00Z", "2026-06-01T00:00:00Z"},
        {"week", "Monday midnight", 1'779'667'200, "2026-05-25T00:00:00Z", "2026-06-01T00:00:00Z"},
        {"month", "December", 1'798'675'200 - 1, "2026-12-01T00:00:00Z", "2027-01-01T00:00:00Z"},
        {"month", "leap February", 1'709'164'800, "2024-02-01T00:00:00Z", "2024-03-01T00:00:00Z"},
    };
    for (const auto &c : cases) {
        const auto b = periodBounds(c.period, c.now);
        EXPECT_EQ(isoUtc(b.start), c.start) << c.period << " " << c.at;
        EXPECT_EQ(isoUtc(b.end), c.end) << c.period << " " << c.at;
    }
}

}  // namespace
