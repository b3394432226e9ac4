#include "features/menu_bar/menu_bar_module.h"

#include "core/core.h"
#include "features/focus/focus_module.h"
#include "features/media/media_module.h"
#include "features/menu_bar/focus_menu_bar_feed.h"
#include "features/menu_bar/menu_bar.service.h"
#include "features/menu_bar/ui/menu_bar_panel_binder.h"
#include "features/reminders/reminders_module.h"
#include "features/todo/todo_module.h"
#include "providers/locale.provider.h"
#include "services/session_cleanup.service.h"

namespace quillory {

MenuBarModule::MenuBarModule(Core &core, MediaModule &media, FocusModule &focus, RemindersModule &reminders,
                             TodoModule &todo)
    : _core(core), _focus(focus), _reminders(reminders), _todo(todo) {
    // The panel signs out, then the menu bar forgets what it was sent.
    core.whenSessionCleanupMade([this](SessionCleanup &cleanup) {
        cleanup.registerReset(ResetStage::PanelLogout, 10, QStringLiteral("menu-bar panel"),
                              SessionCleanup::SyncReset([this] {
                                  if (_menuBarPanelBinder) _menuBarPanelBinder->onLogout();
                              }));
        cleanup.registerReset(ResetStage::MenuBar, 10, QStringLiteral("menu bar"),
                              SessionCleanup::Reset([this] { return menuBarService().clear(); }));
    });
    // The menu bar sends its first labels as the locale object is made.
    core.whenLocaleMade([this](LocaleProvider &locale) { menuBarService().bindLocale(locale); });
    focus.whenFocusMade([this](FocusProvider &provider) { bindFocusToMenuBar(provider, menuBarService()); });
    media.whenAudioMade([this](AudioPlayerProvider &audio) { menuBarService().bindAudio(audio); });
}

// The binder goes first; the service, a child of the core, with the core.
MenuBarModule::~MenuBarModule() {
    delete _menuBarPanelBinder;
}

MenuBarService &MenuBarModule::menuBarService() {
    if (!_menuBarService) _menuBarService = new MenuBarService(nullptr, nullptr, &_core);
    return *_menuBarService;
}

MenuBarPanelBinder &MenuBarModule::menuBarPanelBinder() {
    if (!_menuBarPanelBinder) _menuBarPanelBinder = new MenuBarPanelBinder(*this, &_core);
    return *_menuBarPanelBinder;
}

}  // namespace quillory
