#pragma once

#include <memory>

namespace quillory {

class Core;
class MenuBarModule;
class TextActionDecks;
class TextActionsService;

// The runner's text panel and the in-app text actions; bound to the locale
// object when that is made.
class TextActionsModule {
public:
    TextActionsModule(Core &core, MenuBarModule &menuBar);
    ~TextActionsModule();
    TextActionsModule(const TextActionsModule &) = delete;
    TextActionsModule &operator=(const TextActionsModule &) = delete;

    Core &core() { return _core; }
    // A module answers for the core and the modules it stands on.
    operator Core &() { return _core; }

    TextActionsService &textActions();

private:
    Core &_core;
    MenuBarModule &_menuBar;
    std::unique_ptr<TextActionDecks> _textActionDecks;
    std::unique_ptr<TextActionsService> _textActions;
};

}  // namespace quillory
