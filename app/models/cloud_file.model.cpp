#include "models/cloud_file.model.h"

#include "models/db_fields.h"

namespace quillory {

using namespace dbfields;

CloudFile CloudFile::fromDb(const QVariantMap &row) {
    CloudFile file;
    file.fileUgid = text(row, QStringLiteral("file_ugid"));
    file.originalFilename = text(row, QStringLiteral("original_filename"));
    file.fileSizeBytes = integer(row, QStringLiteral("file_size_bytes"));
    file.fileType = text(row, QStringLiteral("file_type"));
    file.mimeType = text(row, QStringLiteral("mime_type"));
    file.timeUploaded = time(row, QStringLiteral("time_uploaded"));
    file.source = text(row, QStringLiteral("source"));
    file.folderUgid = optionalText(row, QStringLiteral("folder_ugid"));
    file.pendingOp = optionalText(row, QStringLiteral("pending_op"));
    return file;
}

QVariantMap CloudFile::toDb() const {
    return {
        {QStringLiteral("file_ugid"), fileUgid},
        {QStringLiteral("original_filename"), originalFilename},
        {QStringLiteral("file_size_bytes"), fileSizeBytes},
        {QStringLiteral("file_type"), fileType},
        {QStringLiteral("mime_type"), mimeType},
        {QStringLiteral("time_uploaded"), timeOrNull(timeUploaded)},
        {QStringLiteral("source"), source},
        {QStringLiteral("folder_ugid"), textOrNull(folderUgid)},
        {QStringLiteral("pending_op"), textOrNull(pendingOp)},
    };
}

CloudFile CloudFile::copyWith(std::optional<QString> newFolderUgid) const {
    CloudFile copy = *this;
    copy.folderUgid = std::move(newFolderUgid);
    return copy;
}

}  // namespace quillory
