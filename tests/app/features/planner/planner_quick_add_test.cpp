// The planner's quick add field and its add sheet, typed into as a user
// would, with the focus controller's labels.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_label_picker.h"
#include "features/planner/planner.provider.h"
#include "features/planner/ui/planner_parts.h"
#include "features/todo/ui/todo_editor_sheet.h"
#include "l10n/texts/todo_texts.h"
#include "support/focus_ui_test.h"
#include "ui/overlay_host.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// Types into a PlannerQuickAdd, alone in a host page or inside the add sheet, and compares the
// day, title and label it hands to its onAdd seam with expected triples. The seams write into the
// fixture: submitted tasks gather in a list in the order they were sent, and the label picker is a
// coroutine that stays open until the test fires an event. That pause lets a test look at the
// field while the picker is up. The helpers that type and press Enter let started work settle
// before they return, so checks can follow them directly.
struct Added {
    QString day, title;
    std::optional<QString> label;
    bool operator==(const Added &) const = default;
};

class PlannerQuickAddTest : public FocusUiTest {
protected:
    void SetUp() override {
        FocusUiTest::SetUp();
        // The typed titles are guessed against this name, and the ring and label checks compare
        // with its colour and ugid. Renaming it means changing the titles below as well.
        gym = *await(focus->createLabel(QStringLiteral("Gym"), QStringLiteral("#10B981")));
        window();
        host = new QWidget;
        nav->push(host);
        settleStartedWork();
    }
    // The callbacks capture this, so a widget built from them may only call back while the fixture
    // lives.
    PlannerQuickAddSeams seams() {
        PlannerQuickAddSeams s;
        s.palette = TodoPalette::of(context().themeProvider(), context().localeProvider());
        s.focus = focus;
        s.onAdd = [this](const QString &day, const QString &title, const std::optional<QString> &label) {
            added.append({day, title, label});
        };
        // Notes the current label and the open state before it suspends, and reads pickerAnswer
        // after it resumes. A test therefore sets the answer before it fires pickerDone.
        s.pickLabel = [this](QWidget *,
                             std::optional<QString> current) -> QCoro::Task<std::optional<FocusLabelChoice>> {
            pickerAskedWith = current;
            pickerOpen = true;
            co_await waitForSignal(&pickerDone, &AsyncEvent::fired, nullptr, std::chrono::seconds(60));
            pickerOpen = false;
            co_return pickerAnswer;
        };
        return s;
    }
    // Meant for one call per test: QWidget::setLayout does not replace a layout that is already
    // there.
    PlannerQuickAdd *field(std::function<void()> onBlur = {}) {
        auto *f = new PlannerQuickAdd(seams(), QStringLiteral("2024-03-20"), QStringLiteral("Add a task"), true,
                                      std::move(onBlur), false, host);
        host->setLayout(new QVBoxLayout);
        host->layout()->addWidget(f);
        f->show();
        settleStartedWork();
        // The focus is set after show, because a hidden widget does not take it at once.
        f->field()->editor()->setFocus();
        return f;
    }
    static void type(PlannerQuickAdd *f, const QString &text) {
        QTest::keyClicks(f->field()->editor(), text);
        settleStartedWork();
    }
    static void enter(PlannerQuickAdd *f) {
        QTest::keyClick(f->field()->editor(), Qt::Key_Return);
        settleStartedWork();
    }

    FocusLabel gym;
    QWidget *host = nullptr;
    QList<Added> added;
    AsyncEvent pickerDone;
    // Two layers: empty means the picker returned no choice, while a choice that holds nullopt
    // means the user chose to have no label.
    std::optional<FocusLabelChoice> pickerAnswer;
    std::optional<QString> pickerAskedWith;
    bool pickerOpen = false;
};

TEST_F(PlannerQuickAddTest, EnterAddsWithTheGuessedLabelClearsAndKeepsTheFocus) {
    PlannerQuickAdd *f = field();
    // The guess has to match "Gym" in spite of the lower case and the exclamation mark.
    type(f, QStringLiteral("go to the gym!"));
    EXPECT_TRUE(f->sendButton()->isVisible());
    EXPECT_TRUE(f->ringGuessOnly());
    EXPECT_EQ(f->ringColor(), QColor(QStringLiteral("#10B981")));
    EXPECT_TRUE(f->hintLine()->isVisible());
    EXPECT_EQ(f->hintLine()->text(), QStringLiteral("Gym · ") + todoTexts().plannerEnterToAdd());
    // A label name is the user's own text; as plain text it is not read as markup.
    EXPECT_EQ(f->hintLine()->textFormat(), Qt::PlainText);
    enter(f);
    type(f, QStringLiteral("read notes"));
    EXPECT_FALSE(f->hintLine()->isVisible()) << "no label name, no hint";
    EXPECT_FALSE(f->ringGuessOnly());
    EXPECT_EQ(f->ringColor(), TodoPalette::of(context().themeProvider(), context().localeProvider()).faint());
    enter(f);
    EXPECT_EQ(added, (QList<Added>{{"2024-03-20", "go to the gym!", gym.labelUgid}, {"2024-03-20", "read notes", {}}}));
    EXPECT_TRUE(f->field()->text().isEmpty());
    // Key events go straight to the editor they are given, focused or not, so typing the second
    // title proves nothing about the focus. This check does.
    EXPECT_EQ(QApplication::focusWidget(), f->field()->editor());
}

TEST_F(PlannerQuickAddTest, SpacesAloneShowNoSendButtonAndAddNothingAndTheLengthStopsAt500) {
    PlannerQuickAdd *f = field();
    type(f, QStringLiteral("    "));
    EXPECT_FALSE(f->sendButton()->isVisible());
    enter(f);
    EXPECT_TRUE(added.isEmpty());
    // Filling the field in one step leaves just the 501st character to come from the keyboard.
    f->field()->setText(QString(500, QLatin1Char('a')));
    type(f, QStringLiteral("b"));
    EXPECT_EQ(f->field()->text(), QString(500, QLatin1Char('a'))) << "the 501st character is not taken";
}

TEST_F(PlannerQuickAddTest, APickOverridesTheGuessUntilTheNextSubmitAndNoLabelSilencesIt) {
    const FocusLabel read = *await(focus->createLabel(QStringLiteral("Reading"), QStringLiteral("#6366F1")));
    PlannerQuickAdd *f = field();
    type(f, QStringLiteral("gym"));
    // The ring opens the picker for the guessed label.
    pickerAnswer = FocusLabelChoice{read.labelUgid};
    f->ring()->click();
    settleStartedWork();
    ASSERT_TRUE(pickerOpen);
    EXPECT_EQ(pickerAskedWith, gym.labelUgid);
    pickerDone.fire();
    // pickerOpen turns false inside the seam before the widget has the answer, hence the extra
    // settling after this wait.
    ASSERT_TRUE(waitUntil([&] { return !pickerOpen; }));
    settleStartedWork();
    EXPECT_TRUE(f->picked());
    EXPECT_FALSE(f->ringGuessOnly());
    EXPECT_EQ(f->hintLine()->text(), QStringLiteral("Reading · ") + todoTexts().plannerEnterToAdd());
    EXPECT_EQ(QApplication::focusWidget(), f->field()->editor()) << "the focus comes back";
    enter(f);
    // Choosing no label also holds until the submit.
    type(f, QStringLiteral("gym again"));
    // An engaged choice without a label. The title contains "gym", so without this pick the guess
    // would label it.
    pickerAnswer = FocusLabelChoice{std::nullopt};
    f->ring()->click();
    settleStartedWork();
    pickerDone.fire();
    ASSERT_TRUE(waitUntil([&] { return !pickerOpen; }));
    settleStartedWork();
    enter(f);
    // No pick is made for this third title, so the gym label in its result shows that the guess
    // came back after the submit.
    type(f, QStringLiteral("gym later"));
    enter(f);
    EXPECT_EQ(added, (QList<Added>{{"2024-03-20", "gym", read.labelUgid},
                                   {"2024-03-20", "gym again", {}},
                                   {"2024-03-20", "gym later", gym.labelUgid}}));
}

TEST_F(PlannerQuickAddTest, LosingTheFocusEmptyCallsTheCloseCallbackButNotWithTextOrWhileThePickerIsOpen) {
    int closes = 0;
    PlannerQuickAdd *f = field([&] { ++closes; });
    // A second place for the focus to go. It needs no layout, but must be visible to take the
    // focus.
    QLineEdit other(host);
    other.show();
    // Goes away and comes back, so the next blur starts with the focus in the field again.
    const auto blur = [&] {
        other.setFocus();
        settleStartedWork();
        f->field()->editor()->setFocus();
        settleStartedWork();
    };
    type(f, QStringLiteral("   "));
    blur();
    EXPECT_EQ(closes, 1) << "only spaces count as empty";
    type(f, QStringLiteral("gym"));
    blur();
    EXPECT_EQ(closes, 1) << "typed text stays";
    // Emptied first, so that the open picker is the one thing left that can hold the close
    // callback back.
    f->field()->setText(QString());
    f->ring()->click();
    settleStartedWork();
    ASSERT_TRUE(pickerOpen);
    other.setFocus();
    settleStartedWork();
    EXPECT_EQ(closes, 1) << "the picker holds the focus away";
    pickerDone.fire();
    ASSERT_TRUE(waitUntil([&] { return !pickerOpen; }));
    settleStartedWork();
    // Escape clears and then closes.
    type(f, QStringLiteral("half"));
    QTest::keyClick(f->field()->editor(), Qt::Key_Escape);
    settleStartedWork();
    EXPECT_TRUE(f->field()->text().isEmpty());
    // One call for the spaces and one for Escape. If Escape also counted a later loss of focus,
    // this would be 3.
    EXPECT_EQ(closes, 2);
}

TEST_F(PlannerQuickAddTest, TheAddSheetShowsTheDayAndStaysOpenForTheNextTitleUntilEscape) {
    PlannerProvider &planner = context().plannerProvider();
    // The seams carry the 20th while the sheet is opened for the 21st, so the day checked below
    // can only come from the argument.
    PlannerAddSheetSeams s{seams(), planner.calendar(), PlannerSettings{}, QStringLiteral("en"),
                           QStringLiteral("2024-03-20")};
    bool closed = false;
    // The coroutine gets its values as parameters, which are copied into its frame. Captures would
    // live in the temporary lambda and be gone after this statement.
    detach(
        [](QWidget *w, PlannerAddSheetSeams s, bool *closed) -> QCoro::Task<void> {
            co_await showPlannerAddSheet(w, std::move(s), QStringLiteral("2024-03-21"));
            *closed = true;
        }(host, s, &closed),
        host, "add sheet");
    settleStartedWork();
    auto *add = nav->findChild<PlannerQuickAdd *>();
    ASSERT_NE(add, nullptr);
    auto *title = nav->findChild<PlannerLongDayText *>();
    ASSERT_NE(title, nullptr);
    // The day text is filled in later than the sheet appears, so its content is read after this
    // wait.
    ASSERT_TRUE(waitUntil([&] { return title->shown().has_value(); }));
    EXPECT_TRUE(title->text().contains(QStringLiteral("March"))) << title->text().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), add->field()->editor()) << "autofocus";
    type(add, QStringLiteral("first"));
    enter(add);
    type(add, QStringLiteral("second"));
    enter(add);
    EXPECT_FALSE(closed);
    EXPECT_EQ(added.size(), 2);
    EXPECT_EQ(added.last().day, QStringLiteral("2024-03-21"));
    QTest::keyClick(add->field()->editor(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return closed; }));
}

}  // namespace
}  // namespace quillory::test
