/*
 * Runs the creation of a note as one sequence on the provider: create, attach the sources of the
 * chosen mode, start the poll. A failure along the way is turned into a text for the user, and a
 * note that already exists is deleted again. The provider may be destroyed during any await, so it
 * is checked before it is used again.
 */
#include "features/notebooks/note_creation.h"

#include <QPointer>

#include "features/notebooks/note.provider.h"
#include "services/server_error_localizer.h"
#include "services/stores/store_support.h"

namespace quillory {

// Counts only the list of the active mode; a link counts as one even when its text is blank.
int NoteDraft::sourcesSent() const {
    switch (source) {
        case Source::Cloud:
            return int(cloudFileUgids.size());
        case Source::Files:
            return int(filePaths.size());
        case Source::Link:
            return 1;
    }
    return 0;
}

QCoro::Task<NoteCreationResult> createNoteWithSources(NoteProvider &provider, NoteDraft draft) {
    QPointer<NoteProvider> self(&provider);
    NoteCreationResult result;
    std::optional<Note> note;
    QString failure;
    bool failed = false;
    try {
        note = co_await provider.createNote(draft.title.trimmed(), draft.outputLanguage, draft.guideLength,
                                            draft.noteTheme);
        if (!self || !note) co_return result;
        // Stored before the sources are attached, because the rollback below relies on it to know
        // that there is a note to delete.
        result.noteUgid = note->noteUgid;
        const QString id = note->noteUgid;
        // A mode with nothing to send attaches nothing, and the note still counts as created and
        // is polled.
        if (draft.source == NoteDraft::Source::Cloud && !draft.cloudFileUgids.isEmpty())
            co_await provider.copyCloudFiles(id, draft.cloudFileUgids);
        else if (draft.source == NoteDraft::Source::Files && !draft.filePaths.isEmpty())
            co_await provider.uploadFiles(id, draft.filePaths);
        else if (draft.source == NoteDraft::Source::Link && !draft.link.trimmed().isEmpty())
            co_await provider.addYoutube(id, draft.link.trimmed());
        // With the provider gone the result carries the id, but created stays false and there is
        // no message.
        if (!self) co_return result;
        provider.startPolling(id);
        result.created = true;
        co_return result;
    } catch (const std::exception &e) {
        // C++ forbids co_await inside a catch block, so the failure is only recorded here and the
        // rollback runs after it.
        failed = true;
        failure = localizeServerError(e, draft.sourcesSent());
    }
    if (!failed) co_return result;
    // When createNote itself threw there is no id, and so nothing to delete. After a rollback the
    // id stays in the result, so callers must go by created.
    if (self && result.noteUgid) {
        try {
            co_await provider.deleteNote(*result.noteUgid);
        } catch (const std::exception &e) {
            // Left to the creation journal, which removes it at the next start.
            store_detail::logLine(QStringLiteral("[NoteService] Rollback delete failed: ") +
                                  QString::fromUtf8(e.what()));
        }
    }
    result.message = failure;
    co_return result;
}

}  // namespace quillory
