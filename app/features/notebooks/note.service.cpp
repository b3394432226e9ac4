/*
 * Moves notes, their files and guides between the web service and the local tables. JSON requests
 * go through call(), which ends them as cancelled once the service object is gone, while file
 * uploads build their own multipart request and repeat that check. A read stores what it fetched
 * and answers from the local rows when the request fails; a write changes the local rows after its
 * request succeeded and throws to the caller otherwise. List and single-note reads also compare
 * the generation counter from before and after the request, so a reply that spans an invalidate()
 * is not stored.
 */
#include "features/notebooks/note.service.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "config/api_config.h"
#include "services/api.service.h"
#include "services/network_errors.h"
#include "services/stores/store_support.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

using note_json::Json;

namespace note_service {

void log(const QString &line) {
    store_detail::logLine(line);
}

QString errorText(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

// The list under `key`: in `data`, as `data` itself, or at the top when
// there is no `data`. Nothing when the reply holds none.
const Json *listIn(const Json &reply, const char *key) {
    const Json *data = note_json::member(reply, "data");
    if (!data) {
        const Json *top = note_json::member(reply, key);
        return top && top->is_array() ? top : nullptr;
    }
    if (data->is_array()) return data;
    const Json *inner = note_json::member(*data, key);
    return inner && inner->is_array() ? inner : nullptr;
}

// The reply's `data` when it is an object, else the reply.
const Json &contentOf(const Json &reply) {
    const Json *data = note_json::member(reply, "data");
    return data && data->is_object() ? *data : reply;
}

// Percent-encoding also covers the slash, so an id such as "a/b" becomes "a%2Fb" and stays one
// path segment.
QString encoded(const QString &id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// A request ended with the app context: nothing of the services may be
// touched any more, so it goes straight up.
void rethrowIfCancelled(const std::exception &e) {
    if (const auto *api = dynamic_cast<const ApiException *>(&e);
        api && api->message() == QLatin1String(api_messages::kCancelled))
        throw *api;
}

// Without a body the option stays unset, as for the DELETE requests.
ApiRequestOptions withMethod(const char *method, std::optional<Json> body = std::nullopt) {
    ApiRequestOptions o;
    o.method = QString::fromLatin1(method);
    o.body = std::move(body);
    return o;
}

}  // namespace note_service

using note_service::contentOf;
using note_service::encoded;
using note_service::listIn;

// The verb travels in the options, so POST, PUT and DELETE also go through `_api.get`. The path
// and options are taken by value because the coroutine outlives the caller's temporaries while it
// is suspended.
QCoro::Task<Json> NoteService::call(QString path, ApiRequestOptions options) {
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
        // The service still exists here, so the original exception goes on with its type and
        // details intact.
        throw;
    }
    if (alive.expired()) throw ApiException(QLatin1String(api_messages::kCancelled));
    co_return reply;
}

NoteService::~NoteService() = default;

// Only references to the client and the clock are kept, so both must outlive the service.
NoteService::NoteService(ApiClient &api, DatabaseService &db, Clock &clock) : _api(api), _store(db), _clock(clock) {}

// Gives a path without the host, for example "/v1/note/n1". The upload puts the base address in
// front itself because it does not go through call().
QString NoteService::notePath(const QString &noteUgid) {
    return QStringLiteral("/v1/note/") + encoded(noteUgid);
}

// Fetches the list and tells the caller how far it can be relied on. `listed` becomes true only
// after every item was read and stored; syncNotes deletes local rows on the strength of it.
QCoro::Task<NoteService::NoteList> NoteService::readNotes() {
    NoteList out;
    bool failed = false;
    const quint64 generation = _generation;
    try {
        const Json reply = co_await call(QStringLiteral("/v1/note"));
        // An invalidate() while the request was out leaves the result empty and unlisted, and
        // nothing is written.
        if (generation != _generation) co_return out;
        const Json *list = listIn(reply, "notes");
        if (!list) {
            note_service::log(QStringLiteral("[NoteService] getNotes: no note list in the reply"));
            co_return out;
        }
        QList<Note> notes;
        for (const Json &item : *list) {
            // One malformed item rejects the whole list. Skipping it would make the note look
            // absent from the service, and syncNotes would then delete its local row.
            if (!item.is_object()) throw ApiException(QStringLiteral("a note that is not an object"));
            notes.append(Note::fromJson(item));
        }
        // An empty list needs no write but still counts as listed.
        if (!notes.isEmpty()) co_await _store.insertNotes(notes);
        out.notes = std::move(notes);
        out.listed = true;
    } catch (const std::exception &e) {
        note_service::rethrowIfCancelled(e);
        note_service::log(QStringLiteral("[NoteService] Error getting notes: ") + note_service::errorText(e));
        // A handler cannot contain co_await, so the failure is only noted here and the local rows
        // are read after the block.
        failed = true;
    }
    if (failed) out.notes = co_await _store.getNotes();
    co_return out;
}

QCoro::Task<QList<Note>> NoteService::getNotes() {
    NoteList list = co_await readNotes();
    co_return list.notes;
}

QCoro::Task<QList<Note>> NoteService::getNotesFromLocal() {
    return _store.getNotes();
}

QCoro::Task<QList<NoteFile>> NoteService::getNoteFilesFromLocal(QString noteUgid) {
    return _store.getNoteFiles(noteUgid);
}

// Stores the note row before its file rows. A reply without `data`, or one overtaken by an
// invalidate(), gives nothing and does not fall back to the local row; that happens only after an
// exception.
QCoro::Task<std::optional<Note>> NoteService::getNote(QString noteUgid) {
    const quint64 generation = _generation;
    try {
        const Json reply = co_await call(notePath(noteUgid));
        if (generation != _generation || !note_json::member(reply, "data")) co_return std::nullopt;
        const Json &content = contentOf(reply);
        Note note = Note::fromJson(content);
        co_await _store.insertNote(note);
        const Json *files = note_json::member(content, "files");
        if (files && files->is_array() && !files->empty()) {
            QList<NoteFile> list;
            for (const Json &f : *files) {
                // Unlike in the note list, a malformed entry is just skipped: no rows are deleted
                // on the basis of this list, so an omission costs only that entry.
                if (!f.is_object()) continue;
                NoteFile file = NoteFile::fromJson(f);
                // The id that was asked for is set on each file, so the rows belong to this note
                // whatever the entry itself says.
                file.noteUgid = noteUgid;
                list.append(std::move(file));
            }
            if (!list.isEmpty()) co_await _store.insertNoteFiles(list);
        }
        co_return note;
    } catch (const std::exception &e) {
        note_service::rethrowIfCancelled(e);
        note_service::log(QStringLiteral("[NoteService] Error getting note: ") + note_service::errorText(e));
    }
    // Reached only when the request, the parsing or the storing failed.
    co_return co_await _store.getNote(noteUgid);
}

// Brings the local rows in line with the service. With a and c listed and a, b and c stored, b is
// deleted; an empty but valid list deletes all of them.
QCoro::Task<QList<Note>> NoteService::syncNotes() {
    try {
        const quint64 generation = _generation;
        NoteList list = co_await readNotes();
        // Without a list that was really read, a missing id proves nothing, so no row may be
        // deleted. The second check covers an invalidate() that came while readNotes was storing
        // its notes.
        if (!list.listed || generation != _generation) co_return list.notes;
        QSet<QString> listed;
        for (const Note &n : std::as_const(list.notes)) listed.insert(n.noteUgid);
        const QList<Note> local = co_await _store.getNotes();
        for (const Note &n : local)
            if (!listed.contains(n.noteUgid)) co_await _store.deleteNote(n.noteUgid);
        co_return list.notes;
    } catch (const std::exception &e) {
        note_service::rethrowIfCancelled(e);
        note_service::log(QStringLiteral("[NoteService] Error syncing notes: ") + note_service::errorText(e));
    }
    co_return co_await _store.getNotes();
}

QCoro::Task<void> NoteService::syncAllContent(std::function<void(const QString &)> progress) {
    try {
        QList<Note> missing;
        // Notes still pending or processing are left out, as is any note that already has a guide
        // text. The candidates are gathered before the first fetch, because getNote rewrites the
        // same rows.
        for (const Note &n : co_await _store.getNotes())
            if (n.status != QLatin1String("processing") && n.status != QLatin1String("pending") &&
                n.studyGuide.value_or(QString()).isEmpty())
                missing.append(n);
        if (missing.isEmpty()) {
            note_service::log(QStringLiteral("[NoteService] syncAllContent: all notes up-to-date"));
            co_return;
        }
        const int n = int(missing.size());
        for (int i = 0; i < n; ++i) {
            if (progress) progress(QStringLiteral("Syncing note %1/%2").arg(i + 1).arg(n));
            // The result is not needed, since getNote stores what it fetched. It also turns a
            // failed request into a local read, so one such failure does not stop the remaining
            // notes.
            co_await getNote(missing[i].noteUgid);
        }
        if (progress) progress(QStringLiteral("Notes synced"));
        note_service::log(QStringLiteral("[NoteService] syncAllContent: synced %1 notes").arg(n));
    } catch (const std::exception &e) {
        // Errors end here, cancellation included: this is background work, and its caller gets no
        // result to check. Only the free log function is used, not the service's members.
        note_service::log(QStringLiteral("[NoteService] syncAllContent failed: ") + note_service::errorText(e));
    }
}

// Sends the request, then builds the note from the reply's id and status plus the values the
// caller passed in. A failed request throws, a reply without `data` gives nothing, and a failed
// local write is only logged.
QCoro::Task<std::optional<Note>> NoteService::createNote(QString title, QString outputLanguage, QString guideLength,
                                                         QString noteTheme, QString idempotencyKey) {
    Json body = Json::object();
    body["title"] = title.toStdString();
    body["outputLanguage"] = outputLanguage.toStdString();
    body["guideLength"] = guideLength.toStdString();
    body["noteTheme"] = noteTheme.toStdString();
    ApiRequestOptions options = note_service::withMethod("POST", std::move(body));
    options.idempotencyKey = idempotencyKey;
    Json reply;
    try {
        reply = co_await call(QStringLiteral("/v1/note"), options);
    } catch (const std::exception &e) {
        note_service::log(QStringLiteral("[NoteService] Error creating note: ") + note_service::errorText(e));
        throw;
    }
    if (!note_json::member(reply, "data")) co_return std::nullopt;
    const Json &content = contentOf(reply);
    Note note;
    note.noteUgid = note_json::text(content, "note_ugid");
    // A reply without a status counts as pending, which also keeps syncAllContent from fetching
    // the note as one with a missing guide.
    note.status = note_json::text(content, "status", QStringLiteral("pending"));
    note.title = title;
    note.outputLanguage = outputLanguage;
    note.guideLength = guideLength;
    note.noteTheme = noteTheme;
    // These times come from the local clock, not from the reply.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(_clock.nowMs());
    note.timeCreated = now;
    note.timeUpdated = now;
    try {
        co_await _store.insertNote(note);
    } catch (const std::exception &e) {
        // The service holds the note: its id must reach the caller.
        note_service::log(QStringLiteral("[NoteService] Error creating note: ") + note_service::errorText(e));
    }
    co_return note;
}

// Goes by the text after the last dot, in lower case: "Lecture.PDF" gives application/pdf, and
// "a.tar.gz" looks up "gz" and falls to application/octet-stream. A name without a dot is looked
// up whole. The content of the file is not examined.
QByteArray NoteService::mimeTypeFor(const QString &fileName) {
    static const QHash<QString, QByteArray> kTypes = {
        {QStringLiteral("pdf"), "application/pdf"},
        {QStringLiteral("mp3"), "audio/mpeg"},
        {QStringLiteral("wav"), "audio/wav"},
        {QStringLiteral("m4a"), "audio/mp4"},
        {QStringLiteral("ogg"), "audio/ogg"},
        {QStringLiteral("flac"), "audio/flac"},
        {QStringLiteral("mp4"), "video/mp4"},
        {QStringLiteral("mov"), "video/quicktime"},
        {QStringLiteral("avi"), "video/x-msvideo"},
        {QStringLiteral("mkv"), "video/x-matroska"},
        {QStringLiteral("webm"), "video/webm"},
        {QStringLiteral("jpg"), "image/jpeg"},
        {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("gif"), "image/gif"},
        {QStringLiteral("webp"), "image/webp"},
        {QStringLiteral("docx"), "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {QStringLiteral("pptx"), "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {QStringLiteral("txt"), "text/plain"},
    };
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString ext = (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
    return kTypes.value(ext, "application/octet-stream");
}

// For a"b.pdf the result ends in filename="a\"b.pdf"; filename*=UTF-8''a%22b.pdf. The quoted form
// carries raw UTF-8, the second one only ASCII.
QByteArray NoteService::contentDisposition(const QString &fileName) {
    QString plain = fileName;
    // A line break would end the header and let the rest of the name start another one. It is
    // removed before both forms are made, so they carry the same name.
    plain.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    QByteArray quoted;
    // Escaping byte by byte cannot split a character, as the bytes of a multi-byte UTF-8 character
    // are all above the ASCII range and never equal a quote or backslash.
    for (const char c : plain.toUtf8()) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return "form-data; name=\"files\"; filename=\"" + quoted + "\"; filename*=UTF-8''" + QUrl::toPercentEncoding(plain);
}

// Sends all files in a single request and stores the file entries of the reply. One unreadable
// file stops the upload before anything is sent. Errors are logged and thrown on.
QCoro::Task<QList<NoteFile>> NoteService::uploadFiles(QString noteUgid, QStringList filePaths) {
    const std::weak_ptr<int> alive = _alive;
    // The clock outlives the service: the deadline is cancelled through it
    // also when the service went meanwhile.
    Clock &clock = _clock;
    try {
        // Declared ahead of the reply, so the reply is released first.
        auto network = std::shared_ptr<QNetworkAccessManager>(new QNetworkAccessManager, DeleteLater());
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const QString &path : std::as_const(filePaths)) {
            // Without a slash lastIndexOf gives -1, the start becomes 0 and the whole path is the
            // name.
            const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
            // A body device is read while the request is being sent and the part does not own it.
            // As a child of the multipart object the file stays open that long and is deleted with
            // it.
            auto *file = new QFile(path, multi);
            if (!file->open(QIODevice::ReadOnly)) {
                // No reply owns the multipart object yet, so it is deleted by hand, together with
                // the files already opened.
                delete multi;
                throw ApiException(QStringLiteral("Cannot read ") + name);
            }
            QHttpPart part;
            part.setRawHeader("Content-Disposition", contentDisposition(name));
            part.setRawHeader("Content-Type", mimeTypeFor(name));
            part.setBodyDevice(file);
            multi->append(part);
        }
        // No Content-Type is set here: Qt fills in the multipart type with the boundary it uses
        // between the parts.
        QNetworkRequest request(QUrl(apiBaseUrl(_api.preferences()) + notePath(noteUgid) + QStringLiteral("/files")));
        request.setRawHeader("Authorization", _api.authorizationHeader());
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("Cache-Control", _api.cacheControlHeader());
        ReplyPtr reply(network->post(request, multi));
        // post() does not take ownership, and the multipart object must live until sending is
        // over, so it is tied to the reply.
        multi->setParent(reply.get());
        // The limit covers sending and the reply's head; an inactivity
        // timer would let a slow trickle run for ever.
        bool timedOut = false;
        QNetworkReply *raw = reply.get();
        // Aborting makes the reply finish with an error; the flag is what tells this case from a
        // lost connection afterwards.
        const auto deadline = clock.callLater(_uploadLimitMs, [&timedOut, raw] {
            timedOut = true;
            raw->abort();
        });
        // Once the head has arrived this deadline no longer applies, so the reading of the body is
        // not bounded by it.
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [&clock, deadline] { clock.cancel(deadline); });
        co_await waitForReply(raw, _owner.get(), std::chrono::milliseconds(-1));
        // The callback refers to a local variable and to the reply, so it is cancelled before any
        // of the checks below can leave the coroutine.
        clock.cancel(deadline);
        // The order matters: the service's existence is checked before its store is used, and the
        // timeout before the status, because an aborted request has no status and would otherwise
        // be reported as having no internet.
        if (alive.expired()) throw ApiException(QLatin1String(api_messages::kCancelled));
        if (timedOut) throw ApiException(QLatin1String(api_messages::kTimedOut));
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A missing status attribute converts to 0, meaning no HTTP answer came. A transport error
        // that does carry a status is judged by that status below.
        if (isTransportError(raw) && status == 0) throw ApiException(QLatin1String(api_messages::kNoInternet));
        const QByteArray body = raw->readAll();
        note_service::log(QStringLiteral("[NoteService] Upload response: %1 ").arg(status) + QString::fromUtf8(body));
        Json decoded;
        // Only a JSON object counts. Text that does not parse, and also a bare array or number,
        // gives false, and then `decoded` is not used.
        const bool isJson = [&] {
            try {
                decoded = Json::parse(body.toStdString());
                return decoded.is_object();
            } catch (const std::exception &) {
                return false;
            }
        }();
        // The service's own message is preferred; a 413 without one reads "Upload failed (413)".
        // An object under `data` travels with the exception for the caller to inspect.
        if (status < 200 || status > 299) {
            const auto message = isJson ? api_detail::textOf(decoded, "message") : std::nullopt;
            const QString text = message ? *message : QStringLiteral("Upload failed (%1)").arg(status);
            std::optional<Json> data;
            if (isJson)
                if (const Json *d = note_json::member(decoded, "data"); d && d->is_object()) data = *d;
            note_service::log(QStringLiteral("[NoteService] Upload error: ") + text);
            throw ApiException(text, status, data);
        }
        if (!isJson) throw ApiException(QLatin1String(api_messages::kInvalidResponse));
        QList<NoteFile> files;
        const Json *data = note_json::member(decoded, "data");
        const Json *list = data ? note_json::member(*data, "files") : nullptr;
        // A successful reply without a file list is not an error: the result is empty and nothing
        // is stored.
        if (list && list->is_array()) {
            for (const Json &f : *list) {
                if (!f.is_object()) continue;
                NoteFile file = NoteFile::fromJson(f);
                file.noteUgid = noteUgid;
                files.append(std::move(file));
            }
            if (!files.isEmpty()) co_await _store.insertNoteFiles(files);
        }
        co_return files;
    } catch (const std::exception &e) {
        note_service::log(QStringLiteral("[NoteService] Error uploading files: ") + note_service::errorText(e));
        throw;
    }
}

// Sends the ids as {"file_ugids":["a","b"]} and handles the returned entries as an upload does:
// malformed ones are skipped, and the rest are stored under this note.
QCoro::Task<QList<NoteFile>> NoteService::copyCloudFiles(QString noteUgid, QStringList cloudFileUgids) {
    try {
        Json ids = Json::array();
        for (const QString &id : std::as_const(cloudFileUgids)) ids.push_back(id.toStdString());
        Json body = Json::object();
        body["file_ugids"] = std::move(ids);
        ApiRequestOptions options = note_service::withMethod("POST", std::move(body));
        options.silent = true;
        const Json reply = co_await call(notePath(noteUgid) + QStringLiteral("/files/copy"), options);
        QList<NoteFile> files;
        const Json *data = note_json::member(reply, "data");
        const Json *list = data ? note_json::member(*data, "files") : nullptr;
        if (list && list->is_array())
            for (const Json &f : *list) {
                if (!f.is_object()) continue;
                NoteFile file = NoteFile::fromJson(f);
                file.noteUgid = noteUgid;
                files.append(std::move(file));
            }
        if (!files.isEmpty()) co_await _store.insertNoteFiles(files);
        co_return files;
    } catch (const std::exception &e) {
        note_service::log(QStringLiteral("[NoteService] Error copying cloud files: ") + note_service::errorText(e));
        throw;
    }
}

// Here `data` is itself the one file entry, not a holder of a "files" list. A reply without it
// gives nothing and stores nothing.
QCoro::Task<std::optional<NoteFile>> NoteService::addYoutube(QString noteUgid, QString youtubeUrl) {
    try {
        Json body = Json::object();
        body["youtubeUrl"] = youtubeUrl.toStdString();
        const ApiRequestOptions options = note_service::withMethod("POST", std::move(body));
        const QString path = notePath(noteUgid) + QStringLiteral("/youtube");
        const Json reply = co_await call(path, options);
        const Json *data = note_json::member(reply, "data");
        if (!data) co_return std::nullopt;
        NoteFile file = NoteFile::fromJson(*data);
        file.noteUgid = noteUgid;
        // The store's insert takes a list, so the single file is wrapped in one.
        QList<NoteFile> files{file};
        co_await _store.insertNoteFiles(files);
        co_return file;
    } catch (const std::exception &e) {
        note_service::log(QStringLiteral("[NoteService] Error adding YouTube: ") + note_service::errorText(e));
        throw;
    }
}

// Gives true or throws; false is not a result here, and the same holds for the two deletes and
// updateGuide.
QCoro::Task<bool> NoteService::renameNote(QString noteUgid, QString title) {
    try {
        Json body = Json::object();
        body["title"] = title.toStdString();
        const ApiRequestOptions options = note_service::withMethod("PUT", std::move(body));
        co_await call(notePath(noteUgid) + QStringLiteral("/rename"), options);
        // The note may have no local row, in which case the rename on the service is enough.
        // Otherwise the row gets the new title and a change time from the local clock.
        if (auto local = co_await _store.getNote(noteUgid)) {
            Note changed =
                local->copyWith(title, std::nullopt, std::nullopt, QDateTime::fromMSecsSinceEpoch(_clock.nowMs()));
            co_await _store.updateNote(changed);
        }
        co_return true;
    } catch (const std::exception &e) {
        note_service::log(QStringLiteral("[NoteService] Error renaming note: ") + note_service::errorText(e));
        throw;
    }
}

QCoro::Task<bool> NoteService::deleteNote(QString noteUgid) {
    try {
        co_await call(notePath(noteUgid), note_service::withMethod("DELETE"));
        // Runs only after the service accepted the delete, so a failed request leaves the local
        // row in place.
        co_await _store.deleteNote(noteUgid);
        co_return true;
    } catch (const std::exception &e) {
        note_service::log(QStringLiteral("[NoteService] Error deleting note: ") + note_service::errorText(e));
        throw;
    }
}

QCoro::Task<bool> NoteService::deleteFile(QString noteUgid, QString fileUgid) {
    try {
        // The note's id is needed only for the path, as in "/v1/note/n1/files/f2"; the local row
        // is found by the file's id alone. Each id is encoded separately so that the slashes
        // between them remain separators.
        co_await call(notePath(noteUgid) + QStringLiteral("/files/") + encoded(fileUgid),
                      note_service::withMethod("DELETE"));
        co_await _store.deleteNoteFile(fileUgid);
        co_return true;
    } catch (const std::exception &e) {
        note_service::log(QStringLiteral("[NoteService] Error deleting file: ") + note_service::errorText(e));
        throw;
    }
}

QCoro::Task<bool> NoteService::updateGuide(QString noteUgid, QString guideJson) {
    try {
        Json body = Json::object();
        // The guide is sent as one JSON string holding the text, not as a nested object, and the
        // same text goes into the local row. It is not parsed here.
        body["study_guide"] = guideJson.toStdString();
        const ApiRequestOptions options = note_service::withMethod("PUT", std::move(body));
        co_await call(notePath(noteUgid) + QStringLiteral("/guide"), options);
        if (auto local = co_await _store.getNote(noteUgid)) {
            Note changed =
                local->copyWith(std::nullopt, std::nullopt, guideJson, QDateTime::fromMSecsSinceEpoch(_clock.nowMs()));
            co_await _store.updateNote(changed);
        }
        co_return true;
    } catch (const std::exception &e) {
        note_service::log(QStringLiteral("[NoteService] Error updating guide: ") + note_service::errorText(e));
        throw;
    }
}

}  // namespace quillory
