/*
 * Keeps note folders in step between the service and the local tables. Changes go to the service
 * first, and the local rows follow only after it has accepted them, so a refused request leaves
 * them as they were. Every request passes through call(), which notices when this object was
 * destroyed during the wait and ends as cancelled. Listing falls back to the local rows on
 * failure, while the changing methods log the error and throw it on.
 */
#include "features/notebooks/note_folder.service.h"

#include <QUrl>

#include "services/api.service.h"
#include "services/stores/store_support.h"
#include "utils/clock.h"

namespace quillory {

using note_json::Json;

namespace note_folder_service {

// A free function that uses no member, so a catch block may call it even after the service object
// is gone.
void log(const QString &line) {
    store_detail::logLine(line);
}

QString errorText(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

QString folderPath(const QString &folderUgid) {
    // Percent-encoding keeps an id within one path segment: "a/b" becomes "a%2Fb" and cannot
    // address another path.
    return QStringLiteral("/v1/note-folder/") + QString::fromLatin1(QUrl::toPercentEncoding(folderUgid));
}

Json nameAndColor(const QString &name, const QString &color) {
    Json body = Json::object();
    body["folderName"] = name.toStdString();
    body["folderColor"] = color.toStdString();
    return body;
}

// The verb travels in the options because call() sends every request through the same _api.get;
// without a body the option stays empty.
ApiRequestOptions withMethod(const char *method, std::optional<Json> body = std::nullopt) {
    ApiRequestOptions o;
    o.method = QString::fromLatin1(method);
    o.body = std::move(body);
    return o;
}

}  // namespace note_folder_service

// Sends one request and hands back its reply, or throws. The weak pointer is copied into the
// coroutine's frame before the wait, so it can still be asked once the members no longer exist.
// Callers may use _store after this returns, because a normal return means the object was still
// there.
QCoro::Task<Json> NoteFolderService::call(QString path, ApiRequestOptions options) {
    // Gone with the service (its app context ended): the request ends as
    // cancelled and the caller touches nothing of the service again.
    const std::weak_ptr<int> alive = _alive;
    options.owner = _owner.get();
    Json reply;
    try {
        reply = co_await _api.get(path, options);
    } catch (const std::exception &) {
        // Failed after the service went: the failure is no longer its own.
        if (alive.expired()) throw ApiException(QLatin1String(api_messages::kCancelled));
        throw;
    }
    // A reply that arrives after the object's end is dropped too, or the caller would go on to
    // write through a destroyed store.
    if (alive.expired()) throw ApiException(QLatin1String(api_messages::kCancelled));
    co_return reply;
}

// Releasing _alive here is what expires the weak pointers held in call(). No other strong
// reference to it may be kept, or a pending request would take the object for living.
NoteFolderService::~NoteFolderService() = default;

NoteFolderService::NoteFolderService(ApiClient &api, DatabaseService &db, Clock &clock)
    : _api(api), _store(db), _clock(clock) {}

// Failing to store the folders is logged and not passed on, so a caller that has its answer from
// the service can still return it.
QCoro::Task<void> NoteFolderService::saveFoldersToLocal(QList<NoteFolder> folders) {
    try {
        co_await _store.replaceNoteFolders(std::move(folders));
    } catch (const std::exception &e) {
        note_folder_service::log(QStringLiteral("[NoteFolderService] Error saving folders to local: ") +
                                 note_folder_service::errorText(e));
    }
}

QCoro::Task<QList<NoteFolder>> NoteFolderService::getFolders() {
    try {
        const Json reply = co_await call(QStringLiteral("/v1/note-folder"));
        const Json *data = note_json::member(reply, "data");
        // Three shapes of reply are accepted: {"data": [...]}, {"data": {"folders": [...]}} and
        // {"folders": [...]}. The last is looked for only when there is no data member; any other
        // shape counts as an empty list.
        const Json *list = nullptr;
        if (!data) {
            const Json *top = note_json::member(reply, "folders");
            list = top && top->is_array() ? top : nullptr;
        } else if (data->is_array()) {
            list = data;
        } else if (const Json *inner = note_json::member(*data, "folders"); inner && inner->is_array()) {
            list = inner;
        }
        QList<NoteFolder> folders;
        if (list)
            for (const Json &item : *list) {
                // One bad entry rejects the whole reply; the exception is caught below and the
                // local folders are returned.
                if (!item.is_object()) throw ApiException(QStringLiteral("a folder that is not an object"));
                folders.append(NoteFolder::fromJson(item));
            }
        // An empty list is returned but not stored, because replacing with it would clear the
        // local table.
        if (!folders.isEmpty()) co_await saveFoldersToLocal(folders);
        co_return folders;
    } catch (const std::exception &e) {
        // A request ended with the app context touches nothing more.
        if (const auto *api = dynamic_cast<const ApiException *>(&e);
            api && api->message() == QLatin1String(api_messages::kCancelled))
            throw *api;
        note_folder_service::log(QStringLiteral("[NoteFolderService] Error getting folders: ") +
                                 note_folder_service::errorText(e));
    }
    // Stands after the catch because co_await is not allowed inside one. Cancelled requests never
    // get here: they were thrown on, since _store may be gone with the service.
    co_return co_await _store.getNoteFolders();
}

QCoro::Task<QList<NoteFolder>> NoteFolderService::getFoldersFromLocal() {
    return _store.getNoteFolders();
}

QCoro::Task<std::optional<NoteFolder>> NoteFolderService::createFolder(QString name, QString color) {
    try {
        const ApiRequestOptions options =
            note_folder_service::withMethod("POST", note_folder_service::nameAndColor(name, color));
        const Json reply = co_await call(QStringLiteral("/v1/note-folder"), options);
        const Json *data = note_json::member(reply, "data");
        const auto id = data ? note_json::optionalText(*data, "folder_ugid") : std::nullopt;
        // Without an id there is no key to store the folder under, so the local table stays
        // untouched.
        if (!id) co_return std::nullopt;
        // Only the id is taken from the reply. Name and colour are those that were sent, the count
        // starts at 0 and the time comes from the local clock.
        NoteFolder folder;
        folder.folderUgid = *id;
        folder.folderName = name;
        folder.folderColor = color;
        folder.notesCount = 0;
        folder.timeCreated = QDateTime::fromMSecsSinceEpoch(_clock.nowMs());
        QList<NoteFolder> one{folder};
        co_await _store.insertNoteFolders(one);
        co_return folder;
    } catch (const std::exception &e) {
        note_folder_service::log(QStringLiteral("[NoteFolderService] Error creating folder: ") +
                                 note_folder_service::errorText(e));
        throw;
    }
}

QCoro::Task<bool> NoteFolderService::updateFolder(QString folderUgid, QString name, QString color) {
    try {
        const ApiRequestOptions options =
            note_folder_service::withMethod("PUT", note_folder_service::nameAndColor(name, color));
        co_await call(note_folder_service::folderPath(folderUgid), options);
        // Reads the local folders, changes the matching one in memory and writes the list back.
        // The write only logs its errors, so true means that the service accepted the change.
        QList<NoteFolder> local = co_await _store.getNoteFolders();
        for (NoteFolder &f : local)
            if (f.folderUgid == folderUgid) f = f.copyWith(name, color);
        co_await saveFoldersToLocal(local);
        co_return true;
    } catch (const std::exception &e) {
        note_folder_service::log(QStringLiteral("[NoteFolderService] Error updating folder: ") +
                                 note_folder_service::errorText(e));
        throw;
    }
}

QCoro::Task<bool> NoteFolderService::deleteFolder(QString folderUgid) {
    try {
        const ApiRequestOptions options = note_folder_service::withMethod("DELETE");
        co_await call(note_folder_service::folderPath(folderUgid), options);
        // Also takes the folder's notes out of it locally, in the same transaction.
        co_await _store.deleteNoteFolder(folderUgid);
        co_return true;
    } catch (const std::exception &e) {
        note_folder_service::log(QStringLiteral("[NoteFolderService] Error deleting folder: ") +
                                 note_folder_service::errorText(e));
        throw;
    }
}

QCoro::Task<bool> NoteFolderService::moveNoteToFolder(QString noteUgid, std::optional<QString> folderUgid) {
    try {
        Json body = Json::object();
        // No folder is sent as an explicit null and not left out, so the body always has the
        // folderUgid key.
        body["folderUgid"] = folderUgid ? Json(folderUgid->toStdString()) : Json(nullptr);
        const ApiRequestOptions options = note_folder_service::withMethod("PUT", std::move(body));
        const QString path = QStringLiteral("/v1/note-folder/note/") +
                             QString::fromLatin1(QUrl::toPercentEncoding(noteUgid)) + QStringLiteral("/move");
        co_await call(path, options);
        // Runs only after the service has agreed, with the same optional value, so both sides hold
        // the same folder.
        co_await _store.updateNoteFolderUgid(noteUgid, folderUgid);
        co_return true;
    } catch (const std::exception &e) {
        note_folder_service::log(QStringLiteral("[NoteFolderService] Error moving note: ") +
                                 note_folder_service::errorText(e));
        throw;
    }
}

}  // namespace quillory
