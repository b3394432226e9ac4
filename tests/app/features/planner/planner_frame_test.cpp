/*
 * Checks the frames built for the month, week and day views, the steps between them, the short day
 * text, and the label that shows a day text. The build calls are awaited and may ask the calendar
 * channel, while the peek calls answer from what PlannerCalendar already holds, so several tests
 * peek, build and peek again. Where servePersian() is in force, titles echo the request and every
 * call is logged, so a title or a call count shows what was asked. The DayText test uses no
 * calendar and orders its answers by hand with events.
 */
#include "features/planner/planner_frame.h"

#include <gtest/gtest.h>

#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/common/day_keys.h"
#include "features/planner/ui/planner_day_text.h"
#include "support/app_test.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// Frames against a fake runner on the calendar channel: 1403 Esfand as the
// Persian month of 2024-02-20 … 2024-03-19, with the request echoed in the titles.
class PlannerFrameTest : public AppTest {
protected:
    // Has to run before the first build, since it installs the handler that answers for the
    // calendar. "monthRange" gets one of two matched months, and any other date falls through to
    // 2024-01-21 … 2024-02-19, so 2024-05-01 would get that month too.
    void servePersian() {
        MethodChannel(channels::kCalendar).setMethodCallHandler([this](const MethodCall &call) {
            calls << call;
            if (call.method == QLatin1String("monthRange")) {
                const QString iso = call.stringArg("iso");
                // Comparing the strings works because these day keys have a fixed width with the
                // year first, so text order is date order. Both ends belong to the month.
                if (iso >= "2024-02-20" && iso <= "2024-03-19")
                    return MethodResult::success(QVariantMap{{"first", "2024-02-20"}, {"last", "2024-03-19"}});
                if (iso >= "2024-03-20" && iso <= "2024-04-19")
                    return MethodResult::success(QVariantMap{{"first", "2024-03-20"}, {"last", "2024-04-19"}});
                return MethodResult::success(QVariantMap{{"first", "2024-01-21"}, {"last", "2024-02-19"}});
            }
            // Every other method is taken as a request for texts. All titles are answered whatever
            // was asked, and a missing argument turns into an empty string, so a request without a
            // range gets "range ..".
            const QVariantMap args = call.argumentsMap();
            return MethodResult::success(QVariantMap{
                {"labels", QVariantList{}},
                {"monthTitle", "month of " + args.value("monthOf").toString()},
                {"rangeTitle", "range " + args.value("rangeFrom").toString() + ".." + args.value("rangeTo").toString()},
                {"longTitle", args.value("longYear").toBool() ? "long with year" : "long"},
                {"short", QVariantList{"short"}}});
        });
    }
    // Week starts count from Sunday as 0: the cases here use 0 for Sunday, 1 for Monday and 6 for
    // Saturday. Fields not set here keep their defaults.
    static PlannerSettings settings(QString calendar, int weekStart) {
        PlannerSettings s;
        s.calendar = std::move(calendar);
        s.weekStart = weekStart;
        return s;
    }

    // gtest creates a new fixture object for every test, so no test is handed the PlannerCalendar
    // instance of an earlier one.
    PlannerCalendar calendar;
    // Filled in order of arrival, so last() is the newest request and size() tells whether a peek
    // went to the channel.
    QList<MethodCall> calls;
};

// February 2024 runs from a Thursday to a Thursday. With Monday weeks the grid takes three days
// from January and three from March: 3 + 29 + 3 = 35 days, or five rows of seven.
TEST_F(PlannerFrameTest, GregorianMonthGridHoldsWholeWeeks) {
    const PlannerFrame frame = await(
        buildPlannerFrame(calendar, "2024-02-10", "en", settings("gregory", 1), "2024-02-10", PlannerView::month));
    EXPECT_EQ(frame.from, "2024-01-29");
    EXPECT_EQ(frame.to, "2024-03-03");
    ASSERT_EQ(frame.rows.size(), 5);
    for (const QStringList &row : frame.rows) EXPECT_EQ(row.size(), 7);
    EXPECT_EQ(frame.rows.first().first(), "2024-01-29");
    EXPECT_EQ(frame.rows.last().last(), "2024-03-03");
    // The month keeps its own bounds while from and to include the fillers; inMonth() goes by the
    // month, so 2024-01-31 is in the grid but not in the month.
    EXPECT_EQ(frame.month, (CalendarMonth{"2024-02-01", "2024-02-29"}));
    EXPECT_EQ(frame.title, "February 2024");
    EXPECT_FALSE(frame.inMonth("2024-01-31"));
    EXPECT_TRUE(frame.inMonth("2024-02-29"));
    EXPECT_EQ(frame.days().size(), 35);
}

// The month has 29 days, and Saturday weeks add 17 to 19 February before it and 20 to 22 March
// after it, which again makes 35 days in five rows.
TEST_F(PlannerFrameTest, PersianMonthCoversItsOwnDaysAndDimsTheFillers) {
    servePersian();
    PlannerSettings persian = settings("persian", 6);
    // This peek has to come before the build, which fills the caches it looks in.
    EXPECT_FALSE(peekPlannerFrame(calendar, "2024-03-01", "fa", persian, "2024-03-01", PlannerView::month));
    const PlannerFrame frame =
        await(buildPlannerFrame(calendar, "2024-03-01", "fa", persian, "2024-03-01", PlannerView::month));
    // 2024-02-20 is a Tuesday, 2024-03-19 a Tuesday: Saturday weeks around them.
    EXPECT_EQ(frame.from, "2024-02-17");
    EXPECT_EQ(frame.to, "2024-03-22");
    EXPECT_EQ(frame.rows.size(), 5);
    // The echo shows that the month's first day is sent as monthOf, not the anchor 2024-03-01.
    EXPECT_EQ(frame.title, "month of 2024-02-20");
    for (const char *day : {"2024-02-17", "2024-02-19", "2024-03-20", "2024-03-22"})
        EXPECT_FALSE(frame.inMonth(QString::fromLatin1(day))) << day;
    for (const char *day : {"2024-02-20", "2024-03-01", "2024-03-19"})
        EXPECT_TRUE(frame.inMonth(QString::fromLatin1(day))) << day;
    // Seen once, the same frame comes from the caches without a call.
    const qsizetype asked = calls.size();
    EXPECT_EQ(peekPlannerFrame(calendar, "2024-03-01", "fa", persian, "2024-03-01", PlannerView::month), frame);
    EXPECT_EQ(calls.size(), asked);
}

// 2024-02-07 is a Wednesday, so a week starting on Sunday runs from 4 to 10 February, and both
// ends appear in the request for the range title.
TEST_F(PlannerFrameTest, WeekAndDayFramesAskForTheirTitles) {
    servePersian();
    const PlannerSettings gregory = settings("gregory", 0);
    const PlannerFrame week =
        await(buildPlannerFrame(calendar, "2024-02-07", "en", gregory, "2024-02-07", PlannerView::week));
    EXPECT_EQ(week.title, "range 2024-02-04..2024-02-10");
    // Rows and month belong to the month view. Without a month inMonth() is true even for a day
    // far outside the week, so nothing counts as a filler.
    EXPECT_TRUE(week.rows.isEmpty());
    EXPECT_FALSE(week.month);
    EXPECT_EQ(week.from, "2024-02-04");
    EXPECT_EQ(week.to, "2024-02-10");
    EXPECT_TRUE(week.inMonth("2023-01-01"));

    // Today stays 2024-02-07 in both cases. The year is asked for when the anchor lies in another
    // year, as 2023-12-31 does, and left out for 2024-06-01.
    struct Case {
        const char *anchor;
        const char *title;
    } cases[] = {{"2024-06-01", "long"}, {"2023-12-31", "long with year"}};
    for (const Case &c : cases) {
        const PlannerFrame day =
            await(buildPlannerFrame(calendar, c.anchor, "en", gregory, "2024-02-07", PlannerView::day));
        EXPECT_EQ(day.title, c.title) << c.anchor;
        EXPECT_EQ(calls.last().argumentsMap().value("longOf").toString(), c.anchor);
    }
    // A title the calendar does not give becomes "".
    MethodChannel(channels::kCalendar).setMethodCallHandler([](const MethodCall &) {
        return MethodResult::success(QVariantMap{});
    });
    // "de" matters here: the "en" texts of this same week are cached from above and would hide the
    // empty reply.
    EXPECT_EQ(await(buildPlannerFrame(calendar, "2024-02-10", "de", gregory, "2024-02-10", PlannerView::week)).title,
              "");
}

TEST_F(PlannerFrameTest, PeekGivesNoneUntilTheTextsAreCached) {
    const PlannerSettings gregory = settings("gregory", 1);
    // The Gregorian month is always known; the texts are not.
    EXPECT_FALSE(peekPlannerFrame(calendar, "2024-02-10", "en", gregory, "2024-02-10", PlannerView::month));
    const PlannerFrame built =
        await(buildPlannerFrame(calendar, "2024-02-10", "en", gregory, "2024-02-10", PlannerView::month));
    // Comparing whole frames means the cached path has to give the same grid, month and title as
    // the build.
    EXPECT_EQ(peekPlannerFrame(calendar, "2024-02-10", "en", gregory, "2024-02-10", PlannerView::month), built);
    // The calendar is part of the request as well: the same day, language and week start miss once
    // it is Persian.
    EXPECT_FALSE(
        peekPlannerFrame(calendar, "2024-02-10", "en", settings("persian", 1), "2024-02-10", PlannerView::month));
    // Another language or view is another request.
    EXPECT_FALSE(peekPlannerFrame(calendar, "2024-02-10", "de", gregory, "2024-02-10", PlannerView::week));
}

// Days and weeks move by n units, so −2 weeks from 2024-02-10 is 2024-01-27. Months move by one
// whatever the size of n, and land on today if the new month contains it, otherwise on its first
// day. One Persian month back from 2024-03-01 is 2024-01-21 … 2024-02-19, which contains the today
// of 2024-02-01, so the step lands there.
TEST_F(PlannerFrameTest, StepsMoveByTheView) {
    servePersian();
    const PlannerSettings gregory = settings("gregory", 1);
    const PlannerSettings persian = settings("persian", 6);
    struct Case {
        const char *anchor;
        int n;
        PlannerView view;
        // Points at the locals above, which therefore have to outlive the table.
        const PlannerSettings *settings;
        const char *today;
        const char *expected;
    } cases[] = {
        {"2024-02-10", 1, PlannerView::day, &gregory, "2024-02-10", "2024-02-11"},
        {"2024-02-10", -2, PlannerView::week, &gregory, "2024-02-10", "2024-01-27"},
        // Forward from the current month: the next month's first day.
        {"2024-02-10", 1, PlannerView::month, &gregory, "2024-02-10", "2024-03-01"},
        {"2024-02-29", 3, PlannerView::month, &gregory, "2024-02-10", "2024-03-01"},
        // Forward from the previous month: today.
        {"2024-01-05", 1, PlannerView::month, &gregory, "2024-02-10", "2024-02-10"},
        // Only the sign counts: 0 and −5 go one month back.
        {"2024-03-15", 0, PlannerView::month, &gregory, "2024-01-10", "2024-02-01"},
        {"2024-03-15", -5, PlannerView::month, &gregory, "2024-01-10", "2024-02-01"},
        // Persian months through the channel.
        {"2024-03-01", 1, PlannerView::month, &persian, "2024-01-01", "2024-03-20"},
        {"2024-03-01", -1, PlannerView::month, &persian, "2024-02-01", "2024-02-01"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(await(plannerStep(calendar, c.anchor, c.n, *c.settings, c.today, c.view)), c.expected)
            << c.anchor << " " << c.n << " " << plannerViewName(c.view).toStdString();
}

TEST_F(PlannerFrameTest, ShortDayFallsBackToTheKey) {
    servePersian();
    EXPECT_FALSE(peekPlannerShortDay(calendar, "2024-02-10", settings("persian", 6), "fa"));
    EXPECT_EQ(await(plannerShortDay(calendar, "2024-02-10", settings("persian", 6), "fa")), "short");
    EXPECT_EQ(peekPlannerShortDay(calendar, "2024-02-10", settings("persian", 6), "fa"), "short");
    // The day travels as a list of one. No second calendar is set in these settings, so that
    // argument is null.
    EXPECT_EQ(calls.last().argumentsMap().value("shortOf").toList(), QVariantList{"2024-02-10"});
    EXPECT_TRUE(calls.last().argumentsMap().value("second").isNull());

    MethodChannel(channels::kCalendar).setMethodCallHandler([](const MethodCall &) {
        return MethodResult::success(QVariantMap{});
    });
    // A different day is needed, because 2024-02-10 is already cached as "short" and would not
    // reach the new handler.
    EXPECT_EQ(await(plannerShortDay(calendar, "2024-02-11", settings("persian", 6), "fa")), "2024-02-11");
}

// Each loader waits at its own gate, so the test decides the order of the answers: the key moves
// from "a" to "b", the text for "b" arrives, and then the one for "a" must change nothing.
TEST_F(PlannerFrameTest, DayTextDropsALateAnswerForAnOldKey) {
    // Declared before the labels, so they are destroyed after them; the loaders hold references to
    // these events.
    AsyncEvent first;
    AsyncEvent second;
    auto loaderOf = [](AsyncEvent &gate, QString text) {
        // The captures live in the lambda object and not in the coroutine's frame, so whoever
        // starts the loader has to keep that object until the coroutine ends.
        return [&gate, text]() -> QCoro::Task<QString> {
            // A signal emitted earlier cannot be waited for, so a gate that has already fired is
            // passed directly. The −1 sets no time limit.
            if (!gate.isFired())
                co_await waitForSignal(&gate, &AsyncEvent::fired, nullptr, std::chrono::milliseconds(-1));
            co_return text;
        };
    };
    DayText label(
        "a", [] { return std::nullopt; }, loaderOf(first, "old"));
    EXPECT_EQ(label.text(), "");
    EXPECT_FALSE(label.shown());
    label.setSource(
        "b", [] { return std::nullopt; }, loaderOf(second, "new"));
    second.fire();
    settleStartedWork();
    EXPECT_EQ(label.text(), "new");
    first.fire();
    settleStartedWork();
    EXPECT_EQ(label.text(), "new");

    // When the lookup has a value, the text is there straight after construction, with no work
    // settled in between. Plain text format keeps any markup in it literal.
    DayText cached(
        "c", [] { return std::optional<QString>("at once"); }, loaderOf(first, "unused"));
    EXPECT_EQ(cached.text(), "at once");
    EXPECT_EQ(cached.textFormat(), Qt::PlainText);
}

}  // namespace
}  // namespace quillory::test
