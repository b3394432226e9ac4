// The panel's tasks: pushed rows, the completion grace, adding, editing in
// place, due texts and the picker, focusing a timer, deleting and undo.
#include "panel_test_support.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using runner::PanelTab;
using runner::PanelUndo;

// Of the three pushed entries one survives. The map without an id and the plain string are
// dropped, while a map holding just an id becomes a row with an empty title and no due values.
TEST_F(PanelModelTest, PushedRowsAreReadLeniently) {
    pushTasks({QVariantMap{{QStringLiteral("title"), QStringLiteral("no id")}},
               QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}}, QStringLiteral("not a map")});
    ASSERT_EQ(model->taskTab().tasks().size(), 1);
    EXPECT_EQ(model->taskTab().tasks()[0],
              (MenuBarTask{QStringLiteral("a"), QString(), 0, std::nullopt, std::nullopt, false}));
    // Without a total in the push the count falls back to the rows that were kept, so the label
    // works out as 1 - 1 and reads "+0 more".
    EXPECT_EQ(model->taskTab().taskTotal(), 1);
    EXPECT_EQ(model->taskTab().moreTasksLabel(), QStringLiteral("+0 more"));
    // A total in the push counts beyond the rows sent with it: 9 in total less the 1 row here
    // gives "+8 more".
    pushTasks({task(QStringLiteral("a"))}, {{QStringLiteral("total"), 9}, {QStringLiteral("doneToday"), 2}});
    EXPECT_EQ(model->taskTab().moreTasksLabel(), QStringLiteral("+8 more"));
    EXPECT_EQ(model->taskTab().doneToday(), 2);
}

TEST_F(PanelModelTest, ATickWaitsNineTenthsOfASecondAndASecondTickTakesItBack) {
    signIn();
    pushTasks({task(QStringLiteral("a"))});
    model->taskTab().toggleTask(row(QStringLiteral("a")));
    EXPECT_TRUE(model->taskTab().completing().contains(QStringLiteral("a")));
    // 500 ms lies inside the 900 ms wait, so the second tick withdraws the first. The further 2000
    // ms then show that no waiting send was left behind.
    clock().advance(500);
    model->taskTab().toggleTask(row(QStringLiteral("a")));
    clock().advance(2000);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(model->taskTab().completing().contains(QStringLiteral("a")));

    // A new tick gets its own full wait; 1000 ms is enough to pass it.
    model->taskTab().toggleTask(row(QStringLiteral("a")));
    clock().advance(1000);
    EXPECT_EQ(actions(), QStringList{QStringLiteral("taskComplete")});
    EXPECT_EQ(sent[0].arguments, (QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}}));
    // The answer table has no entry for taskComplete, so the handler receives a default-made
    // Reply. The undo offer stands in that case; it takes an explicit refusal to withhold it.
    ASSERT_TRUE(model->undoOf(PanelTab::tasks));
    EXPECT_EQ(model->undoOf(PanelTab::tasks)->kind, PanelUndo::Kind::taskCompleted);
    EXPECT_EQ(model->undoOf(PanelTab::tasks)->text, QStringLiteral("Moved to archive"));
    // The row stays marked after the send, because the app has not yet pushed a list without it.
    EXPECT_TRUE(model->taskTab().completing().contains(QStringLiteral("a")));
    // Undo reopens the row and asks the app to restore it.
    model->taskTab().undoTask();
    EXPECT_EQ(last(QStringLiteral("taskUndo"))->arguments, (QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}}));
    EXPECT_FALSE(model->taskTab().completing().contains(QStringLiteral("a")));
    EXPECT_FALSE(model->undoOf(PanelTab::tasks));
}

TEST_F(PanelModelTest, ARefusedCompletionOnlyReopensTheRowAndASignOutCancelsAWaitingOne) {
    signIn();
    pushTasks({task(QStringLiteral("a")), task(QStringLiteral("b"))});
    // The table is read when the action goes out, at the end of the wait, so the refusal has to be
    // in place before the clock moves.
    answers[QStringLiteral("taskComplete")] = refused(QStringLiteral("no"));
    model->taskTab().toggleTask(row(QStringLiteral("a")));
    // Exactly 900 ms is enough: the send happens on the deadline, not after it.
    clock().advance(900);
    EXPECT_FALSE(model->taskTab().completing().contains(QStringLiteral("a")));
    // The refusal's "no" is dropped. Ticking a row that springs open again is the whole feedback,
    // with neither an error nor an undo offer.
    EXPECT_FALSE(model->taskTab().taskError());
    EXPECT_FALSE(model->undoOf(PanelTab::tasks));

    model->taskTab().toggleTask(row(QStringLiteral("b")));
    // Signing out while "b" is still waiting drops its send. The list of actions below still holds
    // the one for "a", since the fixture does not clear what it recorded.
    model->setSignedIn(false);
    clock().advance(2000);
    EXPECT_EQ(actions(), QStringList{QStringLiteral("taskComplete")});
    EXPECT_TRUE(model->taskTab().completing().isEmpty());
}

TEST_F(PanelModelTest, AddingTrimsTheTitleAndARefusalPutsItBack) {
    signIn();
    pushTasks({task(QStringLiteral("shown"))});
    // A title of nothing but spaces is not sent, and the field keeps what was typed.
    model->taskTab().setTaskDraft(QStringLiteral("   "));
    model->taskTab().addTask();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(model->taskTab().taskDraft(), QStringLiteral("   "));

    answers[QStringLiteral("taskAdd")] = refused();
    // Spaces and line breaks go from both ends, so " \n Milk \n" is sent as "Milk". The refusal
    // puts that trimmed title back, not the raw text, and having no message it shows no error.
    model->taskTab().setTaskDraft(QStringLiteral(" \n Milk \n"));
    model->taskTab().addTask();
    EXPECT_EQ(sent[0].arguments, (QVariantMap{{QStringLiteral("title"), QStringLiteral("Milk")}}));
    EXPECT_EQ(model->taskTab().taskDraft(), QStringLiteral("Milk"));
    EXPECT_FALSE(model->taskTab().taskError());

    // The notice shows only for a task the rows on show do not have, for 2 s.
    answers[QStringLiteral("taskAdd")] = ok({{QStringLiteral("id"), QStringLiteral("elsewhere")}});
    // The refused title is still in the draft, so this sends "Milk" again without setting it.
    model->taskTab().addTask();
    EXPECT_EQ(model->taskTab().lastAddedTaskId(), QStringLiteral("elsewhere"));
    EXPECT_EQ(model->taskTab().addedNotice(), QStringLiteral("Milk"));
    // The two sides of the limit: the notice is there at 1999 ms and gone at 2000 ms.
    clock().advance(1999);
    EXPECT_TRUE(model->taskTab().addedNotice());
    clock().advance(1);
    EXPECT_FALSE(model->taskTab().addedNotice());
    // The reply now names a row that was pushed at the start, so no notice is needed, and the
    // accepted title leaves the field empty.
    answers[QStringLiteral("taskAdd")] = ok({{QStringLiteral("id"), QStringLiteral("shown")}});
    model->taskTab().setTaskDraft(QStringLiteral("Eggs"));
    model->taskTab().addTask();
    EXPECT_FALSE(model->taskTab().addedNotice());
    EXPECT_EQ(model->taskTab().taskDraft(), QString());
}

TEST_F(PanelModelTest, AnInPlaceEditSavesOnlyAChangedNonBlankTitle) {
    signIn();
    pushTasks(
        {task(QStringLiteral("a"), {{QStringLiteral("title"), QStringLiteral("Read")}}), task(QStringLiteral("b"))});
    // Three texts that must close the editor without a send: a blank one, the title as it was, and
    // a title that equals the old one once trimmed.
    for (const char *text : {"   \n", "Read", " Read "}) {
        model->taskTab().beginTaskEdit(row(QStringLiteral("a")));
        model->taskTab().setEditingTaskText(QString::fromLatin1(text));
        model->taskTab().commitTaskEdit(QStringLiteral("a"));
        EXPECT_FALSE(model->taskTab().editingTaskId());
    }
    EXPECT_TRUE(sent.isEmpty());
    // Another row losing focus does not end this edit; a push without the row does.
    model->taskTab().beginTaskEdit(row(QStringLiteral("a")));
    model->taskTab().setEditingTaskText(QStringLiteral("Write"));
    // The commit carries the id of the row it comes from, and one that does not match the row
    // being edited is ignored.
    model->taskTab().commitTaskEdit(QStringLiteral("b"));
    EXPECT_EQ(model->taskTab().editingTaskId(), QStringLiteral("a"));
    // The row being edited is missing from this push, so the edit ends and its text "Write" is
    // discarded, not sent.
    pushTasks({task(QStringLiteral("b"))});
    EXPECT_FALSE(model->taskTab().editingTaskId());
    EXPECT_TRUE(sent.isEmpty());
    // Editing another row saves the first.
    pushTasks({task(QStringLiteral("a")), task(QStringLiteral("b"))});
    model->taskTab().beginTaskEdit(row(QStringLiteral("a")));
    model->taskTab().setEditingTaskText(QStringLiteral("Write"));
    // With the reply held back, the editor can move on to "b" before the answer for "a" arrives.
    held = {QStringLiteral("taskUpdate")};
    model->taskTab().beginTaskEdit(row(QStringLiteral("b")));
    EXPECT_EQ(
        last(QStringLiteral("taskUpdate"))->arguments,
        (QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("title"), QStringLiteral("Write")}}));
    // A refused title change without a message shows the general error text, unlike a refused add.
    // The late answer must not close the edit of "b" that began meanwhile.
    release(QStringLiteral("taskUpdate"), refused());
    EXPECT_EQ(model->taskTab().taskError(), QStringLiteral("An error occurred"));
    EXPECT_EQ(model->taskTab().editingTaskId(), QStringLiteral("b"));
}

TEST_F(PanelModelTest, DueTextsAndThePickersDay) {
    // Both the day and the year come from the manual clock, in local time, so the expected texts
    // do not depend on when the test runs.
    const QDate today = QDateTime::fromMSecsSinceEpoch(clock().nowMs()).date();
    const QString thisYear = QDate(today.year(), 3, 4).toString(QStringLiteral("yyyy-MM-dd"));
    // Day counts 0 and 1 decide the text alone, so even "whatever" reads "Today". Other counts
    // need a readable date as well: 4 March of the clock's year gives "Mar 4", and 2020-03-04 gets
    // its year added. If the count or the date is missing, or the date cannot be parsed, there is
    // no text.
    struct Case {
        std::optional<qint64> days;
        std::optional<QString> date;
        std::optional<QString> text;
    } cases[] = {{0, QStringLiteral("whatever"), QStringLiteral("Today")},
                 {1, QStringLiteral("2020-01-01"), QStringLiteral("Tomorrow")},
                 {5, thisYear, QStringLiteral("Mar 4")},
                 {-400, QStringLiteral("2020-03-04"), QStringLiteral("Mar 4, 2020")},
                 {5, std::nullopt, std::nullopt},
                 {std::nullopt, thisYear, std::nullopt},
                 {5, QStringLiteral("next week"), std::nullopt}};
    for (const Case &c : cases) {
        MenuBarTask t;
        t.dueDays = c.days;
        t.dueDate = c.date;
        EXPECT_EQ(model->taskTab().dueLabel(t), c.text) << c.date.value_or(QStringLiteral("-")).toStdString();
    }
    // The digits stay Latin in Arabic.
    model->setLabels(model->labels(), true, QStringLiteral("ar"));
    MenuBarTask arabic;
    arabic.dueDays = 5;
    arabic.dueDate = QStringLiteral("2020-03-04");
    // The check looks just for the year in Latin digits and leaves the wording of the month to the
    // locale.
    EXPECT_TRUE(model->taskTab().dueLabel(arabic)->contains(QStringLiteral("2020")));

    pushTasks({task(QStringLiteral("a"), {{QStringLiteral("dueDate"), QStringLiteral("next week")}}),
               task(QStringLiteral("b"), {{QStringLiteral("dueDate"), QStringLiteral("2031-07-09")}})});
    // "next week" is no date, so the picker starts at the clock's today.
    model->taskTab().openDatePicker(row(QStringLiteral("a")));
    EXPECT_EQ(model->taskTab().datePickValue(), today);
    model->taskTab().openDatePicker(row(QStringLiteral("b")));
    EXPECT_EQ(model->taskTab().datePickTaskId(), QStringLiteral("b"));
    // Saving an untouched picker still sends the day, written as year-month-day, and closes the
    // picker.
    model->taskTab().saveDatePick();
    EXPECT_EQ(last(QStringLiteral("taskUpdate"))->arguments,
              (QVariantMap{{QStringLiteral("id"), QStringLiteral("b")},
                           {QStringLiteral("dueDate"), QStringLiteral("2031-07-09")}}));
    EXPECT_FALSE(model->taskTab().datePickTaskId());
}

TEST_F(PanelModelTest, FocusingATaskAsksBeforeStartingABusyTimerOver) {
    signIn();
    model->setTab(PanelTab::tasks);
    pushTasks({task(QStringLiteral("a"))});
    MenuBarTimer onThis = timer(QStringLiteral("on"), QStringLiteral("running"));
    // This timer already runs on the task, which makes focusing the task on it a mere move to the
    // timers tab.
    onThis.taskId = QStringLiteral("a");
    MenuBarTimer paused = timer(QStringLiteral("p"), QStringLiteral("paused"));
    paused.name = QStringLiteral("Deep work");
    const MenuBarTimer idle = timer(QStringLiteral("i"));
    pushTimers({onThis, paused, idle});

    model->taskTab().focusTask(row(QStringLiteral("a")), onThis);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(model->tab(), PanelTab::timers);

    model->setTab(PanelTab::tasks);
    // A paused timer counts as busy too, because starting it over would end a session in progress.
    // The request is parked in focusConfirm until confirmed.
    model->taskTab().focusTask(row(QStringLiteral("a")), paused);
    EXPECT_TRUE(sent.isEmpty());
    ASSERT_TRUE(model->taskTab().focusConfirm());
    // The row's title is "A" because the fixture upper-cases the id when no title is given.
    EXPECT_EQ(model->taskTab().focusConfirmText(row(QStringLiteral("a"))),
              QStringLiteral("\"Deep work\" is running. Start it over for \"A\"? The time so far is kept."));
    model->taskTab().confirmFocusTask();
    EXPECT_EQ(
        last(QStringLiteral("taskFocus"))->arguments,
        (QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("timer_id"), QStringLiteral("p")}}));
    EXPECT_EQ(model->tab(), PanelTab::timers);

    // Confirmed after the timer went: nothing is sent.
    model->setTab(PanelTab::tasks);
    model->taskTab().focusTask(row(QStringLiteral("a")), paused);
    pushTimers({onThis, idle});
    // The push has just closed the confirmation, since its timer went. Setting it again by hand
    // makes confirmFocusTask look the timer up itself and find it missing, so the count stays at
    // the 1 send from before.
    model->taskTab().setFocusConfirm(runner::PanelFocusConfirm{QStringLiteral("a"), QStringLiteral("p")});
    model->taskTab().confirmFocusTask();
    EXPECT_EQ(sent.size(), 1);

    answers[QStringLiteral("taskFocus")] = refused(QStringLiteral("Busy"));
    // An idle timer has nothing to lose, so the request goes out without a question. The refusal
    // keeps the tasks tab in front, where its message is shown.
    model->taskTab().focusTask(row(QStringLiteral("a")), idle);
    EXPECT_EQ(
        last(QStringLiteral("taskFocus"))->arguments,
        (QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("timer_id"), QStringLiteral("i")}}));
    EXPECT_EQ(model->taskTab().taskError(), QStringLiteral("Busy"));
    EXPECT_EQ(model->tab(), PanelTab::tasks);
    // With no timer id and true as the last value, the arguments carry "new" in place of
    // "timer_id".
    model->taskTab().sendFocusTask({QStringLiteral("a"), std::nullopt, true});
    EXPECT_EQ(last(QStringLiteral("taskFocus"))->arguments,
              (QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("new"), true}}));
}

TEST_F(PanelModelTest, TheFocusMenuListsRunningThenPausedThenIdleMostRecentFirst) {
    MenuBarTimer r1 = timer(QStringLiteral("r1"), QStringLiteral("running"));
    // Both timers run, so the later use decides: 900 puts r2 ahead of r1 although it is pushed
    // last.
    r1.usedAtMs = 500;
    MenuBarTimer r2 = timer(QStringLiteral("r2"), QStringLiteral("running"), QStringLiteral("pomodoro"));
    r2.usedAtMs = 900;
    // Without a name the title is built from the emoji and the name of the kind.
    r2.name.clear();
    r2.emoji = QStringLiteral("🍅");
    r2.anchorEpochMs = clock().nowMs() + 90'000;
    const MenuBarTimer p = timer(QStringLiteral("p"), QStringLiteral("paused"));
    const MenuBarTimer i = timer(QStringLiteral("i"));
    pushTimers({i, r1, p, r2});
    model->setVisible(true);
    QStringList order;
    for (const MenuBarTimer &t : model->taskTab().focusPickTimers()) order << t.id;
    EXPECT_EQ(order, QStringList({"r2", "r1", "p", "i"}));
    // A running timer adds its time left, here 90,000 ms as "1:30", a paused one adds the word,
    // and an idle one shows its name alone.
    EXPECT_EQ(model->taskTab().focusPickTitle(r2), QStringLiteral("🍅 Pomodoro · 1:30"));
    EXPECT_EQ(model->taskTab().focusPickTitle(p), QStringLiteral("p · Paused"));
    EXPECT_EQ(model->taskTab().focusPickTitle(i), QStringLiteral("i"));
}

TEST_F(PanelModelTest, ADeleteDoneInTheAppShowsNoToastHere) {
    signIn();
    pushTasks({task(QStringLiteral("a")), task(QStringLiteral("b")), task(QStringLiteral("c"))});
    // The tick is still waiting when the row is deleted. The delete cancels it, so after 1000 ms
    // taskDelete is the single action sent.
    model->taskTab().toggleTask(row(QStringLiteral("a")));
    answers[QStringLiteral("taskDelete")] = ok({{QStringLiteral("inApp"), true}});
    model->taskTab().deleteTask(row(QStringLiteral("a")));
    clock().advance(1000);
    EXPECT_EQ(actions(), QStringList{QStringLiteral("taskDelete")});
    EXPECT_FALSE(model->undoOf(PanelTab::tasks));
    // Without the inApp answer the handler gets a default-made Reply, and the panel offers the
    // undo itself.
    answers.remove(QStringLiteral("taskDelete"));
    model->taskTab().deleteTask(row(QStringLiteral("b")));
    ASSERT_TRUE(model->undoOf(PanelTab::tasks));
    EXPECT_EQ(model->undoOf(PanelTab::tasks)->kind, PanelUndo::Kind::taskDeleted);
    answers[QStringLiteral("taskDelete")] = refused(QStringLiteral("Locked"));
    model->taskTab().deleteTask(row(QStringLiteral("c")));
    EXPECT_EQ(model->taskTab().taskError(), QStringLiteral("Locked"));
}

TEST_F(PanelModelTest, SwitchingTheListSendsItOnceAndFocusesTheField) {
    signIn();
    // The push sets the current list, so choosing "inbox" again changes nothing and sends nothing.
    pushTasks({}, {{QStringLiteral("listId"), QStringLiteral("inbox")}});
    model->taskTab().selectTaskList(QStringLiteral("inbox"));
    EXPECT_TRUE(sent.isEmpty());
    model->taskTab().selectTaskList(QStringLiteral("work"));
    EXPECT_EQ(last(QStringLiteral("taskList"))->arguments,
              (QVariantMap{{QStringLiteral("id"), QStringLiteral("work")}}));
    EXPECT_EQ(model->taskTab().taskListId(), QStringLiteral("work"));
    // The count is 1 after two selections, because the one that changed nothing did not ask for
    // the focus.
    EXPECT_EQ(model->focusRequest(), 1);
}

}  // namespace
}  // namespace quillory::test
