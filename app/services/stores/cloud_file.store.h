#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "models/cloud_file.model.h"
#include "models/file_folder.model.h"

namespace quillory {

class DatabaseService;
namespace sqlite {
class Connection;
}

// The personal cloud's local tables: files (cloud_file) and their folders
// (file_folder). A row with a pending_op waits for the outbox.
class CloudFileStore {
public:
    explicit CloudFileStore(DatabaseService &db) : _db(db) {}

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
    // The folder's files and child folders move to the top level.
    QCoro::Task<void> detachFromFolder(QString folderUgid);

    // Statements for a caller's transaction (the outbox records a result in
    // the same transaction that removes its operation).
    // The server's folder replaces the temporary one: its files and
    // sub-folders follow it.
    static void adoptCreatedFolder(sqlite::Connection &db, const QString &localUgid, const FileFolder &folder);
    // The server's record replaces the temporary row of an uploaded file.
    static void adoptUploadedFile(sqlite::Connection &db, const QString &localUgid, const CloudFile &file);
    static void setFileSize(sqlite::Connection &db, const QString &fileUgid, qint64 sizeBytes);

private:
    DatabaseService &_db;
};

}  // namespace quillory
