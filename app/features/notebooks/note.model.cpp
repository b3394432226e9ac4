/*
 * Converts a note between the server's JSON, a row of the local table and the in-memory struct.
 * Both readers fill the same fields with the same fallbacks, so a note looks alike whichever side
 * it came from, and toDb writes the column names that fromDb reads. Edits go through copyWith,
 * which returns a changed copy and leaves the original alone.
 */
#include "features/notebooks/note.model.h"

#include "models/db_fields.h"

namespace quillory {

using namespace dbfields;

// The helpers are called through the alias because the database helpers, imported for the whole
// file, have the same names.
Note Note::fromJson(const note_json::Json &object) {
    namespace j = note_json;
    Note note;
    note.noteUgid = j::text(object, "note_ugid");
    note.title = j::text(object, "title");
    // The fallback matters beyond display: "pending" counts as processing, so the provider polls a
    // note whose status was missing when it starts up.
    note.status = j::text(object, "status", QStringLiteral("pending"));
    note.noteTheme = j::optionalText(object, "note_theme");
    note.outputLanguage = j::text(object, "output_language", QStringLiteral("en"));
    note.guideLength = j::text(object, "guide_length", QStringLiteral("full_review"));
    note.folderUgid = j::optionalText(object, "folder_ugid");
    note.iconUrl = j::optionalText(object, "icon_url");
    note.studyGuide = j::optionalText(object, "study_guide");
    note.errorMessage = j::optionalText(object, "error_message");
    note.timeCreated = j::time(object, "time_created");
    note.timeUpdated = j::time(object, "time_updated");
    return note;
}

// No value means "keep", while an empty string is a value and overwrites. Passing QString() as the
// folder therefore leaves folderUgid holding an empty string rather than nothing, which is how the
// provider takes a note out of its folder.
Note Note::copyWith(std::optional<QString> newTitle, std::optional<QString> newFolderUgid,
                    std::optional<QString> newStudyGuide, QDateTime newTimeUpdated) const {
    Note out = *this;
    if (newTitle) out.title = *newTitle;
    if (newFolderUgid) out.folderUgid = *newFolderUgid;
    if (newStudyGuide) out.studyGuide = *newStudyGuide;
    // An invalid date plays the part of "not given" here, so the stored time cannot be cleared
    // this way.
    if (newTimeUpdated.isValid()) out.timeUpdated = newTimeUpdated;
    return out;
}

// The fallbacks repeat those of fromJson and the struct's own defaults; change them together, or a
// note would differ after a trip through the table.
Note Note::fromDb(const QVariantMap &row) {
    Note note;
    note.noteUgid = text(row, QStringLiteral("note_ugid"));
    note.title = text(row, QStringLiteral("title"));
    note.status = text(row, QStringLiteral("status"), QStringLiteral("pending"));
    note.noteTheme = optionalText(row, QStringLiteral("note_theme"));
    note.outputLanguage = text(row, QStringLiteral("output_language"), QStringLiteral("en"));
    note.guideLength = text(row, QStringLiteral("guide_length"), QStringLiteral("full_review"));
    note.folderUgid = optionalText(row, QStringLiteral("folder_ugid"));
    note.iconUrl = optionalText(row, QStringLiteral("icon_url"));
    note.studyGuide = optionalText(row, QStringLiteral("study_guide"));
    note.errorMessage = optionalText(row, QStringLiteral("error_message"));
    note.timeCreated = time(row, QStringLiteral("time_created"));
    note.timeUpdated = time(row, QStringLiteral("time_updated"));
    return note;
}

// A key renamed here must be renamed in fromDb as well. The optional fields and the times go
// through the null helpers, since they may have nothing to store.
QVariantMap Note::toDb() const {
    return {
        {QStringLiteral("note_ugid"), noteUgid},
        {QStringLiteral("title"), title},
        {QStringLiteral("status"), status},
        {QStringLiteral("note_theme"), textOrNull(noteTheme)},
        {QStringLiteral("output_language"), outputLanguage},
        {QStringLiteral("guide_length"), guideLength},
        {QStringLiteral("folder_ugid"), textOrNull(folderUgid)},
        {QStringLiteral("icon_url"), textOrNull(iconUrl)},
        {QStringLiteral("study_guide"), textOrNull(studyGuide)},
        {QStringLiteral("error_message"), textOrNull(errorMessage)},
        {QStringLiteral("time_created"), timeOrNull(timeCreated)},
        {QStringLiteral("time_updated"), timeOrNull(timeUpdated)},
    };
}

}  // namespace quillory
