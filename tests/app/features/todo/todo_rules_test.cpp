#include "features/todo/todo_rules.h"

#include <gtest/gtest.h>

#include "support/app_test.h"

using namespace quillory;

namespace todo_rules {

using R = TodoRules;

TodoItem openItem(const QString &id, qint64 order = 0, std::optional<QString> due = std::nullopt,
                  std::optional<QString> series = std::nullopt) {
    TodoItem t;
    t.todoUgid = id;
    t.title = id;
    t.sortOrder = order;
    t.dueDate = due;
    t.seriesUgid = series;
    return t;
}
TodoItem done(TodoItem t, qint64 at = 1) {
    t.isCompleted = true;
    t.completedAtMs = at;
    return t;
}
QStringList ids(const QList<TodoItem> &items) {
    QStringList out;
    for (const TodoItem &t : items) out << t.todoUgid;
    return out;
}

TEST(TodoRulesOrders, EdgeCases) {
    using O = std::optional<qint64>;
    // An empty list starts in the middle of the range 0 to 1'000'000, leaving room on both sides.
    EXPECT_EQ(R::orderTop({}), O(500'000));
    EXPECT_EQ(R::orderAt({}, 0), O(1024));
    // The usual step is 1024. From 1025 it lands on 1, but from 1024 it would reach 0, so the
    // first order is halved to 512 instead. Halving 1 gives 0, and above 0 nothing is free, hence
    // nullopt.
    EXPECT_EQ(R::orderTop({1024}), O(512));
    EXPECT_EQ(R::orderTop({1025}), O(1));
    EXPECT_EQ(R::orderTop({1}), O(0));
    EXPECT_EQ(R::orderTop({0}), std::nullopt);
    // A full step would give 1'000'024, past the upper bound, so the midpoint of 999'000 and
    // 1'000'000 is taken. From 999'999 that midpoint rounds down to the order already in use, and
    // the answer is nullopt.
    EXPECT_EQ(R::orderAt({999'000}, 1), O(999'500));
    EXPECT_EQ(R::orderAt({999'999}, 1), std::nullopt);
    // Neighbours 10 and 11 have no whole number between them; 10 and 12 leave 11.
    EXPECT_EQ(R::orderAt({10, 11}, 1), std::nullopt);
    EXPECT_EQ(R::orderAt({10, 12}, 1), O(11));
    EXPECT_EQ(R::orderAt({10, 12}, 7), O(1036));  // beyond the count: after the last
    EXPECT_EQ(R::orderAt({4}, 0), O(2));
}

TEST(TodoRulesOrders, RenumberIsCentredIncreasingAndBounded) {
    EXPECT_TRUE(R::renumber(0).isEmpty());
    EXPECT_EQ(R::renumber(1), QList<qint64>{500'000});
    EXPECT_EQ(R::renumber(3), (QList<qint64>{498'976, 500'000, 501'024}));
    for (int n : {2, 487, 488, 1000, 5000}) {
        const auto v = R::renumber(n);
        ASSERT_EQ(v.size(), n);
        EXPECT_GE(v.first(), 0);
        EXPECT_LE(v.last(), 1'000'000);
        for (int i = 1; i < n; ++i) ASSERT_LT(v[i - 1], v[i]) << n;
    }
    // The gaps match the smaller of 1024 and 500'000 / (n + 1), rounded down: 500'000 / 489 gives
    // 1022, 500'000 / 1001 gives 499 and 500'000 / 5001 gives 99. By that sum 487 is the largest
    // count that keeps the full 1024.
    EXPECT_EQ(R::renumber(488)[1] - R::renumber(488)[0], 1022);
    EXPECT_EQ(R::renumber(1000)[1] - R::renumber(1000)[0], 499);
    EXPECT_EQ(R::renumber(5000)[1] - R::renumber(5000)[0], 99);
}

TEST(TodoRulesViews, ActiveArchiveAndTies) {
    const QList<TodoItem> items{openItem(QStringLiteral("b"), 5), openItem(QStringLiteral("a"), 5),
                                done(openItem(QStringLiteral("c")), 10), done(openItem(QStringLiteral("d")), 20),
                                done(openItem(QStringLiteral("e")), 20)};
    // Equal sort orders come out by ascending id, which is also the title here. The archive puts
    // the latest completion first and settles ties the same way.
    EXPECT_EQ(ids(R::active(items)), (QStringList{"a", "b"}));
    EXPECT_EQ(ids(R::archive(items)), (QStringList{"d", "e", "c"}));
}

// Among open occurrences due by today the latest wins, and today itself counts as due. If none is
// due, the nearest future one is shown.
TEST(TodoRulesSeries, OneOpenOccurrenceIsShown) {
    const QString s = QStringLiteral("series-0001");
    const QString today = QStringLiteral("2025-03-12");
    struct Case {
        const char *what;
        QList<TodoItem> all;
        QStringList shown;
    } cases[] = {
        {"this week's beats last week's",
         {openItem("w1", 0, QStringLiteral("2025-03-05"), s), openItem("w2", 0, QStringLiteral("2025-03-12"), s),
          openItem("w3", 0, QStringLiteral("2025-03-19"), s)},
         {"w2"}},
        {"a due one beats a future one",
         {openItem("w1", 0, QStringLiteral("2025-03-05"), s), openItem("w3", 0, QStringLiteral("2025-03-19"), s)},
         {"w1"}},
        {"past ones done: the nearest future one",
         {done(openItem("w1", 0, QStringLiteral("2025-03-05"), s)), openItem("w3", 0, QStringLiteral("2025-03-19"), s),
          openItem("w4", 0, QStringLiteral("2025-03-26"), s)},
         {"w3"}},
        {"superseded by a later done one",
         {openItem("w1", 0, QStringLiteral("2025-03-05"), s), done(openItem("w2", 0, QStringLiteral("2025-03-10"), s))},
         {}},
    };
    for (const Case &c : cases) {
        // The full list is passed beside the active one because done occurrences matter too: in
        // the last case w2, done and due on 10 March, hides the open w1 of 5 March, and active()
        // has already dropped w2.
        EXPECT_EQ(ids(R::oneOpenPerSeries(R::active(c.all), today, c.all)), c.shown) << c.what;
    }
}

TEST(TodoRulesChanges, CompleteSkipReopenAndRollover) {
    TodoItem t = openItem(QStringLiteral("todo-0001"), 7, QStringLiteral("2025-03-01"));
    EXPECT_EQ(R::complete(t, 99, QStringLiteral("2025-03-04"), 5).dueDate, QStringLiteral("2025-03-04"));
    EXPECT_EQ(R::complete(t, 99, QStringLiteral("2025-03-01"), 5).dueDate, QStringLiteral("2025-03-01"));
    EXPECT_FALSE(R::rolledOver(openItem(QStringLiteral("x")), QStringLiteral("2025-03-04")));
    const TodoItem c = R::complete(t, 99, std::nullopt, 5);
    EXPECT_TRUE(c.isCompleted && c.dirty && !c.isSkipped);
    EXPECT_EQ(c.completedAtMs, 99);
    EXPECT_EQ(c.clientUpdatedAtMs, 5);
    const TodoItem s = R::skip(c, 100, 6);
    EXPECT_TRUE(s.isSkipped);
    const TodoItem r = R::reopen(s, 42, 7);
    EXPECT_FALSE(r.isCompleted || r.isSkipped);
    EXPECT_EQ(r.completedAtMs, std::nullopt);
    EXPECT_EQ(r.sortOrder, 42);
}

TEST(TodoRulesCounts, DoneOnAndUrgency) {
    const QDateTime noon(QDate(2025, 3, 12), QTime(12, 0), Qt::LocalTime);
    const qint64 midnight = QDateTime(QDate(2025, 3, 12), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    const qint64 next = QDateTime(QDate(2025, 3, 13), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    TodoItem skipped = done(openItem(QStringLiteral("s")), midnight + 5);
    skipped.isSkipped = true;
    const QList<TodoItem> items{done(openItem(QStringLiteral("a")), midnight),
                                done(openItem(QStringLiteral("b")), next - 1),
                                done(openItem(QStringLiteral("c")), next), skipped};
    EXPECT_EQ(R::doneOn(items, noon), 2);

    // A lower number is more urgent: 0 overdue, 1 due today, 2 due tomorrow. Tomorrow counts at
    // priority 3 but not at 2.
    TodoItem tomorrow = openItem(QStringLiteral("t"), 0, QStringLiteral("2025-03-13"));
    tomorrow.priority = 3;
    EXPECT_EQ(R::urgency(tomorrow, noon), 2);
    tomorrow.priority = 2;
    EXPECT_EQ(R::urgency(tomorrow, noon), std::nullopt);
    TodoItem overdue = openItem(QStringLiteral("o"), 0, QStringLiteral("2025-03-01"));
    overdue.priority = 3;
    EXPECT_EQ(R::urgency(overdue, noon), 0);
    EXPECT_EQ(R::urgency(openItem(QStringLiteral("d"), 0, QStringLiteral("2025-03-12")), noon), 1);
    // By now tomorrow has priority 2, so it drops out; the other two are sorted by urgency, not by
    // their place in the input.
    EXPECT_EQ(
        ids(R::urgent({tomorrow, openItem(QStringLiteral("d"), 0, QStringLiteral("2025-03-12")), overdue}, noon, 5)),
        (QStringList{"o", "d"}));
}

}  // namespace todo_rules
