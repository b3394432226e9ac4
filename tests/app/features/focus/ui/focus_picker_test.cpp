// Focusing on a todo through the timer picker, the timer manager and the
// task line, driven as a user would on the test's manual clock.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include "app/features/focus/focus_provider_access.h"
#include "app/features/todo/todo_test_support.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/focus/ui/focus_clock_text.h"
#include "features/focus/ui/focus_editor_sheet.h"
#include "features/focus/ui/focus_icons.h"
#include "features/focus/ui/focus_screen.h"
#include "features/focus/ui/focus_task_line.h"
#include "features/focus/ui/focus_timer_face.h"
#include "features/focus/ui/focus_timer_manager.h"
#include "features/focus/ui/focus_timer_picker.h"
#include "features/focus/ui/pomodoro_clock.painter.h"
#include "features/todo/todo.provider.h"
#include "features/todo/ui/todo_actions.h"
#include "l10n/texts/focus_texts.h"
#include "services/api.service.h"
#include "support/app_test.h"
#include "support/focus_ui_test.h"
#include "support/manual_clock.h"
#include "ui/navigator.h"
#include "ui/overlay_host.h"
#include "ui/toast.service.h"
#include "utils/async.h"
#include "widgets/common/elided_label.h"

namespace quillory::test {
namespace focus_picker {

// The focus views have no meta-object of their own: found by name, then narrowed.
template <typename W>
W *childOf(QWidget *parent, const char *name) {
    // Gives null for a null parent, for a missing name and for a widget of another type. Several
    // rows can hold a child of the same name, so callers pass the row or tile they mean as the
    // parent.
    return parent ? dynamic_cast<W *>(parent->findChild<QWidget *>(QString::fromLatin1(name))) : nullptr;
}

const QString kTodo = QStringLiteral("todo-essay-01");
const QString kOtherTodo = QStringLiteral("todo-slides-02");

// Runs the focus flows on a plain page inside the test navigator. Flows that wait for the user are
// detached, then driven by object name through find and click, which settle started work so that
// sheets and rows exist when they are looked up.
class FocusPickerTest : public FocusUiTest {
protected:
    void SetUp() override {
        FocusUiTest::SetUp();
        test::putTodos(context().todoProvider(), {test::todo(kTodo, QStringLiteral("Essay draft"), false),
                                                  test::todo(kOtherTodo, QStringLiteral("Slides"), false)});
        page = new QWidget;
        window().push(page);
        settleStartedWork();
    }
    // Creates a timer and then moves the clock by a second, so timers made in a row get different
    // edit stamps and a definite newest-first order. The result is a snapshot; later state has to
    // be read again through timerById.
    FocusTimer timer(const QString &name, FocusKind kind = FocusKind::pomodoro, qint64 focusSeconds = 1500) {
        FocusNewTimer options;
        options.kind = kind;
        options.settings.focusSeconds = focusSeconds;
        const FocusTimer t = *await(focus->createTimer(name, options));
        clock().advance(1000);
        return t;
    }
    template <typename W>
    W *find(const QString &name) {
        // Settling first lets sheets and redraws from the previous step appear. The search covers
        // the whole navigator and gives null when the name is missing or the type differs.
        settleStartedWork();
        return dynamic_cast<W *>(nav->findChild<QWidget *>(name));
    }
    // A missing button fails the test, but the assertion returns only from this helper, so the
    // caller carries on with its next line.
    void click(const QString &name) {
        auto *button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
        settleStartedWork();
    }
    // Runs the flow for the essay todo until it waits on the picker.
    std::shared_ptr<bool> focusOnEssay(std::optional<QString> labelUgid = std::nullopt) {
        // Shared between the test and the coroutine, so the flag stays valid whichever of them
        // ends first. It turns true when the flow finishes, also when the user dismissed the
        // picker.
        auto done = std::make_shared<bool>(false);
        // The lambda captures nothing and takes the flow and the flag as parameters. Parameters
        // taken by value live in the coroutine's frame, whereas captures would be gone with the
        // temporary lambda at the first suspension.
        detach(
            [](QCoro::Task<void> flow, std::shared_ptr<bool> done) -> QCoro::Task<void> {
                co_await std::move(flow);
                *done = true;
            }(focusOnTask(page, context(), std::move(labelUgid), QStringLiteral("Essay draft"), kTodo), done),
            page, "test focus on");
        settleStartedWork();
        return done;
    }
    bool focusScreenShown() { return find<QWidget>(QStringLiteral("focusScreen")) != nullptr; }

    QWidget *page = nullptr;
};

// ---- Order --------------------------------------------------------------------------------

TEST(FocusPickerOrder, RunningThenPausedThenIdleNewestEditFirstThenInputOrder) {
    // Sets just the fields that matter for the order; name and settings keep their defaults.
    const auto make = [](const char *id, FocusState state, qint64 stamp) {
        FocusTimer t;
        t.timerUgid = QString::fromLatin1(id);
        t.state = state;
        t.clientUpdatedAtMs = stamp;
        return t;
    };
    struct Case {
        const char *what;
        QList<FocusTimer> input;
        QStringList expected;
    };
    // The state outranks the stamp: running-old with stamp 50 comes before idle-new with 900.
    // Stamps count only within one state, where 300, 200, 100 gives b, c, a, and equal stamps need
    // a stable sort to keep x, y, z.
    const QList<Case> cases = {
        {"groups before stamps",
         {make("idle-new", FocusState::idle, 900), make("paused-old", FocusState::paused, 100),
          make("running-old", FocusState::running, 50)},
         {"running-old", "paused-old", "idle-new"}},
        {"newest edit first within a group",
         {make("a", FocusState::idle, 100), make("b", FocusState::idle, 300), make("c", FocusState::idle, 200)},
         {"b", "c", "a"}},
        {"equal stamps keep the input order",
         {make("x", FocusState::paused, 5), make("y", FocusState::paused, 5), make("z", FocusState::paused, 5)},
         {"x", "y", "z"}},
        {"empty", {}, {}},
    };
    for (const Case &c : cases) {
        // Kept to show that ordering works on a list of its own and leaves the caller's as it was.
        const QList<FocusTimer> before = c.input;
        QStringList ids;
        for (const FocusTimer &t : focusPickerOrder(c.input)) ids << t.timerUgid;
        EXPECT_EQ(ids, c.expected) << c.what;
        EXPECT_EQ(c.input, before) << c.what;
    }
}

// ---- Focusing on a todo -------------------------------------------------------------------

TEST_F(FocusPickerTest, PickingAnExistingTimerAsksOnlyForAnotherItem) {
    // asks tells whether the start-over question must appear, and confirm which button is then
    // pressed; confirm has no effect where nothing is asked.
    struct Case {
        const char *what;
        FocusState state;
        std::optional<QString> runTodo;
        bool asks;
        bool confirm;
        bool restarts;  // a new run on the essay
    };
    const QList<Case> cases = {
        {"idle starts without asking", FocusState::idle, std::nullopt, false, false, true},
        {"running on the same item neither asks nor restarts", FocusState::running, kTodo, false, false, false},
        {"paused on the same item stays paused", FocusState::paused, kTodo, false, false, false},
        {"running on another item, confirmed", FocusState::running, kOtherTodo, true, true, true},
        {"running on another item, declined", FocusState::running, kOtherTodo, true, false, false},
        {"running on no item asks too", FocusState::running, std::nullopt, true, true, true},
    };
    const FocusTexts &l = focusTexts();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own timer and deletes it at the end, so no state or row of an earlier
        // case is left in the picker.
        const FocusTimer t = timer(QStringLiteral("Deep work"));
        if (c.state != FocusState::idle) {
            if (c.runTodo)
                await(focus->focusTask(t.timerUgid, *c.runTodo));
            else
                await(focus->start(t.timerUgid));
            // One minute is well within the 1500 s round, so the phase does not end by itself. The
            // pause comes afterwards, so the paused timer has a minute behind it.
            clock().advance(60'000);
            if (c.state == FocusState::paused) await(focus->pause(t.timerUgid));
        }
        const FocusTimer before = *focus->timerById(t.timerUgid);
        // Pending sessions pile up over the cases, since deleting the timer is not relied on to
        // remove them. The checks therefore compare with this count instead of a fixed number.
        const int pendingBefore = int(focus->pendingSessions().size());
        const int depthBefore = nav->depth();

        const auto done = focusOnEssay();
        ASSERT_NE(find<QWidget>(QStringLiteral("focusTimerPicker")), nullptr);
        click(QStringLiteral("focus-pick-") + t.timerUgid);
        auto *confirm = find<QWidget>(QStringLiteral("focusConfirm"));
        EXPECT_EQ(confirm != nullptr, c.asks);
        if (confirm) {
            QStringList texts;
            for (QLabel *label : confirm->findChildren<QLabel *>()) texts << label->text();
            EXPECT_TRUE(texts.contains(l.focusStartOverTitle())) << texts.join('|').toStdString();
            EXPECT_TRUE(
                texts.contains("\"Deep work\" is running. Start it over for \"Essay draft\"? The time so far is kept."))
                << texts.join('|').toStdString();
            click(c.confirm ? QStringLiteral("focus-confirm-action") : QStringLiteral("focus-confirm-cancel"));
        }
        // The flow must be finished on every path, including a declined question; otherwise the
        // state read next could still change.
        ASSERT_TRUE(*done);
        const FocusTimer after = *focus->timerById(t.timerUgid);
        // The only outcome that keeps the user on the page: no focus screen, no toast and no added
        // depth. An unchanged timer on the same item still opens the screen.
        const bool declined = c.asks && !c.confirm;
        if (c.restarts) {
            EXPECT_EQ(after.state, FocusState::running);
            EXPECT_EQ(after.runTodoUgid, kTodo);
            // The manual clock has not moved since the click, so a fresh run starts at exactly the
            // current time.
            EXPECT_EQ(after.phaseStartedAtMs, clock().nowMs());
            // A run that was under way for a minute is kept as a session.
            EXPECT_EQ(int(focus->pendingSessions().size()), pendingBefore + (c.state != FocusState::idle ? 1 : 0));
        } else {
            EXPECT_EQ(after, before);
            EXPECT_EQ(int(focus->pendingSessions().size()), pendingBefore);
        }
        EXPECT_EQ(focusScreenShown(), !declined);
        EXPECT_EQ(nav->depth(), depthBefore + (declined ? 0 : 1));
        EXPECT_EQ(ToastService::currentMessage(),
                  declined ? QString() : QString::fromUtf8("Focusing on “Essay draft”"));

        // Back to the page, without timers, for the next case.
        ToastService::hideCurrentToast();
        while (nav->depth() > 1) nav->pop();
        await(focus->deleteTimer(t.timerUgid));
        settleStartedWork();
    }
}

TEST_F(FocusPickerTest, AnIdlePomodoroInABreakStartsInAFocusPhase) {
    FocusNewTimer options;
    options.settings.autoStartBreaks = false;
    const FocusTimer t = *await(focus->createTimer(QStringLiteral("Deep work"), options));
    await(focus->start(t.timerUgid));
    // Passes the end of a 25-minute round plus the slack the provider allows at a boundary. The
    // length is not set above, so this relies on the default round being no longer than 1500 s.
    clock().advance(1500 * 1000 + FocusProvider::kBoundarySlackMs);
    settleStartedWork();
    // These two checks establish the starting point: the round is over and the timer stands idle
    // in a break phase, because breaks do not start by themselves here.
    ASSERT_EQ(focus->timerById(t.timerUgid)->state, FocusState::idle);
    ASSERT_NE(focus->timerById(t.timerUgid)->phase, FocusPhase::focus);
    const auto done = focusOnEssay();
    click(QStringLiteral("focus-pick-") + t.timerUgid);
    ASSERT_TRUE(*done);
    const FocusTimer after = *focus->timerById(t.timerUgid);
    EXPECT_EQ(after.state, FocusState::running);
    EXPECT_EQ(after.phase, FocusPhase::focus);
    EXPECT_EQ(after.runTodoUgid, kTodo);
}

TEST_F(FocusPickerTest, TheNewTimerRowProposesTheLabelsNameAndStartsOnlyWhenSaved) {
    // The one label that exists, so label-gone-0001 in the second case resolves to nothing and
    // falls back to the name Focus.
    const FocusLabel reading = *await(focus->createLabel(QStringLiteral("Reading"), QStringLiteral("#10B981")));
    struct Case {
        const char *what;
        std::optional<QString> label;
        QString proposed;
        bool save;
    };
    const QList<Case> cases = {
        {"no label: Focus, closed without saving", std::nullopt, QStringLiteral("Focus"), false},
        {"an unknown label: Focus", QStringLiteral("label-gone-0001"), QStringLiteral("Focus"), false},
        {"the label's name, saved", reading.labelUgid, QStringLiteral("Reading"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int timersBefore = int(focus->timers().size());
        const auto done = focusOnEssay(c.label);
        click(QStringLiteral("focus-pick-new"));
        auto *editor = find<FocusEditor>(QStringLiteral("focusEditor"));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->nameField()->text(), c.proposed);
        if (c.save) {
            // Awaits the save itself instead of clicking a button, so the timer exists before the
            // checks. The other branch closes the sheet, which has to end the whole flow rather
            // than return to the picker.
            await(editor->save());
        } else {
            click(QStringLiteral("focusSheetClose"));
        }
        settleStartedWork();
        ASSERT_TRUE(*done);
        // Opening the editor alone creates nothing; the count grows only with the save.
        EXPECT_EQ(int(focus->timers().size()), timersBefore + (c.save ? 1 : 0));
        EXPECT_EQ(focusScreenShown(), c.save);
        if (c.save) {
            // The flow does not hand back the new timer's id, so it is found by the proposed name.
            // The cases closed without saving left no timers that could match.
            std::optional<FocusTimer> made;
            for (const FocusTimer &t : focus->timers())
                if (t.name == c.proposed) made = t;
            ASSERT_TRUE(made);
            EXPECT_EQ(made->state, FocusState::running);
            EXPECT_EQ(made->runTodoUgid, kTodo);
            EXPECT_EQ(made->runLabelUgid, reading.labelUgid);
        }
    }
}

TEST_F(FocusPickerTest, ADismissedPickerOrAVanishedTimerEndsSilently) {
    const FocusTimer t = timer(QStringLiteral("Deep work"));
    auto done = focusOnEssay();
    click(QStringLiteral("focusSheetClose"));
    EXPECT_TRUE(*done);

    // Deleted while the picker is open: the pick finds nothing to start.
    done = focusOnEssay();
    auto *row = find<QAbstractButton>(QStringLiteral("focus-pick-") + t.timerUgid);
    ASSERT_NE(row, nullptr);
    // Deleting the timer may make the open picker drop its row and destroy the button. QPointer
    // turns null in that case, so the click below happens only if the button still exists.
    const QPointer<QAbstractButton> kept(row);
    await(focus->deleteTimer(t.timerUgid));
    if (kept) kept->click();
    settleStartedWork();
    // The flow may have ended with the click or may still wait on the open picker; either is
    // accepted, and the sheet is closed in the second case.
    if (!*done) click(QStringLiteral("focusSheetClose"));
    EXPECT_TRUE(*done);
    // An ending without a pick leaves no trace: no focus screen and no toast.
    EXPECT_FALSE(focusScreenShown());
    EXPECT_TRUE(ToastService::currentMessage().isEmpty());
}

TEST_F(FocusPickerTest, TodoActionsFocusOnHandsTheItemOver) {
    const FocusTimer t = timer(QStringLiteral("Deep work"));
    const FocusLabel label = *await(focus->createLabel(QStringLiteral("Essays"), QStringLiteral("#10B981")));
    ASSERT_TRUE(TodoActions::canFocus(focus));
    EXPECT_FALSE(TodoActions::canFocus(nullptr));
    TodoItem essay = test::todo(kTodo, QStringLiteral("Essay draft"));
    essay.labelUgid = label.labelUgid;
    detach(TodoActions::focusOn(page, context(), essay), page, "test todo focus");
    click(QStringLiteral("focus-pick-") + t.timerUgid);
    const FocusTimer after = *focus->timerById(t.timerUgid);
    EXPECT_EQ(after.runTodoUgid, kTodo);
    EXPECT_EQ(after.runLabelUgid, label.labelUgid);
    EXPECT_EQ(after.state, FocusState::running);
}

// ---- The picker sheet ---------------------------------------------------------------------

TEST_F(FocusPickerTest, PickerRowsShowKindLengthTaskAndALiveClock) {
    // The order of creation matters: timer steps the clock by a second, so watch has a later stamp
    // than idle and is expected ahead of it among the idle timers.
    const FocusTimer idle = timer(QStringLiteral("Reading"));
    const FocusTimer watch = timer(QStringLiteral("Open end"), FocusKind::stopwatch);
    const FocusTimer paused = timer(QStringLiteral("Paused one"));
    const FocusTimer running = timer(QStringLiteral("Deep work"));
    await(focus->start(paused.timerUgid));
    await(focus->pause(paused.timerUgid));
    await(focus->focusTask(running.timerUgid, kTodo));
    clock().advance(1000);
    // Baseline for the ticker: an open picker must add exactly one owner and give it up on
    // closing, or the provider would go on ticking for a sheet that is gone.
    const int ownersBefore = FocusProviderTestAccess::tickerOwnerCount(*focus);

    // The outer pointer keeps the result reachable for the test and the coroutine alike. The
    // optional inside stays empty until the picker returns a choice.
    auto picked = std::make_shared<std::optional<FocusTimerPick>>();
    detach(
        [](std::shared_ptr<std::optional<FocusTimerPick>> out, QWidget *page, AppContext *app) -> QCoro::Task<void> {
            *out = co_await showFocusTimerPicker(page, *app);
        }(picked, page, &context()),
        page, "test picker");
    auto *sheet = find<FocusTimerPickerSheet>(QStringLiteral("focusTimerPicker"));
    ASSERT_NE(sheet, nullptr);
    // Running comes first, then paused, then the two idle timers, newest edit first.
    EXPECT_EQ(sheet->rowIds(), (QStringList{running.timerUgid, paused.timerUgid, watch.timerUgid, idle.timerUgid}));
    EXPECT_EQ(FocusProviderTestAccess::tickerOwnerCount(*focus), ownersBefore + 1);

    const FocusTexts &l = focusTexts();
    const auto rowOf = [&](const FocusTimer &t) { return find<QWidget>(QStringLiteral("focus-pick-") + t.timerUgid); };
    const auto summaryOf = [&](const FocusTimer &t) {
        return rowOf(t)->findChild<ElidedLabel *>(QStringLiteral("focusTimerRowSummary"))->fullText();
    };
    EXPECT_EQ(summaryOf(watch), l.focusKindStopwatch());
    // The picker puts the kind before the length; the manager's rows have them the other way
    // round. A stopwatch has no length, so its kind stands alone.
    EXPECT_EQ(summaryOf(idle), l.focusKindPomodoro() + " · " + formatFocusDuration(l, 1500));
    // Only the running timer has a clock and the task line; only the paused one says so.
    EXPECT_NE(rowOf(running)->findChild<QWidget *>(QStringLiteral("focusPickClock")), nullptr);
    EXPECT_EQ(rowOf(idle)->findChild<QWidget *>(QStringLiteral("focusPickClock")), nullptr);
    auto *task = childOf<FocusTaskLine>(rowOf(running), "focusTaskLine");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->title(), "Essay draft");
    EXPECT_EQ(task->removeButton(), nullptr);
    EXPECT_EQ(childOf<FocusTaskLine>(rowOf(idle), "focusTaskLine"), nullptr);
    auto *pausedWord = rowOf(paused)->findChild<QLabel *>(QStringLiteral("focusPickPaused"));
    ASSERT_NE(pausedWord, nullptr);
    EXPECT_EQ(pausedWord->text(), l.focusPausedLabel());

    // The controller ticks while the sheet is open; the clock follows.
    auto *clockText = dynamic_cast<FocusClockText *>(rowOf(running)->findChild<QWidget *>("focusPickClock"));
    ASSERT_NE(clockText, nullptr);
    const QString shownBefore = clockText->text();
    // One second is enough to change the shown text, and the sheet has to pick it up from the tick
    // without being reopened.
    clock().advance(1000);
    settleStartedWork();
    EXPECT_NE(clockText->text(), shownBefore);
    // The expected text is worked out from the provider's current timer and the same clock, so the
    // row must agree with the stored state and not merely have changed.
    EXPECT_EQ(clockText->text(), focusClockOf(*focus->timerById(running.timerUgid), clock().nowMs()));

    // The new-timer row is last; a pick of a row answers its id.
    click(QStringLiteral("focus-pick-") + paused.timerUgid);
    // The first dereference reaches the optional and asks whether a choice was made; the second,
    // below, reaches the pick itself.
    ASSERT_TRUE(*picked);
    EXPECT_EQ(**picked, FocusTimerPick{paused.timerUgid});
    EXPECT_EQ(FocusProviderTestAccess::tickerOwnerCount(*focus), ownersBefore);
}

TEST_F(FocusPickerTest, AnEmptyPickerHasOnlyTheNewTimerRowAndFollowsTheController) {
    detach(showFocusTimerPicker(page, context()), page, "test picker");
    auto *sheet = find<FocusTimerPickerSheet>(QStringLiteral("focusTimerPicker"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->rowIds().isEmpty());
    EXPECT_NE(find<QWidget>(QStringLiteral("focus-pick-new")), nullptr);
    // Created while the sheet is open, so its row can only appear if the sheet listens to the
    // provider.
    const FocusTimer made = timer(QStringLiteral("Made meanwhile"));
    settleStartedWork();
    EXPECT_EQ(sheet->rowIds(), QStringList{made.timerUgid});
}

// ---- The manager --------------------------------------------------------------------------

TEST_F(FocusPickerTest, ManagerListsInTheControllersOrderAndFollowsEdits) {
    detach(showFocusTimerManager(page, context()), page, "test manager");
    auto *sheet = find<FocusTimerManagerSheet>(QStringLiteral("focusTimerManager"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(find<QWidget>(QStringLiteral("focusTimersEmpty")), nullptr);

    const FocusTimer first = timer(QStringLiteral("Reading"));
    const FocusTimer watch = timer(QStringLiteral("Open end"), FocusKind::stopwatch);
    // Starting the stopwatch gives the timers different states, so the rows are compared with the
    // provider's own list and not with the picker's order of running first.
    await(focus->start(watch.timerUgid));
    settleStartedWork();
    QStringList controllerOrder;
    for (const FocusTimer &t : focus->timers()) controllerOrder << t.timerUgid;
    EXPECT_EQ(sheet->rowIds(), controllerOrder);
    EXPECT_EQ(find<QWidget>(QStringLiteral("focusTimersEmpty")), nullptr);

    const FocusTexts &l = focusTexts();
    const auto summaryOf = [&](const FocusTimer &t) {
        return find<QWidget>(QStringLiteral("focus-timers-manage-") + t.timerUgid)
            ->findChild<ElidedLabel *>(QStringLiteral("focusTimerRowSummary"))
            ->fullText();
    };
    // Length before kind, the reverse of the picker's summary.
    EXPECT_EQ(summaryOf(first), formatFocusDuration(l, 1500) + " · " + l.focusKindPomodoro());
    EXPECT_EQ(summaryOf(watch), l.focusKindStopwatch());

    // The edit button opens the editor on that timer; a rename shows at once.
    click(QStringLiteral("focus-timers-manage-edit-") + first.timerUgid);
    auto *editor = find<FocusEditor>(QStringLiteral("focusEditor"));
    ASSERT_NE(editor, nullptr);
    editor->nameField()->setText(QStringLiteral("Reading list"));
    await(editor->save());
    settleStartedWork();
    // The row is looked up again after the save, so the check holds whether the sheet updates its
    // rows or builds new ones.
    auto *name = find<QWidget>(QStringLiteral("focus-timers-manage-") + first.timerUgid)
                     ->findChild<ElidedLabel *>(QStringLiteral("focusTimerRowName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->fullText(), "Reading list");

    // The delete button asks first; a deletion elsewhere drops the row.
    click(QStringLiteral("focus-timers-manage-delete-") + watch.timerUgid);
    EXPECT_NE(find<QWidget>(QStringLiteral("focusDeleteChoice")), nullptr);
    click(QStringLiteral("focus-delete-confirm"));
    // The timer goes only after the confirming click, and the open sheet then lists just the first
    // one.
    EXPECT_FALSE(focus->timerById(watch.timerUgid));
    EXPECT_EQ(sheet->rowIds(), QStringList{first.timerUgid});
}

// ---- Task line, badge, tile and face ------------------------------------------------------

TEST_F(FocusPickerTest, EmojiBadgeTrimsTheEmojiAndFallsBackToTheClock) {
    const FocusPalette palette = FocusPalette::of(context());
    struct Case {
        std::optional<QString> emoji;
        QString shown;
    };
    // Blanks alone count as no emoji, so the badge falls back to the clock icon; " 📚 " is trimmed
    // to "📚" and has no icon.
    for (const Case &c : QList<Case>{{std::nullopt, {}}, {QStringLiteral("   "), {}}, {QStringLiteral(" 📚 "), "📚"}}) {
        FocusEmojiBadge badge(c.emoji, QColor(0x60, 0xA5, 0xFA), 40, false);
        EXPECT_EQ(badge.emoji(), c.shown);
        EXPECT_EQ(badge.clockIcon() != nullptr, c.shown.isEmpty());
        if (badge.clockIcon()) {
            // The size expected for the 40-pixel badge built above.
            EXPECT_EQ(badge.clockIcon()->width(), 26);
        }
    }
    int removed = 0;
    FocusTaskLine plain(QStringLiteral("Essay"), palette, 12, Qt::white);
    EXPECT_EQ(plain.removeButton(), nullptr);
    // The callback is what brings the remove button into being: the plain line above passes none
    // and has a null button.
    FocusTaskLine removable(QStringLiteral("Essay"), palette, 12, Qt::white, std::nullopt, [&] { ++removed; });
    ASSERT_NE(removable.removeButton(), nullptr);
    EXPECT_EQ(removable.removeButton()->objectName(), "focus-task-remove");
    EXPECT_EQ(removable.removeButton()->toolTip(), focusTexts().focusRemoveTask());
    removable.removeButton()->click();
    EXPECT_EQ(removed, 1);
    // A long title is cut, on one line.
    FocusTaskLine longOne(QString(80, QLatin1Char('w')), palette, 12, Qt::white);
    // Eighty wide letters cannot fit in 120 pixels. The height stays at the size hint, so the
    // title has to be cut instead of running on to a second line.
    longOne.resize(120, longOne.sizeHint().height());
    EXPECT_TRUE(longOne.shownTitle().endsWith(QChar(0x2026))) << longOne.shownTitle().toStdString();
}

TEST_F(FocusPickerTest, TheTileAndTheFaceShowTheTaskAndTheFaceRemovesIt) {
    const FocusTimer t = timer(QStringLiteral("Deep work"));
    await(focus->focusTask(t.timerUgid, kTodo));
    auto *screen = new FocusScreen(context(), t.timerUgid);
    nav->push(screen);
    settleStartedWork();
    ASSERT_FALSE(screen->tiles().isEmpty());
    auto *tileTask = childOf<FocusTaskLine>(screen->tiles().first(), "focusTaskLine");
    ASSERT_NE(tileTask, nullptr);
    EXPECT_EQ(tileTask->title(), "Essay draft");
    EXPECT_EQ(tileTask->removeButton(), nullptr);
    ASSERT_NE(screen->face(), nullptr);
    auto *faceTask = childOf<FocusAttachedTask>(screen->face(), "focusAttachedTask");
    ASSERT_NE(faceTask, nullptr);
    EXPECT_TRUE(faceTask->isVisible());
    ASSERT_NE(faceTask->line(), nullptr);
    EXPECT_TRUE(faceTask->line()->centred());

    // A new title redraws the line; the remove button detaches the todo.
    test::putTodos(context().todoProvider(), {test::todo(kTodo, QStringLiteral("Essay, second draft"), false)});
    settleStartedWork();
    // faceTask is the same widget as before and takes up the new title. Its line is fetched again
    // through line() for the click, because the redraw may have replaced it.
    EXPECT_EQ(faceTask->title(), "Essay, second draft");
    faceTask->line()->removeButton()->click();
    settleStartedWork();
    EXPECT_FALSE(focus->timerById(t.timerUgid)->runTodoUgid);
    EXPECT_EQ(focus->timerById(t.timerUgid)->state, FocusState::running);
    // The face keeps its task widget and hides it, whereas the tile has no task line left at all.
    EXPECT_FALSE(faceTask->isVisible());
    EXPECT_EQ(childOf<FocusTaskLine>(screen->tiles().first(), "focusTaskLine"), nullptr);
}

}  // namespace focus_picker
}  // namespace quillory::test
