// The timer editor, the label sheets, the label bar and the delete dialogs
// driven as a user would, on the test's manual clock.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "app/features/focus/focus_provider_access.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_delete.h"
#include "features/focus/ui/focus_editor_sheet.h"
#include "features/focus/ui/focus_label_picker.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_timer_face.h"
#include "services/api.service.h"
#include "services/notices.h"
#include "support/app_test.h"
#include "support/focus_ui_test.h"
#include "support/manual_clock.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/async.h"

namespace quillory::test {
namespace {

// A sheet's task left running while the test acts on the sheet.
template <typename T>
struct Running {
    // Both parts are shared pointers, so the copy inside the coroutine and the copy the test holds
    // see the same result. For a sheet that itself returns an optional there are two layers: the
    // outer one says the sheet has ended, the inner one is empty when it was dismissed.
    std::shared_ptr<std::optional<T>> value = std::make_shared<std::optional<T>>();
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
};

// Starts the task and comes back while the sheet is still open. The task is moved into the
// coroutine's parameters, so it lives as long as the wait does. The value is written before the
// done flag, so a test that sees done can read the value.
template <typename T>
Running<T> run(QCoro::Task<T> &&task, QObject *owner) {
    Running<T> r;
    detach(
        [](QCoro::Task<T> t, Running<T> r) -> QCoro::Task<void> {
            *r.value = co_await std::move(t);
            *r.done = true;
        }(std::move(task), r),
        owner, "test sheet");
    return r;
}

// A void task yields nothing to store, so true stands in its place and tests can handle both kinds
// of sheet alike.
Running<bool> runVoid(QCoro::Task<void> &&task, QObject *owner) {
    Running<bool> r;
    detach(
        [](QCoro::Task<void> t, Running<bool> r) -> QCoro::Task<void> {
            co_await std::move(t);
            *r.value = true;
            *r.done = true;
        }(std::move(task), r),
        owner, "test sheet");
    return r;
}

class FocusEditorLabelsTest : public FocusUiTest {
protected:
    // The sheets need a page beneath them, so an empty one is pushed before each test.
    void SetUp() override {
        FocusUiTest::SetUp();
        window().push(new QWidget);
    }
    // Both arguments are seconds, so a test can ask for lengths that are no whole minute, such as
    // 90. The timer returned is a copy; later changes must be read from the provider again.
    FocusTimer pomodoro(qint64 focusSeconds = 1500, qint64 shortSeconds = 300) {
        FocusNewTimer options;
        options.settings.focusSeconds = focusSeconds;
        options.settings.shortBreakSeconds = shortSeconds;
        return *await(focus->createTimer(QStringLiteral("Study"), options));
    }
    // All labels get the same colour, as the tests tell them apart by name or id.
    FocusLabel label(const QString &name) { return *await(focus->createLabel(name, QStringLiteral("#10B981"))); }
    // The sheets' views have no meta-object of their own: found by name, then narrowed.
    template <typename W>
    W *find(const char *name) {
        // Null means either that no widget has this name or that it is of another type. The
        // pointer belongs to the window and is good only while the sheet is open.
        settleStartedWork();
        return dynamic_cast<W *>(nav->findChild<QWidget *>(QString::fromLatin1(name)));
    }
    FocusEditor *editorShown() { return find<FocusEditor>("focusEditor"); }
    FocusLabelPicker *pickerShown() { return find<FocusLabelPicker>("focusLabelPicker"); }
    // Works through edits, so a validator on the field has its say, which setText() would pass by.
    // An empty text leaves the field cleared, and the "empty focus" case depends on that.
    void type(QLineEdit *field, const QString &text) {
        field->selectAll();
        field->del();
        field->insert(text);
    }
    // Sent straight to the widget, so it works without keyboard focus. A key press that a widget
    // doesn't accept goes on to its parent, which is how Escape in a field can reach the sheet.
    void escape(QWidget *inside) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(inside, &press);
        settleStartedWork();
    }
};

// ---- Editor ------------------------------------------------------------------------------

TEST_F(FocusEditorLabelsTest, EditorFieldsSaveExactSecondsDigitsAndRefuseOutOfRange) {
    // A case either saves, with both saved values set and no error, or is refused, with an error
    // and the saved values left empty. The field is the one typed into and the one whose error is
    // read.
    struct Case {
        const char *what;
        qint64 focusSeconds, shortSeconds;
        const char *field;
        QStringList typed;  // in order; none: untouched
        std::optional<qint64> savedFocus, savedShort;
        QString error;  // a refused save
    };
    // The field shows minutes but the timer keeps seconds. A length of 90 s shows as 2; saving
    // that untouched, or after typing 3 and then 2 again, has to keep 90 and not store 120. The
    // digits "۲۵" are read as 25 and give 25 × 60 = 1500. Zero is allowed for a break but not for
    // focus.
    const std::vector<Case> cases = {
        {"90 s untouched", 90, 300, "focus-min", {}, 90, 300, {}},
        {"90 s after 3 and back to 2", 90, 300, "focus-min", {"3", "2"}, 90, 300, {}},
        {"Persian digits", 600, 300, "focus-min", {"۲۵"}, 1500, 300, {}},
        {"Arabic-Indic digits", 600, 300, "focus-min", {"٢٥"}, 1500, 300, {}},
        {"a break of 0", 1500, 300, "short-min", {"0"}, 1500, 0, {}},
        {"an untouched break of 0", 1500, 0, "short-min", {}, 1500, 0, {}},
        {"focus 0", 1500, 300, "focus-min", {"0"}, {}, {}, "Between 1 and 1440"},
        {"break 121", 1500, 300, "short-min", {"121"}, {}, {}, "Between 0 and 120"},
        {"focus 1441", 1500, 300, "focus-min", {"1441"}, {}, {}, "Between 1 and 1440"},
        {"empty focus", 1500, 300, "focus-min", {""}, {}, {}, "Between 1 and 1440"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FocusTimer t = pomodoro(c.focusSeconds, c.shortSeconds);
        auto result = run(showFocusEditor(nav.get(), context(), t), nav.get());
        auto *editor = editorShown();
        ASSERT_NE(editor, nullptr);
        FocusMinuteField *field = editor->field(QString::fromLatin1(c.field));
        ASSERT_NE(field, nullptr);
        // Only this case checks the text before typing: 90 / 60 is 1.5, shown as the whole minute
        // 2.
        if (QString::fromLatin1(c.what) == "90 s untouched") {
            EXPECT_EQ(field->text(), "2");
        }
        for (const QString &text : c.typed) type(field->input(), text);
        // The awaited save returns for a refusal as well, so both branches below can look at once.
        await(editor->save());
        settleStartedWork();
        const FocusTimer after = *focus->timerById(t.timerUgid);
        if (!c.error.isEmpty()) {
            // A refused save must leave the sheet open and the stored timer as it was. Escape then
            // ends it, and the empty inner value tells a dismissal from a save.
            EXPECT_FALSE(*result.done);
            EXPECT_EQ(field->error(), c.error);
            EXPECT_EQ(after.focusSeconds, c.focusSeconds);
            EXPECT_EQ(after.shortBreakSeconds, c.shortSeconds);
            escape(editor);
            ASSERT_TRUE(*result.done);
            EXPECT_FALSE(result.value->value().has_value());
        } else {
            ASSERT_TRUE(*result.done);
            EXPECT_EQ(result.value->value(), FocusEditorResult::saved);
            EXPECT_EQ(after.focusSeconds, *c.savedFocus);
            EXPECT_EQ(after.shortBreakSeconds, *c.savedShort);
        }
        // Removed so that each case begins with no timer left by the one before.
        await(focus->deleteTimer(t.timerUgid));
    }
}

TEST_F(FocusEditorLabelsTest, ANewTimerTakesTheFunNameOnceAndEscapeSavesNothing) {
    const FocusTimer first = pomodoro();
    // Escape: no result, nothing made.
    auto dismissed = run(showFocusEditor(nav.get(), context()), nav.get());
    auto *editor = editorShown();
    ASSERT_NE(editor, nullptr);
    // Something is typed first, so that Escape has real input to throw away.
    type(editor->nameField(), QStringLiteral("Thesis"));
    escape(editor->nameField());
    ASSERT_TRUE(*dismissed.done);
    EXPECT_FALSE(dismissed.value->value().has_value());
    EXPECT_EQ(focus->timers().size(), 1);

    // A blank name saves the hinted fun name; two quick saves make one timer.
    std::optional<FocusTimer> created;
    // The callback writes to a local by reference, so the optional has to be declared before the
    // sheet starts and outlive it.
    auto saved = run(showFocusEditor(nav.get(), context(), std::nullopt, {}, [&](const FocusTimer &t) { created = t; }),
                     nav.get());
    editor = editorShown();
    ASSERT_NE(editor, nullptr);
    // Spaces alone count as no name, so the hinted one is used.
    type(editor->nameField(), QStringLiteral("   "));
    const QString hint = editor->nameField()->placeholderText();
    const FocusFunName fun = editor->funName();
    EXPECT_EQ(hint, fun.name);
    // Both saves are started before anything is settled, as with a fast double click. Had the
    // second gone through too, the list would hold three timers.
    detach(editor->save(), nav.get(), "save 1");
    detach(editor->save(), nav.get(), "save 2");
    settleStartedWork();
    ASSERT_TRUE(*saved.done);
    EXPECT_EQ(saved.value->value(), FocusEditorResult::saved);
    ASSERT_EQ(focus->timers().size(), 2);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->name, hint);
    EXPECT_EQ(created->emoji, fun.emoji);
    const FocusTimer made = *focus->timerById(created->timerUgid);
    EXPECT_EQ(made.kind, FocusKind::pomodoro);
    EXPECT_EQ(made.focusSeconds, 1500);
    EXPECT_EQ(made.shortBreakSeconds, 300);
    EXPECT_EQ(made.longBreakSeconds, 900);
    EXPECT_EQ(made.roundsBeforeLongBreak, 4);
    EXPECT_TRUE(made.autoStartBreaks);
    EXPECT_FALSE(made.autoStartFocus);
    // A new timer goes to the end: one step beyond the last sort order in the list.
    EXPECT_EQ(made.sortOrder, first.sortOrder + FocusProvider::kSortStep);
    EXPECT_EQ(made.state, FocusState::idle);
    EXPECT_FALSE(made.minimalView.has_value());
}

// A countdown of 95 s shows as 2 minutes, while the hidden pomodoro field holds its own default of
// 25. Each kind keeps its own field, so switching back and forth must not lose the typed 7.
TEST_F(FocusEditorLabelsTest, KindChangesKeepHiddenValuesAndColourTapsClear) {
    FocusNewTimer options;
    options.kind = FocusKind::countdown;
    options.settings.focusSeconds = 95;
    options.settings.color = QStringLiteral("#FF6B57");
    const FocusTimer t = *await(focus->createTimer(QStringLiteral("Read"), options));
    auto result = run(showFocusEditor(nav.get(), context(), t), nav.get());
    auto *editor = editorShown();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->field("countdown-min")->text(), "2");
    EXPECT_EQ(editor->field("focus-min")->text(), "25");
    type(editor->field("countdown-min")->input(), QStringLiteral("7"));
    editor->setKind(FocusKind::pomodoro);
    editor->setKind(FocusKind::countdown);
    EXPECT_EQ(editor->field("countdown-min")->text(), "7");
    editor->pickColor(QStringLiteral("#FF6B57"));  // the chosen one: cleared
    EXPECT_FALSE(editor->color().has_value());
    // From 4, three steps down reach 1 and the fourth has to stay there, since a long break needs
    // at least one round before it.
    editor->stepRounds(-1);
    editor->stepRounds(-1);
    editor->stepRounds(-1);
    editor->stepRounds(-1);
    EXPECT_EQ(editor->rounds(), 1);
    editor->setKind(FocusKind::pomodoro);
    // Saved as a pomodoro, so the focus field decides the length: 25 × 60 = 1500, with neither the
    // old 95 seconds nor the typed 7 minutes carried over.
    await(editor->save());
    settleStartedWork();
    ASSERT_TRUE(*result.done);
    const FocusTimer after = *focus->timerById(t.timerUgid);
    EXPECT_EQ(after.kind, FocusKind::pomodoro);
    EXPECT_EQ(after.focusSeconds, 1500);  // whole minutes: the timer was no pomodoro
    EXPECT_FALSE(after.color.has_value());
    EXPECT_EQ(after.roundsBeforeLongBreak, 1);
}

TEST_F(FocusEditorLabelsTest, AtOneHundredTimersOnlyAnExistingTimerOpens) {
    FocusTimer any;
    // Fills the list to its limit and leaves the last timer made in the variable, to be opened
    // below.
    for (int i = 0; i < FocusProvider::kMaxTimers; ++i) any = *await(focus->createTimer(QStringLiteral("T")));
    // Refused at once, before the toast's own time can run out.
    auto refused = run(showFocusEditor(nav.get(), context()), nav.get());
    EXPECT_EQ(ToastService::currentMessage(), "You can have up to 100 timers.");
    settleStartedWork();
    ASSERT_TRUE(*refused.done);
    EXPECT_FALSE(refused.value->value().has_value());
    // The refused task has ended with an empty result and built no sheet. The limit is on making
    // timers, so opening one that exists must still work.
    EXPECT_EQ(nav->findChild<QWidget *>("focusEditor"), nullptr);
    auto open = run(showFocusEditor(nav.get(), context(), any), nav.get());
    EXPECT_NE(editorShown(), nullptr);
    // Closed here so that the sheet's task ends while the test's window is still up.
    escape(editorShown());
}

TEST_F(FocusEditorLabelsTest, AnOpenSheetOverAnIdleFaceAddsNoTicker) {
    const FocusTimer t = pomodoro();
    nav->push(new FocusTimerFace(context(), t.timerUgid, {}));
    settleStartedWork();
    // Counted with the face already shown, so the later comparison covers only what the editor
    // adds.
    const int owners = FocusProviderTestAccess::tickerOwnerCount(*focus);
    EXPECT_FALSE(FocusProviderTestAccess::tickerArmed(*focus));
    auto result = run(showFocusEditor(nav.get(), context(), t), nav.get());
    ASSERT_NE(editorShown(), nullptr);
    // Three seconds on the clock give a ticker wrongly started by the sheet time to show up.
    clock().advance(3000);
    settleStartedWork();
    EXPECT_EQ(FocusProviderTestAccess::tickerOwnerCount(*focus), owners);
    EXPECT_FALSE(FocusProviderTestAccess::tickerArmed(*focus));
    escape(editorShown());
}

// ---- Delete dialogs --------------------------------------------------------------------

TEST_F(FocusEditorLabelsTest, DeleteKeepsTimeByDefaultAndOfflineWithTimeKeepsEverything) {
    const FocusTimer kept = pomodoro();
    auto first =
        run(deleteFocusTimerAsking(nav.get(), context().focusProvider(), FocusPalette::of(context()), kept), nav.get());
    // No choice is touched before confirming, so this tests what the dialog has selected when it
    // opens.
    auto *confirm = find<QAbstractButton>("focus-delete-confirm");
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    settleStartedWork();
    ASSERT_TRUE(*first.done);
    EXPECT_TRUE(first.value->value());
    EXPECT_FALSE(focus->timerById(kept.timerUgid));

    // Offline, "Delete its time too": the toast, and the timer stays.
    focus->setOnlineCheck([] { return false; });
    // The connection check stays off from here on. Making a timer or a label still works, as both
    // are kept locally first.
    const FocusTimer t = pomodoro();
    auto second =
        run(deleteFocusTimerAsking(nav.get(), context().focusProvider(), FocusPalette::of(context()), t), nav.get());
    auto *withTime = find<QRadioButton>("focus-delete-withTime");
    ASSERT_NE(withTime, nullptr);
    withTime->click();
    find<QAbstractButton>("focus-delete-confirm")->click();
    settleStartedWork();
    ASSERT_TRUE(*second.done);
    // False tells the caller that nothing was deleted, the same answer as for a cancel.
    EXPECT_FALSE(second.value->value());
    EXPECT_TRUE(focus->timerById(t.timerUgid));
    EXPECT_EQ(ToastService::currentMessage(), "Couldn't clear. Check your connection.");

    // Cancel changes nothing.
    const FocusLabel work = label(QStringLiteral("Work"));
    auto third =
        run(deleteFocusLabelAsking(nav.get(), context().focusProvider(), FocusPalette::of(context()), work), nav.get());
    find<QAbstractButton>("focus-delete-cancel")->click();
    settleStartedWork();
    ASSERT_TRUE(*third.done);
    EXPECT_FALSE(third.value->value());
    EXPECT_TRUE(focus->labelById(work.labelUgid));
}

// ---- Label picker, editor, manager -----------------------------------------------------

TEST_F(FocusEditorLabelsTest, PickerMatchesCreatesAndSubmits) {
    const FocusLabel work = label(QStringLiteral("Work"));
    label(QStringLiteral("Homework"));
    label(QStringLiteral("Sport"));
    struct Case {
        const char *query;
        QStringList chips;  // the picker's label chips in order
        bool createChip;
        std::optional<QString> submitPicks;  // by name; none: creates (or nothing for blank)
    };
    // Matching looks inside names and ignores case, so "wo" finds Work and Homework; with two hits
    // and no exact one, submitting creates "wo". "work" also finds two but equals one, so that one
    // is picked and no create chip is shown. "spo" has a single hit, which wins over creating. The
    // label "wo" made by the first case doesn't contain the later queries, so it can't disturb
    // them.
    const std::vector<Case> cases = {
        {"wo", {"Work", "Homework"}, true, std::nullopt},
        {"work", {"Work", "Homework"}, false, QStringLiteral("Work")},
        {"spo", {"Sport"}, true, QStringLiteral("Sport")},
        {"   ", {}, false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        auto result = run(showFocusLabelPicker(nav.get(), context(), work.labelUgid), nav.get());
        auto *picker = pickerShown();
        ASSERT_NE(picker, nullptr);
        // The empty query lists all, then "No label".
        EXPECT_NE(picker->findChild<QWidget *>("focus-pick-none"), nullptr);
        picker->search()->setText(QString::fromUtf8(c.query));
        settleStartedWork();
        QStringList chips;
        // Collects the label chips alone. The create and "No label" chips share the name prefix
        // and have to be left out by name.
        for (QAbstractButton *b : picker->findChildren<QAbstractButton *>()) {
            auto *chip = dynamic_cast<FocusLabelChip *>(b);
            if (chip && chip->objectName().startsWith("focus-pick-") && chip->objectName() != "focus-pick-create" &&
                chip->objectName() != "focus-pick-none")
                chips << chip->chipText();
        }
        // A blank query lists all labels, including one made by an earlier case, so the chips
        // aren't compared there.
        if (QString::fromUtf8(c.query).trimmed().isEmpty())
            chips.clear();
        else
            EXPECT_EQ(chips, c.chips);
        EXPECT_EQ(picker->findChild<QWidget *>("focus-pick-create") != nullptr, c.createChip);
        EXPECT_EQ(picker->findChild<QWidget *>("focus-pick-none") != nullptr,
                  QString::fromUtf8(c.query).trimmed().isEmpty());
        // Taken before submitting, to prove that creating adds exactly one label.
        const int before = int(focus->sortedLabels().size());
        picker->submit();
        settleStartedWork();
        // The pick is tested before the create chip, because "spo" has both and submitting it has
        // to pick.
        if (c.submitPicks) {
            ASSERT_TRUE(*result.done);
            const auto picked = focus->labelById(result.value->value()->labelUgid);
            ASSERT_TRUE(picked);
            EXPECT_EQ(picked->name, *c.submitPicks);
        } else if (c.createChip) {
            ASSERT_TRUE(*result.done);
            EXPECT_EQ(int(focus->sortedLabels().size()), before + 1);
            EXPECT_EQ(focus->labelById(result.value->value()->labelUgid)->name, QString::fromUtf8(c.query));
        } else {
            // Submitting blank text does nothing and leaves the picker open, so it has to be
            // closed before the next case.
            EXPECT_FALSE(*result.done);
            escape(picker->search());
            ASSERT_TRUE(*result.done);
            EXPECT_FALSE(result.value->value().has_value());
        }
    }
}

TEST_F(FocusEditorLabelsTest, TheSixtyFirstLabelShowsTheLimitAndThePickerStaysOpen) {
    for (int i = 0; i < FocusProvider::kMaxLabels; ++i) label(QStringLiteral("L%1").arg(i));
    QStringList notices;
    // Listens to the notices themselves, so the message is caught even if its toast has already
    // gone. The window as context object ends the connection with it.
    QObject::connect(&context().notices(), &Notices::info, nav.get(),
                     [&](const QString &m, auto, auto) { notices << m; });
    auto result = run(showFocusLabelPicker(nav.get(), context(), std::nullopt), nav.get());
    auto *picker = pickerShown();
    ASSERT_NE(picker, nullptr);
    picker->search()->setText(QStringLiteral("One more"));
    picker->submit();
    settleStartedWork();
    EXPECT_FALSE(*result.done);
    // Besides staying open, the picker must leave its busy state, or the user could not try
    // another name or pick a label.
    EXPECT_FALSE(picker->busy());
    EXPECT_TRUE(notices.contains("You can have up to 60 labels.")) << notices.join("|").toStdString();
    EXPECT_EQ(int(focus->sortedLabels().size()), FocusProvider::kMaxLabels);
    escape(picker->search());
}

TEST_F(FocusEditorLabelsTest, LabelEditorNamesExistOnlyForANonEmptyName) {
    const FocusLabel work = label(QStringLiteral("Work"));
    label(QStringLiteral("Sport"));
    auto result =
        runVoid(editFocusLabel(nav.get(), context().focusProvider(), FocusPalette::of(context()), work), nav.get());
    auto *name = find<QLineEdit>("focusLabelEditorName");
    ASSERT_NE(name, nullptr);
    // The error label exists all along, and only its visibility changes. isVisibleTo() asks about
    // hiding below the window, so it doesn't depend on the window itself being on screen.
    auto *error = find<QLabel>("focusLabelEditorError");
    auto *save = find<QAbstractButton>("focus-label-editor-save");
    // Differs from the existing Sport only in case and is still refused as taken.
    type(name, QStringLiteral("sport"));
    save->click();
    settleStartedWork();
    EXPECT_FALSE(*result.done);
    EXPECT_TRUE(error->isVisibleTo(name->window()));
    QTest::keyClick(name, Qt::Key_X);  // an edit clears it
    EXPECT_FALSE(error->isVisibleTo(name->window()));
    // An empty name is refused too, but silently: the message would be untrue, as no label has
    // that name.
    type(name, QStringLiteral("  "));
    save->click();
    settleStartedWork();
    EXPECT_FALSE(*result.done);
    EXPECT_FALSE(error->isVisibleTo(name->window()));
    type(name, QStringLiteral("Deep work"));
    save->click();
    settleStartedWork();
    EXPECT_TRUE(*result.done);
    // Looked up by the old id: a rename keeps the label and changes its name only.
    EXPECT_EQ(focus->labelById(work.labelUgid)->name, "Deep work");
}

TEST_F(FocusEditorLabelsTest, ManagerListsLabelsLiveAndItsDeleteGoesThroughTheDialog) {
    const FocusLabel work = label(QStringLiteral("Work"));
    auto result = runVoid(showFocusLabelManager(nav.get(), context()), nav.get());
    // The temporary string lives until the end of the whole statement, so the pointer from c_str()
    // is good for the search inside it.
    ASSERT_NE(find<QWidget>(("focus-manage-" + work.labelUgid.toStdString()).c_str()), nullptr);
    // Made while the manager is open; its row has to appear without the sheet being opened again.
    const FocusLabel sport = label(QStringLiteral("Sport"));
    ASSERT_NE(find<QWidget>(("focus-manage-" + sport.labelUgid.toStdString()).c_str()), nullptr);
    // The button in the row only opens the dialog. The next find() settles first, so the confirm
    // button is there to be clicked.
    find<QAbstractButton>(("focus-manage-delete-" + work.labelUgid.toStdString()).c_str())->click();
    find<QAbstractButton>("focus-delete-confirm")->click();
    settleStartedWork();
    EXPECT_FALSE(focus->labelById(work.labelUgid));
    EXPECT_EQ(find<QWidget>(("focus-manage-" + work.labelUgid.toStdString()).c_str()), nullptr);
    // The manager stays open after a deletion, so several labels can be handled in one visit.
    EXPECT_FALSE(*result.done);
}

// ---- Ask sheet -------------------------------------------------------------------------

TEST_F(FocusEditorLabelsTest, TheAskSheetFilesWithTheLabelOrClosesWhenTheControllerFiled) {
    const FocusLabel work = label(QStringLiteral("Work"));
    // The sheet can end in two ways: the user picks a label, or the hold time runs out and the
    // provider files the session without one.
    for (const bool pick : {true, false}) {
        SCOPED_TRACE(pick ? "picked" : "filed by the controller");
        const FocusTimer t = pomodoro();
        await(focus->start(t.timerUgid));
        clock().advance(60'000);
        const std::optional<FocusUnfiled> held = await(focus->stopAndAsk(t.timerUgid));
        ASSERT_TRUE(held);
        // Clears a toast left by an earlier step or turn, so the message checked at the end can
        // only come from the sheet.
        ToastService::hideCurrentToast();
        auto result = runVoid(askFocusLabel(nav.get(), context(), *held, t.name), nav.get());
        auto *picker = pickerShown();
        ASSERT_NE(picker, nullptr);
        if (pick) {
            find<QAbstractButton>(("focus-pick-" + work.labelUgid.toStdString()).c_str())->click();
            settleStartedWork();
            ASSERT_TRUE(*result.done);
            EXPECT_EQ(ToastService::currentMessage(), "Saved to Work");
            // Stays false if the held session isn't among the pending ones, so a lost session
            // fails the check as well as a wrong label.
            bool labelled = false;
            for (const FocusSession &s : focus->pendingSessions())
                if (held->sessionIds().contains(s.sessionUgid)) labelled = s.labelUgid == work.labelUgid;
            EXPECT_TRUE(labelled);
        } else {
            // Moves the clock by the full hold time. The provider then files by itself, and the
            // sheet has to notice, close and say nothing.
            clock().advance(FocusProvider::kHoldMs);
            settleStartedWork();
            ASSERT_TRUE(*result.done);
            EXPECT_TRUE(ToastService::currentMessage().isEmpty()) << ToastService::currentMessage().toStdString();
        }
        // However the sheet ended, the session may no longer be waiting, or it could be filed a
        // second time.
        EXPECT_FALSE(focus->isUnfiled(*held));
        EXPECT_EQ(nav->findChild<QWidget *>("focusLabelPicker"), nullptr);
    }
}

// ---- Label bar -------------------------------------------------------------------------

TEST_F(FocusEditorLabelsTest, TheLabelBarOffersSixChipsIdleAndOneWhileRunning) {
    QList<FocusLabel> labels;
    for (int i = 0; i < 8; ++i) {
        labels << label(QStringLiteral("L%1").arg(i));
        // A second between labels gives each its own creation time, so the order doesn't rest on
        // ties.
        clock().advance(1000);
    }
    const QList<FocusLabel> sorted = focus->sortedLabels();
    const FocusTimer t = pomodoro();
    // The seventh label is chosen because it lies outside the first six, so it can only appear if
    // the bar brings the selected one in.
    await(focus->setTimerLabel(t.timerUgid, sorted[6].labelUgid));
    // Stands alone with no parent and on the stack, so it is gone before the fixture takes down
    // the context it uses.
    FocusLabelBar bar(context(), t.timerUgid, FocusPalette::of(context()));
    const auto names = [&] {
        settleStartedWork();
        QStringList out;
        for (FocusLabelChip *chip : bar.chips()) out << chip->objectName();
        return out;
    };
    // The order is read again after the label was set. The selected label comes first and the
    // first five of this list follow, which makes six chips out of eight labels.
    const QList<FocusLabel> now = focus->sortedLabels();
    QStringList expected{"focus-label-" + sorted[6].labelUgid};
    for (int i = 0; i < 5; ++i) expected << "focus-label-" + now[i].labelUgid;
    EXPECT_EQ(names(), expected);
    ASSERT_NE(bar.findChild<QWidget *>("focus-label-add"), nullptr);

    // Tapping the selected chip clears the run label.
    bar.findChild<QAbstractButton *>("focus-label-" + sorted[6].labelUgid)->click();
    settleStartedWork();
    EXPECT_FALSE(focus->labelOf(t.timerUgid));

    await(focus->start(t.timerUgid));
    // The click above cleared the label, so the one chip left during a run has no name to show and
    // invites adding one.
    EXPECT_EQ(names(), QStringList{"focus-label-current"});
    EXPECT_EQ(bar.chips().first()->chipText(), "Add label");
}

}  // namespace
}  // namespace quillory::test
