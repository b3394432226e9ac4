// The tutor's question field driven by synthetic keys and input-method
// events, and the chat bubble: what Enter does in each state, the cap, the
// counter, compositions committed by Enter, and what a bubble shows.
#include "features/ai/tutor/ui/ai_tutor_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include "features/ai/tutor/ui/ai_tutor_message.h"
#include "support/app_test.h"
#include "support/manual_clock.h"
#include "ui/animation_clock.h"
#include "widgets/common/ai_markdown_text.h"

namespace quillory::test {
namespace {

// Sends key and input-method events straight to the question field, then reads the field's text
// and a spy on its send signal. The input only announces a question and leaves its text in place,
// so signal counts and text are checked separately. Events are delivered synchronously, which lets
// a test check right after sending one. The second fixture builds chat bubbles directly from
// message values, without a server. Both run on a manual clock, so anything timed moves only when
// a test advances it.
class AiTutorInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        input = std::make_unique<AiTutorInput>(pace, QStringLiteral("en"), false);
        input->resize(400, 80);
        input->show();
        // The spy needs the finished input, so it is made last.
        spy = std::make_unique<QSignalSpy>(input.get(), &AiTutorInput::send);
    }
    // Return carries the text "\r" and other keys carry none, so the keypad's Enter has to be
    // recognised by its key code.
    void key(QEvent::Type type, int key, Qt::KeyboardModifiers mods = {}, bool repeat = false) {
        QKeyEvent event(type, key, mods, key == Qt::Key_Return ? QStringLiteral("\r") : QString(), repeat);
        QApplication::sendEvent(input->field(), &event);
    }
    // The release matters as much as the press: a question committed from a composition is sent on
    // the release.
    void press(int k, Qt::KeyboardModifiers mods = {}, bool repeat = false) {
        key(QEvent::KeyPress, k, mods, repeat);
        key(QEvent::KeyRelease, k, mods, repeat);
    }
    // A preedit text opens or changes a composition. An empty preedit with a commit string ends it
    // and puts the committed text in the field.
    void compose(const QString &preedit, const QString &commit = {}) {
        QInputMethodEvent event(preedit, {});
        event.setCommitString(commit);
        QApplication::sendEvent(input->field(), &event);
    }
    // Goes through one key event per character, unlike setText, so the field's own key handling is
    // exercised.
    void type(const QString &text) { QTest::keyClicks(input->field(), text); }

    // Declaration order matters: pace is built from the clock and the input from pace. Destruction
    // runs the other way, so the spy and the input go before the clocks they use.
    ManualClock clock;
    AnimationClock pace{clock};
    std::unique_ptr<AiTutorInput> input;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(AiTutorInputTest, EnterSendsShiftAndAltEnterBreakLines) {
    type(QStringLiteral("ab"));
    press(Qt::Key_Return, Qt::ShiftModifier);
    // The keypad flag comes along with Alt here, so the modifiers cannot be compared for equality
    // with Alt alone.
    press(Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier);
    EXPECT_EQ(input->text(), QStringLiteral("ab\n\n"));
    EXPECT_EQ(spy->count(), 0);
    // Holding Enter sends once.
    key(QEvent::KeyPress, Qt::Key_Return);
    // These two are auto-repeats of the key already held down, and neither may send again.
    key(QEvent::KeyPress, Qt::Key_Return, {}, true);
    key(QEvent::KeyPress, Qt::Key_Return, {}, true);
    key(QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(spy->count(), 1);
    EXPECT_EQ(input->text(), QStringLiteral("ab\n\n")) << "the host clears the field";
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(spy->count(), 2) << "the keypad's Enter too";

    // A selection is replaced by the line break.
    input->setText(QStringLiteral("one two"));
    QTextCursor c = input->field()->textCursor();
    // Positions 3 to 4 select the space between the words, which the line break then replaces.
    c.setPosition(3);
    c.setPosition(4, QTextCursor::KeepAnchor);
    input->field()->setTextCursor(c);
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(input->text(), QStringLiteral("one\ntwo"));
}

TEST_F(AiTutorInputTest, BlankOrBusyEnterDoesNothing) {
    type(QStringLiteral("   "));
    press(Qt::Key_Return);
    EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(input->text(), QStringLiteral("   ")) << "and inserts no line break";
    EXPECT_FALSE(input->canSend());
    input->setText(QStringLiteral("Why?"));
    // While loading, both ways of sending are blocked, the key and the button, and the text stays
    // for later.
    input->setLoading(true);
    press(Qt::Key_Return);
    QTest::mouseClick(input->sendButton(), Qt::LeftButton);
    EXPECT_EQ(spy->count(), 0);
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(input->text(), QStringLiteral("Why?\n")) << "Shift+Enter still breaks lines";
    input->setLoading(false);
    QTest::mouseClick(input->sendButton(), Qt::LeftButton);
    // Exactly one signal also shows that the two blocked attempts were not queued and sent late.
    EXPECT_EQ(spy->count(), 1);
}

TEST_F(AiTutorInputTest, ACompositionCommittedByEnter) {
    // The input method commits with its line feed: the line feed goes and the
    // question is sent on the release.
    type(QStringLiteral("a"));
    compose(QStringLiteral("ni"));
    ASSERT_TRUE(input->field()->isComposing());
    // The order is that of a real input method: the press while the preedit is open, then the
    // commit, then the release.
    key(QEvent::KeyPress, Qt::Key_Return);
    EXPECT_EQ(spy->count(), 0) << "Enter is the input method's while it composes";
    // The trailing line feed is what marks this Enter as a wish to send. It is stripped, so the
    // text becomes "a你" and not "a你" with an empty line after it.
    compose({}, QStringLiteral("你\n"));
    key(QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(spy->count(), 1);
    EXPECT_EQ(input->text(), QStringLiteral("a你"));

    // Without its line feed the commit sends nothing.
    compose(QStringLiteral("hao"));
    key(QEvent::KeyPress, Qt::Key_Return);
    // Here Enter only accepted the candidate, so the text grows and the count stays at 1.
    compose({}, QStringLiteral("好"));
    key(QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(spy->count(), 1);
    EXPECT_EQ(input->text(), QStringLiteral("a你好"));
    // Shift+Enter while composing leaves nothing pending.
    compose(QStringLiteral("x"));
    key(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
    compose({}, QStringLiteral("x\n"));
    key(QEvent::KeyRelease, Qt::Key_Return, Qt::ShiftModifier);
    // Of the three compositions only the first sent: it alone had both a plain Enter and a line
    // feed in its commit.
    EXPECT_EQ(spy->count(), 1);
}

TEST_F(AiTutorInputTest, TheCapHoldsForTypingPastingAndNewLines) {
    // The counter stays empty below 450, which is 90 percent of the cap of 500, and is shown from
    // there on.
    const struct {
        int length;
        const char *counter;
    } counters[] = {{449, ""}, {450, "450/500"}, {500, "500/500"}};
    for (const auto &c : counters) {
        input->setText(QString(c.length, QLatin1Char('x')));
        EXPECT_EQ(input->counterText(), QLatin1String(c.counter)) << c.length;
    }
    // The field still holds the 500 characters of the last case above, so one more key goes over
    // the cap.
    type(QStringLiteral("y"));
    EXPECT_EQ(input->text().size(), 500) << "a 501st character is refused";
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(input->text().size(), 500) << "so is a line break";
    // With 498 in place the "a" makes 499. The emoji needs two units and would reach 501, so the
    // paste stops there, and the "b" behind it is dropped although it alone would fit.
    input->setText(QString(498, QLatin1Char('x')));
    QMimeData paste;
    paste.setText(QStringLiteral("a😀b"));
    QApplication::clipboard()->setMimeData(new QMimeData);
    QApplication::clipboard()->setText(QStringLiteral("a😀b"));
    input->field()->paste();
    EXPECT_EQ(input->text(), QString(498, QLatin1Char('x')) + QStringLiteral("a")) << "a pair is never split";
    input->setText(QString(499, QLatin1Char('x')));
    // A commit does not pass through key presses, so the cap has to hold here too: 499 and two
    // characters would be 501, and only one is kept.
    compose({}, QStringLiteral("你好"));
    EXPECT_EQ(input->text().size(), 500);
}

TEST_F(AiTutorInputTest, TheEmptyFieldFollowsTheInterfaceAndTextItsOwnDirection) {
    auto rtl = std::make_unique<AiTutorInput>(pace, QStringLiteral("fa"), false);
    EXPECT_EQ(rtl->fieldDirection(), Qt::RightToLeft);
    EXPECT_EQ(rtl->field()->placeholderText(), QStringLiteral("سوالت رو بنویس..."));
    // Once there is text, its letters decide, and the Persian interface no longer matters.
    rtl->setText(QStringLiteral("hello"));
    EXPECT_EQ(rtl->fieldDirection(), Qt::LeftToRight);
    input->setText(QStringLiteral("سلام"));
    EXPECT_EQ(input->fieldDirection(), Qt::RightToLeft);
}

class AiTutorBubbleTest : public ::testing::Test {
protected:
    AiTutorMessage reply(const QString &content) { return AiTutorMessage::assistant(clock, content); }
    // A fixed start time gives the messages the same stamp on every run.
    ManualClock clock{QDateTime(QDate(2026, 12, 19), QTime(21, 30)).toMSecsSinceEpoch()};
    AnimationClock pace{clock};
};

TEST_F(AiTutorBubbleTest, AReplyShowsItsTextChipsAndCopyButton) {
    // Holds Markdown, a suggestion block and HTML tags, so one message shows what is cut, what is
    // kept and what is left unrendered.
    const QString content = QStringLiteral("Use **this**.\n---SUGGESTIONS---\n1. More <b>x</b>\n2. Why\n---END---");
    AiTutorMessageWidget shown(pace, reply(content), QStringLiteral("en"), QStringLiteral("en"), true);
    EXPECT_EQ(shown.cleanedText(), QStringLiteral("Use **this**."));
    EXPECT_EQ(shown.chipTexts(), (QStringList{QStringLiteral("More <b>x</b>"), QStringLiteral("Why")}))
        << "chips are plain text";
    QSignalSpy taps(&shown, &AiTutorMessageWidget::suggestionTapped);
    QTest::mouseClick(shown.findChildren<AiTutorChip *>().at(1), Qt::LeftButton);
    ASSERT_EQ(taps.count(), 1);
    // The signal carries the chip's text without its "2." number, ready to be asked as a question.
    EXPECT_EQ(taps[0][0].toString(), QStringLiteral("Why"));
    ASSERT_TRUE(shown.copyButton());
    QTest::mouseClick(shown.copyButton(), Qt::LeftButton);
    // The copy leaves out the suggestion block but keeps the Markdown asterisks.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Use **this**."));
    EXPECT_TRUE(shown.isCopied());
    // The mark is still there at 1999 ms and gone at exactly 2000.
    clock.advance(1999);
    EXPECT_TRUE(shown.isCopied());
    clock.advance(1);
    EXPECT_FALSE(shown.isCopied()) << "the check mark shows for 2 s";
    EXPECT_EQ(AiTutorMessageWidget::formatTime(QDateTime(QDate(2026, 1, 1), QTime(9, 5))), QStringLiteral("09:05"));

    // The last argument is off, so the same reply shows no chips.
    AiTutorMessageWidget quiet(pace, reply(content), QStringLiteral("en"), QStringLiteral("en"), false);
    EXPECT_TRUE(quiet.chipTexts().isEmpty());
    // A user's message gets neither chips nor a copy button even with the flag on, but its text is
    // cleaned in the same way.
    AiTutorMessageWidget question(pace, AiTutorMessage::user(clock, content), QStringLiteral("en"),
                                  QStringLiteral("en"), true);
    EXPECT_TRUE(question.chipTexts().isEmpty());
    EXPECT_EQ(question.copyButton(), nullptr);
    EXPECT_EQ(question.cleanedText(), QStringLiteral("Use **this**."));
}

TEST_F(AiTutorBubbleTest, DirectionsFollowTheTextThenTheLanguage) {
    // Digits and signs have no direction of their own, so a reply made of them falls back to "fa"
    // and runs right to left. Latin letters override that. A question without letters does not
    // follow "fa".
    const struct {
        bool user;
        const char *content;
        Qt::LayoutDirection direction;
    } cases[] = {
        {false, "12 + 3 = 15", Qt::RightToLeft},
        {false, "Latin letters", Qt::LeftToRight},
        {true, "12 + 3", Qt::LeftToRight},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.content);
        AiTutorMessageWidget shown(pace, c.user ? AiTutorMessage::user(clock, text) : reply(text), QStringLiteral("en"),
                                   QStringLiteral("fa"), true);
        EXPECT_EQ(shown.textDirection(), c.direction) << c.content;
    }
    AiTutorMessageWidget chips(pace, reply(QStringLiteral("x\n---SUGGESTIONS---\na\n---END---")), QStringLiteral("en"),
                               QStringLiteral("fa"), true);
    // The chip's text is a Latin "a", yet the chip follows the language and not its letters.
    EXPECT_EQ(chips.findChild<AiTutorChip *>()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(chips.layoutDirection(), Qt::LeftToRight) << "rows run left to right";
}

}  // namespace
}  // namespace quillory::test
