#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>

#include "features/cloud/cloud_file_client.h"
#include "models/cloud_file.model.h"
#include "models/file_folder.model.h"
#include "services/api.service.h"
#include "utils/clock_fwd.h"

namespace quillory {

class Core;

// The app's one state of the personal cloud: the folders and files it knows,
// the folder shown, the selection, sort and filter, the quota, the running
// upload's progress and the files whose edits wait in the outbox. Every
// change of the cloud goes through it: the server first, and while it cannot
// be reached, the local tables and the outbox, the caller told it worked.
class CloudFilesProvider : public QObject {
    Q_OBJECT
public:
    // `client` defaults to the service's calls.
    explicit CloudFilesProvider(Core &core, std::unique_ptr<CloudFileClient> client = nullptr,
                                QObject *parent = nullptr);
    ~CloudFilesProvider() override;

    static constexpr qint64 kOutboxDebounceMs = 600;
    static constexpr int kUploadBatch = 10;

    const QList<FileFolder> &folders() const { return _folders; }
    const QList<CloudFile> &files() const { return _files; }
    const QList<BreadcrumbItem> &breadcrumbs() const { return _breadcrumbs; }
    // In the order chosen.
    const QStringList &selectedUgids() const { return _selected; }
    const QSet<QString> &pendingEditUgids() const { return _pendingEdits; }
    bool isLoading() const { return _isLoading; }
    const std::optional<StorageInfo> &storageInfo() const { return _storageInfo; }
    FileSortBy sortBy() const { return _sortBy; }
    const std::optional<QString> &filterType() const { return _filterType; }
    const std::optional<double> &uploadProgress() const { return _uploadProgress; }
    std::optional<QString> currentFolderUgid() const;
    bool isPendingEdit(const QString &fileUgid) const { return _pendingEdits.contains(fileUgid); }

    // The local copy at once, then the server; a second call while one runs
    // returns at once.
    QCoro::Task<void> initialize();
    QCoro::Task<void> refreshAll();
    QCoro::Task<void> refreshPendingEdits();
    // The logout wipe: back to the start; work in flight writes nothing after.
    void resetForLogout();

    // The current folder's files: first of a ugid, the category filter, the sort.
    QList<CloudFile> filteredFiles() const;
    static QList<CloudFile> filteredFiles(const QList<CloudFile> &files, const std::optional<QString> &folderUgid,
                                          const std::optional<QString> &filterType, FileSortBy sortBy);
    QList<FileFolder> childFolders() const;

    void navigateToFolder(const QString &folderUgid, const QString &name);
    void navigateBack();
    void navigateToBreadcrumb(int index);
    void toggleSelected(const QString &fileUgid);
    void setSelection(const QStringList &fileUgids);
    void clearSelection();
    void setSortBy(FileSortBy sortBy);
    void setFilterType(std::optional<QString> filterType);

    QCoro::Task<std::optional<FileFolder>> createFolder(QString name, QString color);
    QCoro::Task<bool> updateFolder(QString folderUgid, QString name, QString color);
    QCoro::Task<bool> moveFolder(QString folderUgid, std::optional<QString> parentUgid);
    bool wouldNestInsideItself(const QString &folderUgid, const std::optional<QString> &targetParent) const;
    static bool wouldNestInsideItself(const QList<FileFolder> &folders, const QString &folderUgid,
                                      const std::optional<QString> &targetParent);
    QCoro::Task<bool> deleteFolder(QString folderUgid);
    QCoro::Task<bool> renameFile(QString fileUgid, QString newName);
    QCoro::Task<bool> moveFile(QString fileUgid, std::optional<QString> folderUgid);
    QCoro::Task<int> moveFiles(QStringList fileUgids, std::optional<QString> folderUgid);
    QCoro::Task<bool> deleteFile(QString fileUgid);

    // Into `folderUgid` when given (none: the top level), else the folder
    // shown. The server's records, then the placeholders of what waits in
    // the outbox; empty for a batch already queued or one a logout skipped.
    QCoro::Task<QList<CloudFile>> uploadFiles(QStringList paths, Given<QString> folderUgid = {});
    // The text as a file of that name in the folder shown.
    QCoro::Task<void> createTextFile(QString fileName, QString text);

    // A transport failure (no status), not a refusal.
    static bool isOfflineError(std::exception_ptr error);
    // The outbox's change hook: one refresh 600 ms after the last call.
    void onOutboxChanged();

Q_SIGNALS:
    void changed();

private:
    struct Guard;
    Guard guard();
    void notify();
    QCoro::Task<void> hydrateFromDb();
    QCoro::Task<void> loadFolders();
    QCoro::Task<void> loadFiles();
    QCoro::Task<void> loadStorageInfo();
    QCoro::Task<void> loadFilesAndNotify();
    void kickBackgroundSync();
    QCoro::Task<QList<CloudFile>> uploadNow(QStringList paths, std::optional<QString> folderUgid);
    QCoro::Task<QList<CloudFile>> queueUploads(QStringList paths, QStringList names, std::optional<QString> folderUgid);
    QCoro::Task<void> adoptUploaded(QList<CloudFile> records, QStringList paths, QStringList names);
    QString sourceOf(const QString &fileUgid) const;
    QCoro::Task<void> enqueue(QString kind, Json payload);
    // "local_" and strictly increasing microseconds on the core's clock.
    QString placeholderStem();

    Core &_core;
    std::unique_ptr<CloudFileClient> _client;
    QList<FileFolder> _folders;
    QList<CloudFile> _files;
    QList<BreadcrumbItem> _breadcrumbs{BreadcrumbItem{}};
    QStringList _selected;
    QSet<QString> _pendingEdits;
    bool _isLoading = false;
    std::optional<StorageInfo> _storageInfo;
    FileSortBy _sortBy = FileSortBy::Date;
    std::optional<QString> _filterType;
    std::optional<double> _uploadProgress;
    bool _refreshing = false;
    std::optional<ClockTimerId> _outboxDebounce;
    QFuture<void> _uploadTail;
    // The account's generation: the logout wipe bumps it, and work begun
    // before writes nothing after.
    int _generation = 0;
    QSet<QString> _uploadsInFlight;
    qint64 _lastPlaceholderMicros = 0;
};

}  // namespace quillory
