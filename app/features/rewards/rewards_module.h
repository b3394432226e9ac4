#pragma once

#include <memory>

namespace quillory {

class Core;
class StarTotal;

// Stars and the activity streak: what the focus timers, the shell and the
// dashboard read and write of the user's rewards.
class RewardsModule {
public:
    explicit RewardsModule(Core &core);
    ~RewardsModule();
    RewardsModule(const RewardsModule &) = delete;
    RewardsModule &operator=(const RewardsModule &) = delete;

    Core &core() { return _core; }
    operator Core &() { return _core; }

    // The user's star total.
    StarTotal &starTotal();

private:
    Core &_core;
    std::unique_ptr<StarTotal> _starTotal;
};

}  // namespace quillory
