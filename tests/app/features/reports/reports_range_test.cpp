/*
 * Checks how a period, an anchor day and a given today become a span with its buckets, title and
 * comparison span, how stepping finds the next anchor, and how seconds become sums, percentages
 * and averages. The tests set the fake calendar's settings first, then await the range through one
 * helper, so month limits come from Qt's calendar systems and titles show which days were asked
 * for. Today is passed in as text, which lets the same span be tested both while it runs and after
 * it has ended.
 */
#include "features/reports/reports_range.h"

#include <gtest/gtest.h>

#include "features/common/day_keys.h"
#include "l10n/texts/shared_texts.h"
#include "reports_calendar_fake.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

// Awaits the coroutine to its end, so the calendar passed by reference outlives every use of it
// here. The language reaches the code under test, but the fake's settings() ignores its argument.
ReportsRange rangeOf(FakeReportsCalendar &cal, ReportsPeriod period, const QString &anchor, const QString &today,
                     const QString &language = QStringLiteral("en")) {
    return await(reportsRangeFor(cal, language, period, anchor, today));
}

// One string per bucket, so a failed comparison prints the whole division of the span.
QStringList spans(const ReportsRange &r) {
    QStringList out;
    for (const ReportsBucket &b : r.buckets) out.append(b.from + QLatin1Char('/') + b.to);
    return out;
}

QStringList labels(const ReportsRange &r) {
    QStringList out;
    for (const ReportsBucket &b : r.buckets) out.append(b.label);
    return out;
}

// 13 March 2024 is a Wednesday, three days into a week that starts on Monday the 11th. The
// comparison therefore takes three days too, 4 to 6 March.
TEST(ReportsRangeTest, AMondayWeekOnAWednesdayIsComparedWithTheSameDaysBefore) {
    FakeReportsCalendar cal;
    cal.shown.weekStart = 1;
    const ReportsRange running = rangeOf(cal, ReportsPeriod::week, "2024-03-13", "2024-03-13");
    EXPECT_EQ(running.from, "2024-03-11");
    EXPECT_EQ(running.to, "2024-03-17");
    // The fake joins the two days it was given with "..", so this also proves that the title was
    // requested for both ends of the week.
    EXPECT_EQ(running.title, "2024-03-11..2024-03-17");
    EXPECT_EQ(labels(running), (QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
    EXPECT_EQ(running.buckets[2], (ReportsBucket{"2024-03-13", "2024-03-13", "Wed"}));
    EXPECT_EQ(running.prevFrom, "2024-03-04");
    EXPECT_EQ(running.prevTo, "2024-03-06");
    // Seen later, the week is past and is compared whole.
    const ReportsRange past = rangeOf(cal, ReportsPeriod::week, "2024-03-13", "2024-03-25");
    EXPECT_EQ(past.prevTo, "2024-03-10");
}

// 1 May 2024 is a Wednesday, so the first bucket holds five days up to Sunday. The last one is cut
// on Friday the 31st instead of running into June. Each label is the day of the month on which its
// bucket starts.
TEST(ReportsRangeTest, AMonthFromAWednesdayRunsInWeeksCutAtItsEnds) {
    FakeReportsCalendar cal;
    cal.shown.weekStart = 1;
    const ReportsRange r = rangeOf(cal, ReportsPeriod::month, "2024-05-20", "2024-06-10");
    EXPECT_EQ(r.from, "2024-05-01");
    EXPECT_EQ(r.to, "2024-05-31");
    EXPECT_EQ(r.title, "M5/2024");
    EXPECT_EQ(spans(r), (QStringList{"2024-05-01/2024-05-05", "2024-05-06/2024-05-12", "2024-05-13/2024-05-19",
                                     "2024-05-20/2024-05-26", "2024-05-27/2024-05-31"}));
    EXPECT_EQ(labels(r), (QStringList{"1", "6", "13", "20", "27"}));
    EXPECT_EQ(r.prevFrom, "2024-04-01");
    EXPECT_EQ(r.prevTo, "2024-04-30");
}

// The elapsed days are counted from the first of the previous month and stop at its end. On 30
// March, 30 days from 1 February would reach 1 March, so the span is cut at 29 February; on 10
// May, ten days end on 10 April.
TEST(ReportsRangeTest, TheComparisonOfARunningMonthCountsItsElapsedDays) {
    struct Case {
        const char *today, *prevTo;
    } cases[] = {
        {"2024-05-31", "2024-04-30"},  // the 31st after a 30-day month: all of it
        {"2024-05-01", "2024-04-01"},  // the 1st: the first day alone
        {"2024-05-10", "2024-04-10"},
        {"2024-03-30", "2024-02-29"},  // past a short month's end
    };
    for (const Case &c : cases) {
        FakeReportsCalendar cal;
        const ReportsRange r = rangeOf(cal, ReportsPeriod::month, c.today, c.today);
        EXPECT_EQ(r.prevTo, c.prevTo) << c.today;
    }
}

// A year is the twelve whole calendar months that end with the anchor's month, not January to
// December. The leap day of 2024 lies in the shown span but not in the one before, which is why
// the comparison ends on 16 March and not on the 15th.
TEST(ReportsRangeTest, TheYearOnTheFifteenthOfMarchEndsWithMarch) {
    FakeReportsCalendar cal;
    const ReportsRange r = rangeOf(cal, ReportsPeriod::year, "2024-03-15", "2024-03-15");
    EXPECT_EQ(r.from, "2023-04-01");
    EXPECT_EQ(r.to, "2024-03-31");
    ASSERT_EQ(r.buckets.size(), 12);
    EXPECT_EQ(r.buckets.first(), (ReportsBucket{"2023-04-01", "2023-04-30", "m4"}));
    EXPECT_EQ(r.buckets.last(), (ReportsBucket{"2024-03-01", "2024-03-31", "m3"}));
    // Both ends get a month title of their own from the calendar, joined by an en dash.
    EXPECT_EQ(r.title, QString::fromUtf8("M4/2023 – M3/2024"));
    EXPECT_EQ(r.prevFrom, "2022-04-01");
    EXPECT_EQ(r.prevTo, "2023-03-16");  // 349 days in, as far as the shown year is
}

TEST(ReportsRangeTest, PersianAndIslamicSpansFollowTheirMonths) {
    FakeReportsCalendar persian;
    // The last value is the week start, here Saturday.
    persian.shown = {QStringLiteral("persian"), 0, 6};
    const ReportsRange farvardin = rangeOf(persian, ReportsPeriod::month, "2024-03-25", "2024-03-25", "fa");
    EXPECT_EQ(farvardin.from, "2024-03-20");
    EXPECT_EQ(farvardin.to, "2024-04-19");
    EXPECT_EQ(farvardin.title, "M1/1403");
    EXPECT_EQ(farvardin.buckets.first().from, "2024-03-20");
    EXPECT_EQ(farvardin.buckets.first().to, "2024-03-22");  // to the Friday before the Saturday week start
    EXPECT_EQ(farvardin.buckets.first().label, "1");
    EXPECT_EQ(farvardin.prevFrom, "2024-02-20");
    // 25 March is the sixth day of its Persian month, so six days are compared, counted from 20
    // February.
    EXPECT_EQ(farvardin.prevTo, "2024-02-25");
    const ReportsRange persianYear = rangeOf(persian, ReportsPeriod::year, "2024-03-25", "2024-03-25", "fa");
    EXPECT_EQ(persianYear.from, "2023-04-21");  // 1 Ordibehesht 1402
    EXPECT_EQ(persianYear.to, "2024-04-19");

    FakeReportsCalendar islamic;
    islamic.shown = {QStringLiteral("islamic-civil"), 0, 6};
    const ReportsRange year = rangeOf(islamic, ReportsPeriod::year, "2024-03-25", "2024-06-01", "ar");
    // Asserted, because the loop below indexes twelve buckets.
    ASSERT_EQ(year.buckets.size(), 12);
    // Twelve lunar months, each 29 or 30 days, back to back.
    const int length = days::diffDays(year.from, year.to) + 1;
    EXPECT_TRUE(length == 354 || length == 355) << length;
    for (int i = 0; i < 12; ++i) {
        const int days = days::diffDays(year.buckets[i].from, year.buckets[i].to) + 1;
        EXPECT_TRUE(days == 29 || days == 30) << i;
        if (i) EXPECT_EQ(days::addDays(year.buckets[i - 1].to, 1), year.buckets[i].from);
    }
    // Today lies after the span's end, so the comparison is whole and must touch the first day of
    // the year.
    EXPECT_EQ(days::addDays(year.prevTo, 1), year.from);
    const ReportsRange month = rangeOf(islamic, ReportsPeriod::month, "2024-03-25", "2024-04-30", "ar");
    // The expected month is worked out from the day before month.from, so the test needs no
    // Islamic dates written out.
    EXPECT_EQ(FakeReportsCalendar::month(days::addDays(month.from, -1), "islamic-civil"),
              (ReportsMonth{month.prevFrom, month.prevTo}));
}

// A step leaves the shown span, wherever in it the anchor lies. Back from May gives 30 April, the
// day before the span; forward gives the day after it. A year goes forward to the end of the next
// one, but 31 March 2025 would lie after a today of 1 September 2024, so today is returned.
TEST(ReportsRangeTest, StepsMoveBySpansAndStopAtToday) {
    FakeReportsCalendar cal;
    cal.shown.weekStart = 1;
    struct Case {
        ReportsPeriod period;
        const char *anchor, *today;
        int direction;
        const char *expected;
    } cases[] = {
        {ReportsPeriod::week, "2024-03-13", "2024-03-20", -1, "2024-03-04"},
        {ReportsPeriod::week, "2024-03-06", "2024-03-13", 1, "2024-03-11"},
        {ReportsPeriod::month, "2024-05-20", "2024-06-10", -1, "2024-04-30"},
        // Forward from last month: the first of this month.
        {ReportsPeriod::month, "2024-05-20", "2024-06-10", 1, "2024-06-01"},
        {ReportsPeriod::year, "2024-03-15", "2025-09-01", -1, "2023-03-31"},
        {ReportsPeriod::year, "2023-03-15", "2025-09-01", 1, "2024-03-31"},
        {ReportsPeriod::year, "2024-03-15", "2024-09-01", 1, "2024-09-01"},
    };
    for (const Case &c : cases) {
        const ReportsRange r = rangeOf(cal, c.period, c.anchor, c.today);
        EXPECT_EQ(await(reportsStepAnchor(cal, "en", c.period, r, c.direction, c.today)), c.expected)
            << c.anchor << " " << c.direction;
    }
}

TEST(ReportsNumbersTest, BucketsPercentagesDurationsAndAverages) {
    const QList<ReportsBucket> buckets{{"2024-05-01", "2024-05-05", ""}, {"2024-05-06", "2024-05-12", ""}};
    const QList<FocusStatsDay> rows{{"2024-04-30", 999}, {"2024-05-01", 60}, {"2024-05-05", 40}, {"2024-05-06", 7}};
    // Both ends of a bucket count: 60 and 40 make 100. The 999 seconds of 30 April lie before the
    // first bucket and are added nowhere.
    EXPECT_EQ(bucketSeconds(rows, buckets), (QList<qint64>{100, 7}));

    // No value comes back when there is nothing to compare with or when the change rounds to zero,
    // as 3601 against 3600 does. Halves round away from zero: 1 against 200 is -99.5 and gives
    // -100, 203 against 200 is 1.5 and gives 2.
    struct Change {
        qint64 current, previous;
        std::optional<qint64> expected;
    } changes[] = {{5400, 3600, 50},           {0, 3600, -100}, {100, 0, std::nullopt}, {3601, 3600, std::nullopt},
                   {3600, 3600, std::nullopt}, {1, 200, -100},  {3, 200, -99},          {203, 200, 2}};
    for (const Change &c : changes)
        EXPECT_EQ(percentChange(c.current, c.previous), c.expected) << c.current << " vs " << c.previous;
    EXPECT_EQ(reportsPercent(-100, "en"), QString::fromUtf8("−100%"));
    EXPECT_EQ(reportsPercent(50, "en"), "+50%");
    EXPECT_EQ(reportsPercent(12, "ar"), QString::fromUtf8("+١٢%"));

    const SharedTexts &l = SharedTexts::texts();
    // A single second already shows as one minute, while zero stays zero.
    EXPECT_EQ(reportsDuration(l, 1), l.focusMinutes(1));
    EXPECT_EQ(reportsDuration(l, 0), l.focusMinutes(0));
    EXPECT_EQ(reportsDuration(l, 3660), l.focusHoursMinutes(1, 1));

    const ReportsRange week{"2024-03-11", "2024-03-17", {}, {}, {}, {}};
    EXPECT_EQ(reportsAverageDays(week, "2024-03-13"), 3);  // a running week: its days so far
    EXPECT_EQ(reportsAverageDays(week, "2024-04-01"), 7);
    // A today before the span still counts as one day, so an average over it has no zero divisor.
    EXPECT_EQ(reportsAverageDays(week, "2024-03-01"), 1);
}

}  // namespace
}  // namespace quillory::test
