#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillory {

class NoteProvider;

// What the add-note wizard hands on: the note and the sources of its
// active mode.
struct NoteDraft {
    enum class Source { Files, Link, Cloud };
    QString title;  // sent trimmed
    QString outputLanguage = QStringLiteral("en");
    QString guideLength = QStringLiteral("full_review");
    QString noteTheme;
    Source source = Source::Files;
    QStringList filePaths;
    QStringList cloudFileUgids;
    QString link;  // sent trimmed

    // How many sources the attach tries, for the failure's text.
    int sourcesSent() const;
};

struct NoteCreationResult {
    bool created = false;  // made, its sources attached, polled
    std::optional<QString> noteUgid;
    // The failure's text in the user's language; none when the service gave
    // no note (nothing to say) or on success.
    std::optional<QString> message;
};

// Creates the note, attaches the draft's sources and starts its poll. Any
// failure after the create deletes the half-made note again; when that
// delete fails too (offline) the note stays, and the provider's creation
// journal removes it at the next start.
QCoro::Task<NoteCreationResult> createNoteWithSources(NoteProvider &provider, NoteDraft draft);

}  // namespace quillory
