// The card tutor's sheet against the in-process stand-in: the thread it opens,
// a question and its reply with chips, a chip's question, the quota dialog,
// a failed question, and closing while a reply is awaited.
#include "features/ai/tutor/ui/ai_tutor_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "app/features/ai/ai_view_server_test.h"
#include "app_context.h"
#include "faults.h"
#include "features/ai/tutor/ui/ai_tutor_input.h"
#include "features/ai/tutor/ui/ai_tutor_message.h"
#include "services/preferences.h"
#include "ui/motion_prefs.h"
#include "ui/overlay_host.h"
#include "utils/async.h"
#include "widgets/common/modal_sheet.h"
#include "widgets/common/quota_exhausted_dialog.h"

namespace quillory::test {
namespace {

// Each test opens the sheet with open(), which waits for its thread, and then sends questions
// through ask() or a chip. Progress is read from the size of the message list: an answered
// question adds two messages, while one refused for quota adds only itself. Replies come from the
// server side, so a test polls with waitUntil before it reads them. A fault set with fail() lasts
// beyond the question it was meant for, so the test that uses faults ends by clearing them.
class AiTutorDialogTest : public AiViewServerTest {
protected:
    void SetUp() override {
        AiViewServerTest::SetUp();
        openWindow();
        // Must be set before open(). It differs from the "en" passed in the input, so the test can
        // tell which of the two the sheet uses.
        _env.context().preferences().setString(QStringLiteral("ai_language"), QStringLiteral("fr"));
    }
    AiTutorDialog *open(AiTutorDialog::Input input = {QStringLiteral(R"({"text":"el perro"})"), QStringLiteral("dog"),
                                                      QStringLiteral("spanish"), QStringLiteral("en"),
                                                      QStringLiteral("c1")}) {
        // The call is started and not awaited, so this function goes on while the sheet is up and
        // finds it among the window's children.
        detach(AiTutorDialog::show(_env.context(), window.get(), std::move(input)), nullptr, "tutor test");
        AiTutorDialog *dialog = nullptr;
        // Each poll assigns the pointer again. It stays null if no sheet appears in time, which is
        // why callers assert on it.
        waitUntil([&] { return (dialog = window->findChild<AiTutorDialog *>()) && !dialog->isCreatingThread(); });
        return dialog;
    }
    void ask(AiTutorDialog *dialog, const QString &text) {
        dialog->input()->setText(text);
        // Only the press is sent: outside a composition, that alone sends the question.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(dialog->input()->field(), &press);
    }
};

TEST_F(AiTutorDialogTest, AQuestionGetsItsReplyAndAChipAsksTheNext) {
    AiTutorDialog *dialog = open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->aiLanguage(), QStringLiteral("fr"));
    EXPECT_TRUE(dialog->emptyState() && dialog->emptyState()->isVisibleTo(dialog));
    // Ninety-five percent of 780 is 741.
    EXPECT_EQ(dialog->height(), int(780 * 0.95));
    EXPECT_EQ(dialog->width(), 1100) << "the window's full width";
    EXPECT_EQ(requestsSince(0).count(QStringLiteral("POST /v1/aitutor/thread")), 1);

    ask(dialog, QStringLiteral("  ¿Por qué?  "));
    // Checked with no wait in between, so the loading state has to be set within the key event
    // itself.
    EXPECT_TRUE(dialog->isLoading());
    EXPECT_TRUE(dialog->input()->text().isEmpty()) << "sent and cleared";
    ASSERT_TRUE(waitUntil([&] { return dialog->messages().size() == 2; }));
    // The two spaces on either side are trimmed before the question is stored.
    EXPECT_EQ(dialog->messages()[0].content, QStringLiteral("¿Por qué?"));
    auto bubbles = dialog->bubbles();
    ASSERT_EQ(bubbles.size(), 2);
    const QStringList chips = bubbles[1]->chipTexts();
    ASSERT_EQ(chips.size(), 3);

    // A chip sends its text; what was typed stays.
    dialog->input()->setText(QStringLiteral("draft"));
    // click() looks a control up by object name, so the chip is given one first.
    bubbles[1]->findChildren<AiTutorChip *>().at(0)->setObjectName(QStringLiteral("firstChip"));
    click(bubbles[1], "firstChip");
    ASSERT_TRUE(waitUntil([&] { return dialog->messages().size() == 4; }));
    EXPECT_EQ(dialog->messages()[2].content, chips[0]);
    EXPECT_EQ(dialog->input()->text(), QStringLiteral("draft"));
    // Read again, because the list taken earlier holds only the first two bubbles.
    bubbles = dialog->bubbles();
    EXPECT_TRUE(bubbles[1]->chipTexts().isEmpty()) << "the earlier chips go";
    EXPECT_EQ(bubbles[3]->chipTexts().size(), 3);
    // The count in the reply shows that the chip's question went to the same thread.
    EXPECT_TRUE(dialog->messages()[3].content.contains(QStringLiteral("question 2 of this thread")));
}

TEST_F(AiTutorDialogTest, AUsedUpQuotaShowsItsDialogAndAFailureItsNotice) {
    AiTutorDialog *dialog = open();
    ASSERT_TRUE(dialog);
    fail("POST /v1/aitutor/chat 429");
    ask(dialog, QStringLiteral("Q1"));
    ASSERT_TRUE(waitUntil([&] { return window->findChild<QuotaExhaustedDialog *>() != nullptr; }));
    // The question itself stays in the list, without a reply or a notice after it.
    EXPECT_EQ(dialog->messages().size(), 1) << "nothing is added";
    EXPECT_FALSE(dialog->isLoading());
    window->findChild<QuotaExhaustedDialog *>()->dismiss();
    settleStartedWork();

    fail("POST /v1/aitutor/chat 500");
    ask(dialog, QStringLiteral("Q2"));
    // Q1, Q2 and the notice make three: unlike the quota case, this failure is added as a message.
    ASSERT_TRUE(waitUntil([&] { return dialog->messages().size() == 3; }));
    EXPECT_EQ(dialog->messages()[2].content, QStringLiteral("⚠️ Something went wrong"));
    EXPECT_TRUE(dialog->bubbles().last()->chipTexts().isEmpty());
    fail("");
}

TEST_F(AiTutorDialogTest, ClosingWhileAReplyIsAwaitedDropsIt) {
    AiTutorDialog *dialog = open();
    ASSERT_TRUE(dialog);
    // Turns null when the sheet is deleted, so the check below never touches a dead object.
    QPointer<AiTutorDialog> alive(dialog);
    ask(dialog, QStringLiteral("Q"));
    closeModal(dialog);
    settleStartedWork();
    EXPECT_FALSE(alive);
    // The reply arrives into nothing.
    ASSERT_TRUE(waitUntil([&] { return requestsSince(0).contains(QStringLiteral("POST /v1/aitutor/chat")); }));
    // A logged request may still have its reply on the way, so the rest of the work runs out
    // inside this test.
    settleStartedWork();
    EXPECT_EQ(window->findChild<AiTutorDialog *>(), nullptr);
}

TEST_F(AiTutorDialogTest, ThePreviewIsThePlainFrontCutAt80) {
    // The cap counts UTF-16 units. At 81 letters the text is cut to 80 and gets dots, at exactly
    // 80 it is left alone. The emoji takes units 80 and 81, so a cut at 80 would split it, and the
    // text ends at 79 instead.
    const struct {
        QString front;
        QString shown;
    } cases[] = {
        {QString(81, QLatin1Char('a')), QString(80, QLatin1Char('a')) + QStringLiteral("...")},
        {QString(80, QLatin1Char('a')), QString(80, QLatin1Char('a'))},
        {QStringLiteral(R"({"text":"<b>perro</b>"})"), QStringLiteral("perro")},
        {QString(79, QLatin1Char('a')) + QStringLiteral("😀"), QString(79, QLatin1Char('a')) + QStringLiteral("...")},
    };
    for (const auto &c : cases) EXPECT_EQ(AiTutorDialog::previewText(c.front), c.shown) << c.front.toStdString();
    AiTutorDialog *dialog = open({{}, QStringLiteral("b"), QStringLiteral("general"), QStringLiteral("ar"), {}});
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->cardPreview(), nullptr);
    // The direction comes from the "ar" of the input, although the AI language is still "fr".
    EXPECT_EQ(dialog->input()->fieldDirection(), Qt::RightToLeft);
}

}  // namespace
}  // namespace quillory::test
