#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "models/folder.model.h"

namespace quillory {

class Clock;
class DatabaseService;

// Deck folders on the server, with a local copy in the table `folder` so the
// folder chips show offline. Every SQL value is bound, never spliced.
class FolderService {
public:
    FolderService(DatabaseService &db, Clock &clock);

    // The server's folders (which replace the local copy), or the local copy
    // when the server gives none or fails. Never fails.
    QCoro::Task<QList<Folder>> getFolders();
    // The new folder, or nothing when the reply names none. Request failures
    // are logged and rethrown; nothing is written locally.
    QCoro::Task<std::optional<Folder>> createFolder(QString name, QString color);
    QCoro::Task<bool> updateFolder(QString folderUgid, QString name, QString color);
    // On success the local folder goes and its decks leave it.
    QCoro::Task<bool> deleteFolder(QString folderUgid);
    // No folder takes the deck out of every folder. On success the deck's
    // local row follows.
    QCoro::Task<bool> moveBoxToFolder(QString boxUgid, std::optional<QString> folderUgid);

    // The local copy, newest first; [] when there is none or it is unreadable.
    QCoro::Task<QList<Folder>> localFolders();

private:
    QCoro::Task<void> saveFoldersToLocal(QList<Folder> folders);
    QCoro::Task<void> deleteFolderFromLocal(QString folderUgid);
    QCoro::Task<void> updateBoxFolderLocal(QString boxUgid, std::optional<QString> folderUgid);

    DatabaseService &_db;
    Clock &_clock;
};

}  // namespace quillory
