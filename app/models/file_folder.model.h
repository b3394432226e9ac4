#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace quillory {

// A folder of the personal cloud, as stored in `file_folder`.
struct FileFolder {
    QString folderUgid;
    QString folderName;
    QString folderColor = QStringLiteral("#6366f1");
    std::optional<QString> parentFolderUgid;
    qint64 filesCount = 0;
    qint64 childFolderCount = 0;
    QDateTime timeCreated;  // invalid when unknown
    std::optional<QString> pendingOp;

    static FileFolder fromDb(const QVariantMap &row);
    QVariantMap toDb() const;
    FileFolder copyWith(std::optional<QString> newParentFolderUgid) const;
};

}  // namespace quillory
