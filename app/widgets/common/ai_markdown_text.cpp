/*
 * Turns markdown text into a column of segments and shows them: flowing text becomes
 * QTextDocuments painted by the widget itself, while display formulas and top-level code blocks
 * become child scroll areas. The text is parsed through a shared cache, written into documents by
 * a cursor-driven writer, then stacked by one layout routine that serves both measuring and
 * placing. Inline formulas and list markers are text objects that a single handler sizes and
 * draws. Formulas may be answered late: until then their source is shown, and the service's signal
 * triggers a new layout. Handlers are registered only after a document is written, and any change
 * of text or options rebuilds all segments.
 */
#include "widgets/common/ai_markdown_text.h"

#include <QAbstractTextDocumentLayout>
#include <QCache>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QTextTable>
#include <cmath>

#include "features/ai/ai_markdown_tree.h"
#include "features/ai/math/math_service.h"

namespace quillory {

namespace {

// Shared by inline formulas and list markers, so one handler per document is enough; the handler
// tells them apart by whether the format has kMarkerText.
constexpr int kMathObjectType = QTextFormat::UserObject + 17;
constexpr int kMathSource = QTextFormat::UserProperty + 1;
constexpr int kMarkerText = QTextFormat::UserProperty + 2;
constexpr int kMarkerWidth = QTextFormat::UserProperty + 3;
// Set on block formats rather than characters. Qt's own layout ignores this and kRule; paintEvent
// reads them back to draw the quote bars and the rules.
constexpr int kQuoteDepth = QTextFormat::UserProperty + 4;
constexpr int kRule = QTextFormat::UserProperty + 5;
constexpr int kMarkerKind = QTextFormat::UserProperty + 6;  // 0 number, 1 bullet, 2 open box, 3 ticked box
constexpr int kMarkerRtl = QTextFormat::UserProperty + 7;

// The parse of one text, kept per (text, markup): card lists show the same
// sides again and again.
struct Parsed {
    // Set when parsing threw. The blocks are then empty and rebuild shows the text as plain text
    // instead.
    bool failed = false;
    // The text after normalizing, from which rebuild also resolves the direction. It can be filled
    // even when `failed` is set, if the throw came after normalizing.
    QString normalized;
    struct Block {
        bool isMath = false;
        QString text;
        QList<AiNode> nodes;
    };
    // Text and display formulas in reading order; `nodes` stays empty for a formula, whose source
    // is in `text`.
    QList<Block> blocks;
};

// Entries are inserted at the default cost of 1, so the limit means 256 texts, and the least
// recently used go first. QCache has no locking, so this must stay on one thread.
QCache<QString, std::shared_ptr<const Parsed>> &parsedTexts() {
    static QCache<QString, std::shared_ptr<const Parsed>> cache(256);
    return cache;
}

// Returns shared ownership, so a caller may keep using a parse after the cache has evicted it. An
// exception from the parser doesn't leave this function; it is turned into `failed`.
std::shared_ptr<const Parsed> parse(const QString &text, AiMarkup markup) {
    auto &cache = parsedTexts();
    // The leading letter keeps the two kinds of markup apart: "ab" is stored as "Fab" for full
    // markup and as "Cab" otherwise, so the same text can have two parses.
    const QString key = (markup == AiMarkup::full ? u'F' : u'C') + text;
    if (auto *hit = cache.object(key)) return *hit;
    auto parsed = std::make_shared<Parsed>();
    try {
        parsed->normalized = ai_text::normalize(text, markup);
        for (const AiMarkdownBlock &block : ai_text::splitBlocks(parsed->normalized)) {
            Parsed::Block out{block.isMath, block.text, {}};
            if (!block.isMath) out.nodes = ai_text::parseMarkdownBlock(block.text);
            parsed->blocks.append(std::move(out));
        }
    } catch (const std::exception &) {
        // A failure is cached like a success, so a text that can't be parsed isn't tried again on
        // each rebuild. Blocks gathered before the throw are dropped, so no half-parsed text is
        // shown.
        parsed->failed = true;
        parsed->blocks.clear();
    }
    std::shared_ptr<const Parsed> shared = parsed;
    // The cache owns this heap copy of the pointer and may delete it at any later insert. That is
    // why the function returns its own `shared` and not something read back from the cache.
    cache.insert(key, new std::shared_ptr<const Parsed>(shared));
    return shared;
}

// Multiplies the alpha the color already has instead of replacing it: ink at 0.5 with a factor of
// 0.06 comes out at 0.03, so tints stay in step with faded text.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

QColor opaque(QColor color) {
    color.setAlphaF(1.0);
    return color;
}

// The fonts, colors and direction shared by the pieces of one build. `size` is in pixels or points
// according to `pixelSized`, and scaled fonts have to keep that unit.
struct Style {
    QFont base;
    double size = 14;
    bool pixelSized = true;
    QColor ink = Qt::white;
    QColor accent;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool centered = false;

    // Pixel sizes are whole numbers and never fall below 1: 14 at 0.92 is 12.88 and becomes 13.
    // Point sizes keep their fraction.
    QFont sized(QFont font, double factor) const {
        if (pixelSized)
            font.setPixelSize(qMax(1, qRound(size * factor)));
        else
            font.setPointSizeF(size * factor);
        return font;
    }
    QFont codeFont() const {
        QFont font = sized(base, 0.92);
        font.setFamilies({QStringLiteral("monospace")});
        // The hint lets Qt choose another fixed-width font where no family called "monospace" is
        // found.
        font.setStyleHint(QFont::Monospace);
        font.setWeight(QFont::Normal);
        return font;
    }
    QTextCharFormat text() const {
        QTextCharFormat f;
        f.setFont(base);
        f.setForeground(ink);
        return f;
    }
    // Without AlignAbsolute, Qt mirrors left and right in right-to-left blocks, and AlignRight
    // would end up on the left.
    Qt::Alignment startAlignment() const {
        return (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    }
    // For paragraphs and headings. Code, rules and tables use startAlignment instead, so they
    // aren't centered with the text.
    Qt::Alignment flowAlignment() const { return centered ? Qt::AlignHCenter : startAlignment(); }
    double indent() const { return 1.5 * size; }
};

// QFont reports a pixel size of -1 when it was set in points, so a positive value tells which unit
// the font uses. An invalid color falls back to white.
Style styleFor(const AiMarkdownOptions &options, Qt::LayoutDirection direction) {
    Style s;
    s.base = options.font;
    s.pixelSized = options.font.pixelSize() > 0;
    s.size = s.pixelSized ? options.font.pixelSize() : options.font.pointSizeF();
    // With no usable size in either unit, both `size` and the base font are set to 14 pixels;
    // changing one alone would make scaled text disagree with plain text.
    if (s.size <= 0) {
        s.size = 14;
        s.pixelSized = true;
        s.base.setPixelSize(14);
    }
    s.ink = options.color.isValid() ? options.color : QColor(Qt::white);
    s.accent = options.accent;
    s.direction = direction;
    s.centered = options.fullWidth;
    return s;
}

// Builds one text document from the nodes of a markdown block.
class DocumentWriter {
public:
    DocumentWriter(QTextDocument *doc, const Style &style) : _doc(doc), _s(style), _cursor(doc) {
        QTextOption option = doc->defaultTextOption();
        option.setTextDirection(style.direction);
        // Words too long for a line are broken inside, so a long address or token can't make the
        // document wider than the widget.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        doc->setDefaultTextOption(option);
        doc->setDefaultFont(style.base);
        // The default margin would inset the text and add to the height; at 0 the document fills
        // the widget's width and the quote bars begin at x = 0.
        doc->setDocumentMargin(0);
    }

    void write(const QList<AiNode> &nodes) {
        for (const AiNode &node : nodes) block(node, Context{});
    }

private:
    // What a block inherits from the lists and quotes around it. `block` takes it by value, so
    // depth added for a nested block doesn't leak to its siblings; `startBlock` takes it by
    // reference to use up the marker.
    struct Context {
        int listDepth = 0;
        int quoteDepth = 0;
        QString marker;  // for the next block of a list item
        int markerKind = 1;
    };

    // Tags outside this list count as inline, so an unknown tag still shows its children's text
    // within the surrounding paragraph.
    bool isInline(const AiNode &node) const {
        static const QStringList blocks = {"p",  "h1", "h2", "h3",  "h4", "h5",         "h6",
                                           "ul", "ol", "li", "pre", "hr", "blockquote", "table"};
        return node.isText() || !blocks.contains(node.tag);
    }

    QTextBlockFormat blockFormat(Context &context, Qt::Alignment alignment) {
        QTextBlockFormat f;
        f.setLayoutDirection(_s.direction);
        f.setAlignment(alignment);
        f.setBottomMargin(2);
        // The gap of 8 is for top-level blocks after the first. Blocks in lists and quotes stay
        // close together, and the space above a whole document is left to its segment.
        if (_blocks > 0 && context.listDepth == 0 && context.quoteDepth == 0 && !_inItem) f.setTopMargin(8);
        // One quote and two list levels at size 14 give 2 * 21 + 13 = 55, placed on the side where
        // the text starts. The 13 per quote level must match the bar spacing in paintEvent.
        const double leading = context.listDepth * _s.indent() + context.quoteDepth * 13.0;
        if (_s.direction == Qt::RightToLeft)
            f.setRightMargin(leading);
        else
            f.setLeftMargin(leading);
        if (context.quoteDepth > 0) f.setProperty(kQuoteDepth, context.quoteDepth);
        return f;
    }

    void startBlock(const QTextBlockFormat &format, const QTextCharFormat &charFormat, Context &context) {
        // A new QTextDocument already holds one empty block. The first write formats that block;
        // inserting another would leave a blank line on top.
        if (_blocks == 0) {
            _cursor.setBlockFormat(format);
            _cursor.setBlockCharFormat(charFormat);
            _cursor.setCharFormat(charFormat);
        } else {
            _cursor.insertBlock(format, charFormat);
        }
        ++_blocks;
        if (!context.marker.isNull()) {
            // The marker: an object in the hanging indent, drawn left to right.
            QTextCharFormat marker = _s.text();
            // A marker is one replacement character whose format carries all the handler needs, so
            // its text is not part of the line and can't be reordered by the text direction.
            marker.setObjectType(kMathObjectType);
            marker.setProperty(kMarkerText, context.marker);
            marker.setProperty(kMarkerKind, context.markerKind);
            marker.setProperty(kMarkerWidth, _s.indent());
            marker.setProperty(kMarkerRtl, _s.direction == Qt::RightToLeft);
            if (context.markerKind >= 2) marker.setForeground(_s.accent);
            marker.setVerticalAlignment(QTextCharFormat::AlignBaseline);
            QTextBlockFormat hanging = _cursor.blockFormat();
            // The first line is pulled back by exactly the marker's width. At size 14 the margin
            // is 21, the marker covers 0 to 21 and the text begins at 21, level with the wrapped
            // lines below.
            hanging.setTextIndent(-_s.indent());
            _cursor.setBlockFormat(hanging);
            _cursor.insertText(QString(QChar::ObjectReplacementCharacter), marker);
            // Puts the cursor back on the text's format; otherwise it would go on with the
            // marker's object format.
            _cursor.setCharFormat(charFormat);
            // A null string means that no marker waits, so the next block begun with this same
            // context gets none.
            context.marker = QString();
        }
    }

    QTextCharFormat quoted(QTextCharFormat f, const Context &context) const {
        if (context.quoteDepth > 0) {
            f.setFontItalic(true);
            f.setForeground(withAlpha(_s.ink, 0.85));
        }
        return f;
    }

    // An empty list is allowed: the block and its waiting marker are still written, which is how
    // an empty list item keeps its bullet.
    void paragraph(const QList<AiNode> &inlines, Context &context) {
        const QTextCharFormat f = quoted(_s.text(), context);
        startBlock(blockFormat(context, _s.flowAlignment()), f, context);
        for (const AiNode &node : inlines) inlineNode(node, f);
    }

    void block(const AiNode &node, Context context) {
        // A stray inline node among blocks gets a paragraph of its own. After this test only the
        // tags listed in isInline remain for the branches below.
        if (isInline(node)) {
            paragraph({node}, context);
            return;
        }
        const QString &tag = node.tag;
        if (tag == u"p") {
            paragraph(node.children, context);
        } else if (tag.size() == 2 && tag[0] == u'h' && tag[1].isDigit()) {
            static const double scales[] = {1.35, 1.22, 1.12, 1.05, 1.0, 1.0};
            const int level = tag[1].digitValue();
            QTextBlockFormat bf = blockFormat(context, _s.flowAlignment());
            // Levels 1 and 2 keep at least 6 above, 3 and 4 at least 4, even where blockFormat
            // gave no margin, as in a quote. A top-level heading after other text keeps the larger
            // 8.
            bf.setTopMargin(qMax(bf.topMargin(), level <= 2 ? 6.0 : level <= 4 ? 4.0 : 0.0));
            bf.setLineHeight(140, QTextBlockFormat::ProportionalHeight);
            QTextCharFormat cf = _s.text();
            // Scaled from the base size: at 14 pixels, level 1 is 18.9, rounded to 19, and level 3
            // is 15.68, rounded to 16.
            cf.setFont(_s.sized(_s.base, scales[qBound(1, level, 6) - 1]));
            cf.setFontWeight(700);
            cf.setForeground(opaque(_s.ink));
            startBlock(bf, cf, context);
            for (const AiNode &child : node.children) inlineNode(child, cf);
        } else if (tag == u"ul" || tag == u"ol") {
            // Numbers count up from the list's own start: a start of 3 gives "3.", "4.", "5.".
            // Items' own numbers are not read.
            int number = node.attribute(QStringLiteral("start")).toInt();
            for (const AiNode &item : node.children) {
                // A fresh copy per item, so a marker used or changed to a tick box in one item
                // doesn't affect the next.
                Context inner = context;
                inner.listDepth = context.listDepth + 1;
                inner.markerKind = tag == u"ol" ? 0 : 1;
                inner.marker = tag == u"ol" ? QStringLiteral("%1.").arg(number++) : QStringLiteral("•");
                listItem(item, inner);
            }
        } else if (tag == u"blockquote") {
            Context inner = context;
            inner.quoteDepth += 1;
            for (const AiNode &child : node.children) block(child, inner);
        } else if (tag == u"pre") {
            // Handles code inside quotes and lists, which wraps with the document. Top-level code
            // doesn't get here, because rebuild makes a scrolling row of it first.
            QTextBlockFormat bf = blockFormat(context, _s.startAlignment());
            bf.setBackground(withAlpha(_s.ink, 0.06));
            bf.setLayoutDirection(Qt::LeftToRight);
            QTextCharFormat cf = _s.text();
            cf.setFont(_s.codeFont());
            startBlock(bf, cf, context);
            QString code = ai_text::textContent(node);
            if (code.endsWith(u'\n')) code.chop(1);
            // A newline passed to insertText would begin a new block, giving code lines margins of
            // their own between them; a line separator keeps the code in one block with one
            // background.
            code.replace(u'\n', QChar::LineSeparator);
            _cursor.insertText(code, cf);
        } else if (tag == u"hr") {
            // Writes an empty block whose half-size font keeps it low; the line itself is drawn by
            // paintEvent where it finds kRule.
            QTextBlockFormat bf = blockFormat(context, _s.startAlignment());
            bf.setProperty(kRule, true);
            bf.setTopMargin(qMax(bf.topMargin(), 4.0));
            QTextCharFormat cf = _s.text();
            cf.setFont(_s.sized(_s.base, 0.5));
            startBlock(bf, cf, context);
        } else if (tag == u"table") {
            table(node, context);
        } else {
            // The tag left here is an li outside any list: its children are written as blocks with
            // no marker or indent added.
            for (const AiNode &child : node.children) block(child, context);
        }
    }

    // Neighboring inline children are gathered into one paragraph, which is written when a block
    // child or the end comes. "text, nested list, text" therefore gives a paragraph, the list and
    // a second paragraph, in that order.
    void listItem(const AiNode &item, Context &context) {
        QList<AiNode> inlines;
        bool wroteBlock = false;
        const auto flush = [&] {
            if (inlines.isEmpty()) return;
            paragraph(inlines, context);
            inlines.clear();
            wroteBlock = true;
        };
        const bool wasInItem = _inItem;
        _inItem = true;
        for (const AiNode &child : item.children) {
            if (child.tag == u"input") {
                // A checkbox adds no text; it replaces the bullet or number that the list set. It
                // has to be seen before the paragraph is flushed, since startBlock uses up the
                // marker.
                context.markerKind = child.attributes.contains(QStringLiteral("checked")) ? 3 : 2;
                context.marker = context.markerKind == 3 ? QStringLiteral("☑") : QStringLiteral("☐");
                continue;
            }
            if (isInline(child)) {
                inlines.append(child);
                continue;
            }
            flush();
            block(child, context);
            wroteBlock = true;
        }
        flush();
        // An item without content, or with nothing but a checkbox, still gets a line, so that its
        // marker is shown.
        if (!wroteBlock) paragraph({}, context);
        _inItem = wasInItem;
    }

    void table(const AiNode &node, Context &context) {
        // Rows are looked for two levels down, inside the table's sections. The pointers refer
        // into `node`, which outlives this call's use of them.
        QList<const AiNode *> rows;
        for (const AiNode &part : node.children)
            for (const AiNode &row : part.children)
                if (row.tag == u"tr") rows.append(&row);
        if (rows.isEmpty()) return;
        int columns = 0;
        // The widest row sets the column count; a row with 2 cells in a table of 3 columns leaves
        // its last cell empty.
        for (const AiNode *row : rows) columns = qMax(columns, static_cast<int>(row->children.size()));
        if (columns == 0) return;
        startBlock(blockFormat(context, _s.startAlignment()), _s.text(), context);
        QTextTableFormat tf;
        tf.setBorder(1);
        tf.setBorderBrush(withAlpha(_s.ink, 0.12));
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        // Neighboring cells share one border line instead of drawing two side by side.
        tf.setBorderCollapse(true);
        tf.setCellSpacing(0);
        tf.setCellPadding(0);
        tf.setLayoutDirection(_s.direction);
        tf.setAlignment(_s.startAlignment());
        QTextTable *t = _cursor.insertTable(static_cast<int>(rows.size()), columns, tf);
        for (int r = 0; r < rows.size(); ++r) {
            const QList<AiNode> &cells = rows[r]->children;
            for (int c = 0; c < cells.size(); ++c) {
                const AiNode &cell = cells[c];
                const bool header = cell.tag == u"th";
                QTextTableCell tableCell = t->cellAt(r, c);
                // Starts from the cell's present format, so setting the padding doesn't discard
                // its other properties.
                QTextTableCellFormat cellFormat = tableCell.format().toTableCellFormat();
                cellFormat.setLeftPadding(8);
                cellFormat.setRightPadding(8);
                cellFormat.setTopPadding(4);
                cellFormat.setBottomPadding(4);
                tableCell.setFormat(cellFormat);
                QTextCursor cellCursor = tableCell.firstCursorPosition();
                QTextBlockFormat bf;
                bf.setLayoutDirection(_s.direction);
                const QString align = cell.attribute(QStringLiteral("align"));
                if (align == u"center")
                    bf.setAlignment(Qt::AlignHCenter);
                else if (align == u"right")
                    bf.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
                else if (align == u"left")
                    bf.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
                else
                    bf.setAlignment(_s.startAlignment());
                cellCursor.setBlockFormat(bf);
                QTextCharFormat cf = _s.text();
                if (header)
                    cf.setFontWeight(700);
                else
                    cf.setFont(_s.sized(_s.base, 0.95));
                // inlineNode writes wherever `_cursor` stands, so the member is pointed into the
                // cell for its content and then put back.
                QTextCursor saved = _cursor;
                _cursor = cellCursor;
                for (const AiNode &child : cell.children) inlineNode(child, cf);
                _cursor = saved;
            }
        }
        // insertTable leaves the cursor in the first cell. Without this move, the blocks after the
        // table would be written inside it.
        _cursor = QTextCursor(_doc);
        _cursor.movePosition(QTextCursor::End);
    }

    // Newlines become line separators, so text stays in the current block and keeps its margins,
    // its hanging indent and its quote bars.
    void insert(const QString &text, const QTextCharFormat &format) {
        QString s = text;
        s.replace(u'\n', QChar::LineSeparator);
        _cursor.insertText(s, format);
    }

    // The format is passed by value, so styles pile up going down and end with their node: strong
    // inside em is bold and italic, while the text after it is only italic.
    void inlineNode(const AiNode &node, QTextCharFormat f) {
        if (node.isText()) {
            insert(node.text, f);
            return;
        }
        const QString &tag = node.tag;
        if (tag == u"em") {
            f.setFontItalic(true);
        } else if (tag == u"strong") {
            f.setFontWeight(700);
            // Takes the color in force, not the ink, so bold text keeps a link's accent but loses
            // the fading of a quote.
            f.setForeground(opaque(f.foreground().color()));
        } else if (tag == u"del") {
            f.setFontStrikeOut(true);
        } else if (tag == u"a") {
            f.setForeground(_s.accent);
            f.setFontUnderline(true);
        } else if (tag == u"code") {
            const QFont font = _s.codeFont();
            // Single properties are set rather than the whole font, so bold, italic and
            // strike-through from outer nodes survive. The size is written in the base font's
            // unit, replacing the value already there.
            f.setFontFamilies(font.families());
            f.setFontStyleHint(QFont::Monospace);
            if (_s.pixelSized)
                f.setProperty(QTextFormat::FontPixelSize, font.pixelSize());
            else
                f.setFontPointSize(font.pointSizeF());
            f.setForeground(_s.accent);
            f.setBackground(withAlpha(_s.ink, 0.08));
        } else if (tag == u"br") {
            insert(QString(QChar::LineSeparator), f);
            return;
        } else if (tag == u"img") {
            insert(node.attribute(QStringLiteral("alt")), f);
            return;
        } else if (tag == u"latex") {
            QTextCharFormat math = f;
            math.setFontWeight(400);
            math.setObjectType(kMathObjectType);
            // The source travels in the format and the children aren't walked; the handler looks
            // the formula up by this string at both layout and painting.
            math.setProperty(kMathSource, ai_text::textContent(node));
            math.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            _cursor.insertText(QString(QChar::ObjectReplacementCharacter), math);
            return;
        } else if (tag == u"input") {
            // Writes nothing here, because listItem has already turned a checkbox into the item's
            // marker.
            return;
        }
        for (const AiNode &child : node.children) inlineNode(child, f);
    }

    QTextDocument *_doc;
    // A reference, not a copy: the style has to outlive the writer, as it does in rebuild, where
    // the writer is a temporary.
    const Style &_s;
    QTextCursor _cursor;
    int _blocks = 0;
    bool _inItem = false;
};

}  // namespace

namespace ai_view {

// Draws inline formulas (pictures on the text's baseline, scaled down to the
// line's width, or their source while they wait or when they fail) and
// list markers.
class MathObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit MathObject(QObject *parent) : QObject(parent) {}

    // Asked during layout. Formulas are measured from their metrics without making a picture,
    // which is left for drawing.
    QSizeF intrinsicSize(QTextDocument *doc, int, const QTextFormat &format) override {
        if (format.hasProperty(kMarkerText)) {
            const QFontMetricsF fm(format.toCharFormat().font());
            // As wide as the hanging indent and as high as the ascent, with nothing below. Aligned
            // on the baseline, its bottom edge is then the baseline, which drawMarker relies on.
            return {format.doubleProperty(kMarkerWidth), fm.ascent()};
        }
        const Box box = boxFor(doc, format.toCharFormat(), false);
        return {box.width, box.objectHeight};
    }

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int,
                    const QTextFormat &format) override {
        const QTextCharFormat cf = format.toCharFormat();
        if (format.hasProperty(kMarkerText)) {
            drawMarker(painter, rect, cf);
            return;
        }
        // Measured again with the same rules as in layout, so the picture fits the space Qt kept
        // for it.
        const Box box = boxFor(doc, cf, true);
        const double baseline = rect.top() + box.baselineFromTop;
        if (!box.image.isNull()) {
            painter->drawImage(QRectF(rect.left(), baseline - box.ascent, box.width, box.ascent + box.descent),
                               box.image);
            return;
        }
        painter->save();
        painter->setFont(cf.font());
        painter->setPen(cf.foreground().color());
        painter->drawText(QPointF(rect.left(), baseline), cf.stringProperty(kMathSource));
        painter->restore();
    }

    // Inline sources that layout found still waiting. As a set it holds a repeated formula once;
    // the widget uses it to tell whether an arrived formula concerns it.
    QSet<QString> pending;
    // Set by the widget before layout and painting, so that pictures are made for the pixel
    // density of its screen.
    qreal pixelRatio = 1.0;

private:
    // `ascent` and `descent` are the formula's own; `objectHeight` is what Qt is told and can be
    // larger, and `baselineFromTop` says where the baseline lies within it.
    struct Box {
        double width = 0;
        double ascent = 0;
        double descent = 0;
        double objectHeight = 0;
        double baselineFromTop = 0;
        QImage image;
    };

    Box boxFor(QTextDocument *doc, const QTextCharFormat &format, bool withPicture) {
        const QString source = format.stringProperty(kMathSource);
        const QFont font = format.font();
        const QFontMetricsF fm(font);
        const double ex = fm.xHeight();
        Box box;
        MathService &math = MathService::instance();
        const MathService::Answer answer = math.lookup(source, false);
        const MathMetrics *metrics = answer.state == MathService::State::ready ? &answer.metrics : nullptr;
        if (metrics) {
            pending.remove(source);
            double scale = 1.0;
            const double maxWidth = doc->textWidth();
            const double natural = metrics->widthEx * ex;
            // A formula 400 wide in a document of 300 gets a scale of 0.75, applied to its height
            // as well. With no text width set, textWidth is negative and no scaling is done.
            if (maxWidth > 0 && natural > maxWidth) scale = maxWidth / natural;  // down, never up
            box.width = natural * scale;
            // Metrics are in units of the font's x-height, and the total height includes the
            // depth. With a height of 3, a depth of 1 and an ex of 7, the ascent is 14 and the
            // descent 7.
            box.ascent = (metrics->heightEx - metrics->depthEx) * ex * scale;
            box.descent = metrics->depthEx * ex * scale;
            if (withPicture)
                box.image = math.picture(source, false, ex * scale, format.foreground().color(), pixelRatio);
        } else {
            // Only waiting formulas are noted; a failed one shows its source and isn't counted as
            // pending.
            if (answer.state == MathService::State::pending) pending.insert(source);
            box.width = fm.horizontalAdvance(source);
            box.ascent = fm.ascent();
            box.descent = fm.descent();
        }
        // Qt sets an inline object's ascent to (H + x/2) / 2 for AlignMiddle:
        // this height puts the formula's baseline on the line's.
        const double halfX = QFontMetrics(font).xHeight() / 2.0;
        // The larger term leaves room on both sides. With ascent 14, descent 7 and halfX 3.5 the
        // height is max(24.5, 17.5) = 24.5 and the baseline is at (24.5 + 3.5) / 2 = 14. With a
        // descent of 20 it is 43.5, the baseline is at 23.5 and 20 remain below.
        box.objectHeight = qMax(2 * box.ascent - halfX, 2 * box.descent + halfX);
        box.baselineFromTop = (box.objectHeight + halfX) / 2.0;
        return box;
    }

    void drawMarker(QPainter *painter, const QRectF &rect, const QTextCharFormat &format) {
        const int kind = format.intProperty(kMarkerKind);
        const QString text = format.stringProperty(kMarkerText);
        painter->save();
        painter->setFont(format.font());
        painter->setPen(format.foreground().color());
        painter->setLayoutDirection(Qt::LeftToRight);
        // 4 of space on the text's side: right of the marker, or left of it
        // in right-to-left text.
        const QRectF area = format.boolProperty(kMarkerRtl) ? rect.adjusted(4, 0, 0, 0) : rect.adjusted(0, 0, -4, 0);
        const double advance = QFontMetricsF(format.font()).horizontalAdvance(text);
        // Numbers end at the area's right edge, so "9." and "10." line up on their dots; bullets
        // and boxes are centered. In left-to-right text with an indent of 21, a number 12 wide
        // starts at 17 - 12 = 5.
        const double x = kind == 0 ? area.right() - advance : area.center().x() - advance / 2;
        painter->drawText(QPointF(x, rect.bottom()), text);
        painter->restore();
    }
};

}  // namespace ai_view

// One piece of a build: a document, or a row that scrolls sideways.
struct AiMarkdownText::Segment {
    // Set for flowing text and null for rows; the code tests `doc` and `row` to tell the two kinds
    // apart.
    std::unique_ptr<QTextDocument> doc;
    // A child of the widget, deleted by hand in clearSegments. It owns `content` through
    // setWidget, so that pointer must not be used after the row is gone.
    QScrollArea *row = nullptr;
    QWidget *content = nullptr;
    // Empty for code rows. A filled value also promises that `content` is a DisplayMath, which
    // pendingFormulas relies on for its cast.
    QString mathSource;  // a display formula's TeX
    bool stretch = false;
    // Moves a row narrower than the widget to the right edge, for code in right-to-left text.
    bool endAligned = false;
    int spaceAbove = 0;
    int spaceBelow = 0;
    // Where paintEvent draws the document. Mutable because layoutSegments is const so that it can
    // also answer size questions.
    mutable QPoint origin;
};

namespace {

// A display formula: its picture, or its source in the code style.
class DisplayMath : public QWidget {
public:
    DisplayMath(QString source, const Style &style, QWidget *parent)
        : QWidget(parent), _source(std::move(source)), _style(style) {
        setAutoFillBackground(false);
        setLayoutDirection(Qt::LeftToRight);
    }
    // The size layoutSegments reserves and paintEvent draws in. Before the metrics are there it is
    // the size of the source in the code font, as wide as its longest line.
    QSizeF natural() const {
        const QFont font = mathFont();
        const double ex = QFontMetricsF(font).xHeight();
        const MathService::Answer answer = MathService::instance().lookup(_source, true);
        if (answer.state == MathService::State::ready)
            return {answer.metrics.widthEx * ex, answer.metrics.heightEx * ex};
        const QFontMetricsF fm(_style.codeFont());
        double width = 0;
        const QStringList lines = _source.split(u'\n');
        for (const QString &line : lines) width = qMax(width, fm.horizontalAdvance(line));
        return {width, fm.lineSpacing() * lines.size()};
    }
    bool pending() const { return MathService::instance().lookup(_source, true).state == MathService::State::pending; }
    void setMinimumBox(int width) { _minBox = width; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const QSizeF size = natural();
        const double x = _style.centered ? (width() - size.width()) / 2.0 : 0.0;
        const QFont font = mathFont();
        const double ex = QFontMetricsF(font).xHeight();
        const QImage image = MathService::instance().picture(_source, true, ex, _style.ink, devicePixelRatioF());
        if (!image.isNull()) {
            // The offset is negative when the formula is wider than the widget; clamping it to 0
            // keeps the start of the formula reachable by scrolling.
            p.drawImage(QRectF(QPointF(qMax(0.0, x), 0), size), image);
            return;
        }
        p.setFont(_style.codeFont());
        p.setPen(_style.ink);
        p.drawText(QRectF(QPointF(qMax(0.0, x), 0), size), Qt::AlignLeft | Qt::AlignTop | Qt::AlignAbsolute, _source);
    }

private:
    // One tenth larger than the text: 14 pixels become 15.4, rounded to 15. Both measuring and
    // drawing take their ex from this font, so they have to share it.
    QFont mathFont() const {
        QFont font = _style.sized(_style.base, 1.1);
        font.setWeight(QFont::Normal);
        return font;
    }
    QString _source;
    Style _style;
    int _minBox = 0;
};

QScrollArea *sidewaysRow(QWidget *parent) {
    auto *row = new QScrollArea(parent);
    row->setFrameShape(QFrame::NoFrame);
    row->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    row->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // layoutSegments sizes the content itself; a resizable area would take that over.
    row->setWidgetResizable(false);
    // Code and TeX read from the left, so the row starts scrolled to the left even inside
    // right-to-left text.
    row->setLayoutDirection(Qt::LeftToRight);
    row->viewport()->setAutoFillBackground(false);
    row->setStyleSheet(QStringLiteral(
        "QScrollArea,QScrollArea>QWidget,QScrollArea>QWidget>QWidget{background:transparent;border:none;}"));
    return row;
}

}  // namespace

// Widgets already built aren't affected: they keep their documents and parse again at their next
// rebuild.
void AiMarkdownText::forgetParsedTexts() {
    parsedTexts().clear();
}

AiMarkdownText::AiMarkdownText(QString text, Options options, QWidget *parent)
    : QWidget(parent), _text(std::move(text)), _options(std::move(options)) {
    _mathObject = new ai_view::MathObject(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Connected before the first rebuild, so an answer to a lookup made while building isn't
    // missed. The connection ends with the widget.
    connect(&MathService::instance(), &MathService::arrived, this, &AiMarkdownText::formulaArrived);
    rebuild();
}

AiMarkdownText::~AiMarkdownText() {
    // Frees documents and rows while the math object is still alive; as a child of the widget it
    // is deleted later, by the base destructor.
    clearSegments();
}

void AiMarkdownText::setText(const QString &text) {
    if (text == _text) return;
    _text = text;
    rebuild();
}

// Rebuilds without comparing, unlike setText, so setting equal options again costs a full build.
void AiMarkdownText::setOptions(const Options &options) {
    _options = options;
    rebuild();
}

Qt::LayoutDirection AiMarkdownText::resolvedDirection() const {
    return _direction;
}

QString AiMarkdownText::shownText() const {
    return ai_text::toPlainText(_text, _options.markup);
}

// Inline formulas count once per distinct source, display formulas once per row. A waiting source
// used twice inline and in two rows counts as 1 + 2 = 3.
int AiMarkdownText::pendingFormulas() const {
    int count = static_cast<int>(_mathObject->pending.size());
    for (const auto &segment : _segments)
        if (!segment->mathSource.isEmpty() && static_cast<DisplayMath *>(segment->content)->pending()) ++count;
    return count;
}

void AiMarkdownText::clearSegments() {
    for (auto &segment : _segments)
        if (segment->row) delete segment->row;
    _segments.clear();
    _mathObject->pending.clear();
    // Marks the cached height as stale, so the next heightForWidth lays out again.
    _cachedWidth = -1;
}

// Throws away all segments and builds new ones. The parse is held by a shared pointer, so it stays
// valid here even if the cache drops it.
void AiMarkdownText::rebuild() {
    clearSegments();
    const std::shared_ptr<const Parsed> parsed = parse(_text, _options.markup);
    _plainFallback = parsed->failed;
    const auto addDocument = [&](const Style &style) {
        auto segment = std::make_unique<Segment>();
        segment->doc = std::make_unique<QTextDocument>();
        segment->stretch = style.centered;
        // The raw pointer stays valid as the list grows, since only the owning pointers move and
        // not the segments.
        Segment *raw = segment.get();
        _segments.push_back(std::move(segment));
        return raw;
    };
    // An empty text also comes here and gets one empty document, so there is always a segment to
    // lay out and paint.
    if (parsed->failed || parsed->normalized.isEmpty()) {
        const QString plain = parsed->failed ? ai_text::toPlainText(_text, _options.markup) : QString();
        _direction = _options.direction.value_or(ai_text::resolveDirection(plain));
        const Style style = styleFor(_options, _direction);
        Segment *segment = addDocument(style);
        QTextCursor cursor(segment->doc.get());
        QTextBlockFormat bf;
        bf.setAlignment(style.flowAlignment());
        bf.setLayoutDirection(_direction);
        cursor.setBlockFormat(bf);
        segment->doc->setDefaultFont(style.base);
        segment->doc->setDocumentMargin(0);
        QString shown = plain;
        shown.replace(u'\n', QChar::LineSeparator);
        cursor.insertText(shown, style.text());
    } else {
        // Resolved once from the whole text unless the options set it, so one paragraph in another
        // script doesn't turn its own direction.
        _direction = _options.direction.value_or(ai_text::resolveDirection(parsed->normalized));
        const Style style = styleFor(_options, _direction);
        bool first = true;
        for (const Parsed::Block &block : parsed->blocks) {
            if (block.isMath) {
                auto segment = std::make_unique<Segment>();
                segment->row = sidewaysRow(this);
                // formulaArrived compares this string with the one in the signal, so it must be
                // exactly the source that DisplayMath looks up.
                segment->mathSource = ai_text::decodeEntities(block.text);
                auto *math = new DisplayMath(segment->mathSource, style, segment->row);
                segment->content = math;
                segment->row->setWidget(math);
                // Spaces add up and don't collapse: two formulas in a row are 6 + 6 = 12 apart,
                // and text after a formula follows at 6 + 8 = 14.
                segment->spaceAbove = first ? 0 : 6;
                segment->spaceBelow = 6;
                segment->stretch = true;
                // A child created after its parent was shown stays hidden until it is shown
                // itself.
                segment->row->show();
                _segments.push_back(std::move(segment));
                first = false;
                continue;
            }
            // Top-level code blocks become rows of their own; what lies
            // between them is one document.
            QList<AiNode> run;
            const auto flush = [&] {
                if (run.isEmpty()) return;
                Segment *segment = addDocument(style);
                segment->spaceAbove = first ? 0 : 8;
                DocumentWriter(segment->doc.get(), style).write(run);
                run.clear();
                first = false;
            };
            for (const AiNode &node : block.nodes) {
                if (node.tag != u"pre") {
                    run.append(node);
                    continue;
                }
                // Writes the text gathered so far before adding the code row, which keeps the
                // segments in reading order.
                flush();
                auto segment = std::make_unique<Segment>();
                segment->row = sidewaysRow(this);
                QString code = ai_text::textContent(node);
                if (code.endsWith(u'\n')) code.chop(1);
                auto *label = new QLabel(segment->row);
                label->setTextFormat(Qt::PlainText);
                label->setText(code);
                label->setFont(style.codeFont());
                label->setLayoutDirection(Qt::LeftToRight);
                label->setContentsMargins(10, 10, 10, 10);
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText, style.ink);
                label->setPalette(palette);
                label->adjustSize();
                segment->content = label;
                segment->row->setWidget(label);
                const QColor fill = withAlpha(style.ink, 0.06), border = withAlpha(style.ink, 0.08);
                // The fill and border of the style sheet's code block; the
                // viewport and the code itself stay clear.
                segment->row->setStyleSheet(
                    QStringLiteral(
                        "QScrollArea{background:%1;border:1px solid %2;border-radius:10px;}"
                        "QScrollArea>QWidget,QScrollArea>QWidget>QWidget{background:transparent;border:none;}")
                        .arg(withAlpha(style.ink, 0.06).name(QColor::HexArgb),
                             withAlpha(style.ink, 0.08).name(QColor::HexArgb)));
                segment->stretch = style.centered;
                segment->endAligned = _direction == Qt::RightToLeft;
                segment->spaceAbove = first ? 0 : 8;
                segment->row->show();
                _segments.push_back(std::move(segment));
                first = false;
            }
            // Writes the text after the last code block, or all of it when there was none.
            flush();
        }
    }
    // The layout comes after the writing: made first, it laid the document
    // out again after every insertion.
    for (const auto &segment : _segments)
        if (segment->doc) segment->doc->documentLayout()->registerHandler(kMathObjectType, _mathObject);
    _mathObject->pixelRatio = devicePixelRatioF();
    updateGeometry();
    // Places the new rows at once, because a rebuild at an unchanged size brings no resize event.
    if (width() > 0) layoutSegments(width(), true);
    update();
}

// Stacks the segments from the top and returns the total height. With `place` false no row or
// origin moves, but the documents are still set to this width, which paintEvent has to allow for.
int AiMarkdownText::layoutSegments(int width, bool place) const {
    width = qMax(1, width);
    int y = 0;
    for (const auto &segment : _segments) {
        y += segment->spaceAbove;
        int height = 0;
        if (segment->doc) {
            segment->doc->setTextWidth(width);
            height = static_cast<int>(std::ceil(segment->doc->size().height()));
            if (place) segment->origin = QPoint(0, y);
        } else if (segment->row) {
            QSize natural;
            if (auto *math = dynamic_cast<DisplayMath *>(segment->content)) {
                const QSizeF size = math->natural();
                natural = QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
            } else {
                natural = segment->content->sizeHint();
            }
            // Code rows have a border of 1 on each side, formulas have none.
            const int frame = segment->mathSource.isEmpty() ? 2 : 0;
            const bool scrolls = natural.width() + frame > width;
            // The scroll bar's height is added only when the content is too wide, as otherwise it
            // would cover the last line. In a width of 300, code 310 wide needs 312 and gets the
            // bar.
            const int bar = scrolls ? segment->row->horizontalScrollBar()->sizeHint().height() : 0;
            height = natural.height() + frame + bar;
            const int rowWidth =
                segment->stretch || !segment->mathSource.isEmpty() ? width : qMin(width, natural.width() + frame);
            // With a width of 300, code 120 wide makes a row of 122, which starts at 0 or, when
            // end-aligned, at 178.
            const int x = segment->endAligned ? width - rowWidth : 0;
            if (place) {
                // A formula's widget is made at least as wide as its row, which gives DisplayMath
                // the room to center in. Code keeps its natural width.
                segment->content->resize(qMax(natural.width(), segment->mathSource.isEmpty() ? 0 : rowWidth - frame),
                                         natural.height());
                segment->row->setGeometry(x, y, rowWidth, height);
            }
        }
        y += height + segment->spaceBelow;
    }
    return y;
}

// Remembers the answer for one width, as layouts tend to ask for the same width repeatedly.
// Whatever changes the content must reset `_cachedWidth`.
int AiMarkdownText::heightForWidth(int width) const {
    if (width != _cachedWidth) {
        _cachedHeight = layoutSegments(width, false);
        _cachedWidth = width;
    }
    return _cachedHeight;
}

QSize AiMarkdownText::sizeHint() const {
    const int w = width() > 0 ? width() : 400;
    return {w, heightForWidth(w)};
}

// Lets a layout make the widget as narrow as it likes; text wraps and rows scroll.
QSize AiMarkdownText::minimumSizeHint() const {
    return {0, 0};
}

void AiMarkdownText::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _cachedWidth = -1;
    _cachedHeight = layoutSegments(width(), true);
    _cachedWidth = width();
}

// The signal reaches all such widgets, so those that don't use this formula leave early. Inline
// and display are kept apart: an inline answer doesn't touch a row with the same source.
void AiMarkdownText::formulaArrived(const QString &tex, bool display) {
    bool mine = false;
    if (!display && _mathObject->pending.contains(tex)) {
        _mathObject->pending.remove(tex);
        mine = true;
    }
    for (const auto &segment : _segments)
        if (display && segment->mathSource == tex) mine = true;
    if (!mine) return;
    // The documents can't know that an object's size has changed; marking all their text dirty
    // makes Qt ask intrinsicSize again. It must come before the new layout.
    for (const auto &segment : _segments)
        if (segment->doc) segment->doc->markContentsDirty(0, segment->doc->characterCount());
    _cachedWidth = -1;
    if (width() > 0) layoutSegments(width(), true);
    updateGeometry();
    update();
    // Rows are painted by their own widgets, so their contents are asked to repaint as well.
    for (const auto &segment : _segments)
        if (segment->content) segment->content->update();
}

void AiMarkdownText::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Style style = styleFor(_options, _direction);
    // Refreshed at each paint, since the window may have moved to a screen of another density.
    _mathObject->pixelRatio = devicePixelRatioF();
    // A height-for-width question may have laid the documents out at another width.
    for (const auto &segment : _segments)
        if (segment->doc && segment->doc->textWidth() != width()) {
            layoutSegments(width(), true);
            break;
        }
    for (const auto &segment : _segments) {
        if (!segment->doc) continue;
        painter.save();
        painter.translate(segment->origin);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        // The color for text without a foreground of its own, which would otherwise take the
        // application's palette.
        context.palette.setColor(QPalette::Text, style.ink);
        segment->doc->documentLayout()->draw(&painter, context);
        // Quote bars on the leading edge and rules: drawn here, as frame
        // borders go round every side.
        const double width = segment->doc->textWidth();
        for (QTextBlock block = segment->doc->begin(); block.isValid(); block = block.next()) {
            const QTextBlockFormat format = block.blockFormat();
            const QRectF rect = segment->doc->documentLayout()->blockBoundingRect(block);
            if (format.hasProperty(kQuoteDepth)) {
                const int depth = format.intProperty(kQuoteDepth);
                // If the next block is quoted at least as deeply, the bar runs on through the
                // bottom margin, so bars of neighboring paragraphs join. After the last block the
                // missing property reads as 0 and the bar ends with the text.
                const QTextBlockFormat next = block.next().isValid() ? block.next().blockFormat() : QTextBlockFormat();
                const double bottom =
                    rect.bottom() + (next.intProperty(kQuoteDepth) >= depth ? format.bottomMargin() : 0.0);
                for (int level = 0; level < depth; ++level) {
                    const double offset = level * 13.0;
                    // Bars are 3 wide and 13 apart from the leading edge. The second level is at
                    // 13 or, right to left in a width of 300, at 300 - 13 - 3 = 284.
                    const double x = _direction == Qt::RightToLeft ? width - offset - 3 : offset;
                    painter.fillRect(
                        QRectF(x, rect.top() + format.topMargin() - 2, 3, bottom - rect.top() - format.topMargin() + 2),
                        withAlpha(style.accent, 0.7));
                }
            }
            if (format.boolProperty(kRule)) {
                const double y = rect.top() + format.topMargin() + 0.5;
                painter.fillRect(QRectF(0, y, width, 1), withAlpha(style.ink, 0.12));
            }
        }
        painter.restore();
    }
}

}  // namespace quillory

#include "ai_markdown_text.moc"
