#include "features/notebooks/notebooks_module.h"

#include "core/core.h"
#include "features/notebooks/note.provider.h"

namespace quillory {

NotebooksModule::~NotebooksModule() {
    delete _noteProvider;
}

NoteProvider &NotebooksModule::noteProvider() {
    if (!_noteProvider) _noteProvider = new NoteProvider(&_core);
    return *_noteProvider;
}

}  // namespace quillory
