#include "app_main.h"

#include "app_context.h"
#include "features/home/open_with.service.h"
#include "providers/connection.provider.h"
#include "providers/locale.provider.h"
#include "providers/theme.provider.h"
#include "quillory_app.h"
#include "services/keychain_credential_store.h"
#include "services/preferences.h"
#include "ui/idle_pausable_loops.h"
#include "utils/diagnostics.h"
#include "utils/idle_gate.h"

namespace quillory {

namespace {

// Media keys and the audio session come with the audio player; nothing to
// prepare before it exists.
void initBackgroundAudio() {}

// Desktop windows do not rotate: there is no orientation to lock.
bool applyOrientationPolicy() {
    return true;
}

}  // namespace

QuilloryApp *startApp() {
    installSystemCredentialStore();
    // Diagnostic lines stay off the console; toolkit warnings and errors
    // still reach the handler that was in place.
    installDiagnosticsFilter();
    IdleGate::install();
    QObject::connect(&IdleGate::instance(), &IdleGate::activeChanged, &IdleActivity::instance(),
                     &IdleActivity::setActive);
    initBackgroundAudio();
    OpenWithService::instance().init();
    applyOrientationPolicy();
    QString language;
    QString theme;
    {
        // The store the root's context is about to open; let go before it does.
        const std::shared_ptr<const Preferences> prefs = Preferences::current();
        language = LocaleProvider::getInitialLocale(*prefs);
        theme = ThemeProvider::getInitialTheme(*prefs);
    }
    auto *app = new QuilloryApp(language, theme);
    app->context().connectionProvider().startMonitoring();
    return app;
}

const char *appVersion() {
    return QUILLORY_VERSION;
}

}  // namespace quillory
