/*
 * Wires the cloud mirror into the core's shared services and hands out two objects it makes on
 * first use. The constructor installs three hooks: a mirror pass after reconnection, the outbox's
 * access to the mirror cache, and a wipe at session cleanup. The accessors register a cleanup
 * reset along with the object they make. The destructor takes back those resets and the
 * reconnection hook before the objects go.
 */
#include "features/cloud/cloud_module.h"

#include <QPointer>

#include "core/core.h"
#include "features/cloud/cloud_file_cache.service.h"
#include "features/cloud/cloud_files.provider.h"
#include "features/cloud/desktop_drag_out.h"
#include "services/api.service.h"
#include "services/file_folder.service.h"
#include "services/outbox.service.h"
#include "services/session_cleanup.service.h"
#include "utils/async.h"
#include "utils/clock.h"

namespace quillory {

CloudModule::CloudModule(Core &core) : _core(core) {
    // After the outbox on every reconnection.
    _core.onlineServices().syncMirror = [&core] {
        // Captures the core rather than the module, and runs detached, so the hook returns without
        // waiting for the pass.
        detach(CloudFileCacheService::syncAll(core.clock()), &core, "Mirror pass after reconnection");
    };
    // The outbox moves a sent upload's staged copy into the mirror and
    // forgets the copies of refused edits.
    _core.whenOutboxMade([](Outbox &outbox) {
        OutboxMirror mirror;
        mirror.adopt = [](CloudFile file, QString staged) {
            return CloudFileCacheService::adoptFile(std::move(file), std::move(staged));
        };
        mirror.decodeAnnotations = [](const QString &path) {
            return CloudFileCacheService::decodeAnnotationsFile(path);
        };
        mirror.evictContent = [](const QString &ugid) { CloudFileCacheService::evictContent(ugid); };
        mirror.evictAnnotations = [](const QString &ugid) { CloudFileCacheService::evictAnnotations(ugid); };
        outbox.setMirror(std::move(mirror));
    });
    // Both wipes empty the mirror with the other temporary files.
    _core.whenSessionCleanupMade([this](SessionCleanup &cleanup) {
        _mirrorWipe = cleanup.registerReset(ResetStage::TempFiles, 10, QStringLiteral("cloud mirror"),
                                            SessionCleanup::SyncReset([] { CloudFileCacheService::wipeAll(); }));
    });
}

CloudModule::~CloudModule() {
    // No cleanup means no resets to take back. `_dragOut` stands for its own handle, as both are
    // set together.
    if (SessionCleanup *cleanup = _core.sessionCleanupIfMade()) {
        if (_dragOut) cleanup->unregisterReset(_dragOutReset);
        if (_providerReset) cleanup->unregisterReset(_providerReset);
        if (_mirrorWipe) cleanup->unregisterReset(_mirrorWipe);
    }
    _core.onlineServices().syncMirror = nullptr;
    // Deleted after its reset is unregistered, because that reset dereferences the pointer.
    delete _cloudFilesProvider;
}

CloudFilesProvider &CloudModule::cloudFilesProvider() {
    if (!_cloudFilesProvider) {
        _cloudFilesProvider = new CloudFilesProvider(_core, nullptr, &_core);
        // Registered only once the provider exists, so the reset can use the pointer unchecked.
        _providerReset = _core.sessionCleanup().registerReset(
            ResetStage::StateObjects, 60, QStringLiteral("cloud files"),
            SessionCleanup::SyncReset([this] { _cloudFilesProvider->resetForLogout(); }));
    }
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
    // The sync may outlive the module; the clock is held, not the module.
    const QPointer<Clock> clock(&_core.clock());
    // Taken before the first wait, so the later checks compare against the session that started
    // the sync.
    const auto token = ApiService::token();
    co_await FileFolderService::getFolders();
    // Each part goes on only while the session (and the app) does.
    if (!ApiService::isSession(token)) co_return;
    co_await FileFolderService::syncAllFiles(progress);
    // The clock is checked only here, just before its one use, since it may have gone during the
    // waits.
    if (!ApiService::isSession(token) || !clock) co_return;
    co_await CloudFileCacheService::syncAll(*clock, progress);
}

}  // namespace quillory
