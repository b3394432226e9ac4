/*
 * Checks how text is classified and flattened for display, using tables of input and expected
 * result. TextService decides by counting scripts or by finding a single character, and it ignores
 * Hebrew. AiMarkdownText first drops markup, then weighs the remaining words, and there Hebrew
 * does count. The two therefore disagree on the same input, and the tables pin both behaviours.
 * The functions are static and keep no state between rows, so the order of rows does not matter.
 */
#include <gtest/gtest.h>

#include "services/text.service.h"
#include "widgets/common/ai_markdown_text.h"

namespace quillory {
namespace {

const Qt::LayoutDirection L = Qt::LeftToRight;
const Qt::LayoutDirection R = Qt::RightToLeft;

TEST(TextService, DirectionCountsArabicScriptAgainstLatinUnlessThereIsMath) {
    // Arabic letters must outnumber Latin ones: three against two gives right to left, two against
    // two stays left to right. A complete math span forces left to right whatever the count, while
    // a lone dollar sign or an empty pair does not.
    const struct {
        const char *text;
        Qt::LayoutDirection direction;
    } cases[] = {
        {"", L},
        {"سلا ab", R},     // three against two
        {"سل ab", L},      // a tie
        {"مرحبا $x$", L},  // math
        {"مرحبا \\(x\\)", L},
        {"مرحبا \\[x\\]", L},
        {"مرحبا $ x", R},  // one dollar sign is no math
        {"مرحبا $$", R},   // nothing between the two
        {"שלום", L},       // Hebrew counts for neither
        {"1234 !?", L},
        {"ﻻ", R},  // presentation forms
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextService::getTextDirection(QString::fromUtf8(c.text)), c.direction) << c.text;
}

TEST(TextService, DetectsMathMarkupAndArabicScript) {
    // hasHtml looks for an opening bracket with a closing one after it, so "1 < 2 > 0" counts as
    // markup and "a < b" does not. isRTL is true for a single Arabic letter: "hello ع" passes here
    // although getTextDirection would count five against one.
    const struct {
        const char *text;
        bool latex, html, rtl;
    } cases[] = {
        {"a $x^2$ b", true, false, false},   {"$", false, false, false},          {"$$", false, false, false},
        {"\\(a\\)", true, false, false},     {"\\[\na\n\\]", true, false, false}, {"1 < 2 > 0", false, true, false},
        {"<b>Hund</b>", false, true, false}, {"a < b", false, false, false},      {"שלום", false, false, false},
        {"hello ع", false, false, true},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(TextService::hasLatex(text), c.latex) << c.text;
        EXPECT_EQ(TextService::hasHtml(text), c.html) << c.text;
        EXPECT_EQ(TextService::isRTL(text), c.rtl) << c.text;
    }
}

TEST(TextService, CardInputStyleFollowsAnyArabicCharacter) {
    const CardInputStyle latin = TextService::getCardInputStyle("Hello");
    EXPECT_EQ(latin.family, "Exo2");
    EXPECT_EQ(latin.size, 20);
    EXPECT_EQ(latin.lineHeight, 1.5);
    EXPECT_EQ(latin.weight, 200);
    EXPECT_EQ(latin.color, QColor(Qt::white));
    // One Arabic letter at the end of a Latin sentence is enough to switch the font, with smaller
    // text (15 instead of 20) and taller lines (1.8 instead of 1.5). The weight stays the same.
    const CardInputStyle arabic = TextService::getCardInputStyle(QString::fromUtf8("Hello world, ب"));
    EXPECT_EQ(arabic.family, "NotoSansArabic");
    EXPECT_EQ(arabic.size, 15);
    EXPECT_EQ(arabic.lineHeight, 1.8);
    EXPECT_EQ(arabic.weight, 200);
}

TEST(AiMarkdownText, ResolvesDirectionFromTheWordsAlone) {
    // The fallback applies when no letters remain, as with "12345". Rows whose markup must be
    // ignored pass L and expect R, so neither the fallback nor counted markup can pass by
    // accident. In "سلام `printf`", counting the code would give six Latin letters against four
    // Arabic ones.
    const struct {
        const char *text;
        Qt::LayoutDirection fallback;
        Qt::LayoutDirection direction;
    } cases[] = {
        {"", R, R},
        {"12345", R, R},
        {"שלום עולם", L, R},                                // Hebrew counts here
        {"<span class=\"latin words\">سلام</span>", L, R},  // tags are not words
        {"سلام &nbsp;&nbsp;&amp;", L, R},
        {"سلام $\\alpha + \\beta + x$", L, R},
        {"سلام \\[ \\text{area} = a b \\]", L, R},
        {"سلام ```\ncode here\n```", L, R},
        {"سلام `printf`", L, R},
        {"سلام [link](https://example.org/path)", L, L},  // the link text counts
        {"سلام https://example.org/a", L, R},
        {"<style>p { color: red; }</style>سلام", L, R},
        {"<!-- a comment in English -->سلام", L, R},
        {"Hello سلام", L, L},
        {"Hi سلام", R, R},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AiMarkdownText::resolveDirection(QString::fromUtf8(c.text), c.fallback), c.direction) << c.text;
    // Without a fallback argument, text that has no letters is left to right.
    EXPECT_EQ(AiMarkdownText::resolveDirection("..."), L);
}

TEST(AiMarkdownText, PlainTextFlattensMarkdownMathTagsAndEntities) {
    // What cannot be converted stays readable instead of vanishing: \frac and \sqrt keep their
    // source, an unknown entity keeps its name, and single asterisks and underscores inside a word
    // are left alone. Runs of blank lines shrink to one line break, and the separator row of a
    // table disappears.
    const struct {
        const char *text;
        const char *plain;
    } cases[] = {
        {"# Title\n\n- **bold** and *it*\n1. `code` [label](http://x.y)", "Title\n- bold and *it*\n1. code label"},
        {"<b>Hund</b> &amp; <i>Katze</i>", "Hund & Katze"},
        {"$$\\alpha^2 + \\beta_1$$", "α² + β₁"},
        {"Area: \\(\\frac{a}{b}\\) and $\\sqrt{2}$", "Area: \\frac{a}{b} and \\sqrt{2}"},
        {"> quoted\n\n\n\ntext", "> quoted\ntext"},
        {"| a | b |\n|---|---|\n| 1 | 2 |", "a b \n1 2"},
        {"~~gone~~ &#65;&unknown;", "gone A&unknown;"},
        {"snake_case_name", "snake_case_name"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AiMarkdownText::toPlainText(QString::fromUtf8(c.text)), QString::fromUtf8(c.plain)) << c.text;
}

}  // namespace
}  // namespace quillory
