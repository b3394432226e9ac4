/*
 * Holds the notes, folders, selection and filters in memory and keeps them in step with the note
 * and folder services, notifying after changes. Startup shows the local rows first, then the
 * synced lists, and then polls unfinished notes with a self-renewing timer. Service calls suspend,
 * so the code after them checks a guarded pointer before touching members, and the loads also
 * compare the session number that logout raises. Creations are journalled in the preferences
 * before the request goes out and struck off once sources are attached, so that a later start can
 * settle those cut off.
 */
#include "features/notebooks/note.provider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUuid>
#include <algorithm>

#include "features/notebooks/note.service.h"
#include "features/notebooks/note_folder.service.h"
#include "services/api.service.h"
#include "services/preferences.h"
#include "services/stores/store_support.h"
#include "utils/async.h"

namespace quillory {

// The journal store may be null: the journal then reads as empty and writing it does nothing.
NoteProvider::NoteProvider(NoteService &notes, NoteFolderService &folders, Clock &clock,
                           std::shared_ptr<Preferences> journal, QObject *parent)
    : QObject(parent), _noteService(notes), _folderService(folders), _clock(clock), _journal(std::move(journal)) {}

// Pending timers are cancelled with the object; their callbacks hold a guarded pointer as well.
NoteProvider::~NoteProvider() {
    stopAllPolling();
}

// The order matters: local rows, unfinished creations, the synced lists, then polling. After each
// wait the method gives up if the provider is gone or a logout has begun a new session.
QCoro::Task<void> NoteProvider::initialize() {
    QPointer<NoteProvider> self(this);
    const quint64 session = _session;
    _isLoading = true;
    notify();
    co_await loadLocalNotes();
    if (!self || session != _session) co_return;
    co_await loadLocalFolders();
    if (!self || session != _session) co_return;
    // Loading ends once the local rows are in, so a slow or absent network does not hold back what
    // is already stored.
    _isLoading = false;
    notify();
    // Runs before the fetch so that the list fetched next already reflects the notes deleted here.
    co_await finishCutCreations();
    if (!self || session != _session) co_return;
    co_await fetchNotes();
    if (!self || session != _session) co_return;
    co_await loadFolders();
    if (!self || session != _session) co_return;
    // Comes last because the fetch may have replaced the whole list and with it the statuses this
    // loop reads.
    for (const Note &n : std::as_const(_notes))
        if (n.isProcessing()) startPolling(n.noteUgid);
}

QCoro::Task<void> NoteProvider::refreshAll() {
    QPointer<NoteProvider> self(this);
    co_await fetchNotes();
    if (!self) co_return;
    co_await loadFolders();
}

// A failed sync is swallowed: the present list stays and listeners are still notified.
QCoro::Task<void> NoteProvider::fetchNotes() {
    QPointer<NoteProvider> self(this);
    const quint64 session = _session;
    notify();
    try {
        QList<Note> notes = co_await _noteService.syncNotes();
        if (!self || session != _session) co_return;
        _notes = std::move(notes);
    } catch (const std::exception &) {
        if (!self) co_return;
    }
    notify();
}

QCoro::Task<void> NoteProvider::loadFolders() {
    QPointer<NoteProvider> self(this);
    const quint64 session = _session;
    try {
        QList<NoteFolder> folders = co_await _folderService.getFolders();
        // A list asked for in an earlier session must not fill the one that follows a logout.
        if (!self || session != _session) co_return;
        _folders = std::move(folders);
        notify();
    } catch (const std::exception &) {
    }
}

QCoro::Task<void> NoteProvider::loadLocalNotes() {
    QPointer<NoteProvider> self(this);
    const quint64 session = _session;
    QList<Note> notes = co_await _noteService.getNotesFromLocal();
    if (!self || session != _session) co_return;
    _notes = std::move(notes);
    notify();
}

QCoro::Task<void> NoteProvider::loadLocalFolders() {
    QPointer<NoteProvider> self(this);
    const quint64 session = _session;
    QList<NoteFolder> folders = co_await _folderService.getFoldersFromLocal();
    if (!self || session != _session) co_return;
    _folders = std::move(folders);
    notify();
}

// Overwrites in place, so the note keeps its position. An id that is not in the list changes
// nothing, which means a late reply cannot bring back a deleted note.
void NoteProvider::replaceNote(const Note &note) {
    for (Note &n : _notes)
        if (n.noteUgid == note.noteUgid) n = note;
}

// Asks the service first and falls back to the copy in the list when that throws. When the service
// returns no note, the previous selection stays.
QCoro::Task<void> NoteProvider::selectNote(QString noteUgid) {
    QPointer<NoteProvider> self(this);
    const quint64 session = _session;
    bool failed = false;
    try {
        const std::optional<Note> note = co_await _noteService.getNote(noteUgid);
        if (!self || session != _session || !note) co_return;
        QList<NoteFile> files = co_await _noteService.getNoteFilesFromLocal(noteUgid);
        if (!self || session != _session) co_return;
        // Set only after both waits, so listeners never see the new note beside the files of the
        // old one.
        _selectedNote = note;
        _selectedNoteFiles = std::move(files);
        notify();
        replaceNote(*note);
    } catch (const std::exception &) {
        // C++ does not allow co_await inside a catch block, so the failure is only flagged here
        // and the fallback runs below.
        failed = true;
    }
    if (!failed || !self || session != _session) co_return;
    for (const Note &n : std::as_const(_notes))
        if (n.noteUgid == noteUgid) {
            _selectedNote = n;
            break;
        }
    QList<NoteFile> files = co_await _noteService.getNoteFilesFromLocal(noteUgid);
    if (!self || session != _session) co_return;
    _selectedNoteFiles = std::move(files);
    notify();
}

void NoteProvider::clearSelection() {
    _selectedNote.reset();
    _selectedNoteFiles.clear();
    notify();
}

// ---- creation and its journal -------------------------------------------

QList<NoteProvider::Creation> NoteProvider::journal() const {
    QList<Creation> out;
    if (!_journal) return out;
    // Missing or malformed text parses to a null document, whose array is empty, so the journal
    // then has no entries.
    const QJsonArray list = QJsonDocument::fromJson(_journal->getString(kJournalKey).toUtf8()).array();
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        // The values are matched to the members by position, so this order has to follow the
        // declaration of Creation.
        Creation c{o.value(QLatin1String("key")).toString(),          o.value(QLatin1String("note")).toString(),
                   o.value(QLatin1String("title")).toString(),        o.value(QLatin1String("language")).toString(),
                   o.value(QLatin1String("guide_length")).toString(), o.value(QLatin1String("theme")).toString()};
        // Without its key an entry could be neither repeated nor struck off.
        if (!c.key.isEmpty()) out.append(c);
    }
    return out;
}

// Replaces the whole stored list. Callers read, change and write it without a wait in between; a
// wait there could lose an entry added by another creation.
void NoteProvider::writeJournal(const QList<Creation> &entries) {
    if (!_journal) return;
    if (entries.isEmpty()) {
        _journal->remove(kJournalKey);
        return;
    }
    QJsonArray list;
    for (const Creation &c : entries)
        list.append(QJsonObject{{QStringLiteral("key"), c.key},
                                {QStringLiteral("note"), c.note},
                                {QStringLiteral("title"), c.title},
                                {QStringLiteral("language"), c.outputLanguage},
                                {QStringLiteral("guide_length"), c.guideLength},
                                {QStringLiteral("theme"), c.noteTheme}});
    _journal->setString(kJournalKey, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}

// Called once a note has sources or is deleted. An entry still waiting for its reply has an empty
// note id and so does not match a real one.
void NoteProvider::forgetCreation(const QString &noteUgid) {
    QList<Creation> entries = journal();
    const auto before = entries.size();
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const Creation &c) { return c.note == noteUgid; }),
                  entries.end());
    if (entries.size() != before) writeJournal(entries);
}

// Creates the note under a fresh key and follows it in the journal: first with an empty note id,
// then with the id from the reply. The entry stays after success, because the note still has no
// sources; attaching them or deleting the note removes it.
QCoro::Task<std::optional<Note>> NoteProvider::createNote(QString title, QString outputLanguage, QString guideLength,
                                                          QString noteTheme) {
    QPointer<NoteProvider> self(this);
    const quint64 session = _session;
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QList<Creation> entries = journal();
    entries.append(Creation{key, QString(), title, outputLanguage, guideLength, noteTheme});
    // Must be stored before the request: if the app ends while waiting, the key is the only way to
    // find the note again.
    writeJournal(entries);
    std::optional<Note> note;
    try {
        note = co_await _noteService.createNote(title, outputLanguage, guideLength, noteTheme, key);
    } catch (const ApiException &e) {
        // A refusal made nothing; a lost reply may have, and is looked for
        // again with its key at the next start.
        if (self && e.status()) {
            // Read afresh, since another creation may have changed the journal during the wait;
            // writing back the earlier list would undo that.
            QList<Creation> now = journal();
            now.erase(std::remove_if(now.begin(), now.end(), [&](const Creation &c) { return c.key == key; }),
                      now.end());
            writeJournal(now);
        }
        // The caller gets the error in either case; only the journal treats a refusal and a lost
        // reply differently.
        throw;
    }
    // The caller still receives the note, but it does not enter the lists of a later session.
    if (!self || session != _session) co_return note;
    QList<Creation> now = journal();
    for (Creation &c : now)
        if (c.key == key) c.note = note ? note->noteUgid : QString();
    // A reply without an id leaves nothing to attach sources to or to look up later, so its entry
    // goes.
    if (!note || note->noteUgid.isEmpty())
        now.erase(std::remove_if(now.begin(), now.end(), [&](const Creation &c) { return c.key == key; }), now.end());
    writeJournal(now);
    if (note) {
        _notes.prepend(*note);
        notify();
    }
    co_return note;
}

QCoro::Task<QList<NoteFile>> NoteProvider::uploadFiles(QString noteUgid, QStringList filePaths) {
    QPointer<NoteProvider> self(this);
    QList<NoteFile> files = co_await _noteService.uploadFiles(noteUgid, filePaths);
    if (!self) co_return files;
    // Reached only when the upload did not throw. After a failure the entry stays, and the next
    // start decides by whether the note has files.
    forgetCreation(noteUgid);
    startPolling(noteUgid);
    co_return files;
}

QCoro::Task<QList<NoteFile>> NoteProvider::copyCloudFiles(QString noteUgid, QStringList cloudFileUgids) {
    QPointer<NoteProvider> self(this);
    QList<NoteFile> files = co_await _noteService.copyCloudFiles(noteUgid, cloudFileUgids);
    if (!self) co_return files;
    // Same order as for uploads: the creation counts as finished only after the copy call has
    // returned.
    forgetCreation(noteUgid);
    startPolling(noteUgid);
    co_return files;
}

QCoro::Task<std::optional<NoteFile>> NoteProvider::addYoutube(QString noteUgid, QString youtubeUrl) {
    QPointer<NoteProvider> self(this);
    std::optional<NoteFile> file = co_await _noteService.addYoutube(noteUgid, youtubeUrl);
    if (!self) co_return file;
    forgetCreation(noteUgid);
    startPolling(noteUgid);
    co_return file;
}

// A creation cut off before its sources were attached: a note that got its
// sources is kept (and polled), one without is deleted on both sides. One
// whose create reply never came is found again by repeating the create with
// its key, which the service answers with the first reply.
QCoro::Task<void> NoteProvider::finishCutCreations() {
    QPointer<NoteProvider> self(this);
    const quint64 session = _session;
    // The loop walks a snapshot, while each removal below works on a fresh read, so entries added
    // during the waits survive.
    const QList<Creation> entries = journal();
    for (const Creation &c : entries) {
        QString id = c.note;
        try {
            // An empty id means no reply was recorded. An entry with key "k1" and no note repeats
            // the create with "k1" and goes on with the id that comes back.
            if (id.isEmpty()) {
                const auto again =
                    co_await _noteService.createNote(c.title, c.outputLanguage, c.guideLength, c.noteTheme, c.key);
                if (!self || session != _session) co_return;
                id = again ? again->noteUgid : QString();
            }
            if (!id.isEmpty()) {
                // The returned note is not used, but a throw here matters: it skips the deletion
                // below, so a note is not deleted while the service cannot be reached.
                co_await _noteService.getNote(id);
                if (!self || session != _session) co_return;
                const QList<NoteFile> files = co_await _noteService.getNoteFilesFromLocal(id);
                if (!self || session != _session) co_return;
                if (files.isEmpty()) co_await _noteService.deleteNote(id);
                if (!self || session != _session) co_return;
            }
            QList<Creation> now = journal();
            // Matched by key, not by note id, because the id in the stored entry may still be
            // empty.
            now.erase(std::remove_if(now.begin(), now.end(), [&](const Creation &e) { return e.key == c.key; }),
                      now.end());
            writeJournal(now);
        } catch (const std::exception &e) {
            // Offline: tried again at the next start.
            store_detail::logLine(QStringLiteral("[NoteService] Unfinished note left for later: ") +
                                  QString::fromUtf8(e.what()));
            // Otherwise the loop goes on with the next entry; this one keeps its place in the
            // journal.
            if (!self) co_return;
        }
    }
}

// ---- polling ---------------------------------------------------------------

void NoteProvider::startPolling(const QString &noteUgid) {
    // A note already being polled keeps its timer, so calling this repeatedly does not start a
    // second chain.
    if (_pollTimers.contains(noteUgid)) return;
    armPoll(noteUgid);
}

// Arms one single-shot timer that arms its successor when it fires. An entry in _pollTimers means
// that polling is still wanted, and stopping is done by removing it.
void NoteProvider::armPoll(const QString &noteUgid) {
    QPointer<NoteProvider> self(this);
    _pollTimers.insert(noteUgid, _clock.callLater(kPollMs, [self, noteUgid] {
        if (!self || !self->_pollTimers.contains(noteUgid)) return;
        // The fired timer's id is spent, so it is dropped before the next one is stored.
        self->_pollTimers.remove(noteUgid);
        // Armed before the request starts, so the entry exists while the reply is awaited;
        // pollTick takes a missing entry as a stop. It also keeps the rhythm independent of how
        // long a request takes.
        self->armPoll(noteUgid);
        // A tick while the last request is still out is skipped: its late
        // reply could otherwise undo a newer one.
        if (self->_polling.contains(noteUgid)) return;
        detach(self->pollTick(noteUgid), self, "note poll");
    }));
}

// One poll request. A failure leaves the note empty and ends the tick quietly; the timer already
// armed tries again.
QCoro::Task<void> NoteProvider::pollTick(QString noteUgid) {
    QPointer<NoteProvider> self(this);
    const quint64 session = _session;
    _polling.insert(noteUgid);
    std::optional<Note> note;
    try {
        note = co_await _noteService.getNote(noteUgid);
    } catch (const std::exception &) {
    }
    if (!self) co_return;
    // Cleared on failure too and ahead of the early return, or every later tick for this note
    // would be skipped.
    _polling.remove(noteUgid);
    // Stopped meanwhile (deleted, signed out): the reply is old news.
    if (session != _session || !note || !_pollTimers.contains(noteUgid)) co_return;
    replaceNote(*note);
    notify();
    // The selection is a separate copy, so replacing the list entry does not refresh it.
    if (_selectedNote && _selectedNote->noteUgid == noteUgid) {
        _selectedNote = note;
        notify();
    }
    // "complete", "done" and "error" end the chain; any other status, including an unknown one,
    // keeps it going.
    if (note->isDone() || note->isError()) stopPolling(noteUgid);
}

// Does not abort a request already under way; pollTick finds the entry gone and drops the reply.
void NoteProvider::stopPolling(const QString &noteUgid) {
    const auto it = _pollTimers.find(noteUgid);
    if (it == _pollTimers.end()) return;
    _clock.cancel(*it);
    _pollTimers.erase(it);
}

void NoteProvider::stopAllPolling() {
    for (const Clock::TimerId id : std::as_const(_pollTimers)) _clock.cancel(id);
    _pollTimers.clear();
}

// ---- changes ---------------------------------------------------------------

QCoro::Task<bool> NoteProvider::updateGuide(QString noteUgid, QString guideJson) {
    QPointer<NoteProvider> self(this);
    const bool ok = co_await _noteService.updateGuide(noteUgid, guideJson);
    if (!self || !ok) co_return ok;
    // Memory changes only after the service has accepted the guide. The two empty arguments tell
    // copyWith to keep the title and the folder.
    for (Note &n : _notes)
        if (n.noteUgid == noteUgid) n = n.copyWith(std::nullopt, std::nullopt, guideJson);
    if (_selectedNote && _selectedNote->noteUgid == noteUgid)
        _selectedNote = _selectedNote->copyWith(std::nullopt, std::nullopt, guideJson);
    notify();
    co_return ok;
}

QCoro::Task<bool> NoteProvider::renameNote(QString noteUgid, QString title) {
    QPointer<NoteProvider> self(this);
    const bool ok = co_await _noteService.renameNote(noteUgid, title);
    if (!self || !ok) co_return ok;
    bool found = false;
    for (Note &n : _notes)
        if (n.noteUgid == noteUgid) {
            n = n.copyWith(title);
            found = true;
        }
    if (found) notify();
    // The open note is renamed separately, as it may be selected without being in the list.
    if (_selectedNote && _selectedNote->noteUgid == noteUgid) {
        _selectedNote = _selectedNote->copyWith(title);
        notify();
    }
    co_return ok;
}

QCoro::Task<bool> NoteProvider::moveNoteToFolder(QString noteUgid, std::optional<QString> folderUgid) {
    QPointer<NoteProvider> self(this);
    const bool ok = co_await _folderService.moveNoteToFolder(noteUgid, folderUgid);
    if (!self || !ok) co_return ok;
    bool found = false;
    for (Note &n : _notes)
        if (n.noteUgid == noteUgid) {
            // Taking a note out of its folder has to pass an empty string: copyWith reads no value
            // as "keep", so a note in "f1" would stay in "f1".
            n = n.copyWith(std::nullopt, folderUgid.value_or(QString()));
            found = true;
        }
    if (found) notify();
    co_return ok;
}

// On refusal nothing in memory changes. On success the journal entry goes too, so the next start
// does not go looking for the note, and polling stops, so a reply still on its way is dropped.
QCoro::Task<bool> NoteProvider::deleteNote(QString noteUgid) {
    QPointer<NoteProvider> self(this);
    const bool ok = co_await _noteService.deleteNote(noteUgid);
    if (!self || !ok) co_return ok;
    forgetCreation(noteUgid);
    stopPolling(noteUgid);
    _notes.erase(std::remove_if(_notes.begin(), _notes.end(), [&](const Note &n) { return n.noteUgid == noteUgid; }),
                 _notes.end());
    if (_selectedNote && _selectedNote->noteUgid == noteUgid) {
        _selectedNote.reset();
        _selectedNoteFiles.clear();
    }
    notify();
    co_return ok;
}

QCoro::Task<bool> NoteProvider::deleteFile(QString noteUgid, QString fileUgid) {
    QPointer<NoteProvider> self(this);
    const bool ok = co_await _noteService.deleteFile(noteUgid, fileUgid);
    if (!self || !ok) co_return ok;
    // Only the selected note's files are held here; when the file belongs to another note, nothing
    // matches and the list stays as it is.
    _selectedNoteFiles.erase(std::remove_if(_selectedNoteFiles.begin(), _selectedNoteFiles.end(),
                                            [&](const NoteFile &f) { return f.fileUgid == fileUgid; }),
                             _selectedNoteFiles.end());
    notify();
    co_return ok;
}

QCoro::Task<std::optional<NoteFolder>> NoteProvider::createFolder(QString name, QString color) {
    QPointer<NoteProvider> self(this);
    std::optional<NoteFolder> folder = co_await _folderService.createFolder(name, color);
    if (!self || !folder) co_return folder;
    // New folders go to the front, as new notes do.
    _folders.prepend(*folder);
    notify();
    co_return folder;
}

QCoro::Task<bool> NoteProvider::updateFolder(QString folderUgid, QString name, QString color) {
    QPointer<NoteProvider> self(this);
    const bool ok = co_await _folderService.updateFolder(folderUgid, name, color);
    if (!self || !ok) co_return ok;
    bool found = false;
    for (NoteFolder &f : _folders)
        if (f.folderUgid == folderUgid) {
            f = f.copyWith(name, color);
            found = true;
        }
    if (found) notify();
    co_return ok;
}

// The notes of a deleted folder are kept and become ungrouped in memory.
QCoro::Task<bool> NoteProvider::deleteFolder(QString folderUgid) {
    QPointer<NoteProvider> self(this);
    const bool ok = co_await _folderService.deleteFolder(folderUgid);
    if (!self || !ok) co_return ok;
    _folders.erase(std::remove_if(_folders.begin(), _folders.end(),
                                  [&](const NoteFolder &f) { return f.folderUgid == folderUgid; }),
                   _folders.end());
    for (Note &n : _notes)
        if (n.folderUgid == folderUgid) n.folderUgid = QString();
    // With the folder gone no note could match this filter, and the list would appear empty.
    if (_folderFilter == folderUgid) _folderFilter.reset();
    notify();
    co_return ok;
}

// ---- filters ---------------------------------------------------------------

void NoteProvider::setFolderFilter(std::optional<QString> filter) {
    // No value shows every folder, kUngrouped only notes without one, and anything else is taken
    // as a folder id.
    _folderFilter = std::move(filter);
    notify();
}

void NoteProvider::setTypeFilter(QString filter) {
    _typeFilter = std::move(filter);
    notify();
}

void NoteProvider::setThemeFilter(QString filter) {
    _themeFilter = std::move(filter);
    notify();
}

// A note must pass all three filters, and list order is kept. The type filter compares the guide
// length.
QList<Note> NoteProvider::filteredNotes() const {
    QList<Note> out;
    for (const Note &n : _notes) {
        if (_folderFilter) {
            const QString folder = n.folderUgid.value_or(QString());
            // The condition says when to skip. With filter "f1", a note in "f2" or in no folder is
            // left out; with kUngrouped, any note that has a folder is. A missing folder and an
            // empty one count the same, which moving a note and deleting a folder rely on.
            if (*_folderFilter == kUngrouped ? !folder.isEmpty() : folder != *_folderFilter) continue;
        }
        if (_themeFilter != kAll && n.noteTheme.value_or(QString()) != _themeFilter) continue;
        if (_typeFilter != kAll && n.guideLength != _typeFilter) continue;
        out.append(n);
    }
    return out;
}

// Lists each theme in use once, leaving out notes without one. The order is case-sensitive:
// "Zoology" comes before "art".
QStringList NoteProvider::availableThemes() const {
    QStringList themes;
    for (const Note &n : _notes) {
        const QString t = n.noteTheme.value_or(QString());
        if (!t.isEmpty() && !themes.contains(t)) themes.append(t);
    }
    // By character code, as the filter row lists them.
    std::sort(themes.begin(), themes.end(), [](const QString &a, const QString &b) { return a < b; });
    return themes;
}

void NoteProvider::resetForLogout() {
    // Raised first, so that loads and polls still waiting find another session when they resume
    // and drop their results.
    ++_session;
    _noteService.invalidate();
    stopAllPolling();
    // Requests from the old session must not make the next one skip its ticks.
    _polling.clear();
    _notes.clear();
    _folders.clear();
    _selectedNote.reset();
    _selectedNoteFiles.clear();
    _folderFilter.reset();
    _themeFilter = kAll;
    _typeFilter = kAll;
    // Back to the loading state, which initialize() ends once the local rows are read again.
    _isLoading = true;
    notify();
}

}  // namespace quillory
