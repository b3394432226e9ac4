// The history sheet's rules: which weeks and months are listed, the month
// change, the axis labels of a narrow chart, the week titles, the months in
// another calendar with their focus, and the bar labels' clock.
#include "features/review/review_history.h"

#include <gtest/gtest.h>

#include "features/common/day_keys.h"
#include "support/app_test.h"
#include "widgets/charts/bar_labels.h"

namespace quillory::test {
namespace {

// Each listed row sets a single field, which shows that one second of focus, one planned task,
// notes or a feedback title is enough by itself.
TEST(ReviewHistoryRulesTest, WeeksWithNothingAreLeftOutAndMonthsAfterActiveOnesShow) {
    const struct {
        qint64 focus, planned;
        bool notes;
        std::optional<QString> title;
        bool listed;
    } weeks[] = {
        {0, 0, false, std::nullopt, false}, {1, 0, false, std::nullopt, true},    {0, 1, false, std::nullopt, true},
        {0, 0, true, std::nullopt, true},   {0, 0, false, QString("Calm"), true},
    };
    for (const auto &c : weeks) {
        ReviewHistoryWeek w;
        w.focusSeconds = c.focus;
        w.planned = c.planned;
        w.hasNotes = c.notes;
        w.feedbackTitle = c.title;
        EXPECT_EQ(reviewWeekListed(w), c.listed) << c.focus << " " << c.planned << " " << c.notes;
    }
    // With focus in month 1 alone, month 2 is listed because it follows an active month and can
    // show a drop. Month 0 comes before it, and month 3 follows an empty one.
    QList<ReviewMonthRow> months(4);
    months[1].seconds = 3600;
    EXPECT_EQ((QList<bool>{reviewMonthListed(months, 0), reviewMonthListed(months, 1), reviewMonthListed(months, 2),
                           reviewMonthListed(months, 3)}),
              (QList<bool>{false, true, true, false}));

    // No text is given when the earlier month is empty, as there is nothing to divide by, or when
    // the change rounds to zero. Halves round away from zero in both directions: 700 against 800
    // is -12.5 % and shows as 13. The minus is the typographic sign, and the digits follow the
    // language.
    const struct {
        qint64 now, before;
        const char *lang;
        std::optional<QString> text;
    } changes[] = {
        {0, 3600, "en", QString::fromUtf8("\u2212100%")},
        {3600, 0, "en", std::nullopt},
        {1000, 999, "en", std::nullopt},  // rounds to 0 %
        {1100, 1000, "en", QString("+10%")},
        {1005, 1000, "en", QString("+1%")},  // 0.5 % rounds away from zero
        {1000, 800, "ar", QString::fromUtf8("+\u0662\u0665%")},
        {700, 800, "fa", QString::fromUtf8("\u2212\u06F1\u06F3%")},
    };
    for (const auto &c : changes)
        EXPECT_EQ(reviewMonthChange(c.now, c.before, c.lang), c.text) << c.now << " vs " << c.before << " " << c.lang;
}

// Counting starts at the end, so 23, 21 and so on down to 1 are labelled. Counting from 0 would
// leave the current month without a label when the number of months is even.
TEST(ReviewHistoryRulesTest, ANarrowChartLabelsEverySecondMonthCountingBackFromTheCurrentOne) {
    QList<int> labelled;
    for (int i = 0; i < 24; ++i)
        if (reviewMonthLabelled(i, 24, true)) labelled << i;
    EXPECT_EQ(labelled.size(), 12);
    EXPECT_EQ(labelled.last(), 23) << "the current month";
    EXPECT_EQ(labelled.first(), 1);
    for (int i = 0; i < 24; ++i) EXPECT_TRUE(reviewMonthLabelled(i, 24, false));
}

TEST(ReviewHistoryRulesTest, WeekTitlesAreAbbreviatedMonthAndDayInTheLanguage) {
    ReviewHistoryWeek w;
    w.weekStart = "2026-05-25";
    w.weekEnd = "2026-05-31";
    EXPECT_EQ(reviewWeekTitle(w, "en"), QString::fromUtf8("May 25 \u2013 May 31"));
    EXPECT_EQ(reviewWeekTitle(w, "de"), QString::fromUtf8("25. Mai \u2013 31. Mai"));
    EXPECT_TRUE(reviewShortDay("2026-05-25", "no").contains("mai")) << "read as Bokmål";
    // Text that is not a date comes back unchanged rather than as an empty title.
    EXPECT_EQ(reviewShortDay("someday", "en"), "someday");
}

// A calendar of the test's own: months that begin on the 21st of each
// Gregorian month, as a solar calendar's might.
class ReviewMonthsLoadTest : public AppTest {};

TEST_F(ReviewMonthsLoadTest, TwentyFourMonthsOfTheUsersCalendarWithTheirFocus) {
    ReviewCalendar calendar;
    int monthCalls = 0;
    // The bounds follow from the day: 2026-06-05 is before the 21st, so its month starts on
    // 2026-05-21 and ends on 2026-06-20.
    calendar.monthOf = [&](QString day) -> QCoro::Task<ReviewMonth> {
        ++monthCalls;
        QDate d = QDate::fromString(day, Qt::ISODate);
        QDate first(d.year(), d.month(), 21);
        if (d.day() < 21) first = first.addMonths(-1);
        ReviewMonth m{first.toString(Qt::ISODate), first.addMonths(1).addDays(-1).toString(Qt::ISODate)};
        co_return m;
    };
    calendar.shortLabels = [](QStringList firsts) -> QCoro::Task<QHash<QString, QString>> {
        QHash<QString, QString> out;
        for (const QString &f : firsts) out.insert(f, "S" + f.mid(5, 2));
        // The oldest month heads the list, so it is the one left without a label. Its row must
        // still appear, with an empty label.
        out.remove(firsts.first());  // a label the calendar does not give
        co_return out;
    };
    calendar.title = [](QString first) -> QCoro::Task<QString> {
        const QString title = "Month of " + first;
        co_return title;
    };
    QString askedFrom, askedTo;
    ReviewDaySeconds daySeconds = [&](QString from, QString to) -> QCoro::Task<QList<ReviewDay>> {
        askedFrom = from;
        askedTo = to;
        // The entries sit on the edges of months. 05-21 and 06-03 add up to 250 in the current
        // month, 05-20 is the last day of the month before, and 2024-06-21 is the first day of the
        // whole range.
        QList<ReviewDay> out{{"2026-05-20", 100}, {"2026-05-21", 200}, {"2026-06-03", 50}, {"2024-06-21", 7}};
        co_return out;
    };
    const QList<ReviewMonthRow> months = await(loadReviewMonths(calendar, daySeconds, "2026-06-05"));
    ASSERT_EQ(months.size(), 24);
    // One lookup per listed month; more would mean that months are asked for twice.
    EXPECT_EQ(monthCalls, 24);
    EXPECT_EQ(months.last().first, "2026-05-21");
    EXPECT_EQ(months.last().last, "2026-06-20");
    EXPECT_EQ(months.first().first, "2024-06-21");
    // A gap or an overlap here would lose a day's focus or count it twice.
    for (int i = 1; i < months.size(); ++i)
        EXPECT_EQ(days::addDays(months[i - 1].last, 1), months[i].first) << "months follow each other";
    EXPECT_EQ(askedFrom, "2024-06-21");
    EXPECT_EQ(askedTo, "2026-06-20") << "one range, served whole";
    EXPECT_EQ(months.last().seconds, 250);
    EXPECT_EQ(months[22].seconds, 100);
    EXPECT_EQ(months.first().seconds, 7);
    EXPECT_EQ(months.first().shortLabel, "");
    EXPECT_EQ(months.last().shortLabel, "S05");
    EXPECT_EQ(months.last().title, "Month of 2026-05-21");
}

// Seconds are rounded to the nearest minute with halves going up, so 90 gives 0:02 and 29 gives
// 0:00. The rounding carries into the hour, which is why 3599 gives 1:00 and not 0:60. Negative
// times show as 0:00.
TEST(BarLabelsTest, TheClockAndWhichBarsAreLabelled) {
    const struct {
        qint64 seconds;
        const char *text;
    } clocks[] = {{5400, "1:30"}, {3599, "1:00"}, {90, "0:02"},    {59, "0:01"},
                  {29, "0:00"},   {-5, "0:00"},   {36000, "10:00"}};
    for (const auto &c : clocks) EXPECT_EQ(barClock(c.seconds), c.text) << c.seconds;
    const auto text = [](double v) { return barClock(qint64(v)); };
    // Values below 1 get no label. From 1 on the bar is labelled even if the clock rounds to 0:00,
    // so the choice depends on the value and not on the text.
    EXPECT_EQ(barLabelText(0, text), "");
    EXPECT_EQ(barLabelText(0.5, text), "");
    EXPECT_EQ(barLabelText(-3, text), "");
    EXPECT_EQ(barLabelText(1, text), "0:00");
    EXPECT_EQ(barLabelText(5400, text), "1:30");
}

}  // namespace
}  // namespace quillory::test
