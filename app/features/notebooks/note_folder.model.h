#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include "features/notebooks/note_json.h"

namespace quillory {

// A folder of notes, as stored in `note_folder`.
struct NoteFolder {
    QString folderUgid;
    QString folderName;
    QString folderColor = QStringLiteral("#6366f1");
    qint64 notesCount = 0;
    QDateTime timeCreated;  // invalid when unknown

    static NoteFolder fromJson(const note_json::Json &object);
    // Throws std::invalid_argument when notes_count is not an integer.
    static NoteFolder fromDb(const QVariantMap &row);
    QVariantMap toDb() const;
    NoteFolder copyWith(QString name, QString color) const;
    // The colour as a value: six digits are opaque, eight carry their alpha;
    // anything else (a short code would be fully transparent) is the default.
    QColor color() const;
    static constexpr const char *kDefaultColor = "#6366f1";
};

}  // namespace quillory
