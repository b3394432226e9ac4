#include "features/todo/todo_repeat.h"

#include <gtest/gtest.h>

#include "app/features/todo/todo_repeat_access.h"
#include "support/app_test.h"

using namespace quillory;
using Rep = TodoRepeat;

namespace {

// The id must depend on nothing but the series id and the day. A change in how it is derived would
// give existing occurrences new ids.
TEST(TodoRepeatIds, TheGoldenOccurrenceId) {
    EXPECT_EQ(Rep::occurrenceId(QStringLiteral("3f2c1a9e-5b7d-4e21-9c0a-1d2e3f405162"), QStringLiteral("2025-03-08")),
              QStringLiteral("e1df8260-6d33-54f2-9ad0-b3f2b2166cdf"));
}

// The end day is included. Monthly steps keep the start's day number and shorten it only where the
// month is too short: 31 January gives 29 February, then 31 March again. In the Jalali case
// 2025-03-20 is day 30 of month 12, so the next dates are day 30 of months 1, 2 and 3. An
// impossible start gives an empty list.
TEST(TodoRepeatDays, SeriesDates) {
    struct Case {
        const char *start;
        TodoRepeatRule rule;
        const char *end;
        bool jalali;
        QStringList expected;
    } cases[] = {
        {"2025-03-01", TodoRepeatRule::weekly, "2025-03-15", false, {"2025-03-01", "2025-03-08", "2025-03-15"}},
        {"2025-03-01", TodoRepeatRule::weekly, "2025-03-01", false, {"2025-03-01"}},
        {"2025-03-09", TodoRepeatRule::daily, "2025-03-01", false, {"2025-03-09"}},  // the start always
        {"2024-01-31",
         TodoRepeatRule::monthly,
         "2024-06-30",
         false,
         {"2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30", "2024-05-31", "2024-06-30"}},
        {"2025-03-20",
         TodoRepeatRule::monthly,
         "2025-07-01",
         true,
         {"2025-03-20", "2025-04-19", "2025-05-20", "2025-06-20"}},
        {"2025-02-30", TodoRepeatRule::daily, "2025-03-05", false, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Rep::days(QString::fromLatin1(c.start), c.rule, QString::fromLatin1(c.end), c.jalali), c.expected)
            << c.start << " " << c.end;

    const QStringList many =
        Rep::days(QStringLiteral("2025-01-01"), TodoRepeatRule::daily, QStringLiteral("2027-01-01"), false);
    // A series stops at 400 days, the start included: 399 days after 2025-01-01 is 2026-02-04.
    ASSERT_EQ(many.size(), 400);
    EXPECT_EQ(many.last(), QStringLiteral("2026-02-04"));
    EXPECT_EQ(
        Rep::days(QStringLiteral("2000-01-31"), TodoRepeatRule::monthly, QStringLiteral("2099-01-01"), false).size(),
        400);
}

TEST(TodoRepeatJalali, ConversionsAndYearEnds) {
    EXPECT_EQ(Rep::gregorianToJalali(2025, 3, 20), (Rep::Ymd{1403, 12, 30}));
    EXPECT_EQ(Rep::gregorianToJalali(2025, 3, 21), (Rep::Ymd{1404, 1, 1}));
    EXPECT_EQ(Rep::jalaliToGregorian(1404, 1, 1), (Rep::Ymd{2025, 3, 21}));
    EXPECT_EQ(Rep::jalaliMonthLength(1403, 12), 30);
    EXPECT_EQ(Rep::jalaliMonthLength(1404, 12), 29);
    // The last day of Jalali 1403 is its own year end; one day later the answer jumps a whole
    // year.
    EXPECT_EQ(Rep::yearEnd(QStringLiteral("2025-03-20"), true), QStringLiteral("2025-03-20"));
    EXPECT_EQ(Rep::yearEnd(QStringLiteral("2025-03-21"), true), QStringLiteral("2026-03-20"));
    EXPECT_EQ(Rep::yearEnd(QStringLiteral("2025-03-21"), false), QStringLiteral("2025-12-31"));
    // Round trips over several leap cycles.
    for (qint64 jdn = TodoRepeatTestAccess::g2d(2020, 1, 1); jdn < TodoRepeatTestAccess::g2d(2040, 1, 1); jdn += 17) {
        // Steps of 17 days are shorter than any month, so no whole month in either calendar is
        // skipped.
        const auto g = TodoRepeatTestAccess::d2g(jdn);
        const auto j = Rep::gregorianToJalali(g.y, g.m, g.d);
        ASSERT_EQ(Rep::jalaliToGregorian(j.y, j.m, j.d), g) << jdn;
    }
}

TEST(TodoRepeatJalali, AYearOutOfRangeNeverEscapes) {
    EXPECT_THROW(TodoRepeatTestAccess::jalCal(3178), JalaliRangeError);
    EXPECT_THROW(TodoRepeatTestAccess::jalCal(-62), JalaliRangeError);
    EXPECT_NO_THROW(TodoRepeatTestAccess::jalCal(3177));
    // Gregorian 9000 lies near Jalali 8378, beyond the last accepted year 3177. The public calls
    // turn the range error into an empty list or nullopt, and the Gregorian year end of the same
    // day still works.
    EXPECT_TRUE(
        Rep::days(QStringLiteral("9000-01-01"), TodoRepeatRule::monthly, QStringLiteral("9001-01-01"), true).isEmpty());
    EXPECT_EQ(Rep::until(QStringLiteral("9000-01-01"), TodoRepeatSpan::yearEnd, true), std::nullopt);
    EXPECT_EQ(Rep::until(QStringLiteral("9000-01-01"), TodoRepeatSpan::yearEnd, false), QStringLiteral("9000-12-31"));
}

TEST(TodoRepeatSpans, EndDays) {
    struct Case {
        TodoRepeatSpan span;
        const char *expected;
    } cases[] = {{TodoRepeatSpan::week1, "2024-01-08"},   {TodoRepeatSpan::weeks2, "2024-01-15"},
                 {TodoRepeatSpan::month1, "2024-02-01"},  {TodoRepeatSpan::months3, "2024-04-01"},
                 {TodoRepeatSpan::months6, "2024-07-01"}, {TodoRepeatSpan::yearEnd, "2024-12-31"}};
    for (const Case &c : cases)
        EXPECT_EQ(Rep::until(QStringLiteral("2024-01-01"), c.span, false), QString::fromLatin1(c.expected));
    // February 2024 has no day 31, so the span ends on its last day, the 29th.
    EXPECT_EQ(Rep::until(QStringLiteral("2024-01-31"), TodoRepeatSpan::month1, false), QStringLiteral("2024-02-29"));
    EXPECT_EQ(Rep::addDays(QStringLiteral("2025-03-01"), -1), QStringLiteral("2025-02-28"));
    EXPECT_THROW(TodoRepeatTestAccess::ymd(QStringLiteral("2025-13-01")), std::invalid_argument);
}

}  // namespace
