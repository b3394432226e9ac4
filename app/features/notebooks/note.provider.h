#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "features/notebooks/note.model.h"
#include "features/notebooks/note_file.model.h"
#include "features/notebooks/note_folder.model.h"
#include "utils/clock.h"

namespace quillory {

class NoteFolderService;
class NoteService;
class Preferences;

// The notebooks' state: the notes and folders, the note open in the detail,
// the list filters, and one 5 s poll per note whose guide is being built.
// Every change goes to the service first; the lists change after it
// accepted it.
class NoteProvider : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPollMs = 5000;
    static inline const QString kUngrouped = QStringLiteral("__ungrouped__");
    static inline const QString kAll = QStringLiteral("all");
    // The notes being created, kept until their sources are attached, so
    // that one cut off half-way is finished or removed at the next start.
    static inline const QString kJournalKey = QStringLiteral("note_creations_v1");

    // `journal` keeps the creations in flight; `clock` paces the polls.
    NoteProvider(NoteService &notes, NoteFolderService &folders, Clock &clock, std::shared_ptr<Preferences> journal,
                 QObject *parent = nullptr);
    ~NoteProvider() override;

    const QList<Note> &notes() const { return _notes; }
    const QList<NoteFolder> &folders() const { return _folders; }
    const std::optional<Note> &selectedNote() const { return _selectedNote; }
    const QList<NoteFile> &selectedNoteFiles() const { return _selectedNoteFiles; }
    bool isLoading() const { return _isLoading; }
    const std::optional<QString> &folderFilter() const { return _folderFilter; }
    const QString &themeFilter() const { return _themeFilter; }
    const QString &typeFilter() const { return _typeFilter; }

    QCoro::Task<void> initialize();
    QCoro::Task<void> refreshAll();
    QCoro::Task<void> fetchNotes();
    QCoro::Task<void> loadFolders();
    QCoro::Task<void> loadLocalNotes();
    QCoro::Task<void> loadLocalFolders();

    QCoro::Task<void> selectNote(QString noteUgid);
    void clearSelection();

    QCoro::Task<std::optional<Note>> createNote(QString title, QString outputLanguage, QString guideLength,
                                                QString noteTheme);
    QCoro::Task<QList<NoteFile>> uploadFiles(QString noteUgid, QStringList filePaths);
    QCoro::Task<QList<NoteFile>> copyCloudFiles(QString noteUgid, QStringList cloudFileUgids);
    QCoro::Task<std::optional<NoteFile>> addYoutube(QString noteUgid, QString youtubeUrl);

    void startPolling(const QString &noteUgid);
    void stopPolling(const QString &noteUgid);
    void stopAllPolling();
    bool isPolling(const QString &noteUgid) const { return _pollTimers.contains(noteUgid); }
    int pollCount() const { return int(_pollTimers.size()); }
    // Whether a poll's request for the note is still out.
    bool isFetching(const QString &noteUgid) const { return _polling.contains(noteUgid); }

    QCoro::Task<bool> updateGuide(QString noteUgid, QString guideJson);
    QCoro::Task<bool> renameNote(QString noteUgid, QString title);
    QCoro::Task<bool> moveNoteToFolder(QString noteUgid, std::optional<QString> folderUgid);
    QCoro::Task<bool> deleteNote(QString noteUgid);
    QCoro::Task<bool> deleteFile(QString noteUgid, QString fileUgid);

    QCoro::Task<std::optional<NoteFolder>> createFolder(QString name, QString color);
    QCoro::Task<bool> updateFolder(QString folderUgid, QString name, QString color);
    QCoro::Task<bool> deleteFolder(QString folderUgid);

    void setFolderFilter(std::optional<QString> filter);
    void setTypeFilter(QString filter);
    void setThemeFilter(QString filter);
    QList<Note> filteredNotes() const;
    QStringList availableThemes() const;
    int totalNotesCount() const { return int(_notes.size()); }

    void resetForLogout();

Q_SIGNALS:
    void changed();

private:
    struct Creation {
        QString key;   // the create's Idempotency-Key
        QString note;  // empty until the create's reply
        QString title, outputLanguage, guideLength, noteTheme;
    };
    void notify() { Q_EMIT changed(); }
    void armPoll(const QString &noteUgid);
    QCoro::Task<void> pollTick(QString noteUgid);
    void replaceNote(const Note &note);
    QList<Creation> journal() const;
    void writeJournal(const QList<Creation> &entries);
    void forgetCreation(const QString &noteUgid);
    QCoro::Task<void> finishCutCreations();

    NoteService &_noteService;
    NoteFolderService &_folderService;
    Clock &_clock;
    std::shared_ptr<Preferences> _journal;
    QList<Note> _notes;
    QList<NoteFolder> _folders;
    std::optional<Note> _selectedNote;
    QList<NoteFile> _selectedNoteFiles;
    bool _isLoading = true;
    std::optional<QString> _folderFilter;
    QString _themeFilter = kAll;
    QString _typeFilter = kAll;
    QHash<QString, Clock::TimerId> _pollTimers;
    // Notes whose poll request is still out: a tick then is skipped.
    QSet<QString> _polling;
    // Moves on at every sign-out: work begun before it drops its result.
    quint64 _session = 0;
};

}  // namespace quillory
