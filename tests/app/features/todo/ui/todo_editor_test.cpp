// The todo editor, the scope question and the list sheet, driven as a user
// would in a window with sheets.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/features/todo/todo_test_support.h"
#include "app_context.h"
#include "channels/channel_names.h"
#include "channels/method_channel.h"
#include "features/planner/planner.provider.h"
#include "features/planner/ui/planner_hooks.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo_repeat.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "features/todo/ui/todo_list_icon.h"
#include "features/todo/ui/todo_list_sheet.h"
#include "features/todo/ui/todo_style.h"
#include "l10n/texts/todo_texts.h"
#include "support/focus_ui_test.h"
#include "support/manual_clock.h"
#include "ui/overlay_host.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// Holds one page on the navigator and opens sheets over it. A sheet is a coroutine that ends when
// it closes, so the tests start it detached, act on its widgets, then read what it left in the
// members below.
class TodoEditorTest : public FocusUiTest {
protected:
    void SetUp() override {
        FocusUiTest::SetUp();
        todos = &context().todoProvider();
        await(todos->ensureLoaded());
        window();
        host = new QWidget;
        nav->push(host);
        settleStartedWork();
    }
    // Counts from the fixture's clock, not the machine's, so "today" here is the same day the
    // editor sees.
    QString day(int offset) {
        return QDateTime::fromMSecsSinceEpoch(clock().nowMs()).date().addDays(offset).toString(Qt::ISODate);
    }
    // Opens the editor of `item`; the answer lands in `result` once it closes.
    TodoEditor *open(const TodoItem &item) {
        // Cleared before each opening; otherwise a wait on `closed` would end at once on the
        // previous editor's answer.
        closed = false;
        result.reset();
        // The coroutine suspends while the sheet is up, so it cannot be awaited here; settling
        // gives the sheet time to appear before it is looked up.
        detach(runEditor(item), host, "test editor");
        settleStartedWork();
        return nav->findChild<TodoEditor *>();
    }
    // A member, not a lambda: a lambda's captures die before its coroutine ends.
    QCoro::Task<void> runEditor(TodoItem item) {
        // The result is stored before `closed` is set, so a test that has waited for `closed` can
        // read the final answer.
        result = co_await showTodoEditor(host, context(), item);
        closed = true;
    }
    QCoro::Task<void> runListSheet(TodoProvider &p) {
        made =
            co_await showTodoListSheet(host, p, TodoPalette::of(context().themeProvider(), context().localeProvider()));
    }
    template <typename T = QAbstractButton>
    T *find(const QString &name) {
        // Searches from the navigator, so sheets and questions above the host page are found too.
        // A null result is also how tests show that something is absent.
        return nav->findChild<T *>(name);
    }
    void press(const QString &name) {
        // A failed assertion here leaves only this helper, not the calling test, so the button's
        // name is put in the message.
        auto *b = find(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
        settleStartedWork();
    }
    // A weekly series of five from `start`.
    QList<TodoItem> weekly(const QString &title, const QString &start) {
        const TodoItem head = *todos->add(title, false, start);
        // The end day is included: 28 days after the start gives offsets 0, 7, 14, 21 and 28,
        // hence five rows.
        todos->setRepeat(head.todoUgid, TodoRepeatRule::weekly, TodoRepeat::addDays(start, 28),
                         *todos->byId(head.todoUgid));
        // The head is read again because the copy taken before setRepeat() carries no series id.
        return todos->seriesRows(*todos->byId(head.todoUgid)->seriesUgid);
    }

    TodoProvider *todos = nullptr;
    QWidget *host = nullptr;
    std::optional<TodoEditorResult> result;
    bool closed = false;
    // The outer optional is empty until the list sheet has closed; the inner one is the sheet's
    // own answer, the id of the list it made.
    std::optional<std::optional<QString>> made;
};

// A title can be shared by the series and a due day cannot, so a moved day alone raises no
// question. The title is compared after cleaning, which makes added spaces or a blank field count
// as no change.
TEST_F(TodoEditorTest, TheScopeQuestionComesOnlyForASharedChangeOfARepeatingTask) {
    struct Case {
        const char *what;
        QString title;  // typed over the title
        int dueShift;   // days the due day moves
        bool asks;
        const char *answer;  // pressed in the question, or null
    };
    // A null title leaves the field untouched, while a string of spaces is really typed in. The
    // first case changes title and day together, to show that only the title spreads.
    const Case cases[] = {
        {"title, this and the following", QStringLiteral("Swim"), 1, true, "todo-series-following"},
        {"title, only this one", QStringLiteral("Run"), 0, true, "todo-series-onlyThis"},
        {"only the day", QString(), 2, false, nullptr},
        {"spaces around the same title", QStringLiteral("  Gym  "), 0, false, nullptr},
        {"an emptied title", QStringLiteral("   "), 0, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<TodoItem> rows = weekly(QStringLiteral("Gym"), day(1));
        ASSERT_EQ(rows.size(), 5);
        // The series starts tomorrow, so its rows fall on days 1, 8, 15, 22 and 29 and the edited
        // one is day 15, with two rows on either side.
        const TodoItem middle = rows[2];
        TodoEditor *editor = open(middle);
        ASSERT_NE(editor, nullptr);
        if (!c.title.isNull()) editor->titleField()->setText(c.title);
        if (c.dueShift) editor->setDue(TodoRepeat::addDays(*middle.dueDate, c.dueShift));
        press(QStringLiteral("todoEditorSave"));
        EXPECT_EQ(find<QWidget>(QStringLiteral("todoSeriesScope")) != nullptr, c.asks);
        if (c.answer) press(QString::fromLatin1(c.answer));
        ASSERT_TRUE(waitUntil([&] { return closed; }));
        EXPECT_FALSE(result.has_value()) << "a save closes without a result";
        // Mirrors the cleaning a save applies: "  Gym  " becomes "Gym", and a title with nothing
        // left falls back to the old one.
        const QString wanted = c.title.simplified().isEmpty() ? QStringLiteral("Gym") : c.title.simplified();
        const bool following = c.answer && QByteArray(c.answer).endsWith("following");
        for (int i = 0; i < rows.size(); ++i) {
            const TodoItem now = *todos->byId(rows[i].todoUgid);
            // For "this and the following" rows 2, 3 and 4 take the new title while 0 and 1 keep
            // theirs; for "only this one" just row 2 changes.
            const bool renamed = i == 2 || (following && i > 2);
            EXPECT_EQ(now.title, renamed ? wanted : QStringLiteral("Gym")) << i;
            // In the first case the middle row goes from day 15 to day 16, and the later rows stay
            // on 22 and 29 although they are renamed.
            const QString due = i == 2 ? TodoRepeat::addDays(*middle.dueDate, c.dueShift) : *rows[i].dueDate;
            EXPECT_EQ(now.dueDate, due) << "only this occurrence takes the edited day: " << i;
        }
        // Empties the provider so the next case builds its series without the renamed rows of this
        // one.
        putTodos(*todos, {});
    }
}

// Leaving the question and leaving the editor are separate steps: the first returns to the unsaved
// edits, the second drops them. Both are checked against the stored item, not against the editor's
// fields.
TEST_F(TodoEditorTest, CancellingWritesNothingAndTheQuestionsCancelKeepsTheSheet) {
    const QList<TodoItem> rows = weekly(QStringLiteral("Gym"), day(1));
    TodoEditor *editor = open(rows[0]);
    editor->titleField()->setText(QStringLiteral("Swim"));
    editor->setPriority(3);
    // The new title is a shared change of a series row, so saving stops at the scope question
    // instead of closing the sheet.
    press(QStringLiteral("todoEditorSave"));
    press(QStringLiteral("todoSeriesCancel"));
    EXPECT_FALSE(closed) << "the sheet stays open";
    EXPECT_NE(nav->findChild<TodoEditor *>(), nullptr);
    press(QStringLiteral("todoSheetClose"));
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_FALSE(result.has_value());
    // Compares the whole item, so the changed priority would be caught as well as the title.
    EXPECT_EQ(*todos->byId(rows[0].todoUgid), rows[0]) << "nothing written";

    // Escape discards as well.
    editor = open(rows[0]);
    editor->titleField()->setText(QStringLiteral("Swim"));
    // The key goes to the input inside the title field, where a user's focus would be while
    // typing.
    QTest::keyClick(editor->titleField()->editor(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_EQ(todos->byId(rows[0].todoUgid)->title, QStringLiteral("Gym"));
    // Ctrl+Enter saves a plain task at once.
    const TodoItem plain = *todos->add(QStringLiteral("Read"));
    // This task has no series, so no scope question stands between the shortcut and the save.
    editor = open(plain);
    editor->titleField()->setText(QStringLiteral("Read more"));
    QTest::keyClick(editor->titleField()->editor(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_EQ(todos->byId(plain.todoUgid)->title, QStringLiteral("Read more"));
}

// Walks the repeat section through its states: no repeat, a picked rule, a cleared rule, a task
// without a day, and a series about to be stopped. The expected texts are built from the same
// helpers and strings the app uses.
TEST_F(TodoEditorTest, RepeatPillsSpansSummaryAndStopHint) {
    // A plain task due today: "Every week" picks "3 months" and the summary
    // counts the weekly dates up to that day.
    const TodoItem plain = *todos->add(QStringLiteral("Review"), false, day(0));
    TodoEditor *editor = open(plain);
    EXPECT_EQ(find<QWidget>(QStringLiteral("todo-repeat-summary")), nullptr);
    press(QStringLiteral("todo-repeat-weekly"));
    EXPECT_EQ(editor->span(), TodoRepeatSpan::months3);
    EXPECT_TRUE(find<TodoPill>(QStringLiteral("todo-repeat-months3"))->selected());
    const QString end = *TodoRepeat::until(day(0), TodoRepeatSpan::months3, false);
    // The number of weekly dates in three months depends on the starting day, so it is computed
    // from the clock's day instead of being written as a constant.
    const int dates = int(TodoRepeat::days(day(0), TodoRepeatRule::weekly, end, false).size());
    auto *summary = find<QLabel>(QStringLiteral("todoRepeatSummaryText"));
    ASSERT_NE(summary, nullptr);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock().nowMs());
    EXPECT_EQ(summary->text(),
              todoTexts().todoRepeatSummary(dates, dueLabel(todoTexts(), QStringLiteral("en"), end, now)));
    press(QStringLiteral("todo-repeat-none"));
    // Going back to no repeat drops the span along with the rule, so a save would have no leftover
    // end day to act on.
    EXPECT_EQ(editor->span(), std::nullopt);
    EXPECT_EQ(find<QWidget>(QStringLiteral("todo-repeat-summary")), nullptr);
    // Weekly from 30 December: no "End of year" (one date) but "1 week".
    const QString december = QStringLiteral("%1-12-30").arg(QDate::currentDate().year());
    // The next weekly date after 30 December is 6 January, already in the new year. A span that
    // ends with the year would hold a single date, so it is not offered, while one week reaches
    // the second date.
    EXPECT_FALSE(editor->spansFor(TodoRepeatRule::weekly, december).contains(TodoRepeatSpan::yearEnd));
    EXPECT_TRUE(editor->spansFor(TodoRepeatRule::weekly, december).contains(TodoRepeatSpan::week1));
    EXPECT_EQ(editor->defaultSpan(TodoRepeatRule::weekly, december), TodoRepeatSpan::months3);
    // Closing the modals closes the editor too.
    press(QStringLiteral("todo-editor-date"));  // the platform picker, dismissed
    // Closes whatever the date button left open together with the editor, so that the next editor
    // is the one the lookups find.
    closeModals();

    // Without a day there is only the hint.
    const TodoItem undated = *todos->add(QStringLiteral("Someday"));
    open(undated);
    // The rule pills are missing altogether here, not just disabled, because a repeat needs a
    // first day to count from.
    EXPECT_NE(find<QWidget>(QStringLiteral("todo-repeat-needs-day")), nullptr);
    EXPECT_EQ(find<QWidget>(QStringLiteral("todo-repeat-weekly")), nullptr);
    closeModals();

    // A series switched to "Never" names its open later occurrences.
    const QList<TodoItem> rows = weekly(QStringLiteral("Gym"), day(1));
    // Of the three rows after rows[1], this one is now done, which leaves rows 2 and 4: the hint
    // must say 2.
    todos->setCompleted(rows[3].todoUgid, true);
    editor = open(rows[1]);
    // Opening a series row shows no warning; it appears once "Never" is picked, before anything is
    // saved.
    EXPECT_EQ(find<QWidget>(QStringLiteral("todo-repeat-stop-hint")), nullptr);
    press(QStringLiteral("todo-repeat-none"));
    auto *hint = find<QLabel>(QStringLiteral("todo-repeat-stop-hint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), todoTexts().todoRepeatStopHint(2)) << "the done one is not counted";
}

// The row needs both a day before today and an open task. The cases cover yesterday, today,
// yesterday but done, and thirty days back, which shows that it does not vanish after a month.
TEST_F(TodoEditorTest, TheOverdueRowIsOnlyForAnOpenPastDay) {
    struct Case {
        int due;
        bool done;
        bool row;
    } cases[] = {{-1, false, true}, {0, false, false}, {-1, true, false}, {-30, false, true}};
    for (const Case &c : cases) {
        TodoItem t = *todos->add(QStringLiteral("Late"), false, day(c.due));
        if (c.done) {
            todos->setCompleted(t.todoUgid, true);
            // The local copy still says open after setCompleted(), and the editor is given the
            // copy, so it must be read again.
            t = *todos->byId(t.todoUgid);
        }
        open(t);
        EXPECT_EQ(find<QWidget>(QStringLiteral("todoLeftoverRow")) != nullptr, c.row) << c.due << " " << c.done;
        closeModals();
    }
    // "Won't do" writes the edits, then answers skipped.
    const TodoItem late = *todos->add(QStringLiteral("Late"), false, day(-2));
    TodoEditor *editor = open(late);
    editor->setPriority(2);
    press(QStringLiteral("todoLeftoverWontDo"));
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    // Unlike a plain save, which closes without a result, this one tells the opener what remains
    // to be done. The edits are already stored by then, as the priority shows.
    EXPECT_EQ(result, TodoEditorResult::skipped);
    EXPECT_EQ(todos->byId(late.todoUgid)->priority, 2);
    EXPECT_FALSE(todos->byId(late.todoUgid)->isCompleted) << "the opener skips it";
}

// The editor only reports the choice; removing the items is the opener's work. That is why the
// provider's items must be equal before and after each answer, and why the same row can be opened
// again in each case.
TEST_F(TodoEditorTest, DeletingAnswersAndWritesNothing) {
    const QList<TodoItem> rows = weekly(QStringLiteral("Gym"), day(1));
    const QList<TodoItem> before = todos->items();
    struct Case {
        const char *answer;
        std::optional<TodoEditorResult> result;
        bool closes;
    } cases[] = {
        {"todo-series-following", TodoEditorResult::deletedFollowing, true},
        {"todo-series-onlyThis", TodoEditorResult::deleted, true},
        {"todoSeriesCancel", std::nullopt, false},
    };
    for (const Case &c : cases) {
        open(rows[1]);
        press(QStringLiteral("todoEditorDelete"));
        ASSERT_NE(find<QWidget>(QStringLiteral("todoSeriesScope")), nullptr);
        EXPECT_NE(find<QWidget>(QStringLiteral("todoSeriesScopeTitle")), nullptr);
        press(QString::fromLatin1(c.answer));
        // Read without waiting: press() has already settled the work, and a wait would hang in the
        // cancelled case, where the sheet stays.
        EXPECT_EQ(closed, c.closes) << c.answer;
        // After a cancel the coroutine is still suspended, so there is no answer to compare yet.
        if (c.closes) {
            EXPECT_EQ(result, c.result) << c.answer;
        }
        EXPECT_EQ(todos->items(), before) << "the editor writes nothing: " << c.answer;
        // Needed for the cancelled case, whose editor is still open and would otherwise be found
        // by the next lookup.
        closeModals();
    }
    const TodoItem plain = *todos->add(QStringLiteral("Once"));
    open(plain);
    press(QStringLiteral("todoEditorDelete"));
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_EQ(result, TodoEditorResult::deleted);
    // With no series there is no question and the answer comes at once, yet the item is still
    // stored.
    EXPECT_TRUE(todos->byId(plain.todoUgid).has_value());
}

// Builds the editor directly, without a sheet, so that the day picker and the language can be
// chosen. When no span can be worked out for the day, a picked rule must be ignored without
// blocking the rest of the save.
TEST_F(TodoEditorTest, AYearTheJalaliCalendarCannotReachBuildsNoSeriesAndKeepsTheOtherEdits) {
    // The runner's calendar handler offers the Persian calendar; Persian
    // takes it by default once the planner has heard so.
    MethodChannel(channels::kCalendar).setMethodCallHandler([](const MethodCall &call) {
        if (call.method == QLatin1String("supported")) return MethodResult::success(QVariantList{"persian"});
        return MethodResult::notImplemented();
    });
    // Must follow the handler above, since loading is when the planner asks which calendars are
    // supported.
    await(context().plannerProvider().ensureLoaded());
    TodoEditorSeams seams{*todos, clock(), focus, plannerDayPicker(context().plannerProvider()), QStringLiteral("fa")};
    const TodoItem far = *todos->add(QStringLiteral("Far"), false, QStringLiteral("3900-03-01"));
    auto *editor = new TodoEditor(seams, TodoPalette::of(context().themeProvider(), context().localeProvider()), far);
    // The editor has no parent widget, so this pointer owns it and frees it also when an assertion
    // leaves the test early.
    std::unique_ptr<TodoEditor> owner(editor);
    ASSERT_TRUE(editor->jalali());
    EXPECT_TRUE(editor->spansFor(TodoRepeatRule::weekly, *far.dueDate).isEmpty());
    // With no span on offer the pick yields neither a summary nor span pills, and the save below
    // finds no series to build.
    editor->pickRule(TodoRepeatRule::weekly);
    EXPECT_EQ(editor->findChild<QWidget *>(QStringLiteral("todo-repeat-summary")), nullptr);
    EXPECT_EQ(editor->findChild<QWidget *>(QStringLiteral("todo-repeat-week1")), nullptr);
    editor->titleField()->setText(QStringLiteral("Far away"));
    detach(editor->save(), editor, "test save");
    settleStartedWork();
    const TodoItem now = *todos->byId(far.todoUgid);
    EXPECT_EQ(now.title, QStringLiteral("Far away"));
    EXPECT_EQ(now.seriesUgid, std::nullopt);
}

// Follows a name from typing to the stored list: blank names are refused, long ones are cut while
// typing, and spaces are cleaned at the save. The sheet works on a provider of its own, so the
// context's lists are untouched.
TEST_F(TodoEditorTest, TheListSheetMakesAListFromACleanName) {
    // A provider that has heard of the server's lists.
    TodoProvider::Seams seams;
    seams.transport = [](QString, QString, std::optional<Json>) -> QCoro::Task<Json> {
        co_return Json::parse(R"({"data": {"todos": [], "lists": [], "server_now_ms": 0}})");
    };
    seams.token = [] { return QStringLiteral("token"); };
    seams.isLocalDataOwner = []() -> QCoro::Task<bool> { co_return true; };
    TodoProvider synced(TodoProvider::Pieces{context().clock(), context().preferences(), context().sessionCleanup(),
                                             context().notices()},
                        std::move(seams));
    await(synced.ensureLoaded());
    // Waits for the sync to finish as well, so a late reply with its empty list set cannot arrive
    // while the new list is being made.
    ASSERT_TRUE(waitUntil([&] { return synced.listsSynced() && !synced.isSyncing(); }));

    detach(runListSheet(synced), host, "test list sheet");
    settleStartedWork();
    auto *editor = nav->findChild<TodoListEditor *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->icon(), QStringLiteral("general:tasks"));
    auto *edit = qobject_cast<QLineEdit *>(editor->nameField()->editor());
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(waitUntil([&] { return edit->hasFocus(); })) << "a new list's name is focused";
    QTest::keyClicks(edit, QStringLiteral("   "));
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // Enter must obey the same rule as the disabled button, or a blank name could be saved from
    // the keyboard.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(made.has_value()) << "a blank name does not save";
    edit->clear();
    // 61 letters are typed and 60 stay: the field itself stops the input.
    QTest::keyClicks(edit, QString(61, QLatin1Char('w')));
    EXPECT_EQ(edit->text().size(), 60);
    // Outer spaces are trimmed and inner runs become one, so "  Deep   work " is stored as "Deep
    // work" below. The button judges the name after its spaces are discounted.
    edit->setText(QStringLiteral("  Deep   work "));
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    press(QStringLiteral("todoIconTile:lang:fa"));
    EXPECT_EQ(editor->icon(), QStringLiteral("lang:fa"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return made.has_value(); }));
    // The wait above showed that the sheet has closed; this shows that it closed with a list, so
    // the double dereference below is valid.
    ASSERT_TRUE(made->has_value());
    const QList<TodoList> lists = synced.userLists();
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].listUgid, **made);
    EXPECT_EQ(lists[0].name, QStringLiteral("Deep work"));
    EXPECT_EQ(lists[0].icon, QStringLiteral("lang:fa"));
    // Ends the local provider's work before it leaves scope.
    synced.dispose();
}

// An icon id is a family and a name joined by a colon. An id without a known picture falls back to
// the tasks picture, so ids this build does not know still draw something.
TEST(TodoListIcons, PicturesAndLabelsOfKnownAndUnknownIds) {
    const auto en = TodoTexts::lookup(QStringLiteral("en"));
    struct Case {
        const char *id, *asset, *label;
    } cases[] = {
        {"general:tasks", "assets/icons/general/tasks.svg", "Tasks"},
        {"general:health", "assets/icons/general/health.svg", "Health"},
        {"lang:fa", "assets/icons/languages/fa.svg", "Persian"},
        {"lang:xx", "assets/icons/general/tasks.svg", "xx"},
        {"subject:math", "assets/icons/subjects/math.svg", nullptr},
        {"subject:knitting", "assets/icons/general/tasks.svg", "knitting"},
        {"plain", "assets/icons/general/tasks.svg", "plain"},
        {":lead", "assets/icons/general/tasks.svg", ":lead"},
        {"other:thing", "assets/icons/general/tasks.svg", "thing"},
    };
    // An unknown name is labelled by the part after the colon: "lang:xx" gives "xx". Without a
    // family before the colon the whole id is shown, so "plain" and ":lead" stay as they are. A
    // null label is not checked.
    for (const Case &c : cases) {
        const QString id = QString::fromLatin1(c.id);
        EXPECT_EQ(TodoListIcons::assetFor(id), QString::fromLatin1(c.asset)) << c.id;
        if (c.label) {
            EXPECT_EQ(todoListIconLabel(*en, id), QString::fromLatin1(c.label)) << c.id;
        }
    }
    // Every offered icon has its picture.
    int pictures = 0;
    for (const QString &family : TodoListIcons::families())
        for (const QString &name : TodoListIcons::namesOf(family)) {
            TodoListIcon icon(family + QLatin1Char(':') + name, 26);
            // For "tasks" the fallback picture is the right one; for any other name it would mean
            // that the picture is missing.
            if (name != QLatin1String("tasks")) {
                EXPECT_NE(icon.asset(), QStringLiteral("assets/icons/general/tasks.svg")) << name.toStdString();
            }
            // Turns the asset path into a Qt resource path: dropping the six letters of "assets"
            // leaves "/icons/general/tasks.svg", and the colon in front makes it
            // ":/icons/general/tasks.svg".
            EXPECT_TRUE(QFile::exists(QLatin1Char(':') + icon.asset().mid(6))) << name.toStdString();
            ++pictures;
        }
    // The loops would pass without checking anything if the families were empty, so the total of
    // 59 is pinned too.
    EXPECT_EQ(pictures, 27 + 16 + 16);
    TodoList home;
    // A list without an id is the built-in one and takes its name from the texts; a user's list
    // shows its name literally, markup characters included.
    EXPECT_EQ(todoListName(*en, home), QStringLiteral("Tasks"));
    home.listUgid = QStringLiteral("list-1");
    home.name = QStringLiteral("<b>Work</b>");
    EXPECT_EQ(todoListName(*en, home), QStringLiteral("<b>Work</b>"));
}

}  // namespace
}  // namespace quillory::test
