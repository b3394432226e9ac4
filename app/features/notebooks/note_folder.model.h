#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace quillory {

// A folder of notes, as stored in `note_folder`.
struct NoteFolder {
    QString folderUgid;
    QString folderName;
    QString folderColor = QStringLiteral("#6366f1");
    qint64 notesCount = 0;
    QDateTime timeCreated;  // invalid when unknown

    // Throws std::invalid_argument when notes_count is not an integer.
    static NoteFolder fromDb(const QVariantMap &row);
    QVariantMap toDb() const;
};

}  // namespace quillory
