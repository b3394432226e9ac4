// The goal records' lenient readers, their written forms and the carrying of
// a stored day to a later one.
#include <gtest/gtest.h>

#include <QDate>
#include <limits>

#include "features/goal/daily_goal.api.h"
#include "features/goal/daily_goal.model.h"

namespace quillory {
namespace {

Json parse(const char *text) {
    return Json::parse(text);
}

TEST(DailyGoalModel, ValueRulesReadEveryShapeWithoutFailing) {
    struct Case {
        const char *json;
        int integer;
        bool flag, on;
    };
    for (const Case &c : {Case{"45", 45, false, true}, Case{"\"45\"", 45, false, true}, Case{"44.5", 45, false, true},
                          Case{"-44.5", -45, false, true}, Case{"0", 0, false, false}, Case{"1", 1, true, true},
                          Case{"true", 0, true, true}, Case{"false", 0, false, false}, Case{"\"true\"", 0, false, true},
                          Case{"\"false\"", 0, false, true}, Case{"null", 0, false, true},
                          Case{"\"abc\"", 0, false, true}, Case{"1e300", 2147483647, false, true},
                          Case{"-1e300", -2147483647 - 1, false, true}, Case{"[1]", 0, false, true}}) {
        SCOPED_TRACE(c.json);
        const Json v = parse(c.json);
        EXPECT_EQ(goal_json::toInt(&v), c.integer);
        EXPECT_EQ(goal_json::toFlag(&v), c.flag);
        EXPECT_EQ(goal_json::toOn(&v), c.on);
    }
    EXPECT_EQ(goal_json::toInt(nullptr), 0);
    EXPECT_TRUE(goal_json::toOn(nullptr));  // a missing "on" is on
    const Json nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(goal_json::toInt(&nan), 0);
}

TEST(DailyGoalModel, GoalsReadTheirTargetsScopesAndTheOneThatStaysOn) {
    struct Case {
        const char *what, *goals, *goal;
        DailyGoals want;
    };
    const DailyGoal focus60 = DailyGoal::defaults(DailyGoalKind::minutes);
    const DailyGoal cards50 = DailyGoal::defaults(DailyGoalKind::cards);
    auto focus = [](int target, bool on = true, std::optional<QString> timer = std::nullopt) {
        return DailyGoal{DailyGoalKind::minutes, target, on, timer ? DailyGoalScope::timer : DailyGoalScope::all,
                         timer};
    };
    auto cards = [](int target, bool on = true) {
        return DailyGoal{DailyGoalKind::cards, target, on, DailyGoalScope::all, std::nullopt};
    };
    for (const Case &c : {
             Case{"both off: focus turns on",
                  R"({"focus":{"on":false},"cards":{"on":false}})",
                  "null",
                  {focus60, cards(50, false)}},
             Case{"older single goal", "null", R"({"kind":"minutes","target":90,"on":false})", {focus(90), cards50}},
             Case{"older cards goal", "null", R"({"kind":"cards","target":90})", {focus60, cards50}},
             Case{"one entry missing", R"({"focus":{"target":90}})", "null", {focus60, cards50}},
             Case{"targets", R"({"focus":{"target":"45"},"cards":{"target":44.5}})", "null", {focus(45), cards(45)}},
             Case{"bad targets", R"({"focus":{"target":0},"cards":{"target":"abc"}})", "null", {focus60, cards50}},
             Case{"negative", R"({"focus":{"target":-5},"cards":{}})", "null", {focus60, cards50}},
             Case{"on rules", R"({"focus":{"on":0},"cards":{"on":"false"}})", "null", {focus(60, false), cards50}},
             Case{"timer",
                  R"({"focus":{"scope":"timer","timer_ugid":"t1"},"cards":{}})",
                  "null",
                  {focus(60, true, QStringLiteral("t1")), cards50}},
             Case{"timer without id",
                  R"({"focus":{"scope":"timer","timer_ugid":""},"cards":{}})",
                  "null",
                  {focus60, cards50}},
             Case{"id without scope",
                  R"({"focus":{"timer_ugid":"t1"},"cards":{"scope":"timer","timer_ugid":"t"}})",
                  "null",
                  {focus60, cards50}},
             Case{"not maps", "[1]", "7", {focus60, cards50}},
         }) {
        SCOPED_TRACE(c.what);
        const Json goals = parse(c.goals), goal = parse(c.goal);
        EXPECT_EQ(DailyGoals::fromJson(&goals, &goal), c.want)
            << DailyGoals::fromJson(&goals, &goal).toString().toStdString();
    }
}

TEST(DailyGoalModel, ADayReadsLenientlyAndRoundTrips) {
    const DailyGoalToday older = DailyGoalToday::fromJson(parse(R"({"date":"2024-03-01","value":30})"));
    EXPECT_EQ(older.focusMinutes, 30);
    const DailyGoalToday day = DailyGoalToday::fromJson(parse(R"({
        "date":"2024-03-02","reached":1,"reached_at":"2024-03-02T10:00:00Z","parts":"7","today_part":7,
        "streak":{"current":2,"best":5,"broken":"true","had_goal":1},
        "history":[{"date":""},3,{"date":"2024-03-01","reached":1},{"reached":true}],
        "goals":{"focus":{"on":true,"target":90,"scope":"timer","timer_ugid":"t1","value":45},
                 "cards":{"on":false,"target":70,"value":12}}})"));
    EXPECT_EQ(day.date, QStringLiteral("2024-03-02"));
    EXPECT_TRUE(day.reached);
    EXPECT_EQ(day.parts, 7);
    EXPECT_EQ(day.todayPart, 7);
    EXPECT_EQ(day.focusMinutes, 45);
    EXPECT_EQ(day.cardsDone, 12);
    EXPECT_EQ(day.streak, (DailyGoalStreak{2, 5, false, true}));
    ASSERT_EQ(day.history.size(), 1);
    EXPECT_EQ(day.history[0], (DailyGoalDay{QStringLiteral("2024-03-01"), true}));
    EXPECT_EQ(day.goals.focus.timer(), QStringLiteral("t1"));

    const Json written = day.toJson();
    std::vector<std::string> keys;
    for (const auto &[k, v] : written.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"date", "goal", "value", "target", "reached", "reached_at", "parts",
                                              "today_part", "streak", "history", "goals"}));
    EXPECT_EQ(written["goal"].dump(), R"({"kind":"minutes","on":true,"target":90,"scope":"timer","timer_ugid":"t1"})");
    EXPECT_EQ(written["goals"]["focus"]["reached"], false);
    const DailyGoalToday back = DailyGoalToday::fromJson(written);
    EXPECT_EQ(back, day);
    EXPECT_EQ(qHash(back), qHash(day));
    EXPECT_EQ(back.reachedAt, day.reachedAt);

    // reachedAt takes no part in equality.
    DailyGoalToday other = day;
    other.reachedAt.reset();
    EXPECT_EQ(other, day);
    EXPECT_EQ(qHash(other), qHash(day));

    EXPECT_THROW(DailyGoalToday::fromJson(parse(R"({"date":"2024-03-01","history":{}})")), std::runtime_error);
    EXPECT_NO_THROW(DailyGoalToday::fromJson(parse(R"({"history":null})")));
}

DailyGoalToday dayOn(const char *date, bool reached, int current) {
    DailyGoalToday t;
    t.date = QString::fromLatin1(date);
    t.reached = reached;
    t.focusMinutes = 70;
    t.cardsDone = 9;
    t.parts = 4;
    t.todayPart = reached ? std::optional<int>(4) : std::nullopt;
    t.streak = {current, 6, false, true};
    return t;
}

TEST(DailyGoalModel, CarryingADayFillsMissedDaysAndCutsTheStreak) {
    struct Case {
        const char *what, *to;
        int historySize;
        const char *lastBefore;
        int current;
        bool broken;
    };
    DailyGoalToday base = dayOn("2024-03-10", true, 4);
    base.history = {{QStringLiteral("2024-03-08"), true},
                    {QStringLiteral("2024-03-09"), true},
                    {QStringLiteral("2024-03-10"), false},
                    {QStringLiteral("2024-03-11"), true}};
    for (const Case &c : {Case{"next day", "2024-03-11", 4, "2024-03-10", 4, false},
                          Case{"two missed", "2024-03-13", 6, "2024-03-12", 0, true},
                          Case{"far away", "2030-01-01", 60, "2029-12-31", 0, false}}) {
        SCOPED_TRACE(c.what);
        const auto carried = base.carriedTo(QString::fromLatin1(c.to));
        ASSERT_TRUE(carried);
        EXPECT_EQ(carried->date, QString::fromLatin1(c.to));
        EXPECT_EQ(carried->history.size(), c.historySize);
        EXPECT_EQ(carried->history.last(), (DailyGoalDay{QString::fromLatin1(c.to), false}));
        EXPECT_EQ(carried->history[c.historySize - 2].date, QString::fromLatin1(c.lastBefore));
        EXPECT_EQ(carried->streak.current, c.current);
        EXPECT_EQ(carried->streak.broken, c.broken);
        EXPECT_EQ(carried->streak.best, 6);
        EXPECT_EQ(carried->parts, 4);
        EXPECT_EQ(carried->focusMinutes, 0);
        EXPECT_EQ(carried->cardsDone, 0);
        EXPECT_FALSE(carried->reached);
        EXPECT_FALSE(carried->todayPart);
    }
    const auto next = base.carriedTo(QStringLiteral("2024-03-11"));
    EXPECT_EQ(next->history[2], (DailyGoalDay{QStringLiteral("2024-03-10"), true}));  // its own verdict wins
    const auto gap = base.carriedTo(QStringLiteral("2024-03-13"));
    EXPECT_EQ(gap->history[3], (DailyGoalDay{QStringLiteral("2024-03-11"), false}));
    // A broken streak stays broken when the old one was.
    DailyGoalToday lost = dayOn("2024-03-10", false, 0);
    lost.streak.broken = true;
    EXPECT_TRUE(lost.carriedTo(QStringLiteral("2024-03-11"))->streak.broken);

    // Its own day or an earlier one, and an empty date: unchanged.
    EXPECT_EQ(base.carriedTo(QStringLiteral("2024-03-10")), base);
    EXPECT_EQ(base.carriedTo(QStringLiteral("2024-03-01")), base);
    const DailyGoalToday empty = dayOn("", true, 1);
    EXPECT_EQ(empty.carriedTo(QStringLiteral("2024-03-11")), empty);
    // A date that is no calendar day: nothing to carry.
    EXPECT_FALSE(dayOn("2024-02-31", true, 1).carriedTo(QStringLiteral("2024-03-11")));
    EXPECT_FALSE(dayOn("2024-3-1x", true, 1).carriedTo(QStringLiteral("2024-03-11")));

    // A long history keeps its 59 newest days before the new day.
    DailyGoalToday longer = dayOn("2024-06-01", false, 0);
    QDate d(2024, 2, 22);
    for (int i = 0; i < 100; ++i, d = d.addDays(1)) longer.history << DailyGoalDay{d.toString(Qt::ISODate), false};
    const auto kept = longer.carriedTo(QStringLiteral("2024-06-02"));
    EXPECT_EQ(kept->history.size(), 60);
    EXPECT_EQ(kept->history[58].date, QStringLiteral("2024-06-01"));
}

TEST(DailyGoalModel, RequestsSendOnlyWhatEachGoalNeedsInKeyOrder) {
    DailyGoals g;
    g.focus = {DailyGoalKind::minutes, 90, true, DailyGoalScope::timer, QStringLiteral("t-1")};
    g.cards.on = false;
    EXPECT_EQ(g.toRequest().dump(),
              R"({"focus":{"on":true,"target":90,"scope":"timer","timer_ugid":"t-1"},"cards":{"on":false}})");
    g.focus = {DailyGoalKind::minutes, 45, true, DailyGoalScope::all, std::nullopt};
    g.cards = {DailyGoalKind::cards, 70, true, DailyGoalScope::all, std::nullopt};
    EXPECT_EQ(g.toRequest().dump(),
              R"({"focus":{"on":true,"target":45,"scope":"all"},"cards":{"on":true,"target":70}})");
    EXPECT_EQ(g.focus.toString(), QStringLiteral("DailyGoal(minutes 45 on all )"));
    EXPECT_EQ(DailyGoalRejected(QStringLiteral("max_target"), 720, DailyGoalKind::minutes).toString(),
              QStringLiteral("DailyGoalRejected(max_target, 720, minutes)"));
}

}  // namespace
}  // namespace quillory
