#include "features/notebooks/note.model.h"

#include "models/db_fields.h"

namespace quillory {

using namespace dbfields;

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
