// Planning the next week: when it is offered, the AI's plan as drafts, a
// plan applied through the todo controller and taken back once.
#include "features/review/week_plan.h"

#include <gtest/gtest.h>

#include "app_context.h"
#include "features/common/day_keys.h"
#include "features/todo/todo.provider.h"
#include "support/app_test.h"

namespace quillory::test {
namespace {

const QStringList kDays = days::weekDays(QStringLiteral("2026-06-01"), 1);  // Monday to Sunday

TodoItem item(const QString &id, const QString &title, std::optional<QString> due = std::nullopt, bool done = false,
              std::optional<QString> label = std::nullopt) {
    TodoItem t;
    t.todoUgid = id;
    t.title = title;
    t.dueDate = due;
    t.isCompleted = done;
    t.labelUgid = label;
    return t;
}

WeekPlanAi planOf(QList<QPair<QString, QList<PlanAiTask>>> days) {
    WeekPlanAi plan;
    plan.days = std::move(days);
    return plan;
}

PlanAiTask task(const QString &title, std::optional<QString> label = std::nullopt,
                std::optional<QString> todo = std::nullopt) {
    return PlanAiTask{title, label, todo};
}

// A week start of 1 is Monday and 0 is Sunday. Thursday 2026-05-28 appears under both: it is the
// fourth day from Monday, so nothing is offered, but the fifth from Sunday, so planning is. Sunday
// 2026-05-31 closes one week and opens the other, which turns the offer from true to false.
TEST(WeekPlanTimeTest, OfferedFromTheFifthDayOfEitherWeekStart) {
    // 2026-05-25 is a Monday.
    const struct {
        const char *today;
        int weekStart;
        bool offered;
    } cases[] = {
        {"2026-05-25", 1, false}, {"2026-05-28", 1, false}, {"2026-05-29", 1, true},
        {"2026-05-31", 1, true},  {"2026-05-24", 0, false}, {"2026-05-27", 0, false},
        {"2026-05-28", 0, true},  {"2026-05-30", 0, true},  {"2026-05-31", 0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isPlanNextWeekTime(QString::fromLatin1(c.today), c.weekStart), c.offered)
            << c.today << " week start " << c.weekStart;
}

TEST(DraftsFromAiTest, CapsFourADayAndTwentyInAll) {
    QList<PlanAiTask> six;
    for (int i = 0; i < 6; ++i) six.append(task("Task " + QString::number(i)));
    EXPECT_EQ(draftsFromAi(planOf({{kDays[2], six}}), kDays, {}, {}).size(), 4);

    QList<QPair<QString, QList<PlanAiTask>>> everyDay;
    // Seven days of four tasks make 28, each day within its own cap. The total cap of 20 is used
    // up by the first five days, so the last draft falls on kDays[4] and the last two days get
    // nothing.
    for (const QString &day : kDays) everyDay.append({day, six.mid(0, 4)});
    const QList<PlanDraft> drafts = draftsFromAi(planOf(everyDay), kDays, {}, {});
    ASSERT_EQ(drafts.size(), 20);
    EXPECT_EQ(drafts.last().day, kDays[4]) << "the first five days complete";
    EXPECT_EQ(drafts.first(), (PlanDraft{kDays[0], "Task 0", PlanDraftKind::suggested, std::nullopt, std::nullopt}));
}

TEST(DraftsFromAiTest, NewTasksSkipTitlesTakenOnTheirDayAndUnknownLabels) {
    // The open "read" blocks both spellings of Read on the first day, since titles are compared
    // without outer blanks and without case. The completed "Walk" blocks nothing.
    const QList<TodoItem> todos = {item("todo-open-1", "read", kDays[0]), item("todo-done-1", "Walk", kDays[0], true)};
    const WeekPlanAi plan = planOf({
        {kDays[0],
         {task("Read"), task("  READ  "), task("Walk"), task("   "), task("Swim", "label-known"), task("Swim")}},
        {kDays[1], {task("Swim", "label-gone"), task("Read")}},
    });
    // A blank title is dropped, and the second Swim of the first day yields to the one before it.
    // On the second day Swim stays but loses its label, which is not among the known ones, and
    // Read is free again because titles are taken per day.
    const QList<PlanDraft> drafts = draftsFromAi(plan, kDays, todos, {QStringLiteral("label-known")});
    const QList<PlanDraft> expected = {
        {kDays[0], "Walk", PlanDraftKind::suggested, std::nullopt, std::nullopt},
        {kDays[0], "Swim", PlanDraftKind::suggested, QString("label-known"), std::nullopt},
        {kDays[1], "Swim", PlanDraftKind::suggested, std::nullopt, std::nullopt},
        {kDays[1], "Read", PlanDraftKind::suggested, std::nullopt, std::nullopt},
    };
    EXPECT_EQ(drafts, expected);
}

TEST(DraftsFromAiTest, MovesSkipMissingCompletedSameDayAndRepeatedTodos) {
    const QList<TodoItem> todos = {item("todo-undated", "Undated", std::nullopt, false, QString("label-x")),
                                   item("todo-done-2", "Done", std::nullopt, true),
                                   item("todo-tuesday", "Tuesday", kDays[1])};
    const WeekPlanAi plan = planOf({
        {kDays[0], {task("x", std::nullopt, QString("todo-undated")), task("x", std::nullopt, QString("todo-none"))}},
        {kDays[1],
         {task("x", std::nullopt, QString("todo-done-2")), task("x", std::nullopt, QString("todo-tuesday")),
          task("x", std::nullopt, QString("todo-undated")), task("undated")}},
    });
    const QList<PlanDraft> drafts = draftsFromAi(plan, kDays, todos, {});
    const QList<PlanDraft> expected = {
        {kDays[0], "Undated", PlanDraftKind::fromList, QString("label-x"), QString("todo-undated")},
        {kDays[1], "undated", PlanDraftKind::suggested, std::nullopt, std::nullopt},
    };
    EXPECT_EQ(drafts, expected) << "the moved title is not taken on another day";
}

class ApplyWeekPlanTest : public AppTest {
protected:
    TodoProvider &todos() { return context().todoProvider(); }
    void SetUp() override {
        AppTest::SetUp();
        await(todos().ensureLoaded());
    }
    TodoItem seed(const QString &title, std::optional<QString> due, std::optional<QString> label = std::nullopt) {
        const auto made = todos().add(title, true, due, label);
        EXPECT_TRUE(made.has_value());
        todos().updateItem(made->todoUgid, due, QString("notes"), 2, title);
        return *todos().byId(made->todoUgid);
    }
};

TEST_F(ApplyWeekPlanTest, CreatesInOrderMovesAndUndoesOnce) {
    const TodoItem kept = seed("Kept title", std::nullopt, QString("label-aaaa"));
    const TodoItem edited = seed("Old title", kDays[0]);
    const TodoItem done = seed("Done one", std::nullopt);
    todos().setCompleted(done.todoUgid, true);
    const QList<PlanDraft> drafts = {
        {kDays[0], "  First  ", PlanDraftKind::manual, std::nullopt, std::nullopt},
        {kDays[0], "   ", PlanDraftKind::review, std::nullopt, std::nullopt},
        {kDays[1], "Second", PlanDraftKind::suggested, QString("label-bbbb"), std::nullopt},
        {kDays[2], "Kept title", PlanDraftKind::fromList, std::nullopt, kept.todoUgid},
        {kDays[3], "New title", PlanDraftKind::fromList, std::nullopt, edited.todoUgid},
        {kDays[3], "Done one", PlanDraftKind::fromList, std::nullopt, done.todoUgid},
        {kDays[4], "Vanished", PlanDraftKind::fromList, std::nullopt, QString("todo-vanished")},
    };
    WeekPlanUndo undo = applyWeekPlan(todos(), drafts);
    ASSERT_EQ(undo.createdIds().size(), 2);
    const TodoItem first = *todos().byId(undo.createdIds()[0]);
    const TodoItem second = *todos().byId(undo.createdIds()[1]);
    EXPECT_EQ(first.title, "First");
    EXPECT_EQ(first.dueDate, kDays[0]);
    EXPECT_EQ(second.labelUgid, QString("label-bbbb"));
    EXPECT_LT(first.sortOrder, second.sortOrder) << "appended in the drafts' order";

    const TodoItem keptNow = *todos().byId(kept.todoUgid);
    EXPECT_EQ(keptNow.dueDate, kDays[2]);
    EXPECT_EQ(keptNow.title, "Kept title");
    EXPECT_EQ(keptNow.labelUgid, std::nullopt) << "the draft's label, none, is set";
    const TodoItem editedNow = *todos().byId(edited.todoUgid);
    EXPECT_EQ(editedNow.title, "New title");
    EXPECT_EQ(editedNow.dueDate, kDays[3]);
    // A draft carries no notes and no priority, so a move must leave both as they were.
    EXPECT_EQ(editedNow.notes, QString("notes"));
    EXPECT_EQ(editedNow.priority, 2);
    ASSERT_EQ(undo.previous().size(), 2);
    EXPECT_EQ(undo.previous()[0], kept);
    EXPECT_EQ(undo.previous()[1], edited);

    // The user deletes one created todo first; undo still takes back the rest.
    todos().deleteItem(first.todoUgid);
    ASSERT_TRUE(undo.undo(todos()));
    EXPECT_FALSE(todos().byId(second.todoUgid).has_value());
    EXPECT_EQ(todos().byId(kept.todoUgid)->dueDate, std::nullopt);
    EXPECT_EQ(todos().byId(kept.todoUgid)->labelUgid, QString("label-aaaa"));
    EXPECT_EQ(todos().byId(edited.todoUgid)->title, "Old title");
    EXPECT_EQ(todos().byId(edited.todoUgid)->dueDate, kDays[0]);

    // An edit made after the undo survives a second one.
    todos().updateItem(kept.todoUgid, kDays[6], QString("later"), 1, "Later edit");
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.undo(todos()));
    EXPECT_EQ(todos().byId(kept.todoUgid)->title, "Later edit");
}

TEST_F(ApplyWeekPlanTest, BlankDraftsMakeAnEmptyUndo) {
    const int before = int(todos().items().size());
    const WeekPlanUndo undo = applyWeekPlan(
        todos(), {{kDays[0], " ", PlanDraftKind::manual, {}, {}}, {kDays[1], "", PlanDraftKind::suggested, {}, {}}});
    EXPECT_TRUE(undo.isEmpty());
    EXPECT_EQ(int(todos().items().size()), before);
}

}  // namespace
}  // namespace quillory::test
