#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <nlohmann/json.hpp>
#include <optional>

#include "models/cloud_file.model.h"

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

    static FileFolder fromJson(const nlohmann::ordered_json &object);
    static FileFolder fromDb(const QVariantMap &row);
    QVariantMap toDb() const;
    // Name and colour change when given; a parent left out is kept, an
    // explicit none makes a top-level folder.
    FileFolder copyWith(std::optional<QString> newName = std::nullopt, std::optional<QString> newColor = std::nullopt,
                        Given<QString> newParentFolderUgid = {}) const;
    // The colour of `folderColor`; #FF6366F1 when it does not parse.
    QColor color() const;
};

// The storage quota the server reports.
struct StorageInfo {
    qint64 usedBytes = 0;
    qint64 limitBytes = 0;

    static StorageInfo fromJson(const nlohmann::ordered_json &object);
    // used ÷ limit × 100; 0 when the limit is 0.
    double percentUsed() const { return limitBytes == 0 ? 0.0 : double(usedBytes) / double(limitBytes) * 100.0; }
    QString usedFormatted() const { return formatBytes(usedBytes); }
    QString limitFormatted() const { return formatBytes(limitBytes); }
    static QString formatBytes(qint64 bytes);
};

// One step of the browser's path; the root step has no ugid and no name.
struct BreadcrumbItem {
    std::optional<QString> folderUgid;
    QString name;
    bool operator==(const BreadcrumbItem &) const = default;
};

// In the order of the sort menu.
enum class FileSortBy { Date, Name, Size };

namespace FileFolderColors {
// The folder dialogs' palette, in order; the first is the default colour.
QList<QColor> palette();
// "#" and six lower-case digits of an opaque colour.
QString colorToHex(const QColor &color);
}  // namespace FileFolderColors

}  // namespace quillory
