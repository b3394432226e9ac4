/*
 * Converts a note folder between JSON, a database row and the struct, and turns its stored colour
 * text into a usable colour. The text is kept as it came and is only interpreted in color(), so a
 * malformed code survives storage and merely shows as the default.
 */
#include "features/notebooks/note_folder.model.h"

#include "models/db_fields.h"

namespace quillory {

using namespace dbfields;

NoteFolder NoteFolder::fromJson(const note_json::Json &object) {
    namespace j = note_json;
    NoteFolder folder;
    folder.folderUgid = j::text(object, "folder_ugid");
    folder.folderName = j::text(object, "folder_name");
    folder.folderColor = j::text(object, "folder_color", QString::fromLatin1(kDefaultColor));
    folder.notesCount = j::wholeNumber(j::member(object, "notes_count")).value_or(0);
    folder.timeCreated = j::time(object, "time_created");
    return folder;
}

// Copies the whole folder first, so the id, the note count and the creation time carry over.
NoteFolder NoteFolder::copyWith(QString name, QString newColor) const {
    NoteFolder out = *this;
    out.folderName = std::move(name);
    out.folderColor = std::move(newColor);
    return out;
}

QColor NoteFolder::color() const {
    QString digits = folderColor;
    const int hash = digits.indexOf(QLatin1Char('#'));
    if (hash >= 0) digits.remove(hash, 1);
    // Six digits get a full alpha in front: "#6366f1" becomes "FF6366f1".
    if (digits.size() == 6) digits.prepend(QStringLiteral("FF"));
    bool ok = false;
    // Any length but eight leaves ok false, as does a character that is not a hex digit. Success
    // is judged by ok and not by the value, since "#00000000" is a valid colour whose value is 0.
    const uint argb = digits.size() == 8 ? digits.toUInt(&ok, 16) : 0;
    if (!ok) return QColor(0xFF6366F1u);
    // fromRgba keeps the alpha, which the plain QColor constructor would ignore: "#80ff0000" stays
    // a half-transparent red.
    return QColor::fromRgba(argb);
}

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
