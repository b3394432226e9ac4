#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "features/notebooks/note.model.h"
#include "features/notebooks/note_file.model.h"
#include "features/notebooks/note_folder.model.h"

namespace quillory {

class DatabaseService;

// The notebook tables: notes, their folders and their files. Readers give an
// empty result on a missing table or any error.
class NoteStore {
public:
    explicit NoteStore(DatabaseService &db) : _db(db) {}

    QCoro::Task<QList<Note>> getNotes();                         // never throws
    QCoro::Task<std::optional<Note>> getNote(QString noteUgid);  // never throws
    QCoro::Task<void> insertNote(Note note);
    QCoro::Task<void> insertNotes(QList<Note> notes);
    QCoro::Task<void> updateNote(Note note);
    QCoro::Task<void> updateNoteFolderUgid(QString noteUgid, std::optional<QString> folderUgid);
    QCoro::Task<void> deleteNote(QString noteUgid);
    QCoro::Task<QList<NoteFolder>> getNoteFolders();  // never throws
    QCoro::Task<void> insertNoteFolders(QList<NoteFolder> folders);
    // Every folder row replaced by `folders` in one transaction: a failure
    // keeps the rows there were.
    QCoro::Task<void> replaceNoteFolders(QList<NoteFolder> folders);
    QCoro::Task<void> deleteNoteFolder(QString folderUgid);
    QCoro::Task<QList<NoteFile>> getNoteFiles(QString noteUgid);  // never throws
    QCoro::Task<void> insertNoteFiles(QList<NoteFile> files);
    QCoro::Task<void> deleteNoteFile(QString fileUgid);

private:
    DatabaseService &_db;
};

}  // namespace quillory
