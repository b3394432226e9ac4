#pragma once

namespace quillory {

class Core;
class FocusModule;
class MediaModule;
class MenuBarPanelBinder;
class MenuBarService;
class RemindersModule;
class TodoModule;

// The App's side of the runner's menu bar and its panel, fed by the focus
// timers, the todo lists, the reminders and the audio player.
class MenuBarModule {
public:
    MenuBarModule(Core &core, MediaModule &media, FocusModule &focus, RemindersModule &reminders, TodoModule &todo);
    ~MenuBarModule();
    MenuBarModule(const MenuBarModule &) = delete;
    MenuBarModule &operator=(const MenuBarModule &) = delete;

    Core &core() { return _core; }
    // A module answers for the core and the modules it stands on.
    operator Core &() { return _core; }
    operator FocusModule &() { return focus(); }
    operator RemindersModule &() { return reminders(); }
    operator TodoModule &() { return todo(); }
    FocusModule &focus() { return _focus; }
    RemindersModule &reminders() { return _reminders; }
    TodoModule &todo() { return _todo; }

    MenuBarService &menuBarService();
    // Joins the runner's menu-bar panel to the todo lists, timers and reminders.
    MenuBarPanelBinder &menuBarPanelBinder();
    MenuBarPanelBinder *menuBarPanelBinderIfMade() const { return _menuBarPanelBinder; }

private:
    Core &_core;
    FocusModule &_focus;
    RemindersModule &_reminders;
    TodoModule &_todo;
    MenuBarService *_menuBarService = nullptr;  // a child of the core
    MenuBarPanelBinder *_menuBarPanelBinder = nullptr;
};

}  // namespace quillory
