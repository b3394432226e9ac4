#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace quillory {

// A file of the personal cloud, as stored in `cloud_file`. `pendingOp` is set
// while a local change waits in the outbox.
struct CloudFile {
    QString fileUgid;
    QString originalFilename;
    qint64 fileSizeBytes = 0;
    QString fileType;
    QString mimeType;
    QDateTime timeUploaded;  // invalid when unknown
    QString source;
    std::optional<QString> folderUgid;
    std::optional<QString> pendingOp;

    static CloudFile fromDb(const QVariantMap &row);
    QVariantMap toDb() const;
    CloudFile copyWith(std::optional<QString> newFolderUgid) const;
};

}  // namespace quillory
