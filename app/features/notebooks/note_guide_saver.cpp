/*
 * Saves edits to single guide sections one after another, although each save sends the whole
 * guide. Every call waits for the one before it and only then reads the newest guide, so two quick
 * edits do not overwrite each other. The chain is made of shared events that outlive this object.
 */
#include "features/notebooks/note_guide_saver.h"

#include <QPointer>
#include <chrono>

#include "features/notebooks/note.provider.h"
#include "utils/async.h"

namespace quillory {

NoteGuideSaver::NoteGuideSaver(NoteProvider &provider, QString noteUgid, QObject *parent)
    : QObject(parent), _provider(provider), _noteUgid(std::move(noteUgid)) {}

NoteGuideSaver::~NoteGuideSaver() = default;

bool NoteGuideSaver::busy() const {
    // Counts the running save and those still waiting for their turn.
    return _queued > 0;
}

// The provider's copy moves on with each accepted save and each poll.
StudyGuide NoteGuideSaver::latest() const {
    const auto &selected = _provider.selectedNote();
    if (selected && selected->noteUgid == _noteUgid && selected->studyGuide && !selected->studyGuide->isEmpty())
        return StudyGuide::fromJsonString(*selected->studyGuide);
    return _shown;
}

QCoro::Task<void> NoteGuideSaver::save(int index, QString content) {
    QPointer<NoteGuideSaver> self(this);
    // Taking the previous event and leaving the own one happen without an await between them, so
    // calls queue in the order they were made.
    const std::shared_ptr<AsyncEvent> before = _last;
    auto mine = std::make_shared<AsyncEvent>();
    _last = mine;
    ++_queued;
    // An event that has already fired would not signal again, so waiting for it is skipped.
    if (before && !before->isFired())
        co_await waitForSignal(before.get(), &AsyncEvent::fired, this, std::chrono::milliseconds(-1));
    if (!self) {
        mine->fire();
        co_return;
    }
    // Must be read after the wait: if sections 0 and 1 are edited together, the second save then
    // starts from a guide that already holds the first edit.
    StudyGuide guide = latest();
    bool failed = false;
    std::exception_ptr error;
    // An index outside the guide sends nothing, but still passes the turn on below.
    if (index >= 0 && index < guide.sections.size()) {
        guide.sections[index] = guide.sections[index].copyWith(content);
        const QString json = guide.toJsonString();
        try {
            co_await _provider.updateGuide(_noteUgid, json);
        } catch (...) {
            failed = true;
            error = std::current_exception();
        }
    }
    if (self) --_queued;
    // Fires on failure too and before the rethrow, or the next save would wait for a turn that
    // never comes.
    mine->fire();
    if (failed) std::rethrow_exception(error);
}

}  // namespace quillory
