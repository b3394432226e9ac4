// Card faces, tutor replies and centred text through the rich view with the
// bundled typesetter, in English and Arabic. Pictures are written when
// QUILLORY_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "config/app_fonts.h"
#include "features/ai/math/math_service.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "utils/app_dirs.h"
#include "widgets/common/ai_markdown_text.h"

namespace quillory::test {
namespace {

// Renders Markdown samples with formulas in an AiMarkdownText and checks the resulting picture.
// Each sample array holds English at index 0 and Arabic at index 1, and the tests pass them to
// shoot() with the markup mode and the centring that suit them. Formulas come in asynchronously
// from the shared MathService, so the fixture sets up its engine before a view exists, and shoot()
// waits for them before it fixes the height. The card faces include an unclosed fraction and an
// unknown command on purpose: these too must stop being pending.
const char *kCardFace[] = {
    "Solve $\\frac{a}{b} + \\sqrt[3]{x}$ where $x^2 = 4$ and $\\left(\\frac{1}{2}\\right)^n$.\n\n"
    "$$\\begin{pmatrix} 1 & 2 \\\\ 3 & 4 \\end{pmatrix} \\begin{pmatrix} x \\\\ y \\end{pmatrix} = "
    "\\begin{pmatrix} a_{11} x + a_{12} y + a_{13} z + a_{14} w \\\\ b \\end{pmatrix}$$\n\n"
    "Cases: $f(x) = \\begin{cases} 1 & x > 0 \\\\ 0 & \\text{else} \\end{cases}$, accents $\\hat{x}, \\vec{v}$; "
    "broken: $\\frac{1}{$ and $\\foo$.",
    "حل $\\frac{a}{b} + \\sqrt[3]{x}$ حيث $x^2 = 4$ و $\\text{مساحة} = \\pi r^2$.\n\n"
    "$$\\begin{aligned} y &= \\left(\\frac{1}{2}\\right)^n + \\sum_{i=1}^{100} i^2 + \\int_0^1 x\\,dx + "
    "\\prod_{k=1}^{n} k \\\\ z &= 1 \\end{aligned}$$\n\n"
    "الحالات: $f(x) = \\begin{cases} 1 & x > 0 \\\\ 0 & \\text{غير ذلك} \\end{cases}$ والخطأ $\\foo$.",
};

// Covers block markup: headings, a list that starts at 5, a quote, a table with a formula in it, a
// code line wider than the view, a rule and task items.
const char *kTutorReply[] = {
    "# Derivatives\n\n## The power rule\n\nFor $n \\neq 0$ the rule reads $\\frac{d}{dx} x^n = n x^{n-1}$.\n\n"
    "5. Write the power down\n6. Lower it by one\n7. **Multiply** by the old power\n\n"
    "> A quote: *rules are tools*.\n\n| Function | Derivative |\n|---|---|\n| $x^2$ | $2x$ |\n| sin x | cos x "
    "|\n\n```\nderivative = lambda f, h=1e-6: (lambda x: (f(x + h) - f(x)) / h)  # a long line of code that "
    "scrolls\n```"
    "\n\n---\n\n- [x] read the rule\n- [ ] try $\\frac{d}{dx} x^3$",
    "# المشتقات\n\n## قاعدة القوة\n\nعندما $n \\neq 0$ تكون $\\frac{d}{dx} x^n = n x^{n-1}$.\n\n"
    "5. اكتب الأس\n6. أنقصه واحدا\n7. **اضرب** في الأس القديم\n\n"
    "> اقتباس: *القواعد أدوات*.\n\n| الدالة | المشتقة |\n|---|---|\n| $x^2$ | $2x$ |\n| جيب | جيب تمام |\n\n"
    "```\nderivative = lambda f, h=1e-6: (lambda x: (f(x + h) - f(x)) / h)  # a long line of code that scrolls\n```"
    "\n\n---\n\n- [x] اقرأ القاعدة\n- [ ] جرّب $\\frac{d}{dx} x^3$",
};

const char *kCentered[] = {
    "What is $\\frac{3}{4}$ of 12?\n\n$$\\frac{3}{4} \\times 12 = 9$$",
    "ما هو $\\frac{3}{4}$ من 12؟\n\n$$\\frac{3}{4} \\times 12 = 9$$",
};

class AiMarkdownTextLook : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        registerAppFonts();
        // The service is a single shared instance, so what is chosen here would carry over to
        // later tests without the reset() in TearDown.
        MathService::instance().useBundledEngine();
        MathService::instance().useDefaultCacheFolder();
    }
    void TearDown() override {
        MathService::instance().reset();
        AppTest::TearDown();
    }

    // Shows the text in a host of its own, waits until no formula is pending, fits the host to the
    // text and then checks the picture under the given name. The host lives on the stack and owns
    // the layout and the view, so everything goes when the call returns.
    void shoot(const char *text, AiMarkup markup, bool centered, const QString &name) {
        QWidget host;
        host.setObjectName(QStringLiteral("lookHost"));
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        // Dark ground for the white text set below; it is painted because autoFillBackground is
        // on.
        palette.setColor(QPalette::Window, QColor(0x1E, 0x1B, 0x4B));
        host.setPalette(palette);
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(16, 16, 16, 16);
        AiMarkdownOptions options;
        options.font = QFont(QStringLiteral("Exo2"));
        // Families are tried in order: Arabic letters that Exo2 lacks come from NotoSansArabic.
        options.font.setFamilies({QStringLiteral("Exo2"), QStringLiteral("NotoSansArabic")});
        options.font.setPixelSize(15);
        options.color = Qt::white;
        options.accent = QColor(0x8B, 0x5C, 0xF6);
        options.fullWidth = centered;
        options.markup = markup;
        auto *view = new AiMarkdownText(QString::fromUtf8(text), options);
        view->setObjectName(QStringLiteral("aiText"));
        layout->addWidget(view);
        // Takes up the spare height, so the view stays at the top while the host is still 720
        // high.
        layout->addStretch();
        host.resize(420, 720);
        host.show();
        QSignalSpy spy(&MathService::instance(), &MathService::arrived);
        // The count is checked before waiting, so text whose formulas are already there does not
        // wait at all. The 20 seconds apply to each wait for a signal, not to the whole text.
        while (view->pendingFormulas() > 0)
            if (!spy.wait(20000)) break;
        // After a timeout this fails the test but lets it go on, so the picture is still checked.
        EXPECT_EQ(view->pendingFormulas(), 0);
        // 388 is the host's 420 less the two side margins of 16. Of the 40 added, 32 are the top
        // and bottom margins and 8 are spare. Measured after the wait so that the height includes
        // the arrived formulas.
        host.resize(420, view->heightForWidth(388) + 40);
        EXPECT_TRUE(looksDrawn(host, name, {{"aiText", QSize(300, 40)}}));
    }
};

TEST_F(AiMarkdownTextLook, CardFaces) {
    shoot(kCardFace[0], AiMarkup::conservative, false, QStringLiteral("ai-text-card-face-en"));
    shoot(kCardFace[1], AiMarkup::conservative, false, QStringLiteral("ai-text-card-face-ar"));
}

TEST_F(AiMarkdownTextLook, TutorReplies) {
    shoot(kTutorReply[0], AiMarkup::full, false, QStringLiteral("ai-text-tutor-reply-en"));
    shoot(kTutorReply[1], AiMarkup::full, false, QStringLiteral("ai-text-tutor-reply-ar"));
}

// Same markup mode as the card faces; what differs is fullWidth, which shoot() sets from the
// centered flag.
TEST_F(AiMarkdownTextLook, Centered) {
    shoot(kCentered[0], AiMarkup::conservative, true, QStringLiteral("ai-text-centered-en"));
    shoot(kCentered[1], AiMarkup::conservative, true, QStringLiteral("ai-text-centered-ar"));
}

}  // namespace
}  // namespace quillory::test
