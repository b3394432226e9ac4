#include <gtest/gtest.h>

#include "features/todo/todo.model.h"
#include "support/app_test.h"

using namespace quillory;

namespace {

// Fills in just the id and title and leaves the defaults elsewhere, which is enough for a row to
// be sendable.
TodoItem item(const QString &id, const QString &title) {
    TodoItem t;
    t.todoUgid = id;
    t.title = title;
    return t;
}

// The limit counts UTF-16 units, and the clef takes two. With four letters before it the text has
// 6 units, and a cut at 5 would split the pair, so the result is 4 long. With three letters it is
// exactly 5 and stays whole.
TEST(TodoItemCap, KeepsWholeCodePoints) {
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");  // one pair
    struct Case {
        QString text;
        int n;
        QString expected;
    } cases[] = {
        {QStringLiteral("abcde"), 5, QStringLiteral("abcde")},
        {QStringLiteral("abcdef"), 5, QStringLiteral("abcde")},
        {QStringLiteral("abcd") + clef, 5, QStringLiteral("abcd")},  // units 5 and 6 are a pair
        {QStringLiteral("abc") + clef, 5, QStringLiteral("abc") + clef},
        {QString(), 3, QString()},
    };
    for (const Case &c : cases) EXPECT_EQ(TodoItem::cap(c.text, c.n), c.expected) << c.text.toStdString();
}

TEST(TodoItemWire, RefusesWhatMustNotBeSent) {
    // A title of spaces counts as empty. The next two ids fail for being too short and for the
    // underscore; the same id with a hyphen passes.
    EXPECT_FALSE(item(QStringLiteral("todo-0001"), QStringLiteral("   ")).toWire());
    EXPECT_FALSE(item(QStringLiteral("abc"), QStringLiteral("Title")).toWire());
    EXPECT_FALSE(item(QStringLiteral("todo_0001"), QStringLiteral("Title")).toWire());
    EXPECT_TRUE(item(QStringLiteral("todo-0001"), QStringLiteral("Title")).toWire());
}

TEST(TodoItemJson, ReadsLooselyTypedValues) {
    // The id is a number, the flag and stamp are strings, and two values are out of range or
    // fractional: priority "7" is clamped to 3 and 2.9 is cut to 2.
    const Json row = Json::parse(R"({"todo_ugid": 12345678, "title": "T", "is_completed": "1", "priority": "7",
        "sort_order": 2.9, "due_date": "2025-02-30", "series_rule": "yearly", "series_until": "2025-03-01",
        "list_ugid": "x", "is_skipped": true, "client_updated_at_ms": "42"})");
    const TodoItem t = TodoItem::fromJson(row);
    EXPECT_EQ(t.todoUgid, QStringLiteral("12345678"));
    EXPECT_TRUE(t.isCompleted);
    EXPECT_TRUE(t.isSkipped);
    EXPECT_EQ(t.priority, 3);
    EXPECT_EQ(t.sortOrder, 2);
    EXPECT_EQ(t.clientUpdatedAtMs, 42);
    EXPECT_EQ(t.dueDate, std::nullopt);      // the thirtieth of February
    EXPECT_EQ(t.seriesUntil, std::nullopt);  // no series id
    // The short list id is kept on reading and becomes null only in the wire form, so reading does
    // not lose it.
    EXPECT_EQ(t.listUgid, QStringLiteral("x"));
    const Json wire = *t.toWire();
    EXPECT_TRUE(wire["list_ugid"].is_null());  // too short to send
    EXPECT_FALSE(wire.contains("dirty"));

    // The counterpart of the row above: not completed, so the skipped flag is dropped, but with a
    // series id, so the end day is kept. The rule "yearly" is refused even so.
    const TodoItem open = TodoItem::fromJson(Json::parse(R"({"todo_ugid": "todo-0002", "is_skipped": true,
        "series_ugid": "series-0001", "series_rule": "yearly", "series_until": "2025-03-01"})"));
    EXPECT_FALSE(open.isSkipped);
    EXPECT_EQ(open.seriesRule, std::nullopt);
    EXPECT_EQ(open.seriesUntil, QStringLiteral("2025-03-01"));
    TodoItem openSkipped = item(QStringLiteral("todo-0003"), QStringLiteral("T"));
    // Set directly on the struct, past the check made on reading, to show that the wire form holds
    // the same rule itself.
    openSkipped.isSkipped = true;
    EXPECT_EQ((*openSkipped.toWire())["is_skipped"], false);
}

TEST(TodoItemJson, WireRowInItsOrderAndTheCacheFormWithAllSixteenKeys) {
    TodoItem t = item(QStringLiteral("todo-0001"), QStringLiteral("  Buy milk  "));
    // Each number lies outside its range, so the wire form must clamp it: 2,000,000 to 1,000,000,
    // 9 to 3, and -5 to 0.
    t.sortOrder = 2'000'000;
    t.priority = 9;
    t.clientUpdatedAtMs = -5;
    t.dirty = true;
    const Json wire = *t.toWire();
    std::vector<std::string> keys;
    for (auto it = wire.begin(); it != wire.end(); ++it) keys.push_back(it.key());
    // Comparing vectors pins the order of the keys as well as their names. Without a series the
    // row has these twelve and no series keys.
    EXPECT_EQ(keys, (std::vector<std::string>{"todo_ugid", "title", "notes", "is_completed", "completed_at_ms",
                                              "due_date", "priority", "sort_order", "client_updated_at_ms", "list_ugid",
                                              "label_ugid", "is_skipped"}));
    EXPECT_EQ(wire["title"], "Buy milk");
    EXPECT_EQ(wire["sort_order"], 1'000'000);
    EXPECT_EQ(wire["priority"], 3);
    EXPECT_EQ(wire["client_updated_at_ms"], 0);

    t.seriesUgid = QStringLiteral("series-0001");
    t.seriesRule = QStringLiteral("weekly");
    EXPECT_EQ((*t.toWire())["series_rule"], "weekly");
    // The end day was not set, yet its key is there once the item belongs to a series.
    EXPECT_TRUE(t.toWire()->contains("series_until"));

    const Json cache = t.toCache();
    // Sixteen is the twelve wire keys, the three series keys and the dirty flag, which stays
    // local.
    EXPECT_EQ(cache.size(), 16u);
    EXPECT_EQ(std::prev(cache.end()).key(), "dirty");
    EXPECT_EQ(cache["title"], "  Buy milk  ");  // held as it is
    t.priority = 2;                             // read back clamped otherwise
    EXPECT_EQ(TodoItem::fromJson(t.toCache()), t);
}

TEST(TodoItemCopy, ClearFlagsWin) {
    TodoItem t = item(QStringLiteral("todo-0001"), QStringLiteral("T"));
    t.notes = QStringLiteral("n");
    t.dueDate = QStringLiteral("2025-03-08");
    // An unset field means "leave as it is", so emptying one takes a separate flag. Here the due
    // date has both a new value and its flag, and the flag wins.
    const TodoItem c = t.copyWith({.dueDate = QStringLiteral("2025-03-09"), .clearNotes = true, .clearDueDate = true});
    EXPECT_EQ(c.notes, std::nullopt);
    EXPECT_EQ(c.dueDate, std::nullopt);
    EXPECT_EQ(c.todoUgid, t.todoUgid);
    EXPECT_EQ(t.copyWith({.priority = 2}).notes, QStringLiteral("n"));
}

TEST(TodoListRules, NamesIconsAndOrder) {
    EXPECT_EQ(TodoList::cleanName(QStringLiteral("  Home \n\t work  ")), QStringLiteral("Home work"));
    // This name has 61 characters with a space in sixtieth place. A cut right after that space
    // would leave it trailing, so the result has to be trimmed again, down to 59.
    const QString longName = QString(59, QLatin1Char('a')) + QStringLiteral(" b");
    EXPECT_EQ(TodoList::cleanName(longName), QString(59, QLatin1Char('a')));
    // No icon, a capital letter and an empty part after the colon all fall back to the default;
    // digits, underscore and hyphen are accepted.
    struct Case {
        std::optional<QString> icon;
        QString expected;
    } icons[] = {{std::nullopt, QStringLiteral("general:tasks")},
                 {QStringLiteral("general:Book"), QStringLiteral("general:tasks")},
                 {QStringLiteral("general:"), QStringLiteral("general:tasks")},
                 {QStringLiteral("subjects:math_2-x"), QStringLiteral("subjects:math_2-x")}};
    for (const Case &c : icons) EXPECT_EQ(TodoList::cleanIcon(c.icon), c.expected);

    // The list with order 1 moves from last to first; the two that tie at 5 come out with 000a
    // before 000b.
    TodoList a, b, c;
    a.listUgid = QStringLiteral("list-000a");
    a.sortOrder = 5;
    b.listUgid = QStringLiteral("list-000b");
    b.sortOrder = 5;
    c.listUgid = QStringLiteral("list-000c");
    c.sortOrder = 1;
    const auto sorted = TodoList::sorted({a, b, c});
    EXPECT_EQ(sorted[0].listUgid, c.listUgid);
    EXPECT_EQ(sorted[1].listUgid, a.listUgid);
    EXPECT_EQ(sorted[2].listUgid, b.listUgid);

    TodoList unnamed = a;
    unnamed.name = QStringLiteral("   ");
    EXPECT_FALSE(unnamed.toWire());
    a.name = QStringLiteral("Work");
    // Comparing the dumped text fixes the key order too, and shows the default icon and a zero
    // stamp for fields that were not set.
    EXPECT_EQ(
        a.toWire()->dump(),
        R"({"list_ugid":"list-000a","name":"Work","icon":"general:tasks","sort_order":5,"client_updated_at_ms":0})");
}

}  // namespace
