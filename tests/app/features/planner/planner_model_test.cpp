#include "features/planner/planner_model.h"

#include <gtest/gtest.h>

#include "support/zone_scope.h"

namespace quillory::test {
namespace {

// Today is Wednesday 2024-05-08; the shown week runs Sunday 5 to Saturday 11 May.
constexpr const char *kToday = "2024-05-08";
constexpr const char *kFrom = "2024-05-05";
constexpr const char *kTo = "2024-05-11";

TodoItem todo(const char *id, std::optional<QString> due, bool completed = false, bool skipped = false) {
    TodoItem t;
    t.todoUgid = QString::fromLatin1(id);
    t.title = t.todoUgid;
    t.dueDate = std::move(due);
    t.isCompleted = completed;
    t.isSkipped = skipped;
    return t;
}

// Keeps the order of the list, so comparing ids checks the sorting too.
QStringList ids(const QList<TodoItem> &todos) {
    QStringList out;
    for (const TodoItem &t : todos) out << t.todoUgid;
    return out;
}

TEST(PlannerModelTest, OpenTodosOfPastDaysShowOnlyAsTodaysLeftovers) {
    TodoItem repeatOld = todo("daily-old", "2024-05-07");
    repeatOld.seriesUgid = "s";
    TodoItem repeatNow = todo("daily-now", "2024-05-08");
    repeatNow.seriesUgid = "s";
    const QList<TodoItem> todos{
        todo("late", "2024-05-07"),
        todo("done-late", "2024-05-07", true),
        todo("skipped-late", "2024-05-07", true, true),
        todo("future", "2024-05-10"),
        todo("not-a-day", "2024-02-30"),
        todo("undated", std::nullopt),
        repeatOld,
        repeatNow,
    };
    const auto days = tasksByDay(todos, kFrom, kTo, kToday);
    // Days with nothing to show have no entry, so the keys are the three days in use.
    EXPECT_EQ(days.keys(), QStringList({"2024-05-07", "2024-05-08", "2024-05-10"}));
    EXPECT_EQ(ids(days["2024-05-08"].leftovers), QStringList{"late"});
    EXPECT_EQ(ids(days["2024-05-08"].open), QStringList{"daily-now"});
    EXPECT_TRUE(days["2024-05-07"].open.isEmpty());
    EXPECT_TRUE(days["2024-05-07"].leftovers.isEmpty());
    EXPECT_EQ(ids(days["2024-05-07"].done), QStringList{"done-late"});
    EXPECT_EQ(ids(days["2024-05-07"].skipped), QStringList{"skipped-late"});
    EXPECT_EQ(ids(days["2024-05-10"].open), QStringList{"future"});
    EXPECT_EQ(ids(leftovers(todos, kToday)), QStringList{"late"});

    // A week without today lists the late todo nowhere.
    const auto lastWeek = tasksByDay(todos, "2024-04-28", "2024-05-04", kToday);
    EXPECT_TRUE(lastWeek.isEmpty());
    const auto before = tasksByDay({todo("late", "2024-05-07")}, "2024-05-05", "2024-05-07", kToday);
    EXPECT_TRUE(before.isEmpty());
}

TEST(PlannerModelTest, DayListsKeepTheirOrders) {
    TodoItem low = todo("a-low", kToday);
    low.sortOrder = 1;
    TodoItem high = todo("z-high", kToday);
    high.priority = 3;
    high.sortOrder = 900;
    TodoItem tieB = todo("tie-b", kToday);
    tieB.sortOrder = 5;
    TodoItem tieA = todo("tie-a", kToday);
    tieA.sortOrder = 5;
    TodoItem doneLate = todo("done-2", kToday, true);
    doneLate.completedAtMs = 2000;
    TodoItem doneEarly = todo("done-1", kToday, true);
    doneEarly.completedAtMs = 1000;
    TodoItem doneUntimed = todo("done-0", kToday, true);
    TodoItem oldest = todo("old-low", "2024-05-01");
    TodoItem older = todo("old-high", "2024-05-02");
    older.priority = 2;
    TodoItem sameDayHigh = todo("old-first", "2024-05-01");
    sameDayHigh.priority = 1;

    // The input order differs from each expected order, so a list that was left unsorted would
    // fail.
    const auto days = tasksByDay({low, high, tieB, tieA, doneLate, doneEarly, doneUntimed, oldest, older, sameDayHigh},
                                 kFrom, kTo, kToday);
    const PlannerDay &day = days[kToday];
    EXPECT_EQ(ids(day.open), QStringList({"z-high", "a-low", "tie-a", "tie-b"}));
    EXPECT_EQ(ids(day.done), QStringList({"done-0", "done-1", "done-2"}));
    EXPECT_EQ(ids(day.leftovers), QStringList({"old-first", "old-low", "old-high"}));
    EXPECT_FALSE(day.isEmpty());
    EXPECT_TRUE(PlannerDay().isEmpty());
}

TEST(PlannerModelTest, RangeSummaryCountsTheDueTodosOfTheSpan) {
    const QList<TodoItem> todos{
        todo("done", "2024-05-06", true), todo("skipped", "2024-05-06", true, true), todo("overdue", "2024-05-07"),
        todo("open", "2024-05-09"),       todo("outside", "2024-05-20", true),       todo("bad", "2024-02-30"),
    };
    EXPECT_EQ(rangeSummary(todos, kFrom, kTo, kToday), (PlannerRangeSummary{1, 1, 3, 1}));
    EXPECT_EQ(rangeSummary({}, kFrom, kTo, kToday), PlannerRangeSummary{});
}

// The end is the day after the last one covered: an event from 2024-05-01 to 2024-05-02 lasts one
// day.
CalendarEvent allDay(const char *id, const char *start, const char *end) {
    CalendarEvent e;
    e.subUgid = QString::fromLatin1(id);
    e.title = e.subUgid;
    e.allDay = true;
    e.startDate = QString::fromLatin1(start);
    e.endDate = QString::fromLatin1(end);
    return e;
}

// For a floating event, pass the written time as a UTC date and time; its milliseconds then stand
// for the clock reading and not for an instant. For other events they are the real instant.
CalendarEvent timed(const char *id, const QDateTime &start, bool floating) {
    CalendarEvent e;
    e.subUgid = QString::fromLatin1(id);
    e.title = e.subUgid;
    e.startMs = start.toMSecsSinceEpoch();
    e.floating = floating;
    return e;
}

// "two" covers 1 and 2 May, and "none" ends where it starts, so it covers no day. "long" covers
// the whole range, which gives two events on the 1st and 2nd and one on the 3rd.
TEST(PlannerModelTest, AllDayEventsEndTheDayBeforeTheirEndAndAreCapped) {
    const auto days =
        eventsByDay({allDay("two", "2024-05-01", "2024-05-03"), allDay("none", "2024-05-02", "2024-05-02"),
                     allDay("long", "2023-01-01", "2030-01-01")},
                    "2024-04-30", "2024-05-04");
    EXPECT_EQ(days.value("2024-05-01").size(), 2);
    EXPECT_EQ(days.value("2024-05-02").size(), 2);
    EXPECT_EQ(days.value("2024-05-03").size(), 1);
    for (const auto &list : days)
        for (const CalendarEvent &e : list) EXPECT_NE(e.subUgid, "none");

    // 500 days long, counted from the later of its start and `from`.
    const auto capped = eventsByDay({allDay("long", "2024-01-01", "2025-05-15")}, "2024-03-01", "2026-01-01");
    // 60 of the 500 days lie before the range, so 440 would be left without a cap. A cap of 400
    // counted from the event's own start would leave 340.
    EXPECT_EQ(capped.size(), 400);
    EXPECT_EQ(capped.firstKey(), "2024-03-01");
}

TEST(PlannerModelTest, TimedEventsFallOnTheirLocalDayFloatingOnesOnTheirWrittenDay) {
    // 23:30 UTC on 1 May is already 01:30 on 2 May in Berlin. Reading the floating event as an
    // instant would move it to the next day there.
    const QDateTime wall(QDate(2024, 5, 1), QTime(23, 30), Qt::UTC);
    for (const char *zone : {"UTC", "Europe/Berlin", "America/Los_Angeles", "Pacific/Kiritimati", "Asia/Tehran"}) {
        // The zone has to be set before the local time is built and turned into milliseconds. In
        // Los Angeles 23:30 is 06:30 UTC on 2 May, so a day taken from UTC would be wrong for that
        // event.
        TimeZoneScope scope(zone);
        const QDateTime local(QDate(2024, 5, 1), QTime(23, 30), Qt::LocalTime);
        const auto days = eventsByDay(
            {timed("local", local, false), timed("floating", wall, true), allDay("all", "2024-05-01", "2024-05-02")},
            "2024-04-28", "2024-05-04");
        ASSERT_EQ(days.value("2024-05-01").size(), 3) << zone;
        // All-day first, then by start.
        EXPECT_EQ(days.value("2024-05-01").first().subUgid, "all") << zone;
        // A single day in the result shows that no event slipped to a neighbouring one.
        EXPECT_EQ(days.size(), 1) << zone;
    }
    // Out of range: dropped.
    EXPECT_TRUE(eventsByDay({timed("floating", wall, true)}, "2024-05-02", "2024-05-04").isEmpty());
}

}  // namespace
}  // namespace quillory::test
