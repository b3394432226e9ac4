/*
 * Registers, while the module is built, a cleanup step that deletes the assets of two themes.
 */
#include "features/store/store_module.h"

#include <QLatin1String>

#include "core/core.h"
#include "features/store/theme_download.service.h"
#include "services/preferences.h"
#include "services/session_cleanup.service.h"

namespace quillory {

StoreModule::StoreModule(Core &core) : _core(core) {
    // The callbacks capture the core and not the module, so the core must be alive whenever the
    // cleanup is made or run.
    _core.whenSessionCleanupMade([&core](SessionCleanup &cleanup) {
        cleanup.registerReset(ResetStage::ThemeAssets, 10, QStringLiteral("theme assets"),
                              SessionCleanup::SyncReset([&core] {
                                  for (const char *theme : {"fantasy", "anime"})
                                      ThemeDownloadService::deleteTheme(core.preferences(), QLatin1String(theme));
                              }));
    });
}

}  // namespace quillory
