#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "features/notebooks/note_json.h"

namespace quillory {

// One section of a study guide; `content` is markdown with block markers.
struct GuideSection {
    QString title;
    std::optional<QString> question;  // written only when present
    QString content;
    std::optional<int> difficulty;  // a whole number, or text holding one

    static GuideSection fromJson(const note_json::Json &object);
    note_json::Json toJson() const;
    GuideSection copyWith(QString newContent) const;
};

// The guide a finished note carries as JSON text.
struct StudyGuide {
    QString title;
    QList<GuideSection> sections;

    // Never fails: anything unreadable gives the empty guide.
    static StudyGuide fromJsonString(const QString &text);
    QString toJsonString() const;
};

// One piece of a section's content once parsed.
struct ContentBlock {
    QString type;  // "text", "math", "mermaid", "markmap" or "chartjs"
    QString content;
};

}  // namespace quillory
