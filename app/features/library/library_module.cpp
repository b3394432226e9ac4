/*
 * Sets the platform's speech engine as the module's default and creates the library tab, which is
 * handed the module itself.
 */
#include "features/library/library_module.h"

#include "core/media.h"
#include "features/library/ui/library_widget.h"

namespace quillory {

// The factory is stored here, not run, so no engine is created yet.
LibraryModule::LibraryModule(Core &core) : _core(core), _speechEngines([] { return makeSystemTtsEngine(); }) {}

QWidget *LibraryModule::createTab(std::function<void()> onDeckAdded, QWidget *parent) {
    return new LibraryWidget(*this, std::move(onDeckAdded), parent);
}

}  // namespace quillory
