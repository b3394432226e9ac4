#include "widgets/common/ai_markdown_text.h"

#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QVBoxLayout>
#include <optional>

namespace quillory {

namespace {

QRegularExpression re(const char *pattern, QRegularExpression::PatternOptions options = {}) {
    return QRegularExpression(QString::fromUtf8(pattern), options);
}

const QRegularExpression &htmlComment() {
    static const QRegularExpression r = re(R"(<!--[\s\S]*?-->)");
    return r;
}
// Word and mail exports: conditional blocks and namespaced tags (<o:p>, <w:…>).
const QRegularExpression &officeMarkup() {
    static const QRegularExpression r = re(R"(<!\[if[\s\S]*?<!\[endif\]>|</?[a-zA-Z]+:[^>]*>)");
    return r;
}
const QRegularExpression &styleOrScript() {
    static const QRegularExpression r =
        re(R"(<(style|script)\b[^>]*>[\s\S]*?</\1\s*>)", QRegularExpression::CaseInsensitiveOption);
    return r;
}
const QRegularExpression &tag() {
    static const QRegularExpression r = re(R"(<[^>]*>)");
    return r;
}
const QRegularExpression &entity() {
    static const QRegularExpression r = re(R"(&(#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z][a-zA-Z0-9]*);)");
    return r;
}
const QRegularExpression &displayMath() {
    static const QRegularExpression r = re(R"(\$\$([\s\S]+?)\$\$|\\\[([\s\S]*?)\\\])");
    return r;
}
const QRegularExpression &inlineMath() {
    static const QRegularExpression r = re(R"(\\\(([\s\S]*?)\\\)|\$([^\$\n]+)\$)");
    return r;
}
const QRegularExpression &fencedCode() {
    static const QRegularExpression r = re(R"(```[^\n]*\n?[\s\S]*?```)");
    return r;
}
const QRegularExpression &inlineCode() {
    static const QRegularExpression r = re(R"(`[^`\n]*`)");
    return r;
}
const QRegularExpression &link() {
    static const QRegularExpression r = re(R"(!?\[[^\]\n]*\]\([^)\n]*\)|https?://\S+)");
    return r;
}

bool isRtlChar(char32_t c) {
    return (c >= 0x0590 && c <= 0x05FF) || (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
           (c >= 0x08A0 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFB4F) || (c >= 0xFB50 && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF);
}

QString decodeEntity(const QString &body) {
    static const QHash<QString, QString> named = {
        {"amp", "&"},         {"lt", "<"},         {"gt", ">"},         {"quot", "\""},       {"apos", "'"},
        {"nbsp", " "},        {"ndash", "\u2013"}, {"mdash", "\u2014"}, {"hellip", "\u2026"}, {"times", "\u00D7"},
        {"divide", "\u00F7"}, {"deg", "\u00B0"},   {"laquo", "\u00AB"}, {"raquo", "\u00BB"},  {"copy", "\u00A9"},
    };
    if (body.startsWith('#')) {
        bool ok = false;
        const uint code = body.size() > 1 && (body[1] == 'x' || body[1] == 'X') ? body.mid(2).toUInt(&ok, 16)
                                                                                : body.mid(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF) return {};
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    return named.value(body);
}

QString replaceAll(QString text, const QRegularExpression &pattern,
                   const std::function<QString(const QRegularExpressionMatch &)> &with) {
    QString out;
    qsizetype last = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += with(m);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QString firstCaptured(const QRegularExpressionMatch &m) {
    for (int i = 1; i <= m.lastCapturedIndex(); ++i)
        if (m.capturedStart(i) >= 0) return m.captured(i);
    return {};
}

QString stripMarkup(QString text) {
    text.remove(htmlComment());
    text.remove(officeMarkup());
    text.remove(styleOrScript());
    text.replace(re(R"(<br\s*/?>)", QRegularExpression::CaseInsensitiveOption), QStringLiteral("\n"));
    text.replace(re(R"(</(p|div|li|h[1-6]|tr)>)", QRegularExpression::CaseInsensitiveOption), QStringLiteral("\n"));
    text.remove(tag());
    return replaceAll(text, entity(), [](const QRegularExpressionMatch &m) { return decodeEntity(m.captured(1)); });
}

// The line as plain text; none for a line that only draws (a rule, a table
// separator).
std::optional<QString> flattenLine(QString line, AiMarkup markup) {
    static const QRegularExpression heading = re(R"(^\s{0,3}#{1,6}\s+)");
    static const QRegularExpression quote = re(R"(^\s{0,3}(>\s?)+)");
    static const QRegularExpression bullet = re(R"(^(\s*)([-*+]|\d+[.)])\s+)");
    static const QRegularExpression rule = re(R"(^\s{0,3}([-*_])(\s*\1){2,}\s*$)");
    static const QRegularExpression tableSeparator = re(R"(^\s*\|?\s*:?-{3,}:?\s*(\|\s*:?-{3,}:?\s*)*\|?\s*$)");
    static const QRegularExpression image = re(R"(!\[([^\]\n]*)\]\([^)\n]*\))");
    static const QRegularExpression mdLink = re(R"(\[([^\]\n]*)\]\([^)\n]*\))");
    static const QRegularExpression code = re(R"(`([^`\n]*)`)");
    static const QRegularExpression strong = re(R"(\*\*(.+?)\*\*|__(.+?)__)");
    static const QRegularExpression strike = re(R"(~~(.+?)~~)");
    static const QRegularExpression emphasis = re(R"(\*(\S(?:.*?\S)?)\*)");
    static const QRegularExpression underscoreEmphasis = re(R"((?<![\w])_(\S(?:.*?\S)?)_(?![\w]))");

    if (rule.match(line).hasMatch() || tableSeparator.match(line).hasMatch()) return std::nullopt;
    line.remove(heading);
    line.remove(quote);
    line.replace(bullet, QStringLiteral("\\1"));
    if (line.trimmed().startsWith('|')) {
        QStringList cells = line.trimmed().split('|');
        for (QString &cell : cells) cell = cell.trimmed();
        cells.removeAll(QString());
        line = cells.join(QStringLiteral("  "));
    }
    line.replace(image, QStringLiteral("\\1"));
    line.replace(mdLink, QStringLiteral("\\1"));
    line.replace(code, QStringLiteral("\\1"));
    line = replaceAll(line, strong, firstCaptured);
    line.replace(strike, QStringLiteral("\\1"));
    line.replace(emphasis, QStringLiteral("\\1"));
    if (markup == AiMarkup::full) line.replace(underscoreEmphasis, QStringLiteral("\\1"));
    while (line.endsWith(' ')) line.chop(1);
    return line;
}

}  // namespace

QString AiMarkdownText::mathToUnicode(const QString &source) {
    static const QList<std::pair<QString, QString>> symbols = {
        {"alpha", "α"},
        {"beta", "β"},
        {"gamma", "γ"},
        {"delta", "δ"},
        {"epsilon", "ε"},
        {"varepsilon", "ε"},
        {"zeta", "ζ"},
        {"eta", "η"},
        {"theta", "θ"},
        {"iota", "ι"},
        {"kappa", "κ"},
        {"lambda", "λ"},
        {"mu", "μ"},
        {"nu", "ν"},
        {"xi", "ξ"},
        {"pi", "π"},
        {"rho", "ρ"},
        {"sigma", "σ"},
        {"tau", "τ"},
        {"upsilon", "υ"},
        {"phi", "φ"},
        {"varphi", "φ"},
        {"chi", "χ"},
        {"psi", "ψ"},
        {"omega", "ω"},
        {"Gamma", "Γ"},
        {"Delta", "Δ"},
        {"Theta", "Θ"},
        {"Lambda", "Λ"},
        {"Xi", "Ξ"},
        {"Pi", "Π"},
        {"Sigma", "Σ"},
        {"Phi", "Φ"},
        {"Psi", "Ψ"},
        {"Omega", "Ω"},
        {"times", "×"},
        {"cdot", "·"},
        {"div", "÷"},
        {"pm", "±"},
        {"mp", "∓"},
        {"leq", "≤"},
        {"le", "≤"},
        {"geq", "≥"},
        {"ge", "≥"},
        {"neq", "≠"},
        {"ne", "≠"},
        {"approx", "≈"},
        {"equiv", "≡"},
        {"sim", "∼"},
        {"propto", "∝"},
        {"infty", "∞"},
        {"sum", "∑"},
        {"prod", "∏"},
        {"int", "∫"},
        {"oint", "∮"},
        {"partial", "∂"},
        {"nabla", "∇"},
        {"sqrt", "√"},
        {"to", "→"},
        {"rightarrow", "→"},
        {"leftarrow", "←"},
        {"Rightarrow", "⇒"},
        {"Leftarrow", "⇐"},
        {"leftrightarrow", "↔"},
        {"Leftrightarrow", "⇔"},
        {"in", "∈"},
        {"notin", "∉"},
        {"subset", "⊂"},
        {"subseteq", "⊆"},
        {"cup", "∪"},
        {"cap", "∩"},
        {"emptyset", "∅"},
        {"forall", "∀"},
        {"exists", "∃"},
        {"neg", "¬"},
        {"land", "∧"},
        {"lor", "∨"},
        {"angle", "∠"},
        {"degree", "°"},
        {"circ", "∘"},
        {"ldots", "…"},
        {"cdots", "⋯"},
        {"dots", "…"},
        {"quad", " "},
        {"qquad", "  "},
        {"left", ""},
        {"right", ""},
        {"displaystyle", ""},
        {",", " "},
        {";", " "},
        {"!", ""},
        {"{", "{"},
        {"}", "}"},
        {"%", "%"},
    };
    static const QHash<QChar, QString> superscripts = {
        {'0', "⁰"}, {'1', "¹"}, {'2', "²"}, {'3', "³"}, {'4', "⁴"}, {'5', "⁵"}, {'6', "⁶"}, {'7', "⁷"}, {'8', "⁸"},
        {'9', "⁹"}, {'+', "⁺"}, {'-', "⁻"}, {'=', "⁼"}, {'(', "⁽"}, {')', "⁾"}, {'n', "ⁿ"}, {'i', "ⁱ"}, {'x', "ˣ"},
        {'y', "ʸ"}, {'a', "ᵃ"}, {'b', "ᵇ"}, {'c', "ᶜ"}, {'k', "ᵏ"}, {'m', "ᵐ"}, {'t', "ᵗ"}, {'T', "ᵀ"},
    };
    static const QHash<QChar, QString> subscripts = {
        {'0', "₀"}, {'1', "₁"}, {'2', "₂"}, {'3', "₃"}, {'4', "₄"}, {'5', "₅"}, {'6', "₆"}, {'7', "₇"},
        {'8', "₈"}, {'9', "₉"}, {'+', "₊"}, {'-', "₋"}, {'=', "₌"}, {'(', "₍"}, {')', "₎"}, {'a', "ₐ"},
        {'e', "ₑ"}, {'i', "ᵢ"}, {'j', "ⱼ"}, {'n', "ₙ"}, {'o', "ₒ"}, {'x', "ₓ"}, {'k', "ₖ"}, {'m', "ₘ"},
    };

    QString s = source;
    // \frac{a}{b} and \sqrt{x} first, innermost outwards.
    static const QRegularExpression frac = re(R"(\\[dt]?frac\s*\{([^{}]*)\}\s*\{([^{}]*)\})");
    static const QRegularExpression sqrt = re(R"(\\sqrt\s*\{([^{}]*)\})");
    static const QRegularExpression text = re(R"(\\(?:text|mathrm|mathbf|mathit|operatorname|textbf)\s*\{([^{}]*)\})");
    for (int guard = 0; guard < 16; ++guard) {
        const QString before = s;
        s.replace(text, QStringLiteral("\\1"));
        s = replaceAll(s, frac, [](const QRegularExpressionMatch &m) {
            const QString a = m.captured(1).trimmed(), b = m.captured(2).trimmed();
            const auto wrap = [](const QString &v) { return v.size() > 1 ? "(" + v + ")" : v; };
            return wrap(a) + "/" + wrap(b);
        });
        s = replaceAll(s, sqrt, [](const QRegularExpressionMatch &m) {
            const QString v = m.captured(1).trimmed();
            return v.size() > 1 ? "√(" + v + ")" : "√" + v;
        });
        if (s == before) break;
    }
    static const QRegularExpression command = re(R"(\\([a-zA-Z]+|[,;!{}%]))");
    s = replaceAll(s, command, [](const QRegularExpressionMatch &m) {
        for (const auto &[name, symbol] : symbols)
            if (name == m.captured(1)) return symbol;
        return m.captured(1);
    });
    const auto scripted = [&](QChar mark, const QHash<QChar, QString> &table) {
        const QRegularExpression pattern(QStringLiteral("\\%1(\\{([^{}]*)\\}|(.))").arg(mark));
        s = replaceAll(s, pattern, [&](const QRegularExpressionMatch &m) {
            const QString body = m.capturedStart(2) >= 0 ? m.captured(2) : m.captured(3);
            QString out;
            for (QChar c : body) {
                if (!table.contains(c)) return QString(mark) + (body.size() > 1 ? "(" + body + ")" : body);
                out += table.value(c);
            }
            return out;
        });
    };
    scripted('^', superscripts);
    scripted('_', subscripts);
    s.remove('{');
    s.remove('}');
    return s.simplified();
}

Qt::LayoutDirection AiMarkdownText::resolveDirection(const QString &text, Qt::LayoutDirection fallback) {
    QString s = text;
    s.remove(htmlComment());
    s.remove(officeMarkup());
    s.remove(styleOrScript());
    s.remove(tag());
    s.remove(entity());
    s.remove(displayMath());
    s.remove(inlineMath());
    s.remove(fencedCode());
    s.remove(inlineCode());
    s.remove(link());
    int rtl = 0;
    int latin = 0;
    for (char32_t c : s.toUcs4()) {
        if (isRtlChar(c))
            ++rtl;
        else if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'))
            ++latin;
    }
    if (rtl > latin) return Qt::RightToLeft;
    if (rtl + latin > 0) return Qt::LeftToRight;
    return fallback;
}

QString AiMarkdownText::toPlainText(const QString &text, AiMarkup markup) {
    QString s = stripMarkup(text);
    s = replaceAll(s, displayMath(), [](const QRegularExpressionMatch &m) { return mathToUnicode(firstCaptured(m)); });
    s = replaceAll(s, inlineMath(), [](const QRegularExpressionMatch &m) { return mathToUnicode(firstCaptured(m)); });
    QStringList out;
    bool inFence = false;
    int blank = 0;
    for (const QString &raw : s.split('\n')) {
        if (raw.trimmed().startsWith(QStringLiteral("```"))) {
            inFence = !inFence;
            continue;
        }
        const std::optional<QString> flat = inFence ? std::optional(raw) : flattenLine(raw, markup);
        if (!flat) continue;
        QString line = *flat;
        if (line.trimmed().isEmpty()) {
            if (++blank > 1 || out.isEmpty()) continue;
            line.clear();
        } else {
            blank = 0;
        }
        out << line;
    }
    while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out.join('\n');
}

AiMarkdownText::AiMarkdownText(QString text, Options options, QWidget *parent)
    : QWidget(parent), _text(std::move(text)), _options(std::move(options)), _label(new QLabel(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_label);
    _label->setWordWrap(true);
    _label->setTextFormat(Qt::PlainText);
    _label->setTextInteractionFlags(Qt::NoTextInteraction);
    refresh();
}

void AiMarkdownText::setText(const QString &text) {
    if (text == _text) return;
    _text = text;
    refresh();
}

void AiMarkdownText::setOptions(const Options &options) {
    _options = options;
    refresh();
}

Qt::LayoutDirection AiMarkdownText::resolvedDirection() const {
    return _options.direction.value_or(resolveDirection(_text));
}

QString AiMarkdownText::shownText() const {
    return _label->text();
}

void AiMarkdownText::refresh() {
    const Qt::LayoutDirection direction = resolvedDirection();
    setLayoutDirection(direction);
    _label->setLayoutDirection(direction);
    _label->setFont(_options.font);
    QPalette palette = _label->palette();
    palette.setColor(QPalette::WindowText, _options.color);
    _label->setPalette(palette);
    // Leading/trailing follow the direction; AlignLeading flips with it.
    _label->setAlignment((_options.fullWidth ? Qt::AlignHCenter : Qt::AlignLeading) | Qt::AlignVCenter);
    _label->setText(toPlainText(_text, _options.markup));
}

}  // namespace quillory
