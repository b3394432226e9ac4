#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "models/cloud_file.model.h"
#include "models/file_folder.model.h"
#include "models/note.model.h"
#include "models/note_file.model.h"
#include "models/note_folder.model.h"
#include "services/sqlite/sqlite.h"

class QLockFile;

namespace quillory {

class Clock;
class PendingOpen;

// The one local SQLite store: the file `quillory.db` in the app-data
// directory at schema version 9, opened once and shared by every caller.
//
// Statements run on the calling (UI) thread on one connection; they are short
// and the batches are single transactions (see bench/database.cpp). The
// operations are tasks all the same: opening and the guarded writers wait
// without blocking while a busy database is retried, and callers that arrive
// during an open or a repair wait for it instead of opening a second time.
//
// Decks and cards travel as JSON objects in the server's own shape; the
// queues and caches as plain column maps.
class DatabaseService {
public:
    // The current app context's store.
    static DatabaseService &instance();

    // Busy retries wait on `clock`, which outlives the service. The app
    // context makes the one store of the app; closing it releases the file.
    explicit DatabaseService(Clock &clock);
    ~DatabaseService();

    static constexpr int kSchemaVersion = 9;
    static QString fileName();  // "quillory.db"
    // The file's path in the current app-data directory.
    static QString databasePath();

    // The open handle, opening the file first when needed. Other code may run
    // its own statements on it.
    QCoro::Task<std::shared_ptr<sqlite::Connection>> database();

    QCoro::Task<void> ensureCategoriesTableExists();
    // Empties every table but app_version, library_categories and
    // shared_boxes, then deletes the set-aside copies.
    QCoro::Task<void> clearAllTables();
    // Closes and forgets the handle (and a pending open); the next access
    // opens the file again. Releases the single-instance lock.
    void closeAndReset();

    // --- Decks and cards --------------------------------------------------
    // Lists are JSON arrays of objects.
    QCoro::Task<nlohmann::ordered_json> getBoxes();
    QCoro::Task<nlohmann::ordered_json> getArchivedBoxes();  // never throws
    QCoro::Task<void> saveBoxes(nlohmann::ordered_json decks);
    QCoro::Task<void> updateBox(nlohmann::ordered_json deck);
    QCoro::Task<void> replaceArchivedBoxes(nlohmann::ordered_json decks);
    QCoro::Task<void> deleteBox(QString boxUgid);
    QCoro::Task<void> replaceCardsForBox(QString boxUgid, nlohmann::ordered_json cards);
    QCoro::Task<void> saveCards(QString boxUgid, nlohmann::ordered_json cards);
    QCoro::Task<nlohmann::ordered_json> getCardsForBox(QString boxUgid);
    QCoro::Task<void> deleteCard(QString cardUgid);
    QCoro::Task<void> updateCardColor(QString cardUgid, QStringList colors);
    QCoro::Task<void> updateCardContent(QString cardUgid, QString front, QString back);
    QCoro::Task<qint64> countCardsWithPositionGreaterThanOne();  // never throws
    QCoro::Task<void> saveSharedBoxes(QString languageCode, QString category, QString subject,
                                      nlohmann::ordered_json decks);
    // nullopt when that combination was never saved.
    QCoro::Task<std::optional<nlohmann::ordered_json>> getSharedBoxes(QString languageCode, QString category,
                                                                      QString subject);

    // --- Notebooks ----------------------------------------------------------
    QCoro::Task<QList<Note>> getNotes();                         // never throws
    QCoro::Task<std::optional<Note>> getNote(QString noteUgid);  // never throws
    QCoro::Task<void> insertNote(Note note);
    QCoro::Task<void> insertNotes(QList<Note> notes);
    QCoro::Task<void> updateNote(Note note);
    QCoro::Task<void> updateNoteFolderUgid(QString noteUgid, std::optional<QString> folderUgid);
    QCoro::Task<void> deleteNote(QString noteUgid);
    QCoro::Task<QList<NoteFolder>> getNoteFolders();  // never throws
    QCoro::Task<void> insertNoteFolders(QList<NoteFolder> folders);
    QCoro::Task<void> deleteNoteFolder(QString folderUgid);
    QCoro::Task<QList<NoteFile>> getNoteFiles(QString noteUgid);  // never throws
    QCoro::Task<void> insertNoteFiles(QList<NoteFile> files);
    QCoro::Task<void> deleteNoteFile(QString fileUgid);

    // --- Cloud files ----------------------------------------------------------
    // Without a folder every file of every folder. Errors give an empty list
    // unless `rethrowErrors`.
    QCoro::Task<QList<CloudFile>> getCloudFiles(std::optional<QString> folderUgid = std::nullopt,
                                                bool rethrowErrors = false);
    QCoro::Task<void> insertCloudFiles(QList<CloudFile> files);
    QCoro::Task<void> deleteCloudFile(QString fileUgid);
    QCoro::Task<void> updateCloudFileSize(QString fileUgid, qint64 sizeBytes);
    QCoro::Task<QList<FileFolder>> getFileFolders();  // never throws
    QCoro::Task<void> insertFileFolders(QList<FileFolder> folders);
    QCoro::Task<void> deleteFileFolder(QString folderUgid);

    // --- Outbox ----------------------------------------------------------------
    QCoro::Task<qint64> insertOutboxOp(QString opType, QString payloadJson, std::optional<QString> localFilePath);
    QCoro::Task<QList<QVariantMap>> getOutboxOps();  // never throws
    // Sets only the given values; a column cannot be cleared this way.
    QCoro::Task<void> updateOutboxOp(qint64 id, std::optional<QString> payload = std::nullopt,
                                     std::optional<qint64> retryCount = std::nullopt,
                                     std::optional<QString> localFilePath = std::nullopt);
    QCoro::Task<void> deleteOutboxOp(qint64 id);

    // --- Test answers ------------------------------------------------------------
    // Keys must be columns of test_action; values are scalars (NULL allowed).
    // A second row with the same action_id is dropped.
    QCoro::Task<void> insertTestAction(QVariantMap row);
    QCoro::Task<void> updateTestAction(QString actionId, QVariantMap columns);
    QCoro::Task<void> deleteTestAction(QString actionId);
    QCoro::Task<QList<QVariantMap>> getTestActions();  // never throws

    // --- Caches --------------------------------------------------------------------
    QCoro::Task<void> saveAppVersion(QString version);
    QCoro::Task<std::optional<QString>> getAppVersion();
    // `categories`: JSON object from category name to a list of subject names,
    // written in its order.
    QCoro::Task<void> saveLibraryCategories(QString languageCode, nlohmann::ordered_json categories);
    QCoro::Task<nlohmann::ordered_json> getLibraryCategories(QString languageCode);

    DatabaseService(const DatabaseService &) = delete;
    DatabaseService &operator=(const DatabaseService &) = delete;

private:
    QCoro::Task<std::shared_ptr<sqlite::Connection>> initDb();
    QCoro::Task<void> withRecovery(const char *label, std::function<void(sqlite::Connection &)> action);
    QCoro::Task<void> recoverCorruptDb();
    QCoro::Task<void> sleep(std::chrono::milliseconds delay);
    void acquireLock(const QString &dir);
    void releaseLock();

    std::shared_ptr<sqlite::Connection> _handle;
    std::shared_ptr<PendingOpen> _pending;
    std::shared_ptr<QLockFile> _lock;  // shared by the stores of one process
    quint64 _generation = 0;
    Clock &_clock;
    // Tells a retry that woke up whether the service is still there.
    std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
};

}  // namespace quillory
