/*
 * Checks when a text field shows its rendered preview and when its plain input, and that direction
 * and font follow the text. The tests build the field with make(), whose callbacks gather the
 * changed texts and count the edits. Keyboard focus switches between the two looks, so the tests
 * that type are skipped where the window cannot become active.
 */
#include "widgets/common/multilingual_text_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>

#include "services/text.service.h"
#include "support/app_test.h"
#include "widgets/common/ai_markdown_text.h"

namespace quillory::test {
namespace {

class MultilingualTextFieldTest : public AppTest {
protected:
    // A second call replaces page, the window the last field was built on, so a field pointer from
    // an earlier call must not be used again. changes and edits run on across calls.
    MultilingualTextField *make(const QString &text) {
        page = std::make_unique<QWidget>();
        page->resize(400, 240);
        field = TextService::buildTextField(
            text, "Type here...", [this](const QString &t) { changes << t; }, [this] { ++edits; }, page.get());
        field->setGeometry(0, 0, 400, 240);
        page->show();
        QApplication::setActiveWindow(page.get());
        active = QTest::qWaitForWindowActive(page.get(), 2000);
        return field;
    }
    std::unique_ptr<QWidget> page;
    MultilingualTextField *field = nullptr;
    QStringList changes;
    int edits = 0;
    bool active = false;  // a display without a window manager activates nothing
};

TEST_F(MultilingualTextFieldTest, MathOrMarkupShowsRenderedOnlyWhileNotEdited) {
    // "1 < 2 > 0" counts as markup though it holds no real tag, while a lone "$" has no partner
    // and stays plain.
    const struct {
        const char *text;
        bool preview;
    } cases[] = {
        {"plain words", false}, {"$x^2$", true}, {"<b>bold</b>", true}, {"1 < 2 > 0", true}, {"", false}, {"$", false},
    };
    for (const auto &c : cases) EXPECT_EQ(make(QString::fromUtf8(c.text))->isPreviewShown(), c.preview) << c.text;
}

TEST_F(MultilingualTextFieldTest, TypingStaysInTheInputAndLeavingShowsThePreview) {
    make("");
    if (!active) GTEST_SKIP() << "no active window for the keyboard focus";
    field->editor()->setFocus();
    QTest::keyClicks(field->editor(), "$x^2$ and more");
    EXPECT_FALSE(field->isPreviewShown());
    EXPECT_EQ(changes.last(), "$x^2$ and more");
    // One edit is reported for each change, however many keys were typed.
    EXPECT_EQ(edits, changes.size());
    field->editor()->clearFocus();
    EXPECT_TRUE(field->isPreviewShown());

    // A tap on the preview edits again; a text set from outside while
    // unfocused shows rendered, and is no edit of the user's.
    auto *preview = field->findChild<AiMarkdownText *>("multilingualPreview");
    ASSERT_NE(preview, nullptr);
    QTest::mouseClick(preview, Qt::LeftButton);
    EXPECT_FALSE(field->isPreviewShown());
    field->editor()->clearFocus();
    // The typing above has already counted edits, so only the difference matters.
    const int before = edits;
    field->setText(QString::fromUtf8("الجواب \\(a+b\\)"));
    EXPECT_TRUE(field->isPreviewShown());
    EXPECT_EQ(edits, before);
    EXPECT_EQ(field->textDirection(), Qt::RightToLeft);
}

TEST_F(MultilingualTextFieldTest, DirectionAndFontFollowTheTypedText) {
    make("");
    if (!active) GTEST_SKIP() << "no active window for the keyboard focus";
    field->editor()->setFocus();
    QTest::keyClicks(field->editor(), "Hello");
    EXPECT_EQ(field->textDirection(), Qt::LeftToRight);
    EXPECT_EQ(field->editor()->font().family(), TextService::getCardInputStyle("Hello").font().family());
    // The insert replaces the selection; otherwise "Hello" would still lead the text.
    field->editor()->selectAll();
    field->editor()->insertPlainText(QString::fromUtf8("שלום"));  // Hebrew counts for this field
    EXPECT_EQ(field->textDirection(), Qt::RightToLeft);
    // The cursor stands after the Hebrew word, so this appends: one Arabic letter is enough for
    // the 15 pixel font.
    field->editor()->insertPlainText(QString::fromUtf8(" ب"));
    EXPECT_EQ(field->editor()->font().pixelSize(), 15);
}

}  // namespace
}  // namespace quillory::test
