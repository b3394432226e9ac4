/*
 * Keeps a local mirror of the user's cloud files in one folder, each named by its ugid and upload
 * time, with annotations as JSON in a subfolder. A sync pass compares the database rows with the
 * folder, deletes what no row expects and downloads what is absent or stale, one file at a time.
 * Local bytes enter under the same keys through adoptFile and replaceCached, and lookups ask only
 * the disk. One process-wide state remembers failures, vanished files and the running pass until
 * wipeAll resets it. Folder exports are built from the mirrored copies alone, so they need no
 * network.
 */
#include "features/cloud/cloud_file_cache.service.h"

#include <sys/stat.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>

#include "services/database.service.h"
#include "services/file_folder.service.h"
#include "services/outbox.service.h"
#include "services/stores/cloud_file.store.h"
#include "utils/app_dirs.h"
#include "utils/clock.h"
#include "utils/file_type_util.h"
#include "utils/safe_path.h"
#include "utils/value_notifier.h"

namespace quillory {

namespace {

// A file that failed at 12:00 is passed over at 12:20 and tried again from 12:30 on.
constexpr qint64 kRetryAfterMs = 30LL * 60 * 1000;
// Ten minutes, after which pruneDragExports may delete an export.
constexpr qint64 kDragExportLifeMs = 600LL * 1000;
const QString kAnnotations = QStringLiteral("annotations");

// What the passes remember between runs, in memory only. `gone` holds ugids the server answered
// with 404 or 410, which are not asked for again until wipeAll; `failedAt` maps a ugid to the
// clock time of its last failure in ms.
struct MirrorState {
    QString folder;  // empty until first needed
    bool running = false;
    QSet<QString> gone;
    QHash<QString, qint64> failedAt;
    QSet<QString> verified;  // ugid + "_" + size of each file downloaded in this process
};

MirrorState &state() {
    static MirrorState s;
    return s;
}

// Decides whether a ugid may become part of a file name here. Ids starting with "local_" and ids
// that isSafeId rejects are refused; the key functions then return an empty string, which their
// callers must test before building a path.
bool mirrored(const QString &ugid) {
    return !ugid.startsWith(QLatin1String("local_")) && safe_path::isSafeId(ugid);
}

// A missing upload time becomes 0, so the key still has all its parts, such as "u1_0.pdf".
qint64 uploadMs(const CloudFile &file) {
    return file.timeUploaded.isValid() ? file.timeUploaded.toMSecsSinceEpoch() : 0;
}

// The extension of the name's last segment by the plain last-dot rule; none
// when it holds a separator or NUL.
QString keyExtension(const QString &name) {
    // "a/b.tar.GZ" gives ".gz", ".env" gives ".env" and "README" gives nothing. The lower case
    // keeps the key the same when only the case of the extension changes.
    const QString segment = name.section(QLatin1Char('/'), -1);
    const int dot = segment.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return {};
    const QString ext = segment.mid(dot).toLower();
    if (ext.contains(QLatin1Char('\\')) || ext.contains(QChar(0))) return {};
    return ext;
}

// The size is part of the entry, so a download verified at 2048 bytes no longer counts once the
// server reports 4096.
QString stalenessKey(const CloudFile &file) {
    return file.fileUgid + QLatin1Char('_') + QString::number(file.fileSizeBytes);
}

bool tokenPresent() {
    const auto token = ApiService::token();
    return token && !token->isEmpty();
}

// Being a subfolder, it is passed over by the sweeps of syncAll and evictContent, which list files
// only.
QString annotationsFolder() {
    return QDir(CloudFileCacheService::folder()).filePath(kAnnotations);
}

// Modification time of the entry itself, never a link's target.
std::optional<qint64> entryModifiedMs(const QString &path) {
    // Seconds and nanoseconds are joined into ms: 5 s and 250000000 ns give 5250. When lstat fails
    // there is no time, and pruneOlder then leaves the entry alone.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

void pruneOlder(const QString &dir, const QString &prefix, qint64 limitMs) {
    QDir folder(dir);
    if (!folder.exists()) return;
    // QDir::System is needed to list links whose target no longer exists; without it they would
    // never be pruned.
    const auto names =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &name : names) {
        if (!name.startsWith(prefix)) continue;
        const QString path = folder.filePath(name);
        const auto modified = entryModifiedMs(path);
        // A link goes as a link: removeTree never follows it.
        if (modified && *modified < limitMs) app_dirs::removeTree(path);
    }
}

// An ApiException without a status means no HTTP answer came. Other exceptions, such as a failed
// rename, are not offline and count against the file.
bool isOffline(const std::exception &e) {
    const auto *api = dynamic_cast<const ApiException *>(&e);
    return api && !api->status().has_value();
}

// Fetches one file, or its PDF preview, into the mirror and reports the outcome as a value;
// standard exceptions are logged and turned into Offline or Failed. `file` is a copy because the
// coroutine outlives the call.
QCoro::Task<CloudFileCacheService::DownloadResult> download(CloudFile file, bool preview) {
    using R = CloudFileCacheService::DownloadResult;
    const QString folder = CloudFileCacheService::folder();
    const QString entry = preview ? CloudFileCacheService::previewKeyOf(file) : CloudFileCacheService::keyOf(file);
    if (entry.isEmpty()) co_return R::Failed;
    const QString target = QDir(folder).filePath(entry);
    // The leading dot and ".part" keep an unfinished download from matching any key. A leftover is
    // in no pass's expected set, so the next sweep deletes it.
    const QString partial = QDir(folder).filePath(QLatin1Char('.') + entry + QStringLiteral(".part"));
    QString url = FileFolderService::getFileProxyUrl(file.fileUgid);
    if (preview) url += QStringLiteral("?preview=pdf");
    try {
        const int status = co_await FileFolderService::streamToFile(url, partial, std::chrono::seconds(30));
        if (status == 404 || status == 410) co_return R::Gone;
        if (status < 200 || status >= 300) co_return R::Failed;
        // The bytes are synced before the rename and the folder after it, so the final name does
        // not come to stand for content that is still unwritten.
        if (!safe_path::syncFile(partial) || !safe_path::renameOver(partial, target)) {
            QFile::remove(partial);
            throw std::runtime_error("the copy cannot be put in place");
        }
        safe_path::syncFolder(folder);
        co_return R::Ok;
    } catch (const std::exception &e) {
        qDebug().noquote() << "[CloudCache] download " + file.fileUgid + " failed: " << e.what();
        co_return isOffline(e) ? R::Offline : R::Failed;
    }
}

// A PDF whose copy differs in length from the server's size, unless an edit
// waits or it was downloaded at that size in this process.
bool isStale(const CloudFile &file, const QString &path, const QSet<QString> &edited) {
    // A size of 0 or less means the server's size is unknown, and nothing can be compared.
    if (file.fileCategory() != QLatin1String("pdf") || file.fileSizeBytes <= 0) return false;
    // A waiting edit makes the local copy differ on purpose, and fetching again would overwrite
    // it. The verified entry stops a file whose delivered length never matches the reported size
    // from being downloaded on every pass.
    if (edited.contains(file.fileUgid) || state().verified.contains(stalenessKey(file))) return false;
    const QFileInfo info(path);
    if (!info.exists()) return false;
    return info.size() != file.fileSizeBytes;
}

}  // namespace

// Allocated once and never deleted, so listeners can still use it while static objects are
// destroyed at exit.
IntNotifier &CloudFileCacheService::pendingCount() {
    static auto *count = new IntNotifier;
    return *count;
}

// Creates the folder on first use and remembers the path. wipeAll clears the remembered path, so
// the next call creates the folder again.
QString CloudFileCacheService::folder() {
    MirrorState &s = state();
    if (s.folder.isEmpty()) {
        const QString path = QDir(app_dirs::appData()).filePath(QStringLiteral("cloud_cache"));
        if (!QFileInfo::exists(path)) QDir().mkpath(path);
        s.folder = path;
    }
    return s.folder;
}

// "u1" uploaded at 1700000000000 as "Report.PDF" becomes "u1_1700000000000.pdf". A new upload time
// gives a new key, so the old copy is no longer found and the next sweep removes it.
QString CloudFileCacheService::keyOf(const CloudFile &file) {
    if (!mirrored(file.fileUgid)) return {};
    return file.fileUgid + QLatin1Char('_') + QString::number(uploadMs(file)) + keyExtension(file.originalFilename);
}

// Shares the "ugid_" prefix with the main copy, which lets evictContent remove both.
QString CloudFileCacheService::previewKeyOf(const CloudFile &file) {
    if (!mirrored(file.fileUgid)) return {};
    return file.fileUgid + QLatin1Char('_') + QString::number(uploadMs(file)) + QStringLiteral(".preview.pdf");
}

// Looks only at the disk: a path is returned even when the copy is stale, and nothing is
// downloaded.
std::optional<QString> CloudFileCacheService::getCachedPath(const CloudFile &file) {
    const QString key = keyOf(file);
    if (key.isEmpty()) return std::nullopt;
    const QString path = QDir(folder()).filePath(key);
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return path;
}

std::optional<QString> CloudFileCacheService::getCachedPreviewPath(const CloudFile &file) {
    const QString key = previewKeyOf(file);
    if (key.isEmpty()) return std::nullopt;
    const QString path = QDir(folder()).filePath(key);
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return path;
}

// Runs one pass, or returns at once without a token or while another pass is running. Nothing is
// awaited between testing `running` and setting it, so two calls cannot both get through.
QCoro::Task<void> CloudFileCacheService::syncAll(Clock &clockIn, Progress onProgress) {
    // The caller's clock may go while a download runs.
    const QPointer<Clock> held(&clockIn);
    const auto clock = [&held]() -> Clock & { return held ? *held : Clock::system(); };
    MirrorState &s = state();
    if (!tokenPresent() || s.running) co_return;
    s.running = true;
    // The token identifies the session this pass belongs to. It is checked again after the awaits,
    // since the user may sign out during any of them.
    const auto token = ApiService::token();
    try {
        QList<CloudFile> rows;
        // A failed read must not look like an empty table: with no rows nothing would be expected,
        // and the sweep below would delete the whole mirror.
        bool read = true;
        try {
            rows = co_await CloudFileStore(DatabaseService::instance()).getCloudFiles(std::nullopt, true);
        } catch (const std::exception &e) {
            qDebug().noquote() << "[CloudCache] db read failed, skipping sync: " << e.what();
            read = false;
        }
        if (read && !ApiService::isSession(token)) read = false;
        if (read) {
            QList<CloudFile> files;
            QSet<QString> expected;
            for (const CloudFile &f : rows) {
                if (f.pendingOp || !mirrored(f.fileUgid)) continue;
                files.append(f);
                // Both keys are expected for every file, whether or not it has a preview; a name
                // without a file behind it costs nothing.
                expected.insert(keyOf(f));
                expected.insert(previewKeyOf(f));
            }
            const QString dir = folder();
            // Regular files (and links) only: the annotations folder stays.
            const QFileInfoList entries =
                QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            // Removes copies of earlier uploads, files whose row has gone and leftover
            // temporaries.
            for (const QFileInfo &entry : entries)
                if (!expected.contains(entry.fileName())) QFile::remove(entry.absoluteFilePath());

            const qint64 now = clock().nowMs();
            const QSet<QString> edited = co_await OutboxService::pendingEditUgids();
            // The session (or the app) went while the store answered.
            if (!ApiService::isSession(token)) throw std::runtime_error("the session ended");
            QList<CloudFile> wanted;
            for (const CloudFile &f : files) {
                // The checks in memory come before those on disk. What remains is a file without a
                // copy, or a PDF whose copy isStale rejects.
                if (s.gone.contains(f.fileUgid)) continue;
                const auto failed = s.failedAt.constFind(f.fileUgid);
                if (failed != s.failedAt.constEnd() && *failed > now - kRetryAfterMs) continue;
                const auto cached = getCachedPath(f);
                if (!cached || isStale(f, *cached, edited)) wanted.append(f);
            }
            pendingCount().setValue(int(wanted.size()));
            const auto n = wanted.size();
            for (qsizetype i = 0; i < n; ++i) {
                // A pass of an ended session goes no further.
                if (!ApiService::isSession(token)) break;
                const CloudFile &f = wanted[i];
                if (onProgress) onProgress(QStringLiteral("Downloading file %1/%2").arg(i + 1).arg(n));
                const DownloadResult result = co_await download(f, false);
                // Checked before the result is recorded, so an ended session writes nothing into
                // state that wipeAll may already have cleared.
                if (!ApiService::isSession(token)) break;
                // Being offline is no fault of the file: the pass ends without a mark, and the
                // next one may try it at once.
                if (result == DownloadResult::Offline) break;
                // The mark makes later passes skip this file for the retry period, so it does not
                // block those behind it. With three files wanted and the second failing, the count
                // goes 3, 2 and then 0 as the pass ends.
                if (result == DownloadResult::Failed) {
                    s.failedAt.insert(f.fileUgid, clock().nowMs());
                    break;
                }
                if (result == DownloadResult::Gone) {
                    s.gone.insert(f.fileUgid);
                } else {
                    s.verified.insert(stalenessKey(f));
                    // The preview's result is not looked at, so a preview that fails does not end
                    // the pass.
                    if (f.usesDocPreview()) co_await download(f, true);
                }
                // wipeAll can set the count to 0 while a download runs; the clamp keeps it from
                // reaching -1.
                pendingCount().setValue(std::max(0, pendingCount().value() - 1));
            }
            if (n > 0 && onProgress) onProgress(QStringLiteral("Downloads complete"));
        }
    } catch (const std::exception &e) {
        qDebug().noquote() << "[CloudCache] syncAll failed: " << e.what();
    }
    // Breaks and caught exceptions both lead here. An early return added above would leave
    // `running` set and block every later pass.
    pendingCount().setValue(0);
    s.running = false;
}

// Brings a local file into the mirror under its key. A copy already there wins, and the source is
// then just removed unless `keepSource` is set. Failures are logged, not thrown, so the caller
// does not learn of them.
QCoro::Task<void> CloudFileCacheService::adoptFile(CloudFile file, QString localPath, bool keepSource) {
    try {
        const QString key = keyOf(file);
        if (key.isEmpty()) co_return;
        const QString target = QDir(folder()).filePath(key);
        if (QFileInfo::exists(target)) {
            if (!keepSource) QFile::remove(localPath);
            co_return;
        }
        if (keepSource) {
            if (!safe_path::copyReplacing(localPath, target,
                                          QDir(folder()).filePath(QLatin1Char('.') + key + QStringLiteral(".adopt"))))
                throw std::runtime_error("the copy cannot be made");
            co_return;
        }
        if (!safe_path::renameOver(localPath, target)) {
            // Across volumes: copy, then let the source go.
            if (!safe_path::copyReplacing(localPath, target,
                                          QDir(folder()).filePath(QLatin1Char('.') + key + QStringLiteral(".adopt"))))
                throw std::runtime_error("the copy cannot be made");
            // The source goes only after the copy has succeeded.
            QFile::remove(localPath);
        }
        safe_path::syncFolder(folder());
    } catch (const std::exception &e) {
        qDebug().noquote() << "[CloudCache] adopt failed: " << e.what();
    }
}

// Unlike adoptFile this overwrites an existing copy, as its content has changed under the same
// key.
QCoro::Task<void> CloudFileCacheService::replaceCached(CloudFile file, QString newPath, bool move) {
    try {
        const QString key = keyOf(file);
        if (key.isEmpty()) co_return;
        const QString target = QDir(folder()).filePath(key);
        const QString temporary = QDir(folder()).filePath(QLatin1Char('.') + key + QStringLiteral(".replace"));
        // A rename fails across volumes; that case and `move` being false both fall through to the
        // copy below, which uses the same temporary name.
        if (move && safe_path::renameOver(newPath, temporary)) {
            if (!safe_path::syncFile(temporary) || !safe_path::renameOver(temporary, target)) {
                QFile::remove(temporary);
                throw std::runtime_error("the copy cannot be put in place");
            }
            safe_path::syncFolder(folder());
            co_return;
        }
        if (!safe_path::copyReplacing(newPath, target, temporary)) throw std::runtime_error("the copy cannot be made");
        if (move) QFile::remove(newPath);
    } catch (const std::exception &e) {
        qDebug().noquote() << "[CloudCache] replace failed: " << e.what();
    }
}

void CloudFileCacheService::evictContent(const QString &fileUgid) {
    if (!mirrored(fileUgid)) return;
    // The underscore ends the ugid, so evicting "u1" does not also take the files of "u12".
    const QString prefix = fileUgid + QLatin1Char('_');
    QDir dir(folder());
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (entry.fileName().startsWith(prefix)) QFile::remove(entry.absoluteFilePath());
}

void CloudFileCacheService::evict(const QString &fileUgid) {
    evictContent(fileUgid);
    evictAnnotations(fileUgid);
}

// Deletes the mirror, annotations included, and forgets what the passes remembered, even if part
// of the folder could not be removed. `running` is left alone, because a pass under way resets it
// itself when it ends.
void CloudFileCacheService::wipeAll() {
    MirrorState &s = state();
    // Built here instead of through folder(), which would create the folder just to have it
    // deleted.
    const QString path = QDir(app_dirs::appData()).filePath(QStringLiteral("cloud_cache"));
    if (!app_dirs::removeTree(path)) qDebug().noquote() << "[CloudCache] wipeAll failed: the mirror stays in part";
    s.folder.clear();
    s.gone.clear();
    s.failedAt.clear();
    s.verified.clear();
    pendingCount().setValue(0);
}

Json CloudFileCacheService::decodeAnnotationsFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the annotations cannot be read");
    const QByteArray bytes = file.readAll();
    // The last argument turns parse exceptions off, so broken or empty input gives a discarded
    // value and meets the same error as JSON that is not an array.
    Json list = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (list.is_discarded() || !list.is_array()) throw std::runtime_error("the annotations are not a list");
    Json out = Json::array();
    // Elements that are not objects are dropped instead of failing the file: [{"a":1},5,null]
    // becomes [{"a":1}].
    for (auto &a : list)
        if (a.is_object()) out.push_back(std::move(a));
    return out;
}

// No value stands for an unmirrored ugid, an absent file and an unreadable one alike; a stored
// empty list comes back as an empty array.
QCoro::Task<std::optional<Json>> CloudFileCacheService::readAnnotations(QString fileUgid) {
    if (!mirrored(fileUgid)) co_return std::nullopt;
    const QString path = QDir(annotationsFolder()).filePath(fileUgid + QStringLiteral(".json"));
    if (!QFileInfo(path).isFile()) co_return std::nullopt;
    try {
        co_return decodeAnnotationsFile(path);
    } catch (const std::exception &e) {
        qDebug().noquote() << "[CloudCache] read annotations failed: " << e.what();
        co_return std::nullopt;
    }
}

// Replaces the file's whole list; nothing is merged. Every failure is only logged, including the
// exception dump() throws for text that is not valid UTF-8.
QCoro::Task<void> CloudFileCacheService::writeAnnotations(QString fileUgid, Json annotations) {
    try {
        if (!mirrored(fileUgid)) throw std::runtime_error("not a file of the mirror");
        if (!annotations.is_array()) throw std::runtime_error("the annotations are not a list");
        const QString dir = annotationsFolder();
        if (!QDir().mkpath(dir)) throw std::runtime_error("the annotations folder cannot be made");
        const std::string text = annotations.dump();
        if (!safe_path::writeReplacing(QDir(dir).filePath(fileUgid + QStringLiteral(".json")),
                                       QDir(dir).filePath(QLatin1Char('.') + fileUgid + QStringLiteral(".json.part")),
                                       QByteArray::fromStdString(text)))
            throw std::runtime_error("the annotations cannot be written");
    } catch (const std::exception &e) {
        qDebug().noquote() << "[CloudCache] write annotations failed: " << e.what();
    }
    // Without a co_ keyword in the body this would not be a coroutine and could not return a Task
    // this way.
    co_return;
}

void CloudFileCacheService::evictAnnotations(const QString &fileUgid) {
    if (!mirrored(fileUgid)) return;
    const QString path = QDir(annotationsFolder()).filePath(fileUgid + QStringLiteral(".json"));
    // A file that does not exist is no failure; only a removal that did not work is logged.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        qDebug().noquote() << "[CloudCache] evict annotations failed: " << path;
}

// The second prefix must stay the one exportFolderTree gives its folders, or old exports would
// pile up in the temp folder.
void CloudFileCacheService::pruneDragExports(Clock &clock) {
    const qint64 limit = clock.nowMs() - kDragExportLifeMs;
    const QString temp = app_dirs::temp();
    pruneOlder(FileFolderService::downloadFolder(), QStringLiteral("drag_"), limit);
    pruneOlder(temp, QStringLiteral("zorvi_drag_"), limit);
}

// True when each file in the folder and its subfolders has a copy and no pending operation; a tree
// without files counts as cached.
QCoro::Task<bool> CloudFileCacheService::isFolderFullyCached(QString folderUgid) {
    CloudFileStore store(DatabaseService::instance());
    const QList<FileFolder> folders = co_await store.getFileFolders();
    QSet<QString> tree{folderUgid};
    // Repeats until a round adds nothing, since a child may be listed before its parent. With C
    // (in B) listed before B (in A), starting from A, the first round adds B, the second C and the
    // third ends the loop. Folders already in the set are skipped, so a cycle of parents ends too.
    for (bool added = true; added;) {
        added = false;
        for (const FileFolder &f : folders)
            if (f.parentFolderUgid && tree.contains(*f.parentFolderUgid) && !tree.contains(f.folderUgid)) {
                tree.insert(f.folderUgid);
                added = true;
            }
    }
    const QList<CloudFile> files = co_await store.getCloudFiles();
    for (const CloudFile &f : files)
        if (f.folderUgid && tree.contains(*f.folderUgid) && (f.pendingOp || !getCachedPath(f))) co_return false;
    co_return true;
}

// Copies a fully cached folder into a fresh temp folder and returns the path of the copy; no value
// if anything is not cached or the writing fails. Older exports are pruned first.
QCoro::Task<std::optional<QString>> CloudFileCacheService::exportFolderTree(Clock &clockIn, FileFolder folder) {
    const QPointer<Clock> held(&clockIn);
    const auto clock = [&held]() -> Clock & { return held ? *held : Clock::system(); };
    if (!co_await isFolderFullyCached(folder.folderUgid)) co_return std::nullopt;
    pruneDragExports(clock());
    CloudFileStore store(DatabaseService::instance());
    const QList<FileFolder> folders = co_await store.getFileFolders();
    const QList<CloudFile> files = co_await store.getCloudFiles();
    // The time in ms keeps exports apart, so each starts in its own root.
    const QString root =
        QDir(app_dirs::temp()).filePath(QStringLiteral("zorvi_drag_") + QString::number(clock().nowMs()));
    co_return writeFolderTree(folder, files, folders, root);
}

// Returns `name`, or a numbered variant if it is taken, and records the result in `used`. Names
// are compared in lower case, as some file systems ignore case: after "a.txt", "A.txt" becomes "A
// (2).txt".
QString CloudFileCacheService::uniqueName(const QString &name, bool isFile, QSet<QString> &used) {
    QString ext;
    if (isFile) {
        const QString segment = name.section(QLatin1Char('/'), -1);
        const int dot = segment.lastIndexOf(QLatin1Char('.'));
        // A dot at the start is not an extension, so a second ".env" becomes ".env (2)". Folders
        // have none at all: "v1.2" becomes "v1.2 (2)".
        if (dot > 0) ext = segment.mid(dot);
    }
    const QString stem = name.left(name.size() - ext.size());
    QString candidate = name;
    for (int n = 2; used.contains(candidate.toLower()); ++n)
        candidate = stem + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + ext;
    used.insert(candidate.toLower());
    return candidate;
}

namespace {

// Copies one folder's files into `dir`, then recurses into its subfolders. Files and folders share
// one set of names, files first, so a folder "notes" beside a file "notes" becomes "notes (2)".
// The first failure ends the whole export.
bool fill(const QString &dir, const QString &folderUgid, const QList<CloudFile> &files,
          const QList<FileFolder> &folders) {
    QSet<QString> used;
    for (const CloudFile &f : files) {
        if (f.folderUgid != folderUgid) continue;
        const auto copy = CloudFileCacheService::getCachedPath(f);
        if (!copy) continue;
        const QString name = CloudFileCacheService::uniqueName(FileTypeUtil::exportName(f), true, used);
        const QString target = safe_path::childOf(dir, name);
        // childOf gives an empty path for a name it does not accept. QFile::copy never overwrites,
        // so an existing target also counts as a failure.
        if (target.isEmpty() || !QFile::copy(*copy, target)) return false;
    }
    for (const FileFolder &sub : folders) {
        if (sub.parentFolderUgid != folderUgid) continue;
        const QString name = CloudFileCacheService::uniqueName(safe_path::sanitizeSegment(sub.folderName), false, used);
        const QString target = safe_path::childOf(dir, name);
        if (target.isEmpty() || !QDir().mkpath(target) || !fill(target, sub.folderUgid, files, folders)) return false;
    }
    return true;
}

}  // namespace

// Returns the folder made inside `parent`, not `parent` itself, which mkpath creates if needed.
// After a failure the part already written stays on disk; under exportFolderTree's root it goes
// with a later pruning.
std::optional<QString> CloudFileCacheService::writeFolderTree(const FileFolder &folder, const QList<CloudFile> &files,
                                                              const QList<FileFolder> &folders, const QString &parent) {
    const QString dir = safe_path::childOf(parent, safe_path::sanitizeSegment(folder.folderName));
    if (dir.isEmpty() || !QDir().mkpath(dir) || !fill(dir, folder.folderUgid, files, folders)) {
        qDebug().noquote() << "[CloudCache] folder export failed: " << dir;
        return std::nullopt;
    }
    return dir;
}

}  // namespace quillory
