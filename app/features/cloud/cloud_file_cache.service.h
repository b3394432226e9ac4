#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "models/cloud_file.model.h"
#include "models/file_folder.model.h"
#include "services/api.service.h"

namespace quillory {

class Clock;
class IntNotifier;

// The offline mirror: a byte-exact copy of every cloud file in
// <app-data>/cloud_cache, named by its key (ugid, upload milliseconds,
// extension), the office files' PDF previews beside them, and the cached
// annotations in its "annotations" folder. Only ids of [A-Za-z0-9_-] are
// ever mirrored; every write goes through a hidden temporary name and a
// rename, so a reader never sees half a copy.
class CloudFileCacheService {
public:
    using Progress = std::function<void(const QString &)>;
    enum class DownloadResult { Ok, Gone, Failed, Offline };

    // One sync pass: prune what no file names, then download what is
    // missing or stale, one file at a time. Single-flight; never throws.
    // Failure times are read on `clock`.
    static QCoro::Task<void> syncAll(Clock &clock, Progress onProgress = {});
    // Files the running pass still has to download; 0 while none runs.
    static IntNotifier &pendingCount();

    static QString folder();
    // "" for a file that is never mirrored (a "local_" or unsafe id).
    static QString keyOf(const CloudFile &file);
    static QString previewKeyOf(const CloudFile &file);
    static std::optional<QString> getCachedPath(const CloudFile &file);
    static std::optional<QString> getCachedPreviewPath(const CloudFile &file);

    static QCoro::Task<void> adoptFile(CloudFile file, QString localPath, bool keepSource = false);
    static QCoro::Task<void> replaceCached(CloudFile file, QString newPath, bool move = false);
    static void evictContent(const QString &fileUgid);
    static void evict(const QString &fileUgid);
    static void wipeAll();

    // Annotations as the wire form's array; none when never cached or
    // unreadable.
    static QCoro::Task<std::optional<Json>> readAnnotations(QString fileUgid);
    // Throws when the file is unreadable or not a JSON array.
    static Json decodeAnnotationsFile(const QString &path);
    static QCoro::Task<void> writeAnnotations(QString fileUgid, Json annotations);
    static void evictAnnotations(const QString &fileUgid);

    // Drag exports older than 600 s, in the private temp root.
    static void pruneDragExports(Clock &clock);
    static QCoro::Task<bool> isFolderFullyCached(QString folderUgid);
    static QCoro::Task<std::optional<QString>> exportFolderTree(Clock &clock, FileFolder folder);
    static std::optional<QString> writeFolderTree(const FileFolder &folder, const QList<CloudFile> &files,
                                                  const QList<FileFolder> &folders, const QString &parent);
    // `name` made unique among `used` (lower-cased); files keep their
    // extension after the counter, folders take it after the whole name.
    static QString uniqueName(const QString &name, bool isFile, QSet<QString> &used);
};

}  // namespace quillory
