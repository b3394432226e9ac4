#pragma once

#include <QList>
#include <QString>
#include <Qt>
#include <optional>
#include <stdexcept>

namespace quillory {

// How much markdown a text may use: card text keeps list, quote and
// emphasis markers literal; tutor replies render in full.
enum class AiMarkup { conservative, full };

// One block of normalised text: markdown, or the TeX source of display math
// without its delimiters.
struct AiMarkdownBlock {
    bool isMath = false;
    QString text;
    bool operator==(const AiMarkdownBlock &) const = default;
};

// The text rules behind the AI and card text view. Pure functions; each
// pattern is compiled once. Every entry replaces lone surrogates with U+FFFD
// first (the regular expression engine refuses invalid UTF-16), and a
// pattern that hits the engine's backtracking limits throws AiTextError
// rather than reading as "no match".
namespace ai_text {

class AiTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString normalize(const QString &text, AiMarkup markup);
QList<AiMarkdownBlock> splitBlocks(const QString &normalized);
// Never fails: anything that goes wrong gives the tag-stripped text.
QString toPlainText(const QString &text, AiMarkup markup = AiMarkup::conservative);
QString decodeEntities(const QString &text);
// Simple TeX in Unicode (x^2 → x², \alpha → α); none when it needs typesetting.
std::optional<QString> texToUnicode(const QString &tex);
Qt::LayoutDirection resolveDirection(const QString &text, Qt::LayoutDirection fallback = Qt::LeftToRight);

// Comments, Word conditionals, style and script blocks and office tags gone.
QString dropNonText(const QString &text);
// Lone surrogates become U+FFFD.
QString sanitized(const QString &text);
bool startsLine(const QString &text, qsizetype index);
bool endsLine(const QString &text, qsizetype index);

// The inline math pattern's match at `at` (a "$"): its length and the
// content between the dollar signs; none when there is no match there.
struct InlineMath {
    qsizetype length = 0;
    QString content;
};
std::optional<InlineMath> inlineMathAt(const QString &text, qsizetype at);

}  // namespace ai_text
}  // namespace quillory
