#include "features/todo/todo_module.h"

#include "core/core.h"
#include "features/focus/focus.provider.h"
#include "features/focus/focus_module.h"
#include "features/todo/todo.provider.h"
#include "features/todo/todo.repository.h"
#include "features/todo/todo_focus_tasks.h"
#include "features/todo/ui/todo_hooks.h"
#include "providers/connection.provider.h"
#include "utils/async.h"

namespace quillory {

TodoModule::TodoModule(Core &core, FocusModule &focus) : _core(core), _focus(focus) {
    focus.whenFocusMade([this](FocusProvider &provider) {
        _todoFocusTasks = new TodoFocusTasks(todoProvider(), &_core);
        provider.bindTasks(_todoFocusTasks);
    });
}

TodoModule::~TodoModule() {
    // Deleting a QObject takes it off its parent's list, so the core does not delete it again. If
    // none was made, this does nothing.
    delete _todoProvider;
}

std::shared_ptr<Preferences> TodoModule::store() {
    return _core.featureStore(QStringLiteral("todo"),
                              {QLatin1String(TodoRepository::kCacheKey), QLatin1String(TodoRepository::kSelectionKey),
                               QLatin1String(TodoRepository::kUnreadableKey)});
}

TodoProvider &TodoModule::todoProvider() {
    if (!_todoProvider) {
        TodoProvider::Seams seams;
        seams.repository = TodoRepository(TodoRepository::of(
            _core.featureStore(QStringLiteral("todo"),
                               {QLatin1String(TodoRepository::kCacheKey), QLatin1String(TodoRepository::kSelectionKey),
                                QLatin1String(TodoRepository::kUnreadableKey)})));
        _todoProvider = new TodoProvider({_core.clock(), _core.preferences(), _core.sessionCleanup(), _core.notices()},
                                         std::move(seams), &_core);
        // Registered once, together with the provider. A list that has not been loaded is not
        // synced just because the connection returns.
        _core.connectionProvider().appendOnOnline(QStringLiteral("todo"), [this] {
            if (_todoProvider->isLoaded()) detach(_todoProvider->syncNow(true), _todoProvider, "[Todo] back online");
        });
    }
    return *_todoProvider;
}

TodoScreenHooks &TodoModule::todoScreenHooks() {
    if (!_todoScreenHooks) {
        _todoScreenHooks = std::make_unique<TodoScreenHooks>();
        // Loops over a copy because a callback may itself call whenScreenHooksMade(), which
        // appends to the list. The hooks already exist by then, so that addition is filled at
        // once.
        for (const auto &fill : QList(_onScreenHooks)) fill(*_todoScreenHooks);
    }
    return *_todoScreenHooks;
}

void TodoModule::whenScreenHooksMade(std::function<void(TodoScreenHooks &)> fill) {
    if (_todoScreenHooks) fill(*_todoScreenHooks);
    _onScreenHooks.append(std::move(fill));
}

}  // namespace quillory
