#include "features/cloud/cloud_module.h"

#include "core/core.h"
#include "features/cloud/cloud_files.provider.h"
#include "features/cloud/desktop_drag_out.h"
#include "services/api.service.h"
#include "services/cloud_file_cache.service.h"
#include "services/file_folder.service.h"
#include "services/session_cleanup.service.h"
#include "utils/async.h"

namespace quillory {

CloudModule::CloudModule(Core &core) : _core(core) {
    // After the outbox on every reconnection.
    _core.onlineServices().syncMirror = [&core] {
        detach(CloudFileCacheService::syncAll(), &core, "Mirror pass after reconnection");
    };
}

CloudModule::~CloudModule() {
    if (_dragOut && _core.sessionCleanupIfMade()) _core.sessionCleanupIfMade()->unregisterReset(_dragOutReset);
    _core.onlineServices().syncMirror = nullptr;
    delete _cloudFilesProvider;
}

CloudFilesProvider &CloudModule::cloudFilesProvider() {
    if (!_cloudFilesProvider) _cloudFilesProvider = new CloudFilesProvider(&_core);
    return *_cloudFilesProvider;
}

DesktopDragOut &CloudModule::desktopDragOut() {
    if (!_dragOut) {
        _dragOut = std::make_unique<DesktopDragOut>(_core.clock());
        _dragOutReset =
            _core.sessionCleanup().registerReset(ResetStage::StateObjects, 60, QStringLiteral("desktop drag-out"),
                                                 SessionCleanup::SyncReset([this] { _dragOut->reset(); }));
    }
    return *_dragOut;
}

QCoro::Task<void> CloudModule::firstFullSync(std::function<void(const QString &)> progress) {
    const auto token = ApiService::token();
    co_await FileFolderService::getFolders();
    // Each part goes on only while the session (and the app) does.
    if (!ApiService::isSession(token)) co_return;
    co_await FileFolderService::syncAllFiles(progress);
    if (!ApiService::isSession(token)) co_return;
    co_await CloudFileCacheService::syncAll(progress);
}

}  // namespace quillory
