#pragma once

#include <QList>
#include <functional>
#include <memory>

namespace quillory {

class Core;
class FocusGoalSource;
class FocusPermissionGuard;
class FocusPermissionsPlatform;
class FocusProvider;
class LabelSuggestions;
class Preferences;
struct FocusScreenHooks;

// The focus timers' state objects and services, made on first use on the
// core. The features above bind to them through the hooks below.
class FocusModule {
public:
    explicit FocusModule(Core &core);
    ~FocusModule();
    FocusModule(const FocusModule &) = delete;
    FocusModule &operator=(const FocusModule &) = delete;

    Core &core() { return _core; }
    // A module answers for the core and the modules it stands on.
    operator Core &() { return _core; }

    FocusProvider &focusProvider();
    // Where the feature keeps its offline data, a file of its own.
    std::shared_ptr<Preferences> store();
    // The runner's notification permission, for the focus timers, the alarm
    // settings and the menu-bar panel.
    FocusPermissionsPlatform &focusPermissions();
    // Asks for what started timers need, one dialog at a time.
    FocusPermissionGuard &focusPermissionGuard();
    // Where the focus screens open their sheets: the app's editor, managers
    // and cards unless a test puts others in.
    FocusScreenHooks &focusScreenHooks();
    // The names offered for new focus labels.
    LabelSuggestions &labelSuggestions();

    // Run when the focus object is made (its tasks, the menu bar's feed), in
    // the order the features registered; at once when it is made already.
    void whenFocusMade(std::function<void(FocusProvider &)> bind);
    // The features above fill in the slots of the focus views.
    void whenScreenHooksMade(std::function<void(FocusScreenHooks &)> fill);

private:
    Core &_core;
    QList<std::function<void(FocusProvider &)>> _onFocus;
    QList<std::function<void(FocusScreenHooks &)>> _onScreenHooks;
    std::unique_ptr<FocusScreenHooks> _focusScreenHooks;
    FocusProvider *_focusProvider = nullptr;
    FocusPermissionsPlatform *_focusPermissions = nullptr;  // a child of the core
    FocusPermissionGuard *_focusPermissionGuard = nullptr;
    LabelSuggestions *_labelSuggestions = nullptr;  // a child of the core
};

}  // namespace quillory
