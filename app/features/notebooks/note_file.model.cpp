#include "features/notebooks/note_file.model.h"

#include "models/db_fields.h"

namespace quillory {

using namespace dbfields;

NoteFile NoteFile::fromDb(const QVariantMap &row) {
    NoteFile file;
    file.fileUgid = text(row, QStringLiteral("file_ugid"));
    file.noteUgid = text(row, QStringLiteral("note_ugid"));
    file.originalFilename = text(row, QStringLiteral("original_filename"));
    file.fileType = text(row, QStringLiteral("file_type"));
    file.mimeType = text(row, QStringLiteral("mime_type"));
    file.fileSizeBytes = integer(row, QStringLiteral("file_size_bytes"));
    file.timeUploaded = time(row, QStringLiteral("time_uploaded"));
    return file;
}

QVariantMap NoteFile::toDb() const {
    return {
        {QStringLiteral("file_ugid"), fileUgid},
        {QStringLiteral("note_ugid"), noteUgid},
        {QStringLiteral("original_filename"), originalFilename},
        {QStringLiteral("file_type"), fileType},
        {QStringLiteral("mime_type"), mimeType},
        {QStringLiteral("file_size_bytes"), fileSizeBytes},
        {QStringLiteral("time_uploaded"), timeOrNull(timeUploaded)},
    };
}

}  // namespace quillory
