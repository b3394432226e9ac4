/*
 * Maps folders and the storage quota from server JSON, and folders to and from database rows, and
 * converts colours and byte counts for display. A folder's colour stays text in the record and is
 * parsed only when color() is asked for, so a malformed value survives storage and shows as the
 * default. The palette and colorToHex work the other way, giving colours to choose from and the
 * text form that color() reads back.
 */
#include "models/file_folder.model.h"

#include "models/db_fields.h"
#include "models/json_fields.h"

namespace quillory {

using namespace dbfields;

namespace {
// The same colour as kDefaultArgb below, and as the initial folderColor in the struct; change them
// together, along with the first palette entry.
const QString kDefaultColor = QStringLiteral("#6366f1");
constexpr QRgb kDefaultArgb = 0xFF6366F1;
}  // namespace

FileFolder FileFolder::fromJson(const nlohmann::ordered_json &object) {
    FileFolder folder;
    folder.folderUgid = jsonfields::text(object, "folder_ugid");
    folder.folderName = jsonfields::text(object, "folder_name");
    folder.folderColor = jsonfields::text(object, "folder_color", kDefaultColor);
    folder.parentFolderUgid = jsonfields::optionalText(object, "parent_folder_ugid");
    folder.filesCount = jsonfields::integer(object, "files_count");
    folder.childFolderCount = jsonfields::integer(object, "child_folder_count");
    folder.timeCreated = parseTime(jsonfields::text(object, "time_created"));
    return folder;
}

// Only a missing or NULL colour takes the default here. An empty text is kept and resolved later
// by color(). A count stored as a non-integer type throws.
FileFolder FileFolder::fromDb(const QVariantMap &row) {
    FileFolder folder;
    folder.folderUgid = text(row, QStringLiteral("folder_ugid"));
    folder.folderName = text(row, QStringLiteral("folder_name"));
    folder.folderColor = text(row, QStringLiteral("folder_color"), kDefaultColor);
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

// Counts, creation time and pending operation are carried over unchanged.
FileFolder FileFolder::copyWith(std::optional<QString> newName, std::optional<QString> newColor,
                                Given<QString> newParentFolderUgid) const {
    FileFolder copy = *this;
    if (newName) copy.folderName = std::move(*newName);
    if (newColor) copy.folderColor = std::move(*newColor);
    if (newParentFolderUgid.given) copy.parentFolderUgid = std::move(newParentFolderUgid.value);
    return copy;
}

QColor FileFolder::color() const {
    QString hex = folderColor;
    const int hash = hex.indexOf(QLatin1Char('#'));
    if (hash >= 0) hex.remove(hash, 1);
    // Six digits lack an alpha, which would otherwise read as 0 and make the colour fully
    // transparent. "#6366f1" becomes "FF6366f1"; eight digits are taken as alpha, red, green,
    // blue.
    if (hex.size() == 6) hex.prepend(QStringLiteral("FF"));
    bool ok = false;
    const uint argb = hex.toUInt(&ok, 16);
    return QColor::fromRgba(ok ? argb : kDefaultArgb);
}

StorageInfo StorageInfo::fromJson(const nlohmann::ordered_json &object) {
    // Filled by position, so the order must follow the fields of StorageInfo; both are qint64 and
    // a swap would still compile.
    return {jsonfields::integer(object, "usedBytes"), jsonfields::integer(object, "limitBytes")};
}

// Unlike CloudFile::fileSizeFormatted, 0 gives "0 B" and there is a GB step. KB are whole numbers,
// MB and GB have one decimal: 1536 gives "2 KB", 1610612736 gives "1.5 GB".
QString StorageInfo::formatBytes(qint64 n) {
    if (n < 1024) return QString::number(n) + QStringLiteral(" B");
    if (n < 1048576) return QString::number(qRound64(double(n) / 1024.0)) + QStringLiteral(" KB");
    if (n > 1073741823) return QString::number(double(n) / 1073741824.0, 'f', 1) + QStringLiteral(" GB");
    return QString::number(double(n) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

namespace FileFolderColors {

QList<QColor> palette() {
    QList<QColor> colors;
    for (const QRgb argb : {0xFF6366F1u, 0xFF8B5CF6u, 0xFFEC4899u, 0xFFEF4444u, 0xFFF97316u, 0xFFEAB308u, 0xFF22C55Eu,
                            0xFF14B8A6u, 0xFF06B6D4u, 0xFF3B82F6u})
        colors.append(QColor::fromRgba(argb));
    return colors;
}

QString colorToHex(const QColor &color) {
    // Padding to eight digits keeps the cut in place when the alpha has leading zeros: a
    // transparent blue prints as "ff", becomes "000000ff" and yields "#0000ff". The alpha itself
    // is dropped, so color() reads the text back as opaque.
    return QStringLiteral("#") + QString::number(color.rgba(), 16).rightJustified(8, QLatin1Char('0')).mid(2);
}

}  // namespace FileFolderColors

}  // namespace quillory
