/*
 * Creates the home layout service on first request and ties its logout to the session cleanup.
 */
#include "features/dashboard/dashboard_module.h"

#include "core/core.h"
#include "features/dashboard/home_layout.service.h"
#include "services/session_cleanup.service.h"

namespace quillory {

DashboardModule::DashboardModule(Core &core) : _core(core) {
    // Both wipes: the layout is the account's; the wipes remove its copy.
    core.whenSessionCleanupMade([this](SessionCleanup &cleanup) {
        cleanup.registerReset(ResetStage::Bridges, 10, QStringLiteral("home layout"), SessionCleanup::SyncReset([this] {
                                  // A service not yet created holds no layout in memory, so the
                                  // reset does not build one.
                                  if (_homeLayout) _homeLayout->onLogout();
                              }));
    });
}

// Defined here because the `unique_ptr` needs the complete service type to delete it.
DashboardModule::~DashboardModule() = default;

HomeLayoutService &DashboardModule::homeLayout() {
    if (!_homeLayout)
        _homeLayout = std::make_unique<HomeLayoutService>(_core.clock(), _core.preferences(), _core.api());
    return *_homeLayout;
}

}  // namespace quillory
