#include "features/rewards/rewards_module.h"

#include "core/core.h"
#include "features/rewards/user_stars.service.h"
#include "services/session_cleanup.service.h"

namespace quillory {

RewardsModule::RewardsModule(Core &core) : _core(core) {
    // The logout empties the total; an account switch keeps it until the
    // next account's total arrives.
    core.whenSessionCleanupMade([this](SessionCleanup &cleanup) {
        cleanup.registerReset(ResetStage::LogoutOnly, 0, QStringLiteral("stars"), SessionCleanup::SyncReset([this] {
                                  if (_starTotal) _starTotal->reset();
                              }));
    });
}

RewardsModule::~RewardsModule() = default;

StarTotal &RewardsModule::starTotal() {
    if (!_starTotal) _starTotal = std::make_unique<StarTotal>(_core.preferences());
    return *_starTotal;
}

}  // namespace quillory
