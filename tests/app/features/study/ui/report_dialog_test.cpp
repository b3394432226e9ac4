/*
 * Checks the dialog shown at the end of a card test, first as plain numbers and then as widgets.
 * The value test turns JSON text into counts through ReportDialog::read without opening a window.
 * The widget tests share a fixture whose host window carries an OverlayHost; they open the dialog
 * with showReport, read its labels by object name and press its button. A dialog has to leave the
 * overlay before the next table row opens another, so the loops settle pending work after the
 * press.
 */
#include "features/study/ui/report_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <stdexcept>

#include "app_context.h"
#include "features/study/ui/confetti.h"
#include "l10n/texts/shared_texts.h"
#include "support/app_test.h"
#include "ui/overlay_host.h"

namespace quillory::test {
namespace {

using nlohmann::ordered_json;

// The first array element carries the counts and an optional second one the update count; a second
// element that is not an object, or a null number, reads as 0. The percent is cut, not rounded: 3
// cards with 1 to review give 66.67, so 66. A total of 0 gives 0 percent and still counts as
// perfect, because nothing is left to review.
TEST(ReportValues, ReadsTheCountsAndTheWholePercent) {
    const struct {
        const char *report;
        int total, toReview, updateCount, percent;
        bool perfect;
    } cases[] = {
        {R"([{"countCarryTempOne":10,"countPositionOne":3}])", 10, 3, 0, 70, false},
        {R"([{"countCarryTempOne":3,"countPositionOne":1},{"updateCount":0}])", 3, 1, 0, 66, false},
        {R"([{"countCarryTempOne":0,"countPositionOne":0},0])", 0, 0, 0, 0, true},
        {R"([{"countCarryTempOne":5,"countPositionOne":0},{"updateCount":4}])", 5, 0, 4, 100, true},
        {R"([{"countCarryTempOne":null},"not an object"])", 0, 0, 0, 0, true},
        {R"([{"countCarryTempOne":7,"countPositionOne":7},{"updateCount":null}])", 7, 7, 0, 0, false},
    };
    for (const auto &c : cases) {
        const auto values = ReportDialog::read(ordered_json::parse(c.report));
        ASSERT_TRUE(values) << c.report;
        EXPECT_EQ(values->total, c.total) << c.report;
        EXPECT_EQ(values->toReview, c.toReview) << c.report;
        EXPECT_EQ(values->updateCount, c.updateCount) << c.report;
        EXPECT_EQ(values->percent(), c.percent) << c.report;
        EXPECT_EQ(values->perfect(), c.perfect) << c.report;
    }
    // Without an object in first place there is no report, so read returns an empty result; an
    // object in second place does not make up for it.
    for (const char *none : {"{}", "[]", "[5]", R"(["x",{}])"})
        EXPECT_FALSE(ReportDialog::read(ordered_json::parse(none))) << none;
    // A number of the wrong type is an error, unlike null or a missing key, which read as 0: the
    // string "3" is not converted and 1.5 is not cut.
    for (const char *bad : {R"([{"countCarryTempOne":"3"}])", R"([{"countPositionOne":1.5}])",
                            R"([{"countCarryTempOne":1},{"updateCount":"4"}])"})
        EXPECT_THROW(ReportDialog::read(ordered_json::parse(bad)), std::invalid_argument) << bad;
}

class ReportDialogTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The locale is static state and the plural test leaves it on Arabic, so it is set anew
        // before each test.
        SharedTexts::setCurrentLocale("en");
        context();
        host.resize(420, 760);
        overlay = new OverlayHost(&host);
        host.show();
    }
    // A missing label and an empty one both give an empty string, which lets the table use "" for
    // a part that must not be shown.
    QString text(QWidget *dialog, const char *name) {
        auto *label = dialog->findChild<QLabel *>(name);
        return label ? label->text() : QString();
    }
    QWidget host;
    OverlayHost *overlay = nullptr;
};

TEST_F(ReportDialogTest, ShowsRowsMessagesAndConfettiForWhatTheReportSays) {
    const struct {
        const char *report;
        const char *message;
        const char *newCards;  // "" for no row and no box
        bool confetti;
    } cases[] = {
        {R"([{"countCarryTempOne":10,"countPositionOne":3}])", "You need to review 3 cards. They moved back to box 1.",
         "", false},
        {R"([{"countCarryTempOne":0,"countPositionOne":0},0])", "Perfect! You got all the cards right!", "", true},
        {R"([{"countCarryTempOne":6,"countPositionOne":0},{"updateCount":4}])", "Perfect! You got all the cards right!",
         "New Cards Added: 4", true},
    };
    for (const auto &c : cases) {
        // A new controller for each row keeps the confetti of one perfect report from counting for
        // the next row.
        ConfettiController confetti(3000);
        int closes = 0;
        QWidget *dialog =
            ReportDialog::showReport(context(), &host, ordered_json::parse(c.report), &confetti, [&] { ++closes; });
        ASSERT_NE(dialog, nullptr) << c.report;
        EXPECT_EQ(text(dialog, "reportTitle"), "Test Complete");
        EXPECT_EQ(text(dialog, "reportMessage"), c.message) << c.report;
        EXPECT_EQ(text(dialog, "reportNewCardsRow"), c.newCards) << c.report;
        // With newCards "" the first character is the terminating zero, so the box is expected
        // exactly when the row is.
        EXPECT_EQ(!text(dialog, "reportNewCardsBox").isEmpty(), *c.newCards != 0) << c.report;
        EXPECT_EQ(confetti.isPlaying(), c.confetti) << c.report;
        EXPECT_EQ(overlay->topModal() != nullptr, true);
        // Presses count from the first moment, while it is still fading in.
        dialog->findChild<QPushButton *>("reportContinue")->click();
        EXPECT_EQ(closes, 1);
        settleStartedWork();
        EXPECT_EQ(overlay->topModal(), nullptr) << c.report;
    }
    EXPECT_EQ(ReportDialog::showReport(context(), &host, ordered_json::parse("[]"), nullptr, [] {}), nullptr);
    EXPECT_EQ(overlay->topModal(), nullptr);
}

// Counts take the language's plural forms and the button its catalogue word.
TEST_F(ReportDialogTest, CountsTakeTheirPluralFormAndTheButtonItsLanguage) {
    // Arabic needs more than one plural: 2 cards use a dual noun without a digit, while 5 and 11
    // keep the digit but take different nouns. A table with only 1 and 2 would miss those forms.
    const struct {
        const char *lang;
        const char *report;
        const char *message;
        const char *newCards;
        const char *button;
    } cases[] = {
        {"en", R"([{"countCarryTempOne":4,"countPositionOne":1},{"updateCount":1}])",
         "You need to review 1 card. It moved back to box 1.", "Great job! 1 new card was added to box 1.", "Continue"},
        {"en", R"([{"countCarryTempOne":4,"countPositionOne":2},{"updateCount":3}])",
         "You need to review 2 cards. They moved back to box 1.", "Great job! 3 new cards were added to box 1.",
         "Continue"},
        {"ar", R"([{"countCarryTempOne":4,"countPositionOne":2},{"updateCount":1}])",
         "تحتاج إلى مراجعة بطاقتين. عادتا إلى الخانة 1.", "عمل رائع! أُضيفت بطاقة جديدة واحدة إلى الخانة 1.", "متابعة"},
        {"ar", R"([{"countCarryTempOne":40,"countPositionOne":11},{"updateCount":5}])",
         "تحتاج إلى مراجعة 11 بطاقة. عادت إلى الخانة 1.", "عمل رائع! أُضيفت 5 بطاقات جديدة إلى الخانة 1.", "متابعة"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.report);
        SharedTexts::setCurrentLocale(QString::fromLatin1(c.lang));
        QWidget *dialog = ReportDialog::showReport(context(), &host, ordered_json::parse(c.report), nullptr, [] {});
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(text(dialog, "reportMessage"), QString::fromUtf8(c.message));
        EXPECT_EQ(text(dialog, "reportNewCardsBox"), QString::fromUtf8(c.newCards));
        auto *button = dialog->findChild<QPushButton *>("reportContinue");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.button));
        button->click();
        settleStartedWork();
    }
}

}  // namespace
}  // namespace quillory::test
