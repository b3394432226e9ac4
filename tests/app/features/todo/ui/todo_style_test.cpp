#include "features/todo/ui/todo_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/features/todo/todo_test_support.h"
#include "app_context.h"
#include "features/todo/ui/todo_actions.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "l10n/texts/todo_texts.h"
#include "support/animation_frames.h"
#include "ui/field_side.h"
#include "ui/idle_pausable_loops.h"
#include "ui/motion_prefs.h"

using namespace quillory;

namespace {

// Sets TZ for one test and puts the old one back.
class ZoneScope {
public:
    // The old value is read before the body overwrites the variable. An unset TZ and an empty one
    // both read as an empty array, so the destructor removes the variable in either case.
    explicit ZoneScope(const char *zone) : _old(qgetenv("TZ")) {
        qputenv("TZ", zone);
        // The C library keeps its own copy of the zone; without this call, local times could still
        // be worked out with the previous one.
        tzset();
    }
    ~ZoneScope() {
        if (_old.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", _old);
        tzset();
    }

private:
    QByteArray _old;
};

// The text carries no offset, so the result is a local time in the zone in force. A ZoneScope has
// to stand before the call for its zone to count.
QDateTime localAt(const char *iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

TEST(TodoDueDays, WholeCalendarDaysAcrossADaylightSavingChange) {
    // Lives to the end of the test, so the times made inside the loop are Berlin times.
    ZoneScope berlin("Europe/Berlin");
    struct Case {
        const char *now, *day;
        // An unreadable day, such as 30 February or an empty text, gives no value. Zero could not
        // stand for it, being a real distance: today.
        std::optional<int> days;
    } cases[] = {
        {"2025-03-29T23:30:00", "2025-03-30", 1},  // the night the clocks go forward
        {"2025-03-30T00:30:00", "2025-03-31", 1},
        {"2025-03-30T23:59:00", "2025-03-29", -1},
        {"2025-03-25T12:00:00", "2025-04-01", 7},
        {"2025-10-26T01:00:00", "2025-10-27", 1},  // and back
        {"2025-03-30T12:00:00", "2025-02-30", std::nullopt},
        {"2025-03-30T12:00:00", "", std::nullopt},
    };
    // The clock change makes 30 March 23 hours long: from 00:30 to the next midnight is 22.5
    // hours, which a division by 24 hours would round down to 0. Counting calendar dates gives 1.
    // The time of day does not matter either: 23:30 is half an hour before the next day and still
    // 1.
    for (const Case &c : cases) EXPECT_EQ(dueInDays(QString::fromLatin1(c.day), localAt(c.now)), c.days) << c.day;
}

TEST(TodoDueDays, LabelsInTheLanguage) {
    const auto en = TodoTexts::lookup(QStringLiteral("en"));
    const auto ar = TodoTexts::lookup(QStringLiteral("ar"));
    const QDateTime now = localAt("2025-06-15T10:00:00");
    EXPECT_EQ(dueLabel(*en, QStringLiteral("en"), QStringLiteral("2025-06-15"), now), QStringLiteral("Today"));
    EXPECT_EQ(dueLabel(*en, QStringLiteral("en"), QStringLiteral("2025-06-16"), now), QStringLiteral("Tomorrow"));
    EXPECT_EQ(dueLabel(*en, QStringLiteral("en"), QStringLiteral("2025-06-14"), now), QStringLiteral("Jun 14"))
        << "yesterday is a date, not a word";
    // Looks just for the year's last two digits, so a format with 24 and one with 2024 both pass.
    const QString otherYear = dueLabel(*en, QStringLiteral("en"), QStringLiteral("2024-12-31"), now);
    EXPECT_TRUE(otherYear.contains(QStringLiteral("24"))) << otherYear.toStdString();
    // There is no month 13; a day that cannot be read gives an empty label, not an error text.
    EXPECT_EQ(dueLabel(*en, QStringLiteral("en"), QStringLiteral("2025-13-01"), now), QString());
    // Compared with the text table itself, so a reworded translation does not break the test.
    EXPECT_EQ(dueLabel(*ar, QStringLiteral("ar"), QStringLiteral("2025-06-15"), now), ar->todoToday());
    // Persian dates stay on the Gregorian calendar of the day keys.
    const QString fa = dueLabel(*ar, QStringLiteral("fa"), QStringLiteral("2025-06-20"), now);
    // 20 June 2025 falls in the Persian year 1404, so that number in the label would show that the
    // calendar had changed along with the language.
    EXPECT_FALSE(fa.contains(QStringLiteral("1404"))) << fa.toStdString();
}

// Seconds become hours and minutes, rounded down: 119 gives 0:01, and 3900 is 65 minutes, 1:05.
// The exception is a time above zero but under a minute: 59 shows as 0:01, while 0 stays 0:00.
TEST(TodoFocusTimeText, MinutesAtLeastOneAndTheLanguagesDigits) {
    struct Case {
        qint64 seconds;
        const char *lang;
        // Arabic and Persian digits are different code points that can look the same in print, as
        // zero does, so they are written as escapes.
        QString text;
    } cases[] = {
        {0, "en", QStringLiteral("0:00")},
        {59, "en", QStringLiteral("0:01")},
        {119, "en", QStringLiteral("0:01")},
        {3600, "en", QStringLiteral("1:00")},
        {3900, "en", QStringLiteral("1:05")},
        {1800, "ar", QStringLiteral("\u0660:\u0663\u0660")},
        {1800, "fa", QStringLiteral("\u06F0:\u06F3\u06F0")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TodoFocusTime::text(c.seconds, QString::fromLatin1(c.lang)), c.text) << c.seconds << c.lang;
}

class TodoPartsTest : public test::AppTest {
protected:
    // Both switches outlive the test that sets them. Left changed, they would stop or start
    // animations in later tests, so they go back even when an assertion ended the test early.
    void TearDown() override {
        MotionPrefs::setOverride(std::nullopt);
        IdleActivity::instance().setActive(true);
        AppTest::TearDown();
    }
    TodoPalette palette = TodoPalette::make(false, false, QStringLiteral("en"));
    // The due dates in the tests are chosen against this day: 10 June is overdue, 15 June is today
    // and 16 June is tomorrow.
    QDateTime now = localAt("2025-06-15T10:00:00");
};

// A chevron's point stands at the reading direction's end, a back chevron's
// at its start.
TEST(TodoIcons, ChevronsPointByTheirKindAndTheReadingDirection) {
    struct Case {
        TodoIcon icon;
        Qt::LayoutDirection direction;
        bool pointsRight;
    } cases[] = {
        {TodoIcon::chevron, Qt::LeftToRight, true},
        {TodoIcon::chevron, Qt::RightToLeft, false},
        {TodoIcon::chevronBack, Qt::LeftToRight, false},
        {TodoIcon::chevronBack, Qt::RightToLeft, true},
    };
    for (const Case &c : cases) {
        // Packs both values into one number for the failure text: the tens give the icon, the last
        // digit the direction, 0 for left to right and 1 for right to left.
        SCOPED_TRACE(int(c.icon) * 10 + int(c.direction));
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels; unfilled, they could pass for ink.
        image.fill(Qt::transparent);
        QPainter p(&image);
        // The icon function takes no direction of its own and reads it from the painter, so this
        // has to come before the call.
        p.setLayoutDirection(c.direction);
        paintTodoIcon(p, c.icon, QRectF(0, 0, 40, 40), Qt::white);
        p.end();
        // The point is on the middle row; the arms' ends are a quarter from the top.
        const auto inkAt = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > 128; };
        // The columns 25 and 15 lie 5 pixels either side of the centre at 20, so just one of them
        // may hold the point. The third check finds an arm's end on the side away from the point,
        // which a plain bar or a dot would fail.
        EXPECT_EQ(inkAt(25, 20), c.pointsRight);
        EXPECT_EQ(inkAt(15, 20), !c.pointsRight);
        EXPECT_EQ(inkAt(24, 10), !c.pointsRight);
    }
}

TEST_F(TodoPartsTest, MetaRowPiecesAndColours) {
    TodoItem bare = test::todo(QStringLiteral("todo-0001"), QStringLiteral("Bare"));
    EXPECT_FALSE(TodoMetaRow::hasMeta(bare, 0));
    EXPECT_TRUE(TodoMetaRow(bare, palette, 0, QStringLiteral("en"), now).isEmpty());
    // A single second of focus time is enough to give an otherwise bare item a row.
    EXPECT_TRUE(TodoMetaRow::hasMeta(bare, 1));
    TodoItem overdue = bare;
    overdue.dueDate = QStringLiteral("2025-06-10");
    EXPECT_EQ(TodoMetaRow::dueColor(overdue, palette, now), palette.overdue());
    overdue.isCompleted = true;
    EXPECT_EQ(TodoMetaRow::dueColor(overdue, palette, now), palette.dim()) << "a done overdue item is not red";
    TodoItem today = bare;
    today.dueDate = QStringLiteral("2025-06-15");
    EXPECT_EQ(TodoMetaRow::dueColor(today, palette, now), palette.dueToday());
    // June has 30 days. An impossible date counts as no date at all: no colour, and no row for its
    // sake.
    today.dueDate = QStringLiteral("2025-06-31");
    EXPECT_EQ(TodoMetaRow::dueColor(today, palette, now), std::nullopt);
    EXPECT_FALSE(TodoMetaRow::hasMeta(today, 0));
    TodoItem full = bare;
    full.dueDate = QStringLiteral("2025-06-16");
    full.priority = 2;
    full.seriesUgid = QStringLiteral("series-1");
    // The 90 seconds given here come back below as 0:01, whole minutes rounded down.
    TodoMetaRow row(full, palette, 90, QStringLiteral("en"), now);
    EXPECT_NE(row.findChild<QWidget *>(QStringLiteral("todoDueChip")), nullptr);
    EXPECT_NE(row.findChild<QWidget *>(QStringLiteral("todoPriorityFlag")), nullptr);
    EXPECT_EQ(row.findChild<QWidget *>(QStringLiteral("todoRepeatGlyph"))->accessibleName(), QStringLiteral("Repeats"));
    auto *time = row.findChild<TodoFocusTime *>();
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->accessibleName(), QStringLiteral("Focus time: 0:01"));
}

TEST_F(TodoPartsTest, CheckboxAndTitleSpeakAndReadInTheirDirection) {
    int taps = 0;
    TodoCheckbox box(
        false, [&] { ++taps; }, palette);
    EXPECT_TRUE(box.isCheckable());
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(box.accessibleName(), QStringLiteral("Mark as done"));
    box.click();
    // A checkable Qt button normally flips itself on a click. This one just reports the tap and
    // keeps its state until setTicked, so the caller can let the row leave first.
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(box.isChecked()) << "the caller decides";
    box.setTicked(true);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(box.accessibleName(), QStringLiteral("Mark as not done"));

    const TodoTitleText persian(test::todo(QStringLiteral("todo-0002"), QStringLiteral("خرید نان و شیر")), palette, 2,
                                15);
    // The direction comes from the title's own letters, although the palette was made for English.
    EXPECT_EQ(persian.textDirection(), Qt::RightToLeft);
    TodoItem done = test::todo(QStringLiteral("todo-0003"), QStringLiteral("<b>Bold?</b>"), true);
    TodoTitleText title(done, palette, 2, 15);
    // The shown lines depend on the width, so the size is set before they are read.
    title.resize(400, 40);
    EXPECT_EQ(title.shownLines(), QStringList{QStringLiteral("<b>Bold?</b>")}) << "shown as it was typed";
    EXPECT_TRUE(title.struck());
    EXPECT_EQ(title.color(), palette.dim());
    // 300 letters without a space: the text has to break inside the word, stop at the second line
    // and end in an ellipsis.
    TodoTitleText longOne(test::todo(QStringLiteral("todo-0004"), QString(300, QLatin1Char('w'))), palette, 2, 15);
    longOne.resize(200, 60);
    const QStringList lines = longOne.shownLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
}

TEST_F(TodoPartsTest, TheRunningDotIsSteadyWithReducedMotionAndRestsWhileIdle) {
    // Set before the dot is made. With reduced motion it stays at full strength, 1.0, and runs no
    // animation.
    MotionPrefs::setOverride(true);
    TodoBlink steady(9);
    EXPECT_FALSE(steady.running());
    EXPECT_DOUBLE_EQ(steady.value(), 1.0);

    MotionPrefs::setOverride(false);
    IdleActivity::instance().setActive(true);
    TodoBlink blink(9);
    blink.show();
    EXPECT_TRUE(blink.running());
    ASSERT_TRUE(quillory::test::stepAnimationsUntil([&] { return blink.value() < 0.9; }));
    // Going idle must not freeze the dot half faded: it first returns to full strength, and then
    // the repaints end.
    IdleActivity::instance().setActive(false);
    ASSERT_TRUE(quillory::test::stepAnimationsUntil([&] { return blink.value() > 0.999; }));
    quillory::test::stepAnimations(std::chrono::milliseconds(50));  // the rest animation's last frame
    const int paints = blink.paints();
    // A loop still running would paint again within these 400 ms and raise the count.
    quillory::test::stepAnimations(std::chrono::milliseconds(400));
    EXPECT_EQ(blink.paints(), paints) << "an idle user's dot stops repainting";
}

TEST_F(TodoPartsTest, ExitRunsToItsEndOrIsCalledBack) {
    int finished = 0;
    MotionPrefs::setOverride(true);
    TodoExit jump(
        false, [&] { ++finished; }, new QLabel(QStringLiteral("row")));
    // With reduced motion the whole exit happens inside this call: the callback has run and the
    // height is 0 when it returns.
    jump.setLeaving(true);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(jump.height(), 0);

    MotionPrefs::setOverride(false);
    finished = 0;
    auto *child = new QLabel(QStringLiteral("row"));
    TodoExit exit(
        false, [&] { ++finished; }, child);
    const int full = child->sizeHint().height();
    exit.setLeaving(true);
    // Waits until the row is visibly on its way out, so that the next call interrupts a running
    // exit and not one yet to start.
    ASSERT_TRUE(quillory::test::stepAnimationsUntil([&] { return exit.value() < 0.9; }));
    exit.setLeaving(false);
    EXPECT_EQ(exit.height(), full) << "back to full size at once";
    // Frames go on after the call back; a callback now would mean the interrupted exit had carried
    // on.
    quillory::test::stepAnimations(std::chrono::milliseconds(350));
    EXPECT_EQ(finished, 0);
    // An exit that was called back can start again, and then it does report its end.
    exit.setLeaving(true);
    ASSERT_TRUE(test::waitUntil([&] { return finished == 1; }));
}

TEST_F(TodoPartsTest, TextFieldFollowsTheTypedDirectionAndRefusesPastItsLength) {
    TodoTextField::Settings s;
    s.maxLength = 500;
    TodoTextField field(palette, s);
    auto *edit = qobject_cast<QLineEdit *>(field.editor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(field.textDirection(), Qt::LeftToRight);
    // The text begins with Latin letters, so judging by the first letter would say left to right.
    // The Arabic word decides here.
    field.setText(QStringLiteral("ab سلام"));
    EXPECT_EQ(field.textDirection(), Qt::RightToLeft);
    field.setText(QString());
    EXPECT_EQ(field.textDirection(), Qt::LeftToRight);
    // One character over the limit. Text set by code is cut to its first 500 characters, not
    // refused as a whole.
    field.setText(QString(501, QLatin1Char('x')));
    EXPECT_EQ(field.text().size(), 500);

    TodoTextField::Settings m;
    m.maxLength = 10;
    // No line limit makes the field multi-line, and the length limit holds there too: 14
    // characters become the first 10.
    m.maxLines = std::nullopt;
    TodoTextField notes(palette, m);
    EXPECT_TRUE(notes.multiLine());
    notes.setText(QStringLiteral("12345678901234"));
    EXPECT_EQ(notes.text(), QStringLiteral("1234567890"));
}

TEST_F(TodoPartsTest, PillsWrapToTwoLinesOrTakeTheirNaturalWidth) {
    TodoPill pill(palette, QStringLiteral("A list with a rather long name that will not fit in one line at all"), true,
                  [] {});
    EXPECT_TRUE(pill.isChecked());
    // The height is asked for at the width the pill will get, because wrapping ties one to the
    // other.
    pill.resize(120, pill.heightForWidth(120));
    const QStringList lines = pill.shownLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    TodoPill small(palette, QStringLiteral("Work"), false, [] {});
    small.resize(small.sizeHint());
    EXPECT_EQ(small.shownLines(), QStringList{QStringLiteral("Work")});
}

TEST_F(TodoPartsTest, MetaRowWrapsItsPiecesWhenNarrow) {
    TodoItem full = test::todo(QStringLiteral("todo-0001"), QStringLiteral("Full"));
    full.dueDate = QStringLiteral("2025-06-20");
    full.priority = 3;
    full.seriesUgid = QStringLiteral("series-1");
    TodoMetaRow row(full, palette, 3600, QStringLiteral("en"), now);
    row.show();
    // The natural width is the one at which the pieces fit side by side, so one line is expected
    // there.
    const int oneLine = row.sizeHint().width();
    row.resize(oneLine, row.heightForWidth(oneLine));
    QCoreApplication::processEvents();
    EXPECT_EQ(row.lineCount(), 1);
    // Room for the due chip and 10 pixels more, too little for the next piece beside it, which has
    // to wrap.
    const int narrow = row.findChild<QWidget *>(QStringLiteral("todoDueChip"))->sizeHint().width() + 10;
    row.resize(narrow, row.heightForWidth(narrow));
    QCoreApplication::processEvents();
    EXPECT_GE(row.lineCount(), 2);
    EXPECT_GT(row.heightForWidth(narrow), row.heightForWidth(oneLine));
    // Nothing is cut: every piece stays inside the row.
    for (QWidget *piece : row.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(row.rect().contains(piece->geometry())) << piece->objectName().toStdString();
    }
}

TEST_F(TodoPartsTest, AddFieldEnterAddsAndKeepsTheFocusEscapeClearsAndLetsGo) {
    TodoProvider &todos = context().todoProvider();
    // Loaded before the first key, so the counts below start from what the store holds.
    test::await(todos.ensureLoaded());
    QWidget host;
    auto *add = new TodoAddField(todos, palette, false, std::nullopt, nullptr, &host);
    auto *other = new QLineEdit(&host);
    auto *box = new QVBoxLayout(&host);
    box->addWidget(add);
    box->addWidget(other);
    host.show();
    // Keyboard focus goes to the active window; without this the wait for hasFocus could run out.
    QApplication::setActiveWindow(&host);
    auto *edit = qobject_cast<QLineEdit *>(add->field()->editor());
    ASSERT_NE(edit, nullptr);
    // The steps share one field and one store, so their order matters: the item counts add up from
    // step to step. Return and the keypad's Enter are different keys in Qt and both have to add.
    struct Step {
        const char *typed;
        Qt::Key key;
        int items;         // todos afterwards
        const char *left;  // the field's text afterwards
        bool focused;
    } steps[] = {
        {"Buy milk", Qt::Key_Return, 1, "", true},
        {"   ", Qt::Key_Return, 1, "   ", true},  // blank: nothing added, text and focus kept
        {"Half a thought", Qt::Key_Escape, 1, "", false},
        {"Call Ada", Qt::Key_Enter, 2, "", true},
    };
    for (const Step &step : steps) {
        edit->setFocus();
        ASSERT_TRUE(test::waitUntil([&] { return edit->hasFocus(); }));
        // The blank step leaves its spaces in the field; they would otherwise stand before the
        // next step's text.
        edit->setText(QString());
        QTest::keyClicks(edit, QString::fromUtf8(step.typed));
        // The send button shows while there is something to add, so spaces alone keep it hidden.
        EXPECT_EQ(add->sendButton()->isVisibleTo(add), !QString::fromUtf8(step.typed).trimmed().isEmpty());
        QTest::keyClick(edit, step.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(todos.items().size(), step.items) << step.typed;
        EXPECT_EQ(edit->text(), QString::fromUtf8(step.left)) << step.typed;
        EXPECT_EQ(edit->hasFocus(), step.focused) << step.typed;
    }
    QStringList titles;
    for (const TodoItem &t : todos.items()) titles << t.title;
    EXPECT_TRUE(titles.contains(QStringLiteral("Buy milk")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Call Ada")));
}

TEST_F(TodoPartsTest, FocusSecondsWithoutAFocusControllerAreNothing) {
    QObject view;
    EXPECT_EQ(TodoActions::focusSecondsOf(&view, nullptr, QStringLiteral("todo-0001"), [] {}), 0);
    EXPECT_FALSE(TodoActions::canFocus(nullptr));
    FocusTaskDot dot(nullptr, QStringLiteral("todo-0001"), 9);
    EXPECT_EQ(dot.state(), 0);
    EXPECT_FALSE(dot.isVisibleTo(nullptr));
}

}  // namespace

// An empty field's caret stands at the start of the screen's reading
// direction, the right in Arabic, also after a switch of direction and after
// the typed text is cleared; typed text keeps its own side.
TEST_F(TodoPartsTest, AnEmptyFieldsCaretStandsAtTheReadingStart) {
    // The maker returns the inner editor, since that is where the caret and the focus are, even
    // when a wrapper surrounds it.
    struct Kind {
        const char *name;
        std::function<QWidget *(QWidget *)> make;  // gives the editor
    };
    const Kind kinds[] = {
        {"todo field",
         [&](QWidget *host) {
             TodoTextField::Settings s;
             s.hint = QStringLiteral("أضف مهمة");
             return (new TodoTextField(palette, s, host))->editor();
         }},
        {"todo notes",
         [&](QWidget *host) {
             TodoTextField::Settings s;
             s.maxLines = 3;
             return (new TodoTextField(palette, s, host))->editor();
         }},
        {"line edit",
         [](QWidget *host) {
             auto *edit = new QLineEdit(host);
             FieldSide::follow(edit);
             return edit;
         }},
        {"text edit",
         [](QWidget *host) {
             auto *edit = new QPlainTextEdit(host);
             FieldSide::follow(edit);
             return edit;
         }},
    };
    // An editor that is not a QLineEdit is taken for a QPlainTextEdit without a check, so a new
    // kind with another editor needs its own branch here.
    const auto setText = [](QWidget *editor, const QString &text) {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setText(text);
        else
            static_cast<QPlainTextEdit *>(editor)->setPlainText(text);
    };
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        QWidget host;
        host.setLayoutDirection(Qt::RightToLeft);
        auto *column = new QVBoxLayout(&host);
        QWidget *editor = kind.make(&host);
        column->addWidget(editor->parentWidget() == &host ? editor : editor->parentWidget());
        host.resize(320, 120);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        editor->setFocus();
        // Pending events run first, so that a change of text or direction has reached the layout
        // before the caret's place, in the editor's coordinates, is read.
        const auto caretX = [&] {
            QApplication::processEvents();
            return editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        };
        const auto atRight = [&] { return caretX() > editor->width() - 40; };
        const auto atLeft = [&] { return caretX() < 40; };
        EXPECT_TRUE(atRight()) << caretX() << " of " << editor->width();
        setText(editor, QStringLiteral("سلام"));
        EXPECT_TRUE(atRight());
        setText(editor, QString());
        EXPECT_TRUE(atRight()) << "after the text is cleared";
        // Latin text in an Arabic screen is written from the left.
        setText(editor, QStringLiteral("ab"));
        EXPECT_TRUE(atLeft());
        // Cleared before the switch, because the rule under test is that of an empty field; typed
        // text would keep its own side.
        setText(editor, QString());
        host.setLayoutDirection(Qt::LeftToRight);
        EXPECT_TRUE(atLeft()) << "after a switch to English";
        host.setLayoutDirection(Qt::RightToLeft);
        EXPECT_TRUE(atRight()) << "after a switch back to Arabic";
    }
}
