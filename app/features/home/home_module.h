/*
 * Bundles references to the core and the feature modules, and hands them out through named
 * accessors and implicit conversions. It creates and destroys none of them, so whoever builds it
 * must keep them alive for as long as it is used.
 */
#pragma once

namespace quillory {

// Forward declarations are enough because only references are held and returned; code that calls
// into a module includes that module's own header.
class CloudModule;
class Core;
class DecksModule;
class FocusModule;
class GoalModule;
class LibraryModule;
class MenuBarModule;
class NotebooksModule;
class PlannerModule;
class RemindersModule;
class SettingsModule;
class SignInModule;
class StudyModule;
class TextActionsModule;
class TodoModule;

// The shell: the home screen, its rail, top bar and side menu show what the
// features below offer.
class HomeModule {
public:
    // Being references, all of these must be bound when the struct is made, and none can be
    // rebound later. Unnamed initialisers follow this order.
    struct Features {
        SettingsModule &settings;
        FocusModule &focus;
        RemindersModule &reminders;
        GoalModule &goal;
        TodoModule &todo;
        PlannerModule &planner;
        MenuBarModule &menuBar;
        DecksModule &decks;
        StudyModule &study;
        TextActionsModule &textActions;
        LibraryModule &library;
        SignInModule &signIn;
        NotebooksModule &notebooks;
        CloudModule &cloud;
    };
    HomeModule(Core &core, Features features) : _core(core), _features(features) {}
    HomeModule(const HomeModule &) = delete;
    HomeModule &operator=(const HomeModule &) = delete;

    Core &core() { return _core; }
    // A module answers for the core and the modules it stands on.
    operator Core &() { return _core; }
    // These conversions are implicit, so a non-const HomeModule can be passed straight to a
    // function such as islandSceneSeamsOf, which takes a GoalModule &. A call whose overloads take
    // two different modules is ambiguous and needs the named accessor.
    operator SettingsModule &() { return settings(); }
    operator FocusModule &() { return focus(); }
    operator RemindersModule &() { return reminders(); }
    operator GoalModule &() { return goal(); }
    operator TodoModule &() { return todo(); }
    operator PlannerModule &() { return planner(); }
    operator MenuBarModule &() { return menuBar(); }
    operator DecksModule &() { return decks(); }
    operator StudyModule &() { return study(); }
    operator TextActionsModule &() { return textActions(); }
    operator LibraryModule &() { return library(); }
    operator SignInModule &() { return signIn(); }
    operator NotebooksModule &() { return notebooks(); }
    operator CloudModule &() { return cloud(); }
    SettingsModule &settings() { return _features.settings; }
    FocusModule &focus() { return _features.focus; }
    RemindersModule &reminders() { return _features.reminders; }
    GoalModule &goal() { return _features.goal; }
    TodoModule &todo() { return _features.todo; }
    PlannerModule &planner() { return _features.planner; }
    MenuBarModule &menuBar() { return _features.menuBar; }
    DecksModule &decks() { return _features.decks; }
    StudyModule &study() { return _features.study; }
    TextActionsModule &textActions() { return _features.textActions; }
    LibraryModule &library() { return _features.library; }
    SignInModule &signIn() { return _features.signIn; }
    NotebooksModule &notebooks() { return _features.notebooks; }
    CloudModule &cloud() { return _features.cloud; }

private:
    Core &_core;
    // A copy of the struct passed in, but its references still name the caller's modules.
    Features _features;
};

}  // namespace quillory
