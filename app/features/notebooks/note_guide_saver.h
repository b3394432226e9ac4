#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <memory>

#include "features/notebooks/study_guide.model.h"

namespace quillory {

class AsyncEvent;
class NoteProvider;

// Sends a note's section edits one after the other, each as a whole guide
// built on the guide the save before it left, so that two edits saved at
// overlapping times both reach the service.
class NoteGuideSaver : public QObject {
public:
    NoteGuideSaver(NoteProvider &provider, QString noteUgid, QObject *parent = nullptr);
    ~NoteGuideSaver() override;

    // The guide the detail shows; used while no save has changed it.
    void setShown(const StudyGuide &guide) { _shown = guide; }
    // Replaces section `index`'s content and sends the guide; throws what
    // the service's refusal threw (the guide stays as it was).
    QCoro::Task<void> save(int index, QString content);
    // Whether a save is out or waiting.
    bool busy() const;

private:
    StudyGuide latest() const;

    NoteProvider &_provider;
    QString _noteUgid;
    StudyGuide _shown;
    std::shared_ptr<AsyncEvent> _last;  // fires when the last save queued ends
    int _queued = 0;
};

}  // namespace quillory
