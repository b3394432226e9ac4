/*
 * Turns AI-written text, a mix of markdown, HTML and TeX, into clean markdown, blocks or plain
 * text. toPlainText shows the whole path: normalize rewrites the markup in numbered steps,
 * splitBlocks separates display math from markdown, then the math goes through texToUnicode and
 * the rest through the parser and writePlain. The rewriting rests on replaceAll and outsideRuns,
 * which take their expressions from one shared table that is built on first use and constant
 * afterwards. A failing match throws instead of passing for "no match", and toPlainText answers an
 * exception with simpler fallbacks.
 */
#include "features/ai/ai_text.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <functional>

#include "features/ai/ai_markdown_tree.h"

namespace quillory::ai_text {

namespace {

// One whitespace class for every \s: ASCII whitespace plus the no-break and
// other Unicode spaces that pasted office text brings (PCRE2 without UCP
// would see ASCII only, and UCP would make \d, \w and \b Unicode too).
const QString &whitespaceClassBody() {
    // Holds no brackets of its own, so ported can put it inside a class that is already open as
    // well as wrap it in a new one.
    static const QString body = QStringLiteral(
        "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}"
        "\\x{FEFF}");
    return body;
}

// Writes \s and \S of a pattern as that class. Inside a bracket, \s adds the
// class body; \S only occurs there as [\s\S], which stays "anything".
QString ported(const QString &pattern) {
    QString out;
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // An escape is copied as a pair, so an escaped bracket such as \[ or \] never opens or
        // closes a class in this scan.
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar next = pattern[i + 1];
            if (next == u's')
                out += inClass ? whitespaceClassBody() : u'[' + whitespaceClassBody() + u']';
            else if (next == u'S' && !inClass)
                out += QStringLiteral("[^") + whitespaceClassBody() + u']';
            else
                out += QString(c) + next;
            ++i;
            continue;
        }
        // Inside a class a further [ is an ordinary character, so only the first one changes the
        // state.
        if (c == u'[' && !inClass) {
            inClass = true;
            out += c;
            // A leading ] or ^] belongs to the class.
            if (i + 1 < pattern.size() && pattern[i + 1] == u'^') out += pattern[++i];
            if (i + 1 < pattern.size() && pattern[i + 1] == u']') out += pattern[++i];
            continue;
        }
        if (c == u']' && inClass) inClass = false;
        out += c;
    }
    return out;
}

// A compiled pattern whose matches throw on engine errors (backtracking or
// JIT stack limits), which Qt otherwise reports as "no match".
class Rx {
public:
    // Throws when the pattern does not compile, so a mistake in the table shows at the first use
    // of patterns() and not as a silent mismatch.
    explicit Rx(const QString &pattern, bool caseInsensitive = false) {
        QRegularExpression::PatternOptions options;
        if (caseInsensitive) options |= QRegularExpression::CaseInsensitiveOption;
        _re = QRegularExpression(ported(pattern), options);
        if (!_re.isValid()) throw AiTextError("bad pattern: " + _re.errorString().toStdString());
        _re.optimize();
    }
    QRegularExpressionMatch match(const QString &text, qsizetype from = 0,
                                  QRegularExpression::MatchOptions options = {}) const {
        QRegularExpressionMatch m = _re.match(text, from, QRegularExpression::NormalMatch, options);
        if (!m.isValid()) throw AiTextError("pattern limit reached");
        return m;
    }
    bool matches(const QString &text) const { return match(text).hasMatch(); }

private:
    QRegularExpression _re;
};

using Replacer = std::function<QString(const QRegularExpressionMatch &)>;

// Every match replaced, scanning on after each (as a global replace does).
QString replaceAll(const QString &text, const Rx &rx, const Replacer &with, bool firstOnly = false) {
    // `last` is the end of the text already copied and `from` is where the next search starts. The
    // search runs on the whole text with an offset, not on a cut piece, so that lookbehinds and ^
    // still see what comes before.
    QString out;
    qsizetype last = 0;
    qsizetype from = 0;
    while (from <= text.size()) {
        const QRegularExpressionMatch m = rx.match(text, from);
        if (!m.hasMatch()) break;
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += with(m);
        last = m.capturedEnd();
        // An empty match must step one character ahead, or the loop would find it again forever.
        // The character stepped over is copied here, and at the end of the text `from` becomes
        // size + 1, which ends the loop.
        from = m.capturedLength() == 0 ? m.capturedEnd() + 1 : m.capturedEnd();
        if (m.capturedLength() == 0 && m.capturedEnd() < text.size()) {
            out += text[m.capturedEnd()];
            last = m.capturedEnd() + 1;
        }
        if (firstOnly) break;
    }
    if (last < text.size()) out += QStringView(text).mid(last);
    return out;
}

// The literal goes in exactly as given; a backslash or digit in it is not read as a group
// reference.
QString replaceAll(const QString &text, const Rx &rx, const QString &literal) {
    return replaceAll(text, rx, [&](const QRegularExpressionMatch &) { return literal; });
}

// Runs of `protectedRx` are copied as they are; `stretch` rewrites the text
// between them.
QString outsideRuns(const QString &text, const Rx &protectedRx,
                    const std::function<QString(const QString &)> &stretch) {
    // `stretch` also gets the empty gaps and the tail, so a text without a protected run is passed
    // to it once as a whole.
    QString out;
    qsizetype last = 0;
    qsizetype from = 0;
    while (from < text.size()) {
        const QRegularExpressionMatch m = protectedRx.match(text, from);
        if (!m.hasMatch()) break;
        out += stretch(text.mid(last, m.capturedStart() - last));
        out += m.captured();
        last = m.capturedEnd();
        from = qMax(m.capturedEnd(), m.capturedStart() + 1);
    }
    out += stretch(text.mid(last));
    return out;
}

// Each attribute needs a name, an equals sign and a value. That keeps prose such as "a <b and c>
// d" from being read as a tag, while a quoted value may itself contain >.
const QString &attributeRun() {
    static const QString run = QStringLiteral(R"((?:\s+[\w:-]+\s*=\s*(?:"[^"]*"|'[^']*'|[^\s"'<>=`]+))*)");
    return run;
}

// With `close` false only opening tags match, which list numbering needs to count each item once.
// The \b after the names keeps <br> from matching as b.
QString tagPattern(const QString &names, bool close = true) {
    return QStringLiteral("<") + (close ? QStringLiteral("/?") : QString()) + QStringLiteral("(?:") + names +
           QStringLiteral(R"()\b)") + attributeRun() + QStringLiteral(R"(\s*/?>)");
}

const QString kAnyTagNames = QStringLiteral(
    "a|abbr|address|article|aside|b|big|blockquote|br|caption|center|cite|code|dd|del|details|dfn|div|dl|dt|em|"
    "figcaption|figure|font|footer|h[1-6]|header|hr|i|img|ins|kbd|li|mark|ol|p|pre|q|rp|rt|ruby|s|samp|section|"
    "small|span|strike|strong|sub|summary|sup|table|tbody|td|tfoot|th|thead|tr|tt|u|ul|wbr");
// TeX lengths. A bracket that holds just a number and one of these, as in \\[2pt], is row spacing
// after a line break, so the two patterns for doubled backslashes refuse it.
const QString kUnits = QStringLiteral("(?:pt|em|ex|mu|mm|cm|in|bp|pc|sp|dd|cc)");

struct Patterns {
    Rx htmlComment{QStringLiteral(R"(<!--[\s\S]*?-->)")};
    Rx wordConditional{QStringLiteral(R"(<!\[(?:if\b[^\]]*|endif)\]>)"), true};
    Rx styleOrScript{QStringLiteral(R"(<(style|script)\b[^>]*>[\s\S]*?</\1\s*>)"), true};
    // Matches tags with a short prefix such as <o:p>. The prefix has at most four characters and a
    // letter must follow the colon, so a web address in angle brackets, with a slash there, is
    // left alone.
    Rx officeTag{QStringLiteral(R"(</?[A-Za-z][A-Za-z0-9]{0,3}:[A-Za-z][\w.-]*(?:\s[^<>]*)?/?>)")};
    Rx entity{QStringLiteral(R"(&(?:[a-zA-Z]{2,8}|#\d{1,6}|#x[0-9a-fA-F]{1,6});)")};
    Rx anyTag{tagPattern(kAnyTagNames), true};
    Rx rtlChars{QStringLiteral(
        R"([\x{0590}-\x{05FF}\x{0600}-\x{06FF}\x{0750}-\x{077F}\x{08A0}-\x{08FF}\x{FB50}-\x{FDFF}\x{FE70}-\x{FEFF}])")};
    Rx ltrChars{QStringLiteral("[A-Za-z]")};

    // normalize
    Rx suggestions{QStringLiteral(R"(-{3,}\s*SUGGESTIONS\s*-{3,}[\s\S]*\z)")};
    // The joiners U+200C and U+200D are absent from this class on purpose of meaning: they change
    // how letters and emoji are shaped, so removing them would alter the text.
    Rx invisible{
        QStringLiteral(R"([\x{200B}\x{200E}\x{200F}\x{202A}-\x{202E}\x{2060}-\x{2064}\x{2066}-\x{2069}\x{FEFF}])")};
    // The fence comes first, otherwise its first two backticks would match as an empty inline
    // span. A fence that is never closed runs to the end of the text.
    Rx code{QStringLiteral(R"(```[\s\S]*?(?:```|\z)|`[^`\n]*`)")};
    Rx br{tagPattern(QStringLiteral("br")), true};
    Rx divJoin{QStringLiteral(R"(</div\s*>\s*<div\b)") + attributeRun() + QStringLiteral(R"(\s*>)"), true};
    Rx div{tagPattern(QStringLiteral("div")), true};
    Rx beforeList{QStringLiteral(R"(\s+(?=</?(?:ul|ol|li)\b))"), true};
    Rx orderedList{QStringLiteral(R"(<ol\b)") + attributeRun() + QStringLiteral(R"(\s*>([\s\S]*?)</ol\s*>)"), true};
    Rx liOpen{tagPattern(QStringLiteral("li"), false), true};
    Rx liClose{QStringLiteral(R"(</li\s*>)"), true};
    Rx pClose{QStringLiteral(R"(</p\s*>)"), true};
    Rx cellClose{QStringLiteral(R"(</t[dh]\s*>)"), true};
    Rx blockTags{tagPattern(QStringLiteral("ul|ol|p|h[1-6]|blockquote|pre|table|tr|dl|dt|dd|hr|center")), true};
    // Group 1 is the backslash run of the opening bracket, and \1 demands a run of the same length
    // before the closing one. Its length later tells how far the content must be reduced.
    Rx overEscaped{QStringLiteral(R"((\\{2,})(?![\[(]\s*[\d.]+\s*)") + kUnits +
                   QStringLiteral(R"(\s*\])([\[(])([\s\S]*?)\1([\])]))")};
    Rx doubledBracket{QStringLiteral(R"(\\{2,}(?!\[\s*[\d.]+\s*)") + kUnits + QStringLiteral(R"(\s*\])([\[\]\(\)]))")};
    Rx backslashRun{QStringLiteral(R"(\\+)")};
    Rx texDisplay{QStringLiteral(R"(\\\[([\s\S]*?)\\\])")};
    Rx texInline{QStringLiteral(R"(\\\(([\s\S]*?)\\\))")};
    Rx oneLineDisplay{QStringLiteral(R"(\$\$([^\n]+?)\$\$)")};
    Rx image{QStringLiteral(R"(!\[([^\]\n]*)\]\([^)\n]*\))")};
    Rx bold{QStringLiteral(R"(<(b|strong)\b)") + attributeRun() + QStringLiteral(R"(\s*>([\s\S]*?)</\1\s*>)"), true};
    Rx italic{QStringLiteral(R"(<(i|em)\b)") + attributeRun() + QStringLiteral(R"(\s*>([\s\S]*?)</\1\s*>)"), true};
    Rx placeholder{QStringLiteral(R"(\x{E000}(\d+)\x{E001})")};
    Rx trailingBlanks{QStringLiteral(R"([ \t]+\n)")};
    // The lookbehind wants text right before the line feed, so a rule that already follows a blank
    // line does not match.
    Rx ruleUnderText{QStringLiteral(R"((?<=\S)\n(-{3,}|\*{3,}|_{3,})[ \t]*(?=\n|\z))")};
    Rx manyLineFeeds{QStringLiteral(R"(\n{3,})")};

    // line starts and lone emphasis
    Rx literalRuns{QStringLiteral(R"(```[\s\S]*?(?:```|\z)|\$\$[\s\S]*?\$\$)")};
    Rx leadingBlanks{QStringLiteral(R"(^[ \t]+)")};
    // "3. x" matches but "3.5" does not, because a blank or the end of the line must follow the
    // mark.
    Rx orderedMarker{QStringLiteral(R"(^(\d{1,9})([.)])(?=[ \t]|\z))")};
    Rx bulletOrQuote{QStringLiteral(R"(^(?:[-+](?=[ \t]|\z)|>))")};
    // Takes = runs and exactly two dashes. Three or more dashes are left as a rule, and a single
    // dash is already handled as a bullet.
    Rx setextUnderline{QStringLiteral(R"(^(=+|--)[ \t]*\z)")};
    // The last alternative makes ** a protected run of its own, so bold markers pass unescaped
    // while single stars do not.
    Rx emphasisRuns{QStringLiteral(R"(\$\$[\s\S]*?\$\$|\$[^\$\n]*\$|```[\s\S]*?```|`[^`]*?`|\*\*)")};

    // blocks
    Rx fenced{QStringLiteral(R"(```[\s\S]*?(?:```|\z))")};
    Rx displayBlock{QStringLiteral(R"(\$\$([\s\S]+?)\$\$)")};

    // direction
    Rx sampleTexDisplay{QStringLiteral(R"(\\\[[\s\S]*?\\\])")};
    Rx sampleTexInline{QStringLiteral(R"(\\\([\s\S]*?\\\))")};
    Rx sampleDisplay{QStringLiteral(R"(\$\$[\s\S]*?\$\$)")};
    Rx sampleInline{QStringLiteral(R"(\$[^\$\n]*\$)")};
    Rx sampleFence{QStringLiteral(R"(```[\s\S]*?```)")};
    Rx sampleCode{QStringLiteral(R"(`[^`]*?`)")};
    Rx sampleUrl{QStringLiteral(R"(https?://\S+)")};

    // plain fallback
    Rx looseTag{QStringLiteral(R"(<[^>]*>)")};
    Rx blankRun{QStringLiteral(R"([ \t]+)")};

    // inline math
    Rx inlineMath{QStringLiteral(R"(\$(?!\s)([^\$\n]*[^\s\$])\$(?!\d))")};

    // TeX
    Rx texSpacing{QStringLiteral(R"(\\[,;:!])")};
    Rx texEscaped{QStringLiteral(R"(\\([%\$#&{}]))")};
    // Takes a braced group without inner braces or else one character, so x^{10} raises both
    // digits and x^10 only the first, as TeX does.
    Rx superscript{QStringLiteral(R"(\^(?:\{([^{}]*)\}|(.)))")};
    Rx subscript{QStringLiteral(R"(_(?:\{([^{}]*)\}|(.)))")};
    Rx whitespaceRun{QStringLiteral(R"(\s+)")};
    QList<std::pair<Rx, QString>> textCommands;
    QList<std::pair<Rx, QString>> operatorNames;
    QList<std::pair<Rx, QString>> symbols;

    Patterns() {
        for (const char *command :
             {"text", "mathrm", "mathbf", "mathit", "textrm", "textbf", "textit", "mathsf", "operatorname"})
            textCommands.append({Rx(QStringLiteral(R"(\\%1\{([^{}]*)\})").arg(QLatin1String(command))), {}});
        for (const char *name :
             {"log", "ln", "sin", "cos", "tan", "cot", "sec", "csc", "exp", "max", "min", "lim", "det", "deg", "mod"})
            operatorNames.append(
                {Rx(QStringLiteral(R"(\\%1(?![a-zA-Z]))").arg(QLatin1String(name))), QLatin1String(name)});
        static const std::pair<const char *, const char16_t *> table[] = {
            {"times", u"×"},
            {"cdot", u"\u22C5"},
            {"div", u"÷"},
            {"pm", u"±"},
            {"mp", u"∓"},
            {"leq", u"≤"},
            {"le", u"≤"},
            {"geq", u"≥"},
            {"ge", u"≥"},
            {"neq", u"≠"},
            {"ne", u"≠"},
            {"approx", u"≈"},
            {"equiv", u"≡"},
            {"rightarrow", u"→"},
            {"to", u"→"},
            {"leftarrow", u"←"},
            {"Rightarrow", u"⇒"},
            {"Leftarrow", u"⇐"},
            {"leftrightarrow", u"↔"},
            {"infty", u"∞"},
            {"degree", u"°"},
            {"percent", u"%"},
            {"alpha", u"α"},
            {"beta", u"β"},
            {"gamma", u"γ"},
            {"delta", u"δ"},
            {"epsilon", u"ε"},
            {"varepsilon", u"ε"},
            {"zeta", u"ζ"},
            {"eta", u"η"},
            {"theta", u"θ"},
            {"iota", u"ι"},
            {"kappa", u"κ"},
            {"lambda", u"λ"},
            {"mu", u"μ"},
            {"nu", u"ν"},
            {"xi", u"ξ"},
            {"pi", u"π"},
            {"rho", u"ρ"},
            {"sigma", u"σ"},
            {"tau", u"τ"},
            {"upsilon", u"υ"},
            {"phi", u"φ"},
            {"varphi", u"φ"},
            {"chi", u"χ"},
            {"psi", u"ψ"},
            {"omega", u"ω"},
            {"Gamma", u"Γ"},
            {"Delta", u"Δ"},
            {"Theta", u"Θ"},
            {"Lambda", u"Λ"},
            {"Xi", u"Ξ"},
            {"Pi", u"Π"},
            {"Sigma", u"Σ"},
            {"Phi", u"Φ"},
            {"Psi", u"Ψ"},
            {"Omega", u"Ω"},
        };
        // The lookahead demands that the command name ends there. Without it \le would match the
        // start of \leftarrow; with it the order of the table does not matter.
        for (const auto &[command, character] : table)
            symbols.append(
                {Rx(QStringLiteral(R"(\\%1(?![a-zA-Z]))").arg(QLatin1String(command))), QString::fromUtf16(character)});
    }
};

// Built once, on the first call, since compiling the table is costly. It reads the string
// constants above, so it must not be called from a static initializer that may run before theirs.
const Patterns &patterns() {
    static const Patterns p;
    return p;
}

// A character missing here has no raised form, and scripted then reports failure. Both the hyphen
// and the true minus sign map to the raised minus.
const QHash<QChar, QChar> &superscripts() {
    static const QHash<QChar, QChar> table = {
        {u'0', u'⁰'}, {u'1', u'¹'}, {u'2', u'²'}, {u'3', u'³'}, {u'4', u'⁴'}, {u'5', u'⁵'},
        {u'6', u'⁶'}, {u'7', u'⁷'}, {u'8', u'⁸'}, {u'9', u'⁹'}, {u'+', u'⁺'}, {u'-', u'⁻'},
        {u'−', u'⁻'}, {u'=', u'⁼'}, {u'(', u'⁽'}, {u')', u'⁾'}, {u'n', u'ⁿ'}, {u'i', u'ⁱ'},
    };
    return table;
}

// Holds no letters, so x_1 becomes x₁ while x_i makes the whole formula fail in texToUnicode.
const QHash<QChar, QChar> &subscripts() {
    static const QHash<QChar, QChar> table = {
        {u'0', u'₀'}, {u'1', u'₁'}, {u'2', u'₂'}, {u'3', u'₃'}, {u'4', u'₄'}, {u'5', u'₅'}, {u'6', u'₆'}, {u'7', u'₇'},
        {u'8', u'₈'}, {u'9', u'₉'}, {u'+', u'₊'}, {u'-', u'₋'}, {u'−', u'₋'}, {u'=', u'₌'}, {u'(', u'₍'}, {u')', u'₎'},
    };
    return table;
}

// Makes a line start literal: "  3. x" becomes "3\. x" and "- x" becomes "\- x". The blanks go
// first because the other patterns look only at the very start, and because deep indentation would
// make the line a code block.
QString literalLine(QString line) {
    const Patterns &p = patterns();
    line = replaceAll(line, p.leadingBlanks, QString());
    line = replaceAll(
        line, p.orderedMarker, [](const QRegularExpressionMatch &m) { return m.captured(1) + u'\\' + m.captured(2); },
        true);
    line = replaceAll(
        line, p.bulletOrQuote, [](const QRegularExpressionMatch &m) { return u'\\' + m.captured(); }, true);
    line = replaceAll(
        line, p.setextUnderline, [](const QRegularExpressionMatch &m) { return u'\\' + m.captured(); }, true);
    return line;
}

// Works line by line between fences and display math, whose lines must keep their indentation and
// marks.
QString literalLineStarts(const QString &text) {
    return outsideRuns(text, patterns().literalRuns, [](const QString &stretch) {
        QStringList lines = stretch.split(u'\n');
        for (QString &line : lines) line = literalLine(line);
        return lines.join(u'\n');
    });
}

// "2*3 **b**" becomes "2\*3 **b**". Math and code are passed over, since a backslash there would
// change the formula or show up in the code.
QString escapeLoneEmphasis(const QString &text) {
    return outsideRuns(text, patterns().emphasisRuns, [](const QString &stretch) {
        QString out;
        out.reserve(stretch.size());
        for (QChar c : stretch) {
            if (c == u'*' || c == u'_') out += u'\\';
            out += c;
        }
        return out;
    });
}

// Backslash runs whose length is a multiple of n, divided by n.
QString undoubled(const QString &content, qsizetype n) {
    // With n = 2 a run of four becomes two, while a run of three is left as it is because it was
    // not evenly multiplied.
    return replaceAll(content, patterns().backslashRun, [n](const QRegularExpressionMatch &m) {
        const qsizetype length = m.capturedLength();
        return length % n == 0 ? QString(length / n, u'\\') : m.captured();
    });
}

// Replaces script marks by table characters. One unknown character sets `failed` and keeps that
// match as written; the flag is never cleared here, so one flag can cover several calls.
std::optional<QString> scripted(const QString &text, const Rx &rx, const QHash<QChar, QChar> &table, bool &failed) {
    return replaceAll(text, rx, [&](const QRegularExpressionMatch &m) {
        // The start of group 1 is -1 when the braces were absent, which tells an empty group {}
        // from the single-character form.
        const QString body = m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2);
        QString out;
        for (QChar c : body) {
            const auto it = table.constFind(c);
            if (it == table.constEnd()) {
                failed = true;
                return m.captured();
            }
            out += *it;
        }
        return out;
    });
}

// Tags are removed before entities are decoded, otherwise an encoded &lt; would turn into a
// bracket and could be stripped along with the text after it. Each tag leaves a blank so that
// words beside it do not join.
QString plainFallback(const QString &raw) {
    const Patterns &p = patterns();
    QString s = replaceAll(dropNonText(raw), p.looseTag, QStringLiteral(" "));
    s = decodeEntities(s);
    s = replaceAll(s, p.blankRun, QStringLiteral(" "));
    return s.trimmed();
}

}  // namespace

// Replaces lone surrogates with U+FFFD, because the regex engine rejects malformed UTF-16 and Rx
// would then throw. The first loop only searches, so well-formed text is returned without a
// change.
QString sanitized(const QString &text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate()) break;
    }
    if (i >= n) return text;
    QString out = text;
    // Goes on from the first lone surrogate, as everything before it is known to be well formed.
    // One unit replaces one unit, so positions in the text stay the same.
    for (; i < n; ++i) {
        const QChar c = out[i];
        if (c.isHighSurrogate() && i + 1 < n && out[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate()) out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

bool startsLine(const QString &text, qsizetype index) {
    if (index == 0) return true;
    qsizetype i = index - 1;
    while (i >= 0 && (text[i] == u' ' || text[i] == u'\t')) --i;
    return i >= 0 && text[i] == u'\n';
}

bool endsLine(const QString &text, qsizetype index) {
    if (index == text.size()) return true;
    qsizetype i = index;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    return i < text.size() && text[i] == u'\n';
}

// Comments, style and script go together with their content, while for office tags only the tag
// itself goes and the text inside it stays.
QString dropNonText(const QString &input) {
    const QString text = sanitized(input);
    if (!text.contains(u'<')) return text;
    const Patterns &p = patterns();
    QString s = replaceAll(text, p.htmlComment, QString());
    s = replaceAll(s, p.wordConditional, QString());
    s = replaceAll(s, p.styleOrScript, QString());
    return replaceAll(s, p.officeTag, QString());
}

QString decodeEntities(const QString &input) {
    const QString text = sanitized(input);
    if (!text.contains(u'&')) return text;
    static const QHash<QString, QString> named = {
        {QStringLiteral("lt"), QStringLiteral("<")},   {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("amp"), QStringLiteral("&")},  {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")}, {QStringLiteral("nbsp"), QStringLiteral(" ")},
    };
    // A single pass, so &amp;lt; becomes &lt; and is not decoded again to a bracket.
    return replaceAll(text, patterns().entity, [](const QRegularExpressionMatch &m) {
        const QString body = m.captured().mid(1, m.capturedLength() - 2);
        // Names are case-sensitive here, and an unknown one is put back unchanged.
        if (!body.startsWith(u'#')) return named.value(body, m.captured());
        bool ok = false;
        // The hex form has to be tested first, since both forms start with #. For &#x41; the body
        // is "#x41", the digits are "41" and the result is A.
        const uint code =
            body.startsWith(QLatin1String("#x")) ? body.mid(2).toUInt(&ok, 16) : body.mid(1).toUInt(&ok, 10);
        // A surrogate code point on its own is no character either.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return m.captured();
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    });
}

QString normalize(const QString &input, AiMarkup markup) {
    const Patterns &p = patterns();
    QString s = sanitized(input);
    // Comes first because the later patterns look for plain line feeds.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));  // 1
    // Drops everything from the marker to the end. It runs before code is set aside, so code
    // inside that part goes too.
    s = replaceAll(
        s, p.suggestions, [](const QRegularExpressionMatch &) { return QString(); }, true);  // 2
    s = replaceAll(s, p.invisible, QString());                                               // 3
    QStringList pieces;                                                                      // 4
    // Code is swapped for a numbered placeholder between two private-use characters, so the steps
    // up to 25 cannot rewrite it. The second piece, for example, gets index 1; step 26 puts the
    // pieces back.
    s = replaceAll(s, p.code, [&](const QRegularExpressionMatch &m) {
        pieces.append(m.captured());
        return QChar(0xE000) + QString::number(pieces.size() - 1) + QChar(0xE001);
    });
    s = dropNonText(s);                                                       // 5
    s = replaceAll(s, p.br, QStringLiteral("\n"));                            // 6
    // Must precede step 8: a closing and an opening div in a row are one line change, and
    // replacing them separately would give two.
    s = replaceAll(s, p.divJoin, QStringLiteral("\n"));                       // 7
    s = replaceAll(s, p.div, QStringLiteral("\n"));                           // 8
    s = replaceAll(s, p.beforeList, QString());                               // 9
    s = replaceAll(s, p.orderedList, [&](const QRegularExpressionMatch &m) {  // 10
        // The count starts again for each list, so two items become "1. " and "2. " on lines of
        // their own.
        int n = 0;
        const QString items = replaceAll(m.captured(1), p.liOpen, [&](const QRegularExpressionMatch &) {
            return QStringLiteral("\n%1. ").arg(++n);
        });
        return u'\n' + items + u'\n';
    });
    // Items of ordered lists were rewritten in step 10, so the opening tags still present here get
    // a bullet.
    s = replaceAll(s, p.liOpen, QStringLiteral("\n\u2022 "));                // 11
    s = replaceAll(s, p.liClose, QString());                                 // 12
    s = replaceAll(s, p.pClose, QStringLiteral("\n\n"));                     // 13
    s = replaceAll(s, p.cellClose, QStringLiteral(" "));                     // 14
    s = replaceAll(s, p.blockTags, QStringLiteral("\n"));                    // 15
    s = replaceAll(s, p.overEscaped, [](const QRegularExpressionMatch &m) {  // 16
        const QString open = m.captured(2), close = m.captured(4);
        // A pair that opens with a square bracket and closes with a round one is no formula, so it
        // is left for step 17 to reduce bracket by bracket.
        if ((open == u"[") != (close == u"]")) return m.captured();
        // The content was escaped as often as the brackets, so its runs shrink by the same factor:
        // \\(x\\\\y\\) becomes \(x\\y\).
        return u'\\' + open + undoubled(m.captured(3), m.capturedLength(1)) + u'\\' + close;
    });
    s = replaceAll(s, p.doubledBracket, [](const QRegularExpressionMatch &m) { return u'\\' + m.captured(1); });  // 17
    {
        // Match positions refer to the text being searched, so startsLine has to be asked about
        // this copy. A formula at a line start becomes a display block, one within a sentence
        // becomes inline math.
        const QString before = s;  // 18
        s = replaceAll(before, p.texDisplay, [&](const QRegularExpressionMatch &m) {
            const QString content = m.captured(1).trimmed();
            return startsLine(before, m.capturedStart()) ? QStringLiteral("\n\n$$") + content + QStringLiteral("$$\n\n")
                                                         : u'$' + content + u'$';
        });
    }
    s = replaceAll(s, p.texInline,
                   [](const QRegularExpressionMatch &m) { return u'$' + m.captured(1).trimmed() + u'$'; });  // 19
    {
        // Double dollars stay only when the formula has its line to itself; in the middle of a
        // sentence they become single ones, as splitBlocks would otherwise cut the sentence apart.
        const QString before = s;  // 20
        s = replaceAll(before, p.oneLineDisplay, [&](const QRegularExpressionMatch &m) {
            if (startsLine(before, m.capturedStart()) && endsLine(before, m.capturedEnd())) return m.captured();
            return u'$' + m.captured(1).trimmed() + u'$';
        });
    }
    // The escaping must come before steps 22 and 23, which write emphasis markers of their own
    // that have to stay active.
    if (markup == AiMarkup::conservative) {  // 21
        s = replaceAll(s, p.image, [](const QRegularExpressionMatch &m) { return m.captured(1); });
        s = escapeLoneEmphasis(s);
    }
    s = replaceAll(s, p.bold, [](const QRegularExpressionMatch &m) { return "**" + m.captured(2) + "**"; });    // 22
    s = replaceAll(s, p.italic, [](const QRegularExpressionMatch &m) { return u'*' + m.captured(2) + u'*'; });  // 23
    // Has to follow steps 22 and 23, as it would remove the bold and italic tags they convert.
    s = replaceAll(s, p.anyTag, QString());                                                                     // 24
    // Runs once tags are gone, since a tag in front would hide a line-start mark, and before code
    // returns, so that code keeps its indentation.
    if (markup == AiMarkup::conservative) s = literalLineStarts(s);                                             // 25
    // A placeholder whose number fits no stored piece is left as it stands.
    s = replaceAll(s, p.placeholder, [&](const QRegularExpressionMatch &m) {                                    // 26
        bool ok = false;
        const int index = m.captured(1).toInt(&ok);
        return ok && index >= 0 && index < pieces.size() ? pieces[index] : m.captured();
    });
    s = replaceAll(s, p.trailingBlanks, QStringLiteral("\n"));                                                    // 27
    // Dashes directly under text would make that text a heading; the extra line feed makes them a
    // rule again.
    s = replaceAll(s, p.ruleUnderText, [](const QRegularExpressionMatch &m) { return "\n\n" + m.captured(1); });  // 28
    // Collapses the line feeds that the tag steps pile up, leaving at most one blank line.
    s = replaceAll(s, p.manyLineFeeds, QStringLiteral("\n\n"));                                                   // 29
    return s.trimmed();
}

QList<AiMarkdownBlock> splitBlocks(const QString &input) {
    const Patterns &p = patterns();
    const QString text = sanitized(input);
    // Fences are overwritten with x in a copy of equal length. Dollars inside code then cannot
    // start a formula, and positions found in the copy are valid in `text`.
    QString masked = text;
    qsizetype from = 0;
    while (from < masked.size()) {
        const QRegularExpressionMatch m = p.fenced.match(masked, from);
        if (!m.hasMatch()) break;
        for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i) masked[i] = u'x';
        from = qMax(m.capturedEnd(), m.capturedStart() + 1);
    }
    QList<AiMarkdownBlock> blocks;
    const auto add = [&](bool isMath, const QString &part) {
        if (!part.trimmed().isEmpty()) blocks.append({isMath, part});
    };
    qsizetype last = 0;
    from = 0;
    while (from < masked.size()) {
        const QRegularExpressionMatch m = p.displayBlock.match(masked, from);
        if (!m.hasMatch()) break;
        from = m.capturedEnd();
        // Two dollars on each side account for the + 2 and the - 4.
        const QString inner = text.mid(m.capturedStart() + 2, m.capturedLength() - 4).trimmed();
        // `last` is not moved here, so an empty formula stays part of the markdown around it.
        if (inner.isEmpty()) continue;
        add(false, text.mid(last, m.capturedStart() - last));
        add(true, inner);
        last = m.capturedEnd();
    }
    add(false, text.mid(last));
    return blocks;
}

// Gives the formula in plain characters, or nothing when any part has no such form. "x^2 \leq 10"
// becomes "x² ≤ 10", whereas \frac{1}{2} keeps its backslash and is refused.
std::optional<QString> texToUnicode(const QString &input) {
    const Patterns &p = patterns();
    QString s = sanitized(input);
    for (const auto &[rx, unused] : p.textCommands) {
        // Repeats because the pattern takes only an argument without braces, so nesting opens from
        // the inside: \text{a \text{b}} becomes \text{a b} and then "a b". Each round shortens the
        // text, which ends the loop.
        for (;;) {
            const QString next = replaceAll(s, rx, [](const QRegularExpressionMatch &m) { return m.captured(1); });
            if (next == s) break;
            s = next;
        }
    }
    s = replaceAll(s, p.texSpacing, QStringLiteral(" "));
    s.replace(QStringLiteral("\\ "), QStringLiteral(" "));
    for (const auto &[rx, name] : p.operatorNames) s = replaceAll(s, rx, name);
    s = replaceAll(s, p.texEscaped, [](const QRegularExpressionMatch &m) { return m.captured(1); });
    for (const auto &[rx, character] : p.symbols) s = replaceAll(s, rx, character);
    bool failed = false;
    s = *scripted(s, p.superscript, superscripts(), failed);
    s = *scripted(s, p.subscript, subscripts(), failed);
    if (failed) return std::nullopt;
    // What is left of these characters is TeX that no step understood, and showing it half
    // converted would be worse than refusing.
    for (QChar c : {u'\\', u'{', u'}', u'^', u'_', u'&'})
        if (s.contains(c)) return std::nullopt;
    s = replaceAll(s, p.whitespaceRun, QStringLiteral(" ")).trimmed();
    if (s.isEmpty()) return std::nullopt;
    return s;
}

Qt::LayoutDirection resolveDirection(const QString &text, Qt::LayoutDirection fallback) {
    const Patterns &p = patterns();
    const QString space = QStringLiteral(" ");
    QString s = dropNonText(text);
    // Markup, math, code and web addresses are mostly Latin and would outvote the real words. The
    // order matters: inline math would take $$ for an empty pair, and inline code would do the
    // same with the backticks of a fence.
    for (const Rx *rx : {&p.anyTag, &p.entity, &p.sampleTexDisplay, &p.sampleTexInline, &p.sampleDisplay,
                         &p.sampleInline, &p.sampleFence, &p.sampleCode, &p.sampleUrl})
        s = replaceAll(s, *rx, space);
    int rtl = 0;
    int ltr = 0;
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if ((u >= 0x0590 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) || (u >= 0x08A0 && u <= 0x08FF) ||
            (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF))
            ++rtl;
        else if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            ++ltr;
    }
    // Digits and punctuation count for neither side, so a text made only of them gets the
    // fallback. A tie goes to left-to-right.
    if (rtl == 0 && ltr == 0) return fallback;
    return rtl > ltr ? Qt::RightToLeft : Qt::LeftToRight;
}

// Looks only at position `at`, without searching ahead. For $x$ the length is 3, dollars included,
// and the text is "x".
std::optional<InlineMath> inlineMathAt(const QString &text, qsizetype at) {
    const QRegularExpressionMatch m =
        patterns().inlineMath.match(text, at, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch()) return std::nullopt;
    return InlineMath{m.capturedLength(), m.captured(1)};
}

QString toPlainText(const QString &input, AiMarkup markup) {
    const QString text = sanitized(input);
    try {
        QStringList parts;
        for (const AiMarkdownBlock &block : splitBlocks(normalize(text, markup))) {
            if (block.isMath) {
                const QString decoded = decodeEntities(block.text);
                // A formula without a Unicode form is shown as its TeX source.
                parts.append(texToUnicode(decoded).value_or(decoded));
                continue;
            }
            QString buffer;
            for (const AiNode &node : parseMarkdownBlock(block.text)) writePlain(node, buffer);
            parts.append(buffer.trimmed());
        }
        // Blocks that gave no text are dropped so that they leave no blank lines in the result.
        parts.removeAll(QString());
        return parts.join(u'\n');
    } catch (const std::exception &) {
        // The fallback uses patterns as well and may throw in turn; then the sanitized input
        // itself is returned, so these exceptions do not reach the caller.
        try {
            return plainFallback(text);
        } catch (const std::exception &) {
            return text;
        }
    }
}

}  // namespace quillory::ai_text
