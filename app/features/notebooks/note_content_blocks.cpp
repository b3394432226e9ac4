/*
 * Splits a section's marked-up content into typed blocks and builds from them the plain inputs for
 * the tutor. The parser walks the markers from left to right and keeps the prose between them as
 * blocks of its own. noteTutorInputs then keeps only prose and formulas, joins them and cuts the
 * result to the length limit. Nothing here holds state besides the compiled pattern.
 */
#include "features/notebooks/note_content_blocks.h"

#include <QRegularExpression>

namespace quillory {

QList<ContentBlock> parseContentBlocks(const QString &content) {
    // The lazy [\s\S]*? runs across line breaks and stops at the nearest closing marker. The order
    // of the four groups decides the block type below, so a new alternative must go at the end or
    // the group numbers shift.
    static const QRegularExpression markers(QStringLiteral(
        R"(\{chart\}([\s\S]*?)\{\/chart\}|\{chartjs\}([\s\S]*?)\{\/chartjs\}|\{markmap\}([\s\S]*?)\{\/markmap\}|\$\$([\s\S]*?)\$\$)"));
    QList<ContentBlock> blocks;
    qsizetype end = 0;
    auto it = markers.globalMatch(content);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Skips the gap when two markers touch, so no empty prose block arises.
        // "a{chart}b{/chart}c" gives text "a", mermaid "b" and text "c".
        if (m.capturedStart() > end) blocks.append({QStringLiteral("text"), content.mid(end, m.capturedStart() - end)});
        // Just one alternative takes part in a match and the other groups start at -1. Testing the
        // start and not the text lets an empty "{chart}{/chart}" still count as a diagram.
        if (m.capturedStart(1) >= 0)
            blocks.append({QStringLiteral("mermaid"), m.captured(1)});
        else if (m.capturedStart(2) >= 0)
            blocks.append({QStringLiteral("chartjs"), m.captured(2)});
        else if (m.capturedStart(3) >= 0)
            blocks.append({QStringLiteral("markmap"), m.captured(3)});
        else
            blocks.append({QStringLiteral("math"), m.captured(4).trimmed()});
        end = m.capturedEnd();
    }
    // Without any marker the whole content becomes one text block; empty content gives an empty
    // list.
    if (end < content.size()) blocks.append({QStringLiteral("text"), content.mid(end)});
    return blocks;
}

QString cutAtCodePoint(const QString &text, int units) {
    if (units < 0) units = 0;
    if (text.size() <= units) return text;
    // The length check above guarantees that a unit exists at index cut. With "ab" followed by an
    // emoji of two units and a limit of 3, the cut falls inside the pair and moves back to 2.
    qsizetype cut = units;
    // Never keep the first half of a pair without its second.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate()) --cut;
    return text.left(cut);
}

namespace {

// The toolkit's replacements of withdrawn language codes.
QString canonicalLanguage(const QString &code) {
    // Compares the whole code and its case; any other code passes through unchanged.
    if (code == QLatin1String("iw")) return QStringLiteral("he");
    if (code == QLatin1String("in")) return QStringLiteral("id");
    if (code == QLatin1String("ji")) return QStringLiteral("yi");
    if (code == QLatin1String("jw")) return QStringLiteral("jv");
    if (code == QLatin1String("mo")) return QStringLiteral("ro");
    return code;
}

}  // namespace

NoteTutorInputs noteTutorInputs(const GuideSection &section, const std::optional<QString> &noteTheme,
                                const QString &languageCode) {
    NoteTutorInputs in;
    in.frontText = section.title;
    if (section.question && !section.question->isEmpty()) in.frontText += QLatin1Char('\n') + *section.question;
    // Diagrams, charts and mind maps are left out. The parser stripped the dollar signs from
    // formulas, so they are put back: "Area $$ r $$" becomes "Area ", a line break and "$$r$$".
    QStringList parts;
    for (const ContentBlock &b : parseContentBlocks(section.content)) {
        if (b.type == QLatin1String("text"))
            parts.append(b.content);
        else if (b.type == QLatin1String("math"))
            parts.append(QStringLiteral("$$") + b.content + QStringLiteral("$$"));
    }
    in.backText = cutAtCodePoint(parts.join(QLatin1Char('\n')).trimmed(), kTutorTextLimit);
    in.noteTheme = noteTheme && !noteTheme->isEmpty() ? *noteTheme : QStringLiteral("general");
    in.languageCode = canonicalLanguage(languageCode);
    return in;
}

}  // namespace quillory
