/*
 * Converts a note's file record between the service's JSON, a database row and the struct, and
 * words its size for display. The same snake_case keys serve both the JSON and the table.
 */
#include "features/notebooks/note_file.model.h"

#include "models/db_fields.h"

namespace quillory {

using namespace dbfields;

// The j:: prefix selects the JSON readers; the bare text and time used in fromDb come from
// dbfields. A missing or unusable size becomes 0, which fileSizeFormatted shows as nothing.
NoteFile NoteFile::fromJson(const note_json::Json &object) {
    namespace j = note_json;
    NoteFile file;
    file.fileUgid = j::text(object, "file_ugid");
    file.noteUgid = j::text(object, "note_ugid");
    file.originalFilename = j::text(object, "original_filename");
    file.fileType = j::text(object, "file_type");
    file.mimeType = j::text(object, "mime_type");
    file.fileSizeBytes = j::wholeNumber(j::member(object, "file_size_bytes")).value_or(0);
    file.timeUploaded = j::time(object, "time_uploaded");
    return file;
}

// Picks the unit by powers of 1024, with one decimal for MB and whole numbers for KB. 1023 gives
// "1023 B", 1536 is 1.5 KB and rounds to "2 KB", and 1572864 gives "1.5 MB".
QString NoteFile::fileSizeFormatted() const {
    const qint64 s = fileSizeBytes;
    if (s == 0) return {};
    if (s < 1024) return QString::number(s) + QStringLiteral(" B");
    // Must be tested before the KB line, which takes whatever is left.
    if (s >= 1048576) return QString::number(double(s) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(qRound64(double(s) / 1024.0)) + QStringLiteral(" KB");
}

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

// The keys must match the note_file columns and the names fromDb reads, or a value written here
// would not be found again.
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
