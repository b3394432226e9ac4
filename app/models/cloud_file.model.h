#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <nlohmann/json.hpp>
#include <optional>

namespace quillory {

// An argument of a copy that may be left out, distinct from an explicit none:
// `Keep` leaves the field as it is, a value (none included) replaces it.
template <typename T>
struct Given {
    Given() = default;
    Given(std::nullopt_t) : given(true) {}
    Given(T v) : given(true), value(std::move(v)) {}
    Given(std::optional<T> v) : given(true), value(std::move(v)) {}
    bool given = false;
    std::optional<T> value;
};

// A file of the personal cloud, as stored in `cloud_file`. `pendingOp` is set
// while a local change waits in the outbox; `transcodeStatus` only comes from
// the server and is never stored.
struct CloudFile {
    QString fileUgid;
    QString originalFilename;
    qint64 fileSizeBytes = 0;
    QString fileType;
    QString mimeType;
    QDateTime timeUploaded;  // invalid when unknown
    QString source;
    std::optional<QString> folderUgid;
    std::optional<QString> transcodeStatus;
    std::optional<QString> pendingOp;

    static CloudFile fromJson(const nlohmann::ordered_json &object);
    static CloudFile fromDb(const QVariantMap &row);
    QVariantMap toDb() const;
    // Only the given fields change; a name that is none keeps the name.
    CloudFile copyWith(Given<QString> newFolderUgid, std::optional<QString> newName = std::nullopt) const;

    // "pdf", "audio", "video", "image", "text", "doc", "slides", "sheet",
    // "archive", else the lower-cased type itself.
    QString fileCategory() const;
    // Office documents: the server renders a PDF preview of them.
    bool usesDocPreview() const;
    bool isPendingUpload() const { return pendingOp == QLatin1String("upload"); }
    // "" for 0 bytes, then B, KB and MB (no GB step for one file).
    QString fileSizeFormatted() const;
};

}  // namespace quillory
