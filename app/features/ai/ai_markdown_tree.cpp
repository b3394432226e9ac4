/*
 * Parses one markdown block into a tree of AiNode and flattens such trees to plain text. Inline
 * math is first swapped for numbered tokens, md4c then drives the callbacks, which share one
 * Builder through the userdata pointer, and restoreMath finally looks each token's number up in
 * the same formula list. The order matters: md4c must never see the formulas, and the tokens can
 * only be found once the text nodes are complete.
 */
#include "features/ai/ai_markdown_tree.h"

#include <md4c.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "features/ai/ai_text.h"

namespace quillory::ai_text {

namespace {

// Private-use characters, which have no meaning in markdown. The pattern in restoreMath spells the
// same two code points, so they must change together.
constexpr char16_t kMathOpen = 0xE010;
constexpr char16_t kMathClose = 0xE011;

// md4c takes no inline syntaxes of our making, so inline math is found
// before it parses: each match outside code, escapes and autolinks becomes
// a token between its two dollar signs, which the tree turns back into math.
// Keeping the dollar signs lets emphasis see the same punctuation.
QString markInlineMath(const QString &block, QStringList &formulas) {
    // \G ties the match to the offset given to match(), so an autolink counts only if it starts
    // exactly at the "<" being looked at.
    static const QRegularExpression autolink(
        QStringLiteral(R"(\G(?:<[A-Za-z][A-Za-z0-9.+-]{1,31}:[^\s<>]*>|<[^\s<>@]+@[^\s<>]+>))"));
    QStringList lines = block.split(u'\n');
    QChar fence;
    // Length of the open code fence; 0 means outside one.
    qsizetype fenceLength = 0;
    bool previousBlank = true;
    bool inIndentedCode = false;
    for (QString &line : lines) {
        qsizetype indent = 0;
        while (indent < line.size() && line[indent] == u' ') ++indent;
        const QStringView rest = QStringView(line).mid(indent);
        const bool blank = rest.trimmed().isEmpty();
        if (fenceLength > 0) {
            qsizetype run = 0;
            while (run < rest.size() && rest[run] == fence) ++run;
            // A fence closes on the same character, at least as many of them, and nothing after:
            // one opened with four backticks is not closed by three. Lines inside it, and the
            // closing line, stay untouched.
            if (indent < 4 && run >= fenceLength && rest.mid(run).trimmed().isEmpty()) fenceLength = 0;
            continue;
        }
        if (indent < 4 && (rest.startsWith(u"```") || rest.startsWith(u"~~~"))) {
            fence = rest[0];
            fenceLength = 0;
            while (fenceLength < rest.size() && rest[fenceLength] == fence) ++fenceLength;
            continue;
        }
        const bool indented = !blank && (indent >= 4 || line.startsWith(u'\t'));
        // Indented code cannot interrupt a paragraph, so it starts only after a blank line or on
        // the first line. A blank line inside it clears the flag, but previousBlank lets the next
        // indented line set it again.
        inIndentedCode = indented && (previousBlank || inIndentedCode);
        previousBlank = blank;
        if (inIndentedCode) continue;

        QString out;
        for (qsizetype i = 0; i < line.size();) {
            const QChar c = line[i];
            // The pair is copied whole, so the dollar sign of an escaped \$ cannot open a formula.
            if (c == u'\\' && i + 1 < line.size()) {
                out += line.mid(i, 2);
                i += 2;
            } else if (c == u'`') {
                qsizetype run = 0;
                while (i + run < line.size() && line[i + run] == u'`') ++run;
                // The closing run has exactly as many backticks.
                qsizetype end = i + run;
                // For ``a`b`` the run is 2: the single backtick in the middle is passed over and
                // the span ends after the last two. With no closing run only the opening backticks
                // are copied, and the text after them is searched for math as usual.
                for (qsizetype j = i + run; j < line.size();) {
                    if (line[j] != u'`') {
                        ++j;
                        continue;
                    }
                    qsizetype k = j;
                    while (k < line.size() && line[k] == u'`') ++k;
                    if (k - j == run) {
                        end = k;
                        break;
                    }
                    j = k;
                }
                out += line.mid(i, end - i);
                i = end;
            } else if (c == u'<') {
                const QRegularExpressionMatch m = autolink.match(line, i);
                // A "<" that starts no autolink is copied alone; a real one is copied whole, so
                // dollar signs in an address stay as they are.
                const qsizetype end = m.hasMatch() ? m.capturedEnd() : i + 1;
                out += line.mid(i, end - i);
                i = end;
            } else if (c == u'$') {
                if (const auto math = inlineMathAt(line, i)) {
                    formulas.append(math->content);
                    // The number is the formula's index in the list, hence size() - 1 after the
                    // append: the first formula gets 0.
                    out += u'$' + QChar(kMathOpen) + QString::number(formulas.size() - 1) + QChar(kMathClose) + u'$';
                    i += math->length;
                } else {
                    out += c;
                    ++i;
                }
            } else {
                out += c;
                ++i;
            }
        }
        line = out;
    }
    return lines.join(u'\n');
}

QString attributeText(const MD_ATTRIBUTE &attribute) {
    // md4c strings are not null-terminated, so the byte count must be passed.
    return QString::fromUtf8(attribute.text, attribute.size);
}

// An element has a tag and no text of its own; text nodes are built the other way round, with an
// empty tag.
AiNode element(const QString &tag) {
    return AiNode{tag, {}, {}, {}};
}

// Builds the tree from md4c's enter and leave calls. An element sits on the stack while open and
// moves into its parent, or into the roots, when closed, so it is not part of the tree before
// that.
struct Builder {
    QList<AiNode> roots;
    QList<AiNode> stack;  // open elements; the document itself is none

    void open(AiNode node) { stack.append(std::move(node)); }
    void close(qsizetype count = 1) {
        for (qsizetype i = 0; i < count && !stack.isEmpty(); ++i) {
            AiNode node = stack.takeLast();
            // md4c reports the alt text as ordinary content between enter and leave, so it can be
            // gathered only now: "a *b* c" becomes the alt "a b c" and the children go.
            if (node.tag == u"img") {
                node.attributes.insert(QStringLiteral("alt"), textContent(node));
                node.children.clear();
            }
            add(std::move(node));
        }
    }
    void add(AiNode node) {
        if (stack.isEmpty())
            roots.append(std::move(node));
        else
            stack.last().children.append(std::move(node));
    }
    void addText(const QString &text) {
        if (text.isEmpty()) return;
        QList<AiNode> &into = stack.isEmpty() ? roots : stack.last().children;
        // md4c delivers text in pieces: "a &amp; b" comes as three and becomes one node here.
        // restoreMath relies on this, as it looks for a token within a single text node.
        if (!into.isEmpty() && into.last().isText())
            into.last().text += text;
        else
            into.append(AiNode{{}, text, {}, {}});
    }
};

// md4c callback: the block type decides what detail points to, and a nonzero return would stop the
// parse. Every block opened here must be closed by the matching leaveBlock call.
int enterBlock(MD_BLOCKTYPE type, void *detail, void *userdata) {
    auto *b = static_cast<Builder *>(userdata);
    switch (type) {
        // Opens nothing, so top-level blocks become the roots.
        case MD_BLOCK_DOC:
            break;
        case MD_BLOCK_QUOTE:
            b->open(element(QStringLiteral("blockquote")));
            break;
        case MD_BLOCK_UL:
            b->open(element(QStringLiteral("ul")));
            break;
        case MD_BLOCK_OL: {
            AiNode node = element(QStringLiteral("ol"));
            node.attributes.insert(QStringLiteral("start"),
                                   QString::number(static_cast<MD_BLOCK_OL_DETAIL *>(detail)->start));
            b->open(std::move(node));
            break;
        }
        case MD_BLOCK_LI: {
            b->open(element(QStringLiteral("li")));
            const auto *li = static_cast<MD_BLOCK_LI_DETAIL *>(detail);
            // The list item has just been opened, so the checkbox becomes its first child. It is
            // added complete, because no leave call follows for it.
            if (li->is_task) {
                AiNode box = element(QStringLiteral("input"));
                box.attributes.insert(QStringLiteral("type"), QStringLiteral("checkbox"));
                if (li->task_mark == 'x' || li->task_mark == 'X')
                    box.attributes.insert(QStringLiteral("checked"), QStringLiteral("true"));
                b->add(std::move(box));
            }
            break;
        }
        case MD_BLOCK_HR:
            b->open(element(QStringLiteral("hr")));
            break;
        case MD_BLOCK_H:
            b->open(element(QStringLiteral("h%1").arg(static_cast<MD_BLOCK_H_DETAIL *>(detail)->level)));
            break;
        case MD_BLOCK_CODE: {
            AiNode pre = element(QStringLiteral("pre"));
            const auto *code = static_cast<MD_BLOCK_CODE_DETAIL *>(detail);
            if (code->lang.size > 0) pre.attributes.insert(QStringLiteral("lang"), attributeText(code->lang));
            b->open(std::move(pre));
            // Two elements for one block; leaveBlock closes two to match.
            b->open(element(QStringLiteral("code")));
            break;
        }
        case MD_BLOCK_HTML:  // raw HTML is shown as written
        case MD_BLOCK_P:
            b->open(element(QStringLiteral("p")));
            break;
        case MD_BLOCK_TABLE:
            b->open(element(QStringLiteral("table")));
            break;
        case MD_BLOCK_THEAD:
            b->open(element(QStringLiteral("thead")));
            break;
        case MD_BLOCK_TBODY:
            b->open(element(QStringLiteral("tbody")));
            break;
        case MD_BLOCK_TR:
            b->open(element(QStringLiteral("tr")));
            break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD: {
            AiNode cell = element(type == MD_BLOCK_TH ? QStringLiteral("th") : QStringLiteral("td"));
            switch (static_cast<MD_BLOCK_TD_DETAIL *>(detail)->align) {
                case MD_ALIGN_LEFT:
                    cell.attributes.insert(QStringLiteral("align"), QStringLiteral("left"));
                    break;
                case MD_ALIGN_CENTER:
                    cell.attributes.insert(QStringLiteral("align"), QStringLiteral("center"));
                    break;
                case MD_ALIGN_RIGHT:
                    cell.attributes.insert(QStringLiteral("align"), QStringLiteral("right"));
                    break;
                // A column without alignment gets no attribute.
                default:
                    break;
            }
            b->open(std::move(cell));
            break;
        }
    }
    return 0;
}

int leaveBlock(MD_BLOCKTYPE type, void *, void *userdata) {
    // Must mirror enterBlock: nothing for the document, two for code, one for the rest.
    if (type != MD_BLOCK_DOC) static_cast<Builder *>(userdata)->close(type == MD_BLOCK_CODE ? 2 : 1);
    return 0;
}

// leaveSpan closes one element whatever the type, so each case has to open exactly one.
int enterSpan(MD_SPANTYPE type, void *detail, void *userdata) {
    auto *b = static_cast<Builder *>(userdata);
    switch (type) {
        case MD_SPAN_EM:
            b->open(element(QStringLiteral("em")));
            break;
        case MD_SPAN_STRONG:
            b->open(element(QStringLiteral("strong")));
            break;
        case MD_SPAN_A: {
            AiNode a = element(QStringLiteral("a"));
            a.attributes.insert(QStringLiteral("href"), attributeText(static_cast<MD_SPAN_A_DETAIL *>(detail)->href));
            b->open(std::move(a));
            break;
        }
        case MD_SPAN_IMG:
            // Only the alt text is kept: no address an AI wrote is fetched.
            b->open(element(QStringLiteral("img")));
            break;
        case MD_SPAN_CODE:
            b->open(element(QStringLiteral("code")));
            break;
        case MD_SPAN_DEL:
            b->open(element(QStringLiteral("del")));
            break;
        default:
            // Keeps the stack balanced for span types without a tag of their own.
            b->open(element(QStringLiteral("span")));
            break;
    }
    return 0;
}

int leaveSpan(MD_SPANTYPE, void *, void *userdata) {
    static_cast<Builder *>(userdata)->close();
    return 0;
}

int onText(MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size, void *userdata) {
    auto *b = static_cast<Builder *>(userdata);
    switch (type) {
        case MD_TEXT_NULLCHAR:
            b->addText(QString(QChar::ReplacementCharacter));
            break;
        case MD_TEXT_BR:
            // A hard break arrives as text with no leave call, so it is added finished rather than
            // opened.
            b->add(element(QStringLiteral("br")));
            break;
        case MD_TEXT_SOFTBR:
            b->addText(QStringLiteral("\n"));
            break;
        case MD_TEXT_ENTITY:
            b->addText(decodeEntities(QString::fromUtf8(text, size)));
            break;
        default:
            b->addText(QString::fromUtf8(text, size));
            break;
    }
    return 0;
}

// Turns the math tokens of text nodes back into math: a text node for what
// has a Unicode form, a latex element for the rest.
void restoreMath(QList<AiNode> &nodes, const QStringList &formulas) {
    // The dollar signs belong to the match and disappear with the token.
    static const QRegularExpression token(QStringLiteral("\\$\\x{E010}(\\d+)\\x{E011}\\$"));
    QList<AiNode> out;
    const auto appendText = [&out](const QString &text) {
        if (text.isEmpty()) return;
        // Joins neighbours, so a formula with a Unicode form merges with the words around it into
        // one text node.
        if (!out.isEmpty() && out.last().isText())
            out.last().text += text;
        else
            out.append(AiNode{{}, text, {}, {}});
    };
    for (AiNode &node : nodes) {
        if (!node.isText()) {
            restoreMath(node.children, formulas);
            out.append(std::move(node));
            continue;
        }
        // End of the last token replaced; text from here on is still to be copied.
        qsizetype last = 0;
        auto it = token.globalMatch(node.text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const int index = m.captured(1).toInt();
            // Token-like text with no formula behind it: last stays put, so the next append copies
            // it as plain text.
            if (index < 0 || index >= formulas.size()) continue;
            appendText(node.text.mid(last, m.capturedStart() - last));
            // md4c never saw the formula, so its entities are still encoded.
            const QString decoded = decodeEntities(formulas[index]);
            if (const auto unicode = texToUnicode(decoded)) {
                appendText(*unicode);
            } else {
                AiNode latex = element(QStringLiteral("latex"));
                latex.children.append(AiNode{{}, decoded, {}, {}});
                out.append(std::move(latex));
            }
            last = m.capturedEnd();
        }
        // The rest after the last token, or the whole text when there was none.
        appendText(node.text.mid(last));
    }
    nodes = std::move(out);
}

}  // namespace

QList<AiNode> parseMarkdownBlock(const QString &block) {
    QStringList formulas;
    const QByteArray utf8 = markInlineMath(sanitized(block).trimmed(), formulas).toUtf8();
    MD_PARSER parser{};
    parser.abi_version = 0;
    // With NOHTML md4c does not recognise raw HTML, so tags arrive as ordinary text.
    parser.flags =
        MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS | MD_FLAG_PERMISSIVEAUTOLINKS | MD_FLAG_NOHTML;
    parser.enter_block = enterBlock;
    parser.leave_block = leaveBlock;
    parser.enter_span = enterSpan;
    parser.leave_span = leaveSpan;
    parser.text = onText;
    Builder builder;
    // The callbacks always return 0, so a nonzero result comes from md4c itself.
    if (md_parse(utf8.constData(), static_cast<MD_SIZE>(utf8.size()), &parser, &builder) != 0)
        throw AiTextError("the markdown parser failed");
    // Moves anything still open into the tree; after a balanced parse there is nothing to close.
    builder.close(builder.stack.size());
    restoreMath(builder.roots, formulas);
    return builder.roots;
}

// Joins all text below the node with no separators. Line breaks and images add nothing here, as
// neither has text children; writePlain handles both.
QString textContent(const AiNode &node) {
    if (node.isText()) return node.text;
    QString out;
    for (const AiNode &child : node.children) out += textContent(child);
    return out;
}

// Appends to the buffer, so several nodes can be written one after another; the line breaks depend
// on what it already holds.
void writePlain(const AiNode &node, QString &buffer) {
    if (node.isText()) {
        buffer += node.text;
        return;
    }
    if (node.tag == u"latex") {
        const QString decoded = decodeEntities(textContent(node));
        // A formula without a Unicode form is written as its TeX source.
        buffer += texToUnicode(decoded).value_or(decoded);
        return;
    }
    if (node.tag == u"br") {
        buffer += u'\n';
        return;
    }
    if (node.tag == u"img") {
        buffer += node.attribute(QStringLiteral("alt"));
        return;
    }
    static const QSet<QString> lined = {"p",  "h1", "h2",  "h3",         "h4",    "h5", "h6", "li",
                                        "ul", "ol", "pre", "blockquote", "table", "tr", "hr"};
    const bool isLined = lined.contains(node.tag);
    const auto lineBreak = [&] {
        // Adds a break only when the text does not already end in one, so nested blocks such as a
        // list, its item and a paragraph share it. A heading "A" and a paragraph "B" give "A", a
        // newline, "B" and a newline.
        if (isLined && !buffer.isEmpty() && !buffer.endsWith(u'\n')) buffer += u'\n';
    };
    lineBreak();
    for (const AiNode &child : node.children) writePlain(child, buffer);
    lineBreak();
    // Keeps the cells of a row apart: cells "a" and "b" give "a b " before the row's line break.
    if (node.tag == u"td" || node.tag == u"th") buffer += u' ';
}

}  // namespace quillory::ai_text
