#include "features/cloud/cloud_files.provider.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QTemporaryDir>
#include <algorithm>

#include "core/core.h"
#include "features/cloud/cloud_file_cache.service.h"
#include "services/api.service.h"
#include "services/database.service.h"
#include "services/outbox.service.h"
#include "services/preferences.h"
#include "services/resilient_upload.h"
#include "services/stores/cloud_file.store.h"
#include "utils/app_dirs.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/file_type_util.h"

namespace quillory {

namespace {

const QString kStorageKey = QStringLiteral("cloud_storage_info");

void log(const QString &line) {
    qDebug().noquote() << "[CloudFiles] " + line;
}

// A file's folder, the empty text taken as the top level.
std::optional<QString> folderOf(const CloudFile &file) {
    if (!file.folderUgid || file.folderUgid->isEmpty()) return std::nullopt;
    return file.folderUgid;
}

Json textOrNull(const std::optional<QString> &value) {
    return value ? Json(value->toStdString()) : Json(nullptr);
}

QString errorText(const std::exception &e) {
    if (const auto *api = dynamic_cast<const ApiException *>(&e)) return api->message();
    return QString::fromUtf8(e.what());
}

bool isLocal(const QString &ugid) {
    return ugid.startsWith(QLatin1String("local_"));
}

// Whether `path` lies inside `root` (both made absolute and clean).
bool inside(const QString &path, const QString &root) {
    if (root.isEmpty()) return false;
    const QString base = QDir::cleanPath(QDir(root).absolutePath()) + QLatin1Char('/');
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(base);
}

// The upload chain's turn: the next call starts when this one ended.
struct Turn {
    std::shared_ptr<QPromise<void>> promise;
    ~Turn() {
        if (promise) promise->finish();
    }
};

}  // namespace

struct CloudFilesProvider::Guard {
    QPointer<CloudFilesProvider> self;
    int generation;
    bool alive() const { return self && self->_generation == generation; }
};

CloudFilesProvider::Guard CloudFilesProvider::guard() {
    return Guard{QPointer<CloudFilesProvider>(this), _generation};
}

CloudFilesProvider::CloudFilesProvider(Core &core, std::unique_ptr<CloudFileClient> client, QObject *parent)
    : QObject(parent), _core(core), _client(client ? std::move(client) : CloudFileClient::service(core.clock())) {
    _core.whenOutboxMade([self = QPointer<CloudFilesProvider>(this)](Outbox &outbox) {
        if (self)
            outbox.setChangeHook(
                [self] {
                    if (self) self->onOutboxChanged();
                },
                self.data());
    });
}

CloudFilesProvider::~CloudFilesProvider() {
    if (_outboxDebounce) _core.clock().cancel(*_outboxDebounce);
    if (Outbox *outbox = _core.outboxIfMade()) outbox->clearChangeHook(this);
}

void CloudFilesProvider::notify() {
    Q_EMIT changed();
}

std::optional<QString> CloudFilesProvider::currentFolderUgid() const {
    const auto &last = _breadcrumbs.last().folderUgid;
    if (!last || last->isEmpty()) return std::nullopt;
    return last;
}

QCoro::Task<void> CloudFilesProvider::initialize() {
    CloudFileCacheService::pruneDragExports(_core.clock());
    co_await refreshAll();
}

QCoro::Task<void> CloudFilesProvider::refreshAll() {
    if (_refreshing) {
        log(QStringLiteral("refreshAll skipped (already running)"));
        co_return;
    }
    _refreshing = true;
    const QPointer<CloudFilesProvider> self(this);
    const Guard g = guard();
    try {
        co_await hydrateFromDb();
        if (g.alive()) {
            if (_folders.isEmpty() && _files.isEmpty()) {
                _isLoading = true;
                notify();
            }
            try {
                auto folders = loadFolders();
                auto files = loadFiles();
                auto storage = loadStorageInfo();
                co_await folders;
                co_await files;
                co_await storage;
                if (g.alive())
                    log(QStringLiteral("network refresh ok: %1 folders, %2 files")
                            .arg(_folders.size())
                            .arg(_files.size()));
            } catch (const std::exception &e) {
                log(QStringLiteral("network refresh FAILED: ") + errorText(e));
            }
        }
        if (g.alive()) {
            _isLoading = false;
            notify();
            kickBackgroundSync();
        }
    } catch (...) {
        if (self) _refreshing = false;
        throw;
    }
    if (self) _refreshing = false;
}

QCoro::Task<void> CloudFilesProvider::hydrateFromDb() {
    const Guard g = guard();
    try {
        CloudFileStore store(_core.database());
        const QList<FileFolder> folders = co_await store.getFileFolders();
        if (!g.alive()) co_return;
        const QList<CloudFile> files = co_await CloudFileStore(_core.database()).getCloudFiles(std::nullopt, true);
        if (!g.alive()) co_return;
        if (!folders.isEmpty() || !files.isEmpty()) {
            _folders = folders;
            _files = files;
            _isLoading = false;
        }
        if (!_storageInfo) {
            const QString stored = _core.preferences().getString(kStorageKey);
            if (!stored.isEmpty()) {
                const Json j = Json::parse(stored.toStdString(), nullptr, false);
                if (j.is_object()) _storageInfo = StorageInfo::fromJson(j);
            }
        }
        log(QStringLiteral("db hydrate: %1 folders, %2 files").arg(_folders.size()).arg(_files.size()));
        notify();
        co_await refreshPendingEdits();
    } catch (const std::exception &e) {
        log(QStringLiteral("db hydrate FAILED: ") + errorText(e));
    }
}

QCoro::Task<void> CloudFilesProvider::loadFolders() {
    const Guard g = guard();
    const QList<FileFolder> server = co_await _client->getFolders();
    if (!g.alive()) co_return;
    const QList<FileFolder> stored = co_await CloudFileStore(_core.database()).getFileFolders();
    if (!g.alive()) co_return;
    QSet<QString> known;
    for (const FileFolder &f : server) known.insert(f.folderUgid);
    QList<FileFolder> all = server;
    for (const FileFolder &f : stored)
        if (f.pendingOp && !known.contains(f.folderUgid)) all.append(f);
    _folders = all;
}

QCoro::Task<void> CloudFilesProvider::loadFiles() {
    const Guard g = guard();
    const std::optional<QString> folder = currentFolderUgid();
    const QList<CloudFile> server = co_await _client->getFiles(folder);
    if (!g.alive()) co_return;
    const QList<CloudFile> stored = co_await CloudFileStore(_core.database()).getCloudFiles(folder);
    if (!g.alive() || currentFolderUgid() != folder) co_return;
    QSet<QString> known;
    for (const CloudFile &f : server) known.insert(f.fileUgid);
    QList<CloudFile> all;
    for (const CloudFile &f : _files)
        if (folderOf(f) != folder) all.append(f);
    all += server;
    for (const CloudFile &f : stored)
        if (f.pendingOp && folderOf(f) == folder && !known.contains(f.fileUgid)) all.append(f);
    _files = all;
}

QCoro::Task<void> CloudFilesProvider::loadStorageInfo() {
    const Guard g = guard();
    const std::optional<StorageInfo> info = co_await _client->getStorageInfo();
    if (!g.alive()) co_return;
    if (info) {
        _storageInfo = info;
        const Json j = {{"usedBytes", info->usedBytes}, {"limitBytes", info->limitBytes}};
        _core.preferences().setString(kStorageKey, QString::fromStdString(j.dump()));
        co_return;
    }
    if (_storageInfo) co_return;
    const Json j = Json::parse(_core.preferences().getString(kStorageKey).toStdString(), nullptr, false);
    if (j.is_object()) _storageInfo = StorageInfo::fromJson(j);
}

QCoro::Task<void> CloudFilesProvider::loadFilesAndNotify() {
    const Guard g = guard();
    try {
        co_await loadFiles();
    } catch (const std::exception &e) {
        log(QStringLiteral("file load FAILED: ") + errorText(e));
    }
    if (g.alive()) notify();
}

void CloudFilesProvider::kickBackgroundSync() {
    Core *core = &_core;
    const QPointer<Core> alive(core);
    auto run = [](Core *core, QPointer<Core> alive) -> QCoro::Task<void> {
        co_await core->outbox().process();
        if (!alive) co_return;
        co_await CloudFileCacheService::syncAll(core->clock());
    };
    detach(run(core, alive), this, "Cloud: outbox and mirror after a refresh");
}

QCoro::Task<void> CloudFilesProvider::refreshPendingEdits() {
    const Guard g = guard();
    const QSet<QString> edits = co_await _core.outbox().pendingEditUgids();
    if (!g.alive() || edits == _pendingEdits) co_return;
    _pendingEdits = edits;
    notify();
}

void CloudFilesProvider::onOutboxChanged() {
    if (_outboxDebounce) _core.clock().cancel(*_outboxDebounce);
    const QPointer<CloudFilesProvider> self(this);
    _outboxDebounce = _core.clock().callLater(kOutboxDebounceMs, [self] {
        if (!self) return;
        self->_outboxDebounce.reset();
        detach(self->refreshPendingEdits(), self, "Cloud: pending edits after the outbox");
        detach(self->refreshAll(), self, "Cloud: refresh after the outbox");
    });
}

void CloudFilesProvider::resetForLogout() {
    _files.clear();
    _folders.clear();
    _storageInfo.reset();
    _breadcrumbs = {BreadcrumbItem{}};
    _selected.clear();
    _uploadsInFlight.clear();
    _pendingEdits.clear();
    _filterType.reset();
    _uploadProgress.reset();
    _isLoading = false;
    // A refresh the outbox asked for belongs to the account that left.
    if (_outboxDebounce) _core.clock().cancel(*_outboxDebounce);
    _outboxDebounce.reset();
    ++_generation;
    notify();
}

QList<CloudFile> CloudFilesProvider::filteredFiles() const {
    return filteredFiles(_files, currentFolderUgid(), _filterType, _sortBy);
}

QList<CloudFile> CloudFilesProvider::filteredFiles(const QList<CloudFile> &files,
                                                   const std::optional<QString> &folderUgid,
                                                   const std::optional<QString> &filterType, FileSortBy sortBy) {
    QList<CloudFile> out;
    QSet<QString> seen;
    for (const CloudFile &f : files) {
        if (folderOf(f) != folderUgid || seen.contains(f.fileUgid)) continue;
        seen.insert(f.fileUgid);
        if (filterType) {
            const QString category = f.fileCategory();
            const bool text = *filterType == QLatin1String("text");
            const bool keep = text ? (category == QLatin1String("text") || category == QLatin1String("doc") ||
                                      category == QLatin1String("slides") || category == QLatin1String("sheet"))
                                   : category == *filterType;
            if (!keep) continue;
        }
        out.append(f);
    }
    switch (sortBy) {
        case FileSortBy::Date:
            // A file without a time sorts last.
            std::stable_sort(out.begin(), out.end(), [](const CloudFile &a, const CloudFile &b) {
                if (a.timeUploaded.isValid() != b.timeUploaded.isValid()) return a.timeUploaded.isValid();
                return a.timeUploaded > b.timeUploaded;
            });
            break;
        case FileSortBy::Name:
            std::stable_sort(out.begin(), out.end(), [](const CloudFile &a, const CloudFile &b) {
                return a.originalFilename.toLower() < b.originalFilename.toLower();
            });
            break;
        case FileSortBy::Size:
            std::stable_sort(out.begin(), out.end(),
                             [](const CloudFile &a, const CloudFile &b) { return a.fileSizeBytes > b.fileSizeBytes; });
            break;
    }
    return out;
}

QList<FileFolder> CloudFilesProvider::childFolders() const {
    const auto current = currentFolderUgid();
    QList<FileFolder> out;
    for (const FileFolder &f : _folders) {
        const auto parent = f.parentFolderUgid && !f.parentFolderUgid->isEmpty() ? f.parentFolderUgid : std::nullopt;
        if (parent == current) out.append(f);
    }
    return out;
}

void CloudFilesProvider::navigateToFolder(const QString &folderUgid, const QString &name) {
    _breadcrumbs.append(BreadcrumbItem{folderUgid, name});
    _selected.clear();
    detach(loadFilesAndNotify(), this, "Cloud: folder load");
    notify();
}

void CloudFilesProvider::navigateBack() {
    if (_breadcrumbs.size() <= 1) return;
    _breadcrumbs.removeLast();
    _selected.clear();
    detach(loadFilesAndNotify(), this, "Cloud: folder load");
    notify();
}

void CloudFilesProvider::navigateToBreadcrumb(int index) {
    if (index < 0 || index >= _breadcrumbs.size() - 1) return;
    _breadcrumbs = _breadcrumbs.mid(0, index + 1);
    _selected.clear();
    detach(loadFilesAndNotify(), this, "Cloud: folder load");
    notify();
}

void CloudFilesProvider::toggleSelected(const QString &fileUgid) {
    if (!_selected.removeOne(fileUgid)) _selected.append(fileUgid);
    notify();
}

void CloudFilesProvider::setSelection(const QStringList &fileUgids) {
    _selected.clear();
    for (const QString &u : fileUgids)
        if (!_selected.contains(u)) _selected.append(u);
    notify();
}

void CloudFilesProvider::clearSelection() {
    if (_selected.isEmpty()) return;
    _selected.clear();
    notify();
}

void CloudFilesProvider::setSortBy(FileSortBy sortBy) {
    if (sortBy == _sortBy) return;
    _sortBy = sortBy;
    notify();
}

void CloudFilesProvider::setFilterType(std::optional<QString> filterType) {
    if (filterType == _filterType) return;
    _filterType = std::move(filterType);
    notify();
}

bool CloudFilesProvider::isOfflineError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const UploadError &e) {
        return e.kind() == UploadError::Kind::Socket;
    } catch (const ApiException &e) {
        return !e.status().has_value();
    } catch (...) {
        return false;
    }
}

QString CloudFilesProvider::placeholderStem() {
    _lastPlaceholderMicros = std::max(_lastPlaceholderMicros + 1, _core.clock().nowMs() * 1000);
    return QStringLiteral("local_") + QString::number(_lastPlaceholderMicros);
}

QString CloudFilesProvider::sourceOf(const QString &fileUgid) const {
    for (const CloudFile &f : _files)
        if (f.fileUgid == fileUgid) return f.source;
    return QStringLiteral("cloud");
}

namespace {

// The server's answer, or none when it could not be reached; a refusal
// passes on to the caller.
template <typename T>
QCoro::Task<std::optional<T>> askServer(QCoro::Task<T> call) {
    std::exception_ptr error;
    try {
        T answer = co_await std::move(call);
        co_return std::optional<T>(std::move(answer));
    } catch (...) {
        error = std::current_exception();
    }
    if (!CloudFilesProvider::isOfflineError(error)) std::rethrow_exception(error);
    co_return std::nullopt;
}

}  // namespace

QCoro::Task<void> CloudFilesProvider::enqueue(QString kind, Json payload) {
    co_await _core.outbox().enqueue(std::move(kind), std::move(payload));
}

QCoro::Task<std::optional<FileFolder>> CloudFilesProvider::createFolder(QString name, QString color) {
    const Guard g = guard();
    const std::optional<QString> parent = currentFolderUgid();
    auto call = askServer(_client->createFolder(name, color, parent));
    const auto answer = co_await call;
    if (!g.alive()) co_return answer.value_or(std::nullopt);
    if (answer) {
        if (*answer) {
            _folders.append(**answer);
            notify();
        }
        co_return *answer;
    }
    FileFolder folder;
    folder.folderUgid = placeholderStem();
    folder.folderName = name;
    folder.folderColor = color;
    folder.parentFolderUgid = parent;
    folder.timeCreated = QDateTime::fromMSecsSinceEpoch(_core.clock().nowMs());
    folder.pendingOp = QStringLiteral("create");
    _folders.append(folder);
    QList<FileFolder> rows{folder};
    co_await CloudFileStore(_core.database()).insertFileFolders(rows);
    const Json payload = {{"localUgid", folder.folderUgid.toStdString()},
                          {"name", name.toStdString()},
                          {"color", color.toStdString()},
                          {"parentUgid", textOrNull(parent)}};
    co_await enqueue(QStringLiteral("createFolder"), payload);
    if (g.alive()) notify();
    co_return folder;
}

QCoro::Task<bool> CloudFilesProvider::updateFolder(QString folderUgid, QString name, QString color) {
    const Guard g = guard();
    auto call = askServer(_client->updateFolder(folderUgid, name, color));
    const auto answer = co_await call;
    if (!g.alive() || answer == false) co_return answer.value_or(false);
    for (FileFolder &f : _folders) {
        if (f.folderUgid != folderUgid) continue;
        f = f.copyWith(name, color);
        if (!answer) {
            // Offline, the tables keep the change until the outbox sends it.
            QList<FileFolder> rows{f};
            co_await CloudFileStore(_core.database()).insertFileFolders(rows);
        }
        if (g.alive()) notify();
        break;
    }
    if (!answer) {
        const Json payload = {
            {"folderUgid", folderUgid.toStdString()}, {"name", name.toStdString()}, {"color", color.toStdString()}};
        co_await enqueue(QStringLiteral("updateFolder"), payload);
    }
    co_return true;
}

bool CloudFilesProvider::wouldNestInsideItself(const QList<FileFolder> &folders, const QString &folderUgid,
                                               const std::optional<QString> &targetParent) {
    std::optional<QString> current = targetParent;
    for (int step = 0; step < 100 && current; ++step) {
        if (*current == folderUgid) return true;
        const auto found =
            std::find_if(folders.begin(), folders.end(), [&](const FileFolder &f) { return f.folderUgid == *current; });
        if (found == folders.end()) return false;
        current = found->parentFolderUgid;
    }
    return false;
}

bool CloudFilesProvider::wouldNestInsideItself(const QString &folderUgid,
                                               const std::optional<QString> &targetParent) const {
    return wouldNestInsideItself(_folders, folderUgid, targetParent);
}

QCoro::Task<bool> CloudFilesProvider::moveFolder(QString folderUgid, std::optional<QString> parentUgid) {
    if (wouldNestInsideItself(folderUgid, parentUgid)) co_return false;
    const Guard g = guard();
    auto call = askServer(_client->moveFolder(folderUgid, parentUgid));
    const auto answer = co_await call;
    if (!g.alive() || answer == false) co_return answer.value_or(false);
    for (FileFolder &f : _folders) {
        if (f.folderUgid != folderUgid) continue;
        f = f.copyWith(std::nullopt, std::nullopt, Given<QString>(parentUgid));
        QList<FileFolder> rows{f};
        co_await CloudFileStore(_core.database()).insertFileFolders(rows);
        break;
    }
    if (!answer) {
        const Json payload = {{"folderUgid", folderUgid.toStdString()}, {"parentFolderUgid", textOrNull(parentUgid)}};
        co_await enqueue(QStringLiteral("moveFolder"), payload);
    }
    if (g.alive()) notify();
    co_return true;
}

QCoro::Task<bool> CloudFilesProvider::deleteFolder(QString folderUgid) {
    const Guard g = guard();
    auto call = askServer(_client->deleteFolder(folderUgid));
    const auto answer = co_await call;
    if (!g.alive() || answer == false) co_return answer.value_or(false);
    _folders.erase(std::remove_if(_folders.begin(), _folders.end(),
                                  [&](const FileFolder &f) { return f.folderUgid == folderUgid; }),
                   _folders.end());
    if (answer) {
        notify();
        co_return true;
    }
    co_await CloudFileStore(_core.database()).deleteFileFolder(folderUgid);
    if (isLocal(folderUgid)) {
        // Never on the server: its creation goes, and what was put into it
        // goes to the top level, in memory as in the tables.
        co_await _core.outbox().cancelOpsFor(folderUgid);
        if (g.alive()) {
            for (CloudFile &f : _files)
                if (f.folderUgid == folderUgid) f.folderUgid.reset();
            for (FileFolder &f : _folders)
                if (f.parentFolderUgid == folderUgid) f.parentFolderUgid.reset();
        }
    } else {
        const Json payload = {{"folderUgid", folderUgid.toStdString()}};
        co_await enqueue(QStringLiteral("deleteFolder"), payload);
    }
    if (g.alive()) notify();
    co_return true;
}

QCoro::Task<bool> CloudFilesProvider::renameFile(QString fileUgid, QString newName) {
    const Guard g = guard();
    const QString source = sourceOf(fileUgid);
    auto call = askServer(_client->renameFile(fileUgid, newName, source));
    const auto answer = co_await call;
    if (!g.alive() || answer == false) co_return answer.value_or(false);
    for (CloudFile &f : _files) {
        if (f.fileUgid != fileUgid) continue;
        f = f.copyWith({}, newName);
        QList<CloudFile> rows{f};
        co_await CloudFileStore(_core.database()).insertCloudFiles(rows);
        if (g.alive()) notify();
        break;
    }
    if (!answer) {
        const Json payload = {
            {"fileUgid", fileUgid.toStdString()}, {"newName", newName.toStdString()}, {"source", source.toStdString()}};
        co_await enqueue(QStringLiteral("renameFile"), payload);
    }
    co_return true;
}

QCoro::Task<bool> CloudFilesProvider::moveFile(QString fileUgid, std::optional<QString> folderUgid) {
    const Guard g = guard();
    const QString source = sourceOf(fileUgid);
    auto call = askServer(_client->moveFile(fileUgid, folderUgid, source));
    const auto answer = co_await call;
    if (!g.alive() || answer == false) co_return answer.value_or(false);
    const auto known =
        std::find_if(_files.begin(), _files.end(), [&](const CloudFile &f) { return f.fileUgid == fileUgid; });
    if (known != _files.end()) {
        QList<CloudFile> rows{known->copyWith(Given<QString>(folderUgid))};
        co_await CloudFileStore(_core.database()).insertCloudFiles(rows);
    }
    // It no longer belongs to the folder shown; its new folder's load brings it back.
    if (g.alive()) {
        _files.erase(
            std::remove_if(_files.begin(), _files.end(), [&](const CloudFile &f) { return f.fileUgid == fileUgid; }),
            _files.end());
    }
    if (!answer) {
        const Json payload = {{"fileUgid", fileUgid.toStdString()},
                              {"folderUgid", textOrNull(folderUgid)},
                              {"source", source.toStdString()}};
        co_await enqueue(QStringLiteral("moveFile"), payload);
    }
    if (g.alive()) notify();
    co_return true;
}

QCoro::Task<int> CloudFilesProvider::moveFiles(QStringList fileUgids, std::optional<QString> folderUgid) {
    const QPointer<CloudFilesProvider> self(this);
    int moved = 0;
    for (const QString &ugid : fileUgids) {
        if (!self) break;
        try {
            const bool ok = co_await moveFile(ugid, folderUgid);
            if (ok) ++moved;
        } catch (const std::exception &e) {
            log(QStringLiteral("move of ") + ugid + QStringLiteral(" failed: ") + errorText(e));
        }
    }
    co_return moved;
}

QCoro::Task<bool> CloudFilesProvider::deleteFile(QString fileUgid) {
    const Guard g = guard();
    auto call = askServer(_client->deleteFile(fileUgid));
    const auto answer = co_await call;
    if (!g.alive() || answer == false) co_return answer.value_or(false);
    _files.erase(
        std::remove_if(_files.begin(), _files.end(), [&](const CloudFile &f) { return f.fileUgid == fileUgid; }),
        _files.end());
    if (!answer) co_await CloudFileStore(_core.database()).deleteCloudFile(fileUgid);
    CloudFileCacheService::evict(fileUgid);
    if (answer) {
        co_await _core.outbox().dropEditsFor(fileUgid);
        if (!g.alive()) co_return true;
        co_await loadStorageInfo();
    } else if (isLocal(fileUgid)) {
        // A staged upload: it goes with its staged copy, nothing is sent.
        co_await _core.outbox().cancelOpsFor(fileUgid);
    } else {
        co_await _core.outbox().dropEditsFor(fileUgid);
        const Json payload = {{"fileUgid", fileUgid.toStdString()}};
        co_await enqueue(QStringLiteral("deleteFile"), payload);
    }
    if (g.alive()) notify();
    co_return true;
}

QCoro::Task<QList<CloudFile>> CloudFilesProvider::uploadFiles(QStringList paths, Given<QString> folderUgid) {
    const std::optional<QString> target = folderUgid.given ? folderUgid.value : currentFolderUgid();
    const QString key = target.value_or(QString()) + QLatin1Char('\n') + paths.join(QLatin1Char('\n'));
    if (_uploadsInFlight.contains(key)) co_return {};
    _uploadsInFlight.insert(key);
    const Guard g = guard();
    Turn turn;
    turn.promise = std::make_shared<QPromise<void>>();
    turn.promise->start();
    const QFuture<void> previous = _uploadTail;
    _uploadTail = turn.promise->future();
    QList<CloudFile> result;
    std::exception_ptr error;
    try {
        if (previous.isValid() && !previous.isFinished()) co_await previous;
        if (g.alive()) {
            auto sending = uploadNow(paths, target);
            result = co_await sending;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (g.alive()) _uploadsInFlight.remove(key);
    if (error) std::rethrow_exception(error);
    co_return result;
}

QCoro::Task<QList<CloudFile>> CloudFilesProvider::uploadNow(QStringList paths, std::optional<QString> target) {
    const Guard g = guard();
    const QStringList &accepted = FileTypeUtil::knownExtensions();
    QStringList sendPaths, sendNames, rejected;
    for (const QString &path : paths) {
        const QString name = co_await FileTypeUtil::resolveUploadName(path);
        if (!g.alive()) co_return {};
        const auto ext = FileTypeUtil::extOf(name);
        if (ext && accepted.contains(*ext)) {
            sendPaths.append(path);
            sendNames.append(name);
        } else {
            rejected.append(QFileInfo(path).fileName());
        }
    }
    QList<CloudFile> result;
    if (!sendPaths.isEmpty()) {
        int lastPercent = -1;
        _uploadProgress = 0.0;
        notify();
        bool staged = false;
        const qsizetype n = sendPaths.size();
        for (qsizetype start = 0; start < n; start += kUploadBatch) {
            const qsizetype count = std::min<qsizetype>(kUploadBatch, n - start);
            const QStringList batchPaths = sendPaths.mid(start, count);
            const QStringList batchNames = sendNames.mid(start, count);
            const QPointer<CloudFilesProvider> self(this);
            const int generation = g.generation;
            auto progress = [self, generation, start, count, n, &lastPercent](double p) {
                if (!self || self->_generation != generation) return;
                const double overall = (double(start) + p * double(count)) / double(n);
                const int percent = int(std::lround(overall * 100.0));
                if (percent == lastPercent) return;
                lastPercent = percent;
                self->_uploadProgress = overall;
                self->notify();
            };
            std::exception_ptr error;
            QList<CloudFile> records;
            try {
                auto request = _client->uploadFiles(batchPaths, batchNames, target, progress);
                records = co_await request;
            } catch (...) {
                error = std::current_exception();
            }
            if (!g.alive()) co_return {};
            if (!error) {
                QSet<QString> returned;
                for (const CloudFile &r : records) returned.insert(r.fileUgid);
                _files.erase(std::remove_if(_files.begin(), _files.end(),
                                            [&](const CloudFile &f) { return returned.contains(f.fileUgid); }),
                             _files.end());
                for (CloudFile r : records) {
                    if (!folderOf(r) && target) r.folderUgid = target;
                    _files.append(r);
                }
                auto adopting = adoptUploaded(records, batchPaths, batchNames);
                co_await adopting;
                if (!g.alive()) co_return {};
                result += records;
                continue;
            }
            if (isOfflineError(error)) {
                auto queueing = queueUploads(sendPaths.mid(start), sendNames.mid(start), target);
                const QList<CloudFile> placeholders = co_await queueing;
                if (!g.alive()) co_return {};
                result += placeholders;
                staged = true;
                break;
            }
            _uploadProgress.reset();
            notify();
            std::rethrow_exception(error);
        }
        if (!staged) {
            co_await loadStorageInfo();
            if (!g.alive()) co_return {};
        }
        _uploadProgress.reset();
        notify();
    }
    if (!rejected.isEmpty()) {
        throw ApiException(
            QLatin1Char('"') + rejected.join(QStringLiteral(", ")) + QStringLiteral("\" has an unsupported file type."),
            400);
    }
    co_return result;
}

QCoro::Task<QList<CloudFile>> CloudFilesProvider::queueUploads(QStringList paths, QStringList names,
                                                               std::optional<QString> target) {
    const Guard g = guard();
    QDir().mkpath(app_dirs::outboxFiles());
    const QString stem = placeholderStem();
    QList<CloudFile> placeholders;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        try {
            CloudFile p;
            p.fileUgid = stem + QLatin1Char('_') + QString::number(placeholders.size());
            const QString staged = OutboxService::stageUpload(p.fileUgid, paths[i], names[i]);
            p.originalFilename = names[i];
            p.fileSizeBytes = QFileInfo(staged).size();
            p.fileType = FileTypeUtil::extOf(names[i]).value_or(QString());
            p.timeUploaded = QDateTime::fromMSecsSinceEpoch(_core.clock().nowMs());
            p.source = QStringLiteral("cloud");
            p.folderUgid = target;
            p.pendingOp = QStringLiteral("upload");
            // The row first: the outbox's replay replaces it by the server's.
            QList<CloudFile> rows{p};
            co_await CloudFileStore(_core.database()).insertCloudFiles(rows);
            Json payload = Json::object();
            payload["localUgid"] = p.fileUgid.toStdString();
            payload["folderUgid"] = textOrNull(target);
            payload["filename"] = names[i].toStdString();
            co_await _core.outbox().enqueue(QStringLiteral("upload"), payload, staged);
            placeholders.append(p);
        } catch (const std::exception &e) {
            log(QStringLiteral("staging failed for ") + paths[i] + QStringLiteral(": ") + errorText(e));
        }
    }
    if (!placeholders.isEmpty() && g.alive()) {
        _files += placeholders;
        notify();
    }
    co_return placeholders;
}

QCoro::Task<void> CloudFilesProvider::adoptUploaded(QList<CloudFile> records, QStringList paths, QStringList names) {
    struct Local {
        QString path;
        QString name;
        qint64 size;
    };
    QList<Local> locals;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QFileInfo info(paths[i]);
        if (info.isFile()) locals.append({paths[i], names[i], info.size()});
    }
    // Only the app's own temporary files move; a file picked anywhere else,
    // the shared temporary folder too, is copied.
    const QString privateTemp = app_dirs::temp();
    for (const CloudFile &record : records) {
        QList<qsizetype> candidates;
        for (qsizetype i = 0; i < locals.size(); ++i)
            if (locals[i].size == record.fileSizeBytes && locals[i].name == record.originalFilename)
                candidates.append(i);
        if (candidates.size() != 1) {
            candidates.clear();
            for (qsizetype i = 0; i < locals.size(); ++i)
                if (locals[i].size == record.fileSizeBytes) candidates.append(i);
        }
        if (candidates.size() != 1) continue;
        const Local chosen = locals.takeAt(candidates.first());
        try {
            co_await CloudFileCacheService::adoptFile(record, chosen.path, !inside(chosen.path, privateTemp));
        } catch (const std::exception &e) {
            log(QStringLiteral("mirror adoption failed: ") + errorText(e));
        }
    }
}

QCoro::Task<void> CloudFilesProvider::createTextFile(QString fileName, QString text) {
    // A folder of its own, so a same-named file elsewhere is never written over.
    QDir().mkpath(app_dirs::temp());
    auto folder = std::make_unique<QTemporaryDir>(QDir(app_dirs::temp()).filePath(QStringLiteral("text_XXXXXX")));
    if (!folder->isValid()) throw ApiException(QStringLiteral("cannot write the text file"), 400);
    QString name = FileTypeUtil::sanitizeSegment(fileName);
    if (name.isEmpty()) name = QStringLiteral("untitled.txt");
    const QString path = QDir(folder->path()).filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(text.toUtf8()) < 0 || !out.flush())
        throw ApiException(QStringLiteral("cannot write the text file"), 400);
    out.close();
    QStringList paths{path};
    auto uploading = uploadFiles(paths);
    co_await uploading;
}

}  // namespace quillory
