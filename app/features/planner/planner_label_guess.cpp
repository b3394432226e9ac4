/*
 * Finds the label whose name appears in a task's text. guessLabel folds the text and the names,
 * sorts the names by length and returns the first one _containsName accepts. The user's labels are
 * all tried before the suggestions, so a short label "tax" wins over a suggested "tax return".
 */
#include "features/planner/planner_label_guess.h"

#include <algorithm>

namespace quillory::planner_model {

namespace {

// White space, punctuation or a symbol; a lone surrogate is none of them.
bool isBoundary(QChar c) {
    return c.isSpace() || c.isPunct() || c.isSymbol();
}

// Looks at a single UTF-16 unit, so ideographs written as surrogate pairs do not count.
bool isCjk(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x3040 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF);
}

struct Keyed {
    QString key;
    int index;
};

// Keys of at least two units, longest first; equal lengths keep their order.
QList<Keyed> longestFirst(const QStringList &names) {
    QList<Keyed> out;
    for (int i = 0; i < names.size(); ++i) {
        QString key = _fold(names[i]);
        // The index remembers the place in the caller's list, which sorting would otherwise lose.
        if (key.size() >= 2) out.append({std::move(key), i});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Keyed &a, const Keyed &b) { return a.key.size() > b.key.size(); });
    return out;
}

}  // namespace

QString _fold(const QString &text) {
    return text.trimmed().toLower();
}

bool _containsName(const QString &text, const QString &name) {
    if (name.isEmpty()) return false;
    // One such character anywhere frees the whole name from the boundary test, as these scripts
    // often run words together without spaces.
    const bool cjk = std::any_of(name.begin(), name.end(), isCjk);
    // The search resumes one unit after a failed hit. "art" in "start art" is first found at 2,
    // inside a word, then at 6, where a space and the end bound it.
    for (qsizetype at = text.indexOf(name, 0, Qt::CaseSensitive); at >= 0;
         at = text.indexOf(name, at + 1, Qt::CaseSensitive)) {
        if (cjk) return true;
        const qsizetype end = at + name.size();
        const bool before = at == 0 || isBoundary(text[at - 1]);
        const bool after = end >= text.size() || isBoundary(text[end]);
        if (before && after) return true;
    }
    return false;
}

std::optional<LabelGuess> guessLabel(const QString &text, const QList<FocusLabel> &labels,
                                     const QList<LabelSuggestion> &suggestions) {
    const QString folded = _fold(text);
    if (folded.size() < 2) return std::nullopt;
    QStringList names;
    for (const FocusLabel &label : labels) names << label.name;
    for (const Keyed &k : longestFirst(names))
        if (_containsName(folded, k.key)) return LabelGuess{labels[k.index], std::nullopt};
    names.clear();
    for (const LabelSuggestion &s : suggestions) names << s.name;
    for (const Keyed &k : longestFirst(names))
        if (_containsName(folded, k.key)) return LabelGuess{std::nullopt, suggestions[k.index].name};
    return std::nullopt;
}

}  // namespace quillory::planner_model
