// The generating and success dialogs: the parts line, the sizes by screen,
// the theme's texts, the turning messages and the success callback, on the
// test's clock.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "app_context.h"
#include "features/ai/ui/generating_cards_dialog.h"
#include "features/ai/ui/success_dialog.h"
#include "l10n/app_localizations.h"
#include "providers/theme.provider.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "ui/motion_prefs.h"

namespace quillory::test {
namespace {

// Each test starts in English with reduced motion forced on, so texts are predictable and nothing
// animates unless a test asks for it. Both settings go through static calls and would outlast the
// fixture, which is why TearDown clears the motion override.
class AiGenerationDialogsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        SharedTexts::setCurrentLocale(QStringLiteral("en"));
        MotionPrefs::setOverride(true);
    }
    void TearDown() override {
        MotionPrefs::setOverride(std::nullopt);
        // The theme is put back while the base fixture's context still exists, so this has to come
        // before AppTest::TearDown().
        context().themeProvider().setTheme(QStringLiteral("default"));
        AppTest::TearDown();
    }
    const AppLocalizations &l() { return *AppLocalizations::current(); }
};

TEST_F(AiGenerationDialogsTest, ThePartsLineCountsFromOneAndNeverPastTheTotal) {
    struct Case {
        std::optional<AiJobProgress> progress;
        std::optional<QString> line;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {AiJobProgress{0, 1}, std::nullopt},
        {AiJobProgress{0, 3}, QStringLiteral("Part 1 of 3")},
        {AiJobProgress{2, 3}, QStringLiteral("Part 3 of 3")},
        {AiJobProgress{3, 3}, QStringLiteral("Part 3 of 3")},
    };
    // The line shows the part being worked on, one more than the parts done: {2, 3} gives 3. For
    // {3, 3} that would be 4, so it stops at the total. A job of a single part gets no line.
    for (const Case &c : cases) EXPECT_EQ(GeneratingCardsDialog::partsLine(l(), c.progress), c.line);

    AiJobProgressNotifier progress;
    GeneratingCardsDialog dialog(context(), &progress);
    EXPECT_EQ(dialog.partsText(), "");
    // The dialog was built before there was any progress, so this checks that it follows the
    // notifier: one part done of two reads as part 2.
    progress.set({1, 2});
    EXPECT_EQ(dialog.partsText(), "Part 2 of 2");
}

TEST_F(AiGenerationDialogsTest, SizesFollowTheScreen) {
    // Sized as the overlay sizes it: the screen less 40 on each side.
    QWidget window;
    window.resize(400, 500);
    auto *dialog = new GeneratingCardsDialog(context(), nullptr, &window);
    window.show();
    // 400 x 500 less 80 each way leaves 320 x 420, the compact layout.
    dialog->resize(window.size() - QSize(80, 80));
    EXPECT_TRUE(dialog->isCompact());
    EXPECT_EQ(dialog->emblemSide(), 120);
    EXPECT_EQ(dialog->titlePointSize(), 18);
    window.resize(900, 680);
    // Now 820 x 600, and the same dialog must change its layout on resize, not only when it is
    // built.
    dialog->resize(window.size() - QSize(80, 80));
    EXPECT_FALSE(dialog->isCompact());
    EXPECT_EQ(dialog->emblemSide(), 150);
    EXPECT_EQ(GeneratingCardsDialog::trackWidth(200), 160);
    // The track has reached 250 at a width of 251 and stays there at 1200.
    EXPECT_EQ(GeneratingCardsDialog::trackWidth(251), 250);
    EXPECT_EQ(GeneratingCardsDialog::trackWidth(1200), 250);
}

TEST_F(AiGenerationDialogsTest, TheMessagesTurnEveryTwoSecondsInTheThemesWords) {
    {
        // The inner scope ends this dialog before the theme changes below.
        GeneratingCardsDialog dialog(context(), nullptr);
        EXPECT_EQ(dialog.title(), "AI is creating your flashcards");
        EXPECT_EQ(dialog.message(), "🔍 Analyzing your content...");
        EXPECT_FALSE(dialog.isAnimating()) << "reduced motion keeps the emblem still";
        clock().advance(GeneratingCardsDialog::kMessageEveryMs);
        EXPECT_EQ(dialog.messageIndex(), 1) << "the messages still turn";
        EXPECT_EQ(dialog.message(), l().aiUnderstandingConcepts());
        // One turn is already behind, so four more make five and lead back to index 0.
        clock().advance(4 * GeneratingCardsDialog::kMessageEveryMs);
        EXPECT_EQ(dialog.messageIndex(), 0) << "after 10 s the first again";
    }
    context().themeProvider().setTheme(QStringLiteral("papercraft"));
    GeneratingCardsDialog paper(context(), nullptr);
    EXPECT_EQ(paper.title(), "🎨 Crafting your flashcards...");
    EXPECT_EQ(paper.message(), "📜 Reading your paper...");
    MotionPrefs::setOverride(false);
    // Built after the override is switched off, so it starts with its emblem moving.
    GeneratingCardsDialog moving(context(), nullptr);
    EXPECT_TRUE(moving.isAnimating());
    // The back key is not for it.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&moving, &escape);
    // A plain QWidget ignores a key press it has no use for. Still accepted here means the dialog
    // kept Escape to itself.
    EXPECT_TRUE(escape.isAccepted());
}

TEST_F(AiGenerationDialogsTest, TheSuccessCallbackRunsOnceAfterThreeAndAHalfSecondsWhileShown) {
    int runs = 0;
    SuccessDialog shown(context(), [&] { ++runs; });
    shown.show();
    // Stops one millisecond short, so the next advance lands exactly on the deadline.
    clock().advance(SuccessDialog::kCompleteAfterMs - 1);
    EXPECT_EQ(runs, 0);
    clock().advance(1);
    EXPECT_EQ(runs, 1);
    clock().advance(10'000);
    EXPECT_EQ(runs, 1);

    int hiddenRuns = 0;
    SuccessDialog closedEarly(context(), [&] { ++hiddenRuns; });
    closedEarly.show();
    clock().advance(1000);
    // Hidden after 1,000 of the 3,500 ms: the callback is dropped for good, not put off.
    closedEarly.hide();
    clock().advance(10'000);
    EXPECT_EQ(hiddenRuns, 0);
}

}  // namespace
}  // namespace quillory::test
