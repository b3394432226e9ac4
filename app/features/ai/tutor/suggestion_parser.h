#pragma once

#include <QString>
#include <QStringList>

namespace quillory {

// Splits the follow-up questions a tutor reply may end with
// ("---SUGGESTIONS---", one per line, "---END---") off its text.
struct SuggestionParser {
    struct Parsed {
        QString text;
        QStringList suggestions;
    };
    static Parsed parse(const QString &text);
};

}  // namespace quillory
