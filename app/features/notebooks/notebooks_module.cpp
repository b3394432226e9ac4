/*
 * Creates the notes' services and provider on first use and owns them for the module's lifetime.
 * The provider is built on both services, so asking for it makes them too, and it is registered
 * then to be reset at logout.
 */
#include "features/notebooks/notebooks_module.h"

#include "core/core.h"
#include "features/notebooks/note.provider.h"
#include "features/notebooks/note.service.h"
#include "features/notebooks/note_folder.service.h"
#include "services/session_cleanup.service.h"

namespace quillory {

NotebooksModule::NotebooksModule(Core &core) : _core(core) {}

NotebooksModule::~NotebooksModule() {
    // Unregistered before the delete, because the callback reaches through `this` to the provider.
    // The IfMade accessor keeps teardown from creating the cleanup service.
    if (_cleanupId >= 0 && _core.sessionCleanupIfMade()) _core.sessionCleanupIfMade()->unregisterReset(_cleanupId);
    // Deleted here, before the members holding the services it was given are destroyed.
    delete _noteProvider;
}

NoteService &NotebooksModule::noteService() {
    if (!_noteService) _noteService = std::make_unique<NoteService>(_core.api(), _core.database(), _core.clock());
    return *_noteService;
}

NoteFolderService &NotebooksModule::noteFolderService() {
    if (!_folderService)
        _folderService = std::make_unique<NoteFolderService>(_core.api(), _core.database(), _core.clock());
    return *_folderService;
}

NoteProvider &NotebooksModule::noteProvider() {
    if (!_noteProvider) {
        _noteProvider = new NoteProvider(noteService(), noteFolderService(), _core.clock(),
                                         _core.featureStore(QStringLiteral("notebooks"), {}));
        _cleanupId = _core.sessionCleanup().registerReset(
            ResetStage::StateObjects, 50, QStringLiteral("notebooks"),
            SessionCleanup::SyncReset([this] { _noteProvider->resetForLogout(); }));
    }
    return *_noteProvider;
}

QCoro::Task<void> NotebooksModule::syncStep(std::function<void(const QString &)> progress) {
    NoteService &service = noteService();
    // If the list fails, the exception leaves here and no content is fetched.
    co_await service.syncNotes();
    co_await service.syncAllContent(std::move(progress));
}

}  // namespace quillory
