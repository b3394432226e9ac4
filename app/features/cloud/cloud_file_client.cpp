#include "features/cloud/cloud_file_client.h"

#include <QPointer>
#include <QUuid>

#include "services/file_folder.service.h"
#include "utils/clock.h"

namespace quillory {

namespace {

class ServiceFileClient : public CloudFileClient {
public:
    explicit ServiceFileClient(Clock &clock) : _clock(&clock) {}

    QCoro::Task<QList<FileFolder>> getFolders() override { return FileFolderService::getFolders(); }
    QCoro::Task<QList<CloudFile>> getFiles(std::optional<QString> folderUgid) override {
        return FileFolderService::getFiles(std::move(folderUgid));
    }
    QCoro::Task<std::optional<StorageInfo>> getStorageInfo() override { return FileFolderService::getStorageInfo(); }
    QCoro::Task<std::optional<FileFolder>> createFolder(QString name, QString color,
                                                        std::optional<QString> parentUgid) override {
        return FileFolderService::createFolder(_clock ? *_clock : Clock::system(), std::move(name), std::move(color),
                                               std::move(parentUgid));
    }
    QCoro::Task<bool> updateFolder(QString folderUgid, QString name, QString color) override {
        return FileFolderService::updateFolder(std::move(folderUgid), std::move(name), std::move(color));
    }
    QCoro::Task<bool> moveFolder(QString folderUgid, std::optional<QString> parentUgid) override {
        return FileFolderService::moveFolder(std::move(folderUgid), std::move(parentUgid));
    }
    QCoro::Task<bool> deleteFolder(QString folderUgid) override {
        return FileFolderService::deleteFolder(std::move(folderUgid));
    }
    QCoro::Task<bool> renameFile(QString fileUgid, QString newName, QString source) override {
        return FileFolderService::renameFile(std::move(fileUgid), std::move(newName), std::move(source));
    }
    QCoro::Task<bool> moveFile(QString fileUgid, std::optional<QString> folderUgid, QString source) override {
        return FileFolderService::moveFile(std::move(fileUgid), std::move(folderUgid), std::move(source));
    }
    QCoro::Task<bool> deleteFile(QString fileUgid) override {
        return FileFolderService::deleteFile(std::move(fileUgid));
    }
    QCoro::Task<QList<CloudFile>> uploadFiles(QStringList paths, QStringList names, std::optional<QString> folderUgid,
                                              std::function<void(double)> onProgress) override {
        // A request the connection resends is answered with the first result.
        const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
        return FileFolderService::uploadFiles(std::move(paths), std::move(names), std::move(folderUgid), key,
                                              std::move(onProgress));
    }

private:
    QPointer<Clock> _clock;
};

}  // namespace

std::unique_ptr<CloudFileClient> CloudFileClient::service(Clock &clock) {
    return std::make_unique<ServiceFileClient>(clock);
}

}  // namespace quillory
