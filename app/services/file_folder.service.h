#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

#include "models/cloud_file.model.h"
#include "models/file_folder.model.h"
#include "services/api.service.h"

namespace quillory {

class Clock;

// Calls of the personal cloud's folders and files. The outbox calls the
// changes silently; a thrown error is the only failure signal it reads.
// Listings copy what they get into the local tables and fall back to them;
// a listing that lands after the session's token changed writes nothing.
class FileFolderService {
public:
    using Progress = std::function<void(const QString &)>;

    // `idempotencyKey`, when given, makes a repeat of the call harmless: the
    // service answers it with the first result. The folder's creation time is
    // read on `clock`, the caller's, which outlives the call.
    static QCoro::Task<std::optional<FileFolder>> createFolder(Clock &clock, QString name, QString color,
                                                               std::optional<QString> parentUgid,
                                                               QString idempotencyKey = {});
    static QCoro::Task<bool> deleteFolder(QString folderUgid);
    static QCoro::Task<bool> deleteFile(QString fileUgid);
    static QCoro::Task<bool> updateFolder(QString folderUgid, QString name, QString color);
    static QCoro::Task<bool> moveFolder(QString folderUgid, std::optional<QString> parentUgid);
    static QCoro::Task<bool> renameFile(QString fileUgid, QString newName, QString source);
    static QCoro::Task<bool> moveFile(QString fileUgid, std::optional<QString> folderUgid, QString source);

    static QCoro::Task<QList<FileFolder>> getFolders();
    // The top level without a folder.
    static QCoro::Task<QList<CloudFile>> getFiles(std::optional<QString> folderUgid = std::nullopt);
    static QCoro::Task<std::optional<StorageInfo>> getStorageInfo();
    // The listing pass of the first full sync: the top level, then every
    // folder known locally; the caller lists the folders first.
    static QCoro::Task<void> syncAllFiles(Progress onProgress = {});

    // One multipart request; each file goes under its name (`filenames` at
    // its position when given and not empty, else the path's last segment)
    // with the extension its content shows when the name has none.
    static QCoro::Task<QList<CloudFile>> uploadFiles(QStringList paths, QStringList filenames,
                                                     std::optional<QString> folderUgid, QString idempotencyKey = {},
                                                     std::function<void(double)> onProgress = {});
    static QCoro::Task<void> updateFileContent(QString fileUgid, QString path);
    // The annotations as the wire form's objects, in their key order.
    static QCoro::Task<Json> getAnnotations(QString fileUgid);
    static QCoro::Task<bool> saveAnnotations(QString fileUgid, Json annotations);
    // A text file's content; none on any failure.
    static QCoro::Task<std::optional<QString>> getFileContent(QString fileUgid);
    static QString getFileProxyUrl(const QString &fileUgid);

    // GETs `url` into `target`: a 2xx body replaces the file, any other
    // status leaves it untouched. Gives the status. A transfer that fails
    // after the file was opened deletes it and throws (ApiException without
    // status for the network, a time-out included).
    static QCoro::Task<int> streamToFile(QString url, QString target, std::chrono::milliseconds headerTimeout,
                                         std::chrono::milliseconds idleTimeout = std::chrono::seconds(60));
    // Into <private temp>/zorvi_dl under the name's last segment; none on
    // any failure.
    static QCoro::Task<std::optional<QString>> downloadToTemp(QString fileUgid, QString fileName,
                                                              bool previewPdf = false);
    static QString downloadFolder();

    // True when the reply's message contains "success" (any case) or its
    // status is "success".
    static bool isSuccess(const Json &reply);
    // The list under `key` by the listing rule (data.key, data, or key).
    static Json listOf(const Json &reply, const char *key);
};

}  // namespace quillory
