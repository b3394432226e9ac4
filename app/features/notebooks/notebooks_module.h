#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace quillory {

class Core;
struct CloudFile;
struct NoteTutorInputs;
class NoteFolderService;
class NoteProvider;
class NoteService;

// The notes and notebooks.
class NotebooksModule {
public:
    explicit NotebooksModule(Core &core);
    ~NotebooksModule();
    NotebooksModule(const NotebooksModule &) = delete;
    NotebooksModule &operator=(const NotebooksModule &) = delete;

    Core &core() { return _core; }
    // A module answers for the core and the modules it stands on.
    operator Core &() { return _core; }

    NoteService &noteService();
    NoteFolderService &noteFolderService();
    NoteProvider &noteProvider();

    // Filled by the features above: the tutor's chat for a note's section,
    // and the cloud's file picker. Unset, the note pages fall back to a
    // notice and to their own least picker.
    std::function<void(QWidget *context, const NoteTutorInputs &inputs)> openTutor;
    std::function<void(QWidget *context, bool papercraft, std::function<void(const QList<CloudFile> &)> onSelected)>
        pickCloud;

    // The full sync's notes step: the list, then the guides still missing.
    QCoro::Task<void> syncStep(std::function<void(const QString &)> progress);

private:
    Core &_core;
    std::unique_ptr<NoteService> _noteService;
    std::unique_ptr<NoteFolderService> _folderService;
    NoteProvider *_noteProvider = nullptr;
    int _cleanupId = -1;
};

}  // namespace quillory
