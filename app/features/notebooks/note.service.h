#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "features/notebooks/note.model.h"
#include "features/notebooks/note.store.h"
#include "features/notebooks/note_file.model.h"
#include "services/api.service.h"

namespace quillory {

class ApiClient;
class Clock;
class DatabaseService;

// The notes on the service and in the local tables. Reads fall back to the
// local rows when the service fails; writes go to the service first and
// touch the local rows only after it accepted them.
class NoteService {
public:
    NoteService(ApiClient &api, DatabaseService &db, Clock &clock);
    ~NoteService();

    // What a list reply held: `listed` is false when no list was recognised
    // (or the service failed, when `notes` are the local ones).
    struct NoteList {
        QList<Note> notes;
        bool listed = false;
    };

    QCoro::Task<QList<Note>> getNotes();  // never throws
    QCoro::Task<QList<Note>> getNotesFromLocal();
    // The note and its files from the service, stored; none when the reply
    // holds no data; the local row when the service fails.
    QCoro::Task<std::optional<Note>> getNote(QString noteUgid);
    QCoro::Task<QList<NoteFile>> getNoteFilesFromLocal(QString noteUgid);
    // The service's list; local notes it does not list are deleted, but only
    // when a list was read (an empty one counts).
    QCoro::Task<QList<Note>> syncNotes();
    // Fetches the guides still missing, one note after the other.
    QCoro::Task<void> syncAllContent(std::function<void(const QString &)> progress);

    // The new note, also when storing it here failed (so that the caller
    // still knows its id). `idempotencyKey` makes a repeat harmless.
    QCoro::Task<std::optional<Note>> createNote(QString title, QString outputLanguage, QString guideLength,
                                                QString noteTheme, QString idempotencyKey = {});
    // Streams the files from disk as parts "files".
    QCoro::Task<QList<NoteFile>> uploadFiles(QString noteUgid, QStringList filePaths);
    QCoro::Task<QList<NoteFile>> copyCloudFiles(QString noteUgid, QStringList cloudFileUgids);
    QCoro::Task<std::optional<NoteFile>> addYoutube(QString noteUgid, QString youtubeUrl);
    QCoro::Task<bool> renameNote(QString noteUgid, QString title);
    QCoro::Task<bool> deleteNote(QString noteUgid);
    QCoro::Task<bool> deleteFile(QString noteUgid, QString fileUgid);
    QCoro::Task<bool> updateGuide(QString noteUgid, QString guideJson);

    // Replies of requests sent before this are dropped unstored: a sign-out
    // must not see the last user's notes written back.
    void invalidate() { ++_generation; }
    quint64 generation() const { return _generation; }

    // The longest an upload may take to send and get its reply's head.
    void setUploadLimitMs(qint64 ms) { _uploadLimitMs = ms; }

    static QByteArray mimeTypeFor(const QString &fileName);
    // The part header of a file: quotes and backslashes escaped, line breaks
    // dropped, and the name again in RFC 5987 form.
    static QByteArray contentDisposition(const QString &fileName);
    static QString notePath(const QString &noteUgid);

    NoteStore &store() { return _store; }

private:
    QCoro::Task<note_json::Json> call(QString path, ApiRequestOptions options = {});
    QCoro::Task<NoteList> readNotes();

    ApiClient &_api;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    std::unique_ptr<QObject> _owner = std::make_unique<QObject>();
    NoteStore _store;
    Clock &_clock;
    qint64 _uploadLimitMs = 300000;
    quint64 _generation = 0;
};

}  // namespace quillory
