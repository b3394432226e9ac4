#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace quillory {

// One node of a parsed markdown block: an element (p, h1…h6, ul, ol with
// "start", li, input for a task box with "checked", blockquote, pre with
// "lang", code, table, thead, tbody, tr, th and td with "align", hr, em,
// strong, del, a with "href", img with "alt", br, latex) or, with an empty
// tag, a text node.
struct AiNode {
    QString tag;
    QString text;
    QMap<QString, QString> attributes;
    QList<AiNode> children;

    bool isText() const { return tag.isEmpty(); }
    QString attribute(const QString &name) const { return attributes.value(name); }
};

namespace ai_text {

// Parses one markdown block with tables, strikethrough, task lists and
// permissive autolinks; raw HTML stays text, entities are decoded by
// decodeEntities alone, soft line breaks stay line feeds, and inline math
// ($…$) becomes a text node (when it has a Unicode form) or a latex element.
// Throws AiTextError when the parser fails.
QList<AiNode> parseMarkdownBlock(const QString &block);
// The node's text, children in order.
QString textContent(const AiNode &node);
// Appends the node's plain form to `buffer`.
void writePlain(const AiNode &node, QString &buffer);

}  // namespace ai_text
}  // namespace quillory
