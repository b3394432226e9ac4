#pragma once

namespace quillory {

class Core;

// The store's state: today the downloaded theme assets, which the account
// clear deletes.
class StoreModule {
public:
    explicit StoreModule(Core &core);
    StoreModule(const StoreModule &) = delete;
    StoreModule &operator=(const StoreModule &) = delete;

    Core &core() { return _core; }
    operator Core &() { return _core; }

private:
    Core &_core;
};

}  // namespace quillory
