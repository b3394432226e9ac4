/*
 * Reads and writes the note, folder and file rows of the local database. A write turns its records
 * into values in the order of the column lists below and binds them to placeholders, so no value
 * is pasted into the SQL. Reads swallow their errors and come back empty, while writes let theirs
 * reach the awaiting caller. Writes that take a list or need two statements run in one
 * transaction, so they land whole or not at all.
 */
#include "features/notebooks/note.store.h"

#include "models/db_fields.h"
#include "services/stores/store_support.h"

namespace quillory {

using sqlite::Connection;
using namespace store_detail;

namespace {

// This one list supplies both the column names and the order of the values in insertNotes and
// updateNote, which keeps the two paired. Each entry must be a real column and a key of
// Note::toDb. A new column has to be added here as well, or neither write will store it.
const QStringList kNoteColumns = {
    QStringLiteral("note_ugid"),     QStringLiteral("title"),           QStringLiteral("status"),
    QStringLiteral("note_theme"),    QStringLiteral("output_language"), QStringLiteral("guide_length"),
    QStringLiteral("folder_ugid"),   QStringLiteral("icon_url"),        QStringLiteral("study_guide"),
    QStringLiteral("error_message"), QStringLiteral("time_created"),    QStringLiteral("time_updated"),
};
const QStringList kNoteFolderColumns = {QStringLiteral("folder_ugid"), QStringLiteral("folder_name"),
                                        QStringLiteral("folder_color"), QStringLiteral("notes_count"),
                                        QStringLiteral("time_created")};
// The keys here must agree with those of NoteFile::toDb; a key left out of this list is not
// written by insertNoteFiles.
const QStringList kNoteFileColumns = {QStringLiteral("file_ugid"),         QStringLiteral("note_ugid"),
                                      QStringLiteral("original_filename"), QStringLiteral("file_type"),
                                      QStringLiteral("mime_type"),         QStringLiteral("file_size_bytes"),
                                      QStringLiteral("time_uploaded")};

}  // namespace

QCoro::Task<QList<Note>> NoteStore::getNotes() {
    // There is no co_await here, so this is a plain function that passes on the helper's task for
    // the caller to await.
    return readRecords<Note>(_db, "note", "SELECT * FROM note ORDER BY time_created DESC", {}, "getNotes");
}

QCoro::Task<std::optional<Note>> NoteStore::getNote(QString noteUgid) {
    // An unknown id and a failed read both end as nullopt; the log line is the only thing that
    // tells them apart.
    try {
        auto db = co_await _db.database();
        const auto rows = db->query("SELECT * FROM note WHERE note_ugid = ? LIMIT 1", {noteUgid});
        if (rows.isEmpty()) co_return std::nullopt;
        co_return Note::fromDb(rows.first());
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[DatabaseService] getNote failed: ") + errorText(e));
    }
    co_return std::nullopt;
}

QCoro::Task<void> NoteStore::insertNote(Note note) {
    // Uses the list version so that a single note gets the same transaction and the same replace
    // rule.
    QList<Note> notes;
    notes.append(std::move(note));
    co_await insertNotes(std::move(notes));
}

QCoro::Task<void> NoteStore::insertNotes(QList<Note> notes) {
    // The lambda borrows rows by reference, which holds because this coroutine's frame lives until
    // the awaited transaction ends. INSERT OR REPLACE drops a row with the same unique key and
    // writes a new one, so a repeated id overwrites and does not fail.
    const auto rows = rowsOf(notes, kNoteColumns);
    co_await writeInTransaction(
        _db, [&](Connection &db) { insertRows(db, "INSERT OR REPLACE", "note", kNoteColumns, rows); });
}

// Rewrites the whole row, so the caller must pass a complete and current note: an old copy would
// put back old values in the columns it did not mean to change. An id without a row changes
// nothing and inserts nothing.
QCoro::Task<void> NoteStore::updateNote(Note note) {
    const QVariantMap map = note.toDb();
    QStringList sets;
    for (const QString &column : kNoteColumns) sets.append(column + QStringLiteral(" = ?"));
    QVariantList values = valuesOf(map, kNoteColumns);
    // The id is bound twice: once among the 12 columns of the SET part and once more, as the 13th
    // value, for the WHERE. It must come last to meet the last placeholder.
    values.append(note.noteUgid);
    auto db = co_await _db.database();
    db->execute(
        QStringLiteral("UPDATE note SET %1 WHERE note_ugid = ?").arg(sets.join(QStringLiteral(", "))).toStdString(),
        values);
}

QCoro::Task<void> NoteStore::updateNoteFolderUgid(QString noteUgid, std::optional<QString> folderUgid) {
    auto db = co_await _db.database();
    // Changes the one column only, so moving a note cannot overwrite its title or guide with older
    // values.
    db->execute("UPDATE note SET folder_ugid = ? WHERE note_ugid = ?", {dbfields::textOrNull(folderUgid), noteUgid});
}

QCoro::Task<void> NoteStore::deleteNote(QString noteUgid) {
    // The file rows go together with their note; if the second statement fails, the first is
    // rolled back and the note keeps its files.
    co_await writeInTransaction(_db, [&](Connection &db) {
        db.execute("DELETE FROM note_file WHERE note_ugid = ?", {noteUgid});
        db.execute("DELETE FROM note WHERE note_ugid = ?", {noteUgid});
    });
}

QCoro::Task<QList<NoteFolder>> NoteStore::getNoteFolders() {
    return readRecords<NoteFolder>(_db, "note_folder", "SELECT * FROM note_folder ORDER BY time_created DESC", {},
                                   "getNoteFolders");
}

QCoro::Task<void> NoteStore::insertNoteFolders(QList<NoteFolder> folders) {
    const auto rows = rowsOf(folders, kNoteFolderColumns);
    co_await writeInTransaction(
        _db, [&](Connection &db) { insertRows(db, "INSERT OR REPLACE", "note_folder", kNoteFolderColumns, rows); });
}

QCoro::Task<void> NoteStore::replaceNoteFolders(QList<NoteFolder> folders) {
    const auto rows = rowsOf(folders, kNoteFolderColumns);
    co_await writeInTransaction(_db, [&](Connection &db) {
        // Has no WHERE, so a folder that is not in the new list disappears. The delete and the
        // insert must share the transaction, or a failed insert would leave the table empty.
        db.execute("DELETE FROM note_folder", {});
        insertRows(db, "INSERT OR REPLACE", "note_folder", kNoteFolderColumns, rows);
    });
}

QCoro::Task<void> NoteStore::deleteNoteFolder(QString folderUgid) {
    // The notes of the folder are kept and only lose their link to it, so that none points at a
    // folder that no longer exists.
    co_await writeInTransaction(_db, [&](Connection &db) {
        db.execute("DELETE FROM note_folder WHERE folder_ugid = ?", {folderUgid});
        db.execute("UPDATE note SET folder_ugid = NULL WHERE folder_ugid = ?", {folderUgid});
    });
}

QCoro::Task<QList<NoteFile>> NoteStore::getNoteFiles(QString noteUgid) {
    return readRecords<NoteFile>(_db, "note_file",
                                 "SELECT * FROM note_file WHERE note_ugid = ? ORDER BY time_uploaded DESC", {noteUgid},
                                 "getNoteFiles");
}

QCoro::Task<void> NoteStore::insertNoteFiles(QList<NoteFile> files) {
    const auto rows = rowsOf(files, kNoteFileColumns);
    co_await writeInTransaction(
        _db, [&](Connection &db) { insertRows(db, "INSERT OR REPLACE", "note_file", kNoteFileColumns, rows); });
}

QCoro::Task<void> NoteStore::deleteNoteFile(QString fileUgid) {
    // A single statement is atomic in SQLite by itself, so no explicit transaction is opened.
    auto db = co_await _db.database();
    db->execute("DELETE FROM note_file WHERE file_ugid = ?", {fileUgid});
}

}  // namespace quillory
