#include "features/notebooks/note_folder.model.h"

#include "models/db_fields.h"

namespace quillory {

using namespace dbfields;

NoteFolder NoteFolder::fromDb(const QVariantMap &row) {
    NoteFolder folder;
    folder.folderUgid = text(row, QStringLiteral("folder_ugid"));
    folder.folderName = text(row, QStringLiteral("folder_name"));
    folder.folderColor = text(row, QStringLiteral("folder_color"), QStringLiteral("#6366f1"));
    folder.notesCount = integer(row, QStringLiteral("notes_count"));
    folder.timeCreated = time(row, QStringLiteral("time_created"));
    return folder;
}

QVariantMap NoteFolder::toDb() const {
    return {
        {QStringLiteral("folder_ugid"), folderUgid},
        {QStringLiteral("folder_name"), folderName},
        {QStringLiteral("folder_color"), folderColor},
        {QStringLiteral("notes_count"), notesCount},
        {QStringLiteral("time_created"), timeOrNull(timeCreated)},
    };
}

}  // namespace quillory
