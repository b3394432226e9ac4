// The Timers tab as the user drives it, with the model's requests recorded:
// rows, the editor's minutes, the quick start, deletes, Escape and a field
// that keeps its text while pushes and ticks go by.
#include "panel/timers/timers_tab_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTest>

#include "panel/kit/brand_controls.h"
#include "panel/kit/brand_surfaces.h"
#include "panel/kit/keyed_column.h"
#include "panel/timers/quick_start.h"
#include "panel/timers/timer_editor.h"
#include "panel/timers/timer_row.h"
#include "panel_test_support.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using namespace runner;

// Runs the tab inside a scroll area on a real model and checks both the widgets and the requests
// the model sends. Tests push timers in, act through buttons, keys or menus, and read the latest
// request of a given name with last(). A request name put in held stays unanswered until release()
// supplies the reply, which makes the waiting state visible. The column keeps its entries by timer
// id, so one id can change between a row, a label picker and a confirmation in the same place.
class TimersTabViewTest : public PanelModelTest {
protected:
    void SetUp() override {
        PanelModelTest::SetUp();
        BrandFont::registerFonts();
        signIn();
        // This switch is static, so it outlives the test; TearDown turns it back on for the tests
        // that follow.
        QuickStartSection::showMenus = false;
        scroll = std::make_unique<QScrollArea>();
        scroll->setWidgetResizable(true);
        scroll->resize(360, 480);
        view = new TimersTabView(*model);
        // The scroll area takes ownership of the view here. The view pointer is therefore plain
        // and must not be deleted separately.
        scroll->setWidget(view);
        scroll->show();
    }
    void TearDown() override {
        QuickStartSection::showMenus = true;
        // Deletes the view along with the scroll area, while the model it was built on still
        // exists.
        scroll.reset();
        PanelModelTest::TearDown();
    }
    // The timer rows in column order. Entries of other kinds, such as a picker or a confirmation,
    // are left out by the cast.
    QList<TimerRow *> rows() const {
        QList<TimerRow *> out;
        for (QWidget *w : view->column()->entries())
            if (auto *row = qobject_cast<TimerRow *>(w)) out << row;
        return out;
    }
    template <typename T>
    T *named(const QString &name) const {
        return view->findChild<T *>(name);
    }
    // The card for a new timer comes first, then one that stands in the column in a row's place.
    // Null if no editor is open.
    TimerEditorCard *editor() const {
        if (view->newEditor()) return view->newEditor();
        for (QWidget *w : view->column()->entries())
            if (auto *card = qobject_cast<TimerEditorCard *>(w)) return card;
        return nullptr;
    }
    // Types the minutes into a new countdown and presses Return.
    void createWithMinutes(const QString &typed) {
        // A fresh draft each time, switched to a countdown. The caller closes it again before the
        // next one.
        model->timerTab().newTimer();
        model->timerTab().setTimerDraftKind(QStringLiteral("countdown"));
        QLineEdit *field = editor()->customField();
        field->setFocus();
        // The first character typed then replaces any preset minutes instead of being added to
        // them.
        field->selectAll();
        // Typed key by key, also digits outside ASCII.
        for (const QChar c : typed) {
            // The key code is 0 because the line edit takes the character from the event's text,
            // which also works for digits that have no key of their own.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
        QTest::keyClick(field, Qt::Key_Return);
    }

    std::unique_ptr<QScrollArea> scroll;
    TimersTabView *view = nullptr;
};

TEST_F(TimersTabViewTest, SevenIdleTimersShowFiveRowsAndTheRestBehindShowMore) {
    QList<MenuBarTimer> timers;
    for (int i = 0; i < 7; ++i) timers << timer(QStringLiteral("t%1").arg(i));
    pushTimers(timers);
    // Five of the seven are shown, so the button counts 7 - 5 = 2. One click opens the whole list
    // and the button goes away.
    EXPECT_EQ(rows().size(), 5);
    auto *more = named<QAbstractButton>(QStringLiteral("timers-more"));
    ASSERT_TRUE(more);
    EXPECT_FALSE(more->isHidden());
    EXPECT_EQ(more->text(), QStringLiteral("+2 more"));
    more->click();
    EXPECT_EQ(rows().size(), 7);
    EXPECT_TRUE(more->isHidden());
    // With timers there is no start card; the add row and the quick start stay.
    EXPECT_TRUE(named<QWidget>(QStringLiteral("start-pomodoro"))->isHidden());
    EXPECT_FALSE(named<QWidget>(QStringLiteral("timers-new"))->isHidden());
}

TEST_F(TimersTabViewTest, TheCustomMinutesAreReadAsTheModelReadsThem) {
    struct Case {
        const char *typed;
        // Both the form and the value matter: "0060" is read as 60, while "00060" has the same
        // value but five digits and is refused. The two escaped entries are 25 in Persian and in
        // Arabic-Indic digits.
        std::optional<int> minutes;  // none: nothing is sent
    } cases[] = {{"0060", 60},         {"00060", std::nullopt}, {"1.5", std::nullopt}, {"\u06F2\u06F5", 25},
                 {"\u0662\u0665", 25}, {"1440", 1440},          {"0", std::nullopt}};
    for (const Case &c : cases) {
        // Without this, last() could find the request from an earlier case and a refused value
        // would seem to have been sent.
        sent.clear();
        createWithMinutes(QString::fromUtf8(c.typed));
        const Sent *create = last(QStringLiteral("timerCreate"));
        if (!c.minutes) {
            EXPECT_EQ(create, nullptr) << c.typed;
            // Refused input keeps the editor open, shows the range hint and disables the start
            // button.
            EXPECT_FALSE(named<QWidget>(QStringLiteral("timer-editor-range"))->isHidden()) << c.typed;
            EXPECT_FALSE(editor()->startButton()->isEnabled());
            model->timerTab().closeTimerDraft();
            continue;
        }
        ASSERT_NE(create, nullptr) << c.typed;
        EXPECT_EQ(create->arguments.value(QStringLiteral("minutes")), *c.minutes) << c.typed;
        // Return in the minutes field creates the timer and starts it at once, unlike the save
        // button in the stopwatch test.
        EXPECT_EQ(create->arguments.value(QStringLiteral("start")), true);
        EXPECT_EQ(create->arguments.value(QStringLiteral("kind")), QStringLiteral("countdown"));
        model->timerTab().closeTimerDraft();
    }
}

TEST_F(TimersTabViewTest, ANewStopwatchHasNoLengthAndSendsNoMinutes) {
    model->timerTab().newTimer();
    TimerEditorCard *card = editor();
    ASSERT_TRUE(card);
    // The third segment of the picker is the stopwatch; the draft's kind confirms it.
    card->kindPicker()->segment(2)->click();
    EXPECT_EQ(model->timerTab().timerDraft()->kind, QStringLiteral("stopwatch"));
    // The field counts as hidden either by itself or through a parent inside the card, which
    // isVisibleTo() takes into account even if the card is not on screen.
    EXPECT_TRUE(card->customField()->isHidden() || !card->customField()->isVisibleTo(card));
    EXPECT_TRUE(card->startButton()->isEnabled());
    card->saveButton()->click();
    const Sent *create = last(QStringLiteral("timerCreate"));
    ASSERT_TRUE(create);
    // The key must be absent altogether; a zero would still be a length.
    EXPECT_FALSE(create->arguments.contains(QStringLiteral("minutes")));
    EXPECT_EQ(create->arguments.value(QStringLiteral("start")), false);
}

TEST_F(TimersTabViewTest, TheCountdownMenuStartsItsLengthAndChipsStartTheirKind) {
    QuickStartSection *quick = view->quickStart();
    // Built directly and owned by the test, so no popup has to open.
    std::unique_ptr<QMenu> menu = quick->makeCountdownMenu();
    QStringList titles;
    for (QAction *a : menu->actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"5 min", "10 min", "15 min", "30 min", "45 min", "60 min"}));
    // Index 2 is "15 min", so the request must carry 15 as a number and nothing besides kind and
    // minutes.
    menu->actions()[2]->trigger();
    const Sent *quickStart = last(QStringLiteral("timerQuick"));
    ASSERT_TRUE(quickStart);
    EXPECT_EQ(quickStart->arguments,
              (QVariantMap{{QStringLiteral("kind"), QStringLiteral("countdown")}, {QStringLiteral("minutes"), 15}}));
    // While a quick start waits, the chips and the start card are disabled.
    held << QStringLiteral("timerQuick");
    // The reply to this request is held back, so the disabled state can be seen until release()
    // answers it.
    quick->chip(1)->click();
    EXPECT_EQ(last(QStringLiteral("timerQuick"))->arguments.value(QStringLiteral("kind")), QStringLiteral("stopwatch"));
    EXPECT_FALSE(quick->chip(0)->isEnabled());
    EXPECT_FALSE(named<QWidget>(QStringLiteral("start-pomodoro"))->isEnabled());
    release(QStringLiteral("timerQuick"), ok());
    EXPECT_TRUE(quick->chip(0)->isEnabled());
}

TEST_F(TimersTabViewTest, DeletingAnIdleTimerFromItsMenuAsksNothing) {
    pushTimers({timer(QStringLiteral("a")), timer(QStringLiteral("b"), QStringLiteral("running"))});
    // Works only while the timer is shown as a row; the lookup is by id, so the order of the
    // column does not matter.
    const auto menuOf = [&](const QString &id) -> QMenu * {
        auto *row = qobject_cast<TimerRow *>(view->column()->entry(id));
        return row->more()->makeMenu();
    };
    // Finds an action by its visible text. Null means that the menu does not offer it, which the
    // idle timer's missing "Stop" relies on.
    const auto item = [](QMenu &menu, const QString &text) -> QAction * {
        for (QAction *a : menu.actions())
            if (a->text() == text) return a;
        return nullptr;
    };
    QMenu *idleMenu = menuOf(QStringLiteral("a"));
    QAction *remove = item(*idleMenu, QStringLiteral("Delete timer"));
    ASSERT_TRUE(remove);
    EXPECT_TRUE(isDestructive(remove));
    EXPECT_FALSE(item(*idleMenu, QStringLiteral("Stop")));
    remove->trigger();
    // Delivers whatever the menu action queued, so the request has been made before it is looked
    // for.
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(last(QStringLiteral("timerDelete")));
    EXPECT_EQ(last(QStringLiteral("timerDelete"))->arguments.value(QStringLiteral("id")), QStringLiteral("a"));

    // A running one is confirmed in its row's place first.
    QMenu *runningMenu = menuOf(QStringLiteral("b"));
    EXPECT_TRUE(item(*runningMenu, QStringLiteral("Stop")));
    EXPECT_TRUE(item(*runningMenu, QStringLiteral("Show in Tray")));
    item(*runningMenu, QStringLiteral("Delete timer"))->trigger();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view->column()->kindOf(QStringLiteral("b")), QStringLiteral("confirm"));
    // The count is still 1, from the idle timer. For the running one no request goes out before
    // the confirmation.
    EXPECT_EQ(actions().count(QStringLiteral("timerDelete")), 1);
}

TEST_F(TimersTabViewTest, EscapeClosesTheLabelConfirmationThenThePickerThenNothingIsLeft) {
    const MenuBarLabel label{QStringLiteral("l1"), QStringLiteral("Maths"), QStringLiteral("#60a5fa")};
    pushTimers({timer(QStringLiteral("a"))}, {label});
    // The picker takes the place of the timer's row, so the column still finds it under the id
    // "a".
    model->timerTab().openLabelPicker(model->timerTab().timers().first());
    EXPECT_EQ(view->column()->kindOf(QStringLiteral("a")), QStringLiteral("picker"));
    named<QAbstractButton>(QStringLiteral("label-delete-l1"))->click();
    ASSERT_TRUE(named<QWidget>(QStringLiteral("label-confirm-l1")));
    // True means that Escape was used up. It closes only the innermost layer, so the confirmation
    // goes and the picker stays.
    EXPECT_TRUE(model->handleEscape());
    EXPECT_FALSE(named<QWidget>(QStringLiteral("label-confirm-l1")));
    EXPECT_EQ(view->column()->kindOf(QStringLiteral("a")), QStringLiteral("picker"));
    // The second Escape closes the picker and the normal row returns under the same id.
    EXPECT_TRUE(model->handleEscape());
    EXPECT_EQ(view->column()->kindOf(QStringLiteral("a")), QStringLiteral("row"));
    // Nothing is open: the panel hides.
    EXPECT_FALSE(model->handleEscape());
}

TEST_F(TimersTabViewTest, TheNameFieldKeepsItsCaretAcrossAPushAndTicks) {
    pushTimers({timer(QStringLiteral("r"), QStringLiteral("running"))});
    model->timerTab().newTimer();
    TimerEditorCard *card = editor();
    QLineEdit *name = card->nameField();
    // hasFocus() is true only in the active window, so the window is made active before the field
    // gets the focus.
    QApplication::setActiveWindow(scroll.get());
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Essay"));
    // In the middle of "Essay", because a field whose text was set again would usually put the
    // caret at the end.
    name->setCursorPosition(2);
    // Counts the entries created so far. A reused entry does not raise it, which shows whether a
    // push rebuilt the column.
    const int made = view->column()->made();
    pushTimers({timer(QStringLiteral("r"), QStringLiteral("running")), timer(QStringLiteral("s"))});
    // Ten seconds pass on the test clock, so the running timer ticks while the name is being
    // edited.
    for (int i = 0; i < 10; ++i) clock().advance(1000);
    // Compares the objects: an equal but newly built card would have lost the caret and the focus.
    EXPECT_EQ(editor(), card);
    EXPECT_EQ(name->text(), QStringLiteral("Essay"));
    EXPECT_EQ(name->cursorPosition(), 2);
    EXPECT_TRUE(name->hasFocus());
    // Only the new timer made an entry.
    EXPECT_EQ(view->column()->made(), made + 1);
    // Return in the name field submits the draft. Only the name was entered, so the other values
    // are the draft's defaults, a pomodoro of 25 minutes.
    QTest::keyClick(name, Qt::Key_Return);
    const Sent *create = last(QStringLiteral("timerCreate"));
    ASSERT_TRUE(create);
    EXPECT_EQ(create->arguments.value(QStringLiteral("name")), QStringLiteral("Essay"));
    EXPECT_EQ(create->arguments.value(QStringLiteral("minutes")), 25);
    EXPECT_EQ(create->arguments.value(QStringLiteral("kind")), QStringLiteral("pomodoro"));
}

TEST_F(TimersTabViewTest, PushedNamesAreShownAsPlainText) {
    MenuBarTimer t = timer(QStringLiteral("a"));
    // Names and tags come from pushed data, so tags in them must appear as typed, in the button's
    // accessible name as well.
    t.name = QStringLiteral("<img src=x> <b>Essay</b>");
    t.tagName = QStringLiteral("<i>Maths</i>");
    t.tagId = QStringLiteral("l");
    pushTimers({t});
    TimerRow *row = rows().value(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row->nameLabel()->fullText(), t.name);
    EXPECT_EQ(row->tag()->text(), t.tagName);
    EXPECT_EQ(row->primary()->accessibleName(), QStringLiteral("Start \u00B7 ") + t.name);
}

TEST_F(TimersTabViewTest, ARowShowsItsStateAndItsActionWaitsForTheReply) {
    MenuBarTimer paused = timer(QStringLiteral("p"), QStringLiteral("paused"));
    // Without a name the row falls back to its kind, "Countdown", and the same text goes into the
    // accessible name of the menu button.
    paused.name.clear();
    pushTimers({paused});
    TimerRow *row = rows().value(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->nameLabel()->fullText(), QStringLiteral("Countdown"));
    EXPECT_EQ(row->primary()->symbol(), QStringLiteral("play.fill"));
    EXPECT_EQ(row->primary()->toolTip(), QStringLiteral("Resume"));
    EXPECT_EQ(row->more()->accessibleName(), QStringLiteral("More \u00B7 Countdown"));
    // Keeps the resume request pending, so the row can be seen disabled, which blocks a second
    // click.
    held << QStringLiteral("timerResume");
    row->primary()->click();
    EXPECT_FALSE(row->isEnabled());
    // A refusal must also free the row, or the timer could no longer be used. For this one the
    // tab's error line stays hidden.
    release(QStringLiteral("timerResume"), refused(QStringLiteral("no")));
    EXPECT_TRUE(row->isEnabled());
    EXPECT_TRUE(named<QWidget>(QStringLiteral("timers-error"))->isHidden());
}

}  // namespace
}  // namespace quillory::test
