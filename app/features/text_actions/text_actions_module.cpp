/*
 * Makes the text-action service on first use and joins it to the rest of the app. The constructor
 * only leaves callbacks: one ties the service's logout step to session cleanup, the other hands it
 * the locale object. Both go through textActions(), so whichever runs first builds the service,
 * with hooks that reach the token, the menu-bar panel, the navigator and the quota text.
 */
#include "features/text_actions/text_actions_module.h"

#include "channels/binary_messenger.h"
#include "core/core.h"
#include "features/menu_bar/menu_bar_module.h"
#include "features/menu_bar/ui/menu_bar_panel_binder.h"
#include "features/text_actions/text_action_decks.h"
#include "features/text_actions/text_actions.service.h"
#include "providers/locale.provider.h"
#include "services/api.service.h"
#include "services/session_cleanup.service.h"
#include "ui/navigator.h"
#include "widgets/common/quota_exhausted_dialog.h"

namespace quillory {

TextActionsModule::TextActionsModule(Core &core, MenuBarModule &menuBar) : _core(core), _menuBar(menuBar) {
    // Runs in flight answer stale and the runner's text panel clears.
    core.whenSessionCleanupMade([this](SessionCleanup &cleanup) {
        cleanup.registerAwaitedReset(ResetStage::Bridges, 0, QStringLiteral("text actions"),
                                     SessionCleanup::Reset([this] { return textActions().onLogout(); }));
    });
    core.whenLocaleMade([this](LocaleProvider &locale) { textActions().bind(locale); });
}

// The service holds a reference to the deck store, so it goes first.
TextActionsModule::~TextActionsModule() {
    _textActions.reset();
}

TextActionsService &TextActionsModule::textActions() {
    if (!_textActions) {
        _textActionDecks = std::make_unique<StoredTextActionDecks>(_core.database(), _core.preferences());
        TextActionsService::Hooks hooks;
        hooks.token = [] { return ApiService::token().value_or(QString()); };
        // The binder may not exist yet; that counts as not ready, like one that is not attached.
        hooks.homeReady = [this] {
            MenuBarPanelBinder *binder = _menuBar.menuBarPanelBinderIfMade();
            return binder && binder->attached();
        };
        // Two kinds of nothing: nullopt means no navigator, an empty string a navigator without a
        // current route.
        hooks.topRoute = []() -> std::optional<QString> {
            Navigator *navigator = rootNavigator();
            if (!navigator) return std::nullopt;
            const Route *top = navigator->currentRoute();
            return top ? top->name() : QString();
        };
        hooks.pushSettings = [] {
            if (Navigator *navigator = rootNavigator())
                navigator->pushNamed(QStringLiteral("/extension-settings"),
                                     QVariantMap{{QStringLiteral("reveal"), true}});
        };
        hooks.quotaWaitText = [](const std::optional<Json> &resetsAt, const QString &language) {
            return QuotaExhaustedDialog::waitMessage(resetsAt, language);
        };
        // Both messengers have the same type, so swapped arguments would still compile: the
        // runner's side comes first, the app's own second.
        _textActions = std::make_unique<TextActionsService>(_core.clock(), _core.api(), _core.preferences(),
                                                            *_textActionDecks, BinaryMessenger::instance(),
                                                            BinaryMessenger::appSide(), std::move(hooks));
    }
    return *_textActions;
}

}  // namespace quillory
