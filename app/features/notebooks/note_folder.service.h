#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "features/notebooks/note.store.h"
#include "features/notebooks/note_folder.model.h"
#include "services/api.service.h"

namespace quillory {

class ApiClient;
class Clock;
class DatabaseService;

// The note folders on the service and in the local table.
class NoteFolderService {
public:
    NoteFolderService(ApiClient &api, DatabaseService &db, Clock &clock);
    ~NoteFolderService();

    // A non-empty list replaces the local folders; the local ones when the
    // service fails. Never throws.
    QCoro::Task<QList<NoteFolder>> getFolders();
    QCoro::Task<QList<NoteFolder>> getFoldersFromLocal();
    // None when the reply names no folder id.
    QCoro::Task<std::optional<NoteFolder>> createFolder(QString name, QString color);
    QCoro::Task<bool> updateFolder(QString folderUgid, QString name, QString color);
    QCoro::Task<bool> deleteFolder(QString folderUgid);
    QCoro::Task<bool> moveNoteToFolder(QString noteUgid, std::optional<QString> folderUgid);

private:
    QCoro::Task<note_json::Json> call(QString path, ApiRequestOptions options = {});
    QCoro::Task<void> saveFoldersToLocal(QList<NoteFolder> folders);

    ApiClient &_api;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    std::unique_ptr<QObject> _owner = std::make_unique<QObject>();
    NoteStore _store;
    Clock &_clock;
};

}  // namespace quillory
