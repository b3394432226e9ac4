/*
 * Checks what AiMarkdownText shows by its height for a width, its child scroll areas, its shown
 * text and the pixels of a rendered image. Formulas go through the process-wide MathService, so
 * the fixture puts a fake engine in before a test and the bundled one back after it. Answers
 * arrive later by signal: a test that needs them waits until nothing is pending, then resizes the
 * view and measures again.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "fake_math_engine.h"
#include "features/ai/math/math_service.h"
#include "support/app_test.h"
#include "support/look_check.h"
#include "utils/app_dirs.h"
#include "widgets/common/ai_markdown_text.h"

namespace quillory {
namespace {

using test::keepPicture;

class AiMarkdownViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory holds the address of this fixture's counter, so TearDown must replace it
        // before the fixture goes away.
        MathService::instance().setEngineFactory([this] { return std::make_unique<FakeMathEngine>(&_made); },
                                                 QStringLiteral("fake view"));
        // Leaves the default cache folder for the length of the test. A picture found on disk
        // would answer without an engine, and the formula test below counts the engines made.
        MathService::instance().setCacheFolder(QString());
    }
    void TearDown() override {
        MathService::instance().useBundledEngine();
        MathService::instance().useDefaultCacheFolder();
    }
    static AiMarkdownOptions options(AiMarkup markup = AiMarkup::conservative) {
        AiMarkdownOptions o;
        // A fixed pixel size keeps the height bounds below meaningful, such as 10 to 30 for one
        // line.
        o.font.setPixelSize(14);
        o.color = Qt::white;
        o.accent = QColor(0xFF, 0x00, 0x80);
        o.markup = markup;
        return o;
    }
    static void waitForFormulas(AiMarkdownText &view) {
        // The spy's wait runs the event loop. One signal may settle just one formula, so the count
        // is read again after each. After 10 seconds without a signal the loop gives up, and the
        // caller has to check the count itself.
        QSignalSpy spy(&MathService::instance(), &MathService::arrived);
        while (view.pendingFormulas() > 0)
            if (!spy.wait(10000)) break;
    }
    static QImage drawn(AiMarkdownText &view) {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        // DrawChildren without the window background flag keeps the black fill behind the text.
        // The image takes the view's current size, so resize the view first.
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    // The columns holding the accent colour.
    static QList<int> accentColumns(const QImage &image) {
        QList<int> columns;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y) {
                const QColor c = image.pixelColor(x, y);
                // The accent (255, 0, 128) passes, and so does its half blend with black (128, 0,
                // 64) at a soft edge. White text fails on green, the black ground on red.
                if (c.red() > 120 && c.green() < 60 && c.blue() > 40) {
                    columns.append(x);
                    // One hit settles a column, so the list is ascending without duplicates, and
                    // first() and last() are the outer edges.
                    break;
                }
            }
        return columns;
    }
    std::atomic<int> _made{0};
};

TEST_F(AiMarkdownViewTest, EmptyTextsShowOneEmptyLine) {
    // Three ways to be empty: no text, invisible characters alone, and a reply that starts with
    // the suggestions marker, from which normalize cuts everything.
    for (const char *text : {"", "\u200B\u2066", "---SUGGESTIONS---\n- ask more"}) {
        AiMarkdownText view(QString::fromUtf8(text), options(AiMarkup::full));
        EXPECT_GT(view.heightForWidth(300), 10) << text;
        EXPECT_LT(view.heightForWidth(300), 30) << text;
        EXPECT_TRUE(view.findChildren<QScrollArea *>().isEmpty());
    }
}

TEST_F(AiMarkdownViewTest, RightToLeftTextMirrorsTheQuoteBarWhileCodeStaysLeftToRight) {
    const struct {
        const char *text;
        Qt::LayoutDirection direction;
    } cases[] = {
        {"> a quoted line in English\n\nmore words here", Qt::LeftToRight},
        {"> سطر مقتبس باللغة العربية\n\nكلمات أخرى هنا", Qt::RightToLeft},
    };
    for (const auto &c : cases) {
        AiMarkdownText view(QString::fromUtf8(c.text), options(AiMarkup::full));
        view.resize(300, view.heightForWidth(300));
        view.show();
        EXPECT_EQ(view.resolvedDirection(), c.direction);
        const QImage image = drawn(view);
        keepPicture(image, QStringLiteral("ai-text-quote-%1").arg(int(c.direction)));
        const QList<int> columns = accentColumns(image);
        ASSERT_FALSE(columns.isEmpty()) << c.text;
        // The leftmost accent column lies past 280 of 300, so the whole bar is within the right 20
        // pixels; left to right is the mirror case.
        if (c.direction == Qt::RightToLeft)
            EXPECT_GT(columns.first(), 280) << c.text;
        else
            EXPECT_LT(columns.last(), 20) << c.text;
    }
    AiMarkdownText code(QString::fromUtf8("كود:\n\n```\nint x = 1;\n```"), options(AiMarkup::full));
    code.resize(300, code.heightForWidth(300));
    code.show();
    const auto rows = code.findChildren<QScrollArea *>();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->layoutDirection(), Qt::LeftToRight);
    // QRect::right() is left + width - 1, so 299 is flush with the edge of a view 300 wide.
    EXPECT_EQ(rows[0]->geometry().right(), 299);  // end-aligned
    EXPECT_EQ(rows[0]->findChild<QLabel *>()->text(), QStringLiteral("int x = 1;"));
}

TEST_F(AiMarkdownViewTest, ALongDisplayFormulaScrollsSidewaysAndInlineMathWaitsForItsPicture) {
    AiMarkdownText view(QStringLiteral("Area $\\frac{a}{b}$ and $x^2$\n\n$$\\sum_{i=1}^{n} i$$"), options());
    view.resize(30, view.heightForWidth(30));
    view.show();
    EXPECT_EQ(view.pendingFormulas(), 2);  // x² is text
    // Measured while both formulas are pending, to compare with the height once their pictures are
    // in.
    const int before = view.heightForWidth(30);
    waitForFormulas(view);
    EXPECT_EQ(view.pendingFormulas(), 0);
    // The pictures change the height the view needs, so it is laid out again before its rows are
    // measured.
    view.resize(30, view.heightForWidth(30));
    const auto rows = view.findChildren<QScrollArea *>();
    ASSERT_EQ(rows.size(), 1);
    // The fake's 4 ex at 1.1 × 14 px is wider than 30: the row scrolls.
    EXPECT_GT(rows[0]->widget()->width(), rows[0]->viewport()->width());
    EXPECT_EQ(rows[0]->horizontalScrollBar()->maximum() > 0, true);
    EXPECT_NE(view.heightForWidth(30), before);
    // Both formulas went through a single engine.
    EXPECT_EQ(_made, 1);
}

TEST_F(AiMarkdownViewTest, ABrokenDisplayFormulaShowsItsSource) {
    AiMarkdownText view(QStringLiteral("$$\\bad$$"), options());
    view.resize(200, view.heightForWidth(200));
    waitForFormulas(view);
    // The display flag must match the view's own request: inline and display forms of the same TeX
    // are separate entries, and the other one would be pending here.
    EXPECT_EQ(MathService::instance().lookup(QStringLiteral("\\bad"), true).state, MathService::State::failed);
    EXPECT_EQ(view.shownText(), QStringLiteral("\\bad"));
    EXPECT_FALSE(drawn(view).isNull());
}

TEST_F(AiMarkdownViewTest, NarrowerIsTallerAndLineFeedsStay) {
    AiMarkdownText view(QStringLiteral("one two three four five six seven eight nine ten"), options());
    EXPECT_GT(view.heightForWidth(60), view.heightForWidth(600));
    AiMarkdownText lines(QStringLiteral("one\ntwo"), options());
    AiMarkdownText line(QStringLiteral("one two"), options());
    // Both texts fit in 600 pixels without wrapping, so the extra height can come from the line
    // feed alone.
    EXPECT_GT(lines.heightForWidth(600), line.heightForWidth(600));
}

TEST_F(AiMarkdownViewTest, OrderedListsFollowTheirStartInFullModeOnly) {
    AiMarkdownText full(QStringLiteral("5. five\n6. six\n7. seven"), options(AiMarkup::full));
    // The shown text leaves list numbers out, which tells that a list was built. In conservative
    // mode below, the numbers are escaped and stay as typed.
    EXPECT_EQ(full.shownText(), QStringLiteral("five\nsix\nseven"));
    AiMarkdownText card(QStringLiteral("5. five\n6. six"), options());
    EXPECT_EQ(card.shownText(), QStringLiteral("5. five\n6. six"));
    AiMarkdownText image(QStringLiteral("![a diagram](http://example.invalid/x.png)"), options(AiMarkup::full));
    EXPECT_EQ(image.shownText(), QStringLiteral("a diagram"));
}

TEST_F(AiMarkdownViewTest, CenteredStretchesTheBlocksAndCentresTheText) {
    AiMarkdownOptions o = options();
    o.fullWidth = true;
    AiMarkdownText view(QStringLiteral("hi"), o);
    view.resize(400, view.heightForWidth(400));
    view.show();
    const QImage image = drawn(view);
    // Starting values crossed over on purpose: if no bright pixel is found, minX stays 400 and
    // maxX 0, and the assertion below fails.
    int minX = image.width(), maxX = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() > 100) {
                minX = qMin(minX, x);
                maxX = qMax(maxX, x);
            }
    ASSERT_LT(minX, maxX);
    // The middle of the drawn text is compared with the middle of 400; the 6 pixels leave room for
    // the blank sides of the glyphs.
    EXPECT_NEAR((minX + maxX) / 2.0, 200, 6);
}

}  // namespace
}  // namespace quillory
