// The Reminders tab as the user drives it, with the model's requests
// recorded: the editor's frequencies and counter, the limit, the study
// card's debounced time, the weekday chips' order and Latin digits.
#include "panel/reminders/reminders_tab_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTest>

#include "panel/kit/brand_controls.h"
#include "panel/kit/brand_surfaces.h"
#include "panel/kit/brand_time_field.h"
#include "panel/kit/keyed_column.h"
#include "panel/reminders/reminder_row.h"
#include "panel_test_support.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using namespace runner;

// Builds a pushed reminder. The id wins over one in extra, and the text defaults to the id in
// capitals, so "a" reads "A". The map is taken by value, so the caller's copy is not changed.
QVariantMap reminder(const QString &id, QVariantMap extra = {}) {
    extra.insert(QStringLiteral("id"), id);
    if (!extra.contains(QStringLiteral("text"))) extra.insert(QStringLiteral("text"), id.toUpper());
    return extra;
}

// Drives a real view over the model, with no window of the panel around it. Requests land in sent
// and get the reply stored in answers under their action.
class RemindersTabViewTest : public PanelModelTest {
protected:
    void SetUp() override {
        PanelModelTest::SetUp();
        BrandFont::registerFonts();
        signIn();
        model->setTab(PanelTab::reminders);
        // Saves and study changes are answered with ok by default. A test that needs a refusal
        // replaces the answer for its action.
        answers.insert(QStringLiteral("reminderSave"), ok({{QStringLiteral("id"), QStringLiteral("new")}}));
        answers.insert(QStringLiteral("studyReminderSet"), ok());
        scroll = std::make_unique<QScrollArea>();
        scroll->setWidgetResizable(true);
        scroll->resize(360, 480);
        view = new RemindersTabView(*model);
        // The scroll area takes ownership of the view here, so view is a plain pointer that is
        // valid as long as scroll is.
        scroll->setWidget(view);
        scroll->show();
    }
    void TearDown() override {
        // The view was built on a reference to the model, so it must be gone before the base class
        // takes the model down.
        scroll.reset();
        PanelModelTest::TearDown();
    }
    // Items are part of the push even when the list is empty, so a test of the study card or the
    // permission also pushes an empty list.
    void pushReminders(const QVariantList &items, QVariantMap extra = {}) {
        extra.insert(QStringLiteral("items"), items);
        model->setReminders(extra);
    }
    // Key by key, one letter at a time, letters outside the basic plane too.
    static void type(QWidget *to, const QString &text) {
        // Going by code point keeps a surrogate pair together in one event; going by QChar would
        // send two halves. The key value is 0, so the text alone decides what is typed.
        for (const char32_t c : text.toUcs4()) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&c, 1));
            QApplication::sendEvent(to, &press);
        }
    }

    std::unique_ptr<QScrollArea> scroll;
    RemindersTabView *view = nullptr;
};

TEST_F(RemindersTabViewTest, ASaveCarriesOnlyWhatItsFrequencyNeeds) {
    struct Case {
        int segment;  // 0 daily, 1 weekly, 2 monthly
        const char *freq;
        bool weekday, day;
    } cases[] = {{1, "weekly", true, false}, {2, "monthly", false, true}, {0, "daily", false, false}};
    for (const Case &c : cases) {
        // Empties the record so that last() finds this round's save and not the one of the round
        // before.
        sent.clear();
        view->addRow()->click();
        ReminderEditor *editor = view->editor();
        ASSERT_TRUE(editor);
        // The spaces around the words are there to be trimmed: the save carries the text without
        // them.
        QTest::keyClicks(editor->textField(), QStringLiteral("  Water the plants "));
        QTest::mouseClick(editor->frequency()->segment(c.segment), Qt::LeftButton);
        // The third chip stands for a day that depends on the week's first one: 3 when the week
        // starts on Monday, 2 when it starts on Sunday. The request must carry that day and not
        // the chip's position.
        if (c.weekday) editor->weekdays()->chips()[2]->click();
        if (c.day) editor->dayUp()->click();
        // isHidden() looks at the widget's own state, so the result does not depend on what is
        // scrolled into view.
        EXPECT_EQ(editor->weekdays()->isHidden(), !c.weekday) << c.freq;
        EXPECT_EQ(editor->dayStepper()->isHidden(), !c.day) << c.freq;
        QTest::keyClick(editor->textField(), Qt::Key_Return);
        const Sent *save = last(QStringLiteral("reminderSave"));
        ASSERT_TRUE(save) << c.freq;
        EXPECT_EQ(save->arguments.value(QStringLiteral("text")), QStringLiteral("Water the plants"));
        EXPECT_EQ(save->arguments.value(QStringLiteral("freq")), QString::fromLatin1(c.freq));
        EXPECT_EQ(save->arguments.contains(QStringLiteral("weekday")), c.weekday) << c.freq;
        EXPECT_EQ(save->arguments.contains(QStringLiteral("day")), c.day) << c.freq;
        if (c.weekday)
            EXPECT_EQ(save->arguments.value(QStringLiteral("weekday")).toInt(), editor->weekdays()->days()[2]);
        // Saved: the editor is gone and the add row is back.
        EXPECT_FALSE(view->editor());
        EXPECT_FALSE(view->addRow()->isHidden());
    }
}

TEST_F(RemindersTabViewTest, TheCounterCountsLettersAndStopsSaveAtTheLimit) {
    model->reminderTab().newReminder();
    ReminderEditor *editor = view->editor();
    ASSERT_TRUE(editor);
    // The count is of the trimmed text, so "  a  " is 1 and three spaces are 0. Save needs a count
    // from 1 to 100. The case outside the basic plane takes up 200 QChars and still counts as 100.
    struct Case {
        QString text;
        const char *shown;
        bool saves;
    } cases[] = {{QString(100, u'a'), "100/100", true},
                 {QString(101, u'a'), "101/100", false},
                 // Outside the basic plane a letter is one, not two.
                 {QString::fromUcs4(std::u32string(100, U'\U0001D400').data(), 100), "100/100", true},
                 {QStringLiteral("   "), "0/100", false},
                 {QStringLiteral("  a  "), "1/100", true}};
    for (const Case &c : cases) {
        // Clears the field through the keyboard between the cases, so that the counter follows the
        // same signals as for a user.
        editor->textField()->selectAll();
        QTest::keyClick(editor->textField(), Qt::Key_Backspace);
        type(editor->textField(), c.text);
        EXPECT_EQ(editor->counter()->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(editor->saveButton()->isEnabled(), c.saves) << c.shown;
        const bool over = QString::fromLatin1(c.shown).startsWith(QStringLiteral("101"));
        // Only going over the limit changes the colour. An empty text also stops Save, but its
        // counter stays faint.
        EXPECT_EQ(editor->counter()->palette().color(QPalette::WindowText), over ? Brand::overdue() : Brand::faint());
    }
    // Left to right in every language.
    EXPECT_EQ(editor->counter()->layoutDirection(), Qt::LeftToRight);
}

TEST_F(RemindersTabViewTest, TwentyRemindersShowTheLimitInsteadOfTheAddRow) {
    // No limit is pushed, so the model's own value of 20 applies. One below it the add row is
    // still there, and at 20 the notice takes its place.
    for (int n : {19, 20}) {
        QVariantList items;
        for (int i = 0; i < n; ++i) items << reminder(QStringLiteral("r%1").arg(i));
        pushReminders(items);
        EXPECT_EQ(view->addRow()->isHidden(), n == 20) << n;
        EXPECT_EQ(view->limitText()->isHidden(), n != 20) << n;
    }
    EXPECT_EQ(view->limitText()->text(), QStringLiteral("You can have up to 20 reminders"));
    // Ctrl+N at the limit starts nothing.
    model->newItemForTab();
    EXPECT_FALSE(model->reminderTab().reminderDraft());
}

TEST_F(RemindersTabViewTest, EditingPutsTheEditorInTheRowsPlace) {
    pushReminders({reminder(QStringLiteral("a")),
                   reminder(QStringLiteral("b"), {{QStringLiteral("freq"), QStringLiteral("monthly")},
                                                  {QStringLiteral("day"), 30},
                                                  {QStringLiteral("enabled"), false}}),
                   reminder(QStringLiteral("c"))});
    auto *b = qobject_cast<ReminderRow *>(view->column()->entry(QStringLiteral("b")));
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->toggle()->isChecked());
    // A reminder that is switched off is still listed, with its text dimmed.
    EXPECT_EQ(b->textLabel()->palette().color(QPalette::WindowText), Brand::dim());
    // The switch asks; it moves when the push says so.
    b->toggle()->click();
    ASSERT_TRUE(last(QStringLiteral("reminderToggle")));
    EXPECT_EQ(last(QStringLiteral("reminderToggle"))->arguments.value(QStringLiteral("enabled")), true);
    // The request was sent, but no push has followed, so the switch still shows what the app last
    // said.
    EXPECT_FALSE(b->toggle()->isChecked());

    // The column keeps the key "b" and changes the widget behind it from a row to an editor, so
    // the row pointer is not used after this click.
    QTest::mouseClick(b->textLabel(), Qt::LeftButton);
    EXPECT_EQ(view->column()->kindOf(QStringLiteral("b")), QStringLiteral("editor"));
    ReminderEditor *editor = view->editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->objectName(), ReminderEditor::kId);
    EXPECT_TRUE(view->addRow()->isHidden());
    // A pushed day above 28 stays until the stepper is used.
    EXPECT_EQ(editor->dayLabel()->text(), QStringLiteral("Day 30"));
    // The stepper goes no higher than 28, so from 30 there is no way up.
    EXPECT_FALSE(editor->dayUp()->isEnabled());
    editor->saveButton()->click();
    ASSERT_TRUE(last(QStringLiteral("reminderSave")));
    // Saving without touching the stepper sends 30 back unchanged, so that editing the text alone
    // does not move the reminder to another day.
    EXPECT_EQ(last(QStringLiteral("reminderSave"))->arguments.value(QStringLiteral("day")).toInt(), 30);
    EXPECT_EQ(last(QStringLiteral("reminderSave"))->arguments.value(QStringLiteral("id")), QStringLiteral("b"));

    // Delete from the row's menu: the row's work runs once the menu has closed.
    auto *c = qobject_cast<ReminderRow *>(view->column()->entry(QStringLiteral("c")));
    ASSERT_TRUE(c);
    // The caller owns the menu it gets, hence the unique_ptr. It is never opened here; its actions
    // are triggered directly.
    std::unique_ptr<QMenu> menu(c->makeContextMenu());
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_TRUE(isDestructive(menu->actions()[2]));
    menu->actions()[2]->trigger();
    // The action only posts its work, so the posted events have to be delivered before the request
    // can be seen.
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(last(QStringLiteral("reminderDelete")));
    EXPECT_EQ(last(QStringLiteral("reminderDelete"))->arguments.value(QStringLiteral("id")), QStringLiteral("c"));
}

TEST_F(RemindersTabViewTest, ThreeQuickStudyTimePicksSendOnce) {
    BrandTimeField *time = view->study()->timeField();
    time->setFocus();
    QTest::keyClick(time, Qt::Key_Right);  // the minutes
    // The picks fall at 0, 250 and 500 ms, and the loop leaves the clock at 750.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(time, Qt::Key_Up);
        clock().advance(250);
    }
    // 0.5 s of picks, then 0.6 s of quiet after the last.
    EXPECT_FALSE(last(QStringLiteral("studyReminderSet")));
    // Each pick restarts the wait of 600 ms, so the send is due at 500 + 600 = 1100. This step
    // reaches 1099, where nothing may have been sent, and the next one reaches 1100.
    clock().advance(349);
    EXPECT_FALSE(last(QStringLiteral("studyReminderSet")));
    clock().advance(1);
    ASSERT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const Sent &s) { return s.action == QLatin1String("studyReminderSet"); }),
              1);
    const QVariantMap args = last(QStringLiteral("studyReminderSet"))->arguments;
    EXPECT_EQ(args.value(QStringLiteral("hour")).toInt(), 10);
    // The field started at 30 minutes, and three steps up make 33. The one request carries the
    // final value, together with the switch's current state.
    EXPECT_EQ(args.value(QStringLiteral("minute")).toInt(), 33);
    EXPECT_EQ(args.value(QStringLiteral("enabled")), false);
    // The switch sends on the next turn.
    sent.clear();
    view->study()->toggle()->click();
    EXPECT_FALSE(last(QStringLiteral("studyReminderSet")));
    clock().advance(0);
    ASSERT_TRUE(last(QStringLiteral("studyReminderSet")));
    EXPECT_EQ(last(QStringLiteral("studyReminderSet"))->arguments.value(QStringLiteral("enabled")), true);
}

TEST_F(RemindersTabViewTest, TheChipsFollowTheWeeksFirstDay) {
    struct Case {
        Qt::DayOfWeek first;
        // Days are numbered as in Qt, Monday 1 to Sunday 7, so a week that starts on Sunday begins
        // with 7.
        QList<int> days;
    } cases[] = {{Qt::Sunday, {7, 1, 2, 3, 4, 5, 6}}, {Qt::Monday, {1, 2, 3, 4, 5, 6, 7}}};
    for (const Case &c : cases) {
        // Set before the editor is opened, so the new editor is built with this order. Closing the
        // draft at the end of the round makes room for the next editor.
        model->reminderTab().setFirstWeekday(c.first);
        model->reminderTab().newReminder();
        ReminderEditor *editor = view->editor();
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->weekdays()->days(), c.days);
        EXPECT_EQ(editor->weekdays()->chips()[0]->text(), model->reminderTab().shortWeekday(c.days[0]));
        model->reminderTab().closeDraft();
    }
}

TEST_F(RemindersTabViewTest, TimesAreWrittenInLatinDigitsInEveryLanguage) {
    for (const char *lang : {"fa", "ar", "en", "de"}) {
        model->setLabels({}, QLatin1String(lang) == QLatin1String("ar"), QString::fromLatin1(lang));
        pushReminders({}, {{QStringLiteral("study"), QVariantMap{{QStringLiteral("enabled"), true},
                                                                 {QStringLiteral("hour"), 21},
                                                                 {QStringLiteral("minute"), 5}}}});
        view->refresh();
        const QString text = view->study()->timeField()->text();
        // isDigit() is true for the digits of other scripts too, so a digit above 0x7F is one that
        // is not Latin.
        for (const QChar c : text) EXPECT_FALSE(c.isDigit() && c.unicode() > 0x7F) << lang;
        EXPECT_TRUE(text.contains(QStringLiteral("05"))) << lang << " " << text.toStdString();
        // The hour depends on the language's pattern: 21 on a 24-hour clock and 9 on a 12-hour
        // one.
        EXPECT_TRUE(text.contains(QStringLiteral("21")) || text.contains(QStringLiteral("9"))) << lang;
        // Typed digits of any script set the part: "٠٧" is 07.
        BrandTimeField *time = view->study()->timeField();
        time->setFocus();
        type(time, QString::fromUtf8("\u0660\u0667"));
        // A 12-hour pattern keeps the afternoon: 07 is 7 or 19.
        EXPECT_EQ(time->time().hour() % 12, 7) << lang;
        // Lets the send that the typing started run out, so it cannot fire during the next
        // language's round.
        clock().advance(PanelReminders::kStudyDebounceMs);
    }
}

TEST_F(RemindersTabViewTest, TheBannerShowsOnlyForDenied) {
    int opened = 0;
    model->onOpenNotificationSettings = [&] { ++opened; };
    // Denied comes last on purpose of the click below: the banner is then showing. An empty
    // permission counts as not denied.
    for (const char *permission : {"notDetermined", "granted", "", "denied"}) {
        pushReminders({}, {{QStringLiteral("permission"), QString::fromLatin1(permission)}});
        EXPECT_EQ(view->banner()->isHidden(), QLatin1String(permission) != QLatin1String("denied")) << permission;
    }
    view->banner()->openSettings()->click();
    EXPECT_EQ(opened, 1);
    // Pushed reminder texts and refusals are plain text.
    const QString markup = QStringLiteral("<b>x</b>");
    // The same markup is used as the reminder's text and as the reason for a refusal, so one
    // string checks both labels.
    answers.insert(QStringLiteral("reminderToggle"), refused(markup));
    pushReminders({reminder(QStringLiteral("a"), {{QStringLiteral("text"), markup}})});
    auto *row = qobject_cast<ReminderRow *>(view->column()->entry(QStringLiteral("a")));
    ASSERT_TRUE(row);
    // The refused request puts its reason in the view's error line, which the loop below compares
    // character by character with the markup.
    row->toggle()->click();
    for (BrandLabel *label : {row->textLabel(), view->errorLine()}) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), markup);
    }
}

}  // namespace
}  // namespace quillory::test
