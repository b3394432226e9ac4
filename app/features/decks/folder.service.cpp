/*
 * Reads and changes deck folders through server requests and mirrors the outcome in the local
 * database. A folder read replaces the whole local table and falls back to it when no usable list
 * arrives. Changes go to the server first, and the local rows are touched only after a reply that
 * says success; creating and renaming leave the local table to the next read. Request errors of
 * the changes are logged and rethrown, while errors of the local steps are logged and swallowed,
 * so a failing mirror never turns an accepted change into a failure.
 */
#include "features/decks/folder.service.h"

#include <QDateTime>
#include <QDebug>

#include "services/api_paths.h"
#include "services/database.service.h"
#include "utils/clock.h"

namespace quillory {

namespace {

// Run before each save, so the table appears with the first folder list that is stored. Since
// folder_ugid is UNIQUE, a list that names one folder twice fails on the second insert.
const char *const kCreateFolderTable =
    "CREATE TABLE IF NOT EXISTS folder (id INTEGER PRIMARY KEY AUTOINCREMENT, folder_ugid TEXT UNIQUE, "
    "folder_name TEXT, folder_color TEXT DEFAULT '#6366f1', boxes_count INTEGER DEFAULT 0, time_created TEXT)";

void log(const char *what, const std::exception &e) {
    qDebug().noquote() << "[FolderService]" << what << e.what();
}

// The folder list of a reply: `folders` of an object `data`, `data` itself
// when it is a list, or a top-level `folders` when there is no `data`.
std::optional<Json> folderListOf(const Json &reply) {
    if (!reply.is_object()) return std::nullopt;
    const auto data = reply.find("data");
    // The top-level list counts only when the key `data` is absent: {"data": null, "folders": []}
    // yields nothing, while {"folders": []} yields an empty list.
    if (data == reply.end()) {
        const auto top = reply.find("folders");
        if (top != reply.end() && top->is_array()) return *top;
        return std::nullopt;
    }
    if (data->is_object()) {
        const auto inner = data->find("folders");
        if (inner != data->end() && inner->is_array()) return *inner;
    }
    if (data->is_array()) return *data;
    return std::nullopt;
}

Json body(const QString &name, const QString &color) {
    return Json{{"folderName", name.toStdString()}, {"folderColor", color.toStdString()}};
}

QCoro::Task<Json> send(QString path, QString method, std::optional<Json> payload) {
    co_return co_await ApiService::get(std::move(path), std::move(method), std::move(payload));
}

}  // namespace

FolderService::FolderService(DatabaseService &db, Clock &clock) : _db(db), _clock(clock) {}

QCoro::Task<QList<Folder>> FolderService::getFolders() {
    // Kept outside the try because a handler cannot co_await, so the fallback has to run after it.
    // An empty list from the server still sets it and is returned as the answer; only an unset
    // value leads to the local copy.
    std::optional<QList<Folder>> fromServer;
    try {
        const Json reply = co_await send(QStringLiteral("/v1/folder"), QStringLiteral("GET"), std::nullopt);
        qDebug().noquote() << "[FolderService] getFolders response:" << QString::fromStdString(reply.dump());
        if (const auto list = folderListOf(reply)) {
            QList<Folder> folders;
            // The whole list is converted before anything is stored, so an exception on one item
            // leaves the local copy as it was.
            for (const Json &item : *list) folders.append(Folder::fromJson(item));
            // This handles its own std::exception, so a failed save still lets the server's
            // folders be returned.
            co_await saveFoldersToLocal(folders);
            fromServer = folders;
        }
    } catch (const std::exception &e) {
        log("Error getting folders:", e);
    }
    if (fromServer) co_return *fromServer;
    co_return co_await localFolders();
}

QCoro::Task<std::optional<Folder>> FolderService::createFolder(QString name, QString color) {
    try {
        const Json reply = co_await send(QStringLiteral("/v1/folder"), QStringLiteral("POST"), body(name, color));
        const auto data = reply.find("data");
        // The id is the one thing needed from the reply; without it the folder could not be
        // addressed later, so nothing is returned although the request itself went through.
        if (data == reply.end() || !data->is_object() || !data->contains("folder_ugid") ||
            (*data)["folder_ugid"].is_null())
            co_return std::nullopt;
        // Only the id is taken from the reply. Name and colour are the ones just sent, the count
        // starts at 0 and the creation time is this device's clock, so the next getFolders() may
        // bring other values.
        Folder folder = Folder::fromJson(Json{{"folder_ugid", (*data)["folder_ugid"]}});
        folder.folderName = name;
        folder.folderColor = color;
        folder.boxesCount = 0;
        folder.timeCreated = QDateTime::fromMSecsSinceEpoch(_clock.nowMs());
        co_return folder;
    } catch (const std::exception &e) {
        log("Error creating folder:", e);
        throw;
    }
}

QCoro::Task<bool> FolderService::updateFolder(QString folderUgid, QString name, QString color) {
    try {
        const Json reply =
            co_await send(api_paths::withId("/v1/folder/", folderUgid), QStringLiteral("PUT"), body(name, color));
        co_return api_paths::saysSuccess(reply);
    } catch (const std::exception &e) {
        log("Error updating folder:", e);
        throw;
    }
}

QCoro::Task<bool> FolderService::deleteFolder(QString folderUgid) {
    bool ok = false;
    try {
        const Json reply =
            co_await send(api_paths::withId("/v1/folder/", folderUgid), QStringLiteral("DELETE"), std::nullopt);
        ok = api_paths::saysSuccess(reply);
    } catch (const std::exception &e) {
        log("Error deleting folder:", e);
        throw;
    }
    // Reached only when the request returned without throwing; a reply that does not say success
    // leaves the local rows unchanged and gives false.
    if (ok) co_await deleteFolderFromLocal(folderUgid);
    co_return ok;
}

QCoro::Task<bool> FolderService::moveBoxToFolder(QString boxUgid, std::optional<QString> folderUgid) {
    bool ok = false;
    try {
        // The key is sent in both cases, with an explicit JSON null for "no folder" rather than
        // being left out.
        const Json payload = {{"folderUgid", folderUgid ? Json(folderUgid->toStdString()) : Json(nullptr)}};
        const Json reply =
            co_await send(api_paths::withId("/v1/folder/box/", boxUgid, "/move"), QStringLiteral("PUT"), payload);
        ok = api_paths::saysSuccess(reply);
    } catch (const std::exception &e) {
        log("Error moving box to folder:", e);
        throw;
    }
    if (ok) co_await updateBoxFolderLocal(boxUgid, folderUgid);
    co_return ok;
}

QCoro::Task<void> FolderService::saveFoldersToLocal(QList<Folder> folders) {
    try {
        auto db = co_await _db.database();
        db->execute(kCreateFolderTable);
        // The delete and the inserts belong to one transaction: if an insert throws, the commit is
        // skipped, so the old folders are not replaced by half a list.
        sqlite::Transaction tx(*db);
        db->execute("DELETE FROM folder");
        for (const Folder &f : folders) {
            const QVariantMap row = f.toDb();
            db->execute(
                "INSERT INTO folder (folder_ugid, folder_name, folder_color, boxes_count, time_created) "
                "VALUES (?, ?, ?, ?, ?)",
                {row.value("folder_ugid"), row.value("folder_name"), row.value("folder_color"),
                 row.value("boxes_count"), row.value("time_created")});
        }
        tx.commit();
    } catch (const std::exception &e) {
        log("Error saving folders to local:", e);
    }
}

QCoro::Task<QList<Folder>> FolderService::localFolders() {
    QList<Folder> folders;
    try {
        auto db = co_await _db.database();
        // Before the first save the table does not exist; asking sqlite_master first gives an
        // empty list instead of an SQL error in the log.
        if (!db->scalar("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {QStringLiteral("folder")})
                 .isValid())
            co_return folders;
        for (const QVariantMap &row :
             db->query("SELECT folder_ugid, folder_name, folder_color, boxes_count, time_created FROM folder "
                       "ORDER BY time_created DESC"))
            folders.append(Folder::fromDb(row));
    } catch (const std::exception &e) {
        log("Error getting folders from local:", e);
        // Drops the rows converted before the error, so callers get the complete copy or an empty
        // list.
        folders.clear();
    }
    co_return folders;
}

QCoro::Task<void> FolderService::deleteFolderFromLocal(QString folderUgid) {
    try {
        auto db = co_await _db.database();
        db->execute("DELETE FROM folder WHERE folder_ugid = ?", {folderUgid});
        // Rows of archived_box keep theirs until the next archived list.
        db->execute("UPDATE box SET folder_ugid = NULL WHERE folder_ugid = ?", {folderUgid});
    } catch (const std::exception &e) {
        log("Error deleting folder from local:", e);
    }
}

QCoro::Task<void> FolderService::updateBoxFolderLocal(QString boxUgid, std::optional<QString> folderUgid) {
    try {
        auto db = co_await _db.database();
        // Without a folder an invalid QVariant is bound in place of the id. A deck that has no
        // local row matches nothing, which is no error.
        db->execute("UPDATE box SET folder_ugid = ? WHERE box_ugid = ?",
                    {folderUgid ? QVariant(*folderUgid) : QVariant(), boxUgid});
    } catch (const std::exception &e) {
        log("Error updating box folder in local:", e);
    }
}

}  // namespace quillory
