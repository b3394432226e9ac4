#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "features/notebooks/study_guide.model.h"

namespace quillory {

// A section's content split into its blocks: prose ("text"), display
// formulas ("math", trimmed), diagrams ("mermaid", from "{chart}"), charts
// ("chartjs") and mind maps ("markmap"). A marker without its closing
// partner stays in the prose. Never fails.
QList<ContentBlock> parseContentBlocks(const QString &content);

// What the tutor is handed for one section of a note.
struct NoteTutorInputs {
    QString noteTheme;     // the note's subject, "general" without one
    QString backText;      // the section's prose and formulas
    QString frontText;     // the title, and the question under it
    QString languageCode;  // the app's language, old codes replaced
};
// The section's prose and formulas, at most 6,000 UTF-16 units long, cut
// between code points.
NoteTutorInputs noteTutorInputs(const GuideSection &section, const std::optional<QString> &noteTheme,
                                const QString &languageCode);
inline constexpr int kTutorTextLimit = 6000;

// At most `units` UTF-16 units of `text`, never half a surrogate pair.
QString cutAtCodePoint(const QString &text, int units);

}  // namespace quillory
