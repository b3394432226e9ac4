/*
 * Pins down the calendar arithmetic on day keys, texts of the form 2024-02-07, and the week rules
 * built on them. Arithmetic has to count calendar days whatever the process zone, while todayIso
 * follows that zone, so the tests set the zone and, for today, a manual clock. Parsing is strict
 * about the shape of a key but lets day and month numbers roll over; the planner's own validity
 * check refuses such dates. The last test reads the week start through the provider, whose
 * settings must be loaded first.
 */
#include "features/common/day_keys.h"

#include <gtest/gtest.h>

#include <ctime>

#include "app_context.h"
#include "features/planner/planner.provider.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "support/zone_scope.h"

namespace quillory::test {
namespace {

using namespace quillory::days;

TEST(PlannerCalendarTest, StartOfWeekIsTheLatestWeekStartOnOrBeforeTheDay) {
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
        {"2024-01-07", 1, "2024-01-01"},  // a Sunday, weeks from Monday
        {"2024-01-07", 0, "2024-01-07"}, {"2024-01-07", 6, "2024-01-06"},
    };
    // Weekdays count from 0 for Sunday to 6 for Saturday. Wednesday is 3, so with weeks from
    // Thursday (4) the way back is (3 - 4 + 7) % 7 = 6 days, from 7 to 1 February.
    for (const Case &c : cases)
        EXPECT_EQ(startOfWeek(QString::fromLatin1(c.day), c.weekStart), QString::fromLatin1(c.start))
            << c.day << " " << c.weekStart;
}

TEST(PlannerCalendarTest, AddDaysAndDiffDaysCountCalendarDays) {
    // 2024 has a 29 February, so five days reach the 29th and the sixth is 1 March.
    EXPECT_EQ(addDays("2024-02-24", 6), "2024-03-01");
    EXPECT_EQ(addDays("2024-01-01", -1), "2023-12-31");
    EXPECT_EQ(addDays("2024-10-26", 2), "2024-10-28");  // over a clock change in many zones
    EXPECT_THROW(addDays("nonsense", 3), DayFormatError);
    // The result is the second day minus the first, so swapping the arguments flips the sign.
    EXPECT_EQ(diffDays("2024-02-04", "2024-02-10"), 6);
    EXPECT_EQ(diffDays("2024-02-10", "2024-02-04"), -6);
    // 31 days to 31 January, 29 more to 29 February and one to 1 March make 61.
    EXPECT_EQ(diffDays("2023-12-31", "2024-03-01"), 61);
    EXPECT_THROW(diffDays("2024-02-04", "nonsense"), DayFormatError);
}

TEST(PlannerCalendarTest, PersianAndArabicWeeksStartOnSaturdayOthersOnTheLocalesDay) {
    // The second argument is the locale's own first day. Persian and Arabic override it with
    // Saturday (6); the other languages here keep it.
    EXPECT_EQ(defaultWeekStart("fa", 1), 6);
    EXPECT_EQ(defaultWeekStart("ar", 0), 6);
    EXPECT_EQ(defaultWeekStart("de", 1), 1);
    EXPECT_EQ(defaultWeekStart("en", 0), 0);
    EXPECT_EQ(localeFirstDay("en"), 0);
    EXPECT_EQ(localeFirstDay("de"), 1);
    EXPECT_EQ(localeFirstDay("no"), 1);
}

TEST(PlannerCalendarTest, LocalDigitsUseTheLanguagesOwnDigits) {
    // Digits alone are swapped; letters, the dot and the colon stay. Arabic and Persian digits are
    // different code points, so one table cannot serve both languages.
    EXPECT_EQ(localDigits("50 min · 2", "ar"), QString::fromUtf8("٥٠ min · ٢"));
    EXPECT_EQ(localDigits("12:05", "fa"), QString::fromUtf8("۱۲:۰۵"));
    for (const char *code : {"en", "de", "no", "ja", "xx-unknown"})
        EXPECT_EQ(localDigits("12:05", QString::fromLatin1(code)), "12:05") << code;
}

TEST(PlannerCalendarTest, DayArithmeticIgnoresTheZoneAndItsClockChanges) {
    for (const char *zone : {"UTC", "Europe/Berlin", "America/Los_Angeles", "Pacific/Kiritimati", "Asia/Tehran"}) {
        TimeZoneScope scope(zone);
        // In Berlin 31 March 2024 has 23 hours and 27 October has 25. Adding 48 hours to local
        // midnight of 26 October would end at 23:00 on the 27th, a day short, so steps must not be
        // counted in local hours.
        EXPECT_EQ(addDays("2024-03-30", 1), "2024-03-31") << zone;
        EXPECT_EQ(addDays("2024-03-31", 1), "2024-04-01") << zone;
        EXPECT_EQ(addDays("2024-03-01", -1), "2024-02-29") << zone;
        EXPECT_EQ(addDays("2024-10-26", 2), "2024-10-28") << zone;
        EXPECT_EQ(diffDays("2024-03-30", "2024-04-02"), 3) << zone;
        EXPECT_EQ(weekdayOf("2024-03-31"), 0) << zone;
        // Both ends belong to the range.
        EXPECT_EQ(daysBetween("2024-03-30", "2024-04-01"), QStringList({"2024-03-30", "2024-03-31", "2024-04-01"}))
            << zone;
    }
}

TEST(PlannerCalendarTest, TodayIsTheLocalDayAroundAClockChange) {
    TimeZoneScope scope("Europe/Berlin");
    // 2024-03-30 23:30 UTC is 00:30 of the 31st in Berlin, the night the
    // clocks go forward; 22:30 UTC the next evening is 00:30 of 1 April.
    test::ManualClock clock(QDateTime(QDate(2024, 3, 30), QTime(23, 30), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_EQ(todayIso(clock), "2024-03-31");
    // 23 hours are enough to reach the next local day because the clock change shortens this one.
    // With the winter offset kept, the time would be 23:30 and the key still the 31st.
    clock.jump(23LL * 3600 * 1000);
    EXPECT_EQ(todayIso(clock), "2024-04-01");
}

TEST(PlannerCalendarTest, KeysParseRollOverAndMalformedTextThrows) {
    // A key stands for noon UTC of its day. Numbers past the end roll over: 30 February 2024 is
    // one day after the 29th, so 1 March, and month 13 is January of the next year.
    EXPECT_EQ(isoToUtc("2024-02-30"), QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(isoToUtc("2024-13-01"), QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC));
    // Years below 1000 are padded to four digits, which keeps the keys at one length and in date
    // order as text.
    EXPECT_EQ(utcToIso(QDateTime(QDate(987, 6, 5), QTime(12, 0), Qt::UTC)), "0987-06-05");
    // The message is checked as well as the type, which needs the caught exception in hand.
    try {
        isoToUtc("2024/01/02");
        ADD_FAILURE() << "no error";
    } catch (const DayFormatError &e) {
        EXPECT_STREQ(e.what(), "not a day: 2024/01/02");
    }
    // The shape is strict where the numbers are not: a one-digit month, digits of another script,
    // a trailing space and empty text all throw.
    for (const char *bad : {"2024-1-02", "٢٠٢٤-٠١-٠٢", "2024-01-02 ", ""}) {
        EXPECT_THROW(isoToUtc(QString::fromUtf8(bad)), DayFormatError) << bad;
        EXPECT_THROW(weekdayName(QString::fromUtf8(bad), "en"), DayFormatError) << bad;
    }
    // A range that ends before it starts is empty rather than an error, and equal ends give that
    // one day.
    EXPECT_TRUE(daysBetween("2024-01-03", "2024-01-01").isEmpty());
    EXPECT_EQ(daysBetween("2024-01-03", "2024-01-03"), QStringList{"2024-01-03"});
    EXPECT_EQ(diffDays("2024-01-10", "2024-01-01"), -9);
    EXPECT_EQ(weekdayOf("2024-01-07"), 0);
    EXPECT_EQ(weekdayOf("2024-01-06"), 6);
    // 3 January 2024 is a Wednesday, so its week from Monday runs from the 1st to the 7th.
    EXPECT_EQ(weekDays("2024-01-03", 1).first(), "2024-01-01");
    EXPECT_EQ(weekDays("2024-01-03", 1).last(), "2024-01-07");
}

TEST(PlannerCalendarTest, OnlyRealDaysOfTheYears1900To2200AreValid) {
    struct Case {
        std::optional<QString> text;
        bool valid;
    } cases[] = {
        {QStringLiteral("1899-12-31"), false},
        {QStringLiteral("2201-01-01"), false},
        {QStringLiteral("2024-2-03"), false},
        {QStringLiteral("2023-02-29"), false},
        {std::nullopt, false},
        {QStringLiteral("1900-01-01"), true},
        {QStringLiteral("2200-12-31"), true},
        {QStringLiteral("2024-02-29"), true},
        {QStringLiteral("2024-04-31"), false},
    };
    // Unlike isoToUtc, this check does not roll over: 2023-02-29 and 2024-04-31 are refused. Both
    // limits are included, and a missing value is simply invalid.
    for (const Case &c : cases) EXPECT_EQ(isValidPlannerDay(c.text), c.valid) << c.text.value_or("null").toStdString();
}

TEST(PlannerCalendarTest, WeekdayNamesAreLocalizedWithAnEnglishFallback) {
    // 2024-01-01 is a Monday.
    EXPECT_EQ(weekdayName("2024-01-01", "en", "EEEE"), "Monday");
    // Names keep the capitals of their language, so Norwegian has a small first letter. Without a
    // pattern the short form is used.
    EXPECT_EQ(weekdayName("2024-01-01", "de", "EEEE"), "Montag");
    EXPECT_EQ(weekdayName("2024-01-01", "no", "EEEE"), "mandag");
    EXPECT_EQ(weekdayName("2024-01-01", "en"), "Mon");
    // An unknown language code must fall back at every width, from the full name down to the
    // single letter.
    for (const auto &[pattern, name] : {std::pair{"EEEE", "Monday"}, std::pair{"EEEEE", "M"}, std::pair{"E", "Mon"}})
        EXPECT_EQ(weekdayName("2024-01-01", "xx", QString::fromLatin1(pattern)), QString::fromLatin1(name)) << pattern;
}

TEST(PlannerCalendarTest, IslamicIdsAndWeekStarts) {
    // The id counts as Islamic with or without a variant after it, and having no calendar at all
    // is not Islamic.
    EXPECT_TRUE(isIslamicCalendar(QStringLiteral("islamic-umalqura")));
    EXPECT_TRUE(isIslamicCalendar(QStringLiteral("islamic")));
    EXPECT_FALSE(isIslamicCalendar(QStringLiteral("persian")));
    EXPECT_FALSE(isIslamicCalendar(std::nullopt));
    EXPECT_EQ(defaultWeekStart("ar", 1), 6);
    EXPECT_EQ(defaultWeekStart("de", 1), 1);
}

class PlannerProviderTest : public AppTest {};

TEST_F(PlannerProviderTest, WithoutStoredSettingsTheDefaultWeekStartHolds) {
    PlannerProvider &planner = context().plannerProvider();
    await(planner.ensureLoaded());
    await(planner.ensureLoaded());  // loaded already: at once
    // With nothing stored, the answer comes from the language and the locale's first day passed
    // in, as with defaultWeekStart.
    EXPECT_EQ(planner.settingsFor("ar", 0).weekStart, 6);
    EXPECT_EQ(planner.settingsFor("fa", 1).weekStart, 6);
    EXPECT_EQ(planner.settingsFor("en", 0).weekStart, 0);
    EXPECT_EQ(planner.settingsFor("de", 1).weekStart, 1);
}

}  // namespace
}  // namespace quillory::test
