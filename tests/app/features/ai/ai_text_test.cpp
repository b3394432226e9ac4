/*
 * Compares the exact results of the ai_text functions, from cleaning up a reply through splitting
 * off display math, TeX and entities to the parsed tree and the plain text. Table rows pair an
 * input with its full output, and a failing row is known by the input it prints. The same input in
 * both modes shows the difference between them: conservative keeps Markdown marks as typed
 * characters where full lets them act. The tests share no state and can run in any order.
 */
#include "features/ai/ai_text.h"

#include <gtest/gtest.h>

#include <QString>

#include "features/ai/ai_markdown_tree.h"
#include "support/app_test.h"

namespace quillory {
namespace {

using ai_text::AiTextError;
constexpr auto L = Qt::LeftToRight;
constexpr auto R = Qt::RightToLeft;
constexpr auto C = AiMarkup::conservative;
constexpr auto F = AiMarkup::full;

// Decodes UTF-8, so positions given to the functions count UTF-16 units, not bytes of the literal.
QString u(const char *text) {
    return QString::fromUtf8(text);
}

// Conservative mode escapes what would start a list, a quote or emphasis, so an HTML list comes
// out as 1\. a and the number survives the parse as text; full mode writes 1. a, a real list.
// Inside dollars nothing is escaped, since a backslash would change the formula: a_1 * b stays
// while snake_case becomes snake\_case. A row of dashes gets a blank line before it in both modes,
// because directly under a line Markdown would turn that line into a heading.
TEST(AiTextNormalize, FollowsTheStepsForHtmlMathAndMarkers) {
    // Doubled backslashes around math are halved and a matching pair becomes dollars. A doubled
    // backslash before [2pt] has no closer, so it stays as a TeX row break, and a pair that mixes
    // ( with ] is halved but not made math. Display math within a sentence drops to single
    // dollars; on lines of its own it keeps two. Tags inside code spans and fences are left alone.
    const struct {
        const char *text;
        AiMarkup markup;
        const char *normalized;
    } cases[] = {
        {"<ol><li>a</li><li>b</li></ol>", C, "1\\. a\n2\\. b"},
        {"<ol><li>a</li><li>b</li></ol>", F, "1. a\n2. b"},
        {"<ol start=\"3\"><li>a</li></ol><ol><li>b</li></ol>", F, "1. a\n\n1. b"},
        {"<ul><li>x</li></ul>", C, "• x"},
        {"Total\n---", F, "Total\n\n---"},
        {"Total\n---\n", C, "Total\n\n---"},
        {"Answer\n---SUGGESTIONS---\n- one\n- two", F, "Answer"},
        {"Answer ---SUGGESTIONS---\n", F, "Answer"},
        {"\\\\[x^2 \\\\cdot y\\\\]", F, "$$x^2 \\cdot y$$"},
        {"a \\\\[2pt] b", F, "a \\\\[2pt] b"},
        {"a \\\\(x\\\\] b", F, "a \\(x\\] b"},
        {"The area \\[ a^2 \\] here", F, "The area $a^2$ here"},
        {"Area:\n\\[ a^2 \\]\nend", F, "Area:\n\n$$a^2$$\n\nend"},
        {"so \\( x \\) then", F, "so $x$ then"},
        {"so $$x+1$$ then", F, "so $x+1$ then"},
        {"x\n$$a$$\n", F, "x\n$$a$$"},
        {"snake_case and 2*3*4", C, "snake\\_case and 2\\*3\\*4"},
        {"snake_case and 2*3*4", F, "snake_case and 2*3*4"},
        {"**bold** and $a_1 * b$", C, "**bold** and $a_1 * b$"},
        {"- item\n+ more\n> quote\n  12. twelve\n==", C, "\\- item\n\\+ more\n\\> quote\n12\\. twelve\n\\=="},
        {"- item", F, "- item"},
        {"see ![diagram](http://x.test/a.png)", C, "see diagram"},
        {"see ![diagram](http://x.test/a.png)", F, "see ![diagram](http://x.test/a.png)"},
        {"<b>bold</b> and <EM class=\"x\">it</EM>", C, "**bold** and *it*"},
        {"<b nowrap>kept</b>", F, "<b nowrap>kept"},
        {"a<br/>b<BR>c", F, "a\nb\nc"},
        {"<div>a</div> <div>b</div>", F, "a\nb"},
        {"<p>one</p><p>two</p>", F, "one\n\ntwo"},
        {"<table><tr><td>a</td><td>b</td></tr></table>", F, "a b"},
        {"<span style=\"x\">a</span><html>", F, "a<html>"},
        {"<!-- note --><style>p{}</style><o:p></o:p>text<![if !supportLists]>", F, "text"},
        {"`<b>x</b>` and ```\n<br>\n``` ok", F, "`<b>x</b>` and ```\n<br>\n``` ok"},
        {"`a_b` c_d", C, "`a_b` c\\_d"},
        {"a\u200Bb\u200F\r\nc  \nd", F, "ab\nc\nd"},
        {"a\n\n\n\nb", F, "a\n\nb"},
        {"\u2066\uFEFF", F, ""},
    };
    for (const auto &c : cases) EXPECT_EQ(ai_text::normalize(u(c.text), c.markup), u(c.normalized)) << c.text;
}

// The ported patterns: the end of the input is the end, \s takes the
// Unicode spaces, a lone surrogate no longer fails every pattern.
TEST(AiTextNormalize, KeepsThePortingRules) {
    // The no-break space counts as white space, both between two tags here and before an attribute
    // below.
    EXPECT_EQ(ai_text::normalize(u("a<ul>\u00A0<li>x</li></ul>"), F), u("a\n\n• x"));
    EXPECT_EQ(ai_text::normalize(u("<b\u00A0class=\"x\">y</b>"), F), u("**y**"));
    // Half a surrogate pair at each end. Each half becomes one U+FFFD, and the tag between them is
    // still converted; a complete pair, as in the emoji below, stays whole.
    const QString lone = QString(QChar(0xD800)) + u("<b>x</b>") + QChar(0xDC00);
    EXPECT_EQ(ai_text::normalize(lone, F), QChar(0xFFFD) + u("**x**") + QChar(0xFFFD));
    const QString pair = u("<b>\U0001F600</b>");
    EXPECT_EQ(ai_text::normalize(pair, F), u("**\U0001F600**"));
    EXPECT_EQ(ai_text::toPlainText(lone), QChar(0xFFFD) + u("x") + QChar(0xFFFD));
    // The fallback is left to right, so the answer can only come from the Arabic letters after the
    // stray half.
    EXPECT_EQ(ai_text::resolveDirection(QChar(0xDC00) + u("سلام"), L), R);
    // Only blanks lie between the line feed and position 4. The next case has blanks too but no
    // line feed before them, and the start of the text doesn't count as one.
    EXPECT_TRUE(ai_text::startsLine(u("a\n \t"), 4));
    EXPECT_FALSE(ai_text::startsLine(u("  "), 2));
    // Looks forward from the position: blanks and then a line feed end the line, blanks and then a
    // letter don't.
    EXPECT_TRUE(ai_text::endsLine(u("a \nb"), 1));
    EXPECT_FALSE(ai_text::endsLine(u("a b"), 1));
}

// Long replies through the lazy patterns with back-references.
TEST(AiTextNormalize, LongRepliesGoThroughTheLazyPatterns) {
    QString list = u("<ol>");
    for (int i = 0; i < 4000; ++i) list += u("<li>item</li>");
    list += u("</ol>");
    // 4000 items of 13 characters plus the outer tags make 52009, which keeps the input long if
    // someone edits it.
    ASSERT_GT(list.size(), 50000);
    const QString numbered = ai_text::normalize(list, F);
    EXPECT_TRUE(numbered.startsWith(u("1. item\n2. item"))) << numbered.left(40).toStdString();
    EXPECT_TRUE(numbered.endsWith(u("4000. item")));

    const QString body = QString(u("x \\\\cdot y ")).repeated(5000);
    // Blanks at the edges of a formula are trimmed, so the last repeat loses its trailing space.
    // The bold and italic cases below keep theirs.
    EXPECT_EQ(ai_text::normalize(u("\\\\[") + body + u("\\\\]"), F),
              u("$$") + QString(u("x \\cdot y ")).repeated(5000).trimmed() + u("$$"));

    const QString words = QString(u("word ")).repeated(11000);
    EXPECT_EQ(ai_text::normalize(u("<b>") + words + u("</b>"), F), u("**") + words + u("**"));
    EXPECT_EQ(ai_text::normalize(u("<i>") + words + u("</i>"), F), u("*") + words + u("*"));

    // Thousands of openers without a closer: either it goes through or the
    // engine's limit is an error; never a silent "no match".
    const QString unclosed = QString(u("<b>x <i>y ")).repeated(1500);
    // Both outcomes are accepted, a converted text or an AiTextError. A text returned with its
    // bold tags still in it would mean that a failed match had passed for no match.
    try {
        const QString out = ai_text::normalize(unclosed, F);
        EXPECT_FALSE(out.contains(u("<b>")));
    } catch (const AiTextError &) {
    }
    // Stands outside the try block on purpose: the plain text has to come back even for this
    // input, and an exception would fail the test.
    EXPECT_FALSE(ai_text::toPlainText(unclosed, F).isEmpty());
}

TEST(AiTextBlocks, SplitsDisplayMathOutsideCode) {
    using B = AiMarkdownBlock;
    // The flag marks display math. Its content is trimmed, while text blocks keep their blanks, so
    // a $$ x $$ b gives "a ", "x" and " b". Blank lines between two formulas make no block,
    // dollars around nothing stay text, and so do dollars in a code fence.
    const struct {
        const char *text;
        QList<AiMarkdownBlock> blocks;
    } cases[] = {
        {"a $$ x $$ b", {B{false, u("a ")}, B{true, u("x")}, B{false, u(" b")}}},
        {"$$ $$", {B{false, u("$$ $$")}}},
        {"```\n$$x$$\n```", {B{false, u("```\n$$x$$\n```")}}},
        {"$$a$$\n\n$$b$$", {B{true, u("a")}, B{true, u("b")}}},
        {"text\n\n$$\\frac{1}{2}$$\n", {B{false, u("text\n\n")}, B{true, u("\\frac{1}{2}")}}},
        {"", {}},
    };
    for (const auto &c : cases) EXPECT_EQ(ai_text::splitBlocks(u(c.text)), c.blocks) << c.text;
}

// The conversion is all or nothing: one part without a Unicode form, such as the exponent in
// x^{a}, gives no result for the whole formula. Command names are read to their end, so \alphabet
// is unknown and not \alpha followed by letters. An empty exponent is dropped, but a formula of
// blanks alone has no form.
TEST(AiTextTex, WritesSimpleTexInUnicode) {
    const struct {
        const char *tex;
        const char *unicode;  // null: no Unicode form
    } cases[] = {
        {"x^{10} + H_2O", "x¹⁰ + H₂O"},
        {"\\alpha \\leq \\beta", "α ≤ β"},
        {"x^{a}", nullptr},
        {"\\frac{1}{2}", nullptr},
        {"a \\& b", nullptr},
        {"\\text{area} = \\pi r^2", "area = π r²"},
        {"\\mathbf{\\text{v}}_{i}", nullptr},
        {"\\mathbf{\\text{v}}_{1}", "v₁"},
        {"\\sin x \\cdot \\cos y", "sin x ⋅ cos y"},
        {"a\\,b\\ c", "a b c"},
        {"50\\% \\to \\infty", "50% → ∞"},
        {"\\alphabet", nullptr},
        {"x^{}", "x"},
        {"   ", nullptr},
        {"\\Omega_{-1}", "Ω₋₁"},
    };
    for (const auto &c : cases) {
        const auto out = ai_text::texToUnicode(u(c.tex));
        // A null pointer stands for no result. Passed through u() it would become a null string,
        // which is not equal to an empty optional.
        if (c.unicode)
            EXPECT_EQ(out, std::optional(u(c.unicode))) << c.tex;
        else
            EXPECT_EQ(out, std::nullopt) << c.tex;
    }
}

// One pass only: &amp;lt; becomes &lt; and is not decoded again to a bracket. Zero, surrogates and
// numbers above 10FFFF are no characters, so they stay as typed, as do unknown names and an
// uppercase X or AMP.
TEST(AiTextEntities, DecodesTheTableAndCodePointsOnce) {
    const struct {
        const char *text;
        const char *decoded;
    } cases[] = {
        {"&amp;lt;", "&lt;"},
        {"&#0;", "&#0;"},
        {"&#x110000;", "&#x110000;"},
        {"&#65;&#x42;&#X43;", "AB&#X43;"},
        {"a&nbsp;b &quot;&apos;&gt;", "a b \"'>"},
        {"&unknown; &AMP;", "&unknown; &AMP;"},
        {"&#xD800;", "&#xD800;"},
        {"&#x1F600;", "\U0001F600"},
    };
    for (const auto &c : cases) EXPECT_EQ(ai_text::decodeEntities(u(c.text)), u(c.decoded)) << c.text;
}

// Letters in tags, links, code, entities and math don't count, so a short Arabic word wins over a
// long address beside it. A tie goes left to right: two Latin and two Arabic letters give that
// even with the other fallback. With no letters left, the fallback decides.
TEST(AiTextDirection, CountsLettersOutsideMarkupAndMath) {
    const struct {
        const char *text;
        Qt::LayoutDirection fallback;
        Qt::LayoutDirection direction;
    } cases[] = {
        {"این یک جمله فارسی با کلمه computer است", L, R},
        {"ab سل", R, L},
        {"123", R, R},
        {"$x+y$ \\(a\\)", R, R},
        {"", R, R},
        {"שלום עולם", L, R},
        {"سلام <span class=\"english words\">x</span>", L, R},
        {"سلام https://example.org/path", L, R},
        {"سلام ```\nenglish code\n``` `more code`", L, R},
        {"سلام &nbsp;&amp;", L, R},
    };
    // Where letters decide, the row's fallback is the opposite of the expected direction, so
    // returning the fallback can't pass for counting.
    for (const auto &c : cases) EXPECT_EQ(ai_text::resolveDirection(u(c.text), c.fallback), c.direction) << c.text;
}

// Blocks are joined by one line feed, whatever blank lines stood between them. A formula shows its
// Unicode form if it has one, otherwise its TeX without the dollars. Prices such as $5 and $10 are
// not taken for math. The header row of the table keeps a blank after its last cell, but the end
// of the text has none.
TEST(AiTextPlain, FlattensTheParsedBlocks) {
    const struct {
        const char *text;
        AiMarkup markup;
        const char *plain;
    } cases[] = {
        {"# Title\n\nSome **bold** text", C, "Title\nSome bold text"},
        {"| a | b |\n|---|---|\n| 1 | 2 |", C, "a b \n1 2"},
        {"Area $\\frac{a}{b}$ and $x^2$", C, "Area \\frac{a}{b} and x²"},
        {"$$\\alpha^2$$", C, "α²"},
        {"$$\\sqrt{2}$$", C, "\\sqrt{2}"},
        {"see ![diagram](http://x.test/a.png)", F, "see diagram"},
        {"Costs $5 and $10", C, "Costs $5 and $10"},
        {"a <html> b", C, "a <html> b"},
        {"line one\nline two", C, "line one\nline two"},
        {"- one\n- two", F, "one\ntwo"},
        {"- one", C, "- one"},
        {"snake_case", C, "snake_case"},
        {"`code $x$` $y$", C, "code $x$ y"},
        {"&lt;b&gt; &copy;", C, "<b> &copy;"},
        {"<b>Hund</b> &amp; <i>Katze</i>", C, "Hund & Katze"},
        {"```\nint x;\n```\n\n> quoted", F, "int x;\nquoted"},
        {"- [x] done", F, "done"},
        {"", C, ""},
    };
    for (const auto &c : cases) EXPECT_EQ(ai_text::toPlainText(u(c.text), c.markup), u(c.plain)) << c.text;
}

TEST(AiTextTree, BuildsTheTagsOfTheParse) {
    const QList<AiNode> nodes = ai_text::parseMarkdownBlock(
        u("5. five\n6. $\\frac{1}{2}$ ~~x~~\n\n- [ ] task\n\n| h |\n|:-:|\n| c |\n\n[l](http://a.test) ![alt](b.png)"));
    // Numbered list, task list, table and closing paragraph. The indexing below relies on these
    // four, so a different count has to stop the test.
    ASSERT_EQ(nodes.size(), 4);
    EXPECT_EQ(nodes[0].tag, u("ol"));
    EXPECT_EQ(nodes[0].attribute(u("start")), u("5"));
    const AiNode &second = nodes[0].children[1];
    ASSERT_FALSE(second.children.isEmpty());
    const QList<AiNode> &inline_ = second.children;
    // Searched by tag instead of by index, because text nodes may stand between the formula and
    // the struck-out word.
    EXPECT_TRUE(std::any_of(inline_.begin(), inline_.end(), [](const AiNode &n) {
        return n.tag == u"latex" && ai_text::textContent(n) == u"\\frac{1}{2}";
    }));
    EXPECT_TRUE(std::any_of(inline_.begin(), inline_.end(), [](const AiNode &n) { return n.tag == u"del"; }));
    // The task box is the first child of its list item.
    EXPECT_EQ(nodes[1].children[0].children[0].tag, u("input"));
    EXPECT_EQ(nodes[2].tag, u("table"));
    // Three levels down is the header cell, which takes its alignment from the :-: in the row of
    // dashes.
    EXPECT_EQ(nodes[2].children[0].children[0].children[0].attribute(u("align")), u("center"));
    const AiNode &links = nodes[3];
    EXPECT_EQ(links.children[0].tag, u("a"));
    EXPECT_EQ(links.children[0].attribute(u("href")), u("http://a.test"));
    // Index 1 is the blank between the link and the image.
    EXPECT_EQ(links.children[2].tag, u("img"));
    EXPECT_EQ(links.children[2].attribute(u("alt")), u("alt"));
    // The description of an image is held in its attribute alone, not a second time as child text.
    EXPECT_TRUE(links.children[2].children.isEmpty());
}

}  // namespace
}  // namespace quillory
