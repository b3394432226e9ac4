#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "features/focus/focus_label.model.h"
#include "features/focus/label_suggestions.h"

namespace quillory::planner_model {

// What the words of a task point to: a label the user has, or the name of
// a label the server suggests and that does not exist yet. Exactly one is set.
struct LabelGuess {
    std::optional<FocusLabel> label;
    std::optional<QString> name;
    bool operator==(const LabelGuess &) const = default;
};

// The label whose name occurs in `text` as a word of its own, the longest
// name first; labels win over suggestions. Names of fewer than two UTF-16
// units never match. Names are searched as plain text, never as patterns.
std::optional<LabelGuess> guessLabel(const QString &text, const QList<FocusLabel> &labels,
                                     const QList<LabelSuggestion> &suggestions);

// Whether `name` occurs in `text` bounded by white space, punctuation,
// symbols or the ends; names with kana, ideographs or Hangul need no bounds.
// Both are folded already.
bool _containsName(const QString &text, const QString &name);
// Trimmed and lower-cased.
QString _fold(const QString &text);

}  // namespace quillory::planner_model
