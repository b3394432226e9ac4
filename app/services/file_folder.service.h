#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "models/cloud_file.model.h"
#include "models/file_folder.model.h"
#include "services/api.service.h"

namespace quillory {

class Clock;

// Calls of the personal cloud's folders and files. The outbox calls them
// silently; a thrown error is the only failure signal it reads.
class FileFolderService {
public:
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
    // `filenames` are the names the files get on the server, in order.
    static QCoro::Task<QList<CloudFile>> uploadFiles(QStringList paths, QStringList filenames,
                                                     std::optional<QString> folderUgid, QString idempotencyKey = {});
    static QCoro::Task<void> updateFileContent(QString fileUgid, QString path);
    static QCoro::Task<bool> saveAnnotations(QString fileUgid, Json annotations);

    // True when the reply's message contains "success" (any case) or its
    // status is "success".
    static bool isSuccess(const Json &reply);
    static CloudFile cloudFileFromJson(const Json &object);
};

}  // namespace quillory
