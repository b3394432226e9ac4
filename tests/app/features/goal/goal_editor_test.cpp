// The goal editor on its own: what it opens with, the locked switch, the
// stepper's limits and held repeat, presets, the timer choice, the local
// check and the texts of the server's refusals.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "app/features/goal/goal_views_support.h"
#include "app_context.h"
#include "features/focus/focus.provider.h"
#include "features/goal/ui/goal_editor_sheet.h"
#include "features/goal/ui/goal_timer_row.h"
#include "l10n/texts/goal_texts.h"
#include "support/focus_ui_test.h"
#include "support/manual_clock.h"

namespace quillory::test {
namespace {

// The editor is built on a real service loaded from a stored day and on the focus provider for its
// timers. Most checks act through the editor's own controls or setters and then read its state
// back.
class GoalEditorTest : public FocusUiTest {
protected:
    void SetUp() override {
        FocusUiTest::SetUp();
        GoalTexts::setCurrentLocale(QStringLiteral("en"));
        l = GoalTexts::current();
    }
    void TearDown() override {
        // The service is made from the context's pieces, so it goes before the base class tears
        // the context down.
        service.reset();
        FocusUiTest::TearDown();
    }
    // A throwaway service supplies today's date, the day is stored under it, and then the real
    // service loads it. Each call replaces the fixture's service, and the editor holds a plain
    // pointer to it, so an editor must be destroyed before the next call; the loops do this by
    // keeping it local to the body.
    std::unique_ptr<GoalEditor> editorWith(const char *goals) {
        DailyGoalService probe(DailyGoalService::Pieces{context().clock(), context().preferences(), context().api(),
                                                        context().sessionCleanup()},
                               context().testSync());
        StoredGoalDay day;
        day.goals = goals;
        storeGoalDay(preferences(), probe.todayDate(), day);
        service =
            std::make_unique<DailyGoalService>(DailyGoalService::Pieces{context().clock(), context().preferences(),
                                                                        context().api(), context().sessionCleanup()},
                                               context().testSync());
        await(service->load());
        auto editor = std::make_unique<GoalEditor>(service.get(), focus, FocusPalette::make(false, false, "en"),
                                                   QStringLiteral("en"));
        editor->resize(440, 900);
        editor->show();
        return editor;
    }
    // Creation is awaited one by one, and the clock moves a second in between so that no two
    // timers are made at the same instant.
    void makeTimers(int n) {
        for (int i = 0; i < n; ++i) {
            FocusNewTimer options;
            timers.append(*await(focus->createTimer(QStringLiteral("Timer %1").arg(i), options)));
            clock().advance(1000);
        }
    }
    // Both goals on, each at its lower limit: 60 minutes and 50 cards. Tests that need the minus
    // buttons disabled or count steps from the bottom rely on this.
    static constexpr const char *kBoth = R"({"focus":{"on":true,"target":60},"cards":{"on":true,"target":50}})";
    const GoalTexts *l = nullptr;
    std::unique_ptr<DailyGoalService> service;
    QList<FocusTimer> timers;
};

TEST_F(GoalEditorTest, StoredTargetsOpenInsideTheLimits) {
    struct Case {
        const char *goals;
        int minutes, cards;
    };
    // Minutes are held to 60 to 720 and cards to 50 to 1000, so 30 opens as 60 and 5000 as 1000.
    // The last case lies inside and is kept as stored: 95 is not rounded to a step of 15.
    for (const Case &c : {Case{R"({"focus":{"on":true,"target":30},"cards":{"on":true,"target":20}})", 60, 50},
                          Case{R"({"focus":{"on":true,"target":900},"cards":{"on":true,"target":5000}})", 720, 1000},
                          Case{R"({"focus":{"on":true,"target":95},"cards":{"on":true,"target":75}})", 95, 75}}) {
        SCOPED_TRACE(c.goals);
        auto editor = editorWith(c.goals);
        EXPECT_EQ(editor->minutes(), c.minutes);
        EXPECT_EQ(editor->cards(), c.cards);
    }
}

TEST_F(GoalEditorTest, TheOnlyGoalOnIsLockedUntilTheOtherComesOn) {
    auto editor = editorWith(R"({"focus":{"on":false,"target":60},"cards":{"on":true,"target":50}})");
    auto *locked = editor->findChild<QLabel *>(QStringLiteral("goal-locked-cards"));
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->isVisible());
    EXPECT_EQ(locked->text(), QStringLiteral("One goal always stays on"));
    EXPECT_FALSE(editor->toggle(DailyGoalKind::cards)->isEnabled());
    // The disabled switch stops a click, but a direct call has to be refused too, or both goals
    // could end up off.
    editor->setOn(DailyGoalKind::cards, false);  // refused
    EXPECT_TRUE(editor->cardsOn());

    // With the second goal on, either one may be switched off, so both switches are enabled and
    // the notice goes away.
    editor->toggle(DailyGoalKind::minutes)->click();
    EXPECT_TRUE(editor->focusOn());
    EXPECT_TRUE(editor->toggle(DailyGoalKind::cards)->isEnabled());
    EXPECT_TRUE(editor->toggle(DailyGoalKind::minutes)->isEnabled());
    EXPECT_FALSE(locked->isVisible());
}

TEST_F(GoalEditorTest, StepsStopAtTheLimitsAndReadInTheDurationForms) {
    auto editor = editorWith(kBoth);
    GoalAmountStepper *minutes = editor->stepper(DailyGoalKind::minutes);
    GoalAmountStepper *cards = editor->stepper(DailyGoalKind::cards);
    EXPECT_FALSE(minutes->minus()->isEnabled());
    EXPECT_FALSE(cards->minus()->isEnabled());
    // Minutes move by 15: 60 plus three steps is 105, read as 1 hour 45. The preview then shows
    // what one more step would give, 120 or 2 hours, without changing the value.
    for (int i = 0; i < 3; ++i) minutes->step(1);
    EXPECT_EQ(editor->minutes(), 105);
    EXPECT_EQ(minutes->valueText(), l->focusHoursMinutes(1, 45));
    EXPECT_EQ(minutes->preview(1), l->focusHoursShort(2));
    editor->setValue(DailyGoalKind::cards, 100);
    // Cards move by 10, so 100 becomes 110.
    cards->step(1);
    EXPECT_EQ(editor->cards(), 110);
    EXPECT_EQ(cards->valueText(), QStringLiteral("110 cards"));

    editor->setValue(DailyGoalKind::minutes, 720);
    editor->setValue(DailyGoalKind::cards, 1000);
    EXPECT_FALSE(minutes->plus()->isEnabled());
    EXPECT_FALSE(cards->plus()->isEnabled());
    // Called directly, past the disabled button: the stepper itself also stops at the limit.
    minutes->step(1);
    EXPECT_EQ(editor->minutes(), 720);
}

TEST_F(GoalEditorTest, AHeldPlusRepeatsUpToTheLimitAndStops) {
    auto editor = editorWith(kBoth);
    // Two steps of 15 below the upper limit, so the hold must repeat at least once to reach 720.
    editor->setValue(DailyGoalKind::minutes, 690);
    GoalAmountStepper *minutes = editor->stepper(DailyGoalKind::minutes);
    QTest::mousePress(minutes->plus(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return editor->minutes() == 720; }));
    // The button is still held down here. The repeat has to end by itself at the limit and not
    // wait for the release.
    EXPECT_TRUE(waitUntil([&] { return !minutes->repeating(); }));
    QTest::mouseRelease(minutes->plus(), Qt::LeftButton);
    EXPECT_EQ(editor->minutes(), 720);

    // A tap steps once.
    editor->setValue(DailyGoalKind::minutes, 120);
    // Press and release follow at once, before a repeat can begin, so 120 becomes 135 and no more.
    QTest::mouseClick(minutes->plus(), Qt::LeftButton);
    EXPECT_EQ(editor->minutes(), 135);
}

TEST_F(GoalEditorTest, APresetIsSelectedOnlyWhileTheValueIsExactlyIt) {
    auto editor = editorWith(kBoth);
    auto *chip = editor->findChild<QAbstractButton *>(QStringLiteral("goal-preset-cards-100"));
    ASSERT_NE(chip, nullptr);
    chip->click();
    EXPECT_EQ(editor->cards(), 100);
    EXPECT_TRUE(chip->isChecked());
    // The step goes from 100 to 110, and the chip has to follow a change made outside it.
    editor->stepper(DailyGoalKind::cards)->step(1);
    EXPECT_FALSE(chip->isChecked());
}

TEST_F(GoalEditorTest, OneTimerPicksTheOnlyTimerAndSavingWithoutOneIsRefusedLocally) {
    struct Case {
        int timers;
        bool chosen;
        bool noTimersLine;
    };
    for (const Case &c : {Case{0, false, true}, Case{1, true, false}, Case{2, false, false}}) {
        SCOPED_TRACE(c.timers);
        // The focus provider lives through the whole loop, so timers from the previous case are
        // removed first. Otherwise the case with one timer would not have exactly one.
        for (const FocusTimer &t : focus->timers()) await(focus->deleteTimer(t.timerUgid));
        timers.clear();
        ASSERT_TRUE(focus->timers().isEmpty());
        makeTimers(c.timers);
        auto editor = editorWith(kBoth);
        // Switching to a single timer chooses by itself only when there is no choice to make. With
        // none there is nothing to pick, and with two the user has to decide.
        editor->setScope(DailyGoalScope::timer);
        EXPECT_EQ(editor->chosenTimer().has_value(), c.chosen);
        bool noneShown = false;  // replaced rows wait hidden for their deletion
        for (QWidget *none : editor->findChildren<QWidget *>(QStringLiteral("goalNoTimers")))
            noneShown = noneShown || none->isVisible();
        EXPECT_EQ(noneShown, c.noTimersLine);
        if (!c.chosen) {
            // The refusal is there as soon as save returns, with no waiting, and the editor is not
            // left busy. The error belongs to the minutes goal because the timer choice is part of
            // it.
            editor->save();
            ASSERT_TRUE(editor->error());
            EXPECT_EQ(editor->error()->message, QStringLiteral("Pick a timer"));
            EXPECT_FALSE(editor->busy());
            auto *line = editor->findChild<QWidget *>(QStringLiteral("goal-error-minutes"));
            ASSERT_NE(line, nullptr);
            EXPECT_TRUE(line->isVisible());
            // Any change clears it.
            editor->setValue(DailyGoalKind::minutes, 90);
            EXPECT_FALSE(editor->error());
        }
    }
}

TEST_F(GoalEditorTest, RefusalsReadByCodeAndGoalWithTheirDefaults) {
    struct Case {
        const char *code;
        std::optional<int> limit;
        std::optional<DailyGoalKind> goal;
        const char *text;
        DailyGoalKind shownIn;
    };
    const auto minutes = DailyGoalKind::minutes, cards = DailyGoalKind::cards;
    // A limit sent by the server wins over the default, so min_target for cards reads 50 without
    // one and 70 with it. No goal is taken as minutes. both_off is shown under minutes even when
    // cards is named, and an unknown code falls back to the general saving error while keeping its
    // goal.
    const Case cases[] = {
        {"min_target", std::nullopt, cards, "At least 50 cards", cards},
        {"min_target", 70, cards, "At least 70 cards", cards},
        {"min_target", std::nullopt, std::nullopt, "At least 60 minutes", minutes},
        {"max_target", std::nullopt, cards, "At most 1000 cards", cards},
        {"max_target", 600, minutes, "At most 600 minutes", minutes},
        {"bad_timer", std::nullopt, minutes, "That timer is gone. Pick another one", minutes},
        {"both_off", std::nullopt, cards, "One goal always stays on", minutes},
        {"teapot", std::nullopt, cards, "Couldn't save. Check your connection and try again", cards},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const GoalEditorError e = goalRejectionError(*l, DailyGoalRejected(c.code, c.limit, c.goal), "en");
        EXPECT_EQ(e.message, QString::fromUtf8(c.text));
        EXPECT_EQ(e.goal, c.shownIn);
    }
    const GoalEditorError ar = goalRejectionError(*l, DailyGoalRejected("min_target", 70, cards), "ar");
    // The limit has to be written in Arabic-Indic digits as well, not just set into a translated
    // sentence.
    EXPECT_TRUE(ar.message.contains(QStringLiteral("٧٠")));
}

}  // namespace
}  // namespace quillory::test
