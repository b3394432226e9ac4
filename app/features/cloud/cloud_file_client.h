#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "models/cloud_file.model.h"
#include "models/file_folder.model.h"

namespace quillory {

class Clock;

// The file-store calls the cloud state makes: the service's own, or a
// test's stand-in. Listings fall back to the local tables as the service's
// do; a failure throws as the service's calls throw.
class CloudFileClient {
public:
    virtual ~CloudFileClient() = default;

    virtual QCoro::Task<QList<FileFolder>> getFolders() = 0;
    virtual QCoro::Task<QList<CloudFile>> getFiles(std::optional<QString> folderUgid) = 0;
    virtual QCoro::Task<std::optional<StorageInfo>> getStorageInfo() = 0;
    virtual QCoro::Task<std::optional<FileFolder>> createFolder(QString name, QString color,
                                                                std::optional<QString> parentUgid) = 0;
    virtual QCoro::Task<bool> updateFolder(QString folderUgid, QString name, QString color) = 0;
    virtual QCoro::Task<bool> moveFolder(QString folderUgid, std::optional<QString> parentUgid) = 0;
    virtual QCoro::Task<bool> deleteFolder(QString folderUgid) = 0;
    virtual QCoro::Task<bool> renameFile(QString fileUgid, QString newName, QString source) = 0;
    virtual QCoro::Task<bool> moveFile(QString fileUgid, std::optional<QString> folderUgid, QString source) = 0;
    virtual QCoro::Task<bool> deleteFile(QString fileUgid) = 0;
    // One request for the batch; `onProgress` gets the share of its body sent.
    virtual QCoro::Task<QList<CloudFile>> uploadFiles(QStringList paths, QStringList names,
                                                      std::optional<QString> folderUgid,
                                                      std::function<void(double)> onProgress) = 0;

    // The service's calls (FileFolderService), creation times on `clock`.
    static std::unique_ptr<CloudFileClient> service(Clock &clock);
};

}  // namespace quillory
