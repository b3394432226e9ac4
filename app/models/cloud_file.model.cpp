/*
 * Turns server JSON and database rows into one file record, writes it back as a row, and derives
 * the category and size text shown for it. The two readers fill different fields: JSON brings the
 * transcode status and leaves the pending operation unset, a row does the reverse. Times from both
 * sources go through the same lenient parser, so a malformed one becomes an invalid time. Category
 * and size text are computed on each call from the stored fields and keep no state.
 */
#include "models/cloud_file.model.h"

#include "models/db_fields.h"
#include "models/json_fields.h"

namespace quillory {

using namespace dbfields;

CloudFile CloudFile::fromJson(const nlohmann::ordered_json &object) {
    CloudFile file;
    file.fileUgid = jsonfields::text(object, "file_ugid");
    file.originalFilename = jsonfields::text(object, "original_filename");
    file.fileSizeBytes = jsonfields::integer(object, "file_size_bytes");
    file.fileType = jsonfields::text(object, "file_type");
    file.mimeType = jsonfields::text(object, "mime_type");
    file.timeUploaded = parseTime(jsonfields::text(object, "time_uploaded"));
    file.source = jsonfields::text(object, "source");
    file.folderUgid = jsonfields::optionalText(object, "folder_ugid");
    file.transcodeStatus = jsonfields::optionalText(object, "transcode_status");
    return file;
}

// A missing or NULL size reads as 0, but a size column of a non-integer type throws out of here
// and no record is returned.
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

// The keys must match those read in fromDb. An invalid time and an unset folder or pending
// operation go out as null values, which fromDb turns back into the same unset state.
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

// Starts from a full copy, so the pending operation and transcode status carry over too. A folder
// given as none clears folderUgid, while an empty but present name does replace the old one.
CloudFile CloudFile::copyWith(Given<QString> newFolderUgid, std::optional<QString> newName) const {
    CloudFile copy = *this;
    if (newFolderUgid.given) copy.folderUgid = std::move(newFolderUgid.value);
    if (newName) copy.originalFilename = std::move(*newName);
    return copy;
}

QString CloudFile::fileCategory() const {
    // Built once, on the first call. Entries must be lower case with single spaces between them,
    // since the lookup compares whole words: "MP3" becomes "mp3" and gives "audio", "epub" matches
    // nothing and comes back as "epub".
    static const QList<QPair<QString, QStringList>> kCategories = {
        {QStringLiteral("pdf"), {QStringLiteral("pdf")}},
        {QStringLiteral("audio"),
         QStringLiteral("audio mp3 wav m4a aac ogg oga flac wma opus amr aiff aif").split(' ')},
        {QStringLiteral("video"),
         QStringLiteral("video mp4 mov avi mkv webm m4v wmv flv 3gp mpg mpeg ts m2ts vob").split(' ')},
        {QStringLiteral("image"), QStringLiteral("image jpg jpeg png gif webp heic bmp").split(' ')},
        {QStringLiteral("text"), QStringLiteral("text txt md").split(' ')},
        {QStringLiteral("doc"), QStringLiteral("doc docx odt rtf pages").split(' ')},
        {QStringLiteral("slides"), QStringLiteral("ppt pptx key").split(' ')},
        {QStringLiteral("sheet"), QStringLiteral("xls xlsx csv numbers").split(' ')},
        {QStringLiteral("archive"), QStringLiteral("zip rar 7z").split(' ')},
    };
    const QString type = fileType.toLower();
    for (const auto &[category, types] : kCategories)
        if (types.contains(type)) return category;
    return type;
}

bool CloudFile::usesDocPreview() const {
    const QString category = fileCategory();
    return category == QLatin1String("doc") || category == QLatin1String("slides") ||
           category == QLatin1String("sheet");
}

QString CloudFile::fileSizeFormatted() const {
    const qint64 n = fileSizeBytes;
    if (n == 0) return {};
    if (n < 1024) return QString::number(n) + QStringLiteral(" B");
    // Tested before the KB line, which takes what is left, 1024 to 1048575. KB are rounded to
    // whole numbers, so 1536 gives "2 KB", while 1572864 gives "1.5 MB".
    if (n > 1048575) return QString::number(double(n) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(qRound64(double(n) / 1024.0)) + QStringLiteral(" KB");
}

}  // namespace quillory
