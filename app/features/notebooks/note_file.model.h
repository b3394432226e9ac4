#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include "features/notebooks/note_json.h"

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

    static NoteFile fromJson(const note_json::Json &object);
    static NoteFile fromDb(const QVariantMap &row);
    QVariantMap toDb() const;
    // "", "512 B", "2 KB" or "1.5 MB".
    QString fileSizeFormatted() const;
};

}  // namespace quillory
