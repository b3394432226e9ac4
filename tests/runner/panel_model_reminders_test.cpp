// The panel's reminders: pushed rows, the editor's draft and save, toggles,
// delete and undo, the debounced study reminder and the texts.
#include "panel_test_support.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using runner::PanelModel;
using runner::PanelReminderDraft;
using runner::PanelTab;

// Adds a way to set the clock to a local day and time, and a builder for study settings. The clock
// is moved by a distance, so the target is turned into milliseconds and the present time
// subtracted. Days and hours are local, which keeps the expected drafts the same in every time
// zone.
class PanelRemindersTest : public PanelModelTest {
protected:
    // The wall clock moved to a local day and time.
    void at(QDate day, QTime time) { clock().jump(QDateTime(day, time).toMSecsSinceEpoch() - clock().nowMs()); }
    // The same map serves in both directions: it is pushed under "study", and it is what
    // "studyReminderSet" must carry.
    static QVariantMap study(bool enabled, int hour, int minute) {
        return {
            {QStringLiteral("enabled"), enabled}, {QStringLiteral("hour"), hour}, {QStringLiteral("minute"), minute}};
    }
};

// Of the two rows only the one with an id is kept. What it lacks is filled in: empty text, daily
// at 9:00, no weekday or day of month, and enabled.
TEST_F(PanelRemindersTest, PushedRemindersTakeTheirDefaults) {
    model->setReminders(
        {{QStringLiteral("items"), QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("r")}},
                                                QVariantMap{{QStringLiteral("text"), QStringLiteral("x")}}}}});
    ASSERT_EQ(model->reminderTab().reminders().size(), 1);
    EXPECT_EQ(model->reminderTab().reminders()[0],
              (MenuBarReminder{QStringLiteral("r"), QString(), QStringLiteral("daily"), 9, 0, std::nullopt,
                               std::nullopt, true}));
    EXPECT_EQ(model->reminderTab().maxReminders(), 20);
    EXPECT_EQ(model->reminderTab().permission(), QStringLiteral("notDetermined"));
    EXPECT_EQ(model->reminderTab().study(), (MenuBarStudyReminder{false, 10, 30}));
    // The limit is put into the text when it is asked for, so a pushed 5 shows there in place of
    // the default 20.
    model->setReminders({{QStringLiteral("max"), 5}, {QStringLiteral("permission"), QStringLiteral("denied")}});
    EXPECT_EQ(model->reminderTab().limitText(), QStringLiteral("You can have up to 5 reminders"));
    EXPECT_EQ(model->reminderTab().permission(), QStringLiteral("denied"));
}

TEST_F(PanelRemindersTest, ANewDraftStartsOnTheNextHourToday) {
    // 14:20 goes up to 15:00. Weekdays run from 1 for Monday to 7 for Sunday, and the 31st is cut
    // to 28, a day that every month has.
    at(QDate(2026, 5, 31), QTime(14, 20));  // a Sunday
    model->reminderTab().newReminder();
    EXPECT_EQ(model->reminderTab().reminderDraft(),
              (PanelReminderDraft{std::nullopt, QString(), QStringLiteral("daily"), 15, 0, 7, 28}));
    // There is no later full hour today, so the hour stays at 23 and does not wrap to 0. This day
    // is a Wednesday, hence weekday 3, and the 3rd needs no cut.
    at(QDate(2026, 6, 3), QTime(23, 40));
    model->reminderTab().newReminder();
    EXPECT_EQ(model->reminderTab().reminderDraft()->hour, 23);
    EXPECT_EQ(model->reminderTab().reminderDraft()->weekday, 3);
    EXPECT_EQ(model->reminderTab().reminderDraft()->day, 3);

    // A weekly reminder pushed without its day gets today's, and sends it.
    MenuBarReminder weekly{
        QStringLiteral("w"), QStringLiteral("Gym"), QStringLiteral("weekly"), 7, 15, std::nullopt, std::nullopt, true};
    // The missing weekday is filled in when the editor opens, not at the save, so the user sees
    // the value that will be sent.
    model->reminderTab().edit(weekly);
    EXPECT_EQ(model->reminderTab().reminderDraft()->weekday, 3);
    model->reminderTab().saveDraft();
    EXPECT_EQ(last(QStringLiteral("reminderSave"))->arguments.value(QStringLiteral("weekday")), 3);
}

TEST_F(PanelRemindersTest, TheTextMustBeOneToAHundredCharactersAfterTrimming) {
    model->reminderTab().newReminder();
    // This is a copy of the draft. Changing it has no effect on the model until it is set back,
    // which each case below does.
    auto draft = *model->reminderTab().reminderDraft();
    struct Case {
        QString text;
        bool valid;
    } cases[] = {{QString(100, u'a'), true},
                 {u' ' + QString(100, u'a') + u'\n', true},
                 {QString(101, u'a'), false},
                 {QStringLiteral("   "), false},
                 {QString(), false},
                 // Counted in characters, not in UTF-16 units.
                 {QString::fromUcs4(std::u32string(100, U'\U0001F600').data(), 100), true}};
    for (const Case &c : cases) {
        draft.text = c.text;
        model->reminderTab().setReminderDraft(draft);
        EXPECT_EQ(model->reminderTab().draftTextValid(), c.valid) << c.text.size();
    }
    draft.text = QStringLiteral("  ");
    model->reminderTab().setReminderDraft(draft);
    // saveDraft checks the text itself, so a blank draft sends nothing even if the caller did not
    // look at draftTextValid first.
    model->reminderTab().saveDraft();
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(PanelRemindersTest, ASaveSendsTheFieldsOfItsFrequency) {
    struct Case {
        std::optional<QString> id;
        const char *freq;
        // A QVariantMap gives its keys in sorted order, so these lists have to be sorted as well.
        QStringList keys;
    } cases[] = {{std::nullopt, "daily", {"freq", "hour", "minute", "text"}},
                 {QStringLiteral("r"), "weekly", {"freq", "hour", "id", "minute", "text", "weekday"}},
                 {std::nullopt, "monthly", {"day", "freq", "hour", "minute", "text"}}};
    for (const Case &c : cases) {
        // Emptied for each case, so that the first entry is the request of this case.
        sent.clear();
        // Every draft carries weekday 2 and day 15, whatever its frequency. The save must leave
        // out those that don't apply: weekday goes with weekly, day with monthly, neither with
        // daily. The id is sent only when there is one, as for an edited reminder.
        model->reminderTab().setReminderDraft(
            PanelReminderDraft{c.id, QStringLiteral(" Call mum "), QString::fromLatin1(c.freq), 8, 5, 2, 15});
        model->reminderTab().saveDraft();
        ASSERT_EQ(sent.size(), 1) << c.freq;
        EXPECT_EQ(sent[0].arguments.keys(), c.keys) << c.freq;
        EXPECT_EQ(sent[0].arguments.value(QStringLiteral("text")), QStringLiteral("Call mum"));
        // No reply counts as saved.
        EXPECT_FALSE(model->reminderTab().reminderDraft()) << c.freq;
    }
}

TEST_F(PanelRemindersTest, OneSaveAtATimeAndALaterEditorStaysOpen) {
    // With the reply kept back, the first save is still under way when the second is asked for,
    // and the second is dropped.
    held = {QStringLiteral("reminderSave")};
    model->reminderTab().newReminder();
    auto draft = *model->reminderTab().reminderDraft();
    draft.text = QStringLiteral("Water plants");
    model->reminderTab().setReminderDraft(draft);
    model->reminderTab().saveDraft();
    model->reminderTab().saveDraft();
    EXPECT_EQ(sent.size(), 1);
    // A refusal keeps the draft as typed, so the user can try again, and it ends the save under
    // way. Otherwise the next saveDraft would be dropped too.
    release(QStringLiteral("reminderSave"), refused(QStringLiteral("Too many")));
    EXPECT_EQ(model->reminderTab().reminderError(), QStringLiteral("Too many"));
    EXPECT_EQ(model->reminderTab().reminderDraft(), draft);

    model->reminderTab().saveDraft();
    // Another reminder is opened while the save is still waiting. The reply that follows belongs
    // to the earlier draft and must not close this one.
    model->reminderTab().edit(
        MenuBarReminder{QStringLiteral("other"), QStringLiteral("Other"), QStringLiteral("daily"), 9, 0, {}, {}, true});
    release(QStringLiteral("reminderSave"), ok());
    ASSERT_TRUE(model->reminderTab().reminderDraft());
    EXPECT_EQ(model->reminderTab().reminderDraft()->id, QStringLiteral("other"));
    // A refusal without a message shows no line.
    model->reminderTab().saveDraft();
    release(QStringLiteral("reminderSave"), refused());
    EXPECT_FALSE(model->reminderTab().reminderError());
}

TEST_F(PanelRemindersTest, TogglingDeletingAndUndoing) {
    const MenuBarReminder r{QStringLiteral("r"), QStringLiteral("Read"), QStringLiteral("daily"), 9, 0, {}, {}, true};
    // Unlike a save, a toggle refused without a message shows the default error text.
    answers[QStringLiteral("reminderToggle")] = refused();
    model->reminderTab().toggleReminder(r, false);
    EXPECT_EQ(last(QStringLiteral("reminderToggle"))->arguments,
              (QVariantMap{{QStringLiteral("id"), QStringLiteral("r")}, {QStringLiteral("enabled"), false}}));
    EXPECT_EQ(model->reminderTab().reminderError(), QStringLiteral("An error occurred"));

    // The undo record is read for the current tab, so Reminders has to be chosen before undo() can
    // show a deleted reminder.
    model->setTab(PanelTab::reminders);
    model->reminderTab().edit(r);
    answers[QStringLiteral("reminderDelete")] = refused(QStringLiteral("no"));
    // The editor of the reminder closes even though the delete is refused, but a refused delete
    // leaves no undo record, as there is nothing to bring back.
    model->reminderTab().deleteReminder(r);
    EXPECT_FALSE(model->reminderTab().reminderDraft());
    EXPECT_FALSE(model->undo());
    // With the prepared answer gone there is no refusal, which counts as success, so this time the
    // undo record appears.
    answers.remove(QStringLiteral("reminderDelete"));
    model->reminderTab().deleteReminder(r);
    ASSERT_TRUE(model->undo());
    EXPECT_EQ(model->undo()->text, QStringLiteral("Reminder deleted"));
    answers[QStringLiteral("reminderUndo")] = refused(QStringLiteral("Gone"));
    // Taking the undo uses up the record whatever the reply: the refusal shows its message, and no
    // second try is offered.
    model->takeUndo();
    EXPECT_EQ(last(QStringLiteral("reminderUndo"))->arguments,
              (QVariantMap{{QStringLiteral("id"), QStringLiteral("r")}}));
    EXPECT_EQ(model->reminderTab().reminderError(), QStringLiteral("Gone"));
    EXPECT_FALSE(model->undo());
}

TEST_F(PanelRemindersTest, TheStudyTimeIsSentOnceItRestsAndPushesWaitForIt) {
    model->setReminders({{QStringLiteral("study"), study(true, 10, 30)}});
    // The changes come at 0, 200 and 400 ms and each starts the wait anew. The loop ends at 600,
    // only 200 after the last change, so nothing has been sent yet.
    for (int minute : {31, 32, 33}) {
        model->reminderTab().setStudyTime(
            QDateTime(QDateTime::fromMSecsSinceEpoch(clock().nowMs()).date(), QTime(7, minute)));
        clock().advance(200);
    }
    // A push meanwhile does not undo the user's change.
    model->setReminders({{QStringLiteral("study"), study(true, 10, 30)}});
    EXPECT_EQ(model->reminderTab().study(), (MenuBarStudyReminder{true, 7, 33}));
    EXPECT_TRUE(sent.isEmpty());
    // Now 600 ms after the last change, the wait is over. One request goes out with 7:33, and the
    // times in between are never sent.
    clock().advance(400);
    ASSERT_EQ(actions(), QStringList{QStringLiteral("studyReminderSet")});
    EXPECT_EQ(sent[0].arguments, study(true, 7, 33));
    // Nothing is waiting any more, so a push counts again and 7:35 replaces the user's 7:33.
    model->setReminders({{QStringLiteral("study"), study(true, 7, 35)}});
    EXPECT_EQ(model->reminderTab().study(), (MenuBarStudyReminder{true, 7, 35}));

    // Refused: the switch goes off with the message.
    answers[QStringLiteral("studyReminderSet")] = refused(QStringLiteral("Notifications are off"));
    // The switch does not wait as the time does: a zero advance is enough to send it and bring
    // back the refusal.
    model->reminderTab().setStudyEnabled(true);
    clock().advance(0);
    EXPECT_FALSE(model->reminderTab().study().enabled);
    EXPECT_EQ(model->reminderTab().reminderError(), QStringLiteral("Notifications are off"));
    // A sign-out drops a waiting send.
    model->setSignedIn(true);
    model->reminderTab().setStudyEnabled(true);
    // The sign-out has to come before the clock moves, while the send is still pending.
    model->setSignedIn(false);
    clock().advance(1000);
    // The two requests are the time 7:33 and the refused switch. The dropped one would have made
    // it three.
    EXPECT_EQ(sent.size(), 2);
}

TEST_F(PanelRemindersTest, SummariesAndWeekdaysInThePanelLanguage) {
    const MenuBarReminder weekly{QStringLiteral("w"), QString(), QStringLiteral("weekly"), 9, 5, 1, {}, true};
    const MenuBarReminder monthly{QStringLiteral("m"), QString(), QStringLiteral("monthly"), 9, 5, {}, 15, true};
    const MenuBarReminder hourly{QStringLiteral("h"), QString(), QStringLiteral("hourly"), 9, 5, {}, {}, true};
    // The tail after "9:05" is left to the language's time format, so it is checked by its start
    // and then reused as the expected ending of the summaries.
    const QString time = model->reminderTab().timeText(9, 5);
    EXPECT_TRUE(time.startsWith(QStringLiteral("9:05"))) << time.toStdString();
    EXPECT_EQ(model->reminderTab().summary(weekly), QStringLiteral("Every Monday · ") + time);
    EXPECT_EQ(model->reminderTab().summary(monthly), QStringLiteral("Monthly, day 15 · ") + time);
    // A frequency the panel doesn't know, such as "hourly", reads as a daily one.
    EXPECT_EQ(model->reminderTab().summary(hourly), QStringLiteral("Every day · ") + time);
    EXPECT_EQ(model->reminderTab().weekdayName(7), QStringLiteral("Sunday"));
    // Both 0 and 7 give Sunday, so either way of numbering the week gets the right name.
    EXPECT_EQ(model->reminderTab().weekdayName(0), QStringLiteral("Sunday"));
    EXPECT_EQ(model->reminderTab().weekdayName(6), QStringLiteral("Saturday"));
    EXPECT_EQ(model->reminderTab().shortWeekday(1), QStringLiteral("Mon"));
    // The list begins with the given first day and wraps after 7, so a week starting on Saturday
    // runs 6, 7, 1 and on to 5. The numbers keep their meaning and only the order changes.
    EXPECT_EQ(runner::PanelReminders::weekdayOrder(Qt::Monday), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(runner::PanelReminders::weekdayOrder(Qt::Sunday), (QList<int>{7, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(runner::PanelReminders::weekdayOrder(Qt::Saturday), (QList<int>{6, 7, 1, 2, 3, 4, 5}));
    // Arabic names, Latin digits in the time.
    model->setLabels(model->labels(), true, QStringLiteral("ar"));
    EXPECT_EQ(model->reminderTab().weekdayName(1), QStringLiteral("الاثنين"));
    EXPECT_TRUE(model->reminderTab().timeText(9, 5).contains(QStringLiteral("9:05")))
        << model->reminderTab().timeText(9, 5).toStdString();
}

TEST_F(PanelRemindersTest, TheNoticeOpensTheSettingsThroughTheRunnersOpener) {
    int opened = 0;
    // The model calls this function in place of sending a request, which is why the list of sent
    // actions stays empty.
    model->onOpenNotificationSettings = [&] { ++opened; };
    model->reminderTab().openNotificationSettings();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(sent.isEmpty());
}

}  // namespace
}  // namespace quillory::test
