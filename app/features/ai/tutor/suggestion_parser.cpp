/*
 * Cuts the marked suggestion blocks out of a reply and turns the first one into a list of
 * questions. A closed block is preferred; without one, all that follows the first opening mark is
 * the list, which covers a reply that stops early. Text without an opening mark comes back
 * unchanged.
 */
#include "features/ai/tutor/suggestion_parser.h"

#include <QRegularExpression>

namespace quillory {

namespace {

const QString kOpen = QStringLiteral("---SUGGESTIONS---");
const QString kClose = QStringLiteral("---END---");

QStringList linesOf(const QString &body) {
    static const QRegularExpression enumeration(QStringLiteral("^\\d+\\.\\s*"));
    QStringList out;
    for (QString line : body.split(QLatin1Char('\n'))) {
        // "2. Why?" becomes "Why?"; a line with nothing left is dropped.
        line.remove(enumeration);
        line = line.trimmed();
        if (!line.isEmpty()) out << line;
    }
    return out;
}

}  // namespace

SuggestionParser::Parsed SuggestionParser::parse(const QString &text) {
    if (text.isEmpty()) return {};
    // The first closed block, its body without the white space at its ends.
    static const QRegularExpression closed(QStringLiteral("---SUGGESTIONS---\\s*([\\s\\S]*?)\\s*---END---"));
    const QRegularExpressionMatch first = closed.match(text);
    QString body;
    if (first.hasMatch()) {
        body = first.captured(1);
    } else {
        const qsizetype open = text.indexOf(kOpen);
        if (open < 0) return {text, {}};
        body = text.mid(open + kOpen.size());
        qsizetype start = 0;
        while (start < body.size() && body.at(start).isSpace()) ++start;
        body = body.mid(start);
    }
    static const QRegularExpression everyClosed(QStringLiteral("---SUGGESTIONS---[\\s\\S]*?---END---"));
    QString cleaned = text;
    // Every closed block leaves the text though just the first is read; an opening mark that
    // remains then cuts off the rest.
    cleaned.remove(everyClosed);
    if (const qsizetype open = cleaned.indexOf(kOpen); open >= 0) cleaned.truncate(open);
    return {cleaned.trimmed(), linesOf(body)};
}

}  // namespace quillory
