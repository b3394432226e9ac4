/*
 * Reads and writes the local cloud_file and file_folder tables. The Task methods reach the
 * database through the service, while the static ones take a Connection and run inside a
 * transaction their caller has opened. Both kinds share the helpers at the top, so a direct insert
 * and the adoption of a server record write rows the same way. A file belongs to a folder through
 * folder_ugid alone, and NULL there puts it at the top level.
 */
#include "services/stores/cloud_file.store.h"

#include <exception>

#include "services/stores/store_support.h"

namespace quillory {

using sqlite::Connection;
using namespace store_detail;

namespace {

// The same list names the columns of the statement and picks the values in rowsOf, which keeps the
// two in one order.
const QStringList kCloudFileColumns = {
    QStringLiteral("file_ugid"), QStringLiteral("original_filename"), QStringLiteral("file_size_bytes"),
    QStringLiteral("file_type"), QStringLiteral("mime_type"),         QStringLiteral("time_uploaded"),
    QStringLiteral("source"),    QStringLiteral("folder_ugid"),       QStringLiteral("pending_op"),
};
const QStringList kFileFolderColumns = {
    QStringLiteral("folder_ugid"),        QStringLiteral("folder_name"), QStringLiteral("folder_color"),
    QStringLiteral("parent_folder_ugid"), QStringLiteral("files_count"), QStringLiteral("child_folder_count"),
    QStringLiteral("time_created"),       QStringLiteral("pending_op"),
};

void insertFiles(Connection &db, const QList<CloudFile> &files) {
    insertRows(db, "INSERT OR REPLACE", "cloud_file", kCloudFileColumns, rowsOf(files, kCloudFileColumns));
}

void insertFolders(Connection &db, const QList<FileFolder> &folders) {
    insertRows(db, "INSERT OR REPLACE", "file_folder", kFileFolderColumns, rowsOf(folders, kFileFolderColumns));
}

// The folder's files are kept and move to the top level. Its child folders are not touched here.
void deleteFolderRow(Connection &db, const QString &folderUgid) {
    db.execute("DELETE FROM file_folder WHERE folder_ugid = ?", {folderUgid});
    db.execute("UPDATE cloud_file SET folder_ugid = NULL WHERE folder_ugid = ?", {folderUgid});
}

}  // namespace

QCoro::Task<QList<CloudFile>> CloudFileStore::getCloudFiles(std::optional<QString> folderUgid, bool rethrowErrors) {
    // An engaged but empty folderUgid still filters. Top level files hold NULL, which "=" never
    // matches in SQL, so they appear only in the unfiltered query.
    if (folderUgid)
        return readRecords<CloudFile>(_db, "cloud_file",
                                      "SELECT * FROM cloud_file WHERE folder_ugid = ? ORDER BY time_uploaded DESC",
                                      {*folderUgid}, "getCloudFiles", rethrowErrors);
    return readRecords<CloudFile>(_db, "cloud_file", "SELECT * FROM cloud_file ORDER BY time_uploaded DESC", {},
                                  "getCloudFiles", rethrowErrors);
}

QCoro::Task<void> CloudFileStore::insertCloudFiles(QList<CloudFile> files) {
    // The lambda may capture files by reference because the parameter lives in this coroutine's
    // frame until the awaited write ends.
    co_await writeInTransaction(_db, [&](Connection &db) { insertFiles(db, files); });
}

QCoro::Task<void> CloudFileStore::deleteCloudFile(QString fileUgid) {
    auto db = co_await _db.database();
    db->execute("DELETE FROM cloud_file WHERE file_ugid = ?", {fileUgid});
}

QCoro::Task<void> CloudFileStore::updateCloudFileSize(QString fileUgid, qint64 sizeBytes) {
    auto db = co_await _db.database();
    setFileSize(*db, fileUgid, sizeBytes);
}

QCoro::Task<QList<FileFolder>> CloudFileStore::getFileFolders() {
    return readRecords<FileFolder>(_db, "file_folder", "SELECT * FROM file_folder ORDER BY time_created DESC", {},
                                   "getFileFolders");
}

QCoro::Task<void> CloudFileStore::insertFileFolders(QList<FileFolder> folders) {
    co_await writeInTransaction(_db, [&](Connection &db) { insertFolders(db, folders); });
}

QCoro::Task<void> CloudFileStore::deleteFileFolder(QString folderUgid) {
    co_await writeInTransaction(_db, [&](Connection &db) { deleteFolderRow(db, folderUgid); });
}

QCoro::Task<void> CloudFileStore::detachFromFolder(QString folderUgid) {
    // Unlike deleteFileFolder, this leaves the folder's own row in place and also clears the
    // parent of its child folders.
    co_await writeInTransaction(_db, [&](Connection &db) {
        db.execute("UPDATE cloud_file SET folder_ugid = NULL WHERE folder_ugid = ?", {folderUgid});
        db.execute("UPDATE file_folder SET parent_folder_ugid = NULL WHERE parent_folder_ugid = ?", {folderUgid});
    });
}

void CloudFileStore::adoptCreatedFolder(Connection &db, const QString &localUgid, const FileFolder &folder) {
    // Files and child folders must be moved to the new ugid before deleteFolderRow runs: it sets
    // folder_ugid to NULL for files still under localUgid, and they would lose their folder. After
    // these updates it finds none.
    db.execute("UPDATE cloud_file SET folder_ugid = ? WHERE folder_ugid = ?", {folder.folderUgid, localUgid});
    db.execute("UPDATE file_folder SET parent_folder_ugid = ? WHERE parent_folder_ugid = ?",
               {folder.folderUgid, localUgid});
    deleteFolderRow(db, localUgid);
    insertFolders(db, {folder});
}

void CloudFileStore::adoptUploadedFile(Connection &db, const QString &localUgid, const CloudFile &file) {
    // The temporary row goes by its own ugid, since inserting a record with a different file_ugid
    // would not replace it.
    db.execute("DELETE FROM cloud_file WHERE file_ugid = ?", {localUgid});
    insertFiles(db, {file});
}

void CloudFileStore::setFileSize(Connection &db, const QString &fileUgid, qint64 sizeBytes) {
    // An unknown fileUgid matches no row and changes nothing, without an error.
    db.execute("UPDATE cloud_file SET file_size_bytes = ? WHERE file_ugid = ?", {sizeBytes, fileUgid});
}

}  // namespace quillory
