#pragma once

namespace quillory {

class Core;
class CloudFilesProvider;

// The cloud files and their mirror.
class CloudModule {
public:
    explicit CloudModule(Core &core) : _core(core) {}
    ~CloudModule();
    CloudModule(const CloudModule &) = delete;
    CloudModule &operator=(const CloudModule &) = delete;

    Core &core() { return _core; }
    // A module answers for the core and the modules it stands on.
    operator Core &() { return _core; }

    CloudFilesProvider &cloudFilesProvider();

private:
    Core &_core;
    CloudFilesProvider *_cloudFilesProvider = nullptr;
};

}  // namespace quillory
