#include "models/file_folder.model.h"

#include "models/db_fields.h"

namespace quillory {

using namespace dbfields;

FileFolder FileFolder::fromDb(const QVariantMap &row) {
    FileFolder folder;
    folder.folderUgid = text(row, QStringLiteral("folder_ugid"));
    folder.folderName = text(row, QStringLiteral("folder_name"));
    folder.folderColor = text(row, QStringLiteral("folder_color"), QStringLiteral("#6366f1"));
    folder.parentFolderUgid = optionalText(row, QStringLiteral("parent_folder_ugid"));
    folder.filesCount = integer(row, QStringLiteral("files_count"));
    folder.childFolderCount = integer(row, QStringLiteral("child_folder_count"));
    folder.timeCreated = time(row, QStringLiteral("time_created"));
    folder.pendingOp = optionalText(row, QStringLiteral("pending_op"));
    return folder;
}

QVariantMap FileFolder::toDb() const {
    return {
        {QStringLiteral("folder_ugid"), folderUgid},
        {QStringLiteral("folder_name"), folderName},
        {QStringLiteral("folder_color"), folderColor},
        {QStringLiteral("parent_folder_ugid"), textOrNull(parentFolderUgid)},
        {QStringLiteral("files_count"), filesCount},
        {QStringLiteral("child_folder_count"), childFolderCount},
        {QStringLiteral("time_created"), timeOrNull(timeCreated)},
        {QStringLiteral("pending_op"), textOrNull(pendingOp)},
    };
}

FileFolder FileFolder::copyWith(std::optional<QString> newParentFolderUgid) const {
    FileFolder copy = *this;
    copy.parentFolderUgid = std::move(newParentFolderUgid);
    return copy;
}

}  // namespace quillory
