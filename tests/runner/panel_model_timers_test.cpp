// The panel's timers: order, cut, row texts, the ticker, the actions with
// their arguments and replies, and the timer editor.
#include "panel_test_support.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

using runner::PanelModel;
using runner::PanelTab;
using runner::PanelTimerDraft;

// Keeps the order of the list, so a comparison checks the sorting as well as the members.
QStringList ids(const QList<MenuBarTimer> &timers) {
    QStringList out;
    for (const MenuBarTimer &t : timers) out << t.id;
    return out;
}

TEST_F(PanelModelTest, TimersRunFirstThenPausedThenIdleAndIdleOnesAreCutAtFive) {
    pushTimers({timer(QStringLiteral("i1")), timer(QStringLiteral("p1"), QStringLiteral("paused")),
                timer(QStringLiteral("r1"), QStringLiteral("running")),
                timer(QStringLiteral("x"), QStringLiteral("odd")),
                timer(QStringLiteral("r2"), QStringLiteral("running")), timer(QStringLiteral("i2"))});
    // The fixture turns the unknown state "odd" into paused, which places "x" behind "p1". Timers
    // in the same state keep their pushed order here.
    EXPECT_EQ(ids(model->timerTab().sortedTimers()), QStringList({"r1", "r2", "p1", "x", "i1", "i2"}));
    // Running and paused timers both count as active, 2 + 2. The list from timers() stays in
    // pushed order, so index 3 is "x".
    EXPECT_EQ(model->timerTab().activeCount(), 4);
    EXPECT_EQ(model->timerTab().subtitle(model->timerTab().timers()[3]), QStringLiteral("Paused"));

    QList<MenuBarTimer> idle;
    // Seven idle timers are two more than the cut of five lets through.
    for (int i = 1; i <= 7; ++i) idle << timer(QStringLiteral("t%1").arg(i));
    pushTimers(idle);
    EXPECT_EQ(model->timerTab().listedTimers().size(), 5);
    EXPECT_EQ(model->timerTab().moreTimersLabel(), QStringLiteral("+2 more"));
    // The timer being edited must stay on show even when it falls behind the cut. "t7" joins the
    // first five, which leaves 7 - 6 = 1 for the label.
    model->timerTab().editTimer(idle[6]);
    EXPECT_EQ(ids(model->timerTab().listedTimers()), QStringList({"t1", "t2", "t3", "t4", "t5", "t7"}));
    EXPECT_EQ(model->timerTab().moreTimersLabel(), QStringLiteral("+1 more"));
    model->timerTab().setShowAllIdle(true);
    EXPECT_EQ(model->timerTab().listedTimers().size(), 7);
}

TEST_F(PanelModelTest, RowTextsFollowKindStateAndPhase) {
    // Builds each timer through the fixture by its state and kind names; tweak then sets just the
    // fields that the case depends on.
    const auto make = [](const char *state, const char *kind, auto tweak) {
        MenuBarTimer t = timer(QStringLiteral("t"), QString::fromLatin1(state), QString::fromLatin1(kind));
        tweak(t);
        return t;
    };
    // Idle rows give a length and a kind where there is a length, and a stopwatch ignores its
    // focusMinutes. Paused pomodoros lead with the phase, other paused timers with the word
    // "Paused". A running countdown shows its kind alone.
    struct Case {
        MenuBarTimer timer;
        const char *status;
    } cases[] = {
        {make("idle", "pomodoro",
              [](MenuBarTimer &t) {
                  t.phaseKey = QStringLiteral("shortBreak");
                  t.phase = QStringLiteral("Short break");
                  // 300,000 ms make the "5 min" of the text. An idle pomodoro resting at a break
                  // shows that phase with this length.
                  t.totalMs = 300'000;
              }),
         "Short break · 5 min"},
        {make("idle", "pomodoro",
              [](MenuBarTimer &t) {
                  t.phaseKey = QStringLiteral("shortBreak");
                  t.phase = QStringLiteral("Short break");
                  // The same break without a total falls back to the focus length and the name of
                  // the kind.
                  t.focusMinutes = 25;
              }),
         "25 min · Pomodoro"},
        {make("idle", "stopwatch", [](MenuBarTimer &t) { t.focusMinutes = 30; }), "Stopwatch"},
        {make("idle", "countdown", [](MenuBarTimer &) {}), "Countdown"},
        {make("paused", "pomodoro",
              [](MenuBarTimer &t) {
                  t.phase = QStringLiteral("Focus");
                  // Round and rounds together give "2/4"; the next case sets neither, and the part
                  // is left out.
                  t.round = 2;
                  t.rounds = 4;
              }),
         "Focus · 2/4 · Paused"},
        {make("paused", "pomodoro", [](MenuBarTimer &t) { t.phase = QStringLiteral("Focus"); }), "Focus · Paused"},
        {make("paused", "countdown", [](MenuBarTimer &) {}), "Paused · Countdown"},
        {make("running", "countdown", [](MenuBarTimer &) {}), "Countdown"},
    };
    // The middle dot is outside ASCII, so the expected text has to be read as UTF-8.
    for (const Case &c : cases) EXPECT_EQ(model->timerTab().status(c.timer), QString::fromUtf8(c.status)) << c.status;
}

TEST_F(PanelModelTest, TheShownTimeIsTheTrayTimeAtTheModelsNow) {
    model->setVisible(true);
    // Each anchor is set relative to this one instant, so the offsets below are exactly the time
    // left or the time passed.
    const qint64 now = model->now();
    // A countdown rounds up and stops at zero: 61,200 ms left show as 62 seconds, "1:02", and 200
    // ms past the end as "0:00". A stopwatch rounds down, so 61,900 ms show as 61 seconds, "1:01".
    struct Case {
        const char *kind;
        qint64 anchorOffset;
        const char *text;
    } cases[] = {{"countdown", -200, "0:00"}, {"countdown", 61'200, "1:02"}, {"stopwatch", -61'900, "1:01"}};
    for (const Case &c : cases) {
        MenuBarTimer t = timer(QStringLiteral("t"), QStringLiteral("running"), QString::fromLatin1(c.kind));
        t.anchorEpochMs = now + c.anchorOffset;
        EXPECT_EQ(model->timerTab().timeText(t), QString::fromLatin1(c.text)) << c.kind << c.anchorOffset;
    }
    MenuBarTimer paused = timer(QStringLiteral("p"), QStringLiteral("paused"));
    // A paused timer shows its frozen time and needs no anchor: 90,000 ms read "1:30".
    paused.frozenMs = 90'000;
    EXPECT_EQ(model->timerTab().timeText(paused), QStringLiteral("1:30"));
}

TEST_F(PanelModelTest, TheTickerFiresJustAfterEachChangeOfTheShownSecond) {
    MenuBarTimer countdown = timer(QStringLiteral("c"), QStringLiteral("running"));
    // With 10,300 ms left the row shows 11 seconds, as countdowns round up. The text changes when
    // 10,000 ms are left, which is 300 ms from now.
    countdown.anchorEpochMs = clock().nowMs() + 10'300;
    QList<qint64> armed;
    // Hooked up before the push, so that an arming while the panel is hidden would be recorded
    // too.
    clock().onArm([&](qint64 delay) { armed << delay; });
    pushTimers({countdown});
    EXPECT_FALSE(runner::PanelModelTestAccess::tickerArmed(*model));  // hidden
    model->setVisible(true);
    ASSERT_EQ(armed.size(), 1);
    // 300 ms to the change and 10 ms on top, so that the ticker wakes when the new second already
    // shows.
    EXPECT_EQ(armed[0], 310);
    clock().advance(310);
    // The firing brings the model's now up to the clock. 9,990 ms are left then, which round up to
    // "0:10".
    EXPECT_EQ(model->now(), clock().nowMs());
    EXPECT_EQ(model->timerTab().timeText(countdown), QStringLiteral("0:10"));
    ASSERT_EQ(armed.size(), 2);
    // The next change comes at 9,000 ms left, 990 ms away; with the same 10 ms added that makes
    // 1000.
    EXPECT_EQ(armed[1], 1000);
    // A push does not re-arm a scheduled ticker.
    pushTimers({countdown});
    EXPECT_EQ(armed.size(), 2);
    // Hiding the panel cancels the ticker, so nothing is left waiting on the clock.
    model->setVisible(false);
    EXPECT_EQ(clock().pendingTimers(), 0);
}

TEST_F(PanelModelTest, RowActionsMarkTheRowBusyUntilAnyReply) {
    signIn();
    pushTimers({timer(QStringLiteral("t"), QStringLiteral("running"))});
    // Holding the reply keeps the action open long enough to see the busy mark between send and
    // answer.
    held = {QStringLiteral("timerPause")};
    model->timerTab().timerAction(MenuBarActionKind::timerPause, model->timerTab().timers()[0]);
    EXPECT_TRUE(model->timerTab().busy().contains(QStringLiteral("t")));
    EXPECT_EQ(last(QStringLiteral("timerPause"))->arguments,
              (QVariantMap{{QStringLiteral("id"), QStringLiteral("t")}}));
    // For a row action even a refusal with a message just clears the busy mark; "nope" is not
    // shown.
    release(QStringLiteral("timerPause"), refused(QStringLiteral("nope")));
    EXPECT_FALSE(model->timerTab().busy().contains(QStringLiteral("t")));
    EXPECT_FALSE(model->timerTab().timerError());
}

TEST_F(PanelModelTest, AQuickStartRefusedWithoutMessageShowsNoErrorAndFreesTheButton) {
    held = {QStringLiteral("timerQuick")};
    model->timerTab().quickStart(QStringLiteral("countdown"), 15);
    // A second quick start is ignored while the first waits for its answer, even for another kind,
    // so the recorded action below is still the countdown.
    model->timerTab().quickStart(QStringLiteral("pomodoro"));
    EXPECT_EQ(actions(), QStringList{QStringLiteral("timerQuick")});
    EXPECT_EQ(last(QStringLiteral("timerQuick"))->arguments,
              (QVariantMap{{QStringLiteral("kind"), QStringLiteral("countdown")}, {QStringLiteral("minutes"), 15}}));
    EXPECT_TRUE(model->timerTab().quickBusy());
    release(QStringLiteral("timerQuick"), refused());
    EXPECT_FALSE(model->timerTab().quickBusy());
    EXPECT_FALSE(model->timerTab().timerError());
    // The action is still held, so this one waits as well. No length was given, and the arguments
    // leave out "minutes" altogether.
    model->timerTab().quickStart(QStringLiteral("stopwatch"));
    EXPECT_EQ(last(QStringLiteral("timerQuick"))->arguments,
              (QVariantMap{{QStringLiteral("kind"), QStringLiteral("stopwatch")}}));
    // Here the refusal brings a message, and that is what makes it show as an error.
    release(QStringLiteral("timerQuick"), refused(QStringLiteral("Limit reached")));
    EXPECT_EQ(model->timerTab().timerError(), QStringLiteral("Limit reached"));
}

TEST_F(PanelModelTest, PickingALabelSendsOnlyAChange) {
    MenuBarTimer labelled = timer(QStringLiteral("a"));
    labelled.tagId = QStringLiteral("math");
    const MenuBarTimer plain = timer(QStringLiteral("b"));
    pushTimers({labelled, plain}, {{QStringLiteral("math"), QStringLiteral("Math"), std::nullopt}});
    model->timerTab().openLabelPicker(labelled);
    // Picking the label a timer already has, or none for a timer without one, sends nothing. The
    // first pick still closes the picker opened above.
    model->timerTab().pickLabel(labelled, QStringLiteral("math"));
    model->timerTab().pickLabel(plain, std::nullopt);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(model->timerTab().labelPickTimerId());
    // Taking the label off still sends "labelId", with an empty QString as its value, so the app
    // can tell it from a request that leaves the label alone.
    model->timerTab().pickLabel(labelled, std::nullopt);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].action, QStringLiteral("timerLabel"));
    EXPECT_EQ(sent[0].arguments,
              (QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("labelId"), QString()}}));
    // Deleting a label: a refusal shows.
    answers[QStringLiteral("labelDelete")] = refused(QStringLiteral("In use"));
    // confirmDeleteLabel takes its label from this id, so it has to be set first.
    model->timerTab().setConfirmDeleteLabelId(QStringLiteral("math"));
    model->timerTab().confirmDeleteLabel();
    EXPECT_EQ(last(QStringLiteral("labelDelete"))->arguments,
              (QVariantMap{{QStringLiteral("id"), QStringLiteral("math")}}));
    EXPECT_EQ(model->timerTab().timerError(), QStringLiteral("In use"));
}

TEST_F(PanelModelTest, DeletingAskForARunningTimerAndNotForAnIdleOne) {
    answers[QStringLiteral("timerDelete")] = ok();
    pushTimers({timer(QStringLiteral("idle")), timer(QStringLiteral("run"), QStringLiteral("running"))});
    // An idle timer is deleted without a question, and the accepted delete offers an undo.
    model->timerTab().requestDeleteTimer(model->timerTab().timers()[0]);
    EXPECT_EQ(actions(), QStringList{QStringLiteral("timerDelete")});
    ASSERT_TRUE(model->undo());
    EXPECT_EQ(model->undo()->text, QStringLiteral("Timer deleted"));
    // For a running timer the request just remembers the id; the count of sends stays at 1 until
    // confirmed.
    model->timerTab().requestDeleteTimer(model->timerTab().timers()[1]);
    EXPECT_EQ(model->timerTab().confirmDeleteTimerId(), QStringLiteral("run"));
    EXPECT_EQ(sent.size(), 1);
    // Gone in a push before the confirmation: nothing is sent.
    pushTimers({timer(QStringLiteral("idle"))});
    EXPECT_FALSE(model->timerTab().confirmDeleteTimerId());
    // The push has already cleared the id. Setting it again makes confirmDeleteTimer check for
    // itself that the timer still exists; it sends nothing and clears the id.
    model->timerTab().setConfirmDeleteTimerId(QStringLiteral("run"));
    model->timerTab().confirmDeleteTimer();
    EXPECT_EQ(sent.size(), 1);
    EXPECT_FALSE(model->timerTab().confirmDeleteTimerId());

    // Undo restores; the restored timer stays listed among cut idle ones.
    answers[QStringLiteral("timerRestore")] = ok();
    // The undo on offer is still the one from the idle timer's delete, as the running one was not
    // deleted. Taking it uses it up.
    model->takeUndo();
    EXPECT_EQ(last(QStringLiteral("timerRestore"))->arguments,
              (QVariantMap{{QStringLiteral("id"), QStringLiteral("idle")}}));
    EXPECT_EQ(model->timerTab().recentTimerId(), QStringLiteral("idle"));
    EXPECT_FALSE(model->undo());
}

TEST_F(PanelModelTest, APushClosesWhatBelongedToVanishedTimersAndLabels) {
    signIn();
    const MenuBarTimer a = timer(QStringLiteral("a"), QStringLiteral("running"));
    const MenuBarTimer b = timer(QStringLiteral("b"));
    pushTimers({a, b}, {{QStringLiteral("l"), QStringLiteral("L"), std::nullopt}});
    model->timerTab().editTimer(b);
    // The delete question, the label picker and the focus question below all hang on "a", while
    // the editor belongs to "b" and the label question to "l".
    model->timerTab().setConfirmDeleteTimerId(QStringLiteral("a"));
    model->timerTab().setLabelPickTimerId(QStringLiteral("a"));
    model->timerTab().setConfirmDeleteLabelId(QStringLiteral("l"));
    // The task row exists, so a missing timer is what closes the focus question.
    pushTasks({task(QStringLiteral("task"))});
    model->taskTab().setFocusConfirm(runner::PanelFocusConfirm{QStringLiteral("task"), QStringLiteral("a")});
    // This push drops "a" and, by passing no labels, "l" too. What belonged to them closes, and
    // the editor of "b" stays.
    pushTimers({b});
    EXPECT_TRUE(model->timerTab().timerDraft());
    EXPECT_FALSE(model->timerTab().confirmDeleteTimerId());
    EXPECT_FALSE(model->timerTab().labelPickTimerId());
    EXPECT_FALSE(model->timerTab().confirmDeleteLabelId());
    EXPECT_FALSE(model->taskTab().focusConfirm());
    pushTimers({});
    EXPECT_FALSE(model->timerTab().timerDraft());
    // The draft of a new timer has no id, so there is no timer whose absence could close it; even
    // an empty push leaves it open.
    model->timerTab().newTimer();
    pushTimers({});
    EXPECT_TRUE(model->timerTab().timerDraft());
}

TEST(PanelTimerMinutes, TypedLengthsReadInThreeDigitSets) {
    // Spaces around the number and leading zeros are accepted, and Latin, Arabic-Indic and
    // Extended Arabic-Indic digits read alike. The value must lie from 1 to 1440. Signs, decimals
    // and spaces between digits give no value, just like an empty text.
    struct Case {
        const char16_t *text;
        std::optional<int> minutes;
    } cases[] = {{u" 45 ", 45},         {u"\u0664\u0665", 45},
                 {u"\u06F4\u06F5", 45}, {u"0060", 60},
                 {u"1440", 1440},       {u"0", {}},
                 {u"1441", {}},         {u"00000", {}},
                 {u"4.5", {}},          {u"-5", {}},
                 {u"+5", {}},           {u"", {}},
                 {u"4 5", {}},          {u"\n", {}}};
    for (const Case &c : cases)
        EXPECT_EQ(runner::PanelTimers::parseMinutes(QString::fromUtf16(c.text)), c.minutes)
            << QString::fromUtf16(c.text).toStdString();
}

TEST_F(PanelModelTest, TheEditorsLengthIsThePresetUnlessOneIsTyped) {
    model->timerTab().newTimer();
    // A copy, so changes to it reach the model when it is handed back through setTimerDraft and
    // not before.
    auto draft = *model->timerTab().timerDraft();
    EXPECT_EQ(draft, (PanelTimerDraft{std::nullopt, QStringLiteral("pomodoro"), QString(), 25, QString()}));
    EXPECT_EQ(model->timerTab().timerDraftMinutes(), 25);
    // An empty text or plain spaces mean that nothing was typed, so the preset of 25 applies. A
    // line break counts as typed and is invalid, as is 0; then there are no minutes and the draft
    // cannot be saved.
    struct Case {
        const char *typed;
        bool invalid;
        std::optional<int> minutes;
    } cases[] = {
        {"", false, 25}, {"   ", false, 25}, {"\n", true, std::nullopt}, {"40", false, 40}, {"0", true, std::nullopt}};
    for (const Case &c : cases) {
        draft.customText = QString::fromLatin1(c.typed);
        model->timerTab().setTimerDraft(draft);
        EXPECT_EQ(model->timerTab().timerDraftMinutesInvalid(), c.invalid) << c.typed;
        EXPECT_EQ(model->timerTab().timerDraftMinutes(), c.minutes) << c.typed;
        EXPECT_EQ(model->timerTab().timerDraftValid(), c.minutes.has_value()) << c.typed;
    }
    // Kind switch: the default length unless one is typed.
    draft.customText.clear();
    model->timerTab().setTimerDraft(draft);
    // With no typed length, switching the kind replaces the preset: 25 for a pomodoro becomes 10
    // for a countdown.
    model->timerTab().setTimerDraftKind(QStringLiteral("countdown"));
    EXPECT_EQ(model->timerTab().timerDraft()->minutes, 10);
    draft = *model->timerTab().timerDraft();
    draft.customText = QStringLiteral("40");
    model->timerTab().setTimerDraft(draft);
    // A typed length outranks the preset, so 40 survives the switch.
    model->timerTab().setTimerDraftKind(QStringLiteral("pomodoro"));
    EXPECT_EQ(model->timerTab().timerDraftMinutes(), 40);
    // A second new-timer press keeps what was typed.
    model->timerTab().newTimer();
    EXPECT_EQ(model->timerTab().timerDraft()->customText, QStringLiteral("40"));

    MenuBarTimer countdown = timer(QStringLiteral("c"));
    // Opening an existing timer replaces the draft, typed text included. This one has no focus
    // length, so it starts from the countdown's preset.
    model->timerTab().editTimer(countdown);
    EXPECT_EQ(model->timerTab().timerDraft()->minutes, 10);
    EXPECT_EQ(model->timerTab().timerDraft()->customText, QString());
    MenuBarTimer pomodoro = timer(QStringLiteral("p"), QStringLiteral("idle"), QStringLiteral("pomodoro"));
    // A length of 50 appears in the text field, as if it had been typed.
    pomodoro.focusMinutes = 50;
    model->timerTab().editTimer(pomodoro);
    EXPECT_EQ(model->timerTab().timerDraft()->customText, QStringLiteral("50"));
    // The kind can be switched for a new timer but not for an existing one, so this call changes
    // nothing.
    model->timerTab().setTimerDraftKind(QStringLiteral("countdown"));
    EXPECT_EQ(model->timerTab().timerDraft()->kind, QStringLiteral("pomodoro"));
}

TEST_F(PanelModelTest, SavingSendsOnlyWhatChanged) {
    MenuBarTimer stopwatch = timer(QStringLiteral("s"), QStringLiteral("idle"), QStringLiteral("stopwatch"));
    MenuBarTimer running = timer(QStringLiteral("r"), QStringLiteral("running"));
    running.focusMinutes = 20;
    pushTimers({stopwatch, running});
    answers[QStringLiteral("timerUpdate")] = ok();

    model->timerTab().editTimer(stopwatch);
    // A stopwatch has no length, so its draft is valid without one.
    EXPECT_FALSE(model->timerTab().timerDraftLengthEditable());
    EXPECT_TRUE(model->timerTab().timerDraftValid());
    auto draft = *model->timerTab().timerDraft();
    // The name is trimmed before it is compared and sent. It is the one change, so the arguments
    // hold just the id and "Lab".
    draft.name = QStringLiteral(" Lab ");
    model->timerTab().setTimerDraft(draft);
    model->timerTab().saveTimerDraft(false);
    EXPECT_EQ(
        last(QStringLiteral("timerUpdate"))->arguments,
        (QVariantMap{{QStringLiteral("id"), QStringLiteral("s")}, {QStringLiteral("name"), QStringLiteral("Lab")}}));
    EXPECT_FALSE(model->timerTab().timerDraft());

    // Running: the length is not editable; nothing changed sends nothing.
    model->timerTab().editTimer(running);
    draft = *model->timerTab().timerDraft();
    // Neither entry counts as a change: the length of a running timer is fixed, and a blank name
    // leaves the old one in place. Saving closes the editor without a send.
    draft.customText = QStringLiteral("45");
    draft.name = QStringLiteral("  ");
    model->timerTab().setTimerDraft(draft);
    model->timerTab().saveTimerDraft(false);
    EXPECT_EQ(sent.size(), 1);
    EXPECT_FALSE(model->timerTab().timerDraft());
}

TEST_F(PanelModelTest, ACreateIsOneSaveAtATimeAndARefusalKeepsTheEditor) {
    held = {QStringLiteral("timerCreate")};
    model->timerTab().newTimer();
    auto draft = *model->timerTab().timerDraft();
    // Arabic-Indic digits for 30, which go out as the plain number 30.
    draft.customText = QStringLiteral("\u0663\u0660");
    model->timerTab().setTimerDraft(draft);
    model->timerTab().saveTimerDraft(true);
    // The first save is still waiting for its answer, so this one is ignored and one request is
    // recorded.
    model->timerTab().saveTimerDraft(true);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].arguments, (QVariantMap{{QStringLiteral("kind"), QStringLiteral("pomodoro")},
                                              {QStringLiteral("name"), QString()},
                                              {QStringLiteral("start"), true},
                                              {QStringLiteral("minutes"), 30}}));
    // A refused save without a message shows the general error text and leaves the draft as it
    // was, so it can be saved again.
    release(QStringLiteral("timerCreate"), refused());
    EXPECT_EQ(model->timerTab().timerError(), QStringLiteral("An error occurred"));
    EXPECT_EQ(model->timerTab().timerDraft(), draft);
    model->timerTab().saveTimerDraft(false);
    // The id in the reply becomes the recent timer, the editor closes and the saving mark is
    // cleared.
    release(QStringLiteral("timerCreate"), ok({{QStringLiteral("id"), QStringLiteral("new")}}));
    EXPECT_EQ(model->timerTab().recentTimerId(), QStringLiteral("new"));
    EXPECT_FALSE(model->timerTab().timerDraft());
    EXPECT_FALSE(model->timerTab().savingTimerDraft());

    // An editor opened for another timer meanwhile stays open.
    pushTimers({timer(QStringLiteral("other"))});
    model->timerTab().newTimer();
    model->timerTab().saveTimerDraft(false);
    // The editor moves on to another timer while the create is still waiting. Its reply may close
    // just the draft it was sent for, so "other" must stay open.
    model->timerTab().editTimer(model->timerTab().timers()[0]);
    release(QStringLiteral("timerCreate"), ok());
    ASSERT_TRUE(model->timerTab().timerDraft());
    EXPECT_EQ(model->timerTab().timerDraft()->id, QStringLiteral("other"));
}

}  // namespace
}  // namespace quillory::test
