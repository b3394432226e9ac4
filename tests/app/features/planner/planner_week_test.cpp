/*
 * Pins down the planner's week arithmetic and then the same defaults as the app's provider hands
 * them out. Days travel as yyyy-MM-dd strings and week starts as numbers, with 0 for Sunday and 6
 * for Saturday. The free functions are tested with plain values; the provider test has to await
 * the load first, and then expects the results that the plain week start rule gives for the same
 * arguments.
 */
#include "features/productivity/planner/planner_week.h"

#include <gtest/gtest.h>

#include "app_context.h"
#include "features/productivity/planner/planner.provider.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

using namespace quillory::planner;

// The distance back is (weekday - weekStart) modulo 7. Wednesday is 3, so a start of 6 goes back 4
// days to 3 February, and a start of 4 goes back 6 days to 1 February.
TEST(PlannerWeekTest, StartOfWeekIsTheLatestWeekStartOnOrBeforeTheDay) {
    // 2024-02-07 is a Wednesday.
    struct Case {
        const char *day;
        int weekStart;
        const char *start;
    } cases[] = {
        {"2024-02-07", 0, "2024-02-04"},  // Sunday
        {"2024-02-07", 1, "2024-02-05"},  // Monday
        {"2024-02-07", 6, "2024-02-03"},  // Saturday
        {"2024-02-07", 3, "2024-02-07"},  // the day itself
        {"2024-02-07", 4, "2024-02-01"},  // Thursday: the week before
        {"2024-03-01", 6, "2024-02-24"},  // across a leap day
        {"2025-01-02", 0, "2024-12-29"},  // across the year
        {"2024-2-7", 0, "2024-2-7"},      // not a day key: unchanged
    };
    for (const Case &c : cases)
        EXPECT_EQ(startOfWeek(QString::fromLatin1(c.day), c.weekStart), QString::fromLatin1(c.start))
            << c.day << " " << c.weekStart;
}

TEST(PlannerWeekTest, AddDaysAndDiffDaysCountCalendarDays) {
    EXPECT_EQ(addDays("2024-02-24", 6), "2024-03-01");
    EXPECT_EQ(addDays("2024-01-01", -1), "2023-12-31");
    EXPECT_EQ(addDays("2024-10-26", 2), "2024-10-28");  // over a clock change in many zones
    // A malformed key never stops the caller: addDays hands it back unchanged and diffDays counts
    // it as 0.
    EXPECT_EQ(addDays("nonsense", 3), "nonsense");
    EXPECT_EQ(diffDays("2024-02-04", "2024-02-10"), 6);
    EXPECT_EQ(diffDays("2024-02-10", "2024-02-04"), -6);
    // 31 days to the end of January, 29 for the leap February and one more make 61.
    EXPECT_EQ(diffDays("2023-12-31", "2024-03-01"), 61);
    EXPECT_EQ(diffDays("2024-02-04", "nonsense"), 0);
}

TEST(PlannerWeekTest, PersianAndArabicWeeksStartOnSaturdayOthersOnTheLocalesDay) {
    // The second argument is the locale's own first day. Persian and Arabic overrule it; the other
    // languages here pass it through.
    EXPECT_EQ(defaultWeekStart("fa", 1), 6);
    EXPECT_EQ(defaultWeekStart("ar", 0), 6);
    EXPECT_EQ(defaultWeekStart("de", 1), 1);
    EXPECT_EQ(defaultWeekStart("en", 0), 0);
    EXPECT_EQ(localeFirstDay("en"), 0);
    EXPECT_EQ(localeFirstDay("de"), 1);
    EXPECT_EQ(localeFirstDay("no"), 1);
}

TEST(PlannerWeekTest, LocalDigitsUseTheLanguagesOwnDigits) {
    EXPECT_EQ(localDigits("50 min · 2", "ar"), QString::fromUtf8("٥٠ min · ٢"));
    EXPECT_EQ(localDigits("12:05", "fa"), QString::fromUtf8("۱۲:۰۵"));
    for (const char *code : {"en", "de", "no", "ja", "xx-unknown"})
        EXPECT_EQ(localDigits("12:05", QString::fromLatin1(code)), "12:05") << code;
}

class PlannerProviderTest : public AppTest {};

TEST_F(PlannerProviderTest, WithoutStoredSettingsTheDefaultWeekStartHolds) {
    PlannerProvider &planner = context().plannerProvider();
    await(planner.ensureLoaded());
    await(planner.ensureLoaded());  // loaded already: at once
    EXPECT_EQ(planner.settingsFor("ar", 0).weekStart, 6);
    EXPECT_EQ(planner.settingsFor("fa", 1).weekStart, 6);
    EXPECT_EQ(planner.settingsFor("en", 0).weekStart, 0);
    EXPECT_EQ(planner.settingsFor("de", 1).weekStart, 1);
}

}  // namespace
}  // namespace quillory::test
