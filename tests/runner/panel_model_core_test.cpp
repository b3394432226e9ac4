// The panel model's core: tab and pin kept in the runner's settings, labels,
// refusals, late replies, undo slots, Escape, Ctrl-N, visibility and menus.
#include <QMenu>
#include <QSignalSpy>

#include "panel_test_support.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using runner::PanelModel;
using runner::PanelTab;
using runner::PanelUndo;

// The stored name must match exactly, case included: "Tasks" falls back to timers just as a
// missing key does, while "tasks" is taken.
TEST_F(PanelModelTest, TheTabAndThePinComeBackFromTheSettings) {
    struct Case {
        // No value means the key is removed before the model is built, which differs from storing
        // an unknown name.
        std::optional<QString> stored;
        PanelTab tab;
    } cases[] = {{std::nullopt, PanelTab::timers},
                 {QStringLiteral("Tasks"), PanelTab::timers},
                 {QStringLiteral("tasks"), PanelTab::tasks},
                 {QStringLiteral("reminders"), PanelTab::reminders},
                 {QStringLiteral("timers"), PanelTab::timers}};
    for (const Case &c : cases) {
        if (c.stored)
            settings->setValue(PanelModel::kTabKey, *c.stored);
        else
            settings->remove(PanelModel::kTabKey);
        // The stored tab is read when a model is built, so the setting has to be in place first. A
        // new model for each case also keeps the tab of the case before from leaking in.
        makeModel();
        EXPECT_EQ(model->tab(), c.tab) << c.stored.value_or(QStringLiteral("(none)")).toStdString();
    }
    EXPECT_FALSE(model->pinned());
    // Every assignment is written, and the window hears of the pin.
    QList<bool> told;
    // The callback belongs to the model built last in the loop. The values run true, false, true,
    // so they end on the opposite of the default, and the pin read back below can't be mistaken
    // for it.
    model->onPinnedChanged = [&](bool pinned) { told << pinned; };
    model->setPinned(true);
    model->setPinned(false);
    model->setPinned(true);
    EXPECT_EQ(told, (QList<bool>{true, false, true}));
    model->setTab(PanelTab::reminders);
    // Nothing is saved explicitly here. Only if the setters wrote to the settings themselves can a
    // second model over the same settings start pinned and on reminders.
    makeModel();
    EXPECT_TRUE(model->pinned());
    EXPECT_EQ(model->tab(), PanelTab::reminders);
}

TEST_F(PanelModelTest, LabelsFallBackToTheDefaultsThenTheKeyAndRepeatedPushesChangeNothing) {
    // One pushed key is enough for all three steps of the lookup: "undo" comes from the push,
    // "quit" from the built-in text, and "noSuchKey" is in neither and comes back as itself.
    QHash<QString, QString> pushed{{QStringLiteral("undo"), QStringLiteral("Rückgängig")}};
    model->setLabels(pushed, false, QStringLiteral("de"));
    EXPECT_EQ(model->label(QStringLiteral("undo")), QStringLiteral("Rückgängig"));
    EXPECT_EQ(model->label(QStringLiteral("quit")), QStringLiteral("Quit Quillory"));
    EXPECT_EQ(model->label(QStringLiteral("noSuchKey")), QStringLiteral("noSuchKey"));

    // Asking for the label of a dated task makes the model build a date formatter and keep it.
    // Without this call the cache would be empty from the start, and the later count of 0 would
    // prove nothing.
    MenuBarTask dated;
    dated.dueDays = 5;
    dated.dueDate = QStringLiteral("2020-03-04");
    ASSERT_TRUE(model->taskTab().dueLabel(dated));
    EXPECT_EQ(runner::PanelModelTestAccess::cachedFormatters(*model), 1);
    QSignalSpy changes(model.get(), &PanelModel::labelsChanged);
    // Labels, direction and language all equal the push before, so no signal may go out.
    model->setLabels(pushed, false, QStringLiteral("de"));
    EXPECT_EQ(changes.count(), 0);
    // An empty language leaves the language and its formatters.
    model->setLabels(pushed, true, QString());
    EXPECT_TRUE(model->rtl());
    EXPECT_EQ(model->lang(), QStringLiteral("de"));
    EXPECT_EQ(runner::PanelModelTestAccess::cachedFormatters(*model), 1);
    // Formatters are bound to the language they were built for. Going from "de" to "fr" has to
    // empty the cache, or dates would go on being written in German.
    model->setLabels(pushed, true, QStringLiteral("fr"));
    EXPECT_EQ(runner::PanelModelTestAccess::cachedFormatters(*model), 0);
}

TEST_F(PanelModelTest, OnlyABooleanFalseOkIsARefusal) {
    struct Case {
        PanelModel::Reply reply;
        // No value means the reply is not a refusal. An empty string is a refusal whose message is
        // empty, so the two must not be merged: the default text replaces an absent message, not
        // an empty one.
        std::optional<QString> text;
    } cases[] = {{std::nullopt, std::nullopt},
                 {QVariantMap{}, std::nullopt},
                 {ok(), std::nullopt},
                 {QVariantMap{{QStringLiteral("ok"), QStringLiteral("false")}}, std::nullopt},
                 {QVariantMap{{QStringLiteral("message"), QStringLiteral("M")}}, std::nullopt},
                 {refused(), QStringLiteral("An error occurred")},
                 {refused(QStringLiteral("M")), QStringLiteral("M")},
                 {refused(QString()), QString()}};
    // A missing reply and a map without "ok" both pass as no refusal, so a caller goes on as if
    // the request had worked. The string "false" passes too, because the type is checked and not
    // just the value.
    for (const Case &c : cases) EXPECT_EQ(model->refusal(c.reply), c.text);
    // The default refusal text is itself a label, looked up under "taError", so a pushed
    // translation replaces it.
    model->setLabels({{QStringLiteral("taError"), QStringLiteral("Fehler")}}, false, std::nullopt);
    EXPECT_EQ(model->refusal(refused()), QStringLiteral("Fehler"));
}

TEST_F(PanelModelTest, RepliesAfterASignOutOrAClearChangeNothing) {
    signIn();
    pushTasks({task(QStringLiteral("a")), task(QStringLiteral("b"))});
    pushTimers({timer(QStringLiteral("t"))});
    // The replies to these actions are kept back until released, which leaves three requests in
    // flight when the user signs out.
    held = {QStringLiteral("taskDelete"), QStringLiteral("taskUpdate"), QStringLiteral("timerDelete")};
    model->taskTab().deleteTask(row(QStringLiteral("a")));
    MenuBarTaskUpdate priority;
    priority.priority = 2;
    model->taskTab().updateTask(row(QStringLiteral("b")), priority);
    model->timerTab().deleteTimer(timer(QStringLiteral("t")));
    EXPECT_TRUE(model->timerTab().busy().contains(QStringLiteral("t")));
    // The sign-out must come before the releases. In the other order the accepted deletes would
    // leave undo records and the refused update would set the task error.
    model->setSignedIn(false);
    release(QStringLiteral("taskDelete"), ok());
    release(QStringLiteral("taskUpdate"), refused(QStringLiteral("no")));
    release(QStringLiteral("timerDelete"), ok());
    EXPECT_FALSE(model->taskTab().taskError());
    EXPECT_FALSE(model->undoOf(PanelTab::tasks));
    EXPECT_FALSE(model->undoOf(PanelTab::timers));
    // The busy mark goes whatever happened.
    EXPECT_FALSE(model->timerTab().busy().contains(QStringLiteral("t")));

    signIn();
    held = {QStringLiteral("taskDelete")};
    model->taskTab().deleteTask(row(QStringLiteral("b")));
    // A reset also signs the user out and empties the rows, so the refusal that follows belongs to
    // a state that is gone and must not put an error on the cleared tab.
    model->reset();
    release(QStringLiteral("taskDelete"), refused(QStringLiteral("no")));
    EXPECT_FALSE(model->taskTab().taskError());
    EXPECT_FALSE(model->signedIn());
    EXPECT_TRUE(model->taskTab().tasks().isEmpty());
}

// On the clock, counted from the first delete, "a" goes at 0, the timer at 2000 and "b" at 3000
// ms. The record of "b" replaces that of "a" and runs to 8000, while the timer's runs to 7000.
TEST_F(PanelModelTest, EachTabKeepsOneUndoRecordForFiveSecondsFromItsLatest) {
    signIn();
    model->setTab(PanelTab::tasks);
    pushTasks({task(QStringLiteral("a")), task(QStringLiteral("b"))});
    pushTimers({timer(QStringLiteral("t"))});
    answers[QStringLiteral("taskDelete")] = ok();
    answers[QStringLiteral("timerDelete")] = ok();
    model->taskTab().deleteTask(row(QStringLiteral("a")));
    clock().advance(2000);
    model->timerTab().deleteTimer(timer(QStringLiteral("t")));
    clock().advance(1000);
    model->taskTab().deleteTask(row(QStringLiteral("b")));
    // undo() gives the record of the current tab, so the tab has to be switched before each look
    // at the other record.
    ASSERT_TRUE(model->undo());
    EXPECT_EQ(model->undo()->id, QStringLiteral("b"));
    EXPECT_EQ(model->undo()->text, QStringLiteral("Task deleted"));
    // The timer's toast is on its own tab, with its own time.
    model->setTab(PanelTab::timers);
    ASSERT_TRUE(model->undo());
    EXPECT_EQ(model->undo()->kind, PanelUndo::Kind::timerDeleted);
    // This reaches 7100 ms, just past the timer's end. The task record is still there, which it
    // would not be if it had kept the time of "a" and ended at 5000.
    clock().advance(4100);
    EXPECT_FALSE(model->undo());
    model->setTab(PanelTab::tasks);
    ASSERT_TRUE(model->undo());
    // Now 8100 ms, past the five seconds of "b".
    clock().advance(1000);
    EXPECT_FALSE(model->undo());
}

TEST_F(PanelModelTest, EscapeClosesTheInnermostThingOfTheCurrentTabOnly) {
    signIn();
    pushTimers({timer(QStringLiteral("t"), QStringLiteral("running"))},
               {{QStringLiteral("l"), QStringLiteral("L"), std::nullopt}});
    // Three things are opened on one tab, and the question about the label is the innermost. Each
    // Escape may close just one of them, and handleEscape returns false once nothing is left to
    // close.
    model->timerTab().newTimer();
    model->timerTab().openLabelPicker(timer(QStringLiteral("t")));
    model->timerTab().setConfirmDeleteLabelId(QStringLiteral("l"));
    EXPECT_TRUE(model->handleEscape());
    EXPECT_FALSE(model->timerTab().confirmDeleteLabelId());
    EXPECT_TRUE(model->timerTab().labelPickTimerId());
    EXPECT_TRUE(model->handleEscape());
    EXPECT_FALSE(model->timerTab().labelPickTimerId());
    model->timerTab().requestDeleteTimer(model->timerTab().timers().constFirst());
    EXPECT_TRUE(model->handleEscape());
    EXPECT_FALSE(model->timerTab().confirmDeleteTimerId());
    model->timerTab().newTimer();
    EXPECT_TRUE(model->handleEscape());
    EXPECT_FALSE(model->timerTab().timerDraft());
    EXPECT_FALSE(model->handleEscape());

    model->selectTab(PanelTab::tasks);
    pushTasks({task(QStringLiteral("a"))});
    // The tab has a row but nothing open, so Escape is not used up here.
    EXPECT_FALSE(model->handleEscape());
    // The typed draft is set before the edit begins, so both are present at once. The first Escape
    // drops the edit and leaves "milk", the second empties the draft.
    model->taskTab().setTaskDraft(QStringLiteral("milk"));
    model->taskTab().beginTaskEdit(row(QStringLiteral("a")));
    model->taskTab().setEditingTaskText(QStringLiteral("changed"));
    EXPECT_TRUE(model->handleEscape());
    EXPECT_FALSE(model->taskTab().editingTaskId());
    EXPECT_EQ(model->taskTab().taskDraft(), QStringLiteral("milk"));
    EXPECT_TRUE(model->handleEscape());
    EXPECT_EQ(model->taskTab().taskDraft(), QString());
    EXPECT_FALSE(model->handleEscape());
    // Discarded: nothing was sent for the edit.
    EXPECT_FALSE(last(QStringLiteral("taskUpdate")));

    model->selectTab(PanelTab::reminders);
    model->reminderTab().newReminder();
    EXPECT_TRUE(model->handleEscape());
    EXPECT_FALSE(model->reminderTab().reminderDraft());
    EXPECT_FALSE(model->handleEscape());
}

TEST_F(PanelModelTest, TabAndNewItemCommandsNeedASignedInUser) {
    // Signed out, the selection is ignored: the tab stays on timers and the focus count does not
    // move.
    model->selectTab(PanelTab::tasks);
    EXPECT_EQ(model->tab(), PanelTab::timers);
    model->newItemForTab();
    EXPECT_FALSE(model->timerTab().timerDraft());
    signIn();
    model->selectTab(PanelTab::tasks);
    // Selecting the tab that is already current still asks for focus. The two selections since the
    // sign-in give 2, and the ignored one from before it is not counted.
    model->selectTab(PanelTab::tasks);
    EXPECT_EQ(model->focusRequest(), 2);
    model->setTab(PanelTab::timers);
    model->newItemForTab();
    EXPECT_TRUE(model->timerTab().timerDraft());

    // At the limit, Ctrl-N on Reminders opens nothing.
    model->selectTab(PanelTab::reminders);
    QVariantList items;
    // Three rows against a maximum of 3 is full, so no draft opens. The same rows with a maximum
    // of 4 leave one place, and the draft opens.
    for (int i = 0; i < 3; ++i) items << QVariantMap{{QStringLiteral("id"), QString::number(i)}};
    model->setReminders({{QStringLiteral("items"), items}, {QStringLiteral("max"), 3}});
    model->newItemForTab();
    EXPECT_FALSE(model->reminderTab().reminderDraft());
    model->setReminders({{QStringLiteral("items"), items}, {QStringLiteral("max"), 4}});
    model->newItemForTab();
    EXPECT_TRUE(model->reminderTab().reminderDraft());
}

TEST_F(PanelModelTest, HidingSendsAWaitingCompletionAtOnceAndClosesTheQuestions) {
    signIn();
    model->setTab(PanelTab::tasks);
    pushTasks({task(QStringLiteral("a")), task(QStringLiteral("b"))});
    pushTimers({timer(QStringLiteral("t"), QStringLiteral("running"))});
    model->setVisible(true);
    // Ticking a task does not send the completion yet: it waits for a while, and hiding the panel
    // is what sends it here.
    model->taskTab().toggleTask(row(QStringLiteral("a")));
    model->taskTab().openDatePicker(row(QStringLiteral("b")));
    model->taskTab().setTaskDraft(QStringLiteral("kept"));
    model->reminderTab().newReminder();
    // Hiding closes the date picker, which is a passing question, but keeps what the user has
    // typed or begun: the task draft and the reminder draft, even though the latter is on another
    // tab.
    model->setVisible(false);
    EXPECT_EQ(actions(), QStringList{QStringLiteral("taskComplete")});
    EXPECT_FALSE(model->taskTab().datePickTaskId());
    EXPECT_EQ(model->taskTab().taskDraft(), QStringLiteral("kept"));
    EXPECT_TRUE(model->reminderTab().reminderDraft());
    // A second hide and two more seconds must add nothing. If sending at once left the delayed
    // send armed, "taskComplete" would be listed twice.
    model->setVisible(false);
    clock().advance(2000);
    EXPECT_EQ(actions(), QStringList{QStringLiteral("taskComplete")});
}

TEST_F(PanelModelTest, LeavingTasksSavesAnOpenTitleEdit) {
    signIn();
    model->selectTab(PanelTab::tasks);
    pushTasks({task(QStringLiteral("a"))});
    model->taskTab().beginTaskEdit(row(QStringLiteral("a")));
    // The outer spaces and the line break are trimmed before sending, so "  New title \\n" goes
    // out as "New title". Unlike Escape, which throws the edit away, changing tabs keeps the
    // user's text.
    model->taskTab().setEditingTaskText(QStringLiteral("  New title \n"));
    model->selectTab(PanelTab::timers);
    ASSERT_TRUE(last(QStringLiteral("taskUpdate")));
    EXPECT_EQ(last(QStringLiteral("taskUpdate"))->arguments,
              (QVariantMap{{QStringLiteral("id"), QStringLiteral("a")},
                           {QStringLiteral("title"), QStringLiteral("New title")}}));
    EXPECT_FALSE(model->taskTab().editingTaskId());
}

TEST_F(PanelModelTest, AnOpenMenuStopsTheTickerAndClosingItRefreshesTheTime) {
    signIn();
    MenuBarTimer running = timer(QStringLiteral("t"), QStringLiteral("running"));
    // The anchor lies 60.5 seconds ahead, so the timer is still running after the three seconds
    // that pass below.
    running.anchorEpochMs = clock().nowMs() + 60'500;
    pushTimers({running});
    model->setVisible(true);
    EXPECT_TRUE(runner::PanelModelTestAccess::tickerArmed(*model));
    // The menu is never handed to the model, which has to notice by itself that one is shown or
    // hidden.
    QMenu menu;
    menu.show();
    EXPECT_TRUE(model->menuTracking());
    EXPECT_FALSE(runner::PanelModelTestAccess::tickerArmed(*model));
    clock().advance(3000);
    // now() is a stored time and not a reading of the clock. With the ticker stopped it stays
    // behind during the three seconds, so closing the menu has to bring it up to date at once.
    const qint64 before = model->now();
    menu.hide();
    EXPECT_FALSE(model->menuTracking());
    EXPECT_GT(model->now(), before);
    EXPECT_TRUE(runner::PanelModelTestAccess::tickerArmed(*model));
    model->setVisible(false);
    EXPECT_FALSE(runner::PanelModelTestAccess::tickerArmed(*model));
}

TEST_F(PanelModelTest, HeightsChangeOnlyByMoreThanHalfAPoint) {
    QSignalSpy changes(model.get(), &PanelModel::heightsChanged);
    model->reportHeights(300, 120, 136);
    // The differences are 0.4, exactly 0.5 and 0.4. None is more than half, so the old values stay
    // and no signal goes out. Without this margin, rounding in the layout could keep the heights
    // changing.
    model->reportHeights(300.4, 120.5, 135.6);
    EXPECT_EQ(model->panelHeight(), 300);
    EXPECT_EQ(model->bodyHeight(), 120);
    EXPECT_EQ(model->chromeHeight(), 136);
    EXPECT_EQ(changes.count(), 1);
    // A change of 1 in the panel height alone is enough to take the new values and signal once
    // more.
    model->reportHeights(301, 120, 136);
    EXPECT_EQ(model->panelHeight(), 301);
    EXPECT_EQ(changes.count(), 2);
}

}  // namespace
}  // namespace quillory::test
