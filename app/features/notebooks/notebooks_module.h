#pragma once

namespace quillory {

class Core;
class NoteProvider;

// The notes and notebooks.
class NotebooksModule {
public:
    explicit NotebooksModule(Core &core) : _core(core) {}
    ~NotebooksModule();
    NotebooksModule(const NotebooksModule &) = delete;
    NotebooksModule &operator=(const NotebooksModule &) = delete;

    Core &core() { return _core; }
    // A module answers for the core and the modules it stands on.
    operator Core &() { return _core; }

    NoteProvider &noteProvider();

private:
    Core &_core;
    NoteProvider *_noteProvider = nullptr;
};

}  // namespace quillory
