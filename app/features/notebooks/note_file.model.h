#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace quillory {

// A file attached to a note, as stored in `note_file`.
struct NoteFile {
    QString fileUgid;
    QString noteUgid;
    QString originalFilename;
    QString fileType;
    QString mimeType;
    qint64 fileSizeBytes = 0;
    QDateTime timeUploaded;  // invalid when unknown

    static NoteFile fromDb(const QVariantMap &row);
    QVariantMap toDb() const;
};

}  // namespace quillory
