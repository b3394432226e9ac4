#pragma once

#include <QList>
#include <functional>
#include <memory>

namespace quillory {

class Core;
class FocusModule;
class Preferences;
class TodoFocusTasks;
class TodoProvider;
struct TodoScreenHooks;

// The todo lists' state object and the slots of its views. The lists are
// the focus timers' tasks.
class TodoModule {
public:
    TodoModule(Core &core, FocusModule &focus);
    ~TodoModule();
    TodoModule(const TodoModule &) = delete;
    TodoModule &operator=(const TodoModule &) = delete;

    Core &core() { return _core; }
    // A module answers for the core and the modules it stands on.
    operator Core &() { return _core; }
    operator FocusModule &() { return focus(); }
    FocusModule &focus() { return _focus; }

    TodoProvider &todoProvider();
    // Where the feature keeps its offline data, a file of its own.
    std::shared_ptr<Preferences> store();
    TodoScreenHooks &todoScreenHooks();
    // The features above fill in the slots of the todo views.
    void whenScreenHooksMade(std::function<void(TodoScreenHooks &)> fill);

private:
    Core &_core;
    FocusModule &_focus;
    QList<std::function<void(TodoScreenHooks &)>> _onScreenHooks;
    std::unique_ptr<TodoScreenHooks> _todoScreenHooks;
    TodoProvider *_todoProvider = nullptr;
    TodoFocusTasks *_todoFocusTasks = nullptr;  // a child of the core
};

}  // namespace quillory
